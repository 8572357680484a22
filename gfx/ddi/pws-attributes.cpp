// The graphics-state filter's attribute operations: each drops a setting
// that repeats the cached value, picks the integer or the float form, and
// lets the cache take the value only when the write succeeded.
#include "pcw.h"
#include "pws.h"

namespace {

int local_Result(int written) { return written == 0 ? 0 : -1; }

// The three colour bytes of a 0xRRGGBB value.
void local_Unpack(DWORD rgb, BYTE out[3]) {
  out[0] = static_cast<BYTE>(rgb >> 16);
  out[1] = static_cast<BYTE>(rgb >> 8);
  out[2] = static_cast<BYTE>(rgb);
}

// After a hatch or mask pattern the fill is neither the cached solid colour
// nor the cached raster pattern, whether or not the command went through.
void local_ForgetFill(PdlWriterState* state) {
  pcache_ForgetSolidColor(state->cache);
  pcache_DropPattern(state->cache);
}

constexpr BYTE kDotRows[8] = {0xBB, 0xBB, 0xEE, 0xEE, 0xBB, 0xBB, 0xEE, 0xEE};

}  // namespace

// pws_SetTransform: the page transform (Aa), dropped when the six values
// repeat the cached ones word for word; clears the transform mark when sent.
// state (null: -1), m (null: -1). Returns 0 / -1.
int pws_SetTransform(PdlWriterState* state, const float m[6]) {
  if (!state || !m) return -1;
  if (pcache_IsSameTransform(state->cache, m)) return 0;
  if (pcw_SetAxis(state->output, m) != 0) return -1;
  pcache_SetTransform(state->cache, m);
  state->transformMark = 0;
  return 0;
}

// pws_RecordTransform: only the cache takes the transform (it travels in a
// work-file record). state (null: -1), m (null: -1). Returns 0 / -1.
int pws_RecordTransform(PdlWriterState* state, const float m[6]) {
  if (!state || !m) return -1;
  pcache_SetTransform(state->cache, m);
  return 0;
}

// pws_GetTransform: the cached transform. state (null: -1), m (null: -1;
// zeros without a cache). Returns 0 / -1.
int pws_GetTransform(PdlWriterState* state, float m[6]) {
  if (!state || !m) return -1;
  pcache_GetTransform(state->cache, m);
  return 0;
}

// pws_SetLineWidth: AD with the whole width when it fits 16 bits, else Ad.
// state (null: -1), width. Returns 0 / -1.
int pws_SetLineWidth(PdlWriterState* state, float width) {
  if (!state) return -1;
  if (pcache_IsSameLineWidth(state->cache, width)) return 0;
  const int written = pws_FloatWhole16(width) ? pcw_SetLineWidth(state->output, static_cast<LONG>(width))
                                              : pcw_SetLineWidthF(state->output, width);
  if (written != 0) return -1;
  pcache_SetLineWidth(state->cache, width);
  return 0;
}

// pws_SetMiterLimit: AG with the whole limit when it is byte-sized, else Ag.
// state (null: -1), limit. Returns 0 / -1.
int pws_SetMiterLimit(PdlWriterState* state, float limit) {
  if (!state) return -1;
  if (pcache_IsSameMiterLimit(state->cache, limit)) return 0;
  const int written =
      pws_FloatWholeByte(limit)
          ? pcw_SetMiterLimit(state->output, static_cast<BYTE>(static_cast<LONG>(limit)))
          : pcw_SetMiterLimitF(state->output, limit);
  if (written != 0) return -1;
  pcache_SetMiterLimit(state->cache, limit);
  return 0;
}

// pws_SetLineCap: AE. state (null: -1), cap. Returns 0 / -1.
int pws_SetLineCap(PdlWriterState* state, BYTE cap) {
  if (!state) return -1;
  if (pcache_IsSameLineCap(state->cache, cap)) return 0;
  if (pcw_SetLineCap(state->output, cap) != 0) return -1;
  pcache_SetLineCap(state->cache, cap);
  return 0;
}

