// The recording test driver: a printer graphics driver that draws nothing
// and writes one line per call to <root>/log/recdriver.log, describing what
// the engine handed it (surfaces, clip kinds, path records, brush
// realizations, glyphs). The engine tests' host drives it and compares the
// lines with what it sent.
//
// Escapes: each one is also written to <root>/log/recdriver-escapes.log as
// "0xCODE in=N out=M -> R IN-HEX" (the input's bytes in lower-case hex,
// "-" for none). It answers 1, keeping the settings as the graphics module
// does: 4608 is answered as a driver of another family that keeps its own
// settings (recdriver-ddm.cpp); 0x5002 gives the full settings (the devmode of DrvEnablePDEV,
// zero-filled to 5,456 bytes, or the last 0x5005 input), 0x5005 replaces
// them. <root>/log/recdriver.ctl scripts answers, one line a code:
//   CODE RESULT [skip=N] [out=HEX]
// CODE decimal or 0x hex; the first N calls of the code are answered as
// usual, every later one with RESULT (decimal, may be negative) and the
// bytes of out= copied to the output. Two more kinds of line:
//   enable 0         DrvEnablePDEV refuses
//   event CODE R     DrvDocumentEvent answers R for that event (else 1)
// The driver is its own configuration module too: DrvDocumentEvent writes
// "DocumentEvent CODE printer=HANDLE" to recdriver.log.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "recdriver-ddm.h"

