// Device fonts: the font module's lock, the shared glyph sets, the
// device-font tables of a context and the font queries answered from them.
#include <cstring>
#include <string>
#include <vector>

#include "common/ddd.h"
#include "common/module.h"
#include "dfnt.h"
#include "gfx-bodies.h"

namespace {

CRITICAL_SECTION local_fontLock;
bool local_started = false;
FD_GLYPHSET* local_defaultGlyphSet = nullptr;

// The one-row table of resource glyph sets: {resource, type, set}.
struct GlyphSetRow {
  WORD resource;
  WORD type;
  FD_GLYPHSET* set;
};
GlyphSetRow local_resourceSets[1] = {{DFNT_GLYPHSET_RESOURCE, 17, nullptr}};

constexpr DWORD kDeviceFontType = 11;

int CALLBACK local_AddFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
  auto* names = reinterpret_cast<std::u16string*>(data);
  *names += font->lfFaceName;
  names->push_back(0);
  return 1;
}

bool local_Listed(const WCHAR* list, const WCHAR* name) {
  if (!list || !name) return false;
  for (const WCHAR* at = list; *at; at += std::char_traits<char16_t>::length(at) + 1)
    if (std::char_traits<char16_t>::compare(at, name, std::char_traits<char16_t>::length(name) + 1) == 0) return true;
  return false;
}

DeviceFontRecord* local_Record(DHPDEV pdev, ULONG face) {
  auto* context = reinterpret_cast<PdevContext*>(pdev);
  if (!pdev_IsValid(context)) return nullptr;
  DeviceFontList* list = dfnt_GetList(context);
  if (!list || face < 1 || face > list->count) return nullptr;
  return list->records[face - 1];
}

// r(x): x + 8 with the low four bits cleared (28.4 rounding).
LONG local_Round(LONG x) { return (x + 8) & ~0xF; }

// The transform of the font applied to a notional vector (28.4 result).
bool local_Apply(XFORMOBJ* xform, LONG x, LONG y, POINTFIX* out) {
  POINTL in{x, y};
  return XFORMOBJ_bApplyXform(xform, XF_LTOFX, 1, &in, out) != FALSE;
}

LONG local_Width(DeviceFontRecord* record, HGLYPH glyph) {
  if (record->cursorValid) {
    LONG w = dfm_GetGlyphWidth(&record->cursor, static_cast<WORD>(glyph));
    if (w >= 0) return w;
  }
  return dfnt_Metrics(record)->fwdAveCharWidth;
}

LONG local_Abs(LONG v) { return v < 0 ? -v : v; }

}  // namespace

// txt_VectorLength: the smallest integer n with n * n >= x * x + y * y.
// x, y: the vector (64-bit arithmetic). |x| or |y| when the other is 0.
LONG txt_VectorLength(LONG x, LONG y) {
  if (x == 0) return local_Abs(y);
  if (y == 0) return local_Abs(x);
  using Wide = unsigned __int128;
  const Wide target = static_cast<Wide>(static_cast<int64_t>(x) * x) + static_cast<Wide>(static_cast<int64_t>(y) * y);
  uint64_t n = 0;
  for (uint64_t bit = 1ull << 32; bit; bit >>= 1)
    if (static_cast<Wide>(n + bit) * (n + bit) <= target) n += bit;
  if (static_cast<Wide>(n) * n < target) ++n;
  return static_cast<LONG>(n);
}

// dfnt_Start: initialises the device-font lock and makes the shared default
// glyph set. Returns 1 when the glyph set was made.
BOOL dfnt_Start(void) {
  if (!local_started) {
    InitializeCriticalSection(&local_fontLock);
    local_started = true;
  }
  EnterCriticalSection(&local_fontLock);
  if (!local_defaultGlyphSet) local_defaultGlyphSet = EngComputeGlyphSet(0, 0, 256);
  BOOL made = local_defaultGlyphSet != nullptr;
  LeaveCriticalSection(&local_fontLock);
  return made;
}

// dfnt_Stop: frees the shared glyph sets under the lock, then deletes it.
void dfnt_Stop(void) {
  if (!local_started) return;
  EnterCriticalSection(&local_fontLock);
  EngFreeMem(local_defaultGlyphSet);
  local_defaultGlyphSet = nullptr;
  for (GlyphSetRow& row : local_resourceSets) {
    if (row.set) EngFreeMem(row.set);
    row.set = nullptr;
  }
  LeaveCriticalSection(&local_fontLock);
  DeleteCriticalSection(&local_fontLock);
  local_started = false;
}

