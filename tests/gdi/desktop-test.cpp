// Font enumeration on the desktop's device context, character sets, MulDiv
// and the colour names of scripts.
#include <gtest/gtest.h>

#include "gdi-test-support.h"

namespace {

// Checks font enumeration, character-set translation, MulDiv and script colours against fixed
// tables, in places also through the text of the engine log. For enumeration, Enumerate passes a
// Collector through the callback's LPARAM, and Collect copies what it is shown into Seen entries
// that stay readable after the call. A null family lists one entry for each family, and a family
// name lists that family's faces. Enumerate takes and releases the desktop context itself, so its
// ReleaseDC line comes last in the log.
struct Seen {
  std::u16string face;
  std::u16string fullName;
  std::u16string style;
  DWORD type;
  LONG weight;
  BYTE italic;
  DWORD ntmFlags;
};

struct Collector {
  std::vector<Seen> seen;
  int stopAfter = 0;  // 0: never stop
};

int CALLBACK Collect(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM data) {
  auto* collector = reinterpret_cast<Collector*>(data);
  // The callback's parameter types are the smaller base structures; the full name, the style and
  // ntmFlags lie in the larger ones that begin with them.
  const auto* elf = reinterpret_cast<const ENUMLOGFONTW*>(font);
  const auto* ntm = reinterpret_cast<const NEWTEXTMETRICW*>(metrics);
  collector->seen.push_back(Seen{reinterpret_cast<const char16_t*>(elf->elfLogFont.lfFaceName),
                                 reinterpret_cast<const char16_t*>(elf->elfFullName),
                                 reinterpret_cast<const char16_t*>(elf->elfStyle), type, font->lfWeight,
                                 font->lfItalic, ntm->ntmFlags});
  if (collector->stopAfter != 0 && static_cast<int>(collector->seen.size()) >= collector->stopAfter) return 0;
  // Any nonzero value goes on, and the enumeration returns the last callback result. 7 therefore
  // proves that the callback ran, since an unknown family gives 1.
  return 7;
}

class DesktopTest : public EngineTest {
 protected:
  // EXPECT is used throughout because a gtest ASSERT cannot stand in a function that returns a
  // value.
  int Enumerate(const char16_t* family, Collector* collector) {
    HDC dc = GetDC(GetDesktopWindow());
    EXPECT_NE(dc, nullptr);
    const int result =
        EnumFontFamiliesW(dc, reinterpret_cast<LPCWSTR>(family), Collect, reinterpret_cast<LPARAM>(collector));
    EXPECT_EQ(ReleaseDC(GetDesktopWindow(), dc), 1);
    return result;
  }
};

TEST_F(DesktopTest, FamilyPassThenFacePassOverTheDefaultList) {
  Collector families;
  EXPECT_EQ(Enumerate(nullptr, &families), 7);
  const std::vector<std::pair<std::u16string, DWORD>> expected = {{u"Arial", TRUETYPE_FONTTYPE},
                                                                  {u"Courier New", TRUETYPE_FONTTYPE},
                                                                  {u"Times New Roman", TRUETYPE_FONTTYPE},
                                                                  {u"Symbol", TRUETYPE_FONTTYPE},
                                                                  {u"Modern", 0}};
  // The sizes must agree before the loop indexes both lists.
  ASSERT_EQ(families.seen.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(families.seen[i].face, expected[i].first);
    EXPECT_EQ(families.seen[i].type, expected[i].second);
  }
  const std::vector<std::string> log = EngineLog();
  ASSERT_GE(log.size(), 2u);
  const std::string& line = log[log.size() - 2];  // the last one is ReleaseDC's
  // Cutting at the first comma drops the context argument, leaving the family, the result 7 and
  // one call for each of the five families.
  EXPECT_EQ(line.substr(line.find(',')), ", family=null) = 7 calls=5");

  Collector faces;
  // The lower-case name finds "Arial", so families are matched without regard to case.
  EXPECT_EQ(Enumerate(u"arial", &faces), 7);
  struct Face {
    std::u16string fullName, style;
    LONG weight;
    // An italic face reports 255, not 1, so the value must be compared as a number and not as
    // TRUE.
    BYTE italic;
    DWORD flags;
  } wanted[] = {{u"Arial", u"Regular", 400, 0, NTM_REGULAR},
                {u"Arial Bold", u"Bold", 700, 0, NTM_BOLD},
                {u"Arial Italic", u"Italic", 400, 255, NTM_ITALIC},
                {u"Arial Bold Italic", u"Bold Italic", 700, 255, NTM_BOLD | NTM_ITALIC}};
  ASSERT_EQ(faces.seen.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(faces.seen[i].face, u"Arial");
    EXPECT_EQ(faces.seen[i].fullName, wanted[i].fullName);
    EXPECT_EQ(faces.seen[i].style, wanted[i].style);
    EXPECT_EQ(faces.seen[i].weight, wanted[i].weight);
    EXPECT_EQ(faces.seen[i].italic, wanted[i].italic);
    EXPECT_EQ(faces.seen[i].ntmFlags, wanted[i].flags);
  }
  Collector none;
  // No font matches, so Collect is not called and the result is 1, not 7.
  EXPECT_EQ(Enumerate(u"Helvetica", &none), 1);
  EXPECT_TRUE(none.seen.empty());
}

TEST_F(DesktopTest, SettableListAndStoppingCallback) {
  // Three faces form two families, so the family pass shows Helvetica once. The last member sets
  // the type: FALSE gives 0 in place of TRUETYPE_FONTTYPE.
  const PlatFontFace list[] = {{reinterpret_cast<LPCWSTR>(u"MS Mincho"), reinterpret_cast<LPCWSTR>(u"MS Mincho"), TRUE},
                               {reinterpret_cast<LPCWSTR>(u"Helvetica"), reinterpret_cast<LPCWSTR>(u"Helvetica"), FALSE},
                               {reinterpret_cast<LPCWSTR>(u"Helvetica"),
                                reinterpret_cast<LPCWSTR>(u"Helvetica Narrow"), FALSE}};
  ASSERT_TRUE(plat_SetFontList(list, 3));
  Collector families;
  EXPECT_EQ(Enumerate(nullptr, &families), 7);
  ASSERT_EQ(families.seen.size(), 2u);
  EXPECT_EQ(families.seen[1].face, u"Helvetica");
  EXPECT_EQ(families.seen[1].type, 0u);
  Collector stopped;
  stopped.stopAfter = 1;
  // The callback returns 0 after the first of two Helvetica faces; that ends the pass and becomes
  // its result.
  EXPECT_EQ(Enumerate(u"Helvetica", &stopped), 0);
  EXPECT_EQ(stopped.seen.size(), 1u);

  // An entry without a full name makes the whole call fail, and the list set before stays in
  // force, as the two families below show.
  const PlatFontFace broken[] = {{reinterpret_cast<LPCWSTR>(u"X"), nullptr, TRUE}};
  EXPECT_FALSE(plat_SetFontList(broken, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  Collector still;
  Enumerate(nullptr, &still);
  EXPECT_EQ(still.seen.size(), 2u);
  // The machine reset brings the default list back.
  plat_ResetMachineFacts();
  Collector defaults;
  Enumerate(nullptr, &defaults);
  EXPECT_EQ(defaults.seen.size(), 5u);
  // A null list with a count of 0 is accepted, unlike a list with a broken entry.
  ASSERT_TRUE(plat_SetFontList(nullptr, 0));
}

TEST_F(DesktopTest, EnumerationNeedsADeviceContextAndACallback) {
  Collector collector;
  EXPECT_EQ(EnumFontFamiliesW(nullptr, nullptr, Collect, reinterpret_cast<LPARAM>(&collector)), 0);
  HDC dc = GetDC(nullptr);
  EXPECT_EQ(EnumFontFamiliesW(dc, nullptr, nullptr, 0), 0);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
  // A context can be released once; the second attempt returns 0, and the stale handle is then
  // refused for enumeration as well.
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
  EXPECT_EQ(EnumFontFamiliesW(dc, nullptr, Collect, reinterpret_cast<LPARAM>(&collector)), 0);
  EXPECT_TRUE(collector.seen.empty());
  EXPECT_EQ(GetDesktopWindow(), GetDesktopWindow());
}

TEST_F(DesktopTest, CharsetsTranslateToTheirCodePages) {
  struct Case {
    UINT charset, codePage;
    DWORD bit;
  } cases[] = {{0, 1252, 0x1},       {128, 932, 0x20000},   {129, 949, 0x80000}, {134, 936, 0x40000},
               {136, 950, 0x100000}, {238, 1250, 0x2},      {204, 1251, 0x4},    {161, 1253, 0x8},
               {162, 1254, 0x10},    {177, 1255, 0x20},     {178, 1256, 0x40},   {186, 1257, 0x80},
               {163, 1258, 0x100},   {222, 874, 0x10000},   {2, 42, 0x80000000}};
  for (const Case& c : cases) {
    CHARSETINFO info{};
    // For a character set or a code page the number itself travels in the pointer argument. Only
    // TCI_SRCFONTSIG passes a real address, that of the two signature words.
    ASSERT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(c.charset)), &info,
                                     TCI_SRCCHARSET))
        << c.charset;
    EXPECT_EQ(info.ciCharset, c.charset);
    EXPECT_EQ(info.ciACP, c.codePage);
    EXPECT_EQ(info.fs.fsCsb[0], c.bit);
    CHARSETINFO back{};
    // Each row is also looked up backwards, by code page and by signature bit, so no two rows may
    // share a value.
    ASSERT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(c.codePage)), &back,
                                     TCI_SRCCODEPAGE));
    EXPECT_EQ(back.ciCharset, c.charset);
    DWORD signature[2] = {c.bit, 0};
    CHARSETINFO bySignature{};
    ASSERT_TRUE(TranslateCharsetInfo(signature, &bySignature, TCI_SRCFONTSIG));
    EXPECT_EQ(bySignature.ciACP, c.codePage);
  }
  // This is the last lookup of the last row, so a new row at the end of the table changes the
  // expected line.
  EXPECT_EQ(LastEngineLine(), "TranslateCharsetInfo(sig, flags=3) = 1 charset=2 codePage=42");
  CHARSETINFO info{};
  // 1 and 77 are no known character sets, 9 is no known source kind, and the last call has nowhere
  // to put its result.
  EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(1)), &info, TCI_SRCCHARSET));
  EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(77)), &info, TCI_SRCCHARSET));
  EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(1252)), &info, 9));
  EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(0)), nullptr, TCI_SRCCHARSET));
  // Bits 0x1 and 0x20000 stand for 1252 and 932 in the table above; the lower one wins.
  DWORD two[2] = {0x20001, 0};  // the lowest bit counts
  ASSERT_TRUE(TranslateCharsetInfo(two, &info, TCI_SRCFONTSIG));
  EXPECT_EQ(info.ciACP, 1252u);
}

