// The adapters of the rendering back end: one call per drawing and job
// operation, each turning its operands into the bound entry point's
// arguments, and the pending image that collects the rows of a direct image.
//
// Every adapter takes the output stream first and answers -1 when the
// stream has no session, no bound table or no back-end handle. Otherwise
// the result is the back end's (0 success), unless a line below says more.
#pragma once

#include "pdev.h"

struct OutputStream;

// The operands of an image-mask command.
struct ImageMaskDescriptor {
  float x;
  float y;
  WORD width;
  WORD height;
  BYTE polarity;
  float transform[6];
  // (width + 7) / 8 * height.
  DWORD byteCount;
};

// The operands of an image command.
struct ImageDescriptor {
  float x;
  float y;
  float transform[6];
  WORD width;
  WORD height;
  // 2: a mask goes with the image, else 1.
  BYTE maskKind;
  BYTE reserved;
  DWORD maskBytes;
  // 2: there is a source image, else 1.
  BYTE sourceKind;
  // 4 RGB, 11 indexed RGB palette, 3 gray, 10 indexed gray palette.
  BYTE pixelFormat;
  BYTE paletteEntryBits;
  WORD paletteEntries;
  WORD paletteBytes;
  const BYTE* palette;
  // Always 1.
  BYTE formatByte;
  BYTE bitsPerComponent;
  // 1 raw rows; 4 and 8 compressed data.
  BYTE dataKind;
  DWORD imageBytes;
};

// Pending image kinds of the session block.
constexpr DWORD HBA_PENDING_NONE = 0;
constexpr DWORD HBA_PENDING_MASK = 1;
constexpr DWORD HBA_PENDING_IMAGE = 2;

// Largest byte count the raster pattern call can carry.
constexpr DWORD HBA_RASTER_PATTERN_LIMIT = 65535;

// ------------------------------------------------ graphics state and clip

int hba_SetAxis(OutputStream* stream, const float m[6]);
int hba_SetRectangleClip(OutputStream* stream, LONG left, LONG top, LONG right, LONG bottom);
int hba_ClipPath(OutputStream* stream);
int hba_InitClip(OutputStream* stream);
int hba_SetLineWidth(OutputStream* stream, DWORD width);
int hba_SetLineWidthF(OutputStream* stream, float width);
int hba_SetLineCap(OutputStream* stream, BYTE cap);
int hba_SetLineJoin(OutputStream* stream, BYTE join);
int hba_AdjustStroke(OutputStream* stream, BYTE adjust);
int hba_SetFillMode(OutputStream* stream, BYTE mode);
int hba_SetDrawMode(OutputStream* stream, BYTE mode);
int hba_SetMiterLimit(OutputStream* stream, BYTE limit);
int hba_SetMiterLimitF(OutputStream* stream, float limit);
// Only type 6 carries offset, count and dashes; other types pass 0, 0, none.
int hba_SetLineType(OutputStream* stream, BYTE type, WORD offset, BYTE count, const WORD* dashes);
int hba_SetLineTypeF(OutputStream* stream, BYTE type, float offset, BYTE count, const float* dashes);
int hba_SetRopMode(OutputStream* stream, BYTE selector, DWORD rop);

// ---------------------------------------------------- colours and patterns

// Colours are 0xRRGGBB values of kind 4 (RGB) or 3 (gray: bits 0-7); any
// other kind is -1 without a call.
int hba_SetSolidColor(OutputStream* stream, BYTE target, BYTE kind, DWORD colour);
// The background is given here (the hatch command carries its own).
int hba_SetHatchPattern(OutputStream* stream, LONG x, LONG y, BYTE target, BYTE kind, DWORD colour,
                        BYTE hatchCode, BYTE backgroundMode, BYTE backgroundKind, DWORD backgroundColour);
// The background is the session's current one (hba_SetBackground).
// rows: (width + 7) / 8 * height bytes.
int hba_SetMaskPattern(OutputStream* stream, LONG x, LONG y, BYTE target, BYTE kind, DWORD colour, WORD width,
                       WORD height, const BYTE* rows);
// count above HBA_RASTER_PATTERN_LIMIT: -1 without a call.
int hba_SetRasterPattern(OutputStream* stream, LONG x, LONG y, BYTE target, BYTE kind, BYTE bits, WORD width,
                         WORD height, BYTE one, DWORD count, const BYTE* pixels);
// Sets the session's current background: mode 1 opaque, 2 transparent.
int hba_SetBackground(OutputStream* stream, BYTE target, BYTE kind, BYTE mode, DWORD colour);
int hba_SetBackgroundColour(OutputStream* stream, DWORD colour);
// HB_SetGraphicsMode (b, a) in this order.
int hba_SetGraphicsMode(OutputStream* stream, BYTE b, BYTE a);