// dfnt_Lock: the device-font lock (valid between dfnt_Start and dfnt_Stop).
CRITICAL_SECTION* dfnt_Lock(void) { return &local_fontLock; }

// dfnt_DefaultGlyphSet: the shared default glyph set, or null.
FD_GLYPHSET* dfnt_DefaultGlyphSet(void) { return local_defaultGlyphSet; }

// dfnt_GetList: the device-font tables of a context, or null.
DeviceFontList* dfnt_GetList(PdevContext* context) {
  return context ? static_cast<DeviceFontList*>(context->fonts.records) : nullptr;
}

// dfnt_ListInstalledFamilies: the installed families of the desktop's
// device context, one after the other, each ending in 0, the list in two.
// LocalFree it; null when none could be listed.
WCHAR* dfnt_ListInstalledFamilies(void) {
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  if (!dc) return nullptr;
  std::u16string names;
  EnumFontFamiliesW(dc, nullptr, local_AddFamily, reinterpret_cast<LPARAM>(&names));
  ReleaseDC(desktop, dc);
  names.push_back(0);
  auto* out = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, names.size() * sizeof(WCHAR)));
  if (out) std::memcpy(out, names.data(), names.size() * sizeof(WCHAR));
  return out;
}

// dfnt_FreeTables: frees the device-font tables of a context.
void dfnt_FreeTables(PdevContext* context) {
  if (!context) return;
  DeviceFontList* list = dfnt_GetList(context);
  if (list) {
    for (DWORD i = 0; i < list->count; ++i)
      if (list->records[i]) HeapFree(context->heap, 0, list->records[i]);
    for (DWORD i = 0; i < list->nameCount; ++i)
      if (list->names[i].faceName) HeapFree(context->heap, 0, list->names[i].faceName);
    if (list->records) HeapFree(context->heap, 0, list->records);
    if (list->names) HeapFree(context->heap, 0, list->names);
    HeapFree(context->heap, 0, list);
  }
  context->fonts.records = nullptr;
  context->fonts.count = 0;
}

// dfnt_BuildTables: the device fonts of a new context: every device-font
// record of the model, except those that repeat the previous record's
// family or whose name is an installed family. Returns 1, or 0 (then the
// context has no device fonts).
BOOL dfnt_BuildTables(PdevContext* context) {
  if (!context || !context->mainFile) return FALSE;
  dfnt_FreeTables(context);
  std::vector<DddRecord*> fonts;
  for (DWORD k = 1;; ++k) {
    DddRecord* record = nullptr;
    if (ddd_GetNthRecord(DDD_PARSE_FULL, context->mainFile, context->linkedFile, kDeviceFontType, k, &record) !=
            DDD_OK ||
        !record)
      break;
    fonts.push_back(record);
  }
  auto freeAll = [&fonts]() {
    for (DddRecord*& record : fonts) ddd_FreeRecord(&record, kDeviceFontType);
  };
  if (fonts.empty()) return FALSE;
  WCHAR* installed = dfnt_ListInstalledFamilies();
  HANDLE heap = context->heap;
  auto* list = static_cast<DeviceFontList*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(DeviceFontList)));
  bool ok = list != nullptr;
  if (ok) {
    list->records = static_cast<DeviceFontRecord**>(HeapAlloc(heap, HEAP_ZERO_MEMORY, fonts.size() * sizeof(void*)));
    list->names = static_cast<DeviceFontName*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, fonts.size() * sizeof(DeviceFontName)));
    ok = list->records && list->names;
    context->fonts.records = list;
  }
  char lastFamily[DFNT_FAMILY_MEMORY + 1] = {};
  for (DddRecord* record : fonts) {
    if (!ok) break;
    const BYTE* block = nullptr;
    DWORD size = 0;
    ddd_GetFontMetrics(record, &block, &size);
    DeviceFontRecord* built = dfnt_BuildRecord(heap, block, size);
    if (!built) {
      ok = false;
      break;
    }
    // The family name (second name of the block) against the last one seen.
    const char* face = dfnt_Metrics(built) ? reinterpret_cast<const char*>(built->cursor.faceName) : nullptr;
    const char* family = built->cursor.familyName;
    bool repeated = family && std::strncmp(family, lastFamily, DFNT_FAMILY_MEMORY) == 0 && lastFamily[0];
    if (family) {
      std::strncpy(lastFamily, family, DFNT_FAMILY_MEMORY);
      lastFamily[DFNT_FAMILY_MEMORY] = 0;
    }
    const WCHAR* fontName = nullptr;
    ddd_GetRecordText(record, &fontName);
    bool offered = !repeated && !local_Listed(installed, fontName);

    DeviceFontName& name = list->names[list->nameCount++];
    const IFIMETRICS* ifi = dfnt_Metrics(built);
    const WCHAR* faceWide = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
    size_t faceBytes = (std::char_traits<char16_t>::length(faceWide) + 1) * sizeof(WCHAR);
    name.faceName = static_cast<WCHAR*>(HeapAlloc(heap, 0, faceBytes));
    if (!name.faceName) ok = false;
    else std::memcpy(name.faceName, faceWide, faceBytes);
    name.pitchAndFamily = ifi->jWinPitchAndFamily;
    name.charSet = ifi->jWinCharSet;
    name.weight = static_cast<SHORT>(ifi->usWinWeight);
    name.underline = (ifi->fsSelection & 0x2) ? 1 : 0;
    (void)face;
    if (offered) list->records[list->count++] = built;
    else HeapFree(heap, 0, built);
  }
  if (installed) LocalFree(installed);
  freeAll();
  if (!ok) {
    dfnt_FreeTables(context);
    return FALSE;
  }
  context->fonts.count = list->count;
  return TRUE;
}