// pws_SetLineJoin: AF. state (null: -1), join. Returns 0 / -1.
int pws_SetLineJoin(PdlWriterState* state, BYTE join) {
  if (!state) return -1;
  if (pcache_IsSameLineJoin(state->cache, join)) return 0;
  if (pcw_SetLineJoin(state->output, join) != 0) return -1;
  pcache_SetLineJoin(state->cache, join);
  return 0;
}

// pws_AdjustStroke: AI. state (null: -1), adjust. Returns 0 / -1.
int pws_AdjustStroke(PdlWriterState* state, BYTE adjust) {
  if (!state) return -1;
  if (pcache_IsSameStrokeAdjust(state->cache, adjust)) return 0;
  if (pcw_AdjustStroke(state->output, adjust) != 0) return -1;
  pcache_SetStrokeAdjust(state->cache, adjust);
  return 0;
}

// pws_SetFillMode: AJ. state (null: -1), mode. Returns 0 / -1.
int pws_SetFillMode(PdlWriterState* state, BYTE mode) {
  if (!state) return -1;
  if (pcache_IsSameFillMode(state->cache, mode)) return 0;
  if (pcw_SetFillMode(state->output, mode) != 0) return -1;
  pcache_SetFillMode(state->cache, mode);
  return 0;
}

// pws_SetDrawMode: AK. state (null: -1), mode. Returns 0 / -1.
int pws_SetDrawMode(PdlWriterState* state, BYTE mode) {
  if (!state) return -1;
  if (pcache_IsSameDrawMode(state->cache, mode)) return 0;
  if (pcw_SetDrawMode(state->output, mode) != 0) return -1;
  pcache_SetDrawMode(state->cache, mode);
  return 0;
}

// pws_SetRopMode: AL. state (null: -1), selector, ROP value. Returns 0 / -1.
int pws_SetRopMode(PdlWriterState* state, BYTE selector, DWORD value) {
  if (!state) return -1;
  if (pcache_IsSameRop(state->cache, selector, static_cast<LONG>(value))) return 0;
  if (pcw_SetRopMode(state->output, selector, value) != 0) return -1;
  pcache_SetRop(state->cache, selector, static_cast<LONG>(value));
  return 0;
}

// pws_GetRopMode: the cached selector and value.
// state (null: -1), selector, value (null: not written). Returns 0 / -1.
int pws_GetRopMode(PdlWriterState* state, BYTE* selector, DWORD* value) {
  if (!state) return -1;
  SHORT s = 0;
  LONG v = 0;
  pcache_GetRop(state->cache, &s, &v);
  if (selector) *selector = static_cast<BYTE>(s);
  if (value) *value = static_cast<DWORD>(v);
  return 0;
}

// pws_SetLineType: AH or Ah. A dash array (type 6) is never cached and makes
// the cached type unset; it goes out as AH when the offset and every length
// are whole and 16-bit, else as Ah. Other types are cached and go out as AH
// alone; the cache takes them even when the write failed.
// state (null: -1), type, offset, count (above 255: -1), lengths (count floats).
// Returns 0 / -1.
int pws_SetLineType(PdlWriterState* state, BYTE type, float offset, DWORD count, const float* lengths) {
  if (!state) return -1;
  if (type != PWS_LINE_TYPE_DASH) {
    if (pcache_IsSameLineType(state->cache, type)) return 0;
    const int written = pcw_SetLineType(state->output, type, 0, 0, nullptr);
    pcache_SetLineType(state->cache, type);
    return local_Result(written);
  }
  pcache_ForgetLineType(state->cache);
  if (count > 255 || (count && !lengths)) return -1;
  bool whole = pws_FloatWhole16(offset);
  for (DWORD i = 0; whole && i < count; ++i) whole = pws_FloatWhole16(lengths[i]);
  if (!whole) return local_Result(pcw_SetLineTypeF(state->output, type, offset, static_cast<BYTE>(count), lengths));
  WORD dashes[255] = {};
  for (DWORD i = 0; i < count; ++i) dashes[i] = static_cast<WORD>(static_cast<LONG>(lengths[i]));
  return local_Result(pcw_SetLineType(state->output, type, static_cast<WORD>(static_cast<LONG>(offset)),
                                      static_cast<BYTE>(count), dashes));
}

