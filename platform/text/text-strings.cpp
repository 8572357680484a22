// The system's string functions and the C runtime's wide helpers on WCHAR.
#include <climits>

#include "platform/text.h"
#include "text-case.h"

namespace {

// Case-insensitive order of two characters: by their folded form.
int local_CompareFolded(WCHAR a, WCHAR b) {
  // Both characters are folded before comparing, and the folded codes are compared as plain
  // numbers, so the order follows character codes and no locale's alphabet.
  WCHAR fa = textcase::Fold(a);
  WCHAR fb = textcase::Fold(b);
  return fa == fb ? 0 : (fa < fb ? -1 : 1);
}

// The order of lstrcmpW/lstrcmpiW over counted texts: case-insensitive
// first; then (caseSensitive) the first case difference decides, lower case
// first. Returns -1, 0, 1.
int local_CompareText(const WCHAR* a, size_t aLen, const WCHAR* b, size_t bLen, bool caseSensitive) {
  // Only the shared length is read, so neither text needs a terminator. A zero inside a counted
  // text is compared like any other character.
  size_t common = aLen < bLen ? aLen : bLen;
  int tie = 0;
  for (size_t i = 0; i < common; ++i) {
    int order = local_CompareFolded(a[i], b[i]);
    if (order != 0) return order;
    // Only the first case difference is kept. For "aB" against "Ab" the first pair sets tie to -1,
    // and the later B/b pair can no longer change it.
    if (tie == 0 && a[i] != b[i]) {
      // A character counts as lower case when upper-casing changes it. Characters without case
      // therefore count as not lower.
      bool aLower = textcase::Upper(a[i]) != a[i];
      bool bLower = textcase::Upper(b[i]) != b[i];
      if (aLower != bLower) {
        tie = aLower ? -1 : 1;
      } else {
        // Here both characters fold alike and have the same case status but still differ, so their
        // codes decide.
        tie = a[i] < b[i] ? -1 : 1;
      }
    }
  }
  // Length outranks the case tie: "ab" against "A" gives 1, although its first pair had set tie to
  // -1.
  if (aLen != bLen) return aLen < bLen ? -1 : 1;
  return caseSensitive ? tie : 0;
}

// The range from tab to carriage return covers codes 9 to 13, so line feed, vertical tab and form
// feed are skipped too.
bool local_IsBlank(WCHAR ch) { return ch == u' ' || (ch >= u'\t' && ch <= u'\r'); }

int local_DigitValue(WCHAR ch) {
  if (ch >= u'0' && ch <= u'9') return ch - u'0';
  if (ch >= u'a' && ch <= u'z') return ch - u'a' + 10;
  if (ch >= u'A' && ch <= u'Z') return ch - u'A' + 10;
  // 99 is above every base up to 36, so one "less than base" test ends the digit loop at any other
  // character, the terminator included.
  return 99;
}

// The runtime's strtoul/strtol scan: sign, base prefix, digits. value is the
// magnitude (saturated at ULLONG range), *digits whether any digit was read.
const WCHAR* local_ScanNumber(const WCHAR* text, int base, bool* negative, unsigned long long* value,
                              bool* overflow, bool* digits) {
  const WCHAR* p = text;
  while (local_IsBlank(*p)) ++p;
  *negative = false;
  if (*p == u'+' || *p == u'-') {
    *negative = *p == u'-';
    ++p;
  }
  // The prefix is taken only when a hex digit follows it. "0x1F" reads as 31, but "0xg" reads as
  // the single digit 0 and stops at the x. The tests run left to right, so nothing is read past
  // the terminator.
  if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && local_DigitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    // The leading 0 is not skipped here. It is read again as a digit, so a lone "0" still counts
    // as a number.
    base = p[0] == u'0' ? 8 : 10;
  }
  *value = 0;
  *overflow = false;
  *digits = false;
  for (; local_DigitValue(*p) < base; ++p) {
    *digits = true;
    // This cannot overflow 64 bits: the value is at most 0x100000000 before it is multiplied by a
    // base of at most 36.
    unsigned long long next = *value * static_cast<unsigned>(base) + static_cast<unsigned>(local_DigitValue(*p));
    if (next > 0xFFFFFFFFull) {
      *overflow = true;
      // The value is held just above the 32-bit range. With a base of 2 or more, each further
      // digit lands above the limit again, while the loop runs on so that the end pointer passes
      // the whole number.
      next = 0x100000000ull;
    }
    *value = next;
  }
  return p;
}

