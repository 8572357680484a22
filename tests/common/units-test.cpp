// Paper slots, feature bits, locale defaults, units, external ids, file age
// and the gray form of pixels.
#include <gtest/gtest.h>

#include "common-fixture.h"
#include "common/units.h"

namespace {

// Checks small, separate conversions and lookups, mostly by running a table of inputs and expected
// answers through them and printing the input on a mismatch. The paper, feature, unit, gray and id
// tests need no fixture. The locale and file age tests build on CommonTest because they depend on
// platform state: locale answers are cached, so a changed locale shows only after
// cmn_ResetLocaleDefaults, and the age test needs a file whose write time has been set first.
TEST(UnitsPaper, CustomSlotsAndCodes) {
  struct Case {
    WORD code;
    WORD slot;
  } cases[] = {{262, 0},  {263, 1},  {266, 4},      {287, 5},      {288, 6},      {301, 19},
               {261, 0xFFFF}, {267, 0xFFFF}, {286, 0xFFFF}, {302, 0xFFFF}, {0, 0xFFFF}};
  // The codes form two runs, 262 to 266 for slots 0 to 4 and 287 to 301 for slots 5 to 19, so 288
  // gives 288 - 282 = 6. The codes 261, 267, 286 and 302 sit just outside the runs.
  for (const Case& c : cases) {
    EXPECT_EQ(cmn_CustomPaperToIndex(c.code), c.slot) << c.code;
    EXPECT_EQ(cmn_IsCustomPaperCode(c.code), c.slot != 0xFFFF) << c.code;
    if (c.slot != 0xFFFF) {
      EXPECT_EQ(cmn_IndexToCustomPaper(c.slot), c.code);
    }
  }
  // Slot 20 is one past the last. This direction reports failure as -1, while the other one uses
  // 0xFFFF.
  EXPECT_EQ(cmn_IndexToCustomPaper(20), -1);
  EXPECT_EQ(cmn_IndexToCustomPaper(-1), -1);
  struct IdCase {
    DDMID id;
    BOOL slotSize;
  } ids[] = {{5888, 0}, {5889, 1}, {5908, 1}, {5909, 1}, {5928, 1}, {5929, 0}, {5948, 0}};
  // The accepted ids run from 5889 to 5928, with 5888 and 5929 as the nearest refused neighbours.
  for (const IdCase& c : ids) EXPECT_EQ(ddm_IsCustomPaperId(c.id), c.slotSize) << c.id;
}

TEST(UnitsFeatures, SelectorsPickBitsOfBothWords) {
  // A plain selector is a mask on the first word, and one matching bit is enough: 0x6 succeeds
  // through bit 2 alone. CMN_FEATURE_BIT(n) numbers the bits across both words, so 33 is bit 1 of
  // the second word, and 64 lies past the end and gives 0.
  const DWORD words[2] = {0x00000105, 0x80000002};
  struct Case {
    DWORD selector;
    BOOL expected;
  } cases[] = {
      {0x00000100, 1}, {0x00000002, 0}, {0x00000006, 1}, {0, 0},
      {CMN_FEATURE_BIT(0), 1}, {CMN_FEATURE_BIT(1), 0}, {CMN_FEATURE_BIT(8), 1},
      {CMN_FEATURE_BIT(33), 1}, {CMN_FEATURE_BIT(32), 0}, {CMN_FEATURE_BIT(63), 1},
      {CMN_FEATURE_BIT(64), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(cmn_TestFeatureBit(words, c.selector), c.expected) << c.selector;
  EXPECT_FALSE(cmn_TestFeatureBit(nullptr, 1));
}

TEST(UnitsConvert, TenthMillimetresAndHundredthInches) {
  struct Case {
    LONG in;
    LONG toInch;
    LONG toMm;
  } cases[] = {
      {2100, 827, 5334}, {-2100, -827, -5334}, {850, 335, 2159}, {0, 0, 0},
      {2970, 1169, 7544}, {1, 0, 3}, {-1, 0, -3},
  };
  // Results round to the nearest unit and treat both signs alike: 2100 tenths of a millimetre are
  // 826.77 hundredths of an inch, giving 827, and -2100 gives -827. In the other direction 1
  // becomes 2.54 and then 3.
  for (const Case& c : cases) {
    EXPECT_EQ(cmn_TenthMmToHundredthInch(c.in), c.toInch) << c.in;
    EXPECT_EQ(cmn_HundredthInchToTenthMm(c.in), c.toMm) << c.in;
  }
  LONG whole = 0, fraction = 0;
  cmn_SplitHundreds(FALSE, 827, &whole, &fraction);
  EXPECT_EQ(whole, 8);
  EXPECT_EQ(fraction, 27);
  // TRUE keeps one digit of the fraction and cuts the rest, so 27 becomes 2 and not 3.
  cmn_SplitHundreds(TRUE, 827, &whole, &fraction);
  EXPECT_EQ(whole, 8);
  EXPECT_EQ(fraction, 2);
  // The comparison is unsigned; as signed numbers 0xFFFFFFFF would be -1 and less than 1.
  EXPECT_TRUE(cmn_IsGreaterOrEqual(0xFFFFFFFF, 1));
  EXPECT_TRUE(cmn_IsGreaterOrEqual(5, 5));
  EXPECT_FALSE(cmn_IsGreaterOrEqual(1, 0x80000000));
}

TEST(UnitsGray, PixelsToGray) {
  // Two rows of three pixels, three bytes each, with no padding between rows. The weights 85, 86
  // and 85 add up to 256, so equal channels keep their value; 0, 255, 0 gives 255 * 86 >> 8 = 85.
  const BYTE pixels[] = {10, 10, 10, 0, 255, 0, 255, 0, 255, 30, 60, 90, 255, 255, 255, 1, 2, 3};
  const BYTE expected[] = {
      10, 85, 169,
      // ((30 + 90) * 85 + 60 * 86) >> 8 = 60; ((1 + 3) * 85 + 2 * 86) >> 8 = 2.
      60, 255, 2,
  };
  BYTE out[6] = {};
  pix_RgbToGray(pixels, out, 3, 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << i;
  // Nothing is compared afterwards; the point is that a null source returns without being read.
  pix_RgbToGray(nullptr, out, 3, 2);
}

TEST(UnitsExternalIds, ConvertBothWays) {
  struct Case {
    WORD external;
    DWORD selector;
    BOOL found;
    DDMID id;
  } cases[] = {
      {0x0001, 0, 1, 0x0001},  {0x0019, 0, 1, 0x0019},  {0x0121, 0, 1, 0x0728},
      {0x0151, 0, 1, 0x0725},  {0x017A, 0, 1, 0x0726},  {0x01A0, 0, 1, 0x072B},
      {0x1001, 0, 1, 0x01C0},  {0x1009, 0, 1, 0x01CA},  {0x01CF, 0, 1, 0x1021},
      {0x01F4, 0, 1, 0x0537},  {0x03CA, 0, 1, 0x0545},  {0x03C2, 0, 0, 0},
      {0x0202, 0, 1, 0x0702},  {0x0203, 0, 1, 0x0703},  {0x0229, 0, 1, 0x0745},
      {0x0321, 0, 1, 0x1101},  {0x03A0, 0, 1, 0x1220},  {0x0402, 0, 1, 0x0535},
      {0x040D, 0, 1, 0x01C8},  {0x0413, 0, 1, 0x0743},  {0x0501, 0, 1, 0x2009},
      {0x0502, 0, 0, 0},       {0x0614, 0, 1, 0x2014},  {0x0600, 0, 1, 0x171F},
      // The password row is the field map's alone.
      {0x9001, 0, 0, 0},       {0x001A, 0, 0, 0},
      // The identity list comes first under selector 0x5002.
      {0x01C0, 0x5002, 1, 0x01C0}, {0x01C0, 0, 0, 0},
      {0x01C2, 0x5002, 1, 0x01C2}, {0x01C3, 0x5002, 1, 0x0503},
      {0x0501, 0x5002, 1, 0x0501}, {0x0532, 0x5002, 1, 0x0532},
      {0x0534, 0x5002, 1, 0x0545}, {0x0533, 0x5002, 1, 0x1729},
  };
  // The selector changes the answer for the same number: 0x0501 gives 0x2009 under selector 0 but
  // 0x0501 under 0x5002, and 0x01C0 is found only under 0x5002.
  for (const Case& c : cases) {
    DDMID id = 0xBEEF;
    EXPECT_EQ(cmn_ExternalIdToDdmId(c.external, &id, c.selector), c.found) << std::hex << c.external;
    if (c.found) {
      EXPECT_EQ(id, c.id) << std::hex << c.external;
    }
  }
  struct Back {
    DDMID id;
    BOOL found;
    WORD external;
  } back[] = {
      {0x01C0, 1, 0x1001}, {0x0728, 1, 0x0121}, {0x0545, 1, 0x03CA}, {0x1021, 1, 0x01CF},
      {0x2014, 1, 0x0614}, {0x0001, 1, 0x0001}, {0x1427, 1, 0x0427}, {0x0121, 0, 0},
      {0x8001, 0, 0},
  };
  // External numbers and ids are separate ranges: 0x0121 is a known external number above,
  // standing for 0x0728, but as an id it has no external form.
  for (const Back& c : back) {
    WORD external = 0;
    EXPECT_EQ(cmn_DdmIdToExternalId(c.id, &external), c.found) << std::hex << c.id;
    if (c.found) {
      EXPECT_EQ(external, c.external) << std::hex << c.id;
    }
  }
}

class UnitsLocale : public CommonTest {};

TEST_F(UnitsLocale, CountryDefaults) {
  struct Case {
    DWORD country;
    int first;
    int second;
    int measure;
  } cases[] = {
      {1, 4, 0, 1},   {2, 4, 0, 1},   {55, 3, 0, 1},  {52, 3, 0, 1},  {886, 2, 0, 2},
      {852, 2, 1, 2}, {86, 2, 1, 2},  {81, 1, 0, 2},  {49, 0, 0, 2},  {420, 0, 0, 2},
      {999, 0, 0, 2}, {53, 0, 0, 1},  {500, 0, 0, 1}, {599, 0, 0, 1}, {600, 0, 0, 2},
      {44, 0, 0, 2},
  };
  for (const Case& c : cases) {
    plat_SetLocale(c.country, 0, 0x0409);
    // Without this reset each country after the first would get the answers cached for the one
    // before.
    cmn_ResetLocaleDefaults();
    EXPECT_EQ(cmn_GetCountryDefault1(), c.first) << c.country;
    EXPECT_EQ(cmn_GetCountryDefault2(), c.second) << c.country;
    // The rows 500 and 599 answer 1 and 600 answers 2, which pins the upper end of that range of
    // countries.
    EXPECT_EQ(cmn_GetMeasureDefault(TRUE), c.measure) << c.country;
    EXPECT_EQ(cmn_GetMeasureDefault(FALSE), 2);
  }
}

TEST_F(UnitsLocale, AnswersAreCachedUntilReset) {
  plat_SetLocale(1, 1, 0x0409);
  EXPECT_EQ(cmn_GetMeasureDefault(TRUE), 1);
  EXPECT_EQ(cmn_GetCountryDefault1(), 4);
  plat_SetLocale(81, 0, 0x0411);
  // Country 81 would give 2 and 1 here; the old answers show that the new locale has not been
  // looked at.
  EXPECT_EQ(cmn_GetMeasureDefault(TRUE), 1);
  EXPECT_EQ(cmn_GetCountryDefault1(), 4);
  // The graphics module sets the measurement answer from an escape.
  cmn_SetMeasureDefault(2);
  EXPECT_EQ(cmn_GetMeasureDefault(TRUE), 2);
  // 3 is not accepted as a measure, and the earlier 2 stays in force.
  cmn_SetMeasureDefault(3);
  EXPECT_EQ(cmn_GetMeasureDefault(TRUE), 2);
  cmn_ResetLocaleDefaults();
  EXPECT_EQ(cmn_GetCountryDefault1(), 1);
  EXPECT_EQ(cmn_GetMeasureDefault(TRUE), 2);
}

class UnitsFileAge : public CommonTest {};

TEST_F(UnitsFileAge, ComparesTheLastWriteWithTheClock) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/data/old.txt"), "x"));
  // Setting a file time needs a handle with write access. The c:\data path names the host file
  // written just above.
  HANDLE file = CreateFileW(u"c:\\data\\old.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t;
  t.LowPart = now.dwLowDateTime;
  t.HighPart = now.dwHighDateTime;
  // File times count units of 100 nanoseconds, 10,000,000 to the second. The two halves are joined
  // into 64 bits first so that the subtraction can borrow from the high half.
  t.QuadPart -= 3600ull * 10000000ull;  // an hour ago
  FILETIME written{t.LowPart, t.HighPart};
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
  CloseHandle(file);
  struct Case {
    DWORD seconds;
    BOOL older;
  } cases[] = {{0, 1}, {60, 1}, {3500, 1}, {3700, 0}, {86400, 0}};
  // The file is 3600 seconds old, and the limits 3500 and 3700 leave 100 seconds either way, so a
  // slow run does not change the answers.
  for (const Case& c : cases) {
    EXPECT_EQ(cmn_IsFileOlderThan(u"c:\\data\\old.txt", c.seconds), c.older) << c.seconds;
  }
  EXPECT_FALSE(cmn_IsFileOlderThan(u"c:\\data\\missing.txt", 0));
  EXPECT_FALSE(cmn_IsFileOlderThan(nullptr, 0));
}

TEST_F(UnitsFileAge, AFileWrittenInTheFutureIsNotOld) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/data/new.txt"), "x"));
  HANDLE file = CreateFileW(u"c:\\data\\new.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t;
  t.LowPart = now.dwLowDateTime;
  t.HighPart = now.dwHighDateTime;
  t.QuadPart += 3600ull * 10000000ull;
  FILETIME written{t.LowPart, t.HighPart};
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
  CloseHandle(file);
  // The age is negative here; an unsigned difference would wrap to a huge age and make the file
  // look old.
  EXPECT_FALSE(cmn_IsFileOlderThan(u"c:\\data\\new.txt", 0));
}

}  // namespace
