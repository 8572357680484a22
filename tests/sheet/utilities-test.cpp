// The UI utilities: resource texts and message boxes, the right-to-left
// layout, numbers, the input-character check, units, the identifier
// tables, text helpers and file-system probes.
#include <cstring>
#include <string>

#include "common/module.h"
#include "common/stp.h"
#include "platform/testing.h"
#include "sheet-fixture.h"
#include "ui-utils.h"

namespace {

using UtilitiesTest = SheetTest;

// Takes over a text the utilities allocated: it copies the characters and then frees the block
// with GlobalFree, so the caller's pointer is dead afterwards. A null pointer becomes "(null)",
// which makes a comparison fail with a readable message instead of building a string from null.
std::u16string local_Take(WCHAR* text) {
  std::u16string s = text ? text : u"(null)";
  if (text) GlobalFree(text);
  return s;
}

// ANSI bytes of a text in the current ANSI code page.
std::string local_Ansi(const char16_t* text) {
  // The conversion uses whatever ANSI page is current, so a test for another page must switch
  // first. A null result becomes an empty string, which the byte comparisons then report.
  char* bytes = ui_WideToMultiByte(text);
  std::string s = bytes ? bytes : "";
  if (bytes) GlobalFree(bytes);
  return s;
}

// Scope guard for the ANSI code page. The destructor also runs when an ASSERT leaves the test
// early, so later tests start from 1252. It sets 1252 rather than the page found before, so guards
// cannot be nested.
struct AnsiPage {
  // EXPECT rather than ASSERT, because ASSERT returns from the function and a constructor cannot
  // contain that.
  explicit AnsiPage(UINT page) { EXPECT_TRUE(plat_SetAnsiCodePage(page)); }
  ~AnsiPage() { plat_SetAnsiCodePage(1252); }
};

}  // namespace

TEST_F(UtilitiesTest, FormatDecimalAndNumber) {
  struct Row {
    WORD decimals;
    BOOL isSigned;
    WORD flags;
    LONG value;
    const char16_t* text;
  };
  // The value is an integer scaled by the decimals: -5 with two decimals gives "-0.05". Adding
  // 0x0100 to 0x0040 drops a fraction of zeros, so 300 gives "3" instead of "3.00", while -125
  // with one decimal stays "-12.5". Unsigned, -1 is read as 4294967295 and prints as
  // "429496729.5".
  const Row rows[] = {
      {2, TRUE, 0x0040, -5, u"-0.05"},   {2, TRUE, 0x0140, 300, u"3"},      {2, TRUE, 0x0040, 300, u"3.00"},
      {1, FALSE, 0x0040, 125, u"12.5"},  {1, TRUE, 0x0140, -125, u"-12.5"}, {3, FALSE, 0x0040, 7, u"0.007"},
      {1, FALSE, 0x0040, -1, u"429496729.5"}, {0, TRUE, 0x0040, -12, u"-12"},
  };
  for (const Row& r : rows) {
    WCHAR* out = nullptr;
    ASSERT_TRUE(ui_FormatDecimal(&out, r.decimals, r.isSigned, r.flags, r.value)) << r.value;
    EXPECT_EQ(local_Take(out), r.text) << r.value;
  }
  // Starts as a non-null junk address, so the null found afterwards shows that the failing call
  // itself resets the output.
  WCHAR* out = reinterpret_cast<WCHAR*>(1);
  EXPECT_FALSE(ui_FormatDecimal(&out, 2, TRUE, 0x0100, 5));  // without 0x0040
  EXPECT_EQ(out, nullptr);

  DdmValue v{};
  // The type argument must match the member that was filled. With one decimal -250 becomes
  // "-25.0", the trailing zero kept; with none it is "-250".
  v.i16 = -250;
  ASSERT_TRUE(ui_FormatNumber(&out, 1, TRUE, CMN_TYPE_SHORT, &v));
  EXPECT_EQ(local_Take(out), u"-25.0");
  ASSERT_TRUE(ui_FormatNumber(&out, 0, TRUE, CMN_TYPE_SHORT, &v));
  EXPECT_EQ(local_Take(out), u"-250");
  // A text type has no number to format and is refused.
  v.text = u"text";
  EXPECT_FALSE(ui_FormatNumber(&out, 0, FALSE, CMN_TYPE_WSTR, &v));
}

