// Paper margins: the order conversions, the default, the printer's array in
// printer data, the per-user values seeded from the machine-wide key, the
// lookup order, and the favourites' margin values.
#include <cstring>

#include "common/margins.h"
#include "common/spl.h"
#include "common/usr.h"
#include "userstore-fixture.h"

namespace {

class MarginsTest : public UserStoreTest {
 protected:
  // The first call asks for the size and the second fills the text. The size counts the
  // terminator, which is taken off so that the result compares with a plain literal.
  std::string printerData() {
    DWORD size = plat_SpoolerDumpPrinterData(u"Orim Office", nullptr, 0);
    std::string text(size, '\0');
    plat_SpoolerDumpPrinterData(u"Orim Office", text.data(), size);
    if (!text.empty()) text.pop_back();
    return text;
  }
};

bool local_Same(const MarginRect& a, const MarginRect& b) {
  return a.m1 == b.m1 && a.m2 == b.m2 && a.m3 == b.m3 && a.m4 == b.m4;
}

std::string local_Text(const MarginRect& m) {
  return "(" + std::to_string(m.m1) + ", " + std::to_string(m.m2) + ", " + std::to_string(m.m3) + ", " +
         std::to_string(m.m4) + ")";
}

// HKEY_LOCAL_MACHINE\<prefix>Paper Margin with one value for paper 9.
void local_MachineMargins(const MarginRect& m) {
  HKEY key = nullptr;
  std::u16string path = std::u16string(kMachinePrefix) + u"Paper Margin";
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The value is the paper code as a little-endian u32, followed by the four fields as they stand.
  // No order conversion takes place, so the rectangle given here is already in stored order.
  BYTE bytes[20] = {9, 0, 0, 0};
  const LONG v[4] = {m.m1, m.m2, m.m3, m.m4};
  memcpy(bytes + 4, v, 16);
  RegSetValueExW(key, u"9", 0, REG_BINARY, bytes, 20);
  RegCloseKey(key);
}

}  // namespace

// Each kind is its own inverse: exchanging the last two fields, or the two pairs, twice gives the
// start again. That is why one kind value serves both directions.
TEST(MarginConvertTest, KindsExchangeAndComeBack) {
  const MarginRect caller{1, 2, 3, 4};
  struct Case {
    int kind;
    MarginRect stored;
  };
  const Case cases[] = {{MRG_KIND_SWAP_LAST, {1, 2, 4, 3}}, {MRG_KIND_SWAP_PAIRS, {3, 4, 1, 2}}};
  for (const Case& c : cases) {
    MarginRect in = caller, stored{}, back{};
    ASSERT_EQ(mrg_ConvertMargin(MRG_TO_STORED, c.kind, &stored, &in), MRG_OK);
    EXPECT_TRUE(local_Same(stored, c.stored)) << c.kind << " " << local_Text(stored);
    ASSERT_EQ(mrg_ConvertMargin(MRG_FROM_STORED, c.kind, &stored, &back), MRG_OK);
    EXPECT_TRUE(local_Same(back, caller)) << c.kind << " " << local_Text(back);
  }
  // A kind that does not exist, a direction of 0 and a null rectangle are each refused as an
  // argument error.
  MarginRect a{}, b{};
  EXPECT_EQ(mrg_ConvertMargin(MRG_TO_STORED, 3, &a, &b), MRG_ERR_ARGUMENT);
  EXPECT_EQ(mrg_ConvertMargin(0, MRG_KIND_SWAP_LAST, &a, &b), MRG_ERR_ARGUMENT);
  EXPECT_EQ(mrg_ConvertMargin(MRG_TO_STORED, MRG_KIND_SWAP_LAST, nullptr, &b), MRG_ERR_ARGUMENT);
  MarginRect standard{};
  ASSERT_EQ(mrg_GetDefaultMargin(&standard), MRG_OK);
  // All four default margins are equal, so the default reads the same in either caller order.
  EXPECT_TRUE(local_Same(standard, MarginRect{46, 46, 46, 46}));
  EXPECT_EQ(mrg_GetDefaultMarginAs(&standard, 5), MRG_ERR_ARGUMENT);
}

