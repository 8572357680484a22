// The command writers: each hands its operation to the back end and/or
// records it as a page command, by the stream's mode.

#include "hba.h"
#include "hbif.h"
#include "ost.h"
#include "pco.h"
#include "pcw.h"

namespace {

bool local_CallsBackend(WORD mode) { return mode == OST_MODE_PRINTER || mode == OST_MODE_PRINTER_FILE; }
bool local_Records(WORD mode) { return mode >= OST_MODE_WORKFILE && mode <= OST_MODE_PRINTER_FILE; }

// Writes the operands of one command; after the first failed write it
// writes nothing more and the command's result is -1.
struct Recorder {
  OutputStream* stream;
  bool ok = true;

  void step(int result) { ok = ok && result == 0; }
  void op(PcoCommand command) {
    if (!ok) return;
    const PcoOpcode code = pco_Opcode(command);
    const BYTE bytes[2] = {code.first, code.second};
    step(pcw_PutBytes(stream, bytes, 2));
  }
  void byte(BYTE v) {
    if (ok) step(pcw_PutByte(stream, v));
  }
  void u16(DWORD v) {
    if (ok) step(pcw_PutU16(stream, v));
  }
  void u32(DWORD v) {
    if (ok) step(pcw_PutU32(stream, v));
  }
  void f32(float v) {
    if (ok) step(pcw_PutFloat(stream, v));
  }
  void floats(const float* v, DWORD n) {
    for (DWORD i = 0; ok && i < n; ++i) f32(v[i]);
  }
  void bytes(const void* data, DWORD n) {
    if (ok) step(pcw_PutBytes(stream, data, n));
  }
  void colour(BYTE kind, DWORD value) {
    if (ok) step(pcw_PutColor(stream, kind, value));
  }
  int result() const { return ok ? 0 : -1; }
};

// The mode rule shared by every writer: back end first in modes 1 and 4 (a
// failure records nothing), then the command in modes 2 to 4.
template <class Call, class Record>
int local_Write(OutputStream* stream, Call&& call, Record&& record) {
  if (!stream) return 0;
  const WORD mode = stream->mode;
  if (local_CallsBackend(mode) && call() != 0) return -1;
  if (!local_Records(mode)) return 0;
  Recorder recorder{stream};
  record(recorder);
  return recorder.result();
}

// A command without operands.
int local_Plain(OutputStream* stream, PcoCommand command, int (*call)(OutputStream*)) {
  return local_Write(
      stream, [&] { return call(stream); }, [&](Recorder& r) { r.op(command); });
}

// A command with one byte operand.
int local_OneByte(OutputStream* stream, PcoCommand command, int (*call)(OutputStream*, BYTE), BYTE value) {
  return local_Write(
      stream, [&] { return call(stream, value); },
      [&](Recorder& r) {
        r.op(command);
        r.byte(value);
      });
}

// The value an integer form records and hands to the back end: its low 16
// bits, signed.
LONG local_Low16(LONG v) { return static_cast<SHORT>(static_cast<WORD>(v)); }

// A temporary array for one back-end call, taken from the session's
// counting allocator and given back on every path.
template <class T>
struct TempArray {
  OutputStream* stream;
  T* data = nullptr;
  TempArray(OutputStream* s, size_t n) : stream(s) {
    if (n) data = static_cast<T*>(CD_MALLOC(s, &s->liveAllocations, n * sizeof(T)));
  }
  ~TempArray() { CD_FREE(stream, &stream->liveAllocations, data); }
  TempArray(const TempArray&) = delete;
  TempArray& operator=(const TempArray&) = delete;
};

const BackendJobBlock* local_Block(const OutputStream* stream) { return stream ? stream->backend : nullptr; }

// The current background of the session: mode byte and colour operand.
void local_Background(Recorder& r, const BackendJobBlock* block) {
  if (!block) {
    r.ok = false;
    return;
  }
  r.byte(block->backgroundMode);
  r.colour(block->backgroundKind, block->backgroundColour);
}

DWORD local_MaskRowBytes(WORD width, WORD height) { return (static_cast<DWORD>(width) + 7) / 8 * height; }

bool local_HasPalette(BYTE format) { return format >= 8 && format <= 11; }

void local_PatternPart(Recorder& r, const ImageDescriptor* image) {
  r.byte(image->pixelFormat);
  if (local_HasPalette(image->pixelFormat)) {
    r.byte(image->paletteEntryBits);
    r.u16(image->paletteEntries);
    r.u16(image->paletteBytes);
    if (image->paletteBytes && !image->palette) r.ok = false;
    r.bytes(image->palette, image->paletteBytes);
  }
  r.byte(image->formatByte);
  r.byte(image->bitsPerComponent);
  r.byte(image->dataKind);
  r.u32(image->imageBytes);
}

// The total size a font-data block gives itself (little-endian, bytes 4-7).
DWORD local_FontBlockSize(const BYTE* block) {
  return static_cast<DWORD>(block[4]) | static_cast<DWORD>(block[5]) << 8 | static_cast<DWORD>(block[6]) << 16 |
         static_cast<DWORD>(block[7]) << 24;
}

}  // namespace