TEST_F(UtilitiesTest, ParseDecimalAcceptsSignAndTenDigitsAtMost) {
  struct Row {
    const char* text;
    BOOL ok;
    LONG value;
  };
  // Without a minus sign the limit is the unsigned one: 4294967295 is accepted and arrives as the
  // LONG -1 with the same bits, and one more fails. With a minus sign the limit is -2147483648. A
  // sign alone, a blank, a point or a letter refuses the whole text; nothing is parsed up to the
  // bad character.
  const Row rows[] = {
      {"+7", TRUE, 7},         {"-7", TRUE, -7},       {"0", TRUE, 0},          {"12a", FALSE, 0},
      {"", FALSE, 0},          {"-", FALSE, 0},        {"12345678901", FALSE, 0}, {"4294967295", TRUE, -1},
      {"4294967296", FALSE, 0}, {"-2147483648", TRUE, static_cast<LONG>(0x80000000u)},
      {"-2147483649", FALSE, 0}, {"+4294967295", TRUE, -1}, {" 1", FALSE, 0},     {"1.5", FALSE, 0},
  };
  for (const Row& r : rows) {
    // Compared only when the call succeeds, so these rows promise nothing about the output after a
    // refusal.
    LONG value = 99;
    EXPECT_EQ(ui_ParseDecimalA(r.text, &value), r.ok) << r.text;
    if (r.ok) {
      EXPECT_EQ(value, r.value) << r.text;
    }
  }
}

TEST_F(UtilitiesTest, PrepareNumberTextSkipsSignsAndPoints) {
  struct Row {
    WORD flags;
    WORD decimals;
    const char* text;
    BOOL ok;
    const char* out;
  };
  // For "-12", 0x0010 drops the sign, 0x0020 refuses the text and neither bit keeps the sign. With
  // 0x0040 the point is removed, so "12.5" becomes "125"; a second point or more decimals than
  // allowed is refused. 0x0200 lifts that limit, so "12.35" passes with one decimal as "1235". A
  // sign with no digit behind it fails.
  const Row rows[] = {
      {0x0011, 0, "-12", TRUE, "12"},      {0x0021, 0, "-12", FALSE, ""},    {0x0001, 0, "-12", TRUE, "-12"},
      {0x0040, 1, "12.5", TRUE, "125"},    {0x0040, 1, "1.2.5", FALSE, ""},  {0x0040, 1, "12.35", FALSE, ""},
      {0x0240, 1, "12.35", TRUE, "1235"},  {0x0051, 2, "+1.25", TRUE, "125"}, {0x0011, 0, "-", FALSE, ""},
  };
  for (const Row& r : rows) {
    char out[16] = {};
    // The length goes both ways: it enters as the length of the raw text and, on success, comes
    // back as that of the shortened text, such as 4 in and 3 out for "12.5".
    int length = static_cast<int>(strlen(r.text));
    EXPECT_EQ(ui_PrepareNumberText(r.flags, r.decimals, r.text, &length, out), r.ok) << r.text << " " << r.flags;
    if (r.ok) {
      EXPECT_STREQ(out, r.out) << r.text;
      EXPECT_EQ(length, static_cast<int>(strlen(r.out)));
    }
  }
}

TEST_F(UtilitiesTest, CodeRangesAreHexadecimalByteLists) {
  BYTE out[8] = {};
  // Returns the number of bytes parsed. Commas, blanks and tabs separate the values, and either
  // letter case is read.
  EXPECT_EQ(ui_ParseHexBytes(u"81,40, 9f,\tFC", out, 8), 4);
  EXPECT_EQ(out[0], 0x81);
  EXPECT_EQ(out[3], 0xFC);
  // Three refusals, each -1: a value above FF, a character that is no hexadecimal digit, and a
  // third value where the buffer holds two.
  EXPECT_EQ(ui_ParseHexBytes(u"100", out, 8), -1);
  EXPECT_EQ(ui_ParseHexBytes(u"2G", out, 8), -1);
  EXPECT_EQ(ui_ParseHexBytes(u"1,2,3", out, 2), -1);
  // A blank list is valid and gives 0, which callers must tell apart from the -1 of an error.
  EXPECT_EQ(ui_ParseHexBytes(u" ", out, 8), 0);

  // The id list ends with 0. The ranges of its entries are joined in one table in list order, as
  // pairs of first and last byte: 20 to 7E, then 30 to 39.
  const LONG ids[] = {39001, 39007, 0};
  BYTE* table = ui_LoadCodeRanges(ids);
  ASSERT_NE(table, nullptr);
  // Zero bytes follow the last pair and mark the end of the table, so the comparison covers them
  // too.
  const BYTE expected[] = {0x20, 0x7E, 0x30, 0x39, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(table, expected, sizeof expected), 0);
  GlobalFree(table);
  // No table comes back for 39006 or for a null list, so there is nothing to free here.
  const LONG bad[] = {39006, 0};
  EXPECT_EQ(ui_LoadCodeRanges(bad), nullptr);
  EXPECT_EQ(ui_LoadCodeRanges(nullptr), nullptr);
}