// Follows one list through its life: loaded empty, filled, saved, loaded again, asked through the
// lookup and reset. The later steps rely on the entries for papers 9 and 262 made at the start.
TEST_F(MarginsTest, PrinterArrayThroughPrinterData) {
  PaperMarginList* list = mrg_LoadMarginArray(printer_);
  // A printer without stored margins gives an empty list, not a null pointer, so callers can add
  // to it straight away.
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->entries, nullptr);
  EXPECT_EQ(list->count, 0u);
  EXPECT_EQ(list->byteSize, 0u);
  // Taken before the refused save, to show that saving an empty list changes nothing in the
  // printer data.
  const std::string empty = printerData();
  EXPECT_EQ(mrg_SaveMarginArray(printer_, list), MRG_ERR_ARGUMENT);
  EXPECT_EQ(printerData(), empty);

  const MarginRect first{10, 20, 30, 40};
  ASSERT_EQ(mrg_SetMargin(list, 9, &first), MRG_OK);
  // Kept to compare the address afterwards: a second margin for the same paper overwrites the
  // entry in place.
  const PaperMarginEntry* grown = list->entries;
  const MarginRect replaced{11, 21, 31, 41};
  ASSERT_EQ(mrg_SetMargin(list, 9, &replaced), MRG_OK);
  EXPECT_EQ(list->count, 1u);
  EXPECT_EQ(list->entries, grown);  // replacing does not grow the array
  const MarginRect caller{1, 2, 3, 4};
  // mrg_SetMargin above stores the fields as given, while mrg_PutMargin converts from the caller's
  // order first. With the pairs exchanged, (1, 2, 3, 4) is stored as (3, 4, 1, 2).
  ASSERT_EQ(mrg_PutMargin(list, 262, &caller, MRG_KIND_SWAP_PAIRS), MRG_OK);
  EXPECT_EQ(list->count, 2u);
  // An entry is 20 bytes, a paper code and four fields of 4 bytes each, so two entries make 40.
  // The size value in the dump below is the same number, 0x28.
  EXPECT_EQ(list->byteSize, 40u);
  ASSERT_EQ(mrg_SaveMarginArray(printer_, list), MRG_OK);
  EXPECT_EQ(printerData(),
            "PaperMarginArray1 REG_BINARY 40 "
            "09000000" "0b000000" "15000000" "1f000000" "29000000"
            "06010000" "03000000" "04000000" "01000000" "02000000\n"
            "PaperMarginArraySize REG_DWORD 4 28000000\n");
  mrg_FreeMarginArray(list);

  list = mrg_LoadMarginArray(printer_);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 2u);
  MarginRect found{};
  ASSERT_EQ(mrg_FindMargin(list, 9, &found), MRG_OK);
  EXPECT_TRUE(local_Same(found, replaced));
  ASSERT_EQ(mrg_GetListMargin(list, 262, &found, MRG_KIND_SWAP_PAIRS), MRG_OK);
  EXPECT_TRUE(local_Same(found, caller));
  // A paper that is not in the list gives the general failure code, unlike a per-user value that
  // is not there, which gives MRG_ERR_MISSING.
  EXPECT_EQ(mrg_FindMargin(list, 1, &found), MRG_ERR_FAILED);

  // Without a per-user value the list answers, then the default.
  MarginRect got{};
  ASSERT_EQ(mrg_GetMargin(printer_, session_, 262, &got, kMachinePrefix, list, FALSE, MRG_KIND_SWAP_PAIRS), MRG_OK);
  EXPECT_TRUE(local_Same(got, caller));
  // Paper 5 has neither a per-user value nor a list entry, so the lookup still succeeds and
  // answers with the default.
  ASSERT_EQ(mrg_GetMargin(printer_, session_, 5, &got, kMachinePrefix, list, TRUE, MRG_KIND_SWAP_LAST), MRG_OK);
  EXPECT_TRUE(local_Same(got, MarginRect{46, 46, 46, 46}));
  // A per-user value wins over the list when asked for.
  const MarginRect mine{7, 8, 9, 10};
  ASSERT_EQ(mrg_PutUserMargin(printer_, session_, kMachinePrefix, 262, &mine, MRG_KIND_SWAP_LAST), MRG_OK);
  ASSERT_EQ(mrg_GetMargin(printer_, session_, 262, &got, kMachinePrefix, list, TRUE, MRG_KIND_SWAP_LAST), MRG_OK);
  EXPECT_TRUE(local_Same(got, mine));
  ASSERT_EQ(mrg_GetMargin(printer_, session_, 262, &got, kMachinePrefix, list, FALSE, MRG_KIND_SWAP_LAST), MRG_OK);
  // Stored (3, 4, 1, 2) read in the other order.
  EXPECT_TRUE(local_Same(got, MarginRect{3, 4, 2, 1}));
  mrg_FreeMarginArray(list);
  EXPECT_EQ(mrg_FreeMarginArray(nullptr), MRG_ERR_FAILED);

  // With FALSE the reset clears the printer's array; the test below passes TRUE to clear the
  // user's values instead.
  ASSERT_EQ(mrg_ResetMargins(printer_, session_, FALSE, kMachinePrefix), MRG_OK);
  list = mrg_LoadMarginArray(printer_);
  EXPECT_EQ(list->count, 0u);
  mrg_FreeMarginArray(list);
}

