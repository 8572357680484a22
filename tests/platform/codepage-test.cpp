// Code pages: round trips for 1252, the double-byte pages and UTF-8, with
// the system's rules on -1 counts, size queries, short buffers, default
// characters and lead bytes, and the ANSI code page as a machine setting.
#include <string>
#include <vector>

#include "machine-fixture.h"

namespace {

// Pins down how the platform converts between code pages and UTF-16. Tables of cases run through
// ToWide and ToBytes, which ask for the size first and then convert into a buffer of exactly that
// size, while the tests on counts, short buffers and errors call the conversion functions
// directly. The ANSI code page is shared machine state: one test changes it and resets it at its
// end.
class CodePage : public MachineTest {};

// The byte count is passed explicitly, so the result holds no terminator. A size query that
// answers 0 gives an empty string and skips the second call.
std::u16string ToWide(UINT cp, const std::string& bytes, DWORD flags = 0) {
  int need = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(need), u'#');
  if (need > 0) {
    EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), need), need);
  }
  return out;
}

// Both calls get the same default character and flag, since a replacement can change the length
// and UTF-8 refuses either pointer.
std::string ToBytes(UINT cp, const std::u16string& text, BOOL* usedDefault = nullptr, const char* defaultChar = nullptr) {
  int need = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, defaultChar, usedDefault);
  std::string out(static_cast<size_t>(need), '#');
  if (need > 0) {
    EXPECT_EQ(WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), need, defaultChar,
                                  usedDefault),
              need);
  }
  return out;
}

struct RoundTrip {
  UINT cp;
  const char* bytes;
  const char16_t* text;
};

