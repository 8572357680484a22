// The rendering back end's entry points (bandcodec). The graphics module
// binds them by name; the stand-in in this folder implements them.
//
// Conventions: every call but HB_Initialize takes the handle HB_Initialize
// returned (0: failure). Results are 0 for success; HB_StartPage,
// HB_SendJobHeader and HB_SendJobTrailer answer -1 for failure. Records and
// counted buffers are little-endian byte layouts passed as const void*; a
// colour is 1 byte (kind 3, gray) or 3 bytes (kind 4, red, green, blue).
// Buffers are valid only during the call.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* HB_HANDLE;

typedef struct HbPoint {
  int32_t x;
  int32_t y;
} HbPoint;

// Number of entry points, and their names in binding-table slot order.
#define HB_ENTRY_COUNT 59
#define HB_FOR_EACH_ENTRY(X)                                                                                  \
  X(HB_SetAxis) X(HB_InitClip) X(HB_SetRectangleClip) X(HB_ClipPath) X(HB_SetLineWidth) X(HB_SetLineCap)    \
  X(HB_SetLineJoin) X(HB_SetMiterLimit) X(HB_SetLineType) X(HB_AdjustStroke) X(HB_SetFillMode)              \
  X(HB_SetDrawMode) X(HB_SetRopMode) X(HB_SetSolidColor) X(HB_SetHatchPattern) X(HB_SetMaskPattern)         \
  X(HB_SetRasterPattern) X(HB_SetGraphicsMode) X(HB_InitPath) X(HB_ClosePath) X(HB_DrawPath)                \
  X(HB_AddLinePath) X(HB_AddRectanglePath) X(HB_DrawLine) X(HB_DrawScanline) X(HB_DrawRectangle)            \
  X(HB_DrawImageMask) X(HB_DrawImage) X(HB_DrawFont) X(HB_StartJob) X(HB_EndJob) X(HB_StartPage)            \
  X(HB_EndPage) X(HB_ShowPage) X(HB_SetPatternResolution) X(HB_SetColorParameter) X(HB_MovePoint)           \
  X(HB_Initialize) X(HB_Finalize) X(HB_GetMemSize) X(HB_AddEllipseArcPath) X(HB_AddEllipseChordPath)        \
  X(HB_AddEllipsePiePath) X(HB_AddBezierPath) X(HB_AddRoundRectanglePath) X(HB_DrawCircleArc)               \
  X(HB_DrawEllipseArc) X(HB_DrawEllipseChord) X(HB_DrawCirclePie) X(HB_DrawEllipsePie) X(HB_DrawBezier)     \
  X(HB_DrawRoundRectangle) X(HB_SetLogFont) X(HB_DrawCodeFont) X(HB_DrawDataFont) X(HB_SendJobHeader)       \
  X(HB_SendJobTrailer) X(HB_ErrorFinalize) X(HB_SetRasterSmoothingMode)

// ------------------------------------------------------------------ session

// Records in this order: raster format (296 bytes), printer information
// (540), settings (236), colour (14,380), debug file (268), resource file
// (264). Each but the colour record starts with its size.
HB_HANDLE HB_Initialize(const void* raster, const void* printerInfo, const void* settings, const void* colour,
                        const void* debug, const void* resource);
int32_t HB_Finalize(HB_HANDLE h);

// ---------------------------------------------------------------------- job

int32_t HB_StartJob(HB_HANDLE h, uint8_t mode);
int32_t HB_SetRasterSmoothingMode(HB_HANDLE h, uint16_t a, uint16_t b);
// counted: u32 total = length + 8, u32 length, then length bytes.
int32_t HB_SendJobHeader(HB_HANDLE h, const void* counted);
int32_t HB_SendJobTrailer(HB_HANDLE h, const void* counted);
int32_t HB_EndJob(HB_HANDLE h);

// --------------------------------------------------------------------- page

// recB20: the 20-byte page record; printerInfo540: the printer-information
// record; recA48: the 48-byte page record.
int32_t HB_StartPage(HB_HANDLE h, const void* recB20, const void* printerInfo540, const void* recA48);
int32_t HB_SetColorParameter(HB_HANDLE h, const void* colour);
int32_t HB_ShowPage(HB_HANDLE h);
int32_t HB_EndPage(HB_HANDLE h, int32_t zero);
int32_t HB_SetPatternResolution(HB_HANDLE h, uint16_t resolution);
int32_t HB_SetGraphicsMode(HB_HANDLE h, uint8_t b, uint8_t a);

// ------------------------------------------- graphics state, clip, patterns

