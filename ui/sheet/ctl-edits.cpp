// Edit fields: the parsing of typed numbers with a fixed count of decimals.
#include "ctl-edits.h"

#include <cstring>
#include <string>

#include "ui-utils.h"

namespace {

constexpr WORD kMaxDecimals = 9;

LONG64 local_Power10(WORD n) {
  LONG64 p = 1;
  for (WORD i = 0; i < n; ++i) p *= 10;
  return p;
}

// Digits only (ui_ParseDecimalA also takes a sign, which a fraction must
// not have).
bool local_Digits(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// ui_ParseFixedDecimal: see the header. The value is computed in 64 bits
// and refused when it does not fit 32.
BOOL ui_ParseFixedDecimal(const char* text, LONG* value, WORD decimals, WORD flags) {
  if (!text || !value || decimals > kMaxDecimals) return FALSE;
  std::string whole(text);
  bool negative = false;
  if (!whole.empty() && whole[0] == '-') {
    negative = true;
    whole.erase(0, 1);
  }
  std::string fraction;
  size_t point = whole.find('.');
  if (point != std::string::npos) {
    fraction = whole.substr(point + 1);
    whole.erase(point);
    if (fraction.find('.') != std::string::npos) return FALSE;
  }
  if (whole.empty() && fraction.empty()) return FALSE;
  if (!local_Digits(whole) || !local_Digits(fraction)) return FALSE;
  LONG integer = 0;
  if (!whole.empty() && !ui_ParseDecimalA(whole.c_str(), &integer)) return FALSE;
  if (fraction.size() > decimals) {
    if (!(flags & EDIT_CUT_DECIMALS)) return FALSE;
    fraction.erase(decimals);
  }
  LONG64 digits = 0;
  for (char c : fraction) digits = digits * 10 + (c - '0');
  digits *= local_Power10(static_cast<WORD>(decimals - fraction.size()));
  if ((flags & EDIT_ROUND_HALF) && decimals > 0) {
    const LONG64 b = local_Power10(static_cast<WORD>(decimals - 1));
    const LONG64 k = digits / b;
    if (k >= 1 && k <= 4) digits %= b;
    if (k >= 6 && k <= 9) digits += (5 - k) * b;
  }
  LONG64 result = static_cast<LONG64>(static_cast<DWORD>(integer)) * local_Power10(decimals) + digits;
  if (negative) result = -result;
  if (result > 0xFFFFFFFFll || result < -0x80000000ll) return FALSE;
  *value = static_cast<LONG>(static_cast<DWORD>(result));
  return TRUE;
}
