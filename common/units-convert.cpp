// Unit conversions between 0.1 mm and 0.01 inch, and small number helpers.
#include "common/units.h"

// cmn_TenthMmToHundredthInch: 0.1 mm to 0.01 inch, rounded, sign kept.
// x: a length in 0.1 mm. Returns the length in 0.01 inch.
LONG cmn_TenthMmToHundredthInch(LONG x) {
  long long magnitude = x < 0 ? -static_cast<long long>(x) : x;
  long long r = (magnitude * 1000 / 254 + 5) / 10;
  return static_cast<LONG>(x < 0 ? -r : r);
}

// cmn_HundredthInchToTenthMm: 0.01 inch to 0.1 mm, rounded, sign kept.
// x: a length in 0.01 inch. Returns the length in 0.1 mm.
LONG cmn_HundredthInchToTenthMm(LONG x) {
  long long magnitude = x < 0 ? -static_cast<long long>(x) : x;
  long long r = (magnitude * 254 / 10 + 5) / 10;
  return static_cast<LONG>(x < 0 ? -r : r);
}

// cmn_SplitHundreds: splits n hundredths into whole and fraction.
// oneDecimal: keep one fractional digit; null outputs are skipped.
void cmn_SplitHundreds(BOOL oneDecimal, LONG n, LONG* whole, LONG* fraction) {
  if (whole != nullptr) *whole = n / 100;
  if (fraction != nullptr) *fraction = oneDecimal ? (n % 100) / 10 : n % 100;
}

// cmn_IsGreaterOrEqual: unsigned comparison a >= b.
// a, b: numbers. Returns 1 or 0.
BOOL cmn_IsGreaterOrEqual(DWORD a, DWORD b) {
  return a >= b;
}

// pix_RgbToGray: one gray byte per three-byte pixel.
// pixels: width x rows pixels without row gaps; null buffers write nothing.
void pix_RgbToGray(const BYTE* pixels, BYTE* out, DWORD width, DWORD rows) {
  if (pixels == nullptr || out == nullptr) return;
  size_t count = static_cast<size_t>(width) * rows;
  for (size_t i = 0; i < count; ++i) {
    const BYTE* p = pixels + i * 3;
    if (p[0] == p[1] && p[1] == p[2]) {
      out[i] = p[0];
    } else {
      out[i] = static_cast<BYTE>(((p[0] + p[2]) * 85 + p[1] * 86) >> 8);
    }
  }
}