// ------------------------------------------------ graphics state and clip

// pcw_SetAxis: the transform (Aa).
// stream, m (null: -1 in a mode that uses it). Returns 0 / -1.
int pcw_SetAxis(OutputStream* stream, const float m[6]) {
  if (!m) return stream && stream->mode != OST_MODE_CLOSED ? -1 : 0;
  return local_Write(
      stream, [&] { return hba_SetAxis(stream, m); },
      [&](Recorder& r) {
        r.op(PCO_Aa);
        r.floats(m, 6);
      });
}

// pcw_SetRectangleClip: a rectangle clip in 16-bit integers (AB).
// stream, left, top, right, bottom (low 16 bits used). Returns 0 / -1.
int pcw_SetRectangleClip(OutputStream* stream, LONG left, LONG top, LONG right, LONG bottom) {
  return local_Write(
      stream,
      [&] {
        return hba_SetRectangleClip(stream, local_Low16(left), local_Low16(top), local_Low16(right),
                                    local_Low16(bottom));
      },
      [&](Recorder& r) {
        r.op(PCO_AB);
        r.u16(left);
        r.u16(top);
        r.u16(right);
        r.u16(bottom);
      });
}

// pcw_SetRectangleClipF: a rectangle clip in floats (Ab); the back end gets them truncated.
// stream, left, top, right, bottom. Returns 0 / -1.
int pcw_SetRectangleClipF(OutputStream* stream, float left, float top, float right, float bottom) {
  return local_Write(
      stream,
      [&] {
        return hba_SetRectangleClip(stream, pcw_TruncToLong(left), pcw_TruncToLong(top), pcw_TruncToLong(right),
                                    pcw_TruncToLong(bottom));
      },
      [&](Recorder& r) {
        r.op(PCO_Ab);
        r.f32(left);
        r.f32(top);
        r.f32(right);
        r.f32(bottom);
      });
}

// pcw_ClipPath: clips to the current path (AC).
// stream. Returns 0 / -1.
int pcw_ClipPath(OutputStream* stream) { return local_Plain(stream, PCO_AC, hba_ClipPath); }

// pcw_InitClip: removes the clip (AR).
// stream. Returns 0 / -1.
int pcw_InitClip(OutputStream* stream) { return local_Plain(stream, PCO_AR, hba_InitClip); }

// pcw_SetLineWidth: a line width in 16 bits (AD).
// stream, width (low 16 bits, unsigned). Returns 0 / -1.
int pcw_SetLineWidth(OutputStream* stream, LONG width) {
  const WORD w = static_cast<WORD>(width);
  return local_Write(
      stream, [&] { return hba_SetLineWidth(stream, w); },
      [&](Recorder& r) {
        r.op(PCO_AD);
        r.u16(w);
      });
}

// pcw_SetLineWidthF: a line width as a float (Ad).
// stream, width. Returns 0 / -1.
int pcw_SetLineWidthF(OutputStream* stream, float width) {
  return local_Write(
      stream, [&] { return hba_SetLineWidthF(stream, width); },
      [&](Recorder& r) {
        r.op(PCO_Ad);
        r.f32(width);
      });
}