TEST_F(UtilitiesTest, InputTextAgainstTheRangesOfCodePage1252) {
  const LONG printable[] = {39001, 0};
  const LONG quotes[] = {39003, 0};
  const LONG digits[] = {9219, 0};
  const LONG nothing[] = {39005, 0};
  struct Row {
    const char* text;
    const LONG* singles;
    const LONG* excluded;
    WORD flags;
    BOOL ok;
  };
  // A null range list sets no limit, but 39005 refuses every single-byte character here.
  // Exclusions win over permitted ranges: the quotes are printable yet fail. 0x0100 refuses text
  // of blanks only, and 0x0200 admits the empty text. The number flags act before the range check:
  // under 0x0051 "-12.5" loses its sign and point and passes as digits, while under 0x0061 the
  // sign refuses it.
  const Row rows[] = {
      {"Report 1", printable, nullptr, 0, TRUE},   {"Report\x01", printable, nullptr, 0, FALSE},
      {"say \"hi\"", printable, quotes, 0, FALSE}, {"it's", printable, quotes, 0, FALSE},
      {"   ", printable, nullptr, 0x0100, FALSE},  {"   ", printable, nullptr, 0, TRUE},
      {"", printable, nullptr, 0, FALSE},          {"", printable, nullptr, 0x0200, TRUE},
      {"abc", nothing, nullptr, 0, FALSE},         {"\xE9t\xE9", nullptr, nullptr, 0, TRUE},
      {"-12.5", digits, nullptr, 0x0051, TRUE},    {"-12.5", digits, nullptr, 0x0061, FALSE},
      {"12.55", digits, nullptr, 0x0041, FALSE},   {"1a", digits, nullptr, 0x0001, FALSE},
  };
  for (const Row& r : rows) {
    // The two null arguments are the double-byte tables. The final 1 is the number of decimals
    // allowed, which is why "12.55" fails and "-12.5" can pass.
    EXPECT_EQ(ui_ValidateInputText(r.text, r.singles, nullptr, r.excluded, nullptr, r.flags, 1), r.ok)
        << "'" << r.text << "' " << r.flags;
  }
}

TEST_F(UtilitiesTest, InputTextAgainstTheRangesOfCodePage932) {
  // Must stand before the conversions below, since they take their bytes from the current page,
  // and it must live until the last check has run.
  AnsiPage page(932);
  const LONG printable[] = {39001, 0};
  const LONG doubles[] = {39002, 0};
  const LONG excludedPairs[] = {39004, 0};
  const LONG nothing[] = {39005, 0};
  const std::string hiraganaA = local_Ansi(u"\u3042");   // 82 A0
  const std::string hiraganaI = local_Ansi(u"\u3044");   // 82 A2
  const std::string hiraganaU = local_Ansi(u"\u3046");   // 82 A4
  const std::string space = local_Ansi(u"\u3000");       // 81 40
  const std::string outside = local_Ansi(u"\u7199");     // EA A4 (above 9F FC)
  // Pins the bytes the rows depend on. If the conversion gave something else, the rows could pass
  // or fail for the wrong reason.
  ASSERT_EQ(hiraganaA, "\x82\xA0");
  ASSERT_EQ(space, "\x81\x40");
  struct Row {
    std::string text;
    const LONG* doubleRanges;
    const LONG* excludedDouble;
    WORD flags;
    BOOL ok;
  };
  // Single and double bytes are checked against separate tables, so "ab" followed by a pair needs
  // both to agree. The excluded pairs take out 82 A0 and 82 A2 but leave 82 A4. Under 0x0100 the
  // wide space 81 40 counts as blank just like the ordinary one, and one "a" beside it is enough
  // to pass.
  const Row rows[] = {
      {"ab" + hiraganaU, doubles, nullptr, 0, TRUE},
      {"ab" + outside, doubles, nullptr, 0, FALSE},
      {hiraganaA, doubles, excludedPairs, 0, FALSE},
      {hiraganaI, doubles, excludedPairs, 0, FALSE},
      {hiraganaU, doubles, excludedPairs, 0, TRUE},
      {hiraganaU, nothing, nullptr, 0, FALSE},     // an empty table refuses its width
      {"ab", nothing, nullptr, 0, TRUE},           // but not the other width
      {space + " " + space, doubles, nullptr, 0x0100, FALSE},
      {space + "a", doubles, nullptr, 0x0100, TRUE},
      {"a\x82", doubles, nullptr, 0, FALSE},       // a lead byte without trail
  };
  for (const Row& r : rows) {
    // Here the decimals argument is 0 because no row uses the number flags. A failure prints the
    // bytes in hexadecimal, as code page 932 text may not be readable in the log.
    EXPECT_EQ(ui_ValidateInputText(r.text.c_str(), printable, r.doubleRanges, nullptr, r.excludedDouble, r.flags, 0),
              r.ok)
        << test_HexDigits(r.text.data(), r.text.size(), true);
  }
}

