// The do-nothing back end: every entry point of the back-end interface
// answers success and looks at nothing. HB_Initialize hands out one fixed
// handle; nothing is written to the spooler and nothing is logged.
#include "hb_api.h"
#include "platform/platform.h"

namespace {

// Any value other than 0 is a handle; the calls never look at it.
HB_HANDLE const kHandle = reinterpret_cast<HB_HANDLE>(static_cast<uintptr_t>(1));

}  // namespace

// The six setup pointers are unnamed and unread, so null ones get the same answer as filled ones.
// kHandle is the number 1 cast to a pointer: enough to pass a test against null, but it must not
// be dereferenced, because no object lies behind it. Nothing is allocated, so a second call
// returns the same value and two sessions cannot be told apart by their handles.
DRV_EXPORT HB_HANDLE HB_Initialize(const void*, const void*, const void*, const void*, const void*, const void*) {
  return kHandle;
}
// Has nothing to release, since HB_Initialize allocates nothing; calling it twice, or without
// HB_Initialize before it, changes nothing. Note the two conventions: 0 means success here, while
// for HB_Initialize a 0 would mean that there is no handle.
DRV_EXPORT int32_t HB_Finalize(HB_HANDLE) { return 0; }
// No job or page state is kept, so start and end calls may come unpaired or out of order and still
// answer 0. A run against this back end therefore proves nothing about the order in which the
// caller makes its calls.
DRV_EXPORT int32_t HB_StartJob(HB_HANDLE, uint8_t) { return 0; }
DRV_EXPORT int32_t HB_SetRasterSmoothingMode(HB_HANDLE, uint16_t, uint16_t) { return 0; }
// The record is neither read nor kept, so the caller may free or reuse it as soon as the call
// returns.
DRV_EXPORT int32_t HB_SendJobHeader(HB_HANDLE, const void*) { return 0; }
DRV_EXPORT int32_t HB_SendJobTrailer(HB_HANDLE, const void*) { return 0; }
DRV_EXPORT int32_t HB_EndJob(HB_HANDLE) { return 0; }
DRV_EXPORT int32_t HB_StartPage(HB_HANDLE, const void*, const void*, const void*) { return 0; }
DRV_EXPORT int32_t HB_SetColorParameter(HB_HANDLE, const void*) { return 0; }
DRV_EXPORT int32_t HB_ShowPage(HB_HANDLE) { return 0; }
DRV_EXPORT int32_t HB_EndPage(HB_HANDLE, int32_t) { return 0; }
DRV_EXPORT int32_t HB_SetPatternResolution(HB_HANDLE, uint16_t) { return 0; }
DRV_EXPORT int32_t HB_SetGraphicsMode(HB_HANDLE, uint8_t, uint8_t) { return 0; }
// Setters such as this one store nothing, so no value carries over from here to a later drawing
// call.
DRV_EXPORT int32_t HB_SetAxis(HB_HANDLE, const float*) { return 0; }
DRV_EXPORT int32_t HB_InitClip(HB_HANDLE) { return 0; }
DRV_EXPORT int32_t HB_SetRectangleClip(HB_HANDLE, int32_t, const HbPoint*, const HbPoint*) { return 0; }
DRV_EXPORT int32_t HB_ClipPath(HB_HANDLE, int32_t) { return 0; }
DRV_EXPORT int32_t HB_SetLineWidth(HB_HANDLE, float) { return 0; }
DRV_EXPORT int32_t HB_SetMiterLimit(HB_HANDLE, float) { return 0; }
DRV_EXPORT int32_t HB_SetLineCap(HB_HANDLE, uint8_t) { return 0; }
DRV_EXPORT int32_t HB_SetLineJoin(HB_HANDLE, uint8_t) { return 0; }
DRV_EXPORT int32_t HB_AdjustStroke(HB_HANDLE, uint8_t) { return 0; }
DRV_EXPORT int32_t HB_SetFillMode(HB_HANDLE, uint8_t) { return 0; }
DRV_EXPORT int32_t HB_SetDrawMode(HB_HANDLE, uint8_t) { return 0; }
DRV_EXPORT int32_t HB_SetLineType(HB_HANDLE, uint8_t, float, uint8_t, const float*) { return 0; }
DRV_EXPORT int32_t HB_SetRopMode(HB_HANDLE, uint8_t, uint32_t) { return 0; }
DRV_EXPORT int32_t HB_SetSolidColor(HB_HANDLE, uint8_t, uint8_t, const uint8_t*) { return 0; }
// The unnamed parameters still fix the signature: callers pass them by position, so their number,
// order and widths must stay in step with the interface even though the body ignores them.
DRV_EXPORT int32_t HB_SetHatchPattern(HB_HANDLE, const HbPoint*, uint8_t, uint8_t, uint8_t, uint8_t, const uint8_t*,
                                      const uint8_t*, uint8_t, uint8_t) {
  return 0;
}
DRV_EXPORT int32_t HB_SetMaskPattern(HB_HANDLE, const HbPoint*, uint8_t, uint8_t, uint8_t, uint8_t, const uint8_t*,
                                     const uint8_t*, uint8_t, uint16_t, uint16_t, const void*) {
  return 0;
}
// Sizes are not compared with the data pointer, so a zero size or a null pointer also answers 0.
DRV_EXPORT int32_t HB_SetRasterPattern(HB_HANDLE, const HbPoint*, uint8_t, uint8_t, uint8_t, uint16_t, uint16_t,
                                       uint8_t, uint16_t, const void*) {
  return 0;
}
// No path is gathered by this group, so drawing without a path, or closing one that was never
// begun, succeeds as well.
DRV_EXPORT int32_t HB_InitPath(HB_HANDLE) { return 0; }
DRV_EXPORT int32_t HB_ClosePath(HB_HANDLE) { return 0; }
DRV_EXPORT int32_t HB_DrawPath(HB_HANDLE) { return 0; }
DRV_EXPORT int32_t HB_MovePoint(HB_HANDLE, float, float) { return 0; }
DRV_EXPORT int32_t HB_AddLinePath(HB_HANDLE, uint16_t, const float*) { return 0; }
DRV_EXPORT int32_t HB_AddBezierPath(HB_HANDLE, uint16_t, const float*) { return 0; }
DRV_EXPORT int32_t HB_AddRectanglePath(HB_HANDLE, float, float) { return 0; }
DRV_EXPORT int32_t HB_AddEllipseArcPath(HB_HANDLE, const float*) { return 0; }
DRV_EXPORT int32_t HB_AddEllipseChordPath(HB_HANDLE, const float*) { return 0; }
DRV_EXPORT int32_t HB_AddEllipsePiePath(HB_HANDLE, const float*) { return 0; }
DRV_EXPORT int32_t HB_AddRoundRectanglePath(HB_HANDLE, const float*) { return 0; }
DRV_EXPORT int32_t HB_DrawLine(HB_HANDLE, uint16_t, const float*) { return 0; }
DRV_EXPORT int32_t HB_DrawRectangle(HB_HANDLE, float, float, float, float, int32_t) { return 0; }
DRV_EXPORT int32_t HB_DrawCircleArc(HB_HANDLE, const float*) { return 0; }
DRV_EXPORT int32_t HB_DrawCirclePie(HB_HANDLE, const float*) { return 0; }
DRV_EXPORT int32_t HB_DrawEllipseArc(HB_HANDLE, const float*) { return 0; }
DRV_EXPORT int32_t HB_DrawEllipseChord(HB_HANDLE, const float*) { return 0; }
DRV_EXPORT int32_t HB_DrawEllipsePie(HB_HANDLE, const float*) { return 0; }
DRV_EXPORT int32_t HB_DrawRoundRectangle(HB_HANDLE, const float*) { return 0; }
DRV_EXPORT int32_t HB_DrawBezier(HB_HANDLE, uint16_t, float, float, const float*) { return 0; }
DRV_EXPORT int32_t HB_DrawImageMask(HB_HANDLE, float, float, const float*, uint16_t, uint16_t, uint8_t, uint32_t,
                                    const void*) {
  return 0;
}
// Pixel data is not touched, so the cost of a call does not grow with the image.
DRV_EXPORT int32_t HB_DrawImage(HB_HANDLE, float, float, const float*, uint16_t, uint16_t, uint8_t, uint8_t,
                                uint32_t, uint8_t, uint8_t, uint8_t, uint16_t, uint16_t, const void*, uint8_t, uint8_t,
                                uint8_t, uint32_t, const void*, const void*, int32_t) {
  return 0;
}
DRV_EXPORT int32_t HB_DrawDataFont(HB_HANDLE, float, float, uint32_t, const void*) { return 0; }
DRV_EXPORT int32_t HB_DrawScanline(HB_HANDLE) { return 0; }
DRV_EXPORT int32_t HB_DrawFont(HB_HANDLE) { return 0; }
// The 0 is the same fixed success answer, not a measurement, and there is no out parameter through
// which a size could come back.
DRV_EXPORT int32_t HB_GetMemSize(HB_HANDLE) { return 0; }
DRV_EXPORT int32_t HB_SetLogFont(HB_HANDLE) { return 0; }
DRV_EXPORT int32_t HB_DrawCodeFont(HB_HANDLE) { return 0; }
// Same effect as HB_Finalize: there is no error state to clear and no half-finished job to drop.
DRV_EXPORT int32_t HB_ErrorFinalize(HB_HANDLE) { return 0; }
