// The system's printf family: wsprintfW/wvsprintfW (and A), with the
// system's 1024-character limit, and the bounded plat_snwprintf.
//
// One formatter serves both character widths. Sizes are the system's, not
// this compiler's: "l" is 32 bits on every word size, "h" 16 bits, "ll" and
// "I64" 64 bits; integers are read from the arguments as int so a caller
// passing a DWORD or LONG gets what it passed.
#include <string>
#include <type_traits>

#include "platform/codepage.h"
#include "platform/text.h"

namespace {

// Formats printf-style text into a caller's buffer, in narrow or wide characters. The public
// functions wrap the buffer in a FormatSink, and local_Format walks the format string, filling a
// FormatSpec for each conversion and fetching its arguments in order. The local_Put helpers then
// build the padded field and send it to the sink character by character. Strings and characters of
// the other width go through the ANSI code page on the way. The sink drops what does not fit, and
// Finish must run last to write the NUL.
constexpr size_t kSystemLimit = 1024;  // characters with the NUL, as the system's wsprintf

// Where formatted characters go: never past capacity-1, so the NUL always fits.
template <typename Char>
struct FormatSink {
  Char* buffer;
  size_t capacity;  // characters including the NUL (> 0)
  size_t length = 0;
  // Only plat_vsnwprintf looks at this; the wsprintf family just returns the shortened length.
  bool truncated = false;

  void Put(Char ch) {
    // Keeps the last slot free: capacity 4 takes three characters, and Finish writes the NUL into
    // the fourth.
    if (length + 1 < capacity) {
      buffer[length++] = ch;
    } else {
      truncated = true;
    }
  }
  void Repeat(Char ch, size_t count) {
    for (size_t i = 0; i < count; ++i) Put(ch);
  }
  void Finish() { buffer[length] = 0; }
};

// One parsed conversion; local_Format starts a new one at each '%'.
struct FormatSpec {
  bool left = false;
  bool zero = false;
  bool alternate = false;
  bool plus = false;
  bool space = false;
  int width = 0;
  // -1 means none given, which differs from 0: "%.0s" puts no text, "%s" puts it all.
  int precision = -1;
  enum Size { kDefault, kShort, kLong, kWide64 } size = kDefault;
  bool wideFlag = false;  // 'w' prefix: wide string / character in either form
};

// Pads text to the width. The zero flag applies to text as well, but only on the left; padding on
// the right is blanks.
template <typename Char>
void local_PutPadded(FormatSink<Char>& sink, const FormatSpec& spec, const Char* text, size_t length) {
  size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
  size_t pad = width > length ? width - length : 0;
  if (!spec.left) sink.Repeat(static_cast<Char>(spec.zero ? '0' : ' '), pad);
  for (size_t i = 0; i < length; ++i) sink.Put(text[i]);
  if (spec.left) sink.Repeat(static_cast<Char>(' '), pad);
}

// Builds sign or prefix, zeros and digits. The caller passes the magnitude and sign apart, so one
// digit loop serves signed and unsigned values.
template <typename Char>
void local_PutInteger(FormatSink<Char>& sink, const FormatSpec& spec, char type, unsigned long long magnitude,
                      bool negative) {
  char digits[32];
  size_t count = 0;
  unsigned base = (type == 'x' || type == 'X' || type == 'p') ? 16 : 10;
  const char* alphabet = type == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
  // Digits come out lowest first and are put in reverse at the end. A value of 0 yields none; the
  // minimum of 1 below then supplies its "0", while precision 0 prints nothing.
  while (magnitude != 0) {
    digits[count++] = alphabet[magnitude % base];
    magnitude /= base;
  }
  size_t minimum = spec.precision >= 0 ? static_cast<size_t>(spec.precision) : 1;
  size_t zeros = minimum > count ? minimum - count : 0;

  char prefix[3] = {0, 0, 0};
  size_t prefixLength = 0;
  if (negative) {
    prefix[prefixLength++] = '-';
  } else if ((type == 'd' || type == 'i') && spec.plus) {
    prefix[prefixLength++] = '+';
  } else if ((type == 'd' || type == 'i') && spec.space) {
    prefix[prefixLength++] = ' ';
  } else if (spec.alternate && base == 16 && type != 'p' && count != 0) {
    // The prefix takes the case of the conversion, "0x" or "0X", and a value of 0 gets none.
    prefix[prefixLength++] = '0';
    prefix[prefixLength++] = type;
  }

  size_t total = prefixLength + zeros + count;
  size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
  size_t pad = width > total ? width - total : 0;
  // Zero padding goes between sign and digits: "%06d" with -42 has total 3 and pad 3, which gives
  // "-00042". An explicit precision turns it off.
  if (!spec.left && spec.zero && spec.precision < 0) {
    zeros += pad;
    pad = 0;
  }
  if (!spec.left) sink.Repeat(static_cast<Char>(' '), pad);
  for (size_t i = 0; i < prefixLength; ++i) sink.Put(static_cast<Char>(prefix[i]));
  sink.Repeat(static_cast<Char>('0'), zeros);
  while (count > 0) sink.Put(static_cast<Char>(digits[--count]));
  if (spec.left) sink.Repeat(static_cast<Char>(' '), pad);
}

// Text of the other width, converted through the ANSI code page.
std::u16string local_Widen(const char* text, size_t length) {
  std::u16string out;
  // The converter refuses a count of 0 and would set the last error, so an empty string is
  // answered here.
  if (length == 0) return out;
  // The first call only measures; the second fills a string of exactly that size. A failure gives
  // empty text.
  int need = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
  if (need <= 0) return out;
  out.resize(static_cast<size_t>(need));
  MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), out.data(), need);
  return out;
}