// pcw_SetLineCap: the line cap (AE).
// stream, cap. Returns 0 / -1.
int pcw_SetLineCap(OutputStream* stream, BYTE cap) { return local_OneByte(stream, PCO_AE, hba_SetLineCap, cap); }

// pcw_SetLineJoin: the line join (AF).
// stream, join. Returns 0 / -1.
int pcw_SetLineJoin(OutputStream* stream, BYTE join) { return local_OneByte(stream, PCO_AF, hba_SetLineJoin, join); }

// pcw_AdjustStroke: the stroke adjustment (AI).
// stream, adjust. Returns 0 / -1.
int pcw_AdjustStroke(OutputStream* stream, BYTE adjust) {
  return local_OneByte(stream, PCO_AI, hba_AdjustStroke, adjust);
}

// pcw_SetFillMode: the fill mode (AJ).
// stream, mode. Returns 0 / -1.
int pcw_SetFillMode(OutputStream* stream, BYTE mode) { return local_OneByte(stream, PCO_AJ, hba_SetFillMode, mode); }

// pcw_SetDrawMode: the draw mode (AK).
// stream, mode. Returns 0 / -1.
int pcw_SetDrawMode(OutputStream* stream, BYTE mode) { return local_OneByte(stream, PCO_AK, hba_SetDrawMode, mode); }

// pcw_SetMiterLimit: the miter limit as a byte (AG).
// stream, limit. Returns 0 / -1.
int pcw_SetMiterLimit(OutputStream* stream, BYTE limit) {
  return local_OneByte(stream, PCO_AG, hba_SetMiterLimit, limit);
}

// pcw_SetMiterLimitF: the miter limit as a float (Ag).
// stream, limit. Returns 0 / -1.
int pcw_SetMiterLimitF(OutputStream* stream, float limit) {
  return local_Write(
      stream, [&] { return hba_SetMiterLimitF(stream, limit); },
      [&](Recorder& r) {
        r.op(PCO_Ag);
        r.f32(limit);
      });
}

// pcw_SetLineType: the line type with 16-bit dashes (AH).
// stream, type, offset, count, dashes (type 6 only; null with a count: -1). Returns 0 / -1.
int pcw_SetLineType(OutputStream* stream, BYTE type, WORD offset, BYTE count, const WORD* dashes) {
  const bool dashed = type == 6;
  if (dashed && count && !dashes) return stream && stream->mode != OST_MODE_CLOSED ? -1 : 0;
  return local_Write(
      stream,
      [&] {
        return dashed ? hba_SetLineType(stream, type, offset, count, dashes)
                      : hba_SetLineType(stream, type, 0, 0, nullptr);
      },
      [&](Recorder& r) {
        r.op(PCO_AH);
        r.byte(type);
        if (!dashed) return;
        r.u16(offset);
        r.byte(count);
        for (BYTE i = 0; r.ok && i < count; ++i) r.u16(dashes[i]);
      });
}

// pcw_SetLineTypeF: the line type with float dashes (Ah).
// stream, type, offset, count, dashes (type 6 only; null with a count: -1). Returns 0 / -1.
int pcw_SetLineTypeF(OutputStream* stream, BYTE type, float offset, BYTE count, const float* dashes) {
  const bool dashed = type == 6;
  if (dashed && count && !dashes) return stream && stream->mode != OST_MODE_CLOSED ? -1 : 0;
  return local_Write(
      stream,
      [&] {
        return dashed ? hba_SetLineTypeF(stream, type, offset, count, dashes)
                      : hba_SetLineTypeF(stream, type, 0.0f, 0, nullptr);
      },
      [&](Recorder& r) {
        r.op(PCO_Ah);
        r.byte(type);
        if (!dashed) return;
        r.f32(offset);
        r.byte(count);
        r.floats(dashes, count);
      });
}

// pcw_SetRopMode: the raster operation (AL).
// stream, selector, rop. Returns 0 / -1.
int pcw_SetRopMode(OutputStream* stream, BYTE selector, DWORD rop) {
  return local_Write(
      stream, [&] { return hba_SetRopMode(stream, selector, rop); },
      [&](Recorder& r) {
        r.op(PCO_AL);
        r.byte(selector);
        r.u32(rop);
      });
}

