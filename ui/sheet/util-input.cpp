// The input-character check of edit fields: code-range tables made from
// resource strings of hexadecimal bytes, and the test of a multibyte text
// against its single-byte and double-byte ranges and exclusions.
#include <cstring>
#include <string>
#include <vector>

#include "common/module.h"
#include "ui-utils.h"

namespace {

constexpr int kRangeStringChars = 256;
constexpr int kTrailingZeros = 4;

// A table freed when it goes out of scope; null means "no restriction".
struct LocalTable {
  BYTE* bytes = nullptr;
  explicit LocalTable(const LONG* ids) : bytes(ui_LoadCodeRanges(ids)) {}
  ~LocalTable() {
    if (bytes) GlobalFree(bytes);
  }
  LocalTable(const LocalTable&) = delete;
  LocalTable& operator=(const LocalTable&) = delete;
};

bool local_InSingleRanges(const BYTE* table, BYTE c) {
  for (const BYTE* p = table; p[0] != 0; p += 2) {
    if (p[1] == 0) break;
    if (c >= p[0] && c <= p[1]) return true;
  }
  return false;
}

bool local_InDoubleRanges(const BYTE* table, BYTE lead, BYTE trail) {
  const unsigned code = lead * 256u + trail;
  for (const BYTE* p = table; p[0] != 0; p += 4) {
    if (p[1] == 0 || p[2] == 0 || p[3] == 0) break;
    if (code >= p[0] * 256u + p[1] && code <= p[2] * 256u + p[3]) return true;
  }
  return false;
}

bool local_IsExcludedSingle(const BYTE* table, BYTE c) {
  for (const BYTE* p = table; *p != 0; ++p) {
    if (*p == c) return true;
  }
  return false;
}

bool local_IsExcludedDouble(const BYTE* table, BYTE lead, BYTE trail) {
  for (const BYTE* p = table; p[0] != 0 && p[1] != 0; p += 2) {
    if (p[0] == lead && p[1] == trail) return true;
  }
  return false;
}

}  // namespace

// ui_ParseHexBytes: bytes written as hexadecimal numbers (1-2 digits)
// separated by commas with optional blanks and tabs. out: capacity bytes.
// Returns the count, or -1 for another character, a number above FF or too
// many bytes. Null text: -1.
int ui_ParseHexBytes(const WCHAR* text, BYTE* out, int capacity) {
  if (!text || !out || capacity < 0) return -1;
  int count = 0;
  const WCHAR* p = text;
  while (*p) {
    while (*p == u' ' || *p == u'\t') ++p;
    if (*p == u',') {
      ++p;
      continue;
    }
    if (*p == 0) break;
    unsigned value = 0;
    int digits = 0;
    for (;; ++p, ++digits) {
      WCHAR c = *p;
      int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                              : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
      if (d < 0) break;
      value = value * 16 + static_cast<unsigned>(d);
    }
    if (digits == 0 || digits > 2) return -1;
    while (*p == u' ' || *p == u'\t') ++p;
    if (*p != 0 && *p != u',') return -1;
    if (count >= capacity) return -1;
    out[count++] = static_cast<BYTE>(value);
  }
  return count;
}

// ui_LoadCodeRanges: the strings of the zero-terminated id list (each at
// most 256 characters; a missing one is empty) joined by commas, followed
// by four zero bytes, as a byte table. Returns the allocated table
// (GlobalFree); null for a null list, a badly written string or without
// memory.
BYTE* ui_LoadCodeRanges(const LONG* ids) {
  if (!ids) return nullptr;
  HMODULE resources = cmn_GetResourceModule();
  std::u16string joined;
  for (const LONG* id = ids; *id != 0; ++id) {
    WCHAR text[kRangeStringChars + 1] = {};
    if (resources && *id > 0) LoadStringW(resources, static_cast<UINT>(*id), text, kRangeStringChars + 1);
    if (!joined.empty()) joined += u',';
    joined += text;
  }
  // Every byte takes at least one digit and one separator.
  int capacity = static_cast<int>(joined.size() / 2 + 1) + kTrailingZeros;
  auto* table = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(capacity)));
  if (!table) return nullptr;
  if (ui_ParseHexBytes(joined.c_str(), table, capacity - kTrailingZeros) < 0) {
    GlobalFree(table);
    return nullptr;
  }
  return table;
}

// ui_ValidateInputText: the ANSI text against the character classes. A
// null class list does not restrict; an empty range table refuses every
// character of its width. Flags: 0x0001 or 0x0040 prepare a number first
// (ui_PrepareNumberText with maxDecimals); 0x0100 refuses a text of white
// space only; 0x0200 takes an empty text. Returns 1 when allowed, else 0.
BOOL ui_ValidateInputText(const char* text, const LONG* singleRanges, const LONG* doubleRanges,
                          const LONG* excludedSingle, const LONG* excludedDouble, WORD flags, WORD maxDecimals) {
  if (!text) return FALSE;
  int length = static_cast<int>(strlen(text));
  if (length == 0) return (flags & UI_NUM_CUT) ? TRUE : FALSE;
  std::vector<char> prepared(static_cast<size_t>(length) + 1, 0);
  if (flags & (UI_NUM_CHECK_SIGN | UI_NUM_DECIMALS)) {
    if (!ui_PrepareNumberText(flags, maxDecimals, text, &length, prepared.data())) return FALSE;
  } else {
    memcpy(prepared.data(), text, static_cast<size_t>(length));
  }
  LocalTable singles(singleRanges);
  LocalTable doubles(doubleRanges);
  LocalTable noSingles(excludedSingle);
  LocalTable noDoubles(excludedDouble);
  const LONG spaceIds[] = {static_cast<LONG>(UI_STR_DOUBLE_SPACE), 0};
  LocalTable space(spaceIds);
  // A list that names strings but gives no table (a bad string, no memory)
  // allows nothing.
  if ((singleRanges && !singles.bytes) || (doubleRanges && !doubles.bytes) || (excludedSingle && !noSingles.bytes) ||
      (excludedDouble && !noDoubles.bytes))
    return FALSE;
  bool onlySpace = true;
  const auto* p = reinterpret_cast<const BYTE*>(prepared.data());
  for (int i = 0; i < length; ++i) {
    BYTE c = p[i];
    if (IsDBCSLeadByte(c)) {
      if (i + 1 >= length) return FALSE;
      BYTE trail = p[++i];
      if (doubles.bytes && !local_InDoubleRanges(doubles.bytes, c, trail)) return FALSE;
      if (noDoubles.bytes && local_IsExcludedDouble(noDoubles.bytes, c, trail)) return FALSE;
      bool isSpace = space.bytes && space.bytes[0] == c && space.bytes[1] == trail && c != 0;
      onlySpace = onlySpace && isSpace;
      continue;
    }
    if (singles.bytes && !local_InSingleRanges(singles.bytes, c)) return FALSE;
    if (noSingles.bytes && local_IsExcludedSingle(noSingles.bytes, c)) return FALSE;
    onlySpace = onlySpace && (c == ' ' || c == '\t');
  }
  if (onlySpace && (flags & UI_NUM_NO_BLANK)) return FALSE;
  return TRUE;
}