TEST_F(UtilitiesTest, MultibyteLengthsAndCutsKeepDoubleByteCharacters) {
  {
    AnsiPage page(932);
    // One byte each for "a" and "b" and two for the character between them make 4.
    EXPECT_EQ(ui_GetMultiByteLength(u"a\u3042b"), 4);
    std::u16string text = u"a\u3042\u3044";
    // The edit works in place and does not change the size of the string object, so the results
    // are compared through c_str(), up to the new terminator. Here "a" and the first pair take 3
    // bytes; the next pair would make 5, above the limit of 4.
    ui_TruncateToBytes(4, text.data());
    EXPECT_EQ(std::u16string(text.c_str()), u"a\u3042");  // the second pair does not fit whole
    text = u"a\u3042\u3044";
    // Exactly 1 + 2 + 2 = 5 bytes, so nothing is cut: the limit does not include the terminator.
    ui_TruncateToBytes(5, text.data());
    EXPECT_EQ(std::u16string(text.c_str()), u"a\u3042\u3044");
    text = u"a\u3042-b";
    ui_RemoveChars(text.data(), u"-\u3042");
    EXPECT_EQ(std::u16string(text.c_str()), u"a\u3042b");  // double-byte characters stay
  }
  // The guard ended with the block above, so page 1252 is current again and the accented letter
  // counts as one byte.
  EXPECT_EQ(ui_GetMultiByteLength(u"a\u00e9b"), 3);
  EXPECT_EQ(ui_GetMultiByteLength(nullptr), 0);
  std::u16string text = u"1-2-3";
  ui_RemoveChars(text.data(), u"-");
  EXPECT_EQ(std::u16string(text.c_str()), u"123");
}

TEST_F(UtilitiesTest, SmallTextEdits) {
  struct Between {
    const char16_t* text;
    BOOL ok;
    const char16_t* out;
  };
  // The text runs from the opening mark to the last closing one, so nested brackets stay inside:
  // "(a(b)c)" gives "a(b)c". An empty pair succeeds with an empty text, whereas a missing closing
  // mark, or one standing before the opening mark, is a failure.
  const Between rows[] = {
      {u"A4 (210 x 297 mm)", TRUE, u"210 x 297 mm"}, {u"A4 ()", TRUE, u""},   {u"(a(b)c)", TRUE, u"a(b)c"},
      {u"A4", FALSE, nullptr},                      {u"(", FALSE, nullptr}, {u"x)(", FALSE, nullptr},
  };
  for (const Between& r : rows) {
    WCHAR* out = nullptr;
    LONG length = -1;
    EXPECT_EQ(ui_ExtractBetween(&out, &length, r.text, u'(', u')'), r.ok) << test_Ascii(r.text);
    if (r.ok) {
      // The length counts characters without the terminator.
      EXPECT_EQ(length, static_cast<LONG>(std::u16string(r.out).size()));
      EXPECT_EQ(local_Take(out), r.out);
    }
  }
  std::u16string text = u"Letter (8.5 x 11 in) (US)";
  // Only the last bracket goes, together with what follows it. The earlier bracket and the blank
  // before the cut remain.
  ui_CutAtLastParen(text.data());
  EXPECT_EQ(std::u16string(text.c_str()), u"Letter (8.5 x 11 in) ");
  WCHAR buffer[8] = u"abc";
  // The size is that of the whole buffer, not of the room left: 8 characters hold "abc", four more
  // and the terminator, so "hij" is dropped.
  ui_AppendText(buffer, u"defghij", 8);
  EXPECT_EQ(std::u16string(buffer), u"abcdefg");
  // Returns what follows the last backslash, or the whole text if there is none. A path ending in
  // a backslash gives an empty text, not null.
  EXPECT_EQ(std::u16string(ui_GetFileNamePart(u"c:\\a\\b.txt")), u"b.txt");
  EXPECT_EQ(std::u16string(ui_GetFileNamePart(u"b.txt")), u"b.txt");
  EXPECT_EQ(std::u16string(ui_GetFileNamePart(u"c:\\a\\")), u"");
}

TEST_F(UtilitiesTest, FormatStringsMustFitTheirBuffer) {
  WCHAR* out = nullptr;
  // A size of 0 leaves the limit to the function itself; the long text further down shows that
  // such a limit still exists.
  ASSERT_TRUE(ui_LoadFormatString(nullptr, &out, 0, 39010, u"abc", 42));
  EXPECT_EQ(local_Take(out), u"abc-42");
  EXPECT_FALSE(ui_LoadFormatString(nullptr, &out, 6, 39010, u"abc", 42));  // 6 characters need 7
  // The block was freed by local_Take, but the variable still held its address, so null here shows
  // that the failed call cleared it.
  EXPECT_EQ(out, nullptr);
  ASSERT_TRUE(ui_LoadFormatString(nullptr, &out, 7, 39010, u"abc", 42));
  EXPECT_EQ(local_Take(out), u"abc-42");
  // Formatted, this would need 302 characters, 300 plus "-1", and it is refused rather than cut.
  std::u16string longText(300, u'x');
  EXPECT_FALSE(ui_LoadFormatString(nullptr, &out, 0, 39010, longText.c_str(), 1));
  EXPECT_FALSE(ui_LoadFormatString(nullptr, &out, 0, 38999));  // no such string
}