template <typename Char>
size_t local_Length(const Char* text) {
  // A null text has length 0, so callers that only need a length can skip their own null test.
  size_t n = 0;
  if (text) {
    while (text[n]) ++n;
  }
  return n;
}

// lstrcpy, lstrcpyn and lstrcat of either width: null for a null argument;
// a count of 0 or less copies nothing, else at most count - 1 characters
// and the end.
template <typename Char>
Char* local_Copy(Char* dest, const Char* source) {
  if (!dest || !source) return nullptr;
  size_t i = 0;
  // The loop tests the character it has just copied, so the terminator is copied as well. There is
  // no bound: dest needs room for the source and its end.
  do {
    dest[i] = source[i];
  } while (source[i++]);
  return dest;
}

template <typename Char>
Char* local_CopyN(Char* dest, const Char* source, int count) {
  if (!dest || !source) return nullptr;
  // dest is returned untouched here, so it gets no terminator either.
  if (count <= 0) return dest;
  int i = 0;
  // One place is reserved for the end. With count 4, "hello" becomes "hel" and the zero goes to
  // index 3.
  for (; i < count - 1 && source[i]; ++i) dest[i] = source[i];
  dest[i] = 0;
  return dest;
}

template <typename Char>
Char* local_Append(Char* dest, const Char* source) {
  if (!dest || !source) return nullptr;
  // The copy starts on dest's own terminator and overwrites it. dest must already be terminated
  // and have room for both texts.
  local_Copy(dest + local_Length(dest), source);
  return dest;
}

// Only A to Z change. Bytes above 0x7F stay as they are, so the narrow comparisons fold no
// accented letters.
char local_AsciiLower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 0x20) : ch; }

}  // namespace

PLATAPI int lstrlenW(LPCWSTR text) { return static_cast<int>(local_Length(text)); }
PLATAPI int lstrlenA(LPCSTR text) { return static_cast<int>(local_Length(text)); }

PLATAPI LPWSTR lstrcpyW(LPWSTR dest, LPCWSTR source) { return local_Copy(dest, source); }
PLATAPI LPSTR lstrcpyA(LPSTR dest, LPCSTR source) { return local_Copy(dest, source); }
PLATAPI LPWSTR lstrcpynW(LPWSTR dest, LPCWSTR source, int count) { return local_CopyN(dest, source, count); }
PLATAPI LPSTR lstrcpynA(LPSTR dest, LPCSTR source, int count) { return local_CopyN(dest, source, count); }
PLATAPI LPWSTR lstrcatW(LPWSTR dest, LPCWSTR source) { return local_Append(dest, source); }
PLATAPI LPSTR lstrcatA(LPSTR dest, LPCSTR source) { return local_Append(dest, source); }

PLATAPI int lstrcmpW(LPCWSTR first, LPCWSTR second) {
  // A null sorts before any text, even an empty one, and two nulls are equal. The other
  // comparisons that take plain pointers use the same rule.
  if (!first || !second) return (first ? 1 : 0) - (second ? 1 : 0);
  return local_CompareText(first, local_Length(first), second, local_Length(second), true);
}

PLATAPI int lstrcmpiW(LPCWSTR first, LPCWSTR second) {
  if (!first || !second) return (first ? 1 : 0) - (second ? 1 : 0);
  return local_CompareText(first, local_Length(first), second, local_Length(second), false);
}

