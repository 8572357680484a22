// Colour adjustment: brightness, saturation and contrast as a 16.16 colour
// matrix over the luminance weights 0.3, 0.59, 0.11 (diagonal terms use the
// complements 0.7, 0.41, 0.89 as written, not 1 - w), and the gray
// gain-and-offset pair; both applied in integers.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/clr.h"

namespace {

constexpr double kWeightRed = 0.3;
constexpr double kWeightGreen = 0.59;
constexpr double kWeightBlue = 0.11;

SHORT local_Clamp(SHORT value) {
  return std::clamp(value, CLR_ADJUST_MIN, CLR_ADJUST_MAX);
}

// Truncated toward zero, as the fixed-point words are defined.
LONG local_Fixed(double value) {
  return static_cast<LONG>(value * 65536.0);
}

double local_ContrastFactor(SHORT contrast) {
  return 1.0 + 0.003 * contrast;
}

BYTE local_ClampByte(int64_t value) {
  if (value < 1) return 0;
  if (value > 255) return 255;
  return static_cast<BYTE>(value);
}

// The integer part of a 16.16 value (its upper 16 bits, so -76.5 gives -77).
int64_t local_IntegerPart(LONG fixed) {
  return static_cast<int64_t>(fixed) >> 16;
}

}  // namespace

int clr_BuildAdjustMatrix(ColourMatrix* out, SHORT brightness, SHORT saturation, SHORT contrast) {
  if (out == nullptr) return -1;
  brightness = local_Clamp(brightness);
  saturation = local_Clamp(saturation);
  contrast = local_Clamp(contrast);
  const double s = saturation >= 0 ? 1.0 + saturation / 100.0 : 1.0 + saturation / 200.0;
  const double k = local_ContrastFactor(contrast);
  const double offset = 0.5 * brightness + 255.0 * (1.0 - k);
  const double d = k - s;
  const double rows[9] = {
      0.7 * s + kWeightRed * k, kWeightGreen * d, kWeightBlue * d,
      kWeightRed * d, 0.41 * s + kWeightGreen * k, kWeightBlue * d,
      kWeightRed * d, kWeightGreen * d, 0.89 * s + kWeightBlue * k,
  };
  for (size_t i = 0; i < 9; ++i) out->words[i] = local_Fixed(rows[i]);
  const LONG fixedOffset = local_Fixed(offset);
  for (size_t i = CLR_OFFSET; i < CLR_MATRIX_WORDS; ++i) out->words[i] = fixedOffset;
  return 0;
}

void clr_ApplyAdjustMatrix(const ColourMatrix* matrix, const BYTE* src, BYTE* dst, size_t count) {
  if (src == nullptr || dst == nullptr) return;
  if (matrix == nullptr) {
    if (src != dst) std::memmove(dst, src, count * 3);
    return;
  }
  int64_t c[9];
  for (size_t i = 0; i < 9; ++i) c[i] = matrix->words[i] >> 2;
  const int64_t offset[3] = {local_IntegerPart(matrix->words[CLR_OFFSET]),
                             local_IntegerPart(matrix->words[CLR_OFFSET + 1]),
                             local_IntegerPart(matrix->words[CLR_OFFSET + 2])};
  for (size_t p = 0; p < count; ++p) {
    const BYTE* in = src + 3 * p;
    // 64-bit sums: a saturated, high-contrast row passes 2^31 on bright pixels.
    const int64_t b = in[0] * 257;
    const int64_t g = in[1] * 257;
    const int64_t r = in[2] * 257;
    const int64_t red = ((c[0] * r + c[1] * g + c[2] * b) >> 22) + offset[0];
    const int64_t green = ((c[3] * r + c[4] * g + c[5] * b) >> 22) + offset[1];
    const int64_t blue = ((c[6] * r + c[7] * g + c[8] * b) >> 22) + offset[2];
    BYTE* out = dst + 3 * p;
    out[0] = local_ClampByte(blue);
    out[1] = local_ClampByte(green);
    out[2] = local_ClampByte(red);
  }
}

int clr_BuildGrayAdjust(GrayAdjust* out, SHORT brightness, SHORT contrast) {
  if (out == nullptr) return -1;
  brightness = local_Clamp(brightness);
  contrast = local_Clamp(contrast);
  const double g = local_ContrastFactor(contrast);
  out->gain = local_Fixed(g);
  out->offset = local_Fixed(255.0 * (1.0 - g) + 0.5 * brightness);
  return 0;
}

void clr_ApplyGrayAdjust(const GrayAdjust* adjust, const BYTE* src, BYTE* dst, size_t count) {
  if (src == nullptr || dst == nullptr) return;
  if (adjust == nullptr) {
    if (src != dst) std::memmove(dst, src, count);
    return;
  }
  const int64_t gain = adjust->gain >> 2;
  const int64_t offset = local_IntegerPart(adjust->offset);
  for (size_t i = 0; i < count; ++i) {
    const int64_t v = src[i];
    dst[i] = local_ClampByte(offset + ((v * 257 * gain) >> 22));
  }
}
