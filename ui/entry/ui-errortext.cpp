// The error texts the module hands the spooler: a format with a few escapes
// expanded into a caller's buffer of a given size, with the size the whole
// text needs.
#include <string>

#include "ui.h"

namespace {

// The text grows only up to what the caller can take, but counts all.
struct LocalOut {
  WCHAR* buffer;
  DWORD size;
  DWORD written = 0;
  DWORD total = 0;

  void put(WCHAR c) {
    ++total;
    if (buffer && size > 0 && written + 1 < size) buffer[written++] = c;
  }
  void put(const WCHAR* text) {
    for (; *text; ++text) put(*text);
  }
};

void local_PutNumber(LocalOut* out, const WCHAR* format, DWORD value) {
  WCHAR digits[16];
  wsprintfW(digits, format, value);
  out->put(digits);
}

}  // namespace

int ui_FormatErrorTextV(HMODULE resources, WCHAR* buffer, DWORD size, DWORD* needed, const WCHAR* format,
                        va_list args) {
  LocalOut out{buffer, size};
  for (const WCHAR* p = format ? format : u""; *p; ++p) {
    if (*p != u'%') {
      out.put(*p);
      continue;
    }
    const WCHAR escape = *++p;
    if (!escape) break;  // a lone "%" at the end inserts nothing
    switch (escape) {
      case u'!': {
        WCHAR text[UI_ERROR_STRING_CHARS + 1] = {};
        const UINT id = va_arg(args, UINT);
        if (resources) LoadStringW(resources, id, text, UI_ERROR_STRING_CHARS + 1);
        out.put(text);
        break;
      }
      case u's': {
        const WCHAR* text = va_arg(args, const WCHAR*);
        out.put(text ? text : u" ");
        break;
      }
      case u'c': out.put(static_cast<WCHAR>(va_arg(args, int))); break;
      case u'X': local_PutNumber(&out, u"%lX", va_arg(args, DWORD)); break;
      case u'x': local_PutNumber(&out, u"%lx", va_arg(args, DWORD)); break;
      case u'u': local_PutNumber(&out, u"%lu", va_arg(args, DWORD)); break;
      case u'd': local_PutNumber(&out, u"%ld", va_arg(args, DWORD)); break;
      default: out.put(escape); break;
    }
  }
  if (buffer && size > 0) buffer[out.written] = 0;
  if (needed) *needed = out.total + 1;
  return static_cast<int>(out.written);
}

int ui_FormatErrorText(HMODULE resources, WCHAR* buffer, DWORD size, DWORD* needed, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  const int written = ui_FormatErrorTextV(resources, buffer, size, needed, format, args);
  va_end(args);
  return written;
}