// The counterpart of local_Widen; characters the ANSI page lacks come out as "?".
std::string local_Narrow(const WCHAR* text, size_t length) {
  std::string out;
  if (length == 0) return out;
  int need = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  if (need <= 0) return out;
  out.resize(static_cast<size_t>(need));
  WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), out.data(), need, nullptr, nullptr);
  return out;
}

// Tests the limit before reading, so text with a precision needs no NUL within that many units.
template <typename Other>
size_t local_BoundedLength(const Other* text, int precision) {
  size_t n = 0;
  size_t max = precision >= 0 ? static_cast<size_t>(precision) : static_cast<size_t>(-1);
  while (n < max && text[n]) ++n;
  return n;
}

// A string argument of either width put as Char text; precision counts
// output characters.
template <typename Char, typename Other>
void local_PutString(FormatSink<Char>& sink, const FormatSpec& spec, const Other* text) {
  static constexpr Other kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
  // The replacement obeys the precision too: "%.3s" with null gives "(nu".
  if (!text) text = kNull;
  if constexpr (std::is_same_v<Char, Other>) {
    local_PutPadded(sink, spec, text, local_BoundedLength(text, spec.precision));
  } else if constexpr (std::is_same_v<Char, WCHAR>) {
    // Narrow text in a wide form: the precision limits the source bytes.
    std::u16string wide = local_Widen(text, local_BoundedLength(text, spec.precision));
    local_PutPadded(sink, spec, wide.data(), wide.size());
  } else {
    // A wide character may become one or two bytes, so the whole string is converted before the
    // precision cuts the byte count. The source must therefore end in a NUL even when a precision
    // is given.
    std::string narrow = local_Narrow(text, local_BoundedLength(text, -1));
    size_t length = narrow.size();
    if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < length) length = static_cast<size_t>(spec.precision);
    local_PutPadded(sink, spec, narrow.data(), length);
  }
}