// Each pair must convert exactly in both directions, so only bytes with a one-to-one mapping
// belong here. In 1252, for example, 0x80 becomes U+20AC and goes back to 0x80.
const RoundTrip kRoundTrips[] = {
    {1252, "Caf\xE9 \x80 \x9F \x93q\x94", u"Caf\u00E9 \u20AC \u0178 \u201Cq\u201D"},
    {1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},  // the five undefined bytes
    {932, "\x93\xFA\x96\x7B\x8C\xEA", u"\u65E5\u672C\u8A9E"},            // a double-byte text
    {932, "A\xB1Z\x5C", u"A\uFF71Z\\"},                                     // half-width katakana, backslash
    {932, "\x82\xA0\x81\x40", u"\u3042\u3000"},
    {932, "\x80\xA0\xFD\xFF", u"\u0080\uF8F0\uF8F1\uF8F3"},  // single bytes outside the character set
    {936, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
    {949, "\xC7\xD1\xB1\xB9", u"\uD55C\uAD6D"},
    {950, "\xA4\xA4\xA4\xE5", u"\u4E2D\u6587"},
    {437, "\x82\xE1", u"\u00E9\u00DF"},
    {CP_UTF8, "h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", u"h\u00E9 \u20AC \U0001F600"},
};

TEST_F(CodePage, RoundTrips) {
  for (const RoundTrip& c : kRoundTrips) {
    SCOPED_TRACE(c.cp);
    EXPECT_EQ(ToWide(c.cp, c.bytes), std::u16string(c.text));
    // Starts as TRUE, so the check below proves that the call cleared it.
    BOOL used = TRUE;
    EXPECT_EQ(ToBytes(c.cp, c.text, c.cp == CP_UTF8 ? nullptr : &used), std::string(c.bytes));
    if (c.cp != CP_UTF8) {
      EXPECT_FALSE(used);
    }
  }
}

TEST_F(CodePage, MinusOneCountsTakeTheNulAlong) {
  WCHAR wide[16];
  // The fill shows how far a call wrote: three elements change below and the fourth keeps its '#'.
  for (WCHAR& ch : wide) ch = u'#';
  // The literal is split because "\xFAa" would be read as one longer hex escape.
  EXPECT_EQ(MultiByteToWideChar(932, 0, "\x93\xFA" "a", -1, wide, 16), 3);
  EXPECT_EQ(wide[0], u'\u65E5');
  EXPECT_EQ(wide[1], u'a');
  EXPECT_EQ(wide[2], 0);
  EXPECT_EQ(wide[3], u'#');
  // An explicit count adds no NUL.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 2, wide, 16), 2);
  EXPECT_EQ(wide[2], 0);  // left from before

  char bytes[16];
  // Two bytes for the kanji, one for x and one for the NUL.
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u65E5x", -1, bytes, 16, nullptr, nullptr), 4);
  EXPECT_EQ(std::string(bytes, 4), std::string("\x93\xFAx\0", 4));
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", -1, nullptr, 0, nullptr, nullptr), 3);
}

struct ShortCase {
  UINT cp;
  const char16_t* text;
  int size;  // a buffer one short of what the text needs
};

const ShortCase kShortCases[] = {
    {1252, u"abcd", 3},
    {932, u"\u65E5\u672C", 3},  // the second double-byte character does not fit whole
    {CP_UTF8, u"a\u20AC", 3},
};

TEST_F(CodePage, SizeQueryAndShortBuffers) {
  for (const ShortCase& c : kShortCases) {
    SCOPED_TRACE(c.cp);
    int need = WideCharToMultiByte(c.cp, 0, c.text, -1, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(need, c.size + 2);  // one short of the text, plus its NUL
    // Four spare elements past the needed size, so a write beyond the stated size would show up.
    std::vector<char> bytes(static_cast<size_t>(need) + 4, '#');
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(c.cp, 0, c.text, lstrlenW(c.text), bytes.data(), c.size, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Only the part from the stated size on must be untouched. What a failed call leaves inside
    // the buffer is not checked.
    for (size_t i = static_cast<size_t>(c.size); i < bytes.size(); ++i) EXPECT_EQ(bytes[i], '#') << i;

    std::string encoded = ToBytes(c.cp, c.text);
    std::vector<WCHAR> wide(8, u'#');
    int chars = lstrlenW(c.text);
    EXPECT_EQ(MultiByteToWideChar(c.cp, 0, encoded.data(), static_cast<int>(encoded.size()), nullptr, 0), chars);
    SetLastError(0);
    // One element short again: u"abcd" needs four, so three are offered.
    EXPECT_EQ(MultiByteToWideChar(c.cp, 0, encoded.data(), static_cast<int>(encoded.size()), wide.data(), chars - 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    for (size_t i = static_cast<size_t>(chars - 1); i < wide.size(); ++i) EXPECT_EQ(wide[i], u'#') << i;
  }
}

TEST_F(CodePage, UnmappableCharactersTakeTheDefault) {
  BOOL used = FALSE;
  EXPECT_EQ(ToBytes(1252, u"a\u4E00b", &used), "a?b");
  EXPECT_TRUE(used);
  used = FALSE;
  // The accented letter has no place in 932 and becomes '?', while the kanji beside it keeps its
  // two bytes.
  EXPECT_EQ(ToBytes(932, u"\u00E9\u65E5", &used), "?\x93\xFA");
  EXPECT_TRUE(used);
  EXPECT_EQ(ToBytes(1252, u"x\u0101", nullptr, "*"), "x*");
  EXPECT_EQ(ToBytes(1252, u"\U0001F600", &used), "?");  // one default for a surrogate pair
}

struct InvalidCase {
  UINT cp;
  const char* bytes;
  const char16_t* lenient;  // without MB_ERR_INVALID_CHARS
};

// A broken sequence costs only its own bytes, and decoding resumes at the next one: after 0x81 the
// space and z survive. The truncated E2 82 gives one U+FFFD, but C0 AF gives one for each byte.
const InvalidCase kInvalidCases[] = {
    {932, "a\x93", u"a\u30FB"},           // a lead byte without its trail byte
    {932, "\x81\x20z", u"\u30FB z"},      // a lead byte before a byte that cannot trail
    {CP_UTF8, "a\xC3", u"a\uFFFD"},
    {CP_UTF8, "\xE2\x82z", u"\uFFFDz"},
    {CP_UTF8, "\xC0\xAF", u"\uFFFD\uFFFD"},  // overlong
    {CP_UTF8, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
};

TEST_F(CodePage, InvalidBytes) {
  for (const InvalidCase& c : kInvalidCases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(ToWide(c.cp, c.bytes), std::u16string(c.lenient));
    WCHAR out[8];
    SetLastError(0);
    // Eight elements hold any of these texts with its NUL, so the failure comes from the flag and
    // not from the size.
    EXPECT_EQ(MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, c.bytes, -1, out, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  }
  // A lone surrogate: U+FFFD, or a failure on request.
  EXPECT_EQ(ToBytes(CP_UTF8, std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
  char out[8];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xDC00", 1, out, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST_F(CodePage, InvalidParameters) {
  WCHAR wide[4];
  char bytes[4];
  BOOL used;
  struct Call {
    const char* what;
    int result;
  };
  // The calls run while the array is being built, so the last error of a single row is gone by the
  // time the loop runs. The error code is therefore checked on a separate call below.
  const Call kCalls[] = {
      {"unknown page", MultiByteToWideChar(12345, 0, "a", 1, wide, 4)},
      {"mac page", MultiByteToWideChar(CP_MACCP, 0, "a", 1, wide, 4)},
      {"null source", MultiByteToWideChar(1252, 0, nullptr, 1, wide, 4)},
      {"zero count", MultiByteToWideChar(1252, 0, "a", 0, wide, 4)},
      {"count below -1", MultiByteToWideChar(1252, 0, "a", -2, wide, 4)},
      {"null buffer with size", MultiByteToWideChar(1252, 0, "a", 1, nullptr, 4)},
      {"negative size", WideCharToMultiByte(1252, 0, u"a", 1, bytes, -1, nullptr, nullptr)},
      {"utf-8 default char", WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 4, "?", nullptr)},
      {"utf-8 used flag", WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 4, nullptr, &used)},
  };
  for (const Call& call : kCalls) {
    EXPECT_EQ(call.result, 0) << call.what;
  }
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(777, 0, u"a", 1, bytes, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

struct LeadCase {
  UINT cp;
  BYTE byte;
  BOOL lead;
};

// Probes the edges of the lead byte ranges: in 932 they are 0x81 to 0x9F and 0xE0 to 0xFC, so 0xA0
// and 0xFD are not leads. A UTF-8 first byte such as 0xC3 does not count as a double-byte lead.
constexpr LeadCase kLeadCases[] = {
    {932, 0x81, TRUE},  {932, 0x9F, TRUE},  {932, 0xA0, FALSE}, {932, 0xB1, FALSE}, {932, 0xDF, FALSE},
    {932, 0xE0, TRUE},  {932, 0xFC, TRUE},  {932, 0xFD, FALSE}, {932, 0x41, FALSE}, {932, 0x80, FALSE},
    {936, 0x81, TRUE},  {936, 0xFE, TRUE},  {936, 0xFF, FALSE}, {950, 0xA4, TRUE},  {949, 0x80, FALSE},
    {1252, 0x81, FALSE}, {CP_UTF8, 0xC3, FALSE},
};

TEST_F(CodePage, LeadBytesAndPageFacts) {
  for (const LeadCase& c : kLeadCases) {
    EXPECT_EQ(IsDBCSLeadByteEx(c.cp, c.byte), c.lead) << c.cp << " " << int(c.byte);
  }
  CPINFO info{};
  ASSERT_TRUE(GetCPInfo(932, &info));
  EXPECT_EQ(info.MaxCharSize, 2u);
  EXPECT_EQ(info.DefaultChar[0], '?');
  // Pairs of first and last lead byte; the remaining elements are zero, which ends the list.
  const BYTE kRanges932[MAX_LEADBYTES] = {0x81, 0x9F, 0xE0, 0xFC};
  for (int i = 0; i < MAX_LEADBYTES; ++i) EXPECT_EQ(info.LeadByte[i], kRanges932[i]) << i;
  ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
  EXPECT_EQ(info.MaxCharSize, 1u);
  EXPECT_EQ(info.LeadByte[0], 0);
  ASSERT_TRUE(GetCPInfo(CP_UTF8, &info));
  EXPECT_EQ(info.MaxCharSize, 4u);
  EXPECT_FALSE(GetCPInfo(999, &info));
  EXPECT_TRUE(IsValidCodePage(932));
  EXPECT_TRUE(IsValidCodePage(CP_UTF8));
  // CP_ACP is an alias that GetCPInfo resolves, not a page number, so it is not valid here.
  EXPECT_FALSE(IsValidCodePage(CP_ACP));
  EXPECT_FALSE(IsValidCodePage(1250));
}

TEST_F(CodePage, AnsiCodePageIsAMachineSetting) {
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 437u);
  EXPECT_FALSE(IsDBCSLeadByte(0x93));
  EXPECT_EQ(ToBytes(CP_ACP, u"\u65E5"), "?");

  // One call moves the ANSI and the OEM page together, and CP_ACP and CP_THREAD_ACP follow.
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(GetOEMCP(), 932u);
  EXPECT_TRUE(IsDBCSLeadByte(0x93));
  EXPECT_EQ(ToBytes(CP_ACP, u"\u65E5"), "\x93\xFA");
  EXPECT_EQ(ToWide(CP_THREAD_ACP, "\x93\xFA"), u"\u65E5");
  const char text[] = "\x93\xFA" "a";
  // The lead and trail bytes at 0 and 1 are one step in either direction, and at the NUL at index
  // 3 CharNextA stays put.
  EXPECT_EQ(CharNextA(text), text + 2);
  EXPECT_EQ(CharPrevA(text, text + 2), text);
  EXPECT_EQ(CharNextA(text + 3), text + 3);

  // A refused page leaves the setting at 932.
  EXPECT_FALSE(plat_SetAnsiCodePage(1250));
  EXPECT_EQ(GetACP(), 932u);
  plat_ResetMachineFacts();
  EXPECT_EQ(GetACP(), 1252u);
}

TEST_F(CodePage, HostUtf8Helpers) {
  char out[16];
  // One, two and four bytes. Unlike the system's conversion with a count of -1, the answer leaves
  // out the NUL.
  EXPECT_EQ(plat_WideToUtf8(u"a\u00E9\U0001F600", -1, nullptr, 0), 7);
  EXPECT_EQ(plat_WideToUtf8(u"a\u00E9\U0001F600", -1, out, 16), 7);
  EXPECT_STREQ(out, "a\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(plat_WideToUtf8(u"abc", 2, out, 16), 2);
  EXPECT_STREQ(out, "ab");
  // "abc" needs four bytes with its NUL. With three the helper answers -1 and leaves an empty
  // string, not a cut one.
  EXPECT_EQ(plat_WideToUtf8(u"abc", -1, out, 3), -1);
  EXPECT_STREQ(out, "");
  WCHAR wide[8];
  EXPECT_EQ(plat_Utf8ToWide("\xC3\xA9z", -1, wide, 8), 2);
  EXPECT_EQ(std::u16string(wide), u"\u00E9z");
  EXPECT_EQ(plat_Utf8ToWide("abc", -1, wide, 3), -1);
}

}  // namespace
