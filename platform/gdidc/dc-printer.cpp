// Printer device contexts: CreateDCW on a printer name opens the printer,
// loads its graphics module and its configuration module, tells the
// configuration module each step through the spooler's DocumentEvent and
// drives the graphics module's entry points as the engine does: device and
// surface, documents and pages, resets, escapes.
//
// Each module is loaded once per process (the graphics module enabled once)
// and freed with the last context that uses it. Calls made while a document
// event of the same context runs go to the graphics module only. Every
// event and escape is logged to <root>/log/docevents.log.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "../gdi/gdi-private.h"
#include "../kernel/kernel-private.h"
#include "gdidc-private.h"
#include "platform/gdi-builders.h"
#include "platform/gdi-engine.h"
#include "platform/loader.h"
#include "platform/spooler.h"

namespace {

typedef BOOL (*PFN_ENABLE_DRIVER)(ULONG, ULONG, DRVENABLEDATA*);
typedef VOID (*PFN_DISABLE_DRIVER)(VOID);
typedef DHPDEV (*PFN_ENABLE_PDEV)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, LPWSTR,
                                  HANDLE);
typedef VOID (*PFN_COMPLETE_PDEV)(DHPDEV, HDEV);
typedef VOID (*PFN_PDEV)(DHPDEV);
typedef HSURF (*PFN_ENABLE_SURFACE)(DHPDEV);
typedef BOOL (*PFN_RESET_PDEV)(DHPDEV, DHPDEV);
typedef BOOL (*PFN_START_DOC)(SURFOBJ*, LPWSTR, DWORD);
typedef BOOL (*PFN_SURFACE_CALL)(SURFOBJ*);
typedef BOOL (*PFN_END_DOC)(SURFOBJ*, FLONG);
typedef ULONG (*PFN_ESCAPE)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);

// A module loaded for printer contexts, by its role (graphics or
// configuration) and system path: one file may play both roles.
struct LoadedModule {
  HMODULE module = nullptr;
  DWORD users = 0;
  std::map<ULONG, PFN> functions;  // graphics modules: the enabled table
};

std::mutex& local_ModulesLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

using ModuleKey = std::pair<bool, std::u16string>;

std::map<ModuleKey, LoadedModule>& local_Modules() {
  static auto* modules = new std::map<ModuleKey, LoadedModule>;
  return *modules;
}

// Takes a use of the module of path; a graphics module is enabled at its
// first use. False when it does not load or does not enable.
bool local_Acquire(const std::u16string& path, bool graphics) {
  std::lock_guard<std::mutex> guard(local_ModulesLock());
  const ModuleKey key{graphics, path};
  LoadedModule& entry = local_Modules()[key];
  if (entry.users == 0) {
    entry.module = LoadLibraryW(path.c_str());
    if (!entry.module) {
      local_Modules().erase(key);
      return false;
    }
    if (graphics) {
      auto enable = reinterpret_cast<PFN_ENABLE_DRIVER>(
          reinterpret_cast<void*>(GetProcAddress(entry.module, "DrvEnableDriver")));
      DRVENABLEDATA data{};
      if (!enable || !enable(DDI_DRIVER_VERSION_NT4, sizeof data, &data) || !data.pdrvfn) {
        FreeLibrary(entry.module);
        local_Modules().erase(key);
        return false;
      }
      for (ULONG i = 0; i < data.c; ++i) entry.functions[data.pdrvfn[i].iFunc] = data.pdrvfn[i].pfn;
      plat_EngRegisterDriver(data.pdrvfn, data.c);
    }
  }
  ++entry.users;
  return true;
}

// Drops a use; the last one disables a graphics module and frees it.
void local_Release(const std::u16string& path, bool graphics) {
  std::lock_guard<std::mutex> guard(local_ModulesLock());
  auto it = local_Modules().find(ModuleKey{graphics, path});
  if (it == local_Modules().end() || --it->second.users != 0) return;
  if (graphics) {
    auto disable = reinterpret_cast<PFN_DISABLE_DRIVER>(
        reinterpret_cast<void*>(GetProcAddress(it->second.module, "DrvDisableDriver")));
    if (disable) disable();
    plat_EngRegisterDriver(nullptr, 0);
  }
  FreeLibrary(it->second.module);
  local_Modules().erase(it);
}

