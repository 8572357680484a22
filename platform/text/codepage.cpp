// MultiByteToWideChar / WideCharToMultiByte and the code-page facts, with
// the system's rules: a count of -1 takes the NUL along, a buffer size of 0
// asks for the size, a short buffer fails with ERROR_INSUFFICIENT_BUFFER
// (never written past), and the ANSI code page is a machine setting.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "codepage-tables.h"
#include "platform/codepage.h"
#include "platform/machine.h"

namespace {

// Converts text between byte code pages and UTF-16 and answers questions about the pages. A
// conversion resolves aliases such as CP_ACP to a number, then runs the UTF-8 loop or a loop over
// the tables from cptab::Find. The loops write through Output, which counts, stores or flags
// overflow, and local_Finish turns that into the return value and last error. The ANSI page is
// shared by all callers in one atomic, set up on first use. The two plat_ converters at the end
// run the UTF-8 loops twice, to measure and then to write.
constexpr UINT kDefaultAcp = 1252;
// The pages that may become the ANSI page. UTF-8 is not among them, so neither DRV_ACP nor
// plat_SetAnsiCodePage can select it.
constexpr UINT kAnsiPages[] = {1252, 932, 936, 949, 950};

// 0 means not chosen yet; local_Acp replaces it before the page is read.
std::atomic<UINT> g_acp{0};
std::once_flag g_acpOnce;

bool local_IsAnsiPage(UINT number) {
  for (UINT page : kAnsiPages) {
    if (page == number) return true;
  }
  return false;
}

// Chooses the start page on the first call and afterwards just loads it. DRV_ACP=932 gives 932 if
// its tables can be built; text that is no number parses as 0, which is not in the list, so 1252
// stays.
UINT local_Acp() {
  std::call_once(g_acpOnce, [] {
    UINT start = kDefaultAcp;
    if (const char* env = getenv("DRV_ACP")) {
      UINT wanted = static_cast<UINT>(strtoul(env, nullptr, 10));
      if (local_IsAnsiPage(wanted) && cptab::Find(wanted)) start = wanted;
    }
    UINT expected = 0;
    // Replaces only the initial 0, so a page that is already stored survives the setup.
    g_acp.compare_exchange_strong(expected, start);
  });
  return g_acp.load();
}

// A machine reset returns the ANSI code page to 1252, whatever DRV_ACP said.
void local_ResetAcp() {
  // Finishes the one-time setup first, so that the store below comes after it.
  local_Acp();
  g_acp.store(kDefaultAcp);
}

// Registers the hook during static initialization; the comma expression only supplies a value for
// the constant.
[[maybe_unused]] const bool g_resetHooked = (plat_AddResetHook(local_ResetAcp), true);

// Only 1252 has a separate OEM page; the double-byte pages serve as both.
UINT local_Oem() {
  UINT acp = local_Acp();
  return acp == 1252 ? 437u : acp;
}

// A code-page argument resolved: the page's number (CP_UTF8 stays as it is).
UINT local_Resolve(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP:
      return local_Acp();
    case CP_OEMCP:
      return local_Oem();
    default:
      return codePage;
  }
}

// Counted output that fails instead of overrunning; capacity 0 only counts.
template <typename Unit>
struct Output {
  Unit* dest;
  size_t capacity;
  // Units written, or units needed when capacity is 0.
  size_t count = 0;
  // Once this is set the conversion loops stop. Going on could let a later single unit fit where a
  // group did not, leaving a hole in the text.
  bool overflow = false;

  void Put(Unit unit) {
    if (capacity != 0) {
      if (count >= capacity) {
        overflow = true;
        return;
      }
      dest[count] = unit;
    }
    ++count;
  }
  // Puts a group of units whole or not at all.
  void PutGroup(const Unit* units, size_t n) {
    // With capacity 3 and count 2, a group of 2 would need 4 and is refused, so no half surrogate
    // pair or cut UTF-8 sequence is stored.
    if (capacity != 0 && count + n > capacity) {
      overflow = true;
      return;
    }
    for (size_t i = 0; i < n; ++i) Put(units[i]);
  }
};