TEST_F(DesktopTest, MulDivRoundsAndReportsFailureAsMinusOne) {
  // Halves round away from zero: 1 * 1 / 2 gives 1 and -5 * 3 / -2 = 7.5 gives 8. The product may
  // exceed 32 bits as long as the quotient fits, so 0x7FFFFFFF * 2 / 2 succeeds, while 0x40000000
  // * 4 / 1 gives -1. A result of -1 can also be a true quotient, as for -1 * 1 / 2.
  struct Case {
    int a, b, c, result;
  } cases[] = {
      {10, 72, 600, 1},         {83, 72, 600, 10},  {1, 1, 2, 1},         {-1, 1, 2, -1},   {1, -1, 2, -1},
      {1, 1, -2, -1},           {-1, -1, 2, 1},     {2, 1, 3, 1},         {1, 1, 3, 0},     {-5, 3, -2, 8},
      {0x7FFFFFFF, 2, 2, 0x7FFFFFFF}, {0x40000000, 4, 1, -1}, {5, 5, 0, -1}, {0, 9, 3, 0},
      {-0x7FFFFFFF - 1, 1, 1, -0x7FFFFFFF - 1}, {600, 196, 2048, 57},
  };
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
  EXPECT_EQ(LastEngineLine(), "MulDiv(600, 196, 2048) = 57");
}

