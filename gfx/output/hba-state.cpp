// Adapters of the graphics state, the clip, colours and patterns: each
// turns its operands into the bound entry point's arguments.
#include "hba-local.h"

namespace {

// A temporary block of the session for one call, given back on every path.
struct LocalBlock {
  OutputStream* stream;
  void* data;
  LocalBlock(OutputStream* s, size_t size) : stream(s), data(CD_MALLOC(s, &s->liveAllocations, size)) {}
  ~LocalBlock() { CD_FREE(stream, &stream->liveAllocations, data); }
  LocalBlock(const LocalBlock&) = delete;
  LocalBlock& operator=(const LocalBlock&) = delete;
};

}  // namespace

// hba_SetAxis: the transform of the following drawing.
// stream, m (six floats; null: -1). Returns the back end's result or -1.
int hba_SetAxis(OutputStream* stream, const float m[6]) {
  HbaBound b;
  if (!m || !hba_GetBound(stream, &b)) return -1;
  return b.table->pHB_SetAxis(b.handle, m);
}

// hba_SetRectangleClip: clips to a rectangle, its corners in blocks of the session.
// stream, left, top, right, bottom. Returns the back end's result or -1 (no block).
int hba_SetRectangleClip(OutputStream* stream, LONG left, LONG top, LONG right, LONG bottom) {
  HbaBound b;
  if (!hba_GetBound(stream, &b)) return -1;
  LocalBlock lt(stream, sizeof(HbPoint));
  LocalBlock rb(stream, sizeof(HbPoint));
  if (!lt.data || !rb.data) return -1;
  *static_cast<HbPoint*>(lt.data) = HbPoint{left, top};
  *static_cast<HbPoint*>(rb.data) = HbPoint{right, bottom};
  return b.table->pHB_SetRectangleClip(b.handle, 1, static_cast<HbPoint*>(lt.data), static_cast<HbPoint*>(rb.data));
}

// hba_ClipPath: clips to the current path (kind 2).
// stream. Returns the back end's result or -1.
int hba_ClipPath(OutputStream* stream) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_ClipPath(b.handle, 2) : -1;
}

// hba_InitClip: drops the clip.
// stream. Returns the back end's result or -1.
int hba_InitClip(OutputStream* stream) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_InitClip(b.handle) : -1;
}

// hba_SetLineWidth: the line width from an unsigned integer.
// stream, width. Returns the back end's result or -1.
int hba_SetLineWidth(OutputStream* stream, DWORD width) { return hba_SetLineWidthF(stream, static_cast<float>(width)); }

// hba_SetLineWidthF: the line width.
// stream, width. Returns the back end's result or -1.
int hba_SetLineWidthF(OutputStream* stream, float width) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_SetLineWidth(b.handle, width) : -1;
}

// hba_SetLineCap: the line cap.
// stream, cap. Returns the back end's result or -1.
int hba_SetLineCap(OutputStream* stream, BYTE cap) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_SetLineCap(b.handle, cap) : -1;
}

// hba_SetLineJoin: the line join.
// stream, join. Returns the back end's result or -1.
int hba_SetLineJoin(OutputStream* stream, BYTE join) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_SetLineJoin(b.handle, join) : -1;
}

// hba_AdjustStroke: stroke adjustment.
// stream, adjust. Returns the back end's result or -1.
int hba_AdjustStroke(OutputStream* stream, BYTE adjust) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_AdjustStroke(b.handle, adjust) : -1;
}

// hba_SetFillMode: the fill rule.
// stream, mode. Returns the back end's result or -1.
int hba_SetFillMode(OutputStream* stream, BYTE mode) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_SetFillMode(b.handle, mode) : -1;
}

// hba_SetDrawMode: the draw mode.
// stream, mode. Returns the back end's result or -1.
int hba_SetDrawMode(OutputStream* stream, BYTE mode) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_SetDrawMode(b.handle, mode) : -1;
}

// hba_SetMiterLimit: the miter limit from a byte.
// stream, limit. Returns the back end's result or -1.
int hba_SetMiterLimit(OutputStream* stream, BYTE limit) { return hba_SetMiterLimitF(stream, static_cast<float>(limit)); }

// hba_SetMiterLimitF: the miter limit.
// stream, limit. Returns the back end's result or -1.
int hba_SetMiterLimitF(OutputStream* stream, float limit) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_SetMiterLimit(b.handle, limit) : -1;
}

// hba_SetLineType: the dash pattern from 16-bit lengths, turned into floats.
// stream, type, offset, count, dashes (type 6 only; null with a count: -1). Returns the back end's result or -1.
int hba_SetLineType(OutputStream* stream, BYTE type, WORD offset, BYTE count, const WORD* dashes) {
  HbaBound b;
  if (!hba_GetBound(stream, &b)) return -1;
  if (type != 6) return b.table->pHB_SetLineType(b.handle, type, 0.0f, 0, nullptr);
  if (count == 0) return b.table->pHB_SetLineType(b.handle, type, static_cast<float>(offset), 0, nullptr);
  if (!dashes) return -1;
  LocalBlock lengths(stream, sizeof(float) * count);
  if (!lengths.data) return -1;
  auto* out = static_cast<float*>(lengths.data);
  for (BYTE i = 0; i < count; ++i) out[i] = static_cast<float>(dashes[i]);
  return b.table->pHB_SetLineType(b.handle, type, static_cast<float>(offset), count, out);
}