// pws_SetLineTypeInt: pws_SetLineType with integer offset and lengths.
// state (null: -1), type, offset, count, lengths (count values). Returns 0 / -1;
// -1 without writing when the float copy cannot be had.
int pws_SetLineTypeInt(PdlWriterState* state, BYTE type, LONG offset, DWORD count, const LONG* lengths) {
  if (!state) return -1;
  if (type != PWS_LINE_TYPE_DASH) return pws_SetLineType(state, type, 0.0f, 0, nullptr);
  if (count > 255 || (count && !lengths)) {
    pcache_ForgetLineType(state->cache);
    return -1;
  }
  auto* floats = static_cast<float*>(GlobalAlloc(GPTR, (count ? count : 1) * sizeof(float)));
  if (!floats) return -1;
  for (DWORD i = 0; i < count; ++i) floats[i] = static_cast<float>(lengths[i]);
  const int result = pws_SetLineType(state, type, static_cast<float>(offset), count, floats);
  GlobalFree(floats);
  return result;
}

// pws_SetSolidColor: AM, cached by target, kind and packed colour; a change
// also drops the cached raster pattern.
// state (null: -1), target, kind, colour bytes (null: -1), extra (unused). Returns 0 / -1.
int pws_SetSolidColor(PdlWriterState* state, BYTE target, BYTE kind, const BYTE* colour, BYTE /*extra*/) {
  if (!state || !colour) return -1;
  const DWORD packed = pws_PackColor(kind, colour);
  if (pcache_IsSameSolidColor(state->cache, target, kind, packed)) return 0;
  if (pcw_SetSolidColor(state->output, target, kind, packed) != 0) return -1;
  pcache_SetSolidColor(state->cache, target, kind, packed);
  pcache_DropPattern(state->cache);
  return 0;
}

// pws_SetHatchPattern: AN when both origin values fit 16 bits, else An; never
// cached. state (null: -1), origin, target, kind, colour bytes (null: -1),
// hatch code. Returns 0 / -1.
int pws_SetHatchPattern(PdlWriterState* state, LONG x, LONG y, BYTE target, BYTE kind, const BYTE* colour,
                        BYTE hatch) {
  if (!state || !colour) return -1;
  const DWORD packed = pws_PackColor(kind, colour);
  const int written = pws_Fits16(x) && pws_Fits16(y)
                          ? pcw_SetHatchPattern(state->output, x, y, target, kind, packed, hatch)
                          : pcw_SetHatchPatternF(state->output, static_cast<float>(x), static_cast<float>(y), target,
                                                 kind, packed, hatch);
  local_ForgetFill(state);
  return local_Result(written);
}

// pws_SetMaskPattern: AO when both origin values fit 16 bits, else Ao; never
// cached. state (null: -1), origin, target, kind, colour bytes (null: -1),
// width, height, rows ((width + 7) / 8 * height bytes; null: -1 unless empty).
// Returns 0 / -1.
int pws_SetMaskPattern(PdlWriterState* state, LONG x, LONG y, BYTE target, BYTE kind, const BYTE* colour,
                       WORD width, WORD height, const BYTE* rows) {
  if (!state || !colour || (!rows && width && height)) return -1;
  const DWORD packed = pws_PackColor(kind, colour);
  const int written =
      pws_Fits16(x) && pws_Fits16(y)
          ? pcw_SetMaskPattern(state->output, x, y, target, kind, packed, width, height, rows)
          : pcw_SetMaskPatternF(state->output, static_cast<float>(x), static_cast<float>(y), target, kind, packed,
                                width, height, rows);
  local_ForgetFill(state);
  return local_Result(written);
}

