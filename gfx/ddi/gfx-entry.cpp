// The outer face of gfxcore: the module entry, the function table of
// DrvEnableDriver and the 28 exported entry points. Every export writes its
// entry line, calls its body, writes its exit line and returns the body's
// result unchanged.
#include <cstring>

#include "common/fmap.h"
#include "common/jobinfo.h"
#include "common/module.h"
#include "common/trace.h"
#include "gfx-bodies.h"
#include "qjm.h"

namespace {

CRITICAL_SECTION local_driverDataLock;
// Created and deleted with the driver-data lock; nothing enters it.
CRITICAL_SECTION local_spareLock;
bool local_locksMade = false;

// A pointer result: no address goes into the log (two runs must give the
// same log), only whether there is one.
void local_OutPointer(const WCHAR* name, const void* value) {
  if (value) trc_Out(u"%s RetValue = (not null)", name);
  else trc_Out(u"%s RetValue = 0x00000000", name);
}

// A handle result (a small number, not an address), with at least 8
// hexadecimal digits.
void local_OutHandle(const WCHAR* name, const void* value) {
  trc_Out(u"%s RetValue = 0x%08I64X", name, static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(value)));
}

}  // namespace

CRITICAL_SECTION* gfx_DriverDataLock(void) { return &local_driverDataLock; }

// DllMain: module entry. At process attach records the module and the
// resource-module path; at detach releases the resource module. Always TRUE.
DRV_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    mod_InitPaths(static_cast<HMODULE>(instance), nullptr);
  } else if (reason == DLL_PROCESS_DETACH) {
    mod_FreeResModule();
  }
  return TRUE;
}

// --------------------------------------------------------------- entry points

// DrvEnablePDEV: creates a device context for the engine.
// Arguments as the engine passes them; returns the context or 0.
DRV_EXPORT DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW* devmode, LPWSTR logicalAddress, ULONG patternCount,
                                         HSURF* patterns, ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize,
                                         DEVINFO* devInfo, HDEV device, LPWSTR deviceName, HANDLE printer) {
  trc_Init();
  trc_In(u"DrvEnablePDEV");
  DHPDEV result = pdev_EnablePdev(devmode, logicalAddress, patternCount, patterns, gdiInfoSize, gdiInfo,
                                  devInfoSize, devInfo, device, deviceName, printer);
  local_OutPointer(u"DrvEnablePDEV", result);
  return result;
}

// DrvCompletePDEV: stores the engine's device handle in the context.
// pdev: the context; device: the engine device. No result.
DRV_EXPORT VOID APIENTRY DrvCompletePDEV(DHPDEV pdev, HDEV device) {
  trc_In(u"DrvCompletePDEV");
  pdev_CompletePdev(pdev, device);
  trc_Out(u"DrvCompletePDEV");
}

// DrvResetPDEV: moves the job of the old context to the new one.
// oldPdev, newPdev: contexts. Returns TRUE / FALSE.
DRV_EXPORT BOOL APIENTRY DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev) {
  trc_In(u"DrvResetPDEV");
  BOOL result = pdev_ResetPdev(oldPdev, newPdev);
  trc_Out(u"DrvResetPDEV RetValue = %d", result);
  return result;
}

// DrvDisablePDEV: frees a device context and everything it holds.
// pdev: the context (invalid: nothing happens). No result.
DRV_EXPORT VOID APIENTRY DrvDisablePDEV(DHPDEV pdev) {
  trc_In(u"DrvDisablePDEV");
  pdev_DisablePdev(pdev);
  trc_Out(u"DrvDisablePDEV");
}

// DrvEnableSurface: makes the device surface of a context.
// pdev: the context. Returns the surface or 0.
DRV_EXPORT HSURF APIENTRY DrvEnableSurface(DHPDEV pdev) {
  trc_In(u"DrvEnableSurface");
  HSURF result = pdev_EnableSurface(pdev);
  local_OutHandle(u"DrvEnableSurface", result);
  return result;
}

// DrvDisableSurface: ends the job's back end and deletes the surface.
// pdev: the context. No result.
DRV_EXPORT VOID APIENTRY DrvDisableSurface(DHPDEV pdev) {
  trc_In(u"DrvDisableSurface");
  pdev_DisableSurface(pdev);
  trc_Out(u"DrvDisableSurface");
}

// DrvStartDoc: starts a document. surface (null: FALSE), name, job id.
DRV_EXPORT BOOL APIENTRY DrvStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId) {
  trc_In(u"DrvStartDoc");
  BOOL result = pdev_StartDoc(surface, documentName, jobId);
  trc_Out(u"DrvStartDoc RetValue = %d", result);
  return result;
}