// hba_SetLineTypeF: the dash pattern.
// stream, type, offset, count, dashes (type 6 only; null with a count: -1). Returns the back end's result or -1.
int hba_SetLineTypeF(OutputStream* stream, BYTE type, float offset, BYTE count, const float* dashes) {
  HbaBound b;
  if (!hba_GetBound(stream, &b)) return -1;
  if (type != 6) return b.table->pHB_SetLineType(b.handle, type, 0.0f, 0, nullptr);
  if (count > 0 && !dashes) return -1;
  return b.table->pHB_SetLineType(b.handle, type, offset, count, count ? dashes : nullptr);
}

// hba_SetRopMode: the raster operation.
// stream, selector, rop. Returns the back end's result or -1.
int hba_SetRopMode(OutputStream* stream, BYTE selector, DWORD rop) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_SetRopMode(b.handle, selector, rop) : -1;
}

// hba_SetSolidColor: a solid colour for a target.
// stream, target, kind (3 or 4; else -1), colour 0xRRGGBB. Returns the back end's result or -1.
int hba_SetSolidColor(OutputStream* stream, BYTE target, BYTE kind, DWORD colour) {
  HbaBound b;
  BYTE bytes[4];
  if (!hba_GetBound(stream, &b) || !hba_ColourBytes(kind, colour, bytes)) return -1;
  return b.table->pHB_SetSolidColor(b.handle, target, kind, bytes);
}

// hba_SetHatchPattern: a hatch for a target with its background.
// stream, origin, target, kind, colour, hatch code, background mode, kind, colour (kinds 3 or 4; else -1).
// Returns the back end's result or -1.
int hba_SetHatchPattern(OutputStream* stream, LONG x, LONG y, BYTE target, BYTE kind, DWORD colour, BYTE hatchCode,
                        BYTE backgroundMode, BYTE backgroundKind, DWORD backgroundColour) {
  HbaBound b;
  BYTE fg[4], bg[4];
  if (!hba_GetBound(stream, &b) || !hba_ColourBytes(kind, colour, fg) ||
      !hba_ColourBytes(backgroundKind, backgroundColour, bg)) {
    return -1;
  }
  const HbPoint origin{x, y};
  return b.table->pHB_SetHatchPattern(b.handle, &origin, target, kind, backgroundKind,
                                      static_cast<BYTE>(hatchCode >> 4), fg, bg, backgroundMode,
                                      static_cast<BYTE>(hatchCode & 0x0F));
}

// hba_SetMaskPattern: a one-bit pattern for a target on the session's current background.
// stream, origin, target, kind, colour, width, height, rows (null: -1). Returns the back end's result or -1
// (also for a colour or background kind other than 3 and 4).
int hba_SetMaskPattern(OutputStream* stream, LONG x, LONG y, BYTE target, BYTE kind, DWORD colour, WORD width,
                       WORD height, const BYTE* rows) {
  HbaBound b;
  BYTE fg[4], bg[4];
  if (!rows || !hba_GetBound(stream, &b) || !hba_ColourBytes(kind, colour, fg) ||
      !hba_ColourBytes(b.block->backgroundKind, b.block->backgroundColour, bg)) {
    return -1;
  }
  const HbPoint origin{x, y};
  return b.table->pHB_SetMaskPattern(b.handle, &origin, target, kind, b.block->backgroundKind, 1, fg, bg,
                                     b.block->backgroundMode, width, height, rows);
}

// hba_SetRasterPattern: a pixel pattern for a target.
// stream, origin, target, kind, bits, width, height, the byte, count (above 65,535: -1 without a call), pixels.
// Returns the back end's result or -1.
int hba_SetRasterPattern(OutputStream* stream, LONG x, LONG y, BYTE target, BYTE kind, BYTE bits, WORD width,
                         WORD height, BYTE one, DWORD count, const BYTE* pixels) {
  HbaBound b;
  // The entry point's count is 16 bits wide: a larger pattern is refused, not cut.
  if (count > HBA_RASTER_PATTERN_LIMIT || (count > 0 && !pixels) || !hba_GetBound(stream, &b)) return -1;
  const HbPoint origin{x, y};
  return b.table->pHB_SetRasterPattern(b.handle, &origin, target, kind, bits, width, height, one,
                                       static_cast<WORD>(count), pixels);
}

// hba_SetBackground: the current background that the next mask pattern carries.
// stream (no session: -1), target, kind, mode (1 opaque, 2 transparent), colour 0xRRGGBB. Returns 0 or -1.
int hba_SetBackground(OutputStream* stream, BYTE target, BYTE kind, BYTE mode, DWORD colour) {
  if (!stream || !stream->backend) return -1;
  BackendJobBlock* block = stream->backend;
  block->backgroundTarget = target;
  block->backgroundKind = kind;
  block->backgroundMode = mode;
  block->backgroundColour = colour;
  return 0;
}

// hba_SetBackgroundColour: only the colour value of the current background.
// stream (no session: -1), colour 0xRRGGBB. Returns 0 or -1.
int hba_SetBackgroundColour(OutputStream* stream, DWORD colour) {
  if (!stream || !stream->backend) return -1;
  stream->backend->backgroundColour = colour;
  return 0;
}

// hba_SetGraphicsMode: the two mode flags, passed in this order.
// stream, b, a. Returns the back end's result or -1.
int hba_SetGraphicsMode(OutputStream* stream, BYTE b, BYTE a) {
  HbaBound bound;
  return hba_GetBound(stream, &bound) ? bound.table->pHB_SetGraphicsMode(bound.handle, b, a) : -1;
}