PLATAPI int lstrcmpA(LPCSTR first, LPCSTR second) {
  if (!first || !second) return (first ? 1 : 0) - (second ? 1 : 0);
  int tie = 0;
  for (size_t i = 0;; ++i) {
    // The bytes are compared unsigned, so those above 0x7F sort after ASCII whether or not char is
    // signed.
    unsigned char a = static_cast<unsigned char>(first[i]);
    unsigned char b = static_cast<unsigned char>(second[i]);
    unsigned char fa = static_cast<unsigned char>(local_AsciiLower(static_cast<char>(a)));
    unsigned char fb = static_cast<unsigned char>(local_AsciiLower(static_cast<char>(b)));
    if (fa != fb) return fa < fb ? -1 : 1;
    if (tie == 0 && a != b) tie = a > b ? -1 : 1;  // same letter: lower case ('a' > 'A') first
    // Both texts end here, because the folded bytes were equal. If just one had ended, its zero
    // would already have made it the smaller at the test above.
    if (a == 0) return tie;
  }
}

PLATAPI int lstrcmpiA(LPCSTR first, LPCSTR second) {
  if (!first || !second) return (first ? 1 : 0) - (second ? 1 : 0);
  for (size_t i = 0;; ++i) {
    unsigned char fa = static_cast<unsigned char>(local_AsciiLower(first[i]));
    unsigned char fb = static_cast<unsigned char>(local_AsciiLower(second[i]));
    if (fa != fb) return fa < fb ? -1 : 1;
    if (fa == 0) return 0;
  }
}

PLATAPI int CompareStringW(LCID locale, DWORD flags, LPCWSTR first, int firstCount, LPCWSTR second,
                           int secondCount) {
  (void)locale;
  // Unlike lstrcmpW, a null text is an error here. The result 0 is reserved for failure, and a
  // count of -1 is the only negative one accepted.
  if (!first || !second || firstCount < -1 || secondCount < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the text is measured to its terminator. Any other count is used as given, so the text
  // must really hold that many characters.
  size_t aLen = firstCount < 0 ? local_Length(first) : static_cast<size_t>(firstCount);
  size_t bLen = secondCount < 0 ? local_Length(second) : static_cast<size_t>(secondCount);
  bool caseSensitive = (flags & (NORM_IGNORECASE | LINGUISTIC_IGNORECASE)) == 0;
  // The shift turns -1, 0 and 1 into 1, 2 and 3, which keeps every valid result apart from the
  // failure value 0.
  return local_CompareText(first, aLen, second, bLen, caseSensitive) + 2;
}

PLATAPI LPWSTR CharUpperW(LPWSTR text) {
  if (!text) return nullptr;
  // A pointer whose high bits are all zero is not an address but one character in its low word. It
  // is converted and returned in the same form, and must not be dereferenced.
  if (IS_INTRESOURCE(text)) {
    return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(textcase::Upper(static_cast<WCHAR>(LOWORD(text)))));
  }
  for (WCHAR* p = text; *p; ++p) *p = textcase::Upper(*p);
  return text;
}

PLATAPI LPWSTR CharLowerW(LPWSTR text) {
  if (!text) return nullptr;
  if (IS_INTRESOURCE(text)) {
    return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(textcase::Lower(static_cast<WCHAR>(LOWORD(text)))));
  }
  for (WCHAR* p = text; *p; ++p) *p = textcase::Lower(*p);
  return text;
}

PLATAPI DWORD CharUpperBuffW(LPWSTR text, DWORD count) {
  if (!text) return 0;
  // The count alone ends the loop, so zeros inside the buffer do not stop the conversion.
  for (DWORD i = 0; i < count; ++i) text[i] = textcase::Upper(text[i]);
  return count;
}

PLATAPI DWORD CharLowerBuffW(LPWSTR text, DWORD count) {
  if (!text) return 0;
  for (DWORD i = 0; i < count; ++i) text[i] = textcase::Lower(text[i]);
  return count;
}

PLATAPI LPWSTR CharNextW(LPCWSTR current) {
  if (!current) return nullptr;
  // At the terminator the same position is returned, so a caller stepping through a text cannot
  // run past its end.
  return const_cast<LPWSTR>(*current ? current + 1 : current);
}

