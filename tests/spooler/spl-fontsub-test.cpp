// The font-substitution list: built from the sample model's device fonts,
// kept as chunked printer data, and edited as a pair multi-string.
#include <cstring>

#include "common/spl.h"
#include "common/text.h"
#include "spl-fixture.h"

namespace {

// A list as one std::u16string including every NUL up to the final one.
std::u16string local_List(const WCHAR* list) {
  if (!list) return u"(null)";
  // The byte count covers the final empty string too, so a list that lost its end would not
  // compare equal to local_Pairs.
  return std::u16string(list, spl_MultiSzBytes(list) / sizeof(WCHAR));
}

std::u16string local_Pairs(std::initializer_list<const char16_t*> strings) {
  std::u16string out;
  for (const char16_t* s : strings) {
    out += s;
    out.push_back(u'\0');
  }
  // This extra NUL is the empty string that ends the list: the pair A, x becomes A NUL x NUL NUL,
  // five characters.
  out.push_back(u'\0');
  return out;
}

// The minimal model with one device font whose only alias is alias.
std::string local_FontModel(const std::string& alias) {
  // The font record is appended to the minimal source, so the alias is the one thing that varies
  // between models built here.
  std::string minimal = test_ReadHostFile(std::string(DRV_SPOOLER_MODEL_SOURCES) + "/minimal/MINIMAL.dddsrc");
  return minimal + "\nrecord font f_long 7\n  text \"Courier\"\n  name1 \"" + alias +
         "\"\n  metrics hex(01)\n  flags 0x0001\nend\n";
}

}  // namespace

TEST_F(SplTest, SampleModelGivesTheExactPairList) {
  ASSERT_EQ(openModel("ORIMC5.DDD"), DDD_OK);
  WCHAR* list = spl_BuildFontSubList(&main_, &linked_);
  ASSERT_NE(list, nullptr);
  // Each alias comes first and the device font it stands for second, so one font may appear as the
  // value of several pairs.
  EXPECT_EQ(local_List(list),
            local_Pairs({u"Courier New", u"Courier", u"CourierPS", u"Courier", u"LetterGothic", u"Letter Gothic"}));
  EXPECT_EQ(GlobalSize(list), 1279u);  // the first buffer holds it
  cmn_SafeGlobalFree(list);
  EXPECT_EQ(spl_BuildFontSubList(nullptr, nullptr), nullptr);
}

TEST_F(SplTest, ALongAliasGrowsTheBufferUntilItFits) {
  std::string output;
  std::string alias(2000, 'x');
  // Marked ends keep a copy of the right length but with shifted characters from comparing equal.
  alias[0] = 'A';
  alias[1999] = 'Z';
  ASSERT_EQ(compileModel(local_FontModel(alias), "LONGALIAS.DDD", &output), 0) << output;
  ASSERT_EQ(openModel("LONGALIAS.DDD"), DDD_OK);
  // The alias, Courier and their NULs are 2000 + 1 + 7 + 1 = 2009 characters, or 4018 bytes, and
  // the end makes 4020. Sizes 1279, 2559 and 3839 are too small; 5119 is the first that holds the
  // list.
  WCHAR* list = spl_BuildFontSubList(&main_, &linked_);
  ASSERT_NE(list, nullptr);
  // The converted alias is a temporary that lives to the end of the full expression, long enough
  // for local_Pairs to copy it.
  EXPECT_EQ(local_List(list), local_Pairs({test_W(alias.c_str()).c_str(), u"Courier"}));
  // 4018 bytes of pair and 2 of end: 1279 grown three times.
  EXPECT_EQ(GlobalSize(list), 1279u + 3 * 1280u);
  cmn_SafeGlobalFree(list);
}

TEST_F(SplTest, FindComparesExactly) {
  const std::u16string list = local_Pairs({u"Arial", u"Helvetica", u"Times New Roman", u"Times"});
  EXPECT_EQ(std::u16string(spl_FindMultiSzEntry(list.c_str(), u"Times New Roman")), u"Times");
  EXPECT_EQ(std::u16string(spl_FindMultiSzEntry(list.c_str(), u"Arial")), u"Helvetica");
  EXPECT_EQ(spl_FindMultiSzEntry(list.c_str(), u"arial"), nullptr);
  EXPECT_EQ(spl_FindMultiSzEntry(list.c_str(), u"Helvetica"), nullptr);  // values are not keys
  // Times is both a value and the beginning of a key, so neither a search through values nor a
  // prefix match would pass.
  EXPECT_EQ(spl_FindMultiSzEntry(list.c_str(), u"Times"), nullptr);
  EXPECT_EQ(spl_FindMultiSzEntry(nullptr, u"Arial"), nullptr);
  EXPECT_EQ(spl_FindMultiSzEntry(list.c_str(), nullptr), nullptr);
}