namespace {

// Exact buffer length that DrvEscape's settings codes work with. DrvEnablePDEV seeds a block of
// this length in the RecPdev, 0x5005 overwrites it and 0x5002 copies it out. local_Usual compares
// the caller's size with it for equality, so a buffer one byte longer or shorter moves no data and
// is still answered with 1.
constexpr size_t kSettingsBytes = 5456;

// State of one device context, created by DrvEnablePDEV and deleted by DrvDisablePDEV. The engine
// holds it as an opaque DHPDEV, and surface calls get back to it through local_Pdev. DrvEnablePDEV
// fills it by position, so a new or moved field needs the same change in that initializer.
struct RecPdev {
  DWORD tag;
  // First the handle given to DrvEnablePDEV, then replaced by DrvCompletePDEV. DrvEnableSurface
  // passes it to the engine, so completion has to come before the surface is enabled.
  HDEV hdev;
  // Null except between DrvEnableSurface and DrvDisableSurface.
  HSURF surface;
  HPALETTE palette;
  SIZEL size;
  std::vector<BYTE> settings;       // what 0x5002 answers
  // Counts scripted answers as well as usual ones, which is what lets skip=N count calls from the
  // start of this context.
  std::map<ULONG, ULONG> calls;     // escapes seen, by code
  std::map<WORD, std::vector<BYTE>> ddmSent;  // escape-4608 items sent to this context
};

// Written into each RecPdev and compared by local_Pdev, so that a surface belonging to some other
// device is not taken for one of this driver's.
constexpr DWORD kTag = 0x52454344;  // "RECD"

// Appends one line, opening and closing the file each time. The text is therefore on disk when the
// call returns, and a test may read or delete the log between two calls; the next line creates it
// again. If the file cannot be opened the line is dropped and the driver call carries on.
void local_Line(const std::string& line) {
  std::string folder = std::string(plat_GetMachineRoot()) + "/log";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  FILE* file = fopen((folder + "/recdriver.log").c_str(), "ab");
  if (file == nullptr) return;
  fprintf(file, "%s\n", line.c_str());
  fclose(file);
}

std::string local_Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed buffer, so a result is cut after 1,023 characters. That limit covers a
// whole log line where the line is built by a single call, as in DrvTextOut with its glyph list.
std::string local_Format(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Stops at count characters or at a zero, whichever comes first; the default count leaves only the
// zero as the end. Null gives an empty string. Units from 0x80 up become '?', which keeps the log
// plain ASCII with one character per UTF-16 unit.
std::string local_Narrow(LPCWSTR text, size_t count = static_cast<size_t>(-1)) {
  std::string out;
  for (size_t i = 0; text != nullptr && i < count && text[i] != 0; ++i) {
    out.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
  }
  return out;
}

std::string local_Rect(const RECTL* r) {
  return r == nullptr ? "none" : local_Format("(%d,%d,%d,%d)", r->left, r->top, r->right, r->bottom);
}

std::string local_Surface(const SURFOBJ* so) {
  if (so == nullptr) return "none";
  return local_Format("fmt%u:%dx%d", so->iBitmapFormat, so->sizlBitmap.cx, so->sizlBitmap.cy);
}

// A table translation is described by its number of entries. Other kinds are described by their
// effect, by sending one known colour through them: a translation that swaps the outer colour
// bytes turns 00112233 into probe:00332211, and one that changes nothing gives the colour back.
std::string local_Xlate(const XLATEOBJ* xo) {
  if (xo == nullptr) return "none";
  if (xo->flXlate & XO_TABLE) return local_Format("table%u", xo->cEntries);
  return local_Format("probe:%08X", XLATEOBJ_iXlate(const_cast<XLATEOBJ*>(xo), 0x00112233u));
}

// Counts the records and points of a path through the enumeration.
std::string local_Path(PATHOBJ* po) {
  if (po == nullptr) return "none";
  // Rewinds the path, so the counts cover all of it even if it was enumerated before.
  PATHOBJ_vEnumStart(po);
  PATHDATA data;
  unsigned records = 0, points = 0;
  std::string kinds;
  BOOL more;
  do {
    // A FALSE answer means that no record follows this one, while the record just delivered still
    // counts. It is therefore added before the loop condition is tested; a test ahead of the body
    // would lose the last record.
    more = PATHOBJ_bEnum(po, &data);
    if (data.count == 0) break;
    ++records;
    points += data.count;
    kinds += local_Format("%s%X", kinds.empty() ? "" : ",", data.flags);
  } while (more);
  // The bounds are logged as raw 28.4 fixed-point numbers, not pixels: an edge at pixel 10 appears
  // as 160.
  RECTFX bounds;
  PATHOBJ_vGetBounds(po, &bounds);
  return local_Format("records=%u points=%u flags=%s fl=0x%X bounds=(%d,%d,%d,%d)", records, points, kinds.c_str(),
                      po->fl, bounds.xLeft, bounds.yTop, bounds.xRight, bounds.yBottom);
}

std::string local_Clip(CLIPOBJ* co) {
  if (co == nullptr) return "none";
  switch (co->iDComplexity) {
    case DC_TRIVIAL: return "trivial";
    case DC_RECT: return "rect" + local_Rect(&co->rclBounds);
    case DC_COMPLEX: {
      // The engine builds this path for the caller, who must give it back with EngDeletePath. The
      // text is made first because local_Path still enumerates the path.
      PATHOBJ* region = CLIPOBJ_ppoGetPath(co);
      std::string text = "region[" + local_Path(region) + "]";
      EngDeletePath(region);
      return text;
    }
    default: return "unknown";
  }
}

// The realization the driver keeps for a hatch or pattern brush.
struct RecBrush {
  // Below HS_DDI_MAX this is the index of a standard hatch; any other value marks a pattern brush.
  // local_Brush chooses its wording by that comparison.
  ULONG hatch;
  ULONG format;
  LONG width;
  LONG height;
  ULONG entries;
};

// Describes a brush and may realize it on the way. An iSolidColor of 0xFFFFFFFF means the brush
// has no single colour; BRUSHOBJ_pvGetRbrush then returns the kept realization or has the engine
// call DrvRealizeBrush, which writes a log line of its own. Callers build this text before they
// log, so the RealizeBrush line comes ahead of the drawing line it belongs to.
std::string local_Brush(BRUSHOBJ* bo) {
  if (bo == nullptr) return "none";
  if (bo->iSolidColor != 0xFFFFFFFFu) return local_Format("solid:%06X", bo->iSolidColor);
  auto* brush = static_cast<RecBrush*>(BRUSHOBJ_pvGetRbrush(bo));
  if (brush == nullptr) return "unrealized";
  if (brush->hatch < HS_DDI_MAX) return local_Format("hatch:%u", brush->hatch);
  return local_Format("pattern:fmt%u:%dx%d", brush->format, brush->width, brush->height);
}

// The answer of a script line "WORD CODE RESULT" ("enable 0", "event 7 -1");
// fallback when there is none.
LONG local_ScriptedWord(const char* word, LONG code, LONG fallback);

// Gets from a surface to its RecPdev, or null when there is no surface, no device handle or a
// different tag. DrvStartDoc turns null into a failure, while DrvEscape goes on without
// per-context state.
RecPdev* local_Pdev(SURFOBJ* so) {
  if (so == nullptr) return nullptr;
  auto* pdev = reinterpret_cast<RecPdev*>(so->dhpdev);
  return pdev != nullptr && pdev->tag == kTag ? pdev : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Entry points.

DRV_EXPORT DHPDEV DrvEnablePDEV(DEVMODEW* devmode, LPWSTR, ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize,
                                ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName,
                                HANDLE) {
  if (gdiInfo == nullptr || devInfo == nullptr || hdev == nullptr) return nullptr;
  // Read from the control file at each enable, so a test can refuse one context and allow the
  // next. The refusal comes before anything is allocated and leaves nothing to undo.
  if (local_ScriptedWord("enable", 0, 1) == 0) {
    local_Line("EnablePDEV refused");
    return nullptr;
  }
  auto* pdev = new RecPdev{kTag, hdev, nullptr, nullptr, SIZEL{100, 200}, std::vector<BYTE>(kSettingsBytes, 0), {}, {}};
  // The page size comes from the devmode only if both dimensions are positive; otherwise 100x200
  // stays. A devmode with width 300 and length 400 is reported as 300x400 in the GDIINFO and gives
  // a surface of that size.
  if (devmode != nullptr && devmode->dmPaperWidth > 0 && devmode->dmPaperLength > 0) {
    pdev->size = SIZEL{devmode->dmPaperWidth, devmode->dmPaperLength};
  }
  if (devmode != nullptr) {
    // The devmode's length is its public part plus the driver's private part. With dmSize 220 and
    // dmDriverExtra 8, 228 bytes are copied and the other 5,228 stay zero; a longer devmode is cut
    // at the block's end.
    const size_t given = static_cast<size_t>(devmode->dmSize) + devmode->dmDriverExtra;
    memcpy(pdev->settings.data(), devmode, std::min(given, kSettingsBytes));
  }
  GDIINFO info{};
  info.ulVersion = GDIINFO_VERSION_4;
  info.ulTechnology = DT_RASPRINTER;
  info.ulHorzRes = static_cast<ULONG>(pdev->size.cx);
  info.ulVertRes = static_cast<ULONG>(pdev->size.cy);
  // Copies no more than the engine's buffer holds, so an engine with a shorter structure gets the
  // leading fields. DEVINFO is handled the same way below.
  memcpy(gdiInfo, &info, std::min<size_t>(gdiInfoSize, sizeof info));
  DEVINFO dev{};
  dev.flGraphicsCaps = GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL;
  dev.iDitherFormat = BMF_24BPP;
  // Owned by the RecPdev: the engine is only told the handle, and DrvDisablePDEV deletes it.
  pdev->palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  dev.hpalDefault = pdev->palette;
  memcpy(devInfo, &dev, std::min<size_t>(devInfoSize, sizeof dev));
  // Null entries tell the engine that the driver supplies no hatch bitmaps of its own.
  for (ULONG i = 0; patterns != nullptr && i < patternCount; ++i) patterns[i] = nullptr;
  local_Line(local_Format("EnablePDEV device=%s gdiinfo=%u devinfo=%u", local_Narrow(deviceName).c_str(), gdiInfoSize,
                          devInfoSize));
  return reinterpret_cast<DHPDEV>(pdev);
}

// Carries nothing over from the old context to the new one. Settings, escape counts and stored
// escape-4608 items start afresh, so after a reset a skip=N line counts from zero again.
DRV_EXPORT BOOL DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev) {
  auto* from = reinterpret_cast<RecPdev*>(oldPdev);
  auto* to = reinterpret_cast<RecPdev*>(newPdev);
  if (from == nullptr || to == nullptr) return FALSE;
  local_Line("ResetPDEV");
  return TRUE;
}

DRV_EXPORT VOID DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  auto* pdev = reinterpret_cast<RecPdev*>(dhpdev);
  if (pdev != nullptr) pdev->hdev = hdev;
  local_Line("CompletePDEV");
}

DRV_EXPORT VOID DrvDisablePDEV(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<RecPdev*>(dhpdev);
  if (pdev == nullptr) return;
  // The palette handle lives in the RecPdev, so it has to be released before the delete. The
  // surface must already be gone, as it was created with this same pointer as its device handle.
  EngDeletePalette(pdev->palette);
  delete pdev;
  local_Line("DisablePDEV");
}

DRV_EXPORT HSURF DrvEnableSurface(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<RecPdev*>(dhpdev);
  if (pdev == nullptr) return nullptr;
  pdev->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), pdev->size, BMF_24BPP);
  if (pdev->surface == nullptr) return nullptr;
  // The engine calls a drawing function for this surface only if its hook bit is set here. A new
  // drawing entry in kTable therefore needs its bit as well, or the engine does the work itself
  // and no line is logged.
  const FLONG hooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |
                      HOOK_STROKEANDFILLPATH | HOOK_COPYBITS | HOOK_STRETCHBLTROP;
  // Ties the surface to the device, which is how later calls find the RecPdev in the surface's
  // dhpdev.
  EngAssociateSurface(pdev->surface, pdev->hdev, hooks);
  local_Line(local_Format("EnableSurface %dx%d", pdev->size.cx, pdev->size.cy));
  return pdev->surface;
}