PLATAPI LPWSTR CharPrevW(LPCWSTR start, LPCWSTR current) {
  if (!current) return nullptr;
  // The step back is clamped at start, which is also the answer when current already stands there.
  return const_cast<LPWSTR>(current > start ? current - 1 : start);
}

// A character is upper case when lower-casing changes it, so digits and signs are neither upper
// nor lower.
PLATAPI BOOL IsCharUpperW(WCHAR ch) { return textcase::Lower(ch) != ch; }
PLATAPI BOOL IsCharLowerW(WCHAR ch) {
  // The Latin-1 letters without an upper case are lower-case letters too.
  return textcase::Upper(ch) != ch || ch == 0xDF || ch == 0xAA || ch == 0xBA;
}
PLATAPI BOOL IsCharAlphaW(WCHAR ch) { return IsCharUpperW(ch) || IsCharLowerW(ch); }
PLATAPI BOOL IsCharAlphaNumericW(WCHAR ch) { return IsCharAlphaW(ch) || (ch >= u'0' && ch <= u'9'); }

PLATAPI WCHAR plat_towupper(WCHAR ch) { return textcase::Upper(ch); }
PLATAPI WCHAR plat_towlower(WCHAR ch) { return textcase::Lower(ch); }

PLATAPI size_t plat_wcslen(const WCHAR* text) { return local_Length(text); }

PLATAPI size_t plat_wcsnlen(const WCHAR* text, size_t max) {
  size_t n = 0;
  if (text) {
    while (n < max && text[n]) ++n;
  }
  return n;
}

PLATAPI WCHAR* plat_wcscpy(WCHAR* dest, const WCHAR* source) { return lstrcpyW(dest, source); }
PLATAPI WCHAR* plat_wcscat(WCHAR* dest, const WCHAR* source) { return lstrcatW(dest, source); }

PLATAPI WCHAR* plat_wcsncpy(WCHAR* dest, const WCHAR* source, size_t count) {
  if (!dest) return dest;
  size_t i = 0;
  if (source) {
    for (; i < count && source[i]; ++i) dest[i] = source[i];
  }
  // The rest of dest is filled with zeros. A source of count or more characters leaves no room for
  // one, so dest then has no terminator.
  for (; i < count; ++i) dest[i] = 0;
  return dest;
}

PLATAPI int plat_wcscmp(const WCHAR* first, const WCHAR* second) {
  // The largest size_t serves as "no limit", so the terminator or a difference ends the
  // comparison.
  return plat_wcsncmp(first, second, static_cast<size_t>(-1));
}

PLATAPI int plat_wcsncmp(const WCHAR* first, const WCHAR* second, size_t count) {
  if (!first || !second) return (first ? 1 : 0) - (second ? 1 : 0);
  for (size_t i = 0; i < count; ++i) {
    if (first[i] != second[i]) return first[i] < second[i] ? -1 : 1;
    // The characters are equal at this point, so a zero means that both texts have ended.
    if (first[i] == 0) break;
  }
  return 0;
}

PLATAPI int plat_wcsicmp(const WCHAR* first, const WCHAR* second) {
  return plat_wcsnicmp(first, second, static_cast<size_t>(-1));
}

PLATAPI int plat_wcsnicmp(const WCHAR* first, const WCHAR* second, size_t count) {
  if (!first || !second) return (first ? 1 : 0) - (second ? 1 : 0);
  for (size_t i = 0; i < count; ++i) {
    int order = local_CompareFolded(first[i], second[i]);
    if (order != 0) return order;
    if (first[i] == 0) break;
  }
  return 0;
}

PLATAPI int _wcsicmp(const WCHAR* first, const WCHAR* second) { return plat_wcsicmp(first, second); }
PLATAPI int _wcsnicmp(const WCHAR* first, const WCHAR* second, size_t count) {
  return plat_wcsnicmp(first, second, count);
}

