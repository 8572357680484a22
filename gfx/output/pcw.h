// The command writers: the one funnel through which every drawing and job
// operation leaves the module. By the stream's mode each writer calls the
// back end (modes 1 and 4), records the command into the stream (modes 2,
// 3 and 4), or both; mode 0 does nothing.
//
// Every writer takes the output stream first and answers 0 or -1. A null
// stream or mode 0 answers 0 without doing anything. In modes 1 and 4 a
// back-end failure answers -1 before anything is recorded; when recording,
// the first failed write answers -1 and the bytes already written stay.
#pragma once

#include "pdev.h"

struct OutputStream;
struct ImageMaskDescriptor;
struct ImageDescriptor;

// ------------------------------------------------------ operand primitives

// Each writes through ost_Write and answers 0 / -1.
int pcw_PutBytes(OutputStream* stream, const void* data, DWORD length);
int pcw_PutByte(OutputStream* stream, BYTE value);
// The low 16 bits, high byte first.
int pcw_PutU16(OutputStream* stream, DWORD value);
int pcw_PutU32(OutputStream* stream, DWORD value);
// The float's bit pattern as pcw_PutU32.
int pcw_PutFloat(OutputStream* stream, float value);
// Kind byte, then bits 16-23 and 8-15 for kind 4, then bits 0-7 for kinds
// 3 and 4; any other kind fails after the kind byte.
int pcw_PutColor(OutputStream* stream, BYTE kind, DWORD colour);
// A float truncated toward zero into 32 bits (saturating; NaN gives 0), as
// the float forms hand their integer operands to the back end.
LONG pcw_TruncToLong(float value);

// ------------------------------------------------ graphics state and clip
//
// Integer forms take 32-bit values and record their low 16 bits.

int pcw_SetAxis(OutputStream* stream, const float m[6]);
int pcw_SetRectangleClip(OutputStream* stream, LONG left, LONG top, LONG right, LONG bottom);
// The back end gets the four truncated toward zero.
int pcw_SetRectangleClipF(OutputStream* stream, float left, float top, float right, float bottom);
int pcw_ClipPath(OutputStream* stream);
int pcw_InitClip(OutputStream* stream);
int pcw_SetLineWidth(OutputStream* stream, LONG width);
int pcw_SetLineWidthF(OutputStream* stream, float width);
int pcw_SetLineCap(OutputStream* stream, BYTE cap);
int pcw_SetLineJoin(OutputStream* stream, BYTE join);
int pcw_AdjustStroke(OutputStream* stream, BYTE adjust);
int pcw_SetFillMode(OutputStream* stream, BYTE mode);
int pcw_SetDrawMode(OutputStream* stream, BYTE mode);
int pcw_SetMiterLimit(OutputStream* stream, BYTE limit);
int pcw_SetMiterLimitF(OutputStream* stream, float limit);
// Offset, count and dashes are used for type 6 only (dashes: count values).
int pcw_SetLineType(OutputStream* stream, BYTE type, WORD offset, BYTE count, const WORD* dashes);
int pcw_SetLineTypeF(OutputStream* stream, BYTE type, float offset, BYTE count, const float* dashes);
int pcw_SetRopMode(OutputStream* stream, BYTE selector, DWORD rop);

// ---------------------------------------------------- colours and patterns
//
// Colours are a kind (3 gray, 4 RGB) and a 0xRRGGBB value.

int pcw_SetSolidColor(OutputStream* stream, BYTE target, BYTE kind, DWORD colour);
// The background mode, kind and colour are the session's current ones
// (pcw_SetColorParameter).
int pcw_SetHatchPattern(OutputStream* stream, LONG x, LONG y, BYTE target, BYTE kind, DWORD colour,
                        BYTE hatchCode);
int pcw_SetHatchPatternF(OutputStream* stream, float x, float y, BYTE target, BYTE kind, DWORD colour,
                         BYTE hatchCode);
// rows: (width + 7) / 8 * height bytes.
int pcw_SetMaskPattern(OutputStream* stream, LONG x, LONG y, BYTE target, BYTE kind, DWORD colour, WORD width,
                       WORD height, const BYTE* rows);
int pcw_SetMaskPatternF(OutputStream* stream, float x, float y, BYTE target, BYTE kind, DWORD colour, WORD width,
                        WORD height, const BYTE* rows);
// pixels: count bytes.
int pcw_SetRasterPattern(OutputStream* stream, LONG x, LONG y, BYTE target, BYTE kind, BYTE bits, WORD width,
                         WORD height, BYTE flag, DWORD count, const BYTE* pixels);