// ---------------------------------------------------- colours and patterns

// pcw_SetSolidColor: a solid colour (AM).
// stream, target, kind (3 or 4, else -1), colour. Returns 0 / -1.
int pcw_SetSolidColor(OutputStream* stream, BYTE target, BYTE kind, DWORD colour) {
  return local_Write(
      stream, [&] { return hba_SetSolidColor(stream, target, kind, colour); },
      [&](Recorder& r) {
        r.op(PCO_AM);
        r.byte(target);
        r.colour(kind, colour);
      });
}

namespace {

int local_Hatch(OutputStream* stream, PcoCommand command, LONG bx, LONG by, float fx, float fy, BYTE target, BYTE kind,
                DWORD colour, BYTE hatchCode) {
  const BackendJobBlock* block = local_Block(stream);
  return local_Write(
      stream,
      [&] {
        if (!block) return -1;
        return hba_SetHatchPattern(stream, bx, by, target, kind, colour, hatchCode, block->backgroundMode,
                                   block->backgroundKind, block->backgroundColour);
      },
      [&](Recorder& r) {
        r.op(command);
        if (command == PCO_AN) {
          r.u16(bx);
          r.u16(by);
        } else {
          r.f32(fx);
          r.f32(fy);
        }
        r.byte(target);
        r.colour(kind, colour);
        r.byte(hatchCode);
        local_Background(r, block);
      });
}

int local_Mask(OutputStream* stream, PcoCommand command, LONG bx, LONG by, float fx, float fy, BYTE target, BYTE kind,
               DWORD colour, WORD width, WORD height, const BYTE* rows) {
  const DWORD rowBytes = local_MaskRowBytes(width, height);
  if (rowBytes && !rows) return stream && stream->mode != OST_MODE_CLOSED ? -1 : 0;
  const BackendJobBlock* block = local_Block(stream);
  return local_Write(
      stream, [&] { return hba_SetMaskPattern(stream, bx, by, target, kind, colour, width, height, rows); },
      [&](Recorder& r) {
        r.op(command);
        if (command == PCO_AO) {
          r.u16(bx);
          r.u16(by);
        } else {
          r.f32(fx);
          r.f32(fy);
        }
        r.byte(target);
        r.colour(kind, colour);
        r.byte(1);
        r.u16(width);
        r.u16(height);
        r.bytes(rows, rowBytes);
        local_Background(r, block);
      });
}

}  // namespace

// pcw_SetHatchPattern: a hatch pattern at a 16-bit origin (AN), with the session's background.
// stream, x, y, target, kind, colour, hatch code. Returns 0 / -1.
int pcw_SetHatchPattern(OutputStream* stream, LONG x, LONG y, BYTE target, BYTE kind, DWORD colour, BYTE hatchCode) {
  return local_Hatch(stream, PCO_AN, local_Low16(x), local_Low16(y), 0, 0, target, kind, colour, hatchCode);
}

// pcw_SetHatchPatternF: a hatch pattern at a float origin (An).
// stream, x, y, target, kind, colour, hatch code. Returns 0 / -1.
int pcw_SetHatchPatternF(OutputStream* stream, float x, float y, BYTE target, BYTE kind, DWORD colour, BYTE hatchCode) {
  return local_Hatch(stream, PCO_An, pcw_TruncToLong(x), pcw_TruncToLong(y), x, y, target, kind, colour, hatchCode);
}

// pcw_SetMaskPattern: a 1-bit pattern at a 16-bit origin (AO), with the session's background.
// stream, x, y, target, kind, colour, width, height, rows (null with rows due: -1). Returns 0 / -1.
int pcw_SetMaskPattern(OutputStream* stream, LONG x, LONG y, BYTE target, BYTE kind, DWORD colour, WORD width,
                       WORD height, const BYTE* rows) {
  return local_Mask(stream, PCO_AO, local_Low16(x), local_Low16(y), 0, 0, target, kind, colour, width, height, rows);
}