DRV_EXPORT VOID DrvDisableSurface(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<RecPdev*>(dhpdev);
  if (pdev == nullptr) return;
  EngDeleteSurface(pdev->surface);
  pdev->surface = nullptr;
  local_Line("DisableSurface");
}

// Logs the call before judging it, so a surface that does not lead to a RecPdev shows up as
// pdev=none and the document is refused with FALSE.
DRV_EXPORT BOOL DrvStartDoc(SURFOBJ* so, LPWSTR documentName, DWORD jobId) {
  local_Line(local_Format("StartDoc doc=%s job=%u pdev=%s", local_Narrow(documentName).c_str(), jobId,
                          local_Pdev(so) != nullptr ? "ok" : "none"));
  return local_Pdev(so) != nullptr;
}

DRV_EXPORT BOOL DrvStartPage(SURFOBJ*) {
  local_Line("StartPage");
  return TRUE;
}

DRV_EXPORT BOOL DrvSendPage(SURFOBJ*) {
  local_Line("SendPage");
  return TRUE;
}

// The flags tell the two endings apart: 0 for a document that ended normally, 1 for an aborted
// one.
DRV_EXPORT BOOL DrvEndDoc(SURFOBJ*, FLONG flags) {
  local_Line(local_Format("EndDoc flags=%u", flags));
  return TRUE;
}

