// Text helpers of the pages: conversions to and from the ANSI code page,
// lengths and cuts that respect double-byte characters, and small edits of
// wide texts.
#include <cstring>

#include "common/text.h"
#include "ui-utils.h"

namespace {

// Bytes of one character in the ANSI code page (1 for a character without
// a multibyte form).
int local_CharBytes(WCHAR c) {
  const WCHAR one[2] = {c, 0};
  int n = cmn_WideToMultiByteCount(CP_ACP, one, nullptr, 0) - 1;
  return n > 0 ? n : 1;
}

LONG local_Length(const WCHAR* text) { return cmn_WideLengthMax(text, 0x7FFFFFFF); }

}  // namespace

// ui_WideToMultiByte: an allocated ANSI copy (GlobalFree), null on failure.
char* ui_WideToMultiByte(const WCHAR* text) {
  char* out = nullptr;
  int length = 0;
  return cmn_WideToMultiByteAlloc(text, &out, &length, CP_ACP) ? out : nullptr;
}

// ui_MultiByteToWide: an allocated wide copy (GlobalFree), null on failure.
WCHAR* ui_MultiByteToWide(const char* text) {
  WCHAR* out = nullptr;
  int length = 0;
  return cmn_MultiByteToWideAlloc(text, &out, &length, CP_ACP) ? out : nullptr;
}

// ui_GetMultiByteLength: the bytes of the text's ANSI form without its
// terminator (a double-byte character counts 2); 0 for null.
LONG ui_GetMultiByteLength(const WCHAR* text) {
  if (!text) return 0;
  int n = cmn_WideToMultiByteCount(CP_ACP, text, nullptr, 0);
  return n > 0 ? n - 1 : 0;
}

// ui_TruncateToBytes: ends text at the last character whose ANSI form still
// fits in bytes bytes; a double-byte character is never split.
BOOL ui_TruncateToBytes(LONG bytes, WCHAR* text) {
  if (!text || bytes < 0) return FALSE;
  LONG used = 0;
  for (WCHAR* p = text; *p; ++p) {
    used += local_CharBytes(*p);
    if (used > bytes) {
      *p = 0;
      break;
    }
  }
  return TRUE;
}

// ui_RemoveChars: removes each character of the list from text, in place,
// where its ANSI form is one byte.
BOOL ui_RemoveChars(WCHAR* text, const WCHAR* characters) {
  if (!text || !characters) return FALSE;
  WCHAR* out = text;
  for (const WCHAR* p = text; *p; ++p) {
    bool listed = false;
    for (const WCHAR* c = characters; *c && !listed; ++c) listed = *c == *p;
    if (listed && local_CharBytes(*p) == 1) continue;
    *out++ = *p;
  }
  *out = 0;
  return TRUE;
}

// ui_ExtractBetween: the text between the first opening character and the
// last closing character after it, allocated (GlobalFree) with its length.
// 0 when text has at most one character or either character is missing.
BOOL ui_ExtractBetween(WCHAR** out, LONG* length, const WCHAR* text, WCHAR opening, WCHAR closing) {
  if (out) *out = nullptr;
  if (length) *length = 0;
  if (!out || !text) return FALSE;
  LONG n = local_Length(text);
  if (n <= 1) return FALSE;
  LONG open = -1;
  for (LONG i = 0; i < n && open < 0; ++i) {
    if (text[i] == opening) open = i;
  }
  LONG close = -1;
  for (LONG i = n - 1; open >= 0 && i > open; --i) {
    if (text[i] == closing) {
      close = i;
      break;
    }
  }
  if (open < 0 || close < 0) return FALSE;
  LONG chars = close - open - 1;
  auto* copy = static_cast<WCHAR*>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(chars) + 1) * sizeof(WCHAR)));
  if (!copy) return FALSE;
  memcpy(copy, text + open + 1, static_cast<size_t>(chars) * sizeof(WCHAR));
  *out = copy;
  if (length) *length = chars;
  return TRUE;
}

// ui_CutAtLastParen: ends text at its last '(' (unchanged without one).
BOOL ui_CutAtLastParen(WCHAR* text) {
  if (!text) return FALSE;
  WCHAR* last = nullptr;
  for (WCHAR* p = text; *p; ++p) {
    if (*p == u'(') last = p;
  }
  if (last) *last = 0;
  return TRUE;
}

// ui_AppendText: appends addition, cut so that the text with its
// terminator fits capacity characters.
BOOL ui_AppendText(WCHAR* text, const WCHAR* addition, LONG capacity) {
  if (!text || !addition || capacity <= 0) return FALSE;
  LONG n = cmn_WideLengthMax(text, capacity - 1);
  for (const WCHAR* p = addition; *p && n < capacity - 1; ++p) text[n++] = *p;
  text[n] = 0;
  return TRUE;
}

// ui_GetFileNamePart: the part behind the last backslash, the whole path
// without one; null for null.
const WCHAR* ui_GetFileNamePart(const WCHAR* path) {
  if (!path) return nullptr;
  const WCHAR* name = path;
  for (const WCHAR* p = path; *p; ++p) {
    if (*p == u'\\') name = p + 1;
  }
  return name;
}