// dfnt_LoadResourceGlyphSet: the glyph set of resource 6, type 260, of
// module: {u32 size, u32 flags, u32 glyphs, u32 runs, runs of {u16 first,
// u16 count, u32 0}, the handles run after run}, as a native FD_GLYPHSET in
// one zero-filled block (EngFreeMem). Null when missing or damaged.
FD_GLYPHSET* dfnt_LoadResourceGlyphSet(HANDLE module) {
  ULONG size = 0;
  auto* bytes = static_cast<const BYTE*>(EngFindResource(module, DFNT_GLYPHSET_RESOURCE, DFNT_GLYPHSET_TYPE, &size));
  if (!bytes || size < 16) return nullptr;
  auto u32 = [bytes](uint64_t at) {
    return static_cast<DWORD>(bytes[at]) | static_cast<DWORD>(bytes[at + 1]) << 8 |
           static_cast<DWORD>(bytes[at + 2]) << 16 | static_cast<DWORD>(bytes[at + 3]) << 24;
  };
  auto u16 = [bytes](uint64_t at) { return static_cast<WORD>(bytes[at] | bytes[at + 1] << 8); };
  const uint64_t total = u32(0);
  const uint64_t glyphs = u32(8);
  const uint64_t runs = u32(12);
  if (total > size || runs == 0 || 16 + runs * 8 + glyphs * 4 > total) return nullptr;
  uint64_t sum = 0;
  for (uint64_t i = 0; i < runs; ++i) sum += u16(16 + 8 * i + 2);
  if (sum != glyphs) return nullptr;
  const uint64_t head = offsetof(FD_GLYPHSET, awcrun) + runs * sizeof(WCRUN);
  const uint64_t bytesNeeded = head + glyphs * sizeof(HGLYPH);
  if (bytesNeeded > 0x7FFFFFFF) return nullptr;
  auto* set = static_cast<FD_GLYPHSET*>(EngAllocMem(FL_ZERO_MEMORY, static_cast<ULONG>(bytesNeeded), 0));
  if (!set) return nullptr;
  set->cjThis = static_cast<ULONG>(bytesNeeded);
  set->flAccel = u32(4);
  set->cGlyphsSupported = static_cast<ULONG>(glyphs);
  set->cRuns = static_cast<ULONG>(runs);
  auto* handles = reinterpret_cast<HGLYPH*>(reinterpret_cast<BYTE*>(set) + head);
  uint64_t next = 0;
  for (uint64_t i = 0; i < runs; ++i) {
    WCRUN& run = set->awcrun[i];
    run.wcLow = u16(16 + 8 * i);
    run.cGlyphs = u16(16 + 8 * i + 2);
    run.phg = handles + next;
    for (WORD g = 0; g < run.cGlyphs; ++g) handles[next + g] = u32(16 + runs * 8 + 4 * (next + g));
    next += run.cGlyphs;
  }
  return set;
}