// Reached from inside local_Brush, when the engine has no realization to return. The memory from
// BRUSHOBJ_pvAllocRbrush belongs to the engine, which discards it with the brush without running a
// destructor, so RecBrush must stay plain data. As the engine keeps the result, a reused brush
// need not produce a second line.
DRV_EXPORT BOOL DrvRealizeBrush(BRUSHOBJ* bo, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* xlate,
                                ULONG hatch) {
  if (bo == nullptr || pattern == nullptr) return FALSE;
  auto* brush = static_cast<RecBrush*>(BRUSHOBJ_pvAllocRbrush(bo, sizeof(RecBrush)));
  if (brush == nullptr) return FALSE;
  *brush = RecBrush{hatch, pattern->iBitmapFormat, pattern->sizlBitmap.cx, pattern->sizlBitmap.cy,
                    xlate != nullptr ? xlate->cEntries : 0};
  local_Line(local_Format("RealizeBrush hatch=%u pattern=%s xlate=%s target=%s", hatch, local_Surface(pattern).c_str(),
                          local_Xlate(xlate).c_str(), local_Surface(target).c_str()));
  return TRUE;
}

DRV_EXPORT BOOL DrvFillPath(SURFOBJ*, PATHOBJ* po, CLIPOBJ* co, BRUSHOBJ* bo, POINTL*, MIX mix, FLONG options) {
  // The brush goes first: its realization writes its own line.
  const std::string brush = local_Brush(bo);
  // A complex clip is itself described through local_Path, so its region text has the same form as
  // the path that follows it in the line.
  const std::string clip = local_Clip(co);
  local_Line(local_Format("FillPath clip=%s path=[%s] brush=%s mix=0x%04X options=%u", clip.c_str(),
                          local_Path(po).c_str(), brush.c_str(), mix, options));
  return TRUE;
}