// pcw_SetMaskPatternF: a 1-bit pattern at a float origin (Ao).
// stream, x, y, target, kind, colour, width, height, rows. Returns 0 / -1.
int pcw_SetMaskPatternF(OutputStream* stream, float x, float y, BYTE target, BYTE kind, DWORD colour, WORD width,
                        WORD height, const BYTE* rows) {
  return local_Mask(stream, PCO_Ao, pcw_TruncToLong(x), pcw_TruncToLong(y), x, y, target, kind, colour, width, height,
                    rows);
}

// pcw_SetRasterPattern: a raster pattern (AP).
// stream, x, y, target, kind, bits, width, height, flag, count, pixels (null with a count: -1). Returns 0 / -1.
int pcw_SetRasterPattern(OutputStream* stream, LONG x, LONG y, BYTE target, BYTE kind, BYTE bits, WORD width,
                         WORD height, BYTE flag, DWORD count, const BYTE* pixels) {
  if (count && !pixels) return stream && stream->mode != OST_MODE_CLOSED ? -1 : 0;
  const LONG bx = local_Low16(x);
  const LONG by = local_Low16(y);
  return local_Write(
      stream,
      [&] { return hba_SetRasterPattern(stream, bx, by, target, kind, bits, width, height, flag, count, pixels); },
      [&](Recorder& r) {
        r.op(PCO_AP);
        r.u16(bx);
        r.u16(by);
        r.byte(target);
        r.byte(kind);
        r.byte(bits);
        r.u16(width);
        r.u16(height);
        r.byte(flag);
        r.u32(count);
        r.bytes(pixels, count);
      });
}

// pcw_SetColorParameter: sets the session's current background; records and calls nothing.
// stream (no session: nothing), target, kind, transparent (1: mode 2, else 1), colour. Returns 0.
int pcw_SetColorParameter(OutputStream* stream, BYTE target, BYTE kind, BYTE transparent, DWORD colour) {
  if (!stream || !stream->backend) return 0;
  BackendJobBlock* block = stream->backend;
  block->backgroundTarget = target;
  block->backgroundKind = kind;
  block->backgroundMode = transparent == 1 ? 2 : 1;
  block->backgroundColour = colour;
  return 0;
}

// pcw_SetGraphicsMode: the graphics mode flags (FF).
// stream, a, b (non-zero: set). Returns 0 / -1.
int pcw_SetGraphicsMode(OutputStream* stream, LONG a, LONG b) {
  const BYTE fa = a != 0 ? 1 : 0;
  const BYTE fb = b != 0 ? 1 : 0;
  return local_Write(
      stream, [&] { return hba_SetGraphicsMode(stream, fb, fa); },
      [&](Recorder& r) {
        r.op(PCO_FF);
        r.byte(static_cast<BYTE>((fb ? 4 : 0) + (fa ? 1 : 0)));
      });
}

// -------------------------------------------------------------------- paths

// pcw_InitPath: starts a path (BA).
// stream. Returns 0 / -1.
int pcw_InitPath(OutputStream* stream) { return local_Plain(stream, PCO_BA, hba_InitPath); }

// pcw_ClosePath: closes the current figure (BC).
// stream. Returns 0 / -1.
int pcw_ClosePath(OutputStream* stream) { return local_Plain(stream, PCO_BC, hba_ClosePath); }

// pcw_DrawPath: draws the path (BD).
// stream. Returns 0 / -1.
int pcw_DrawPath(OutputStream* stream) { return local_Plain(stream, PCO_BD, hba_DrawPath); }

// pcw_MovePoint: moves to a 16-bit point (BB).
// stream, x, y (low 16 bits used). Returns 0 / -1.
int pcw_MovePoint(OutputStream* stream, LONG x, LONG y) {
  const LONG bx = local_Low16(x);
  const LONG by = local_Low16(y);
  return local_Write(
      stream, [&] { return hba_MovePoint(stream, static_cast<float>(bx), static_cast<float>(by)); },
      [&](Recorder& r) {
        r.op(PCO_BB);
        r.u16(bx);
        r.u16(by);
      });
}

// pcw_MovePointF: moves to a float point (Bb).
// stream, x, y. Returns 0 / -1.
int pcw_MovePointF(OutputStream* stream, float x, float y) {
  return local_Write(
      stream, [&] { return hba_MovePoint(stream, x, y); },
      [&](Recorder& r) {
        r.op(PCO_Bb);
        r.f32(x);
        r.f32(y);
      });
}