// The user's key is filled from the machine-wide one only when it is first created. From then on
// its existence alone stops any further copying, even when it has been emptied.
TEST_F(MarginsTest, FirstOpenCopiesTheMachineMargins) {
  local_MachineMargins(MarginRect{5, 6, 7, 8});
  HKEY key = nullptr;
  WCHAR* path = nullptr;
  ASSERT_EQ(mrg_OpenUserMarginKey(printer_, session_, kMachinePrefix, &key, &path), MRG_OK);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(test_U8(path), test_U8(userKeyPath()) + "\\Paper Margin");
  // Both results belong to the caller: the path is freed with GlobalFree and the key is closed.
  GlobalFree(path);
  RegCloseKey(key);
  MarginRect got{};
  // This read takes no kind and returns the fields in stored order, so the seeded (5, 6, 7, 8)
  // comes back as it was written.
  ASSERT_EQ(mrg_ReadUserMargin(printer_, session_, kMachinePrefix, 9, &got), MRG_OK);
  EXPECT_TRUE(local_Same(got, MarginRect{5, 6, 7, 8}));

  // The machine-wide values change; the user's key exists and copies nothing.
  local_MachineMargins(MarginRect{1, 1, 1, 1});
  ASSERT_EQ(mrg_ReadUserMargin(printer_, session_, kMachinePrefix, 9, &got), MRG_OK);
  EXPECT_TRUE(local_Same(got, MarginRect{5, 6, 7, 8}));
  // Paper 11 was never in the machine-wide key. The failed read must leave got as it is, because
  // the last step of this test writes it back.
  EXPECT_EQ(mrg_ReadUserMargin(printer_, session_, kMachinePrefix, 11, &got), MRG_ERR_MISSING);

  // A per-user reset leaves the key empty and does not seed it again.
  ASSERT_EQ(mrg_ResetMargins(printer_, session_, TRUE, kMachinePrefix), MRG_OK);
  EXPECT_EQ(mrg_ReadUserMargin(printer_, session_, kMachinePrefix, 9, &got), MRG_ERR_MISSING);
  EXPECT_EQ(test_DumpRegistryTree(HKEY_CURRENT_USER, userKeyPath() + u"\\Paper Margin"), "key \\\n");

  // The written value is the paper code and the stored rectangle.
  ASSERT_EQ(mrg_WriteUserMargin(printer_, session_, kMachinePrefix, 300, &got), MRG_OK);
  EXPECT_EQ(test_DumpRegistryTree(HKEY_CURRENT_USER, userKeyPath() + u"\\Paper Margin"),
            "key \\\n  300 3 20 2C010000050000000600000007000000" "08000000\n");
}