// Both failures return 0, so callers tell them apart by the last error.
int local_Finish(bool overflow, size_t count) {
  if (overflow) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (count > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return static_cast<int>(count);
}

// UTF-8 bytes to UTF-16; false on an invalid sequence when strict.
bool local_DecodeUtf8(const uint8_t* in, size_t len, bool strict, Output<WCHAR>& out) {
  size_t i = 0;
  // An overflow ends the loop with true, so broken bytes after that point go unreported even when
  // strict.
  while (i < len && !out.overflow) {
    int32_t cp;
    // A broken sequence also reports the bytes it took, which is what moves the loop past it.
    i += cptab::Utf8Decode(in + i, len - i, &cp);
    if (cp < 0) {
      if (strict) return false;
      out.Put(0xFFFD);
    } else if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600: the upper ten bits 0x3D give 0xD83D, the lower ten 0x200
      // give 0xDE00.
      WCHAR pair[2] = {static_cast<WCHAR>(0xD800 + ((cp - 0x10000) >> 10)),
                       static_cast<WCHAR>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
      out.PutGroup(pair, 2);
    } else {
      out.Put(static_cast<WCHAR>(cp));
    }
  }
  return true;
}

// UTF-16 to UTF-8; false on a lone surrogate when strict.
bool local_EncodeUtf8(const WCHAR* in, size_t len, bool strict, Output<char>& out) {
  for (size_t i = 0; i < len && !out.overflow; ++i) {
    uint32_t cp = in[i];
    // The bound is tested before the next unit is read; a high surrogate at the very end counts as
    // lone.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < len && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00u);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (strict) return false;
      cp = 0xFFFD;
    }
    uint8_t bytes[4];
    size_t n = cptab::Utf8Encode(cp, bytes);
    out.PutGroup(reinterpret_cast<const char*>(bytes), n);
  }
  return true;
}

// Bytes of a table page to UTF-16; false on an undefined sequence when strict.
// A lead byte takes the next byte along when that can be a trail byte
// (0x40 and up); otherwise it stands alone as a broken character.
bool local_DecodePage(const cptab::CodePage& page, const uint8_t* in, size_t len, bool strict, Output<WCHAR>& out) {
  for (size_t i = 0; i < len && !out.overflow;) {
    uint8_t b = in[i];
    uint16_t ch;
    if (page.maxCharSize == 2 && cptab::IsLead(page, b)) {
      // For a lead byte followed by 0x20 only the lead is consumed as broken; the 0x20 is decoded
      // by itself in the next round.
      if (i + 1 < len && in[i + 1] >= 0x40) {
        ch = page.dual[(b << 8) | in[i + 1]];
        i += 2;
      } else {
        ch = cptab::kNoChar;
        i += 1;
      }
    } else {
      ch = page.single[b];
      i += 1;
    }
    // Covers both an undefined table entry and a lead byte left without a trail.
    if (ch == cptab::kNoChar) {
      if (strict) return false;
      ch = page.unicodeDefault;
    }
    out.Put(static_cast<WCHAR>(ch));
  }
  return true;
}

}  // namespace