// pcw_AddLinePath: lines to 16-bit points (BP).
// stream, count (above 65,535: -1), points (null with a count: -1). Returns 0 / -1.
int pcw_AddLinePath(OutputStream* stream, DWORD count, const POINTL* points) {
  if (!stream || stream->mode == OST_MODE_CLOSED) return 0;
  if (count > 0xFFFF || (count && !points)) return -1;
  TempArray<LONG> xy(stream, 2 * static_cast<size_t>(count));
  if (count && !xy.data) return -1;
  for (DWORD i = 0; i < count; ++i) {
    xy.data[2 * i] = local_Low16(points[i].x);
    xy.data[2 * i + 1] = local_Low16(points[i].y);
  }
  return local_Write(
      stream, [&] { return hba_AddLinePath(stream, static_cast<WORD>(count), xy.data); },
      [&](Recorder& r) {
        r.op(PCO_BP);
        r.u16(count);
        for (DWORD i = 0; r.ok && i < 2 * count; ++i) r.u16(xy.data[i]);
      });
}

// pcw_AddLinePathRelative: the same command as pcw_AddLinePath.
// stream, count, points. Returns 0 / -1.
int pcw_AddLinePathRelative(OutputStream* stream, DWORD count, const POINTL* points) {
  return pcw_AddLinePath(stream, count, points);
}

namespace {

// 28.4 fixed-point coordinates as floats, for the back end and the stream.
int local_FixedPath(OutputStream* stream, PcoCommand command, DWORD count, DWORD pointsPerItem, const POINTL* points) {
  if (!stream || stream->mode == OST_MODE_CLOSED) return 0;
  if (count > 0xFFFF || (count && !points)) return -1;
  const size_t values = 2 * static_cast<size_t>(count) * pointsPerItem;
  TempArray<float> v(stream, values);
  if (values && !v.data) return -1;
  for (size_t i = 0; i < values / 2; ++i) {
    v.data[2 * i] = static_cast<float>(points[i].x) / 16.0f;
    v.data[2 * i + 1] = static_cast<float>(points[i].y) / 16.0f;
  }
  const WORD n = static_cast<WORD>(count);
  return local_Write(
      stream,
      [&] {
        if (command == PCO_Bp) return hba_AddLinePathF(stream, n, v.data);
        return n ? hba_AddBezierPath(stream, n, v.data) : 0;
      },
      [&](Recorder& r) {
        r.op(command);
        r.u16(count);
        r.floats(v.data, static_cast<DWORD>(values));
      });
}

}  // namespace

// pcw_AddLinePathF: lines to 28.4 fixed-point points, as floats (Bp).
// stream, count (above 65,535: -1), points (null with a count: -1). Returns 0 / -1.
int pcw_AddLinePathF(OutputStream* stream, DWORD count, const POINTL* points) {
  return local_FixedPath(stream, PCO_Bp, count, 1, points);
}

// pcw_AddBezierPath: Bezier segments of 3 points in 28.4 fixed point, as floats (Bu).
// stream, count of segments (above 65,535: -1), points (3 count). Returns 0 / -1.
int pcw_AddBezierPath(OutputStream* stream, DWORD count, const POINTL* points) {
  return local_FixedPath(stream, PCO_Bu, count, 3, points);
}

// ------------------------------------------------------------------- shapes

// pcw_DrawEllipseArc: an ellipse arc (Cc).
// stream, v (six floats; null: -1 in a mode that uses it). Returns 0 / -1.
int pcw_DrawEllipseArc(OutputStream* stream, const float v[6]) {
  if (!v) return stream && stream->mode != OST_MODE_CLOSED ? -1 : 0;
  return local_Write(
      stream, [&] { return hba_DrawEllipseArc(stream, v); },
      [&](Recorder& r) {
        r.op(PCO_Cc);
        r.floats(v, 6);
      });
}

