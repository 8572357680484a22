// UTF-16 string services: copies and truncation, the system's comparison
// order, case mapping of Latin, Greek and Cyrillic letters, number parsing.
#include <string>

#include "machine-fixture.h"

namespace {

// The comparison functions promise only a sign, so results are reduced to -1, 0 or 1 before they
// are checked against the table.
int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

TEST(TextStrings, CopiesTruncateAndTerminate) {
  WCHAR buffer[8];
  for (WCHAR& ch : buffer) ch = u'#';
  // The limit of 4 includes the NUL: three characters are copied, the NUL lands at index 3 and
  // index 4 is untouched.
  EXPECT_EQ(lstrcpynW(buffer, u"abcdef", 4), buffer);
  EXPECT_EQ(std::u16string(buffer), u"abc");
  EXPECT_EQ(buffer[4], u'#');
  EXPECT_EQ(lstrcpynW(buffer, u"xy", 8), buffer);
  EXPECT_EQ(std::u16string(buffer), u"xy");
  buffer[0] = u'q';
  lstrcpynW(buffer, u"abc", 0);  // no room: nothing written
  EXPECT_EQ(buffer[0], u'q');
  lstrcpyW(buffer, u"ab");
  lstrcatW(buffer, u"cd");
  EXPECT_EQ(std::u16string(buffer), u"abcd");
  EXPECT_EQ(lstrlenW(buffer), 4);
  // Null is accepted here: its length is 0, and a copy to null returns null instead of faulting.
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(lstrcpyW(nullptr, u"a"), nullptr);

  // The runtime's wcsncpy pads and does not terminate a full copy.
  WCHAR padded[6] = {u'#', u'#', u'#', u'#', u'#', u'#'};
  // Two characters and a count of 4: the rest of the count is filled with NULs, and nothing past
  // it is written.
  plat_wcsncpy(padded, u"ab", 4);
  EXPECT_EQ(padded[1], u'b');
  EXPECT_EQ(padded[2], 0);
  EXPECT_EQ(padded[3], 0);
  EXPECT_EQ(padded[4], u'#');
  plat_wcsncpy(padded, u"abcdef", 3);
  EXPECT_EQ(padded[2], u'c');
  EXPECT_EQ(padded[3], 0);  // left from before: not written
}

struct CompareCase {
  const char16_t* first;
  const char16_t* second;
  int sensitive;    // lstrcmpW
  int insensitive;  // lstrcmpiW, plat_wcsicmp
};

// Letters are ordered first and case only breaks ties, lower before upper. So "a" sorts before
// "B", although its code is higher, and "abc" before "ABC".
constexpr CompareCase kCompareCases[] = {
    {u"abc", u"abc", 0, 0},
    {u"abc", u"ABC", -1, 0},
    {u"a", u"B", -1, -1},
    {u"B", u"a", 1, 1},
    {u"abc", u"abcd", -1, -1},
    {u"\u00E9t\u00E9", u"\u00C9T\u00C9", -1, 0},       // Latin-1
    {u"\u0101\u017E", u"\u0100\u017D", -1, 0},          // Latin Extended-A
    {u"\u00FF", u"\u0178", -1, 0},                      // y with diaeresis pairs outside Latin-1
    {u"\u03B1\u03B2\u03C2", u"\u0391\u0392\u03A3", -1, 0},  // Greek, final sigma
    {u"\u0436\u0451", u"\u0416\u0401", -1, 0},          // Cyrillic
    {u"\uFF41", u"\uFF21", -1, 0},                      // full-width
    {u"", u"a", -1, -1},
};

TEST(TextStrings, ComparisonIgnoresCaseOfLatinGreekCyrillic) {
  for (const CompareCase& c : kCompareCases) {
    EXPECT_EQ(Sign(lstrcmpW(c.first, c.second)), c.sensitive);
    EXPECT_EQ(Sign(lstrcmpiW(c.first, c.second)), c.insensitive);
    // Swapping the arguments must flip the sign, or a sort built on this order would not be
    // consistent.
    EXPECT_EQ(Sign(lstrcmpiW(c.second, c.first)), -c.insensitive);
    // Only equality is compared, because the runtime's order may differ from the system's.
    EXPECT_EQ(plat_wcsicmp(c.first, c.second) == 0, c.insensitive == 0);
    // CompareStringW returns 1, 2 or 3 for less, equal or greater, which is the sign plus 2.
    EXPECT_EQ(CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, c.first, -1, c.second, -1), c.insensitive + 2);
  }
  // The runtime folds to lower case: '_' sorts before letters.
  EXPECT_LT(plat_wcsicmp(u"_", u"A"), 0);
  // The limit of 7 stops before the X and Y, which would differ.
  EXPECT_EQ(plat_wcsnicmp(u"PrinterX", u"printerY", 7), 0);
  EXPECT_NE(plat_wcscmp(u"abc", u"ABC"), 0);
  EXPECT_EQ(CompareStringW(0, 0, u"abcdef", 3, u"abcxyz", 3), CSTR_EQUAL);
  // 0 means failure, not equality; the last error has to be read before another call can change
  // it.
  EXPECT_EQ(CompareStringW(0, 0, nullptr, -1, u"a", -1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(TextStrings, CaseMappingInPlaceAndByCharacter) {
  // An array, not a pointer to the literal, since the mapping writes into the text.
  WCHAR text[] = u"Stra\u00DFe \u00E0\u00E9 \u03C9 \u044F z";
  CharUpperW(text);
  EXPECT_EQ(std::u16string(text), u"STRA\u00DFE \u00C0\u00C9 \u03A9 \u042F Z");  // sharp s has no single upper case
  // Only the first 4 characters are mapped, so the E after the sharp s stays upper case.
  CharLowerBuffW(text, 4);
  EXPECT_EQ(std::u16string(text), u"stra\u00DFE \u00C0\u00C9 \u03A9 \u042F Z");
  // A value with a zero high word is taken as one character, not as an address, and the mapped
  // character comes back the same way.
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(u'q')))),
            static_cast<ULONG_PTR>(u'Q'));
  EXPECT_EQ(plat_towupper(u'\u0131'), u'\u0131');  // dotless i keeps its case
  EXPECT_EQ(plat_towlower(u'I'), u'i');
  EXPECT_TRUE(IsCharAlphaW(u'\u00DF'));
  EXPECT_FALSE(IsCharAlphaW(u'1'));
  EXPECT_TRUE(IsCharAlphaNumericW(u'1'));
  EXPECT_TRUE(IsCharUpperW(u'\u0416'));
}