PFN local_Function(const std::u16string& path, ULONG index) {
  std::lock_guard<std::mutex> guard(local_ModulesLock());
  auto it = local_Modules().find(ModuleKey{true, path});
  if (it == local_Modules().end()) return nullptr;
  auto found = it->second.functions.find(index);
  return found == it->second.functions.end() ? nullptr : found->second;
}

template <typename F>
F local_Entry(const GdcPrinterJob* job, ULONG index) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(local_Function(job->driverPath, index)));
}

constexpr const char* kEventNames[] = {"",          "CREATEDCPRE", "CREATEDCPOST", "RESETDCPRE",  "RESETDCPOST",
                                       "STARTDOCPRE", "STARTPAGE", "ENDPAGE",      "ENDDOCPRE",   "ABORTDOC",
                                       "DELETEDC",  "ESCAPE",      "ENDDOCPOST",   "STARTDOCPOST", "QUERYFILTER"};

// One document event of the context through the spooler; while it runs,
// the context's own calls go to the graphics module only.
int local_Event(GdcPrinterJob* job, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  ++job->eventDepth;
  const int result = DocumentEvent(job->printer, dc, event, inSize, in, outSize, out);
  --job->eventDepth;
  char line[128];
  std::snprintf(line, sizeof line, "event %d %s in=%lu out=%lu -> %d", event,
                event > 0 && event < static_cast<int>(std::size(kEventNames)) ? kEventNames[event] : "?",
                static_cast<unsigned long>(inSize), static_cast<unsigned long>(outSize), result);
  kern_AppendLogLine("docevents.log", line);
  return result;
}

// The job of a printer context, null for any other handle.
GdcPrinterJob* local_Job(HDC dc, GdcContext** context = nullptr) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* found = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
  if (context) *context = found;
  return found ? found->printer : nullptr;
}

// Enables a device context and its device for devmode; false when the
// driver refuses.
bool local_EnableDevice(GdcPrinterJob* job, const DEVMODEW* devmode, HDEV* device, DHPDEV* pdev) {
  auto enable = local_Entry<PFN_ENABLE_PDEV>(job, INDEX_DrvEnablePDEV);
  *device = plat_EngCreateDevice();
  *pdev = nullptr;
  if (enable && *device) {
    GDIINFO gdi{};
    DEVINFO info{};
    HSURF patterns[HS_DDI_MAX] = {};
    *pdev = enable(const_cast<DEVMODEW*>(devmode), nullptr, HS_DDI_MAX, patterns, sizeof gdi,
                   reinterpret_cast<ULONG*>(&gdi), sizeof info, &info, *device, job->deviceName.data(), job->printer);
    if (*pdev) job->gdiInfo = gdi;
  }
  if (!*pdev) {
    if (*device) plat_EngDeleteDevice(*device);
    *device = nullptr;
    return false;
  }
  plat_EngSetDevicePdev(*device, *pdev);
  if (auto complete = local_Entry<PFN_COMPLETE_PDEV>(job, INDEX_DrvCompletePDEV)) complete(*pdev, *device);
  return true;
}

bool local_EnableSurface(GdcPrinterJob* job) {
  auto surface = local_Entry<PFN_ENABLE_SURFACE>(job, INDEX_DrvEnableSurface);
  job->surface = surface ? surface(job->pdev) : nullptr;
  job->target = job->surface ? EngLockSurface(job->surface) : nullptr;
  return job->target != nullptr;
}

void local_DisableSurface(GdcPrinterJob* job) {
  if (job->target) EngUnlockSurface(job->target);
  job->target = nullptr;
  if (job->surface && job->pdev)
    if (auto disable = local_Entry<PFN_PDEV>(job, INDEX_DrvDisableSurface)) disable(job->pdev);
  job->surface = nullptr;
}