// DrvStartPage: starts a page. surface (null: FALSE). Returns TRUE / FALSE.
DRV_EXPORT BOOL APIENTRY DrvStartPage(SURFOBJ* surface) {
  trc_In(u"DrvStartPage");
  BOOL result = pdev_StartPage(surface);
  trc_Out(u"DrvStartPage RetValue = %d", result);
  return result;
}

// DrvSendPage: ends a page. surface (null: FALSE). Returns TRUE / FALSE.
DRV_EXPORT BOOL APIENTRY DrvSendPage(SURFOBJ* surface) {
  trc_In(u"DrvSendPage");
  BOOL result = pdev_SendPage(surface);
  trc_Out(u"DrvSendPage RetValue = %d", result);
  return result;
}

// DrvEndDoc: ends or aborts a document. surface (null: FALSE), flags
// (ED_ABORTDOC). Returns TRUE / FALSE.
DRV_EXPORT BOOL APIENTRY DrvEndDoc(SURFOBJ* surface, FLONG flags) {
  trc_In(u"DrvEndDoc");
  BOOL result = pdev_EndDoc(surface, flags);
  trc_Out(u"DrvEndDoc RetValue = %d", result);
  return result;
}

// DrvEscape: the escape receiver. surface (null: -1), code, buffers.
// Returns the escape's result.
DRV_EXPORT ULONG APIENTRY DrvEscape(SURFOBJ* surface, ULONG code, ULONG inputSize, PVOID input, ULONG outputSize,
                                    PVOID output) {
  trc_In(u"DrvEscape");
  ULONG result = esc_Escape(surface, code, inputSize, input, outputSize, output);
  trc_Out(u"DrvEscape RetValue = %ld", result);
  return result;
}

// DrvBitBlt: a block transfer onto the device surface.
// Arguments as the engine passes them. Returns TRUE / FALSE.
DRV_EXPORT BOOL APIENTRY DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                                   RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
                                   POINTL* brushOrigin, ROP4 rop4) {
  trc_In(u"DrvBitBlt");
  BOOL result = ddi_BitBlt(target, source, mask, clip, xlate, targetRect, sourcePoint, maskPoint, brush, brushOrigin,
                           rop4);
  trc_Out(u"DrvBitBlt RetValue = %d", result);
  return result;
}

// DrvCopyBits: a copy between surfaces.
// Arguments as the engine passes them. Returns TRUE / FALSE.
DRV_EXPORT BOOL APIENTRY DrvCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate,
                                     RECTL* targetRect, POINTL* sourcePoint) {
  trc_In(u"DrvCopyBits");
  BOOL result = ddi_CopyBits(target, source, clip, xlate, targetRect, sourcePoint);
  trc_Out(u"DrvCopyBits RetValue = %d", result);
  return result;
}

// DrvStretchBlt: a stretching copy.
// Arguments as the engine passes them. Returns TRUE / FALSE.
DRV_EXPORT BOOL APIENTRY DrvStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                                       XLATEOBJ* xlate, COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin,
                                       RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint, ULONG mode) {
  trc_In(u"DrvStretchBlt");
  BOOL result = ddi_StretchBlt(target, source, mask, clip, xlate, adjustment, halftoneOrigin, targetRect, sourceRect,
                               maskPoint, mode);
  trc_Out(u"DrvStretchBlt RetValue = %d", result);
  return result;
}

// DrvStretchBltROP: a stretching copy with a raster operation. The target
// and the source rectangle are required (else ERROR_INVALID_PARAMETER, FALSE).
DRV_EXPORT BOOL APIENTRY DrvStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                                          XLATEOBJ* xlate, COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin,
                                          RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint, ULONG mode,
                                          BRUSHOBJ* brush, DWORD rop4) {
  trc_In(u"DrvStretchBltROP");
  BOOL result = FALSE;
  if (!target || !sourceRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else {
    result = ddi_StretchBltROP(target, source, mask, clip, xlate, adjustment, halftoneOrigin, targetRect, sourceRect,
                               maskPoint, mode, brush, rop4);
  }
  trc_Out(u"DrvStretchBltROP RetValue = %d", result);
  return result;
}

// DrvStrokePath: strokes a path. Arguments as the engine passes them.
// Returns TRUE, FALSE or DDI_ERROR.
DRV_EXPORT BOOL APIENTRY DrvStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                                       BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
  trc_In(u"DrvStrokePath");
  BOOL result = ddi_StrokePath(surface, path, clip, xform, brush, brushOrigin, line, mix);
  trc_Out(u"DrvStrokePath RetValue = %d", result);
  return result;
}

// DrvFillPath: fills a path. Arguments as the engine passes them.
// Returns TRUE, FALSE or DDI_ERROR.
DRV_EXPORT BOOL APIENTRY DrvFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                                     POINTL* brushOrigin, MIX mix, FLONG options) {
  trc_In(u"DrvFillPath");
  BOOL result = ddi_FillPath(surface, path, clip, brush, brushOrigin, mix, options);
  trc_Out(u"DrvFillPath RetValue = %d", result);
  return result;
}