// Returns the units written, or the units needed when destChars is 0. A strict failure can leave
// what was converted before the broken sequence in dest.
PLATAPI int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, LPWSTR dest,
                                int destChars) {
  UINT number = local_Resolve(codePage);
  // Past the check below a null page can only mean UTF-8, as unknown numbers are refused there.
  const cptab::CodePage* page = number == CP_UTF8 ? nullptr : cptab::Find(number);
  if ((number != CP_UTF8 && !page) || !source || sourceBytes == 0 || sourceBytes < -1 || destChars < 0 ||
      (!dest && destChars > 0) || (dest && static_cast<const void*>(dest) == static_cast<const void*>(source))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1, "ab" has length 3 and the result ends in a NUL; with an explicit count no NUL is
  // added.
  size_t len = sourceBytes < 0 ? strlen(source) + 1 : static_cast<size_t>(sourceBytes);
  const uint8_t* in = reinterpret_cast<const uint8_t*>(source);
  bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
  Output<WCHAR> out{dest, static_cast<size_t>(destChars)};
  bool valid = page ? local_DecodePage(*page, in, len, strict, out) : local_DecodeUtf8(in, len, strict, out);
  if (!valid) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return local_Finish(out.overflow, out.count);
}

// Mirrors MultiByteToWideChar, but on a table page a missing character is replaced by the default
// and reported through usedDefault instead of failing.
PLATAPI int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceChars, LPSTR dest,
                                int destBytes, LPCSTR defaultChar, LPBOOL usedDefault) {
  UINT number = local_Resolve(codePage);
  const cptab::CodePage* page = number == CP_UTF8 ? nullptr : cptab::Find(number);
  if ((number != CP_UTF8 && !page) || !source || sourceChars == 0 || sourceChars < -1 || destBytes < 0 ||
      (!dest && destBytes > 0) || (dest && static_cast<const void*>(dest) == static_cast<const void*>(source)) ||
      (number == CP_UTF8 && (defaultChar || usedDefault))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t len = 0;
  if (sourceChars < 0) {
    while (source[len]) ++len;
    ++len;
  } else {
    len = static_cast<size_t>(sourceChars);
  }
  Output<char> out{dest, static_cast<size_t>(destBytes)};
  if (!page) {
    if (!local_EncodeUtf8(source, len, (flags & WC_ERR_INVALID_CHARS) != 0, out)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
    return local_Finish(out.overflow, out.count);
  }

  // The default character: the caller's first character (two bytes when it
  // is a double-byte one), else the page's "?".
  char fallback[2] = {'?', 0};
  size_t fallbackLength = 1;
  if (defaultChar && defaultChar[0]) {
    fallback[0] = defaultChar[0];
    // A lead byte with no second byte after it stays a one-byte default.
    if (page->maxCharSize == 2 && cptab::IsLead(*page, static_cast<uint8_t>(defaultChar[0])) && defaultChar[1]) {
      fallback[1] = defaultChar[1];
      fallbackLength = 2;
    }
  }
  BOOL used = FALSE;
  for (size_t i = 0; i < len && !out.overflow; ++i) {
    WCHAR ch = source[i];
    uint16_t code = page->encode[ch];
    // Entry 0 means no mapping except for U+0000, which really encodes to byte 0.
    if (code == 0 && ch != 0) {
      // A surrogate pair is one character the page lacks: one default for both.
      if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < len && source[i + 1] >= 0xDC00 && source[i + 1] <= 0xDFFF) ++i;
      out.PutGroup(fallback, fallbackLength);
      used = TRUE;
    } else if (code < 0x100) {
      out.Put(static_cast<char>(code));
    } else {
      // Code 0x8140 is stored as 0x81, then 0x40.
      char pair[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
      out.PutGroup(pair, 2);
    }
  }
  // Set even after an overflow; it then covers only the characters reached before the loop
  // stopped.
  if (usedDefault) *usedDefault = used;
  return local_Finish(out.overflow, out.count);
}

PLATAPI UINT GetACP(void) { return local_Acp(); }
PLATAPI UINT GetOEMCP(void) { return local_Oem(); }

// Switches the ANSI page for all later CP_ACP, CP_THREAD_ACP and CP_OEMCP calls. A refused number
// leaves the current page in place.
PLATAPI BOOL plat_SetAnsiCodePage(UINT codePage) {
  local_Acp();
  if (!local_IsAnsiPage(codePage) || !cptab::Find(codePage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  g_acp.store(codePage);
  return TRUE;
}

// On failure info is left untouched.
PLATAPI BOOL GetCPInfo(UINT codePage, LPCPINFO info) {
  UINT number = local_Resolve(codePage);
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (number == CP_UTF8) {
    *info = CPINFO{};
    info->MaxCharSize = 4;
    info->DefaultChar[0] = '?';
    return TRUE;
  }
  const cptab::CodePage* page = cptab::Find(number);
  if (!page) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *info = CPINFO{};
  info->MaxCharSize = page->maxCharSize;
  info->DefaultChar[0] = '?';
  // Ranges are first/last pairs ended by 0; the entries after these four stay zero from the reset
  // above.
  for (int i = 0; i < 4; ++i) info->LeadByte[i] = page->leadRanges[i];
  return TRUE;
}

// FALSE can mean either no lead byte or an unknown page; only the latter sets the last error.
PLATAPI BOOL IsDBCSLeadByteEx(UINT codePage, BYTE byte) {
  UINT number = local_Resolve(codePage);
  if (number == CP_UTF8) return FALSE;
  const cptab::CodePage* page = cptab::Find(number);
  if (!page) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return cptab::IsLead(*page, byte) ? TRUE : FALSE;
}

PLATAPI BOOL IsDBCSLeadByte(BYTE byte) { return IsDBCSLeadByteEx(CP_ACP, byte); }

// The aliases are refused although the converters accept them. A listed page whose tables cannot
// be built also counts as invalid.
PLATAPI BOOL IsValidCodePage(UINT codePage) {
  if (codePage == CP_UTF8) return TRUE;
  if (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_MACCP || codePage == CP_THREAD_ACP) return FALSE;
  return cptab::Find(codePage) ? TRUE : FALSE;
}

PLATAPI LPSTR CharNextA(LPCSTR current) {
  if (!current) return nullptr;
  if (*current == 0) return const_cast<LPSTR>(current);
  // A lead byte right before the NUL counts as one byte, so the step cannot jump over the
  // terminator.
  if (IsDBCSLeadByte(static_cast<BYTE>(*current)) && current[1] != 0) return const_cast<LPSTR>(current + 2);
  return const_cast<LPSTR>(current + 1);
}

PLATAPI LPSTR CharPrevA(LPCSTR start, LPCSTR current) {
  if (!start || !current) return const_cast<LPSTR>(current);
  if (current <= start) return const_cast<LPSTR>(start);
  // Lead bytes can also be trail bytes: walk from the start.
  LPCSTR p = start;
  for (;;) {
    LPCSTR next = CharNextA(p);
    // With a one-byte character at offset 0 and a double-byte one at 1, current at 3 returns
    // offset 1. An unmoved next means the string ended before current.
    if (next >= current || next == p) return const_cast<LPSTR>(p);
    p = next;
  }
}

// Returns the length without the NUL, which is also the size query's answer when out is null or
// outSize is not positive, or -1 if the text does not fit whole. A negative inLen means
// NUL-terminated; lone surrogates become U+FFFD.
PLATAPI int plat_WideToUtf8(const WCHAR* in, int inLen, char* out, int outSize) {
  // Leaves an empty string behind on the early returns below.
  if (out && outSize > 0) out[0] = 0;
  if (!in) return 0;
  size_t len = 0;
  if (inLen < 0) {
    while (in[len]) ++len;
  } else {
    len = static_cast<size_t>(inLen);
  }
  Output<char> counter{nullptr, 0};
  local_EncodeUtf8(in, len, false, counter);
  if (!out || outSize <= 0) return static_cast<int>(counter.count);
  // Three bytes of text need an outSize of at least 4, which keeps the final NUL in bounds.
  if (counter.count + 1 > static_cast<size_t>(outSize)) return -1;
  Output<char> writer{out, static_cast<size_t>(outSize)};
  local_EncodeUtf8(in, len, false, writer);
  out[writer.count] = 0;
  return static_cast<int>(writer.count);
}

// Works like plat_WideToUtf8 in the other direction. Sizes count UTF-16 units, so a character
// above U+FFFF takes two.
PLATAPI int plat_Utf8ToWide(const char* in, int inLen, WCHAR* out, int outSize) {
  if (out && outSize > 0) out[0] = 0;
  if (!in) return 0;
  size_t len = inLen < 0 ? strlen(in) : static_cast<size_t>(inLen);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(in);
  Output<WCHAR> counter{nullptr, 0};
  local_DecodeUtf8(bytes, len, false, counter);
  if (!out || outSize <= 0) return static_cast<int>(counter.count);
  if (counter.count + 1 > static_cast<size_t>(outSize)) return -1;
  Output<WCHAR> writer{out, static_cast<size_t>(outSize)};
  local_DecodeUtf8(bytes, len, false, writer);
  out[writer.count] = 0;
  return static_cast<int>(writer.count);
}