DRV_EXPORT BOOL DrvStrokePath(SURFOBJ*, PATHOBJ* po, CLIPOBJ* co, XFORMOBJ* xo, BRUSHOBJ* bo, POINTL*, LINEATTRS* la,
                              MIX mix) {
  const std::string brush = local_Brush(bo);
  const std::string clip = local_Clip(co);
  std::string line = "none";
  if (la != nullptr) {
    // Width and style lengths are unions whose valid member depends on LA_GEOMETRIC: a float for
    // geometric lines, an integer for cosmetic ones. A solid geometric pen of width 5 gives
    // "geometric:w5.0 styles=0", a one-pixel cosmetic line "cosmetic:w1 styles=0". Reading the
    // other member would print the bits of the wrong type.
    line = (la->fl & LA_GEOMETRIC) ? local_Format("geometric:w%.1f", static_cast<double>(la->elWidth.e))
                                   : local_Format("cosmetic:w%d", la->elWidth.l);
    line += local_Format(" styles=%u", la->cstyle);
    for (ULONG i = 0; i < la->cstyle; ++i) {
      line += (la->fl & LA_GEOMETRIC) ? local_Format(",%.1f", static_cast<double>(la->pstyle[i].e))
                                      : local_Format(",%d", la->pstyle[i].l);
    }
  }
  XFORML m;
  // The result is a complexity code, printed as signed so that DDI_ERROR reads as -1.
  const ULONG gx = XFORMOBJ_iGetXform(xo, &m);
  local_Line(local_Format("StrokePath clip=%s path=[%s] brush=%s line=%s xform=%d mix=0x%04X", clip.c_str(),
                          local_Path(po).c_str(), brush.c_str(), line.c_str(), static_cast<int>(gx), mix));
  return TRUE;
}

DRV_EXPORT BOOL DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xlate,
                          RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* bo, POINTL* brushOrigin,
                          ROP4 rop4) {
  const std::string brush = local_Brush(bo);
  local_Line(local_Format("BitBlt rop=0x%04X src=%s mask=%s xlate=%s brush=%s clip=%s dst=%s", rop4,
                          local_Surface(source).c_str(), local_Surface(mask).c_str(), local_Xlate(xlate).c_str(),
                          brush.c_str(), local_Clip(co).c_str(), local_Rect(targetRect).c_str()));
  // A true four-operand operation goes back to the engine, as a printer driver does.
  if (((rop4 >> 8) & 0xFF) != (rop4 & 0xFF)) {
    return EngBitBlt(target, source, mask, co, xlate, targetRect, sourcePoint, maskPoint, bo, brushOrigin, rop4);
  }
  // TRUE tells the engine that the operation is done, although nothing was drawn; FALSE would be
  // reported as a failed call.
  return TRUE;
}

DRV_EXPORT BOOL DrvCopyBits(SURFOBJ*, SURFOBJ* source, CLIPOBJ* co, XLATEOBJ* xlate, RECTL* targetRect, POINTL*) {
  local_Line(local_Format("CopyBits src=%s xlate=%s clip=%s dst=%s", local_Surface(source).c_str(),
                          local_Xlate(xlate).c_str(), local_Clip(co).c_str(), local_Rect(targetRect).c_str()));
  return TRUE;
}

DRV_EXPORT BOOL DrvStretchBlt(SURFOBJ*, SURFOBJ* source, SURFOBJ*, CLIPOBJ* co, XLATEOBJ* xlate, COLORADJUSTMENT*,
                              POINTL*, RECTL* targetRect, RECTL* sourceRect, POINTL*, ULONG mode) {
  local_Line(local_Format("StretchBlt src=%s xlate=%s clip=%s srcRect=%s dst=%s mode=%u", local_Surface(source).c_str(),
                          local_Xlate(xlate).c_str(), local_Clip(co).c_str(), local_Rect(sourceRect).c_str(),
                          local_Rect(targetRect).c_str(), mode));
  return TRUE;
}

DRV_EXPORT BOOL DrvStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xlate,
                                 COLORADJUSTMENT* ca, POINTL* halftone, RECTL* targetRect, RECTL* sourceRect,
                                 POINTL* maskPoint, ULONG mode, BRUSHOBJ* bo, DWORD rop4) {
  // Logged before the call is handed on, so any driver calls the engine makes while carrying it
  // out appear after this line.
  local_Line(local_Format("StretchBltROP rop=0x%04X src=%s dst=%s", rop4, local_Surface(source).c_str(),
                          local_Rect(targetRect).c_str()));
  return EngStretchBltROP(target, source, mask, co, xlate, ca, halftone, targetRect, sourceRect, maskPoint, mode, bo,
                          rop4);
}