// A favourite's margin value holds only the 16-byte rectangle; the paper code is the value's name.
// The count is a separate value, "Num", which the caller has to write itself after setting margins
// one by one.
TEST_F(MarginsTest, FavoriteMarginValues) {
  const MarginRect caller{1, 2, 3, 4};
  ASSERT_TRUE(usr_SetFavoriteMargin(printer_, session_, 3, 9, &caller, MRG_KIND_SWAP_LAST));
  ASSERT_TRUE(usr_SetFavoriteMarginCount(printer_, session_, 3, 1));
  EXPECT_EQ(usr_GetFavoriteMarginCount(printer_, session_, 3), 1u);
  EXPECT_EQ(usr_GetFavoriteMarginCount(printer_, session_, 4), 0u);
  HKEY key = nullptr;
  ASSERT_TRUE(usr_OpenFavoriteMarginKey(printer_, session_, 3, &key));
  WCHAR name[USR_MARGIN_NAME_CHARS + 1];
  MarginRect got{};
  // Values are read by their position in the key. Position 0 is the margin, 1 is the count and 2
  // lies past the end.
  ASSERT_TRUE(usr_ReadMarginValue(key, 0, MRG_KIND_SWAP_LAST, name, &got));
  EXPECT_EQ(test_U8(name), "9");
  EXPECT_TRUE(local_Same(got, caller));
  EXPECT_FALSE(usr_ReadMarginValue(key, 1, MRG_KIND_SWAP_LAST, name, &got));  // "Num" is no margin
  EXPECT_FALSE(usr_ReadMarginValue(key, 2, MRG_KIND_SWAP_LAST, name, &got));
  ASSERT_TRUE(usr_QueryMarginValue(key, u"9", MRG_KIND_SWAP_PAIRS, &got));
  // Stored is (1, 2, 4, 3), the caller's order with the last two exchanged. Read with the pairs
  // exchanged, that becomes (4, 3, 1, 2).
  EXPECT_TRUE(local_Same(got, MarginRect{4, 3, 1, 2}));
  EXPECT_FALSE(usr_QueryMarginValue(key, u"10", MRG_KIND_SWAP_LAST, &got));
  RegCloseKey(key);
  EXPECT_EQ(test_DumpRegistryTree(HKEY_CURRENT_USER, userKeyPath() + u"\\Favorite\\UserSel03\\PaperMargin"),
            "key \\\n  9 3 16 01000000020000000400000003000000\n  Num 4 4 01000000\n");
  EXPECT_TRUE(usr_DeleteFavoriteMargins(printer_, session_, 3));
  EXPECT_EQ(usr_GetFavoriteMarginCount(printer_, session_, 3), 0u);
  // Favourite number 100 is refused; the key names here carry the number in two digits.
  EXPECT_FALSE(usr_SetFavoriteMargin(printer_, session_, 100, 9, &caller, MRG_KIND_SWAP_LAST));
}