// pcw_DrawRectangle: a rectangle between two 16-bit corners (CG).
// stream, x1, y1, x2, y2 (low 16 bits used). Returns 0 / -1.
int pcw_DrawRectangle(OutputStream* stream, LONG x1, LONG y1, LONG x2, LONG y2) {
  const LONG v[4] = {local_Low16(x1), local_Low16(y1), local_Low16(x2), local_Low16(y2)};
  return local_Write(
      stream,
      [&] {
        return hba_DrawRectangle(stream, static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                                 static_cast<float>(v[3]));
      },
      [&](Recorder& r) {
        r.op(PCO_CG);
        for (LONG value : v) r.u16(value);
      });
}

// pcw_DrawRectangleF: a rectangle between two float corners (Cg).
// stream, x1, y1, x2, y2. Returns 0 / -1.
int pcw_DrawRectangleF(OutputStream* stream, float x1, float y1, float x2, float y2) {
  return local_Write(
      stream, [&] { return hba_DrawRectangle(stream, x1, y1, x2, y2); },
      [&](Recorder& r) {
        r.op(PCO_Cg);
        r.f32(x1);
        r.f32(y1);
        r.f32(x2);
        r.f32(y2);
      });
}

// ---------------------------------------------------------- images and text

// pcw_DrawImageMask: the image-mask command (Cp); its rows follow.
// stream, mask (null: -1 in a mode that uses it). Returns 0 / -1.
int pcw_DrawImageMask(OutputStream* stream, const ImageMaskDescriptor* mask) {
  if (!mask) return stream && stream->mode != OST_MODE_CLOSED ? -1 : 0;
  return local_Write(
      stream, [&] { return hba_BeginImageMask(stream, mask); },
      [&](Recorder& r) {
        r.op(PCO_Cp);
        r.f32(mask->x);
        r.f32(mask->y);
        r.u16(mask->width);
        r.u16(mask->height);
        r.byte(mask->polarity);
        r.floats(mask->transform, 6);
        r.u32(mask->byteCount);
      });
}

// pcw_DrawImage: the image command (Cq) up to the source kind, and the
// pattern part at once when the descriptor's format byte is 1.
// stream, image (null: -1 in a mode that uses it). Returns 0 / -1.
int pcw_DrawImage(OutputStream* stream, const ImageDescriptor* image) {
  if (!image) return stream && stream->mode != OST_MODE_CLOSED ? -1 : 0;
  return local_Write(
      stream, [&] { return hba_BeginImage(stream, image); },
      [&](Recorder& r) {
        r.op(PCO_Cq);
        r.f32(image->x);
        r.f32(image->y);
        r.floats(image->transform, 6);
        r.u16(image->width);
        r.u16(image->height);
        r.byte(image->maskKind);
        if (image->maskKind == 2) {
          r.byte(image->reserved);
          r.u32(image->maskBytes);
        }
        r.byte(image->sourceKind);
        // Without a source the command ends here.
        if (image->sourceKind == 2 && image->formatByte == 1) local_PatternPart(r, image);
      });
}

// pcw_WritePatternPart: the image command's part from the pixel format on; recorded only.
// stream, image (null: -1 when recording). Returns 0 / -1.
int pcw_WritePatternPart(OutputStream* stream, const ImageDescriptor* image) {
  if (!stream || !local_Records(stream->mode)) return 0;
  if (!image) return -1;
  Recorder recorder{stream};
  local_PatternPart(recorder, image);
  return recorder.result();
}

// pcw_WriteImageRows: rows that follow an image command.
// stream, rows (null with a length: -1), length. Returns 0 / -1.
int pcw_WriteImageRows(OutputStream* stream, const void* rows, DWORD length) {
  if (!stream || stream->mode == OST_MODE_CLOSED) return 0;
  if (length && !rows) return -1;
  return local_Write(
      stream, [&] { return hba_AddImageRows(stream, rows, length); }, [&](Recorder& r) { r.bytes(rows, length); });
}