// pws_SetRasterPattern: AP, cached by every value and the data bytes (the
// cache keeps a copy); the cached solid colour is forgotten.
// state (null: -1), origin, target, kind, bits, width, height, flag, byte
// count, bytes (null: -1 unless the count is 0). Returns 0 / -1.
int pws_SetRasterPattern(PdlWriterState* state, LONG x, LONG y, BYTE target, BYTE kind, BYTE bits, WORD width,
                         WORD height, BYTE flag, DWORD byteCount, const BYTE* bytes) {
  if (!state || (byteCount && !bytes)) return -1;
  const PcacheRasterPattern pattern{x,
                                    y,
                                    target,
                                    kind,
                                    bits,
                                    static_cast<SHORT>(width),
                                    static_cast<SHORT>(height),
                                    flag,
                                    byteCount,
                                    bytes};
  int result = 0;
  if (!pcache_IsSameRasterPattern(state->cache, pattern)) {
    result = local_Result(
        pcw_SetRasterPattern(state->output, x, y, target, kind, bits, width, height, flag, byteCount, bytes));
    // Without a copy the cache holds no pattern, so the next one goes out.
    if (result == 0) pcache_SetRasterPattern(state->cache, pattern);
  }
  pcache_ForgetSolidColor(state->cache);
  return result;
}

// pws_SetColorParameter: the background parameters of the next pattern,
// cached by the three bytes and the packed colour.
// state (null: -1), target, kind, transparent flag, colour bytes (null: -1).
// Returns 0 / -1.
int pws_SetColorParameter(PdlWriterState* state, BYTE target, BYTE kind, BYTE transparent, const BYTE* colour) {
  if (!state || !colour) return -1;
  const BYTE values[3] = {target, kind, transparent};
  const DWORD packed = pws_PackColor(kind, colour);
  if (pcache_IsSameColorParameter(state->cache, values, packed)) return 0;
  if (pcw_SetColorParameter(state->output, target, kind, transparent, packed) != 0) return -1;
  pcache_SetColorParameter(state->cache, values, packed);
  return 0;
}

// pws_SetGraphicsMode: FF. state (null: -1), a, b. Returns 0 / -1.
int pws_SetGraphicsMode(PdlWriterState* state, LONG a, LONG b) {
  if (!state) return -1;
  if (pcache_IsSameGraphicsMode(state->cache, a, b)) return 0;
  if (pcw_SetGraphicsMode(state->output, a, b) != 0) return -1;
  pcache_SetGraphicsMode(state->cache, a, b);
  return 0;
}

// pws_SetPatternResolution: FA, cached per selector (1, or any other).
// state (null: -1), selector, resolution. Returns 0 / -1.
int pws_SetPatternResolution(PdlWriterState* state, LONG selector, SHORT value) {
  if (!state) return -1;
  if (pcache_IsSamePatternResolution(state->cache, selector, value)) return 0;
  if (pcw_SetPatternResolution(state->output, static_cast<BYTE>(selector), static_cast<WORD>(value)) != 0) return -1;
  pcache_SetPatternResolution(state->cache, selector, value);
  return 0;
}

// pws_SetDotPattern: the 25 % dot fill of a colour: a transparent background
// of that colour (kind 4), then the 8 x 8 dot mask at the origin.
// state (null: -1), target, colour 0xRRGGBB. Returns 0 / -1.
int pws_SetDotPattern(PdlWriterState* state, BYTE target, DWORD rgb) {
  if (!state) return -1;
  BYTE colour[3];
  local_Unpack(rgb, colour);
  if (pws_SetColorParameter(state, target, 4, 1, colour) != 0) return -1;
  return pws_SetMaskPattern(state, 0, 0, target, 4, colour, 8, 8, kDotRows);
}