void local_DisableDevice(GdcPrinterJob* job) {
  local_DisableSurface(job);
  if (job->pdev)
    if (auto disable = local_Entry<PFN_PDEV>(job, INDEX_DrvDisablePDEV)) disable(job->pdev);
  job->pdev = nullptr;
  if (job->device) plat_EngDeleteDevice(job->device);
  job->device = nullptr;
}

// Everything a printer context holds, given back.
void local_FreeJob(GdcPrinterJob* job) {
  local_DisableDevice(job);
  if (job->printer) ClosePrinter(job->printer);
  if (job->graphicsLoaded) local_Release(job->driverPath, true);
  if (job->configLoaded) local_Release(job->configPath, false);
  delete job;
}

// The driver and configuration module paths of an open printer.
bool local_DriverPaths(HANDLE printer, std::u16string* driver, std::u16string* config) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed ? needed : 1);
  if (!needed || !GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return false;
  DRIVER_INFO_2W info;
  std::memcpy(&info, buffer.data(), sizeof info);
  *driver = info.pDriverPath ? info.pDriverPath : u"";
  *config = info.pConfigFile ? info.pConfigFile : u"";
  return !driver->empty();
}

void local_LogEscape(ULONG code, int inSize, int outSize, int result) {
  char line[96];
  std::snprintf(line, sizeof line, "escape 0x%04lX in=%d out=%d -> %d", static_cast<unsigned long>(code), inSize,
                outSize, result);
  kern_AppendLogLine("docevents.log", line);
}

// The drawing handlers of a printer context. Text, polygons and ellipses
// become the graphics module's text and path calls on the page, as the
// engine would hand them over, and each is kept in the context's display
// list; the other drawing calls answer FALSE.
BOOL local_NoPatBlt(GdcContext*, int, int, int, int, DWORD) { return FALSE; }
BOOL local_NoStretchBlt(GdcContext*, int, int, int, int, GdcContext*, int, int, int, int, DWORD, bool) { return FALSE; }
BOOL local_NoFillRect(GdcContext*, const RECT&, GdcBrush*) { return FALSE; }
BOOL local_NoPolyline(GdcContext*, const POINT*, int, bool) { return FALSE; }
COLORREF local_NoSetPixel(GdcContext*, int, int, COLORREF) { return CLR_INVALID; }
COLORREF local_NoGetPixel(GdcContext*, int, int) { return CLR_INVALID; }
BOOL local_NoDrawIcon(GdcContext*, int, int, GdcIcon*, int, int) { return FALSE; }
BOOL local_NoRectangle(GdcContext*, const RECT&, int, int) { return FALSE; }

typedef BOOL (*PFN_TEXT_OUT)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX);
typedef BOOL (*PFN_STROKE_PATH)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX);
typedef BOOL (*PFN_FILL_PATH)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);

constexpr double kPi = 3.14159265358979323846;
constexpr FWORD kUnitsPerEm = 2048;

// The page the graphics module draws on now, or null outside a document.
SURFOBJ* local_Page(GdcContext* dc) {
  GdcPrinterJob* job = dc->printer;
  return job && job->jobId && job->target ? job->target : nullptr;
}