TEST_F(UtilitiesTest, MessageBoxesTakeTheirTextsByIdOrAsGiven) {
  // The scripted answers are handed out in order, one for each box shown, so the first call
  // returns IDOK and the second IDCANCEL.
  const int answers[] = {IDOK, IDCANCEL};
  plat_MessageBoxScript(answers, 2);
  // Caption and text can each be given by string id or, with UI_NONE as the id, by pointer.
  EXPECT_EQ(ui_MessageBox(nullptr, 265, nullptr, MB_ICONWARNING, 427, nullptr), IDOK);
  EXPECT_EQ(ui_MessageBox(nullptr, UI_NONE, u"Own", MB_OK, UI_NONE, u"Given text"), IDCANCEL);
  // A caption id without a string, or a text with neither id nor pointer, returns -1 before a box
  // is shown. The count of 2 below confirms it.
  EXPECT_EQ(ui_MessageBox(nullptr, 38999, nullptr, MB_OK, UI_NONE, u"x"), -1);
  EXPECT_EQ(ui_MessageBox(nullptr, 265, nullptr, MB_OK, UI_NONE, nullptr), -1);
  ASSERT_EQ(plat_MessageBoxCount(), 2);
  WCHAR caption[64] = {};
  WCHAR text[256] = {};
  UINT style = 0;
  ASSERT_TRUE(plat_MessageBoxGet(0, caption, 64, text, 256, &style));
  EXPECT_EQ(std::u16string(caption), u"Orim Printer Driver");
  EXPECT_EQ(std::u16string(text), u"This setting cannot be changed with the current settings.");
  EXPECT_EQ(style, static_cast<UINT>(MB_ICONWARNING));
  ASSERT_TRUE(plat_MessageBoxGet(1, caption, 64, text, 256, &style));
  EXPECT_EQ(std::u16string(caption), u"Own");
  // Clears the record so that the next box is found at index 0 again.
  plat_MessageBoxClear();

  useModule(u"sheet-rtlmod.rsb");
  plat_MessageBoxScript(answers, 1);
  EXPECT_EQ(ui_MessageBox(nullptr, 265, nullptr, MB_ICONWARNING, 427, nullptr), IDOK);
  ASSERT_TRUE(plat_MessageBoxGet(0, caption, 64, text, 256, &style));
  // The two reading-direction bits were not passed in; the function adds them because the module
  // now loaded is right-to-left.
  EXPECT_EQ(style, static_cast<UINT>(MB_ICONWARNING | MB_RTLREADING | MB_RIGHT));
  plat_MessageBoxClear();
}

TEST_F(UtilitiesTest, RightToLeftModulesMirrorTheFrameAndItsTabControlOnly) {
  struct Row {
    const char16_t* module;
    BOOL rtl;
  };
  for (const Row& r : {Row{u"sheet-ltrmod.rsb", FALSE}, Row{u"sheet-rtlmod.rsb", TRUE}, Row{u"sheet-shortmod.rsb", FALSE}}) {
    useModule(r.module);
    EXPECT_EQ(ui_IsRtlResource(), r.rtl) << test_Ascii(r.module);
  }
  // The non-zero style matters: the last part of this test shows that a frame whose extended style
  // is 0 is refused.
  constexpr LONG kFrameStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  constexpr LONG kMirrored = WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT;
  HWND frame = CreateWindowExW(kFrameStyle, u"Static", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND tab = CreateWindowExW(0, u"SysTabControl32", u"", WS_CHILD, 0, 0, 50, 20, frame, nullptr, nullptr, nullptr);
  HWND button = CreateWindowExW(0, u"Button", u"OK", WS_CHILD, 0, 30, 20, 10, frame, nullptr, nullptr, nullptr);
  HWND page = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 50, 50, frame, nullptr, nullptr, nullptr);
  // Same class as the first tab control, but a child of the page and so a grandchild of the frame.
  // It must stay as it is, since only direct children of the frame are considered.
  HWND inner = CreateWindowExW(0, u"SysTabControl32", u"", WS_CHILD, 0, 0, 20, 20, page, nullptr, nullptr, nullptr);
  // The call gets the page and works on its parent. The loop above left a left-to-right module
  // loaded, so the mirroring itself does not depend on the direction of the module.
  ASSERT_TRUE(ui_MirrorTabControls(page));
  EXPECT_EQ(GetWindowLongW(frame, GWL_EXSTYLE), kFrameStyle | kMirrored);
  EXPECT_EQ(GetWindowLongW(tab, GWL_EXSTYLE) & kMirrored, kMirrored);
  EXPECT_EQ(GetWindowLongW(button, GWL_EXSTYLE) & kMirrored, 0);
  EXPECT_EQ(GetWindowLongW(page, GWL_EXSTYLE) & kMirrored, 0);
  EXPECT_EQ(GetWindowLongW(inner, GWL_EXSTYLE) & kMirrored, 0);
  // A frame whose extended style reads as 0 is left alone.
  HWND plain = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND plainPage = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 50, 50, plain, nullptr, nullptr, nullptr);
  EXPECT_FALSE(ui_MirrorTabControls(plainPage));
  EXPECT_EQ(GetWindowLongW(plain, GWL_EXSTYLE), 0);
  DestroyWindow(plain);
  // Destroying the frame destroys its child windows as well, so they need no calls of their own.
  DestroyWindow(frame);
}