DRV_EXPORT BOOL DrvTextOut(SURFOBJ*, STROBJ* so, FONTOBJ* fo, CLIPOBJ* co, RECTL* extra, RECTL* opaque,
                           BRUSHOBJ* fore, BRUSHOBJ*, POINTL*, MIX mix) {
  if (so == nullptr || fo == nullptr) return FALSE;
  std::string glyphs;
  unsigned pieces = 0, points = 0, bitmaps = 0;
  // Used for both forms of string delivery, so one array and several pieces give the same glyph
  // list and differ only in the pieces count. Each glyph is written as its handle in hex and its
  // position: handle 0x41 at (100,200) becomes "41@100,200".
  auto take = [&](GLYPHPOS* pos, ULONG count) {
    for (ULONG i = 0; i < count; ++i) {
      glyphs += local_Format("%s%X@%d,%d", glyphs.empty() ? "" : " ", static_cast<unsigned>(pos[i].hg), pos[i].ptl.x,
                             pos[i].ptl.y);
      if (pos[i].pgdf != nullptr && pos[i].pgdf->pgb != nullptr) ++bitmaps;
      HGLYPH hg = pos[i].hg;
      GLYPHDATA* data = nullptr;
      // Asks for each glyph's outline separately, whether or not the string came with bitmaps. A
      // glyph whose outline cannot be had adds no points. The data belongs to the font object and
      // is not freed here.
      if (FONTOBJ_cGetGlyphs(fo, FO_PATHOBJ, 1, &hg, reinterpret_cast<PVOID*>(&data)) == 1) {
        PATHOBJ_vEnumStart(data->gdf.ppo);
        PATHDATA record;
        BOOL more;
        do {
          more = PATHOBJ_bEnum(data->gdf.ppo, &record);
          points += record.count;
        } while (more);
      }
    }
  };
  // A non-null pgp means that all positions are already in one array; otherwise they must be
  // fetched by enumeration. Five glyphs handed out two at a time are logged as pieces=3.
  if (so->pgp != nullptr) {
    pieces = 1;
    take(so->pgp, so->cGlyphs);
  } else {
    STROBJ_vEnumStart(so);
    BOOL more;
    do {
      ULONG count = 0;
      GLYPHPOS* pos = nullptr;
      // The answer is compared with TRUE below because STROBJ_bEnum can also return DDI_ERROR,
      // which is non-zero and would keep a plain truth test looping.
      more = STROBJ_bEnum(so, &count, &pos);
      if (count == 0) break;
      ++pieces;
      take(pos, count);
    } while (more == TRUE);
  }
  // dpwszFaceName is a byte offset from the start of the metrics, hence the step through a BYTE
  // pointer before the name is read.
  IFIMETRICS* ifi = FONTOBJ_pifi(fo);
  const std::string face =
      ifi != nullptr ? local_Narrow(reinterpret_cast<LPCWSTR>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName))
                     : "none";
  local_Line(local_Format("TextOut text=%s face=%s glyphs=[%s] pieces=%u bitmaps=%u outline-points=%u clip=%s "
                          "opaque=%s extra=%s fore=%s mix=0x%04X",
                          local_Narrow(so->pwszOrg, so->cGlyphs).c_str(), face.c_str(), glyphs.c_str(), pieces,
                          bitmaps, points, local_Clip(co).c_str(), local_Rect(opaque).c_str(),
                          local_Rect(extra).c_str(), local_Brush(fore).c_str(), mix));
  return TRUE;
}