ULONG local_EngColour(GdcContext* dc, COLORREF colour) {
  const COLORREF c = gdc_Resolve(dc, colour);
  return plat_EngColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

MIX local_Mix(GdcContext* dc) {
  const MIX rop = static_cast<MIX>(dc->state.rop2 & 0xFF);
  return rop | rop << 8;
}

// The context's clip as the engine hands it: the page, or the clip's box.
CLIPOBJ* local_Clip(GdcContext* dc) {
  if (!dc->state.clipped) return plat_BuildTrivialClip(nullptr);
  const RECT box = gdc_ClipBox(dc->state.clip);
  const RECTL rect{box.left, box.top, box.right, box.bottom};
  return plat_BuildRectClip(&rect);
}

FIX local_Fix(LONG v) { return static_cast<FIX>(v * 16); }

// Text: one glyph per character (the engine's canned glyphs), placed along
// the escapement from the reference point by the font's built-in advances.
BOOL local_TextOut(GdcContext* dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                   const INT* dx) {
  SURFOBJ* page = local_Page(dc);
  auto draw = page ? local_Entry<PFN_TEXT_OUT>(dc->printer, INDEX_DrvTextOut) : nullptr;
  if (!draw) return FALSE;
  const LOGFONTW logFont = gdc_FontOf(dc)->font;
  const GdcMetric m = gdc_Metric(logFont);
  const double angle = logFont.lfEscapement * kPi / 1800.0;
  const double along[2] = {std::cos(angle), -std::sin(angle)};
  const double down[2] = {std::sin(angle), std::cos(angle)};
  const POINT reference = gdc_ToDevice(dc, x, y);
  // The reference point is the cell's top left (left and top alignment);
  // glyphs stand on the baseline.
  LONG lift = m.ascent;
  if ((dc->state.textAlign & TA_BASELINE) == TA_BASELINE) lift = 0;
  else if ((dc->state.textAlign & TA_BOTTOM) == TA_BOTTOM) lift = -m.descent;
  std::vector<HGLYPH> glyphs;
  std::vector<POINTL> positions;
  LONG u = 0;
  for (UINT i = 0; text && i < count; ++i) {
    glyphs.push_back(text[i]);
    positions.push_back(POINTL{reference.x + static_cast<LONG>(std::lround(u * along[0] + lift * down[0])),
                               reference.y + static_cast<LONG>(std::lround(u * along[1] + lift * down[1]))});
    u += dx ? dx[i] : gdc_CharAdvance(m, text[i]);
  }
  const RECT box{reference.x, reference.y, reference.x + u, reference.y + m.height};
  PlatDrawItem item{};
  item.kind = PLAT_DRAW_TEXT;
  item.rect = box;
  item.colour = gdc_Resolve(dc, dc->state.textColour);
  for (UINT i = 0; text && i < count && i < 127; ++i) item.text[i] = text[i];
  for (int i = 0; i < 31 && logFont.lfFaceName[i]; ++i) item.face[i] = logFont.lfFaceName[i];
  item.height = logFont.lfHeight == 0 ? 16 : std::labs(logFont.lfHeight);
  item.weight = logFont.lfWeight;
  item.escapement = logFont.lfEscapement;
  gdc_Record(dc, item);
  if (glyphs.empty()) return TRUE;

  const double scale = static_cast<double>(m.height) / kUnitsPerEm;
  PlatFontSpec spec{};
  spec.iUniq = static_cast<ULONG>(reinterpret_cast<uintptr_t>(dc->state.font));
  spec.flFontType = FO_TYPE_TRUETYPE;
  spec.xform = XFORML{static_cast<FLOATL>(scale * along[0]), static_cast<FLOATL>(scale * along[1]),
                      static_cast<FLOATL>(scale * down[0]), static_cast<FLOATL>(scale * down[1]), 0, 0};
  spec.familyName = logFont.lfFaceName;
  spec.charSet = logFont.lfCharSet;
  spec.pitchAndFamily = logFont.lfPitchAndFamily;
  spec.weight = static_cast<USHORT>(logFont.lfWeight > 0 ? logFont.lfWeight : 0);
  spec.unitsPerEm = kUnitsPerEm;
  spec.resolution = static_cast<LONG>(dc->printer->gdiInfo.ulLogPixelsY);
  FONTOBJ* font = plat_BuildFont(&spec);
  PlatStringSpec str{};
  str.count = static_cast<ULONG>(glyphs.size());
  str.glyphs = glyphs.data();
  str.positions = positions.data();
  str.text = text;
  str.flAccel = logFont.lfEscapement % 3600 == 0 ? SO_HORIZONTAL : 0;
  str.background = RECTL{box.left, box.top, box.right, box.bottom};
  STROBJ* string = plat_BuildString(&str);
  // An opaque background: the rectangle asked for, or the text's box.
  RECTL opaque = str.background;
  bool opaqueWanted = dc->state.bkMode == OPAQUE;
  if (rect && (options & ETO_OPAQUE)) {
    const RECT d = gdc_RectToDevice(dc, *rect);
    opaque = RECTL{d.left, d.top, d.right, d.bottom};
    opaqueWanted = true;
  }
  BRUSHOBJ* fore = plat_BuildSolidBrush(local_EngColour(dc, dc->state.textColour));
  BRUSHOBJ* back = plat_BuildSolidBrush(local_EngColour(dc, dc->state.bkColour));
  CLIPOBJ* clip = local_Clip(dc);
  POINTL origin{0, 0};
  const BOOL drawn = font && string && fore && back && clip &&
                     draw(page, string, font, clip, nullptr, opaqueWanted ? &opaque : nullptr, fore, back, &origin,
                          local_Mix(dc));
  plat_FreeClip(clip);
  plat_FreeBrush(back);
  plat_FreeBrush(fore);
  plat_FreeString(string);
  plat_FreeFont(font);
  return drawn;
}

// A closed figure: filled with a solid brush unless the brush is hollow,
// then stroked with the pen (cosmetic at width 1 or less, else geometric).
BOOL local_Figure(GdcContext* dc, PATHOBJ* path, const RECT& bounds) {
  SURFOBJ* page = local_Page(dc);
  if (!page || !path) return FALSE;
  GdcPen* pen = gdc_PenOf(dc);
  GdcBrush* brush = gdc_BrushOf(dc);
  const COLORREF penColour = pen->dcPen ? dc->state.dcPenColour : pen->pen.lopnColor;
  const LONG width = pen->pen.lopnWidth.x;
  PlatDrawItem item{};
  item.kind = PLAT_DRAW_LINE;
  item.rect = bounds;
  item.colour = gdc_Resolve(dc, penColour);
  gdc_Record(dc, item);
  CLIPOBJ* clip = local_Clip(dc);
  POINTL origin{0, 0};
  BOOL ok = clip != nullptr;
  if (ok && brush->brush.lbStyle != BS_NULL) {
    auto fill = local_Entry<PFN_FILL_PATH>(dc->printer, INDEX_DrvFillPath);
    const COLORREF fillColour = brush->dcBrush ? dc->state.dcBrushColour : brush->brush.lbColor;
    BRUSHOBJ* solid = plat_BuildSolidBrush(local_EngColour(dc, fillColour));
    ok = fill && solid && fill(page, path, clip, solid, &origin, local_Mix(dc), FP_ALTERNATEMODE);
    plat_FreeBrush(solid);
  }
  if (ok && pen->pen.lopnStyle != PS_NULL) {
    auto stroke = local_Entry<PFN_STROKE_PATH>(dc->printer, INDEX_DrvStrokePath);
    const bool geometric = width > 1;
    FLOAT_LONG lineWidth;
    if (geometric) lineWidth.e = static_cast<FLOATL>(width);
    else lineWidth.l = 1;
    FLOAT_LONG state;
    state.l = 0;
    LINEATTRS* attrs = plat_BuildLineAttrs(geometric ? LA_GEOMETRIC : 0, JOIN_ROUND, ENDCAP_ROUND, lineWidth, 10.0f,
                                           nullptr, 0, state);
    const XFORML identity{1, 0, 0, 1, 0, 0};
    XFORMOBJ* xform = geometric ? plat_BuildXform(&identity) : nullptr;
    BRUSHOBJ* solid = plat_BuildSolidBrush(local_EngColour(dc, penColour));
    ok = stroke && attrs && solid && (!geometric || xform) &&
         stroke(page, path, clip, xform, solid, &origin, attrs, local_Mix(dc));
    plat_FreeBrush(solid);
    plat_FreeXform(xform);
    plat_FreeLineAttrs(attrs);
  }
  plat_FreeClip(clip);
  return ok;
}

BOOL local_Polygon(GdcContext* dc, const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  std::vector<POINTFIX> fixed;
  RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int i = 0; i < count; ++i) {
    const POINT p = gdc_ToDevice(dc, points[i].x, points[i].y);
    fixed.push_back(POINTFIX{local_Fix(p.x), local_Fix(p.y)});
    box = RECT{std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x + 1), std::max(box.bottom, p.y + 1)};
  }
  PATHOBJ* path = plat_BuildPolygonPath(fixed.data(), static_cast<ULONG>(fixed.size()), TRUE);
  const BOOL ok = local_Figure(dc, path, box);
  plat_FreePath(path);
  return ok;
}