// The argument arrives as an int after default promotion and is cut to its own width before
// conversion.
template <typename Char>
void local_PutCharacter(FormatSink<Char>& sink, const FormatSpec& spec, int value, bool argumentIsWide) {
  if constexpr (std::is_same_v<Char, WCHAR>) {
    WCHAR ch = static_cast<WCHAR>(value);
    if (!argumentIsWide) {
      char byte = static_cast<char>(value);
      std::u16string wide = local_Widen(&byte, 1);
      ch = wide.empty() ? WCHAR(0) : wide[0];
    }
    local_PutPadded(sink, spec, &ch, 1);
  } else {
    if (argumentIsWide) {
      WCHAR wide = static_cast<WCHAR>(value);
      std::string narrow = local_Narrow(&wide, 1);
      // One wide character can turn into two bytes, so the length comes from the converted text.
      local_PutPadded(sink, spec, narrow.data(), narrow.size());
    } else {
      char ch = static_cast<char>(value);
      local_PutPadded(sink, spec, &ch, 1);
    }
  }
}

template <typename Char>
int local_ReadNumber(const Char*& p) {
  int value = 0;
  while (*p >= '0' && *p <= '9') {
    // Stops growing at six digits, so the int cannot overflow: "1234567" gives 123456. Further
    // digits are still consumed.
    if (value < 100000) value = value * 10 + (*p - '0');
    ++p;
  }
  return value;
}

// Takes the argument list by pointer so that each va_arg advances the same list. The parts are
// parsed in fixed order: flags, width, precision, size, type.
template <typename Char>
void local_Format(FormatSink<Char>& sink, const Char* format, va_list* args) {
  constexpr bool kWideForm = std::is_same_v<Char, WCHAR>;
  const Char* p = format;
  while (*p) {
    if (*p != '%') {
      sink.Put(*p++);
      continue;
    }
    ++p;
    // A lone '%' at the end of the format puts nothing.
    if (*p == 0) break;
    FormatSpec spec;
    // Flags may repeat and come in any order. A leading 0 is taken here, so "%08x" reads as the
    // zero flag and width 8.
    for (;; ++p) {
      if (*p == '-') spec.left = true;
      else if (*p == '0') spec.zero = true;
      else if (*p == '#') spec.alternate = true;
      else if (*p == '+') spec.plus = true;
      else if (*p == ' ') spec.space = true;
      else break;
    }
    if (*p == '*') {
      spec.width = va_arg(*args, int);
      if (spec.width < 0) {
        spec.left = true;
        // INT32_MIN has no positive int counterpart, so it becomes no width at all.
        spec.width = spec.width == INT32_MIN ? 0 : -spec.width;
      }
      ++p;
    } else {
      spec.width = local_ReadNumber(p);
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        spec.precision = va_arg(*args, int);
        if (spec.precision < 0) spec.precision = -1;
        ++p;
      } else {
        // A dot without digits reads as precision 0.
        spec.precision = local_ReadNumber(p);
      }
    }
    if (*p == 'h') {
      spec.size = FormatSpec::kShort;
      ++p;
    } else if (*p == 'l') {
      ++p;
      if (*p == 'l') {
        spec.size = FormatSpec::kWide64;
        ++p;
      } else {
        spec.size = FormatSpec::kLong;
      }
    } else if (*p == 'w') {
      spec.wideFlag = true;
      ++p;
    } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      // Each test runs only if the one before matched, so the NUL is never passed. An 'I' without
      // "64" falls through as the conversion letter.
      spec.size = FormatSpec::kWide64;
      p += 3;
    }
    Char type = *p;
    if (type == 0) break;
    ++p;
    switch (type) {
      case 'd':
      case 'i': {
        long long value;
        // For "%hd" an argument of 40000 is cut to 16 bits and prints -25536.
        if (spec.size == FormatSpec::kWide64) value = va_arg(*args, long long);
        else if (spec.size == FormatSpec::kShort) value = static_cast<int16_t>(va_arg(*args, int));
        else value = static_cast<int32_t>(va_arg(*args, int));
        // Subtracting in unsigned arithmetic also works for the lowest 64-bit value, whose
        // negation does not fit long long.
        unsigned long long magnitude =
            value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        local_PutInteger(sink, spec, 'd', magnitude, value < 0);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        unsigned long long value;
        if (spec.size == FormatSpec::kWide64) value = va_arg(*args, unsigned long long);
        else if (spec.size == FormatSpec::kShort) value = static_cast<uint16_t>(va_arg(*args, int));
        else value = static_cast<uint32_t>(va_arg(*args, int));
        local_PutInteger(sink, spec, static_cast<char>(type), value, false);
        break;
      }
      case 'p': {
        FormatSpec pointer = spec;
        // Overrides a given precision so that pointers show all their digits, 16 with 8-byte
        // pointers.
        pointer.precision = static_cast<int>(2 * sizeof(void*));
        local_PutInteger(sink, pointer, 'p', reinterpret_cast<uintptr_t>(va_arg(*args, void*)), false);
        break;
      }
      case 'c':
      case 'C': {
        int value = va_arg(*args, int);
        // 'c' is the form's own width, 'C' the other; h forces narrow, l/w wide.
        bool wide = (type == 'c') == kWideForm;
        if (spec.size == FormatSpec::kShort) wide = false;
        if (spec.size == FormatSpec::kLong || spec.wideFlag) wide = true;
        local_PutCharacter(sink, spec, value, wide);
        break;
      }
      case 's':
      case 'S': {
        bool wide = (type == 's') == kWideForm;
        if (spec.size == FormatSpec::kShort) wide = false;
        if (spec.size == FormatSpec::kLong || spec.wideFlag) wide = true;
        if (wide) local_PutString(sink, spec, va_arg(*args, const WCHAR*));
        else local_PutString(sink, spec, va_arg(*args, const char*));
        break;
      }
      // No argument is fetched here, so after an unknown letter the next conversion reads the
      // argument meant for it.
      default:
        // '%%' and any unknown conversion put the letter itself.
        sink.Put(type);
        break;
    }
  }
}