// Records and calls nothing: sets the session's current background
// (target, kind, mode 2 when transparent is 1 else 1, colour). Answers 0.
int pcw_SetColorParameter(OutputStream* stream, BYTE target, BYTE kind, BYTE transparent, DWORD colour);
// Stream byte (b ? 4 : 0) + (a ? 1 : 0); the back end gets (b, a).
int pcw_SetGraphicsMode(OutputStream* stream, LONG a, LONG b);

// -------------------------------------------------------------------- paths

int pcw_InitPath(OutputStream* stream);
int pcw_ClosePath(OutputStream* stream);
int pcw_DrawPath(OutputStream* stream);
int pcw_MovePoint(OutputStream* stream, LONG x, LONG y);
int pcw_MovePointF(OutputStream* stream, float x, float y);
// count points (count above 65,535: -1 without anything done).
int pcw_AddLinePath(OutputStream* stream, DWORD count, const POINTL* points);
// The same command as pcw_AddLinePath.
int pcw_AddLinePathRelative(OutputStream* stream, DWORD count, const POINTL* points);
// Points in 28.4 fixed point, each coordinate divided by 16 into a float.
int pcw_AddLinePathF(OutputStream* stream, DWORD count, const POINTL* points);
// count segments of 3 points in 28.4 fixed point, as pcw_AddLinePathF; a
// count of 0 calls nothing in the back end.
int pcw_AddBezierPath(OutputStream* stream, DWORD count, const POINTL* points);

// ------------------------------------------------------------------- shapes

int pcw_DrawEllipseArc(OutputStream* stream, const float v[6]);
int pcw_DrawRectangle(OutputStream* stream, LONG x1, LONG y1, LONG x2, LONG y2);
int pcw_DrawRectangleF(OutputStream* stream, float x1, float y1, float x2, float y2);

// ---------------------------------------------------------- images and text

// The rows follow through pcw_WriteImageRows, nothing else between.
int pcw_DrawImageMask(OutputStream* stream, const ImageMaskDescriptor* mask);
// Writes up to the source kind; when the source kind is 2 and the format
// byte is 1 the pattern part follows at once, otherwise the caller writes it
// with pcw_WritePatternPart. Then the mask and image rows follow through
// pcw_WriteImageRows.
int pcw_DrawImage(OutputStream* stream, const ImageDescriptor* image);
// From the pixel format on: format, palette part (formats 8 to 11), the
// three bytes and the image byte count.
int pcw_WritePatternPart(OutputStream* stream, const ImageDescriptor* image);
// Modes 1 and 4: to the back end's pending image; modes 2 to 4: raw bytes.
int pcw_WriteImageRows(OutputStream* stream, const void* rows, DWORD length);
// block: 4 bytes, a little-endian u32 total size N (at least 8), N - 8 more.
int pcw_DrawDataFont(OutputStream* stream, float x, float y, DWORD value, const BYTE* block);
// Forward to pcw_DrawDataFont with the value 0.
int pcw_DrawDataFontAt(OutputStream* stream, SHORT x, SHORT y, const BYTE* block);
int pcw_DrawDataFontF(OutputStream* stream, float x, float y, const BYTE* block);

// ------------------------------------------------------------- job and page

// The back end gets bits 6-7 of the mode byte, then the smoothing mode (a, b).
int pcw_StartJob(OutputStream* stream, BYTE jobMode, WORD a, WORD b);
int pcw_EndJob(OutputStream* stream);
// Records the session's 48-byte page record, printer information and
// 20-byte page record.
int pcw_StartPage(OutputStream* stream);
int pcw_EndPage(OutputStream* stream);
int pcw_ShowPage(OutputStream* stream);
// Only the resolution goes to the back end.
int pcw_SetPatternResolution(OutputStream* stream, BYTE selector, WORD resolution);
// counted: {u32 total, u32 data length, data}, size bytes in all. Modes 1
// and 4: the back end's job header (header set) or trailer; modes 2 to 4:
// the bytes after the first 8 as raw bytes, not as a command.
int pcw_SendJobHeaderOrTrailer(OutputStream* stream, const BYTE* counted, DWORD size, BOOL header);

// ------------------------------------------------------------- data sink

// pcw_DiscardData: accepts a block and writes nothing anywhere.
// stream (unused), length, data. Answers 0.
int pcw_DiscardData(OutputStream* stream, DWORD length, const void* data);
// Test use only: sees every block pcw_DiscardData gets (null: none).
using PcwDiscardObserver = void (*)(DWORD length, const void* data);
void pcw_SetDiscardObserverForTests(PcwDiscardObserver observer);