namespace {

// One scripted answer of recdriver.ctl.
struct ScriptedAnswer {
  // Tells a scripted result apart from the defaults, since a script line may itself ask for the
  // result 1.
  bool found = false;
  ULONG skip = 0;
  LONG result = 1;
  std::vector<BYTE> output;
};

// Reads the control file anew for each escape, so a test can change answers between calls. The
// search runs to the end of the file, and the last readable line for the code wins.
ScriptedAnswer local_Scripted(ULONG code) {
  ScriptedAnswer answer;
  std::ifstream script(std::string(plat_GetMachineRoot()) + "/log/recdriver.ctl");
  for (std::string line; std::getline(script, line);) {
    std::istringstream in(line);
    std::string word;
    LONG result = 0;
    try {
      // Base 0 lets 0x1234 and 4660 name the same code. Lines of the other kinds share this file:
      // in "event 7 -1" the first word is no number, stoul throws, and the handler below passes
      // over the line.
      if (!(in >> word >> result) || std::stoul(word, nullptr, 0) != code) continue;
      // Filled separately and copied to answer only once the whole line has been read, so a
      // malformed option leaves an earlier match in force. "0x1234 7 skip=1 out=0A0B" gives result
      // 7 from the second call on, with the bytes 0A and 0B.
      ScriptedAnswer line{true, 0, result, {}};
      while (in >> word) {
        if (word.rfind("skip=", 0) == 0) line.skip = static_cast<ULONG>(std::stoul(word.substr(5)));
        if (word.rfind("out=", 0) == 0)
          for (size_t i = 4; i + 1 < word.size(); i += 2)
            line.output.push_back(static_cast<BYTE>(std::stoul(word.substr(i, 2), nullptr, 16)));
      }
      answer = line;
    } catch (const std::exception&) {
      // A line that does not read scripts nothing.
    }
  }
  return answer;
}

std::string local_Hex(const void* bytes, ULONG size) {
  if (bytes == nullptr || size == 0) return "-";
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  const BYTE* b = static_cast<const BYTE*>(bytes);
  for (ULONG i = 0; i < size; ++i) {
    out += kDigits[b[i] >> 4];
    out += kDigits[b[i] & 0xF];
  }
  return out;
}

// The answer when no script line takes the call.
LONG local_Usual(RecPdev* pdev, ULONG code, ULONG inSize, void* in, ULONG outSize, void* out) {
  // Without a context there are no settings or stored items to work on, so the escape is just
  // acknowledged.
  if (pdev == nullptr) return 1;
  if (code == 4608) return recddm_Answer(&pdev->ddmSent, inSize, in);
  if (code == 0x5002 && out != nullptr && outSize == kSettingsBytes) memcpy(out, pdev->settings.data(), outSize);
  if (code == 0x5005 && in != nullptr && inSize == kSettingsBytes) memcpy(pdev->settings.data(), in, inSize);
  return 1;
}

}  // namespace

DRV_EXPORT ULONG DrvEscape(SURFOBJ* so, ULONG code, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  local_Line(local_Format("Escape code=%u in=%u out=%u", code, inSize, outSize));
  RecPdev* pdev = local_Pdev(so);
  // The count before this call: with skip=2 the calls that see 0 and 1 get the usual answer and
  // the third takes the scripted one. Without a RecPdev the count stays 0, so a line with a skip
  // of 1 or more does not apply.
  const ULONG seen = pdev != nullptr ? pdev->calls[code]++ : 0;
  const ScriptedAnswer scripted = local_Scripted(code);
  LONG result = 0;
  if (scripted.found && seen >= scripted.skip) {
    result = scripted.result;
    // Copies the smaller of the two lengths; any output beyond the scripted bytes keeps what the
    // caller had there.
    if (out != nullptr && !scripted.output.empty())
      memcpy(out, scripted.output.data(), std::min<size_t>(outSize, scripted.output.size()));
  } else {
    result = local_Usual(pdev, code, inSize, in, outSize, out);
  }
  std::string folder = std::string(plat_GetMachineRoot()) + "/log";
  if (FILE* file = fopen((folder + "/recdriver-escapes.log").c_str(), "ab")) {
    // Written after the answer, so the input is shown as it stands then. For 4608 answered by
    // recddm_Answer, the header already contains the result.
    fprintf(file, "0x%04X in=%u out=%u -> %d %s\n", code, inSize, outSize, result, local_Hex(in, inSize).c_str());
    fclose(file);
  }
  // A negative result passes through the unsigned return type: -1 leaves as 0xFFFFFFFF and the
  // caller reads it as -1 again.
  return static_cast<ULONG>(result);
}

// Has nothing to release, as the function table is static and each context frees its own state.
DRV_EXPORT VOID DrvDisableDriver(void) { local_Line("DisableDriver"); }

