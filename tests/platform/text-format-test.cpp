// The system's printf family: sizes are the system's (h 16 bits, l 32 bits
// on every word size), flags and widths, the 1024-character limit, and the
// bounded form's truncation.
#include <string>

#include "machine-fixture.h"

namespace {

// The narrow conversions go through the ANSI code page: a fixed machine.
class TextFormat : public MachineTest {};

// Also checks that the returned count equals the length written. The buffer is larger than the
// 1024 characters the system form can write, so no format can overrun it.
std::u16string FormatOne(const char16_t* format, int value) {
  WCHAR out[1100];
  // The int is passed even for %ld and %lx, which works because l means 32 bits here whatever the
  // size of the compiler's long.
  int n = wsprintfW(out, format, value);
  EXPECT_EQ(n, lstrlenW(out));
  return out;
}

struct IntCase {
  const char16_t* format;
  int value;
  const char16_t* expected;
};

// With h only the low 16 bits count: 0x12345 becomes 0x2345, which is 9029. The width includes the
// sign, and a minus flag overrides the zero flag. An unknown conversion such as %y prints its
// letter and takes no argument, so the %d after it still gets 3.
constexpr IntCase kIntCases[] = {
    {u"%04x", 0x1F, u"001f"},
    {u"%08lX", 0xABCDEF, u"00ABCDEF"},
    {u"%02d", 7, u"07"},
    {u"%02d", 123, u"123"},
    {u"%hd", 0xFFFF, u"-1"},
    {u"%hu", 0x12345, u"9029"},
    {u"%hx", 0x12345, u"2345"},
    {u"[%-5d]", 42, u"[42   ]"},
    {u"[%5d]", 42, u"[   42]"},
    {u"%05d", -42, u"-0042"},
    {u"[%-05d]", 7, u"[7    ]"},
    {u"%ld", static_cast<int>(0xFFFFFFFFu), u"-1"},
    {u"%lu", static_cast<int>(0xFFFFFFFFu), u"4294967295"},
    {u"%u", -1, u"4294967295"},
    {u"%lx", -1, u"ffffffff"},
    {u"%X", 0xBEEF, u"BEEF"},
    {u"%i", -2147483647 - 1, u"-2147483648"},
    {u"%d", 0, u"0"},
    {u"%#x", 255, u"0xff"},
    {u"%.3d", 5, u"005"},
    {u"%c", 'A', u"A"},
    {u"%c", 0x3042, u"\u3042"},
    {u"100%% %d", 1, u"100% 1"},
    {u"%y%d", 3, u"y3"},
};

TEST_F(TextFormat, IntegerConversionsFollowTheSystemSizes) {
  for (const IntCase& c : kIntCases) {
    EXPECT_EQ(FormatOne(c.format, c.value), std::u16string(c.expected)) << std::string(c.format, c.format + lstrlenW(c.format));
  }
}

TEST_F(TextFormat, LongArgumentsAreThirtyTwoBitsOnEveryWordSize) {
  WCHAR out[64];
  DWORD dword = 0xFFFFFFFFu;
  LONG negative = -5;
  // The count leaves out the NUL: 2 + 10 + 8 + 2 characters and three bars make 25.
  EXPECT_EQ(wsprintfW(out, u"%ld|%lu|%lX|%ld", dword, dword, dword, negative), 25);
  EXPECT_EQ(std::u16string(out), u"-1|4294967295|FFFFFFFF|-5");
  EXPECT_EQ(wsprintfW(out, u"%I64d|%llx", -1234567890123ll, 0x1122334455667788ull), 31);
  EXPECT_EQ(std::u16string(out), u"-1234567890123|1122334455667788");
}

// The argument's pointer type must fit the conversion, as a variadic call does not check it; hence
// the two fields.
struct StringCase {
  const char16_t* format;
  const char16_t* wide;
  const char* narrow;  // when set, passed instead of wide
  const char16_t* expected;
};

// In a wide format %hs and %S take narrow text, and byte E9 becomes U+00E9 through the ANSI code
// page. A null pointer prints as (null).
constexpr StringCase kStringCases[] = {
    {u"<%s>", u"abc", nullptr, u"<abc>"},
    {u"<%s>", nullptr, nullptr, u"<(null)>"},
    {u"<%-6s>", u"abc", nullptr, u"<abc   >"},
    {u"<%6s>", u"abc", nullptr, u"<   abc>"},
    {u"<%.2s>", u"abc", nullptr, u"<ab>"},
    {u"<%ls>", u"wide", nullptr, u"<wide>"},
    {u"<%hs>", nullptr, "narrow", u"<narrow>"},
    {u"<%S>", nullptr, "Caf\xE9", u"<Caf\u00E9>"},
};

TEST_F(TextFormat, StringConversions) {
  for (const StringCase& c : kStringCases) {
    WCHAR out[64];
    if (c.narrow) {
      wsprintfW(out, c.format, c.narrow);
    } else {
      wsprintfW(out, c.format, c.wide);
    }
    EXPECT_EQ(std::u16string(out), std::u16string(c.expected));
  }
}

TEST_F(TextFormat, StarTakesWidthAndPrecisionFromTheArguments) {
  WCHAR out[64];
  // A star takes its number just before the value it applies to: 4 then 7, 3 then 1, 2 then "xyz".
  wsprintfW(out, u"[%*d][%-*d][%.*s]", 4, 7, 3, 1, 2, u"xyz");
  EXPECT_EQ(std::u16string(out), u"[   7][1  ][xy]");
}

TEST_F(TextFormat, SystemFormStopsAt1023Characters) {
  std::u16string longText(1500, u'x');
  std::u16string out(1500, u'#');
  int n = wsprintfW(out.data(), u"%s", longText.c_str());
  // 1023 characters and the NUL at index 1023 fill the 1024 places; the rest of the text is
  // dropped.
  EXPECT_EQ(n, 1023);
  EXPECT_EQ(out[1022], u'x');
  EXPECT_EQ(out[1023], u'\0');
  EXPECT_EQ(out[1024], u'#');  // nothing past the system's limit
}

TEST_F(TextFormat, BoundedFormNeverWritesPastItsBuffer) {
  struct Case {
    size_t count;
    int result;
    const char16_t* text;
  };
  // The text has 9 characters and needs 10 places. When cut it is still terminated, but the result
  // is -1, not the length needed.
  constexpr Case kCases[] = {
      {16, 9, u"ab-12-cde"},
      {10, 9, u"ab-12-cde"},  // exactly fits with its NUL
      {9, -1, u"ab-12-cd"},   // the NUL takes the last place
      {4, -1, u"ab-"},
      {1, -1, u""},
  };
  for (const Case& c : kCases) {
    WCHAR out[20];
    for (WCHAR& ch : out) ch = u'#';
    EXPECT_EQ(plat_snwprintf(out, c.count, u"%s-%d-%s", u"ab", 12, u"cde"), c.result) << c.count;
    EXPECT_EQ(std::u16string(out), std::u16string(c.text));
    // The mark just past the bound must survive, so each count has to stay below the array's 20.
    EXPECT_EQ(out[c.count], u'#');
  }
  // A null buffer of size 0 also gives -1, so this call cannot be used to measure a text.
  EXPECT_EQ(plat_snwprintf(nullptr, 0, u"%d", 1), -1);
}

TEST_F(TextFormat, AnsiForms) {
  char out[64];
  // In the narrow form %ls goes the other way, from UTF-16 to the ANSI code page; U+00E9 becomes
  // one byte, which makes the count 16.
  EXPECT_EQ(wsprintfA(out, "%s=%04X %ls %hd %c", "key", 0x2a, u"w\u00E9", 0xFFFF, 'z'), 16);
  EXPECT_STREQ(out, "key=002A w\xE9 -1 z");
  EXPECT_EQ(wsprintfA(out, "%s", static_cast<const char*>(nullptr)), 6);
  EXPECT_STREQ(out, "(null)");
}

}  // namespace
