// The graphics-state filter of a job: every drawing operation reaches the
// command writers through it. It drops attribute settings that repeat the
// value last sent, picks the integer or the float form of a command, and
// converts the engine's 28.4 fixed-point coordinates.
//
// Every operation returns 0 on success and -1 when the writer failed (or the
// state is missing); a cached setting that repeats the held value writes
// nothing and returns 0.
#pragma once

#include "pcache.h"
#include "pdev.h"

struct ImageDescriptor;      // the image command's operands (output module)
struct ImageMaskDescriptor;  // the image-mask command's operands (output module)

struct PdlWriterState {
  DWORD resetWord1;
  DWORD resetWord2;  // 1: a cache reset also clears the pattern state
  DWORD reserved1;
  DWORD cacheOn;
  DWORD reserved2;
  DWORD creationValue;
  DWORD lastPointValid;
  LONG lastX;
  LONG lastY;
  PdlStateCache* cache;
  OutputStream* output;
  DWORD reserved3;
  DWORD settingsVersion;
  DWORD transformMark;
  DWORD osClass;
};

// OS classes.
constexpr DWORD PWS_OS_NT4 = 1;
constexpr DWORD PWS_OS_2000 = 2;
constexpr DWORD PWS_OS_LATER = 3;

// Line type with a dash array.
constexpr BYTE PWS_LINE_TYPE_DASH = 6;

// ------------------------------------------------------------- small tests

bool pws_Fits16(LONG v);
bool pws_FixFits(LONG v);
bool pws_FloatWhole16(float f);
bool pws_FloatWholeByte(float f);
DWORD pws_PackColor(BYTE kind, const BYTE* colour);

// ------------------------------------------------------- creation, control

PdlWriterState* pws_Create(PdevContext* context, DWORD creationValue);
void pws_Destroy(PdlWriterState* state);
int pws_SetResetMode(PdlWriterState* state, DWORD word1, DWORD word2);
DWORD pws_EnableCache(PdlWriterState* state, DWORD on);
int pws_ResetCache(PdlWriterState* state);
int pws_ResetPatternState(PdlWriterState* state);

// --------------------------------------------------------------- attributes

int pws_SetTransform(PdlWriterState* state, const float m[6]);
int pws_RecordTransform(PdlWriterState* state, const float m[6]);
int pws_GetTransform(PdlWriterState* state, float m[6]);
int pws_SetLineWidth(PdlWriterState* state, float width);
int pws_SetMiterLimit(PdlWriterState* state, float limit);
int pws_SetLineCap(PdlWriterState* state, BYTE cap);
int pws_SetLineJoin(PdlWriterState* state, BYTE join);
int pws_AdjustStroke(PdlWriterState* state, BYTE adjust);
int pws_SetFillMode(PdlWriterState* state, BYTE mode);
int pws_SetDrawMode(PdlWriterState* state, BYTE mode);
int pws_SetRopMode(PdlWriterState* state, BYTE selector, DWORD value);
int pws_GetRopMode(PdlWriterState* state, BYTE* selector, DWORD* value);
// lengths holds count floats (type 6 only; at most 255).
int pws_SetLineType(PdlWriterState* state, BYTE type, float offset, DWORD count, const float* lengths);
int pws_SetLineTypeInt(PdlWriterState* state, BYTE type, LONG offset, DWORD count, const LONG* lengths);
// colour: 1 byte for kind 3 (gray), 3 bytes R, G, B for other kinds.
int pws_SetSolidColor(PdlWriterState* state, BYTE target, BYTE kind, const BYTE* colour, BYTE extra);
int pws_SetHatchPattern(PdlWriterState* state, LONG x, LONG y, BYTE target, BYTE kind, const BYTE* colour,
                        BYTE hatch);
int pws_SetMaskPattern(PdlWriterState* state, LONG x, LONG y, BYTE target, BYTE kind, const BYTE* colour,
                       WORD width, WORD height, const BYTE* rows);
int pws_SetRasterPattern(PdlWriterState* state, LONG x, LONG y, BYTE target, BYTE kind, BYTE bits, WORD width,
                         WORD height, BYTE flag, DWORD byteCount, const BYTE* bytes);
int pws_SetColorParameter(PdlWriterState* state, BYTE target, BYTE kind, BYTE transparent, const BYTE* colour);
int pws_SetGraphicsMode(PdlWriterState* state, LONG a, LONG b);
int pws_SetPatternResolution(PdlWriterState* state, LONG selector, SHORT value);
int pws_SetDotPattern(PdlWriterState* state, BYTE target, DWORD rgb);

// -------------------------------------------------------- clip, path, draw

int pws_InitClip(PdlWriterState* state);
int pws_ClipPath(PdlWriterState* state);
int pws_SetRectangleClip(PdlWriterState* state, const RECTL* rect);  // pixels
int pws_InitPath(PdlWriterState* state);
int pws_MovePoint(PdlWriterState* state, FIX x, FIX y);
int pws_AddLinePath(PdlWriterState* state, DWORD count, const POINTFIX* points);
// count Bezier segments of three points each.
int pws_AddBezierPath(PdlWriterState* state, DWORD count, const POINTFIX* points);
int pws_ClosePath(PdlWriterState* state);
int pws_DrawPath(PdlWriterState* state);
int pws_DrawEllipseArc(PdlWriterState* state, const float v[6]);
int pws_DrawRectangleFix(PdlWriterState* state, const RECTFX* rect);
int pws_DrawRectangle(PdlWriterState* state, const RECTL* rect);  // pixels
int pws_DrawImage(PdlWriterState* state, const ImageDescriptor* image);
int pws_DrawImageMask(PdlWriterState* state, const ImageMaskDescriptor* mask);
int pws_WriteImageRows(PdlWriterState* state, const BYTE* rows, DWORD count);
int pws_DrawDataFont(PdlWriterState* state, float x, float y, const BYTE* block);

// ------------------------------------------------------------ job and page

int pws_StartJob(PdlWriterState* state, BYTE a, BYTE b, BYTE c, WORD d, WORD e);
int pws_EndJob(PdlWriterState* state);
// The page records come from the back-end session; the values are the
// caller's page facts (colour code, tray code, paper code, size block).
int pws_StartPage(PdlWriterState* state, DWORD colourCode, DWORD trayCode, DWORD paperCode, const void* size);
int pws_EndPage(PdlWriterState* state, DWORD value);
int pws_ShowPage(PdlWriterState* state, DWORD value);
// buffer: {total length u32, data length u32, data}; kind non-zero: header.
int pws_SendJobHeaderOrTrailer(PdlWriterState* state, DWORD kind, const BYTE* buffer, DWORD size);
int pws_SendComment(PdlWriterState* state, DWORD length, const BYTE* bytes);
int pws_HookQuery(PdlWriterState* state, DWORD what, void* data);
int pws_HookNotify(PdlWriterState* state, DWORD what, void* data);

// ------------------------------------------------------ deferred-image queue

struct ImageQueue;
struct WorkFile;
struct ColourContext;

// spill and queue receive the new objects (cleared on failure); owner is the
// module whose strings the spill file's error box uses.
int imq_Create(WorkFile** spill, ImageQueue** queue, HMODULE instance, HMODULE owner);
int imq_Destroy(WorkFile* spill, ImageQueue* queue);
int imq_Flush(PdevContext* context, int kind);
// 1 when every queued image was drawn, 0 on the first failure.
int imq_Replay(PdevContext* context);
// The deferred colour enhancement of the queued images: 0, -1, -2, -6.
int gcol_EnhanceQueuedImages(ColourContext* colour, ImageQueue* queue, int final);