namespace {

// Handles two line shapes. "enable" is followed by its answer alone and ignores code; other words
// are followed by a code and an answer. With "event 7 -1" in the file, event 7 gives -1 and event
// 8 gives the fallback. Later matches replace earlier ones, and a line with missing numbers
// changes nothing.
LONG local_ScriptedWord(const char* word, LONG code, LONG fallback) {
  std::ifstream script(std::string(plat_GetMachineRoot()) + "/log/recdriver.ctl");
  LONG answer = fallback;
  for (std::string line; std::getline(script, line);) {
    std::istringstream in(line);
    std::string first;
    if (!(in >> first) || first != word) continue;
    LONG value = 0;
    if (std::strcmp(word, "enable") == 0) {
      if (in >> value) answer = value;
      continue;
    }
    LONG result = 0;
    if (in >> value >> result && value == code) answer = result;
  }
  return answer;
}

}  // namespace

// DrvDocumentEvent: the driver as its own configuration module: every event
// is logged and answered from the script (1 by default).
DRV_EXPORT int DrvDocumentEvent(HANDLE printer, HDC, int event, ULONG, PVOID, ULONG outSize, PVOID out) {
  // Logged before the script is consulted, so a refused event still leaves its line.
  local_Line(local_Format("DocumentEvent %d printer=%p", event, printer));
  // Nothing is handed out for a device context.
  if ((event == 1 || event == 3) && out != nullptr && outSize >= sizeof(void*)) memset(out, 0, sizeof(void*));
  return static_cast<int>(local_ScriptedWord("event", event, 1));
}

namespace {

template <typename F>
PFN local_Pfn(F function) {
  // Erases the signature so that all entries fit one table type. The compiler can no longer check
  // that a function matches its index, and a caller must cast back to the exact signature before
  // calling.
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)(void)>(function));
}

// Not sorted by index, as a real driver's table need not be.
const DRVFN kTable[] = {
    {INDEX_DrvEnablePDEV, local_Pfn(DrvEnablePDEV)},
    {INDEX_DrvBitBlt, local_Pfn(DrvBitBlt)},
    {INDEX_DrvRealizeBrush, local_Pfn(DrvRealizeBrush)},
    {INDEX_DrvCompletePDEV, local_Pfn(DrvCompletePDEV)},
    {INDEX_DrvTextOut, local_Pfn(DrvTextOut)},
    {INDEX_DrvDisablePDEV, local_Pfn(DrvDisablePDEV)},
    {INDEX_DrvStretchBltROP, local_Pfn(DrvStretchBltROP)},
    {INDEX_DrvEnableSurface, local_Pfn(DrvEnableSurface)},
    {INDEX_DrvSendPage, local_Pfn(DrvSendPage)},
    {INDEX_DrvDisableSurface, local_Pfn(DrvDisableSurface)},
    {INDEX_DrvStrokePath, local_Pfn(DrvStrokePath)},
    {INDEX_DrvFillPath, local_Pfn(DrvFillPath)},
    {INDEX_DrvCopyBits, local_Pfn(DrvCopyBits)},
    {INDEX_DrvStretchBlt, local_Pfn(DrvStretchBlt)},
    {INDEX_DrvStartPage, local_Pfn(DrvStartPage)},
    {INDEX_DrvEscape, local_Pfn(DrvEscape)},
    {INDEX_DrvStartDoc, local_Pfn(DrvStartDoc)},
    {INDEX_DrvEndDoc, local_Pfn(DrvEndDoc)},
    {INDEX_DrvResetPDEV, local_Pfn(DrvResetPDEV)},
};

}  // namespace

DRV_EXPORT BOOL DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
  // Everything is checked before data is written, so a refused call leaves the caller's structure
  // untouched.
  if (engineVersion < DDI_DRIVER_VERSION_NT4 || size < sizeof(DRVENABLEDATA) || data == nullptr) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  data->iDriverVersion = DDI_DRIVER_VERSION_NT4;
  // Taken from the table itself, so a new row is counted without further change. The number also
  // appears in the log, and the tests expect "EnableDriver rows=19", which has to follow any added
  // or removed row.
  data->c = sizeof kTable / sizeof kTable[0];
  // The engine receives a pointer to the static table, not a copy, so it is valid only while this
  // module stays loaded.
  data->pdrvfn = const_cast<DRVFN*>(kTable);
  local_Line(local_Format("EnableDriver rows=%u", data->c));
  return TRUE;
}
