// Conversions between UTF-16 and multibyte text (the ANSI code page or
// UTF-8), always bounded by the out size the caller hands in.
#include <climits>
#include <cstring>
#include <vector>

#include "common/text.h"
#include "platform/platform.h"

namespace {

bool local_IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
bool local_IsLowSurrogate(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }

int local_WideLength(const WCHAR* text) {
  int n = 0;
  while (text[n] != 0 && n < INT_MAX - 2) ++n;
  return n;
}

int local_ByteLength(const char* text) {
  size_t n = std::strlen(text);
  return n > static_cast<size_t>(INT_MAX - 2) ? INT_MAX - 2 : static_cast<int>(n);
}

// Converts len UTF-16 units character by character into out (room bytes; a
// null out only counts), stopping before a character that does not fit, so
// no character is ever split. Returns the bytes the written characters take.
int local_WideToBytes(UINT codePage, const WCHAR* text, int len, char* out, int room) {
  int written = 0;
  char piece[8];
  for (int i = 0; i < len;) {
    int units = (local_IsHighSurrogate(text[i]) && i + 1 < len &&
                 local_IsLowSurrogate(text[i + 1])) ? 2 : 1;
    int n = WideCharToMultiByte(codePage, 0, text + i, units, piece, sizeof piece, nullptr,
                                nullptr);
    if (n <= 0) {
      piece[0] = '?';  // unconvertible: the system's default character
      n = 1;
    }
    if (n > room - written) break;
    if (out != nullptr) std::memcpy(out + written, piece, static_cast<size_t>(n));
    written += n;
    i += units;
  }
  return written;
}

// Converts the bytes into UTF-16; out holds at most room units, and a
// surrogate pair is never split. Returns the units written.
int local_BytesToWide(UINT codePage, const char* text, int bytes, WCHAR* out, int room) {
  if (bytes <= 0 || room <= 0) return 0;
  int needed = MultiByteToWideChar(codePage, 0, text, bytes, nullptr, 0);
  if (needed <= 0) return 0;
  std::vector<WCHAR> all(static_cast<size_t>(needed));
  int made = MultiByteToWideChar(codePage, 0, text, bytes, all.data(), needed);
  if (made <= 0) return 0;
  int n = made < room ? made : room;
  if (n < made && n > 0 && local_IsHighSurrogate(all[n - 1])) --n;
  std::memcpy(out, all.data(), static_cast<size_t>(n) * sizeof(WCHAR));
  return n;
}

void* local_Alloc(size_t bytes) {
  return reinterpret_cast<void*>(GlobalAlloc(GPTR, bytes));
}

}  // namespace

// cmn_GetValidCodePage: the code page to convert with.
// codePage: 65001 or a known code page stays; 0 or unknown gives GetACP().
UINT cmn_GetValidCodePage(UINT codePage) {
  if (codePage == CMN_CP_UTF8) return codePage;
  CPINFO info{};
  if (codePage != 0 && GetCPInfo(codePage, &info)) return codePage;
  return GetACP();
}

// cmn_AnsiToWideCount: counts and (outSize > 0) converts multibyte text.
// out: outSize characters, cut and terminated. Returns the text's count.
int cmn_AnsiToWideCount(UINT codePage, WCHAR* out, const char* text, int outSize) {
  if (text == nullptr) {
    if (out != nullptr && outSize > 0) out[0] = 0;
    return 0;
  }
  codePage = cmn_GetValidCodePage(codePage);
  int bytes = local_ByteLength(text);
  int count = bytes > 0 ? MultiByteToWideChar(codePage, 0, text, bytes, nullptr, 0) : 0;
  if (count < 0) count = 0;
  if (out != nullptr && outSize > 0) {
    int written = local_BytesToWide(codePage, text, bytes, out, outSize - 1);
    out[written] = 0;
  }
  return count;
}

// cmn_AnsiToWideAlloc: the multibyte text as allocated UTF-16.
// count: receives the character count (may be null). Null on failure.
WCHAR* cmn_AnsiToWideAlloc(UINT codePage, const char* text, int* count) {
  if (text == nullptr) return nullptr;
  codePage = cmn_GetValidCodePage(codePage);
  int n = cmn_AnsiToWideCount(codePage, nullptr, text, 0);
  auto* out = static_cast<WCHAR*>(local_Alloc((static_cast<size_t>(n) + 1) * sizeof(WCHAR)));
  if (out == nullptr) return nullptr;
  cmn_AnsiToWideCount(codePage, out, text, n + 1);
  if (count != nullptr) *count = n;
  return out;
}