TEST_F(UtilitiesTest, DecimalsOfLengthSettingsFollowTheUnit) {
  struct Row {
    DDMID id;
    SHORT unit;
    BOOL ok;
    WORD decimals;
  };
  // Unit 1 has one decimal more than unit 0: id 268 has 1 against 0, while ids such as 460 and 461
  // have 2 against 1. The ids 5889 to 5928 are the 20 widths and 20 lengths of the user papers,
  // and 5929 lies just past them.
  const Row rows[] = {
      {268, 1, TRUE, 1}, {268, 0, TRUE, 0},  {324, 1, TRUE, 1},  {460, 1, TRUE, 2},  {461, 0, TRUE, 1},
      {1825, 1, TRUE, 2}, {1828, 0, TRUE, 1}, {5889, 1, TRUE, 2}, {5928, 0, TRUE, 1}, {5929, 1, FALSE, 0},
      {8, 1, FALSE, 0},
  };
  for (const Row& r : rows) {
    // The 77 must survive a refusal, so callers may rely on a default they set beforehand.
    WORD decimals = 77;
    EXPECT_EQ(ui_GetValueDecimals(r.id, r.unit, &decimals), r.ok) << r.id;
    EXPECT_EQ(decimals, r.ok ? r.decimals : 77) << r.id;
  }
  // Hundredths of an inch go in: 850 is 8.5 inches, and 8.5 x 254 = 2159 tenths of a millimetre.
  EXPECT_EQ(ui_ToTenthMm(850), 2159);
}