// DrvStrokeAndFillPath: fills and strokes a path. Arguments as the engine
// passes them. Returns TRUE, FALSE or DDI_ERROR.
DRV_EXPORT BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                                              BRUSHOBJ* stroke, LINEATTRS* line, BRUSHOBJ* fill,
                                              POINTL* brushOrigin, MIX mix, FLONG options) {
  trc_In(u"DrvStrokeAndFillPath");
  BOOL result = ddi_StrokeAndFillPath(surface, path, clip, xform, stroke, line, fill, brushOrigin, mix, options);
  trc_Out(u"DrvStrokeAndFillPath RetValue = %d", result);
  return result;
}

// DrvRealizeBrush: realizes a pattern or hatch brush.
// Arguments as the engine passes them. Returns TRUE / FALSE.
DRV_EXPORT BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                                         XLATEOBJ* xlate, ULONG hatch) {
  trc_In(u"DrvRealizeBrush");
  BOOL result = ddi_RealizeBrush(brush, target, pattern, mask, xlate, hatch);
  trc_Out(u"DrvRealizeBrush RetValue = %d", result);
  return result;
}

// DrvTextOut: draws a string. Arguments as the engine passes them.
// Returns TRUE / FALSE.
DRV_EXPORT BOOL APIENTRY DrvTextOut(SURFOBJ* surface, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                                    RECTL* opaque, BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin,
                                    MIX mix) {
  trc_In(u"DrvTextOut");
  BOOL result = txt_TextOut(surface, string, font, clip, extra, opaque, foreground, opaqueBrush, brushOrigin, mix);
  trc_Out(u"DrvTextOut RetValue = %d", result);
  return result;
}

// DrvGetGlyphMode: the form in which glyphs are asked. pdev, font.
// Returns the glyph mode.
DRV_EXPORT ULONG APIENTRY DrvGetGlyphMode(DHPDEV pdev, FONTOBJ* font) {
  trc_In(u"DrvGetGlyphMode");
  ULONG result = txt_GetGlyphMode(pdev, font);
  trc_Out(u"DrvGetGlyphMode RetValue = %ld", result);
  return result;
}

// DrvQueryFont: the metrics of a device font. pdev, file, face index, out id.
// Returns the IFIMETRICS or 0.
DRV_EXPORT IFIMETRICS* APIENTRY DrvQueryFont(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG_PTR* id) {
  trc_In(u"DrvQueryFont");
  IFIMETRICS* result = dfnt_QueryFont(pdev, file, face, id);
  local_OutPointer(u"DrvQueryFont", result);
  return result;
}

// DrvQueryFontData: glyph data or extents of a device font.
// Arguments as the engine passes them. Returns a byte count or an error.
DRV_EXPORT LONG APIENTRY DrvQueryFontData(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data,
                                          PVOID buffer, ULONG size) {
  trc_In(u"DrvQueryFontData");
  LONG result = dfnt_QueryFontData(pdev, font, mode, glyph, data, buffer, size);
  trc_Out(u"DrvQueryFontData RetValue = %ld", result);
  return result;
}

// DrvQueryFontTree: kerning pairs or glyph set of a device font.
// pdev, file, face index, mode, out id. Returns the tree or 0.
DRV_EXPORT PVOID APIENTRY DrvQueryFontTree(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id) {
  trc_In(u"DrvQueryFontTree");
  PVOID result = dfnt_QueryFontTree(pdev, file, face, mode, id);
  local_OutPointer(u"DrvQueryFontTree", result);
  return result;
}

// DrvQueryAdvanceWidths: advance widths of glyphs of a device font.
// Arguments as the engine passes them. Returns TRUE / FALSE.
DRV_EXPORT BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths,
                                               ULONG count) {
  trc_In(u"DrvQueryAdvanceWidths");
  BOOL result = dfnt_QueryAdvanceWidths(pdev, font, mode, glyphs, widths, count);
  trc_Out(u"DrvQueryAdvanceWidths RetValue = %d", result);
  return result;
}

// ------------------------------------------------------------ driver level

namespace {

// An entry point as a table row's function pointer.
template <typename F>
PFN local_Fn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void*>(f));
}