// cmn_WideToMultiByteCount: byte count and (outSize > 0) conversion.
// out: outSize bytes, cut at a character and terminated. Returns bytes + 1,
// 0 for a negative size, a positive size without out, or null text.
int cmn_WideToMultiByteCount(UINT codePage, const WCHAR* text, char* out, int outSize) {
  if (text == nullptr || outSize < 0 || (outSize > 0 && out == nullptr)) return 0;
  codePage = cmn_GetValidCodePage(codePage);
  int len = local_WideLength(text);
  int count = local_WideToBytes(codePage, text, len, nullptr, INT_MAX - 1);
  if (outSize == 0) return count + 1;
  int written = local_WideToBytes(codePage, text, len, out, outSize - 1);
  out[written] = 0;
  return count + 1;
}

// cmn_WideToAnsiAlloc: the text as allocated multibyte text.
// codePage: validated first. Null on failure or for null text.
char* cmn_WideToAnsiAlloc(UINT codePage, const WCHAR* text) {
  if (text == nullptr) return nullptr;
  codePage = cmn_GetValidCodePage(codePage);
  int size = cmn_WideToMultiByteCount(codePage, text, nullptr, 0);
  auto* out = static_cast<char*>(local_Alloc(static_cast<size_t>(size) + 1));
  if (out == nullptr) return nullptr;
  cmn_WideToMultiByteCount(codePage, text, out, size + 1);
  return out;
}

// cmn_WideToUtf8Count: byte count and conversion to UTF-8.
// As cmn_WideToMultiByteCount with code page 65001.
int cmn_WideToUtf8Count(const WCHAR* text, char* out, int outSize) {
  return cmn_WideToMultiByteCount(CMN_CP_UTF8, text, out, outSize);
}

// cmn_WideToUtf8Alloc: the text as allocated UTF-8.
// size: receives the bytes with the terminator (may be null). Null on failure.
char* cmn_WideToUtf8Alloc(const WCHAR* text, int* size) {
  if (text == nullptr) return nullptr;
  int needed = cmn_WideToUtf8Count(text, nullptr, 0);
  auto* out = static_cast<char*>(local_Alloc(static_cast<size_t>(needed)));
  if (out == nullptr) return nullptr;
  cmn_WideToUtf8Count(text, out, needed);
  if (size != nullptr) *size = needed;
  return out;
}

// cmn_AnsiToUtf8Alloc: ANSI text as allocated UTF-8.
// size: receives the bytes with the terminator (may be null). Null on failure.
char* cmn_AnsiToUtf8Alloc(const char* text, int* size) {
  WCHAR* wide = cmn_AnsiToWideAlloc(0, text, nullptr);
  if (wide == nullptr) return nullptr;
  char* out = cmn_WideToUtf8Alloc(wide, size);
  GlobalFree(reinterpret_cast<HGLOBAL>(wide));
  return out;
}

// cmn_WideToMultiByteAlloc: allocated multibyte text and its length.
// out, length: receive the text and its bytes without terminator. 1 or 0.
BOOL cmn_WideToMultiByteAlloc(const WCHAR* text, char** out, int* length, UINT codePage) {
  if (out == nullptr) return FALSE;
  *out = nullptr;
  if (text == nullptr) return FALSE;
  codePage = cmn_GetValidCodePage(codePage);
  int size = cmn_WideToMultiByteCount(codePage, text, nullptr, 0);
  auto* block = static_cast<char*>(local_Alloc(static_cast<size_t>(size)));
  if (block == nullptr) return FALSE;
  cmn_WideToMultiByteCount(codePage, text, block, size);
  *out = block;
  if (length != nullptr) *length = size - 1;
  return TRUE;
}

// cmn_MultiByteToWideAlloc: allocated UTF-16 text and its length.
// out, length: receive the text and its characters with terminator. 1 or 0.
BOOL cmn_MultiByteToWideAlloc(const char* text, WCHAR** out, int* length, UINT codePage) {
  if (out == nullptr) return FALSE;
  *out = nullptr;
  int count = 0;
  WCHAR* block = cmn_AnsiToWideAlloc(codePage, text, &count);
  if (block == nullptr) return FALSE;
  *out = block;
  if (length != nullptr) *length = count + 1;
  return TRUE;
}

// cmn_WideLengthMax: characters before the first 0, at most maximum.
// text: may be null (0).
int cmn_WideLengthMax(const WCHAR* text, int maximum) {
  if (text == nullptr) return 0;
  int n = 0;
  while (n < maximum && text[n] != 0) ++n;
  return n;
}

// cmn_AnsiLengthMax: bytes before the first 0, at most maximum.
// text: may be null (0).
int cmn_AnsiLengthMax(const char* text, int maximum) {
  if (text == nullptr) return 0;
  int n = 0;
  while (n < maximum && text[n] != 0) ++n;
  return n;
}

// cmn_WideToInt: the leading decimal number of the text.
// text: may be null (0).
int cmn_WideToInt(const WCHAR* text) {
  if (text == nullptr) return 0;
  return _wtoi(text);
}

// cmn_SafeGlobalFree: frees a global block.
// block: may be null (nothing happens).
void cmn_SafeGlobalFree(HGLOBAL block) {
  if (block != nullptr) GlobalFree(block);
}
