// Favourites made from the presets of the settings database, a favourite
// loaded back (and the presets imported again for another model's), the
// default NonDevBlock and the completion of an older stored block.
#include <cstring>

#include "common/migrate.h"
#include "common/ndev.h"
#include "common/usr.h"
#include "merge-fixture.h"

namespace {

// These tests run favourites through the settings database and the user's stored values. Importing
// writes the database's presets into numbered slots and returns a zero-ended list of them, and
// loading reads one slot back into a devmode, migrating it and importing the presets again when it
// belongs to another model. The helpers read the slots directly, so results are checked apart from
// the load call. The last two tests cover the NonDev block that follows the common part of a
// devmode.
class Favorites : public MergeTest {
 protected:
  // Reads favourite n's stored devmode; empty when it is missing.
  Bytes storedDevmode(int n) {
    char key[32];
    // Slot numbers are padded to two digits: favourite 1 is read from Favorite\UserSel01.
    snprintf(key, sizeof key, "Favorite\\UserSel%02d", n);
    Bytes dm(DDM_FULL_DEVMODE_BYTES);
    DWORD type = 0, size = 0;
    if (usr_GetUserValue(printer_, session_, dm.data(), static_cast<DWORD>(dm.size()), &type, &size,
                         test_W(key).c_str(), u"DEVMODE") != USR_VALUE_READ)
      return Bytes();
    return dm;
  }
  // Returns a marker text for a value that can't be read, so that a missing value differs from a
  // stored empty one, such as the comment of a preset without one.
  std::u16string storedText(int n, const char16_t* value) {
    char key[32];
    snprintf(key, sizeof key, "Favorite\\UserSel%02d", n);
    WCHAR buffer[256] = {};
    DWORD type = 0, size = 0;
    if (usr_GetUserValue(printer_, session_, buffer, sizeof buffer, &type, &size, test_W(key).c_str(), value) !=
        USR_VALUE_READ)
      return u"(missing)";
    return buffer;
  }
};

TEST_F(Favorites, SamplePresetsBecomeFavoritesOneToCountLessOne) {
  ASSERT_TRUE(open("ORIMC5.DDD"));
  // The list and flag start with values that the import has to replace; the zeros expected below
  // would prove nothing if they were there from the start.
  WORD list[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  DWORD flag = 5;
  ASSERT_TRUE(usr_ImportFavorites(printer_, session_, kPrinterName, list, &flag, 8));
  EXPECT_EQ(flag, 0u);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[1], 2);
  EXPECT_EQ(list[2], 0);
  WORD index[8] = {};
  DWORD count = 0;
  ASSERT_TRUE(usr_GetFavoriteIndex(printer_, session_, index, 8, &count));
  // The count includes the closing zero: favourites 1 and 2 and the end make 3.
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(index[0], 1);
  EXPECT_EQ(index[1], 2);
  EXPECT_EQ(index[2], 0);
  Bytes first = storedDevmode(1), last = storedDevmode(2);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(last.empty());
  EXPECT_TRUE(storedDevmode(3).empty()) << "the own-favourites option is no preset";
  // The first preset, Standard, is the model's defaults.
  Bytes defaults = defaultDevmode();
  // Compares the whole devmode byte for byte, so a preset without changes must leave no trace in
  // any field.
  EXPECT_EQ(first, defaults);
  EXPECT_EQ(number(295, last), 2);
  EXPECT_EQ(number(1314, last), 1);
  EXPECT_EQ(storedText(1, u"Name"), u"Standard");
  EXPECT_EQ(storedText(1, u"Comment"), u"");
  EXPECT_EQ(storedText(2, u"Name"), u"Eco");
}

TEST_F(Favorites, TextIsSplitAtTheFirstCarriageReturn) {
  ASSERT_TRUE(open("FAVCR.DDD"));
  // Four entries are just enough for the three presets and the closing zero; the call with room
  // for 2 at the end fails.
  WORD list[4] = {};
  DWORD flag = 1;
  ASSERT_TRUE(usr_ImportFavorites(printer_, session_, kPrinterName, list, &flag, 4));
  EXPECT_EQ(storedText(1, u"Name"), u"Office");
  // Only the first carriage return divides name from comment; the second stays inside the comment.
  EXPECT_EQ(storedText(1, u"Comment"), u"Two-sided\rthree copies");
  EXPECT_EQ(storedText(2, u"Name"), u"Draft");
  // A preset text without a carriage return is all name and leaves the comment empty.
  EXPECT_EQ(storedText(2, u"Comment"), u"");
  Bytes office = storedDevmode(1), draft = storedDevmode(2);
  EXPECT_EQ(number(16, office), 2);
  EXPECT_EQ(number(12, office), 3);
  EXPECT_EQ(number(12, draft), 7);
  // The third preset's entries, each in its field's type.
  Bytes types = storedDevmode(3);
  EXPECT_EQ(storedText(3, u"Name"), u"Types");
  EXPECT_EQ(number(8, types), 9);
  EXPECT_EQ(number(16, types), 2);
  EXPECT_EQ(number(7, types), -2);
  EXPECT_EQ(text(329, types), u"Preset job");
  EXPECT_TRUE(storedDevmode(4).empty()) << "the own-favourites option is no preset";
  // No room for the list and its end.
  EXPECT_FALSE(usr_ImportFavorites(printer_, session_, kPrinterName, list, &flag, 2));
}

TEST_F(Favorites, LoadingMigratesAndAnotherModelReimports) {
  ASSERT_TRUE(open("ORIMC5.DDD"));
  Bytes current = defaultDevmode();
  Bytes pd = defaultPrinterData();
  // Favourite 1 of another model, favourite 2 of this one.
  Bytes other = defaultDevmode();
  // The model name in field 259 is what makes this devmode another model's; the copies of 6 set
  // next let the test see whether they survive loading.
  ASSERT_TRUE(setText(259, u"Another Model", other));
  ASSERT_TRUE(setNumber(12, 6, other));
  const DWORD flag = 3;
  ASSERT_TRUE(usr_SaveFavorite(printer_, session_, 1, reinterpret_cast<const BYTE*>(other.data()), u"Mine",
                               u"Note", &flag));
  Bytes mine = defaultDevmode();
  ASSERT_TRUE(setNumber(12, 4, mine));
  ASSERT_TRUE(usr_SaveFavorite(printer_, session_, 2, reinterpret_cast<const BYTE*>(mine.data()), u"Four",
                               u"copies", &flag));
  Bytes out(DDM_FULL_DEVMODE_BYTES);
  WCHAR name[32] = {}, comment[32] = {};
  DWORD outFlag = 0;
  // Favourite 2 has to be loaded before favourite 1, because loading 1 imports the presets again
  // and overwrites slots. Here the model matches, so the 4 copies, both texts and the flag come
  // back as saved.
  ASSERT_TRUE(usr_LoadFavorite(printer_, session_, test_Dm(current), test_Pd(pd), 2, test_Dm(out), name, 32, comment,
                               32, &outFlag));
  EXPECT_EQ(number(12, out), 4);
  EXPECT_EQ(std::u16string(name), u"Four");
  EXPECT_EQ(std::u16string(comment), u"copies");
  EXPECT_EQ(outFlag, 3u);
  EXPECT_EQ(storedText(1, u"Name"), u"Mine") << "a favourite of this model imports nothing";

  // The name, comment and flag outputs are optional and may be null.
  ASSERT_TRUE(usr_LoadFavorite(printer_, session_, test_Dm(current), test_Pd(pd), 1, test_Dm(out), nullptr, 0,
                               nullptr, 0, nullptr));
  EXPECT_EQ(number(12, out), 1) << "another model's devmode migrates to the defaults";
  // The import has replaced the saved name Mine in slot 1 with the first preset's, so loading a
  // favourite can change what is stored.
  EXPECT_EQ(storedText(1, u"Name"), u"Standard");
  Bytes reimported = storedDevmode(1);
  EXPECT_EQ(text(259, reimported), kSampleModel);
  // Slot 7 was never filled, so loading it fails.
  EXPECT_FALSE(usr_LoadFavorite(printer_, session_, test_Dm(current), test_Pd(pd), 7, test_Dm(out), nullptr, 0,
                                nullptr, 0, nullptr));
}

TEST_F(Favorites, DefaultNonDevBlock) {
  ASSERT_TRUE(open("ORIMC5.DDD"));
  Bytes dm = defaultDevmode(u"DummyName");
  BYTE nonDev[NDEV_BLOCK_BYTES] = {};
  ASSERT_TRUE(ndev_GetDefaultNonDevData(printer_, nonDev));
  // The NonDev block starts right after the common devmode, at CMN_DEVMODE_SIZE.
  EXPECT_EQ(0, std::memcmp(nonDev, dm.data() + CMN_DEVMODE_SIZE, NDEV_BLOCK_BYTES));
  EXPECT_FALSE(ndev_GetDefaultNonDevData(nullptr, nonDev));
  EXPECT_FALSE(ndev_GetDefaultNonDevData(printer_, nullptr));
}

// An NDEV001 section of version 20000 with 3000 data bytes: the block is
// completed by the defaults before the stored bytes go over it.
TEST_F(Favorites, OlderNonDevSectionIsCompletedByTheDefaults) {
  ASSERT_TRUE(open("ORIMC5.DDD"));
  Bytes dm = defaultDevmode(u"DummyName");
  // The data bytes are 0x11 so that they would stand out if they reached the result.
  Bytes section(NDEV_SECTION_HEADER_BYTES + 3000, std::byte{0x11});
  // The tag takes the first 16 bytes: seven 16-bit units and a zero. The version follows at offset
  // 16 and the data length at 20.
  for (size_t i = 0; i < 8; ++i) test_PutU16(section, 2 * i, i < 7 ? NDEV_TAG_NONDEV[i] : 0);
  test_PutU16(section, 16, 20000);
  test_PutU16(section, 18, 0);
  test_PutU16(section, 20, 3000);
  test_PutU16(section, 22, 0);
  std::vector<BYTE> nonDev(NDEV_BLOCK_BYTES, 0xEE);
  ASSERT_TRUE(ndev_CompleteOlderNonDev(printer_, session_, section, nonDev.data()));
  // The result equals the defaults over the full block: no 0xEE is left from the fill, and the
  // section's 0x11 bytes are not copied by this call.
  EXPECT_EQ(0, std::memcmp(nonDev.data(), dm.data() + CMN_DEVMODE_SIZE, NDEV_BLOCK_BYTES));
  // The current version needs nothing.
  test_PutU16(section, 16, 20789);
  // The 0xEE fill shows that nothing is written for version 20789, though the call still succeeds.
  std::vector<BYTE> untouched(NDEV_BLOCK_BYTES, 0xEE);
  ASSERT_TRUE(ndev_CompleteOlderNonDev(printer_, session_, section, untouched.data()));
  EXPECT_EQ(untouched, std::vector<BYTE>(NDEV_BLOCK_BYTES, 0xEE));
}

}  // namespace