// -------------------------------------------------------------------- paths

int hba_InitPath(OutputStream* stream);
int hba_ClosePath(OutputStream* stream);
int hba_DrawPath(OutputStream* stream);
int hba_MovePoint(OutputStream* stream, float x, float y);
// xy: 2 count values, each taken as its low 16 bits (signed), as recorded.
int hba_AddLinePath(OutputStream* stream, WORD count, const LONG* xy);
int hba_AddLinePathF(OutputStream* stream, WORD count, const float* xy);
// fix: 6 count values in 28.4 fixed point; a count of 0 calls nothing (0).
int hba_AddBezierPathFix(OutputStream* stream, WORD count, const LONG* fix);
int hba_AddBezierPath(OutputStream* stream, WORD count, const float* v);
int hba_AddRectanglePath(OutputStream* stream, float a, float b);
int hba_AddEllipseArcPath(OutputStream* stream, const float v[6]);
int hba_AddEllipseChordPath(OutputStream* stream, const float v[6]);
int hba_AddEllipsePiePath(OutputStream* stream, const float v[6]);
int hba_AddRoundRectanglePath(OutputStream* stream, const float v[6]);

// ------------------------------------------------------------------- shapes

// v: 2 count + 2 floats.
int hba_DrawLine(OutputStream* stream, WORD count, const float* v);
int hba_DrawRectangle(OutputStream* stream, float x1, float y1, float x2, float y2);
int hba_DrawCircleArc(OutputStream* stream, const float v[5]);
int hba_DrawCirclePie(OutputStream* stream, const float v[5]);
int hba_DrawEllipseArc(OutputStream* stream, const float v[6]);
int hba_DrawEllipseChord(OutputStream* stream, const float v[6]);
int hba_DrawEllipsePie(OutputStream* stream, const float v[6]);
int hba_DrawRoundRectangle(OutputStream* stream, const float v[6]);
// v: 6 count floats.
int hba_DrawBezier(OutputStream* stream, WORD count, float x, float y, const float* v);

// ---------------------------------------------------------- images and text

// Direct printing: the descriptor is copied; when it announces rows they
// arrive through hba_AddImageRows and the back end is called after the
// last byte. Without rows the back end is called at once.
int hba_BeginImageMask(OutputStream* stream, const ImageMaskDescriptor* descriptor);
int hba_BeginImage(OutputStream* stream, const ImageDescriptor* descriptor);
// -1 when nothing is pending or the rows overrun the announced size (the
// pending image is dropped then); 0 while waiting; else the back end's result.
int hba_AddImageRows(OutputStream* stream, const void* rows, DWORD length);
// All operands at once (replay): rows holds descriptor->byteCount bytes.
int hba_DrawImageMask(OutputStream* stream, const ImageMaskDescriptor* descriptor, const void* rows);
// maskRows holds maskBytes (mask kind 2), imageRows imageBytes (source kind 2).
int hba_DrawImage(OutputStream* stream, const ImageDescriptor* descriptor, const void* maskRows,
                  const void* imageRows);
// block: 4 bytes, a little-endian u32 total size N, N - 8 further bytes.
int hba_DrawDataFont(OutputStream* stream, float x, float y, DWORD value, const void* block);

// ------------------------------------------------------------- job and page

// jobMode is the job-mode byte: the back end gets bits 6-7 (jobMode / 64),
// then, when that answers 0, the smoothing mode (a, b).
int hba_StartJob(OutputStream* stream, BYTE jobMode, WORD a, WORD b);
int hba_EndJob(OutputStream* stream);
// The session's own page records and printer information, then the colour
// record; -1 when either call answers -1.
int hba_StartPage(OutputStream* stream);
// Recorded page records (replay); the printer information is sent with the
// stream's current printer handle in bytes 4-7.
int hba_StartPageRecords(OutputStream* stream, const BYTE* recordB20, const BYTE* printerInfo540,
                         const BYTE* recordA48);
int hba_EndPage(OutputStream* stream);
int hba_ShowPage(OutputStream* stream);
int hba_SetPatternResolution(OutputStream* stream, WORD resolution);
// record null: the session's colour record.
int hba_SetColorParameter(OutputStream* stream, const void* record);
// counted: u32 total = length + 8, u32 length, length bytes; size its bytes.
// 0 unless the back end answers -1.
int hba_SendJobHeaderOrTrailer(OutputStream* stream, const void* counted, DWORD size, BOOL header);

// Drops a pending image of the session with its buffers (no call).
void hba_FreePending(OutputStream* stream);