struct NumberCase {
  const char16_t* text;
  int value;
};

// Leading blanks and one sign are accepted, and parsing stops at the first character that is not a
// digit: "0x1F" gives 0. The sign must touch the digits, so "- 5" gives 0 as well.
constexpr NumberCase kWtoiCases[] = {
    {u"123", 123},     {u"  42abc", 42},   {u"\t-17", -17}, {u"+8", 8},
    {u"abc", 0},       {u"", 0},           {u"- 5", 0},     {u"0x1F", 0},
    {u"007", 7},       {u"2147483647", 2147483647},         {u"-2147483648", -2147483647 - 1},
    {u"4294967295", -1},  // wraps as the runtime's accumulation does
};

TEST(TextStrings, WtoiFollowsTheRuntime) {
  for (const NumberCase& c : kWtoiCases) {
    EXPECT_EQ(_wtoi(c.text), c.value) << std::string(c.text, c.text + lstrlenW(c.text));
  }
  EXPECT_EQ(_wtoi(nullptr), 0);
  EXPECT_EQ(_wtol(u" 99 "), 99);
}

TEST(TextStrings, WcstoulBasesAndEnd) {
  WCHAR* end = nullptr;
  const WCHAR* text = u"0x1fZ";
  // Base 0 lets the prefix choose: 0x means hexadecimal. Parsing stops at Z, so end is 4
  // characters in.
  EXPECT_EQ(plat_wcstoul(text, &end, 0), 0x1Fu);
  EXPECT_EQ(end, text + 4);
  EXPECT_EQ(plat_wcstoul(u"777", nullptr, 8), 0777u);
  // Too large a value is held at the maximum here, whereas _wtoi wraps.
  EXPECT_EQ(plat_wcstoul(u"99999999999", nullptr, 10), 0xFFFFFFFFu);
  const WCHAR* none = u"  xyz";
  EXPECT_EQ(plat_wcstoul(none, &end, 10), 0u);
  // With no digits found, end goes back to the very start, before the blanks. That tells a failed
  // parse from a real 0.
  EXPECT_EQ(end, none);
  // The lower bound is that of 32 bits, whatever the size of the compiler's long.
  EXPECT_EQ(plat_wcstol(u"-99999999999", nullptr, 10), -2147483647 - 1);
}

TEST(TextStrings, SearchHelpers) {
  const WCHAR* text = u"c:\\dir\\file.txt";
  // The backslashes stand at 2 and 6, so the first search finds 2, the last 6, and "file" starts
  // at 7.
  EXPECT_EQ(plat_wcschr(text, u'\\'), text + 2);
  EXPECT_EQ(plat_wcsrchr(text, u'\\'), text + 6);
  EXPECT_EQ(plat_wcsstr(text, u"file"), text + 7);
  EXPECT_EQ(plat_wcsstr(text, u"none"), nullptr);
  // Searching for NUL finds the terminator and does not return null.
  EXPECT_EQ(plat_wcschr(text, 0), text + lstrlenW(text));
  // The count stops at the limit of 3, though the text is longer.
  EXPECT_EQ(plat_wcsnlen(text, 3), 3u);
}

}  // namespace
