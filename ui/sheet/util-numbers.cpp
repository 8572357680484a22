// Numbers between their stored and shown forms: fixed-decimal texts, the
// strict decimal parser of edit fields and the preparation of a number text
// for the character check.
#include <cstring>
#include <string>

#include "common/module.h"
#include "common/values.h"
#include "ui-utils.h"

namespace {

constexpr int kNumberTextBytes = 48;

WCHAR* local_Allocate(const std::u16string& text) {
  auto* out = static_cast<WCHAR*>(GlobalAlloc(GPTR, (text.size() + 1) * sizeof(WCHAR)));
  if (out) memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return out;
}

std::u16string local_Digits(unsigned long long v) {
  std::u16string s;
  do {
    s.insert(s.begin(), static_cast<char16_t>(u'0' + v % 10));
    v /= 10;
  } while (v);
  return s;
}

// The first character of a resource string (at most 7 characters), or the
// fallback when it is missing.
char local_NumberChar(UINT id, char fallback) {
  WCHAR text[8] = {};
  HMODULE resources = cmn_GetResourceModule();
  if (!resources || LoadStringW(resources, id, text, 8) <= 0 || text[0] == 0 || text[0] > 0x7F) return fallback;
  return static_cast<char>(text[0]);
}

}  // namespace

// ui_FormatDecimal: value shown with n decimals. Needs flag 0x0040 (else 0).
// isSigned: a negative value gets "-" and is made positive; without it the
// value reads as unsigned. Flag 0x0100: a zero fraction is left out. A
// value of 0 decimals is the integer alone. Returns 1 with an allocated
// *out (GlobalFree), 0 without memory.
BOOL ui_FormatDecimal(WCHAR** out, WORD decimals, BOOL isSigned, WORD flags, LONG value) {
  if (!out) return FALSE;
  *out = nullptr;
  if (!(flags & UI_NUM_DECIMALS) || decimals > 9) return FALSE;
  unsigned long long magnitude = static_cast<DWORD>(value);
  std::u16string sign;
  if (isSigned && value < 0) {
    sign = u"-";
    magnitude = static_cast<unsigned long long>(-static_cast<long long>(value));
  }
  unsigned long long scale = 1;
  for (WORD i = 0; i < decimals; ++i) scale *= 10;
  unsigned long long fraction = magnitude % scale;
  std::u16string text = sign + local_Digits(magnitude / scale);
  if (decimals > 0 && !(fraction == 0 && (flags & UI_NUM_NO_BLANK))) {
    std::u16string digits = local_Digits(fraction);
    text += u"." + std::u16string(decimals - digits.size(), u'0') + digits;
  }
  *out = local_Allocate(text);
  return *out != nullptr;
}

// ui_FormatNumber: with decimals the value of the type through
// ui_FormatDecimal (flag 0x0040), else its plain text. Returns 1 with an
// allocated *out; 0 and null on failure.
BOOL ui_FormatNumber(WCHAR** out, WORD decimals, BOOL isSigned, WORD type, const void* value) {
  if (!out) return FALSE;
  *out = nullptr;
  if (!value) return FALSE;
  if (decimals > 0) return ui_FormatDecimal(out, decimals, isSigned, UI_NUM_DECIMALS, val_GetInt(type, value));
  auto* text = static_cast<WCHAR*>(GlobalAlloc(GPTR, kNumberTextBytes));
  if (!text) return FALSE;
  if (type == CMN_TYPE_WSTR || !val_ToText(type, value, text)) {
    GlobalFree(text);
    return FALSE;
  }
  *out = text;
  return TRUE;
}

// ui_ParseDecimalA: an optional '+' or '-' and 1 to 10 digits, nothing
// else; ten digits at most "4294967295" (with '-': "2147483648"). Returns 1
// with the 32-bit value (sign applied); 0 for anything else.
BOOL ui_ParseDecimalA(const char* text, LONG* value) {
  if (!text || !value) return FALSE;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  size_t n = strlen(text);
  if (n == 0 || n > 10) return FALSE;
  unsigned long long v = 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return FALSE;
    v = v * 10 + static_cast<unsigned>(text[i] - '0');
  }
  if (v > (negative ? 2147483648ull : 4294967295ull)) return FALSE;
  DWORD bits = static_cast<DWORD>(v);
  if (negative) bits = 0u - bits;
  *value = static_cast<LONG>(bits);
  return TRUE;
}

// ui_PrepareNumberText: see the header. text: *length bytes; out: room for
// *length + 1 bytes. Returns 1 when a text remains, 0 when it is refused or
// nothing remains.
BOOL ui_PrepareNumberText(WORD flags, WORD maxDecimals, const char* text, int* length, char* out) {
  if (!text || !length || !out || *length < 0) return FALSE;
  const char plus = local_NumberChar(UI_STR_PLUS, '+');
  const char minus = local_NumberChar(UI_STR_MINUS, '-');
  const char point = local_NumberChar(UI_STR_POINT, '.');
  int n = *length;
  int start = 0;
  if ((flags & UI_NUM_CHECK_SIGN) && n > 0 && (text[0] == plus || text[0] == minus)) {
    if (flags & UI_NUM_REFUSE_SIGN) return FALSE;
    if (flags & UI_NUM_SKIP_SIGN) start = 1;
  }
  int written = 0;
  int points = 0;
  int fraction = 0;
  for (int i = start; i < n; ++i) {
    char c = text[i];
    if (IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < n) {
      // A double-byte character is never a sign or point; the check decides.
      out[written++] = c;
      out[written++] = text[++i];
      if (points > 0) ++fraction;
      continue;
    }
    if ((flags & UI_NUM_DECIMALS) && c == point) {
      if (++points > 1) return FALSE;
      continue;
    }
    if (points > 0) ++fraction;
    out[written++] = c;
  }
  if ((flags & UI_NUM_DECIMALS) && fraction > maxDecimals && !(flags & UI_NUM_CUT)) return FALSE;
  out[written] = 0;
  *length = written;
  return written > 0;
}
