// Private text and time helpers of the kernel and file services.
#include "kernel-private.h"

#include "platform/codepage.h"

// Converts text between UTF-8, UTF-16 and the ANSI code page, folds case for name comparison and
// converts between the time formats. The UTF converters walk their input one code point at a time
// and hand each to an append helper, which picks the encoded length. The ANSI converters ask the
// code-page services first and fall back to a built-in 1252 table. The time helpers share one
// unit, 100-ns ticks since 1601. Nothing here keeps state, so calls need no order or lock.
void kern_AppendUtf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC takes this branch and becomes E2 82 AC: the top 4 bits, then two groups of 6.
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string kern_Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The
      // extra step of i skips the second half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    kern_AppendUtf8(&out, cp);
  }
  return out;
}

void kern_AppendUtf16(std::u16string* out, uint32_t cp) {
  if (cp >= 0x10000) {
    // The reverse of the pairing above: U+1F600 less 0x10000 is 0xF600, which splits into D83D and
    // DE00.
    cp -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out->push_back(static_cast<char16_t>(cp));
  }
}

std::u16string kern_Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  // The bounds test makes a sequence cut off by the end of the text fail instead of reading past
  // it.
  auto cont = [&](size_t at) { return at < text.size() && (static_cast<uint8_t>(text[at]) & 0xC0) == 0x80; };
  while (i < text.size()) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    uint32_t cp = 0;
    size_t extra = 0;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1Fu;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0Fu;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07u;
      extra = 3;
    } else {
      // Marks a byte that can't start a sequence: a continuation byte (80..BF) or F8 and above.
      extra = 99;
    }
    bool ok = extra != 99;
    for (size_t k = 1; ok && k <= extra; ++k) ok = cont(i + k);
    if (!ok) {
      // Takes only this one byte and resumes at the next, so C3 41 gives U+00C3 and then "A".
      out.push_back(static_cast<char16_t>(b));
      ++i;
      continue;
    }
    for (size_t k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3Fu);
    i += extra + 1;
    kern_AppendUtf16(&out, cp);
  }
  return out;
}

namespace {

// Code page 1252 in 0x80..0x9F, where it differs from Latin-1 (0: unused byte).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

std::u16string kern_AnsiToUtf16(std::string_view text) {
  // The ANSI code page is a machine setting; the code-page services know it.
  if (text.empty()) return std::u16string();
  // The code-page services count in int, so a longer text goes straight to the fallback.
  if (text.size() < 0x7FFFFFFF) {
    int length = static_cast<int>(text.size());
    // The first call only measures. A refusal, or a second call with another length, leads to the
    // byte-by-byte fallback.
    int needed = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (needed > 0) {
      std::u16string wide(static_cast<size_t>(needed), u'\0');
      if (MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), needed) == needed) return wide;
    }
  }
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) {
    uint8_t b = static_cast<uint8_t>(c);
    // 0x80 becomes U+20AC; an unused byte such as 0x81 keeps its own value.
    char16_t wide = (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80]) ? kCp1252High[b - 0x80] : b;
    out.push_back(wide);
  }
  return out;
}

std::string kern_Utf16ToAnsi(std::u16string_view text) {
  if (text.empty()) return std::string();
  if (text.size() < 0x7FFFFFFF) {
    int length = static_cast<int>(text.size());
    int needed = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed > 0) {
      std::string narrow(static_cast<size_t>(needed), '\0');
      if (WideCharToMultiByte(CP_ACP, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr) == needed) {
        return narrow;
      }
    }
  }
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    char narrow = '?';
    // U+0080 fails this test because byte 0x80 already stands for U+20AC, so it ends as '?'.
    // U+0081 passes, as its byte is unused. NUL passes too and so can't match the zero entries in
    // the search below.
    if (c <= 0xFF && !(c >= 0x80 && c <= 0x9F && kCp1252High[c - 0x80])) {
      narrow = static_cast<char>(c);
    } else {
      for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == c) narrow = static_cast<char>(0x80 + i);
      }
    }
    out.push_back(narrow);
  }
  return out;
}

size_t kern_WLen(const WCHAR* text) {
  size_t n = 0;
  if (text) {
    while (text[n]) ++n;
  }
  return n;
}

std::u16string_view kern_WView(const WCHAR* text) { return text ? std::u16string_view(text, kern_WLen(text)) : std::u16string_view(); }

WCHAR kern_WUpper(WCHAR c) {
  if (c >= u'a' && c <= u'z') return static_cast<WCHAR>(c - 32);
  // Latin-1 small letters but the division sign; the y with diaeresis folds to U+0178.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<WCHAR>(c - 32);
  if (c == 0xFF) return 0x178;
  return c;
}

bool kern_WEqualNoCase(std::u16string_view a, std::u16string_view b) {
  // Folding maps one unit to one unit, so texts of different length can't be equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (kern_WUpper(a[i]) != kern_WUpper(b[i])) return false;
  }
  return true;
}

bool kern_WCopyOut(std::u16string_view text, WCHAR* out, size_t outChars) {
  // Nothing is written when the text and its NUL don't both fit.
  if (!out || outChars < text.size() + 1) return false;
  for (size_t i = 0; i < text.size(); ++i) out[i] = text[i];
  out[text.size()] = 0;
  return true;
}

uint64_t kern_FileTimeToTicks(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME kern_TicksToFileTime(uint64_t ticks) {
  FILETIME out;
  out.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  out.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return out;
}

uint64_t kern_UnixToTicks(int64_t seconds, int64_t nanoseconds) {
  // This is -11644473600, the Unix time of 1601-01-01. The clamp must come before the cast below,
  // or an earlier time would wrap to a huge tick count.
  constexpr int64_t kEarliest = -static_cast<int64_t>(kern_kUnixEpochTicks / kern_kTicksPerSecond);
  if (seconds < kEarliest) return 0;
  return static_cast<uint64_t>(seconds - kEarliest) * kern_kTicksPerSecond + static_cast<uint64_t>(nanoseconds / 100);
}

void kern_TicksToUnix(uint64_t ticks, int64_t* seconds, int64_t* nanoseconds) {
  // The remainder is not negative, so seconds round down: one tick before 1970 gives -1 second and
  // 999999900 nanoseconds.
  int64_t whole = static_cast<int64_t>(ticks / kern_kTicksPerSecond);
  *seconds = whole - static_cast<int64_t>(kern_kUnixEpochTicks / kern_kTicksPerSecond);
  *nanoseconds = static_cast<int64_t>(ticks % kern_kTicksPerSecond) * 100;
}