// dfnt_QueryFont: body of DrvQueryFont: the IFIMETRICS of face 1 to the
// font count. id cleared; null with ERROR_INVALID_PARAMETER otherwise.
IFIMETRICS* dfnt_QueryFont(DHPDEV pdev, ULONG_PTR /*file*/, ULONG face, ULONG_PTR* id) {
  if (id) *id = 0;
  DeviceFontRecord* record = local_Record(pdev, face);
  if (!record) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return dfnt_Metrics(record);
}

// dfnt_QueryFontTree: body of DrvQueryFontTree: mode 2 the kerning pairs
// (null when none), mode 3 the glyph set. id cleared; other modes and bad
// faces null with ERROR_INVALID_PARAMETER.
PVOID dfnt_QueryFontTree(DHPDEV pdev, ULONG_PTR /*file*/, ULONG face, ULONG mode, ULONG_PTR* id) {
  if (id) *id = 0;
  DeviceFontRecord* record = local_Record(pdev, face);
  if (!record || (mode != QFT_KERNPAIRS && mode != QFT_GLYPHSET)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (mode == QFT_KERNPAIRS) {
    if (!record->kerningPosition) return nullptr;
    return reinterpret_cast<BYTE*>(record) + record->kerningPosition;
  }
  EnterCriticalSection(&local_fontLock);
  FD_GLYPHSET* set = local_defaultGlyphSet;
  if (dfnt_Metrics(record)->jWinCharSet == 128) {
    GlyphSetRow& row = local_resourceSets[0];
    if (!row.set) row.set = dfnt_LoadResourceGlyphSet(cmn_GetResourceModule());
    set = row.set;
  }
  LeaveCriticalSection(&local_fontLock);
  return set;
}

// dfnt_QueryFontData: body of DrvQueryFontData: mode 1 the glyph's metrics
// (0), mode 3 the device metrics (124), other modes -1. No font object: 0,
// bad context or face: -1, both with ERROR_INVALID_PARAMETER.
LONG dfnt_QueryFontData(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data, PVOID buffer,
                        ULONG size) {
  if (!font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DeviceFontRecord* record = local_Record(pdev, font->iFace);
  if (!record) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto* context = reinterpret_cast<PdevContext*>(pdev);
  const IFIMETRICS& ifi = *dfnt_Metrics(record);
  XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
  if (mode == QFD_GLYPHANDBITMAP) {
    if (!data) return 0;
    LONG w = local_Width(record, glyph);
    POINTFIX top{}, bottom{}, unit{};
    local_Apply(xform, 0, ifi.rclFontBox.top, &top);
    local_Apply(xform, 0, ifi.rclFontBox.bottom, &bottom);
    local_Apply(xform, 4096, 0, &unit);
    LONG length = txt_VectorLength(unit.x, unit.y);
    std::memset(data, 0, sizeof *data);
    data->hg = glyph;
    data->fxInkTop = local_Round(txt_VectorLength(top.x, top.y));
    data->fxInkBottom = local_Round(txt_VectorLength(bottom.x, bottom.y));
    data->fxD = data->fxAB = local_Round(static_cast<LONG>((static_cast<int64_t>(w) * length) >> 12));
    data->fxA = 0;
    data->ptqD.x.HighPart = local_Round(static_cast<LONG>((static_cast<int64_t>(w) * unit.x) / 4096));
    data->ptqD.y.HighPart = local_Round(static_cast<LONG>((static_cast<int64_t>(w) * unit.y) / 4096));
    return 0;
  }
  if (mode != QFD_MAXEXTENTS) return -1;
  if (!buffer || size < sizeof(FD_DEVICEMETRICS)) return static_cast<LONG>(sizeof(FD_DEVICEMETRICS));
  auto* metrics = static_cast<FD_DEVICEMETRICS*>(buffer);
  std::memset(metrics, 0, sizeof *metrics);
  const LONG e = ifi.fwdUnitsPerEm;
  const LONG top = ifi.rclFontBox.top;
  const LONG bottom = ifi.rclFontBox.bottom;
  POINTFIX a{}, b{};
  local_Apply(xform, e, 0, &a);
  local_Apply(xform, 0, -e, &b);
  const LONG la = txt_VectorLength(a.x, a.y);
  const LONG lb = txt_VectorLength(b.x, b.y);
  metrics->flRealizedType = 0;
  metrics->pteBase.x = la ? static_cast<FLOATL>(a.x) / la : 0;
  metrics->pteBase.y = la ? static_cast<FLOATL>(a.y) / la : 0;
  metrics->pteSide.x = lb ? static_cast<FLOATL>(b.x) / lb : 0;
  metrics->pteSide.y = lb ? static_cast<FLOATL>(b.y) / lb : 0;
  const LONG yResolution = pdev_GetDmShort(context, offsetof(DEVMODEW, dmYResolution));
  const LONG points = MulDiv(lb / 16, 72, yResolution);
  LONG k;
  if (ifi.jWinPitchAndFamily & 0x10) k = 2;
  else if (!(ifi.jWinPitchAndFamily & 0x20)) k = MulDiv(points, 196, e);
  else k = points == 13 ? 3 : points >= 14 ? 4 : 2;
  LONG m = MulDiv(top - bottom - e, lb / 16, e);
  if (m < 0) m = 0;
  const bool fixed = (ifi.jWinPitchAndFamily & 1) != 0;
  const bool dbcsFixed = (ifi.flInfo & FM_INFO_DBCS_FIXED_PITCH) != 0;
  if (!fixed && !dbcsFixed) {
    metrics->lNonLinearIntLeading = m * 16;
    LONG difference = MulDiv(k, yResolution, 72) - m;
    metrics->lNonLinearExtLeading = (difference & 0x08000000) ? 0 : difference * 16;
  }
  POINTFIX c{};
  local_Apply(xform, ifi.fwdMaxCharInc, 0, &c);
  metrics->cxMax = static_cast<ULONG>(txt_VectorLength(c.x, c.y));
  metrics->lD = (ifi.flInfo & FM_INFO_CONSTANT_WIDTH) ? static_cast<LONG>(metrics->cxMax) : 0;
  POINTFIX up{}, down{};
  local_Apply(xform, 0, top, &up);
  LONG descent = local_Abs(bottom);
  if (fixed && !dbcsFixed) {
    descent = e + bottom + local_Abs(bottom) - top;
    if (descent < 0) descent = 0;
  }
  local_Apply(xform, 0, descent, &down);
  metrics->fxMaxAscender = local_Round(txt_VectorLength(up.x, up.y));
  metrics->fxMaxDescender = local_Round(txt_VectorLength(down.x, down.y));
  POINTL in[3] = {{0, -ifi.fwdUnderscorePosition}, {0, -ifi.fwdStrikeoutPosition}, {0, ifi.fwdUnderscoreSize}};
  POINTL out[3] = {};
  XFORMOBJ_bApplyXform(xform, XF_LTOL, 3, in, out);
  metrics->ptlUnderline1 = out[0];
  metrics->ptlStrikeOut = out[1];
  metrics->ptlULThickness = metrics->ptlSOThickness = out[2];
  return static_cast<LONG>(sizeof(FD_DEVICEMETRICS));
}

// dfnt_QueryAdvanceWidths: body of DrvQueryAdvanceWidths: mode 0 or 1,
// one 16-bit 28.4 width per glyph. TRUE; FALSE with ERROR_INVALID_PARAMETER.
BOOL dfnt_QueryAdvanceWidths(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths, ULONG count) {
  if (!font || mode > 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DeviceFontRecord* record = local_Record(pdev, font->iFace);
  if (!record) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (count == 0) return TRUE;
  if (!glyphs || !widths) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  POINTFIX unit{};
  local_Apply(FONTOBJ_pxoGetXform(font), 4096, 0, &unit);
  const LONG length = txt_VectorLength(unit.x, unit.y);
  auto* out = static_cast<USHORT*>(widths);
  for (ULONG i = 0; i < count; ++i) {
    LONG d = local_Width(record, glyphs[i]);
    out[i] = static_cast<USHORT>(local_Round(static_cast<LONG>((static_cast<int64_t>(length) * d) >> 12)));
  }
  return TRUE;
}