// The function table, in this order; the engine finds rows by index.
const DRVFN local_fnTable[] = {
    {INDEX_DrvEnablePDEV, local_Fn(&DrvEnablePDEV)},
    {INDEX_DrvResetPDEV, local_Fn(&DrvResetPDEV)},
    {INDEX_DrvCompletePDEV, local_Fn(&DrvCompletePDEV)},
    {INDEX_DrvDisablePDEV, local_Fn(&DrvDisablePDEV)},
    {INDEX_DrvEnableSurface, local_Fn(&DrvEnableSurface)},
    {INDEX_DrvDisableSurface, local_Fn(&DrvDisableSurface)},
    {INDEX_DrvBitBlt, local_Fn(&DrvBitBlt)},
    {INDEX_DrvStretchBlt, local_Fn(&DrvStretchBlt)},
    {INDEX_DrvCopyBits, local_Fn(&DrvCopyBits)},
    {INDEX_DrvTextOut, local_Fn(&DrvTextOut)},
    {INDEX_DrvQueryFont, local_Fn(&DrvQueryFont)},
    {INDEX_DrvQueryFontTree, local_Fn(&DrvQueryFontTree)},
    {INDEX_DrvQueryFontData, local_Fn(&DrvQueryFontData)},
    {INDEX_DrvQueryAdvanceWidths, local_Fn(&DrvQueryAdvanceWidths)},
    {INDEX_DrvSendPage, local_Fn(&DrvSendPage)},
    {INDEX_DrvStrokePath, local_Fn(&DrvStrokePath)},
    {INDEX_DrvFillPath, local_Fn(&DrvFillPath)},
    {INDEX_DrvStrokeAndFillPath, local_Fn(&DrvStrokeAndFillPath)},
    {INDEX_DrvRealizeBrush, local_Fn(&DrvRealizeBrush)},
    {INDEX_DrvStartPage, local_Fn(&DrvStartPage)},
    {INDEX_DrvStartDoc, local_Fn(&DrvStartDoc)},
    {INDEX_DrvEscape, local_Fn(&DrvEscape)},
    {INDEX_DrvEndDoc, local_Fn(&DrvEndDoc)},
    {INDEX_DrvGetGlyphMode, local_Fn(&DrvGetGlyphMode)},
    {INDEX_DrvStretchBltROP, local_Fn(&DrvStretchBltROP)},
};
static_assert(sizeof local_fnTable / sizeof local_fnTable[0] == 25);

BOOL local_EnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
  if (engineVersion < DDI_DRIVER_VERSION_NT4 || size < sizeof(DRVENABLEDATA) || !data) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  data->iDriverVersion = DDI_DRIVER_VERSION_NT4;
  data->c = sizeof local_fnTable / sizeof local_fnTable[0];
  data->pdrvfn = const_cast<DRVFN*>(local_fnTable);
  if (!local_locksMade) {
    InitializeCriticalSection(&local_driverDataLock);
    InitializeCriticalSection(&local_spareLock);
    local_locksMade = true;
  }
  // Job information built in this module goes to the document monitor.
  job_SetMonitorSender(job_SendRecordToMonitor);
  return dfnt_Start();
}

void local_DisableDriver() {
  if (local_locksMade) {
    DeleteCriticalSection(&local_driverDataLock);
    DeleteCriticalSection(&local_spareLock);
    local_locksMade = false;
  }
  dfnt_Stop();
  mod_Shutdown();
}

BOOL local_QueryDriverInfo(DWORD mode, PVOID buffer, DWORD size, LPDWORD needed) {
  if (mode != DRVQUERY_USERMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (needed) *needed = sizeof(DWORD);
  if (!buffer || size < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  DWORD userMode = 1;
  memcpy(buffer, &userMode, sizeof userMode);
  return TRUE;
}

}  // namespace

// DrvEnableDriver: hands the engine the driver's version and function table.
// engineVersion (at least 0x20000), size of data (at least its record). TRUE
// when the shared glyph set was made; FALSE with ERROR_BAD_DRIVER_LEVEL.
DRV_EXPORT BOOL APIENTRY DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
  trc_In(u"DrvEnableDriver");
  BOOL result = local_EnableDriver(engineVersion, size, data);
  trc_Out(u"DrvEnableDriver RetValue = %d", result);
  return result;
}

// DrvDisableDriver: deletes the locks, frees the shared glyph sets and
// releases the resource module. No arguments, no result.
DRV_EXPORT VOID APIENTRY DrvDisableDriver(VOID) {
  trc_In(u"DrvDisableDriver");
  local_DisableDriver();
  trc_Out(u"DrvDisableDriver");
}

// DrvQueryDriverInfo: mode 1 answers that the driver runs in user mode.
// mode, buffer (4 bytes), size, needed (4). TRUE, or FALSE with
// ERROR_INSUFFICIENT_BUFFER or ERROR_INVALID_PARAMETER (other modes).
DRV_EXPORT BOOL APIENTRY DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD size, LPDWORD needed) {
  trc_In(u"DrvQueryDriverInfo");
  BOOL result = local_QueryDriverInfo(mode, buffer, size, needed);
  trc_Out(u"DrvQueryDriverInfo RetValue = %d", result);
  return result;
}