TEST_F(MarginsTest, FavoriteKeepsThePapersOffTheDefault) {
  // A4 (9) has a per-user margin, Letter (1) an entry of the printer's array;
  // A5, the custom paper and the postcard keep the default.
  const MarginRect a4{10, 11, 12, 13};
  // Written through the conversion, so the stored fields are (10, 11, 13, 12), which the
  // favourite's dump shows as 0A, 0B, 0D, 0C.
  ASSERT_EQ(mrg_PutUserMargin(printer_, session_, kMachinePrefix, 9, &a4, MRG_KIND_SWAP_LAST), MRG_OK);
  PaperMarginList* list = mrg_LoadMarginArray(printer_);
  const MarginRect letter{5, 6, 7, 8};
  // Set without a conversion: (5, 6, 7, 8) is already the stored order and appears unchanged in
  // the dump.
  ASSERT_EQ(mrg_SetMargin(list, 1, &letter), MRG_OK);
  const MarginRect standard{46, 46, 46, 46};
  // Paper 11 gets an entry that equals the default. It must be left out of the favourite just like
  // a paper without an entry, so the comparison is by value.
  ASSERT_EQ(mrg_SetMargin(list, 11, &standard), MRG_OK);
  ASSERT_EQ(mrg_SaveMarginArray(printer_, list), MRG_OK);
  mrg_FreeMarginArray(list);

  ASSERT_TRUE(usr_SetFavoriteMargin(printer_, session_, 2, 275, &letter, MRG_KIND_SWAP_LAST));  // replaced below
  // Saving replaces the favourite's whole set: the value for 275 put there just before is gone,
  // and the count is written along with the margins. TRUE lets the per-user margins take part, so
  // both 9 and 1 are kept.
  ASSERT_TRUE(usr_SaveFavoriteMargins(printer_, session_, kMachinePrefix, 2, TRUE));
  EXPECT_EQ(test_DumpRegistryTree(HKEY_CURRENT_USER, userKeyPath() + u"\\Favorite\\UserSel02\\PaperMargin"),
            "key \\\n"
            "  9 3 16 0A0000000B0000000D0000000C000000\n"
            "  1 3 16 05000000060000000700000008000000\n"
            "  Num 4 4 02000000\n");
  // Without the per-user margins paper 9 falls back to the default and drops out. Its value from
  // the previous save is removed too, which leaves paper 1 and a count of 1.
  ASSERT_TRUE(usr_SaveFavoriteMargins(printer_, session_, kMachinePrefix, 2, FALSE));
  EXPECT_EQ(usr_GetFavoriteMarginCount(printer_, session_, 2), 1u);
  EXPECT_EQ(test_DumpRegistryTree(HKEY_CURRENT_USER, userKeyPath() + u"\\Favorite\\UserSel02\\PaperMargin"),
            "key \\\n"
            "  1 3 16 05000000060000000700000008000000\n"
            "  Num 4 4 01000000\n");
}

TEST_F(MarginsTest, ArrayOfAnOddSizeKeepsItsWholeEntries) {
  // 45 bytes are two whole entries of 20 and a rest of 5. Offsets 0, 20 and 40 are where paper
  // codes begin, and offset 4 is the first margin field of the first entry.
  std::vector<BYTE> bytes(45, 0);
  bytes[0] = 9;
  bytes[4] = 3;
  bytes[20] = 1;
  bytes[40] = 0xEE;  // five bytes of a third entry
  ASSERT_TRUE(spl_SetChunkedData(printer_, bytes.data(), static_cast<DWORD>(bytes.size()), SPL_KIND_PAPERMARGINS));
  PaperMarginList* list = mrg_LoadMarginArray(printer_);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 2u);
  // The list's byte size is cut down to the whole entries as well, and does not keep the 45 bytes
  // that were stored.
  EXPECT_EQ(list->byteSize, 40u);
  MarginRect found{};
  ASSERT_EQ(mrg_FindMargin(list, 9, &found), MRG_OK);
  EXPECT_TRUE(local_Same(found, MarginRect{3, 0, 0, 0}));
  // 0xEE is the paper code with which the incomplete entry begins; not finding it shows that the
  // rest was not taken as an entry.
  EXPECT_EQ(mrg_FindMargin(list, 0xEE, &found), MRG_ERR_FAILED);
  mrg_FreeMarginArray(list);
}