TEST_F(DesktopTest, ColoursOfScriptsAreBgrIndices) {
  // Red sits in the high byte and blue in the low one, the reverse of a COLORREF.
  EXPECT_EQ(plat_EngColor(0x12, 0x34, 0x56), 0x00123456u);
  // Names and hex digits are accepted in either case. "green" is the full 0x00FF00 here, not the
  // darker green of HTML.
  struct Case {
    const char* text;
    BOOL ok;
    ULONG colour;
  } cases[] = {{"#FF0000", TRUE, 0xFF0000}, {"#0000ff", TRUE, 0x0000FF}, {"Blue", TRUE, 0x0000FF},
               {"white", TRUE, 0xFFFFFF},   {"green", TRUE, 0x00FF00},   {"#12345", FALSE, 0},
               {"#GG0000", FALSE, 0},       {"pink", FALSE, 0}};
  for (const Case& c : cases) {
    ULONG colour = 0;
    EXPECT_EQ(plat_EngParseColor(c.text, &colour), c.ok) << c.text;
    // The output is compared only on success, so the test fixes no value for a failed parse.
    if (c.ok) {
      EXPECT_EQ(colour, c.colour) << c.text;
    }
  }
  // The index is the byte order of a 24-bit pixel: blue, green, red.
  SURFOBJ* pixel = plat_BuildBitmap(BMF_24BPP, 1, 1, 0, 0);
  // The right and bottom edges are exclusive, so this covers exactly the one pixel.
  RECTL all{0, 0, 1, 1};
  EngEraseSurface(pixel, &all, plat_EngColor(0xAA, 0xBB, 0xCC));
  const BYTE* row = plat_BitmapRow(pixel, 0);
  // The low byte of 0x00AABBCC is stored first, so blue leads the row.
  EXPECT_EQ(row[0], 0xCC);
  EXPECT_EQ(row[1], 0xBB);
  EXPECT_EQ(row[2], 0xAA);
  plat_FreeBitmap(pixel);
}

}  // namespace