// pcw_DrawDataFont: a device-font data block at a float position (DE).
// stream, x, y, value, block (null, or a size below 8: -1). Returns 0 / -1.
int pcw_DrawDataFont(OutputStream* stream, float x, float y, DWORD value, const BYTE* block) {
  if (!stream || stream->mode == OST_MODE_CLOSED) return 0;
  if (!block) return -1;
  const DWORD size = local_FontBlockSize(block);
  if (size < 8) return -1;
  return local_Write(
      stream, [&] { return hba_DrawDataFont(stream, x, y, value, block); },
      [&](Recorder& r) {
        r.op(PCO_DE);
        r.f32(x);
        r.f32(y);
        r.u32(value);
        r.bytes(block, size);
      });
}

// pcw_DrawDataFontAt: a device-font block at a 16-bit point, value 0.
// stream, x, y, block. Returns 0 / -1.
int pcw_DrawDataFontAt(OutputStream* stream, SHORT x, SHORT y, const BYTE* block) {
  return pcw_DrawDataFont(stream, static_cast<float>(x), static_cast<float>(y), 0, block);
}

// pcw_DrawDataFontF: a device-font block at a float point, value 0.
// stream, x, y, block. Returns 0 / -1.
int pcw_DrawDataFontF(OutputStream* stream, float x, float y, const BYTE* block) {
  return pcw_DrawDataFont(stream, x, y, 0, block);
}

// ------------------------------------------------------------- job and page

// pcw_StartJob: starts an output job (EA).
// stream, job mode byte, a, b (smoothing mode). Returns 0 / -1.
int pcw_StartJob(OutputStream* stream, BYTE jobMode, WORD a, WORD b) {
  return local_Write(
      stream, [&] { return hba_StartJob(stream, jobMode, a, b); },
      [&](Recorder& r) {
        r.op(PCO_EA);
        r.byte(jobMode);
        r.u16(a);
        r.u16(b);
      });
}

// pcw_EndJob: ends the output job (EB).
// stream. Returns 0 / -1.
int pcw_EndJob(OutputStream* stream) { return local_Plain(stream, PCO_EB, hba_EndJob); }

// pcw_StartPage: starts a sheet side (Ec) with the session's page records.
// stream (no session: -1 in a mode that uses it). Returns 0 / -1.
int pcw_StartPage(OutputStream* stream) {
  const BackendJobBlock* block = local_Block(stream);
  return local_Write(
      stream, [&] { return hba_StartPage(stream); },
      [&](Recorder& r) {
        if (!block || !block->printerInfo) {
          r.ok = false;
          return;
        }
        r.op(PCO_Ec);
        r.bytes(block->pageRecordA, sizeof block->pageRecordA);
        r.bytes(block->printerInfo, HBIF_PRINTER_INFO_BYTES);
        r.bytes(block->pageRecordB, sizeof block->pageRecordB);
      });
}

// pcw_EndPage: ends the sheet side (ED).
// stream. Returns 0 / -1.
int pcw_EndPage(OutputStream* stream) { return local_Plain(stream, PCO_ED, hba_EndPage); }

// pcw_ShowPage: shows the sheet side (FB).
// stream. Returns 0 / -1.
int pcw_ShowPage(OutputStream* stream) { return local_Plain(stream, PCO_FB, hba_ShowPage); }

// pcw_SetPatternResolution: the pattern resolution (FA); the selector is only recorded.
// stream, selector, resolution. Returns 0 / -1.
int pcw_SetPatternResolution(OutputStream* stream, BYTE selector, WORD resolution) {
  return local_Write(
      stream, [&] { return hba_SetPatternResolution(stream, resolution); },
      [&](Recorder& r) {
        r.op(PCO_FA);
        r.byte(selector);
        r.u16(resolution);
      });
}

// pcw_SendJobHeaderOrTrailer: the job header or trailer, to the back end and/or as raw bytes.
// stream, counted buffer (null, or size below 8: -1), size, header flag. Returns 0 / -1.
int pcw_SendJobHeaderOrTrailer(OutputStream* stream, const BYTE* counted, DWORD size, BOOL header) {
  if (!stream || stream->mode == OST_MODE_CLOSED) return 0;
  if (!counted || size < 8) return -1;
  return local_Write(
      stream, [&] { return hba_SendJobHeaderOrTrailer(stream, counted, size, header) == -1 ? -1 : 0; },
      [&](Recorder& r) { r.bytes(counted + 8, size - 8); });
}