TEST_F(UtilitiesTest, IdentifierTables) {
  // Slot 0 is a query: the number of slots comes back in the same variable, and the other outputs
  // may be null.
  LONG slot = 0;
  ASSERT_TRUE(fld_GetUserPaperEntry(&slot, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(slot, 20);
  SettingsSet set = defaultsSet();
  // Slot 5 has its width at 5889 + 4 = 5893 and its name at 5929 + 4 = 5933.
  ASSERT_TRUE(test_SetTypedNumber(set.devmode, set.printerData, 5893, 1234));
  ASSERT_TRUE(test_SetTypedText(set.devmode, set.printerData, 5933, u"Slot five"));
  struct Row {
    LONG slot;
    WORD code;
    DDMID width;
  };
  // The paper codes are not one run: slots 1 to 5 are 261 plus the slot, but from slot 6 on they
  // are 281 plus the slot, so 6 gives 287 and 20 gives 301. The width ids continue without a gap.
  for (const Row& r : {Row{1, 262, 5889}, Row{5, 266, 5893}, Row{6, 287, 5894}, Row{20, 301, 5908}}) {
    // A copy, because the slot argument is also an output.
    LONG s = r.slot;
    WORD code = 0;
    LONG width = -1, length = -1;
    const WCHAR* name = nullptr;
    ASSERT_TRUE(fld_GetUserPaperEntry(&s, set.printerData, &code, &width, &length, &name)) << r.slot;
    EXPECT_EQ(code, r.code);
    EXPECT_EQ(width, numberOf(&set, r.width));
    EXPECT_EQ(length, numberOf(&set, static_cast<DDMID>(r.width + 20)));
    ASSERT_NE(name, nullptr);
    if (r.slot == 5) {
      EXPECT_EQ(width, 1234);
      EXPECT_EQ(std::u16string(name), u"Slot five");
    }
  }
  for (LONG bad : {21L, -1L}) {
    LONG s = bad;
    EXPECT_FALSE(fld_GetUserPaperEntry(&s, set.printerData, nullptr, nullptr, nullptr, nullptr));
  }
  LONG width = 0, length = 0, index = -1;
  // The lookup goes the other way, from paper code to slot. The index counts from 0, so code 266,
  // slot 5, gives 4.
  ASSERT_TRUE(ui_GetCustomPaperSize(set.devmode, set.printerData, 266, &width, &length, &index));
  EXPECT_EQ(width, 1234);
  EXPECT_EQ(index, 4);
  EXPECT_FALSE(ui_GetCustomPaperSize(set.devmode, set.printerData, 9, &width, &length, nullptr));
  // One value is written to both resolution ids, 20 and 21.
  ASSERT_TRUE(ui_SetResolutionIds(set.devmode, set.printerData, 600));
  EXPECT_EQ(numberOf(&set, 20), 600);
  EXPECT_EQ(numberOf(&set, 21), 600);
  ses_FreeSettingsSet(&set);

  DDMID id = 0;
  for (WORD media = 13; media <= 17; ++media) {
    ASSERT_TRUE(fld_GetMediaNameId(media, &id));
    EXPECT_EQ(id, 6401 + media - 13);
  }
  EXPECT_FALSE(fld_GetMediaNameId(12, &id));
  // The lists end with 0, and one id that belongs to the printer data is enough: 7 alone is not, 7
  // with 0x1901 is. A null list counts as having none.
  const WORD devmodeIds[] = {7, 8, 0};
  const WORD mixed[] = {7, 0x1901, 0};
  const WORD edge[] = {0x110B, 0x180F, 0};
  EXPECT_FALSE(fld_IsPrinterDataId(devmodeIds));
  EXPECT_TRUE(fld_IsPrinterDataId(mixed));
  EXPECT_TRUE(fld_IsPrinterDataId(edge));
  EXPECT_FALSE(fld_IsPrinterDataId(nullptr));

  SHORT paper = 0, feed = 0, media = 0;
  WORD ids[4] = {};
  WORD fifth = 0;
  // The expected ids are taken from the stamp module, so this checks that the two functions agree,
  // not what the ids are.
  ASSERT_TRUE(stp_GetStampPosition(1, ids, &fifth));
  ASSERT_TRUE(ui_GetTraySettingIds(1, &paper, &feed, &media));
  EXPECT_EQ(paper, static_cast<SHORT>(ids[0]));
  EXPECT_EQ(feed, static_cast<SHORT>(ids[1]));
  EXPECT_EQ(media, static_cast<SHORT>(ids[2]));
  EXPECT_FALSE(ui_GetTraySettingIds(2, &paper, &feed, &media));

  LONG margins[4] = {1, 2, 3, 4};
  // The second argument selects one margin by index: 2 stores only the third value, 30, and leaves
  // the neighbours alone. 4 selects all four, and 5 is refused.
  ASSERT_TRUE(ui_SetMarginValues(margins, 2, 10, 20, 30, 40));
  EXPECT_EQ(margins[2], 30);
  EXPECT_EQ(margins[1], 2);
  ASSERT_TRUE(ui_SetMarginValues(margins, 4, 10, 20, 30, 40));
  LONG a = 0, b = 0, c = 0, d = 0;
  ASSERT_TRUE(ui_GetMarginValues(margins, 4, &a, &b, &c, &d));
  EXPECT_EQ(a + b + c + d, 100);
  // When one margin is read, the outputs of the others may be null.
  ASSERT_TRUE(ui_GetMarginValues(margins, 1, nullptr, &b, nullptr, nullptr));
  EXPECT_EQ(b, 20);
  EXPECT_FALSE(ui_SetMarginValues(margins, 5, 0, 0, 0, 0));
}

TEST_F(UtilitiesTest, FeaturesAndTheDriverData) {
  UiState state{};
  state.session = session_;
  ASSERT_TRUE(ui_LoadFeatureBits(&state));
  EXPECT_EQ(state.featureWords[0], 0x4667001Cu);
  SHORT mode = -1;
  ASSERT_TRUE(ui_GetNumberListMode(&state, &mode));
  EXPECT_EQ(mode, 0);
  // The mode follows two feature bits: neither gives 0, and bit 27 gives 1. Bit 38, which is bit 6
  // of the second word, gives 2 and wins although bit 27 is still set.
  state.featureWords[0] |= 0x8000000;
  ASSERT_TRUE(ui_GetNumberListMode(&state, &mode));
  EXPECT_EQ(mode, 1);
  state.featureWords[1] |= 1u << 6;  // bit 38
  ASSERT_TRUE(ui_GetNumberListMode(&state, &mode));
  EXPECT_EQ(mode, 2);
  EXPECT_FALSE(ui_IsFaxKind(&state));  // table 23 is 0

  // Table 5 holds 18, which the settings core reads as colour kind 1.
  EXPECT_EQ(ui_GetColorClass(session_), 2);
  // Without a session the answer is 0xFFFF, which callers must test for before using it as a
  // class.
  EXPECT_EQ(ui_GetColorClass(nullptr), 0xFFFF);
  SettingsSet set = defaultsSet();
  EXPECT_EQ(ui_GetPreviewColorMode(set.devmode, session_), 1);
  EXPECT_EQ(ui_GetPreviewColorMode(set.devmode, nullptr), 0xFFFF);
  ses_FreeSettingsSet(&set);

  // The measurement system comes from the locale only with feature 0x800000.
  plat_SetLocale(1, 1, 1033);
  // With the feature bit clear the system is metric even though the locale set above is US
  // English.
  state.featureWords[0] = 0;
  ASSERT_TRUE(ui_InitMeasureSystem(&state));
  EXPECT_EQ(state.measureSystem, UI_MEASURE_METRIC);
  state.featureWords[0] = 0x800000;
  ASSERT_TRUE(ui_InitMeasureSystem(&state));
  EXPECT_EQ(state.measureSystem, UI_MEASURE_US);
  // Starts from 0 so that the 1 read back can only come from the reset.
  state.lengthUnit = 0;
  ui_ResetUnit(&state);
  EXPECT_EQ(ui_GetUnit(&state), 1);
}

TEST_F(UtilitiesTest, FoldersAreMadeLevelByLevelAndTestedWithoutMovingTheCurrentFolder) {
  ASSERT_TRUE(ui_CreateDirectoryPath(u"c:\\one\\two\\three"));
  EXPECT_TRUE(ui_IsDirectory(u"c:\\one\\two\\three"));
  EXPECT_TRUE(ui_IsDirectory(u"c:\\one"));
  // A FALSE here does not mean that the folder is missing, so a caller that only needs it to exist
  // has to ask ui_IsDirectory as well.
  EXPECT_FALSE(ui_CreateDirectoryPath(u"c:\\one\\two\\three"));  // exists already
  EXPECT_FALSE(ui_IsDirectory(u"c:\\one\\missing"));
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/one/file.txt"), "x"));
  EXPECT_FALSE(ui_IsDirectory(u"c:\\one\\file.txt"));
  // The current folder belongs to the whole process, so a probe that moved it would change how
  // relative paths resolve elsewhere.
  WCHAR before[MAX_PATH] = {};
  WCHAR after[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, before);
  EXPECT_TRUE(ui_IsDirectory(u"c:\\one\\two"));
  GetCurrentDirectoryW(MAX_PATH, after);
  EXPECT_EQ(std::u16string(before), std::u16string(after));
}

TEST_F(UtilitiesTest, OnlyAnEnabledAdministratorWritesTheMachinesKeys) {
  struct Case {
    int membership;
    BOOL writes;
  };
  // A deny-only group is listed in the user's token but grants nothing, so finding the group there
  // is not enough to allow writing.
  for (const Case& c : {Case{PLAT_ADMIN_ENABLED, TRUE}, Case{PLAT_ADMIN_DENY_ONLY, FALSE},
                        Case{PLAT_ADMIN_ABSENT, FALSE}}) {
    SCOPED_TRACE(c.membership);
    ASSERT_TRUE(plat_SetAdministratorMembership(c.membership));
    EXPECT_EQ(ui_CanWriteHklm(), c.writes);
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    // The probe must leave nothing behind in the registry, whichever answer it gave.
    EXPECT_EQ(RegQueryValueExW(HKEY_LOCAL_MACHINE, u"WriteCheck", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                               &size),
              ERROR_FILE_NOT_FOUND);
    HKEY key = nullptr;
    // Compares the answer with a real attempt to create a key, so the two cannot drift apart.
    LONG made = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\SheetProbe", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &key, nullptr);
    EXPECT_EQ(made == ERROR_SUCCESS, c.writes != FALSE);
    if (key) RegCloseKey(key);
    if (made == ERROR_SUCCESS) {
      // Removed at once, so that the machine's keys are the same for the next case.
      EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\SheetProbe"), ERROR_SUCCESS);
    }
    // The user's keys stay writable.
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueExW(HKEY_CURRENT_USER, u"Probe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_SUCCESS);
  }
  // A value a crashed probe left behind goes with the next probe.
  ASSERT_TRUE(plat_SetAdministratorMembership(PLAT_ADMIN_ENABLED));
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, u"WriteCheck", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
            ERROR_SUCCESS);
  // A leftover value does not disturb the answer, and the probe removes it like its own.
  EXPECT_TRUE(ui_CanWriteHklm());
  DWORD size = 4;
  DWORD value = 0;
  EXPECT_EQ(RegQueryValueExW(HKEY_LOCAL_MACHINE, u"WriteCheck", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                             &size),
            ERROR_FILE_NOT_FOUND);
}