PLATAPI WCHAR* plat_wcschr(const WCHAR* text, WCHAR ch) {
  if (!text) return nullptr;
  for (const WCHAR* p = text;; ++p) {
    // The match is tested before the end, so searching for the character 0 returns the
    // terminator's position and not null.
    if (*p == ch) return const_cast<WCHAR*>(p);
    if (*p == 0) return nullptr;
  }
}

PLATAPI WCHAR* plat_wcsrchr(const WCHAR* text, WCHAR ch) {
  if (!text) return nullptr;
  const WCHAR* found = nullptr;
  for (const WCHAR* p = text;; ++p) {
    if (*p == ch) found = p;
    if (*p == 0) break;
  }
  return const_cast<WCHAR*>(found);
}

PLATAPI WCHAR* plat_wcsstr(const WCHAR* text, const WCHAR* part) {
  if (!text || !part) return nullptr;
  // An empty part is found at the start of the text, even when the text itself is empty.
  if (*part == 0) return const_cast<WCHAR*>(text);
  for (const WCHAR* p = text; *p; ++p) {
    size_t i = 0;
    while (part[i] && p[i] == part[i]) ++i;
    // The inner loop cannot run past the text, since its terminator differs from each remaining
    // character of part. Reaching part's end means a full match at p.
    if (part[i] == 0) return const_cast<WCHAR*>(p);
  }
  return nullptr;
}

PLATAPI int _wtoi(const WCHAR* text) { return static_cast<int>(_wtol(text)); }

PLATAPI LONG _wtol(const WCHAR* text) {
  if (!text) return 0;
  const WCHAR* p = text;
  while (local_IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == u'+' || *p == u'-') {
    negative = *p == u'-';
    ++p;
  }
  // Wraps modulo 2^32 as the runtime's accumulation does.
  uint32_t value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) value = value * 10u + static_cast<uint32_t>(*p - u'0');
  // The sign is applied in unsigned arithmetic, which is defined for every value: "-5" gives
  // 0xFFFFFFFB, read back as -5.
  if (negative) value = 0u - value;
  return static_cast<LONG>(value);
}

namespace {

// The number of a wcstoul/wcstol call with its base checked; false when the
// base is bad or no digit was found (end then points at the text).
bool local_ScanChecked(const WCHAR* text, WCHAR** end, int base, bool* negative, unsigned long long* value,
                       bool* overflow) {
  // Base 0 is allowed and means that the prefix decides. On this path the outputs other than end
  // are not written, so callers set them beforehand.
  if (!text || base < 0 || base == 1 || base > 36) {
    if (end) *end = const_cast<WCHAR*>(text);
    return false;
  }
  bool digits = false;
  const WCHAR* stop = local_ScanNumber(text, base, negative, value, overflow, &digits);
  if (end) *end = const_cast<WCHAR*>(digits ? stop : text);
  return digits;
}

}  // namespace

PLATAPI ULONG plat_wcstoul(const WCHAR* text, WCHAR** end, int base) {
  bool negative = false;
  bool overflow = false;
  unsigned long long value = 0;
  if (!local_ScanChecked(text, end, base, &negative, &value, &overflow)) return 0;
  // An overflow gives the maximum whatever the sign. Below it, a minus wraps modulo 2^32, so "-1"
  // also gives 0xFFFFFFFF.
  if (overflow) return 0xFFFFFFFFu;
  uint32_t result = static_cast<uint32_t>(value);
  return negative ? 0u - result : result;
}

PLATAPI LONG plat_wcstol(const WCHAR* text, WCHAR** end, int base) {
  bool negative = false;
  bool overflow = false;
  unsigned long long value = 0;
  if (!local_ScanChecked(text, end, base, &negative, &value, &overflow)) return 0;
  // The magnitude 0x80000000 is still valid with a minus sign. It is negated in 64 bits, because
  // the positive value would not fit a LONG.
  if (negative) return (overflow || value > 0x80000000ull) ? INT32_MIN : static_cast<LONG>(-static_cast<long long>(value));
  return (overflow || value > 0x7FFFFFFFull) ? INT32_MAX : static_cast<LONG>(value);
}