// Returns the length without the NUL, at most 1023, even if text was dropped. The buffer's size is
// not known here, so the caller must provide room for the output up to 1024 characters.
template <typename Char>
int local_FormatSystem(Char* buffer, const Char* format, va_list args) {
  if (!buffer || !format) return 0;
  FormatSink<Char> sink{buffer, kSystemLimit};
  va_list copy;
  // Where va_list is an array type, a parameter of it is really a pointer and its address has the
  // wrong type; the local copy can be passed by address.
  va_copy(copy, args);
  local_Format(sink, format, &copy);
  va_end(copy);
  sink.Finish();
  return static_cast<int>(sink.length);
}

}  // namespace

PLATAPI int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args) {
  return local_FormatSystem(buffer, format, args);
}

PLATAPI int wsprintfW(LPWSTR buffer, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintfW(buffer, format, args);
  va_end(args);
  return n;
}

PLATAPI int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args) {
  return local_FormatSystem(buffer, format, args);
}

PLATAPI int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintfA(buffer, format, args);
  va_end(args);
  return n;
}

// Cut output is still terminated but returns -1: count 4 with "hello" leaves "hel". With count 6
// it fits exactly and returns 5.
PLATAPI int plat_vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args) {
  if (!buffer || count == 0) return -1;
  if (!format) {
    buffer[0] = 0;
    return -1;
  }
  FormatSink<WCHAR> sink{buffer, count};
  va_list copy;
  va_copy(copy, args);
  local_Format(sink, format, &copy);
  va_end(copy);
  sink.Finish();
  return sink.truncated ? -1 : static_cast<int>(sink.length);
}

PLATAPI int plat_snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int n = plat_vsnwprintf(buffer, count, format, args);
  va_end(args);
  return n;
}