int32_t HB_SetAxis(HB_HANDLE h, const float m[6]);
int32_t HB_InitClip(HB_HANDLE h);
int32_t HB_SetRectangleClip(HB_HANDLE h, int32_t kind, const HbPoint* lt, const HbPoint* rb);
int32_t HB_ClipPath(HB_HANDLE h, int32_t kind);
int32_t HB_SetLineWidth(HB_HANDLE h, float width);
int32_t HB_SetMiterLimit(HB_HANDLE h, float limit);
int32_t HB_SetLineCap(HB_HANDLE h, uint8_t cap);
int32_t HB_SetLineJoin(HB_HANDLE h, uint8_t join);
int32_t HB_AdjustStroke(HB_HANDLE h, uint8_t adjust);
int32_t HB_SetFillMode(HB_HANDLE h, uint8_t mode);
int32_t HB_SetDrawMode(HB_HANDLE h, uint8_t mode);
int32_t HB_SetLineType(HB_HANDLE h, uint8_t type, float offset, uint8_t n, const float* dashes);
int32_t HB_SetRopMode(HB_HANDLE h, uint8_t selector, uint32_t rop);
int32_t HB_SetSolidColor(HB_HANDLE h, uint8_t target, uint8_t kind, const uint8_t* colour);
int32_t HB_SetHatchPattern(HB_HANDLE h, const HbPoint* origin, uint8_t target, uint8_t fgKind, uint8_t bgKind,
                           uint8_t hatchHigh, const uint8_t* fg, const uint8_t* bg, uint8_t bgMode,
                           uint8_t hatchLow);
// rows: (width + 7) / 8 bytes a row, height rows.
int32_t HB_SetMaskPattern(HB_HANDLE h, const HbPoint* origin, uint8_t target, uint8_t fgKind, uint8_t bgKind,
                          uint8_t one, const uint8_t* fg, const uint8_t* bg, uint8_t bgMode, uint16_t width,
                          uint16_t height, const void* rows);
int32_t HB_SetRasterPattern(HB_HANDLE h, const HbPoint* origin, uint8_t target, uint8_t kind, uint8_t bits,
                            uint16_t width, uint16_t height, uint8_t one, uint16_t count, const void* pixels);

// -------------------------------------------------------------------- paths

int32_t HB_InitPath(HB_HANDLE h);
int32_t HB_ClosePath(HB_HANDLE h);
int32_t HB_DrawPath(HB_HANDLE h);
int32_t HB_MovePoint(HB_HANDLE h, float x, float y);
// xy: 2 n floats.
int32_t HB_AddLinePath(HB_HANDLE h, uint16_t n, const float* xy);
// v: 6 n floats.
int32_t HB_AddBezierPath(HB_HANDLE h, uint16_t n, const float* v);
int32_t HB_AddRectanglePath(HB_HANDLE h, float a, float b);
int32_t HB_AddEllipseArcPath(HB_HANDLE h, const float v[6]);
int32_t HB_AddEllipseChordPath(HB_HANDLE h, const float v[6]);
int32_t HB_AddEllipsePiePath(HB_HANDLE h, const float v[6]);
int32_t HB_AddRoundRectanglePath(HB_HANDLE h, const float v[6]);

// ------------------------------------------------------------------- shapes

// v: 2 n + 2 floats.
int32_t HB_DrawLine(HB_HANDLE h, uint16_t n, const float* v);
int32_t HB_DrawRectangle(HB_HANDLE h, float x1, float y1, float x2, float y2, int32_t one);
int32_t HB_DrawCircleArc(HB_HANDLE h, const float v[5]);
int32_t HB_DrawCirclePie(HB_HANDLE h, const float v[5]);
int32_t HB_DrawEllipseArc(HB_HANDLE h, const float v[6]);
int32_t HB_DrawEllipseChord(HB_HANDLE h, const float v[6]);
int32_t HB_DrawEllipsePie(HB_HANDLE h, const float v[6]);
int32_t HB_DrawRoundRectangle(HB_HANDLE h, const float v[6]);
// v: 6 n floats.
int32_t HB_DrawBezier(HB_HANDLE h, uint16_t n, float x, float y, const float* v);

// ---------------------------------------------------------- images and text

int32_t HB_DrawImageMask(HB_HANDLE h, float x, float y, const float m[6], uint16_t width, uint16_t height,
                         uint8_t polarity, uint32_t n, const void* rows);
// Flags are 0 or 1: hasMask = mask kind != 1, reserved = reserved byte != 0,
// hasSource = source kind != 1. maskRows holds maskBytes bytes, imageRows
// imageBytes, palette paletteBytes.
int32_t HB_DrawImage(HB_HANDLE h, float x, float y, const float m[6], uint16_t width, uint16_t height,
                     uint8_t hasMask, uint8_t reserved, uint32_t maskBytes, uint8_t hasSource, uint8_t pixelFormat,
                     uint8_t paletteEntryBits, uint16_t paletteEntries, uint16_t paletteBytes, const void* palette,
                     uint8_t a, uint8_t bitsPerComponent, uint8_t c, uint32_t imageBytes, const void* maskRows,
                     const void* imageRows, int32_t zero);
// block: 4 bytes, u32 total size N (little-endian), N - 8 further bytes.
int32_t HB_DrawDataFont(HB_HANDLE h, float x, float y, uint32_t value, const void* block);

// Bound but never called.
int32_t HB_DrawScanline(HB_HANDLE h);
int32_t HB_DrawFont(HB_HANDLE h);
int32_t HB_GetMemSize(HB_HANDLE h);
int32_t HB_SetLogFont(HB_HANDLE h);
int32_t HB_DrawCodeFont(HB_HANDLE h);
int32_t HB_ErrorFinalize(HB_HANDLE h);

#ifdef __cplusplus
}
#endif