TEST_F(SplTest, ReplaceRemoveAndAppend) {
  // A known key gets its value replaced in place, a null value removes the pair, and an unknown
  // key is appended at the end. Removing an unknown key gives an equal copy, and a differs from A,
  // so it becomes a new pair.
  const std::u16string list = local_Pairs({u"A", u"x", u"B", u"y"});
  struct Case {
    const char16_t* key;
    const char16_t* value;
    std::u16string expect;
  } cases[] = {
      {u"B", u"zz", local_Pairs({u"A", u"x", u"B", u"zz"})},           {u"A", nullptr, local_Pairs({u"B", u"y"})},
      {u"C", u"w", local_Pairs({u"A", u"x", u"B", u"y", u"C", u"w"})}, {u"C", nullptr, list},
      {u"a", u"q", local_Pairs({u"A", u"x", u"B", u"y", u"a", u"q"})},
  };
  for (const Case& c : cases) {
    WCHAR* out = spl_ReplaceMultiSzEntry(list.c_str(), c.key, c.value);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(local_List(out), c.expect);
    // Even when nothing changes the result is a separate block, which the caller must free.
    EXPECT_NE(static_cast<const void*>(out), static_cast<const void*>(list.c_str()));
    cmn_SafeGlobalFree(out);
  }
  EXPECT_EQ(local_List(list.c_str()), local_Pairs({u"A", u"x", u"B", u"y"}));  // the old list is kept
  // A null list counts as an empty one, so the first pair can be added without building a list
  // beforehand.
  WCHAR* first = spl_ReplaceMultiSzEntry(nullptr, u"K", u"V");
  EXPECT_EQ(local_List(first), local_Pairs({u"K", u"V"}));
  cmn_SafeGlobalFree(first);
  EXPECT_EQ(spl_ReplaceMultiSzEntry(list.c_str(), nullptr, u"v"), nullptr);
}

TEST_F(SplTest, ANewPairOverSeventySixCharactersIsRefused) {
  const std::u16string list = local_Pairs({u"A", u"x"});
  std::u16string key(40, u'k');
  std::u16string fits(34, u'v');  // 40 + 34 + 2 NULs = 76
  WCHAR* out = spl_ReplaceMultiSzEntry(list.c_str(), key.c_str(), fits.c_str());
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::u16string(spl_FindMultiSzEntry(out, key.c_str())), fits);
  cmn_SafeGlobalFree(out);
  // One more character makes 40 + 35 + 2 = 77, and the whole call gives null instead of a
  // shortened pair.
  std::u16string over = fits + u"v";
  EXPECT_EQ(spl_ReplaceMultiSzEntry(list.c_str(), key.c_str(), over.c_str()), nullptr);
  // Replacing an existing pair's value is not limited.
  std::u16string longValue(200, u'L');
  // The pair would take 1 + 200 + 2 = 203 characters, far over 76, but the key is already in the
  // list.
  out = spl_ReplaceMultiSzEntry(list.c_str(), u"A", longValue.c_str());
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::u16string(spl_FindMultiSzEntry(out, u"A")), longValue);
  cmn_SafeGlobalFree(out);
}

TEST_F(SplTest, TheFontSubTableLivesInPrinterData) {
  // Reading alone reports an empty store as null; only the Get call falls back to the model's
  // fonts.
  EXPECT_EQ(spl_ReadFontSubTable(sample_), nullptr);
  const std::u16string expect =
      local_Pairs({u"Courier New", u"Courier", u"CourierPS", u"Courier", u"LetterGothic", u"Letter Gothic"});
  WCHAR* built = spl_GetFontSubTable(sample_);  // nothing stored: the database's
  EXPECT_EQ(local_List(built), expect);
  cmn_SafeGlobalFree(built);

  ASSERT_EQ(openModel("ORIMC5.DDD"), DDD_OK);
  ASSERT_TRUE(spl_InitFontSubTable(sample_, 0, &main_, &linked_));
  WCHAR* stored = spl_ReadFontSubTable(sample_);
  EXPECT_EQ(local_List(stored), expect);
  cmn_SafeGlobalFree(stored);
  // The six strings take 12 + 8 + 10 + 8 + 13 + 14 = 65 characters with their NULs, and the end
  // makes 66, which is 132 bytes. The size value holds the same number, 0x84, low byte first.
  EXPECT_NE(dump(kSamplePrinter).find("FontSubTable1 REG_BINARY 132 "), std::string::npos);
  EXPECT_NE(dump(kSamplePrinter).find("FontSubTableSize REG_DWORD 4 84000000\n"), std::string::npos);

  // A stored list wins over the database, and Init keeps it.
  const std::u16string mine = local_Pairs({u"Arial", u"Helvetica"});
  ASSERT_TRUE(spl_SetFontSubTable(sample_, 0, mine.c_str()));
  ASSERT_TRUE(spl_InitFontSubTable(sample_, 0, &main_, &linked_));
  WCHAR* again = spl_GetFontSubTable(sample_);
  EXPECT_EQ(local_List(again), mine);
  cmn_SafeGlobalFree(again);
}

TEST_F(SplTest, AStoredListWithoutItsEndIsNotAccepted) {
  const char16_t cut[] = {u'A', 0, u'x', 0, u'B'};  // no NUL after B, no final empty string
  // Storing does not check the bytes, so the refusal comes from the read. These are ten bytes, a
  // whole number of characters, and fail only for the missing end.
  ASSERT_TRUE(spl_SetChunkedData(printer_, cut, sizeof cut, SPL_KIND_FONTSUB));
  EXPECT_EQ(spl_ReadFontSubTable(printer_), nullptr);
  const char16_t odd[] = {u'A', 0, u'x', 0, 0};
  // Nine of the ten bytes cut the last NUL in half; the same array stored whole is accepted below.
  ASSERT_TRUE(spl_SetChunkedData(printer_, odd, sizeof odd - 1, SPL_KIND_FONTSUB));
  EXPECT_EQ(spl_ReadFontSubTable(printer_), nullptr);
  ASSERT_TRUE(spl_SetChunkedData(printer_, odd, sizeof odd, SPL_KIND_FONTSUB));
  WCHAR* whole = spl_ReadFontSubTable(printer_);
  EXPECT_EQ(local_List(whole), local_Pairs({u"A", u"x"}));
  cmn_SafeGlobalFree(whole);
}
