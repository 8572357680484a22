// Reading and writing the sizes of the user paper slots.
#include "upap-sizes.h"

#include <cstdio>
#include <string>

#include "common/units.h"

// Converts slot sizes between text and whole numbers, where the unit decides the scale: 10 for one
// decimal in mm, 100 for two in inch. Parsing works in display units and rejects bad text with -1,
// a value that valid text cannot give because no sign is accepted. Formatting a single size takes
// the same display units, while the list format starts from tenths of a millimetre and converts
// for inch.
LONG upap_ParseSize(const WCHAR* text, SHORT unit) {
  if (!text) return -1;
  const int decimalsAllowed = unit == UPAP_UNIT_INCH ? 2 : 1;
  const LONG scale = unit == UPAP_UNIT_INCH ? 100 : 10;
  // Whole part at most this, so the result fits the slots' 16-bit sizes.
  constexpr LONG kWholeLimit = 100000;
  LONG whole = 0;
  LONG fraction = 0;
  int decimals = 0;
  bool point = false;
  for (const WCHAR* p = text; *p; ++p) {
    if (*p == u'.') {
      if (point) return -1;
      point = true;
      continue;
    }
    if (*p < u'0' || *p > u'9') return -1;
    const LONG digit = *p - u'0';
    if (point) {
      if (++decimals > decimalsAllowed) return -1;
      fraction = fraction * 10 + digit;
    } else {
      whole = whole * 10 + digit;
      // Tested after each digit, so a long run of digits is refused before it can overflow, and
      // whole * scale stays within a LONG.
      if (whole > kWholeLimit) return -1;
    }
  }
  // Fills up missing decimals: "8.5" in inch has fraction 5, which becomes 50, so the result is
  // 850.
  for (int i = decimals; i < decimalsAllowed; ++i) fraction *= 10;
  return whole * scale + fraction;
}

namespace {

void local_Widen(const char* text, WCHAR* out) {
  int i = 0;
  // Leaves room for the terminator, so longer text is cut to 15 characters.
  for (; text[i] && i + 1 < UPAP_SIZE_CHARS; ++i) out[i] = static_cast<WCHAR>(text[i]);
  out[i] = 0;
}

}  // namespace

void upap_FormatSize(LONG value, SHORT unit, WCHAR* out) {
  if (!out) return;
  out[0] = 0;
  if (value < 0) return;
  const bool inch = unit == UPAP_UNIT_INCH;
  const LONG scale = inch ? 100 : 10;
  std::string text = std::to_string(value / scale) + '.';
  const LONG rest = value % scale;
  // The leading digit is written even when zero: 805 in inch gives "8.05". In mm, 2970 gives
  // "297.0".
  if (inch) text += static_cast<char>('0' + rest / 10);
  text += static_cast<char>('0' + rest % 10);
  local_Widen(text.c_str(), out);
}

void upap_FormatListSize(LONG tenthMm, SHORT unit, BOOL tenthsOnly, WCHAR* out) {
  if (!out) return;
  char text[UPAP_SIZE_CHARS * 2];
  if (unit != UPAP_UNIT_INCH) {
    // The division drops the tenth without rounding, so 2159 shows as 215.
    snprintf(text, sizeof text, "%3d", static_cast<int>(tenthMm / 10));
  } else {
    LONG whole = 0;
    LONG fraction = 0;
    cmn_SplitHundreds(tenthsOnly, cmn_TenthMmToHundredthInch(tenthMm), &whole, &fraction);
    snprintf(text, sizeof text, tenthsOnly ? "%2d.%d" : "%2d.%02d", static_cast<int>(whole),
             static_cast<int>(fraction));
  }
  local_Widen(text, out);
}