// An ellipse in its bounding rectangle: four Beziers.
BOOL local_Ellipse(GdcContext* dc, int left, int top, int right, int bottom) {
  const RECT d = gdc_RectToDevice(dc, RECT{left, top, right, bottom});
  const RECTFX bounds{local_Fix(d.left), local_Fix(d.top), local_Fix(d.right), local_Fix(d.bottom)};
  PATHOBJ* path = plat_BuildEllipsePath(&bounds);
  const BOOL ok = local_Figure(dc, path, d);
  plat_FreePath(path);
  return ok;
}

constexpr GdcDrawTable kPrinterTable = {local_NoPatBlt,   local_NoStretchBlt, local_NoFillRect, local_NoPolyline,
                                        local_Polygon,    local_Ellipse,      local_TextOut,    local_NoSetPixel,
                                        local_NoGetPixel, local_NoDrawIcon,   local_NoRectangle};

}  // namespace

const GdcDrawTable* gdc_PrinterTable() { return &kPrinterTable; }

void gdc_FreePrinterJob(GdcPrinterJob* job) {
  if (job) local_FreeJob(job);
}

// gdc_CreatePrinterDC: a printer context for the printer named device
// (driver: null or its driver name). Null when the printer does not open,
// its modules do not load, the configuration module refuses the context or
// the graphics module cannot enable it.
HDC gdc_CreatePrinterDC(LPCWSTR device, const DEVMODEW* devmode) {
  auto* job = new GdcPrinterJob();
  job->deviceName = device ? device : u"";
  if (!device || !OpenPrinterW(job->deviceName.data(), &job->printer, nullptr)) {
    delete job;
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  std::u16string config;
  if (!local_DriverPaths(job->printer, &job->driverPath, &config) ||
      !(job->graphicsLoaded = local_Acquire(job->driverPath, true))) {
    local_FreeJob(job);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  job->configPath = config.empty() ? job->driverPath : config;
  job->configLoaded = local_Acquire(job->configPath, false);
  HDC dc = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
    auto* context = new GdcContext();
    context->kind = GDC_KIND_PRINTER;
    context->draw = gdc_PrinterTable();
    context->printer = job;
    dc = gdc_Register(context);
  }
  if (!dc) {
    local_FreeJob(job);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  DOCEVENT_CREATEDCPRE pre{nullptr, device, const_cast<DEVMODEW*>(devmode), FALSE};
  DEVMODEW* prepared = nullptr;
  if (local_Event(job, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof prepared, &prepared) ==
      DOCUMENTEVENT_FAILURE) {
    DeleteDC(dc);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  job->announced = true;
  const bool enabled = local_EnableDevice(job, prepared ? prepared : devmode, &job->device, &job->pdev) &&
                       local_EnableSurface(job);
  local_Event(job, dc, DOCUMENTEVENT_CREATEDCPOST, sizeof prepared, &prepared, 0, nullptr);
  if (!enabled) {
    // The configuration module still hears of the context's end.
    DeleteDC(dc);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return dc;
}

// gdc_DeletePrinterDC: DELETEDC, then the surface, the device context and
// the printer handle; the record goes with the handle.
void gdc_DeletePrinterDC(HDC dc, GdcContext* context) {
  GdcPrinterJob* job = context->printer;
  if (job->jobId) {
    // A document left open is abandoned.
    if (auto end = local_Entry<PFN_END_DOC>(job, INDEX_DrvEndDoc); end && job->target) end(job->target, ED_ABORTDOC);
    AbortPrinter(job->printer);
    job->jobId = 0;
  }
  if (job->announced && job->eventDepth == 0) local_Event(job, dc, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  gdc_Release(context);
}

PLATAPI int StartDocW(HDC dc, const DOCINFOW* docInfo) {
  GdcPrinterJob* job = local_Job(dc);
  if (!job || !docInfo || job->jobId) {
    SetLastError(job ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  const DOCINFOW* info = docInfo;
  if (job->eventDepth == 0 &&
      local_Event(job, dc, DOCUMENTEVENT_STARTDOCPRE, sizeof info, &info, 0, nullptr) == DOCUMENTEVENT_FAILURE)
    return SP_ERROR;
  std::u16string name = docInfo->lpszDocName ? docInfo->lpszDocName : u"";
  DOC_INFO_1W spool{name.data(), const_cast<LPWSTR>(docInfo->lpszOutput), const_cast<LPWSTR>(u"RAW")};
  DWORD jobId = StartDocPrinterW(job->printer, 1, reinterpret_cast<LPBYTE>(&spool));
  if (!jobId) return SP_ERROR;
  auto start = local_Entry<PFN_START_DOC>(job, INDEX_DrvStartDoc);
  if (!start || !start(job->target, name.data(), jobId)) {
    AbortPrinter(job->printer);
    return SP_ERROR;
  }
  job->jobId = jobId;
  job->documentName = name;
  if (job->eventDepth == 0 &&
      local_Event(job, dc, DOCUMENTEVENT_STARTDOCPOST, sizeof jobId, &jobId, 0, nullptr) == DOCUMENTEVENT_FAILURE) {
    if (auto end = local_Entry<PFN_END_DOC>(job, INDEX_DrvEndDoc)) end(job->target, ED_ABORTDOC);
    AbortPrinter(job->printer);
    job->jobId = 0;
    return SP_ERROR;
  }
  return static_cast<int>(jobId);
}

namespace {

// StartPage and EndPage: the page's event (-1: 0 without the driver's call),
// then the driver's call on the surface.
int local_PageStep(HDC dc, int event, ULONG index) {
  GdcPrinterJob* job = local_Job(dc);
  if (!job || !job->jobId) {
    SetLastError(job ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return 0;
  }
  if (job->eventDepth == 0 && local_Event(job, dc, event, 0, nullptr, 0, nullptr) == DOCUMENTEVENT_FAILURE) return 0;
  auto step = local_Entry<PFN_SURFACE_CALL>(job, index);
  return step && step(job->target) ? 1 : 0;
}

}  // namespace

PLATAPI int StartPage(HDC dc) { return local_PageStep(dc, DOCUMENTEVENT_STARTPAGE, INDEX_DrvStartPage); }

PLATAPI int EndPage(HDC dc) { return local_PageStep(dc, DOCUMENTEVENT_ENDPAGE, INDEX_DrvSendPage); }

PLATAPI int EndDoc(HDC dc) {
  GdcPrinterJob* job = local_Job(dc);
  if (!job || !job->jobId) {
    SetLastError(job ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  const bool events = job->eventDepth == 0;
  // A failed ENDDOCPRE fails the call, but the document still ends.
  const bool ready =
      !events || local_Event(job, dc, DOCUMENTEVENT_ENDDOCPRE, 0, nullptr, 0, nullptr) != DOCUMENTEVENT_FAILURE;
  auto end = local_Entry<PFN_END_DOC>(job, INDEX_DrvEndDoc);
  const bool ended = end && end(job->target, 0);
  const bool spooled = EndDocPrinter(job->printer) != FALSE;
  job->jobId = 0;
  if (events) local_Event(job, dc, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr, 0, nullptr);
  gdi_LogFlush();  // a finished document's engine log is whole in the file
  return ready && ended && spooled ? 1 : SP_ERROR;
}

PLATAPI int AbortDoc(HDC dc) {
  GdcPrinterJob* job = local_Job(dc);
  if (!job || !job->jobId) {
    SetLastError(job ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  if (job->eventDepth == 0) local_Event(job, dc, DOCUMENTEVENT_ABORTDOC, 0, nullptr, 0, nullptr);
  if (auto end = local_Entry<PFN_END_DOC>(job, INDEX_DrvEndDoc)) end(job->target, ED_ABORTDOC);
  AbortPrinter(job->printer);
  job->jobId = 0;
  gdi_LogFlush();
  return 1;
}

PLATAPI HDC ResetDCW(HDC dc, const DEVMODEW* devmode) {
  GdcPrinterJob* job = local_Job(dc);
  if (!job) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const bool events = job->eventDepth == 0;
  const DEVMODEW* given = devmode;
  DEVMODEW* prepared = nullptr;
  if (events && local_Event(job, dc, DOCUMENTEVENT_RESETDCPRE, sizeof given, &given, sizeof prepared, &prepared) ==
                    DOCUMENTEVENT_FAILURE)
    return nullptr;
  HDEV device = nullptr;
  DHPDEV pdev = nullptr;
  HDC result = nullptr;
  if (local_EnableDevice(job, prepared ? prepared : devmode, &device, &pdev)) {
    auto reset = local_Entry<PFN_RESET_PDEV>(job, INDEX_DrvResetPDEV);
    if (reset && reset(job->pdev, pdev)) {
      local_DisableDevice(job);
      job->device = device;
      job->pdev = pdev;
      // An open document goes on in the new context, which hears of it as
      // the engine tells it.
      if (local_EnableSurface(job)) {
        auto start = local_Entry<PFN_START_DOC>(job, INDEX_DrvStartDoc);
        if (!job->jobId || (start && start(job->target, job->documentName.data(), job->jobId))) result = dc;
      }
    } else {
      if (auto disable = local_Entry<PFN_PDEV>(job, INDEX_DrvDisablePDEV)) disable(pdev);
      plat_EngDeleteDevice(device);
    }
  }
  if (events) local_Event(job, dc, DOCUMENTEVENT_RESETDCPOST, sizeof prepared, &prepared, 0, nullptr);
  return result;
}

PLATAPI int ExtEscape(HDC dc, int code, int inSize, LPCSTR in, int outSize, LPSTR out) {
  GdcPrinterJob* job = local_Job(dc);
  if (!job || inSize < 0 || outSize < 0) {
    SetLastError(job ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return 0;
  }
  if (job->eventDepth == 0) {
    // An application's own escape is announced first.
    DOCEVENT_ESCAPE escape{code, inSize, const_cast<LPSTR>(in)};
    if (local_Event(job, dc, DOCUMENTEVENT_ESCAPE, sizeof escape, &escape, 0, nullptr) == DOCUMENTEVENT_FAILURE)
      return -1;
  }
  auto escape = local_Entry<PFN_ESCAPE>(job, INDEX_DrvEscape);
  const ULONG answer = escape && job->target ? escape(job->target, static_cast<ULONG>(code),
                                                       static_cast<ULONG>(inSize), const_cast<LPSTR>(in),
                                                       static_cast<ULONG>(outSize), out)
                                             : 0xFFFFFFFFu;
  const int result = answer == 0xFFFFFFFFu ? -1 : static_cast<int>(answer);
  local_LogEscape(static_cast<ULONG>(code), inSize, outSize, result);
  return result;
}

PLATAPI BOOL plat_GdiPrinterDcInfo(HDC dc, PlatPrinterDcInfo* info) {
  GdcPrinterJob* job = local_Job(dc);
  if (!job || !info) return FALSE;
  info->printer = job->printer;
  info->device = job->device;
  info->pdev = job->pdev;
  info->surface = job->surface;
  info->target = job->target;
  info->jobId = job->jobId;
  info->gdiInfo = job->gdiInfo;
  return TRUE;
}
