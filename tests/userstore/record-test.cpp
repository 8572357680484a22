// The user setting record in the per-user store: its defaults, the older
// versions, saving by part and the record in printer data; favourites; and
// the whole per-user tree after a session of saves, against golden text.

#include "common/fmap.h"
#include "common/margins.h"
#include "common/spl.h"
#include "common/stp.h"
#include "common/usr.h"
#include "userstore-fixture.h"

namespace {

class RecordTest : public UserStoreTest {
 protected:
  using Record = std::vector<BYTE>;

  static Record zeroRecord() { return Record(USR_RECORD_BYTES, 0); }

  static Record defaults() {
    Record r = zeroRecord();
    usr_GetDefaultUserSettings(nullptr, r.data());
    return r;
  }

  static void putText(Record* r, size_t at, const char* text) {
    for (size_t i = 0; text[i]; ++i) {
      (*r)[at + 2 * i] = static_cast<BYTE>(text[i]);
      (*r)[at + 2 * i + 1] = 0;
    }
  }

  static std::string text(const Record& r, size_t at) {
    std::string out;
    for (size_t i = at; i + 1 < r.size() && (r[i] || r[i + 1]); i += 2) out += static_cast<char>(r[i]);
    return out;
  }

  // A version-3 record as the settings library builds it.
  static Record sample(const char* document, const char* printer) {
    Record r = zeroRecord();
    r[0] = 3;
    r[72] = 354 & 0xFF;
    r[73] = 354 >> 8;
    r[428] = 548 & 0xFF;
    r[429] = 548 >> 8;
    putText(&r, 8, "Orim C5 Driver");
    putText(&r, 74, document);   // 0x1409
    putText(&r, 136, document);  // 0x141B
    putText(&r, 432, printer);   // 0x141E
    putText(&r, 642, printer);   // 0x1436
    r[628] = 1;
    r[640] = 7;  // 0x143A
    return r;
  }

  Record load(int part, BOOL* result) {
    Record r = zeroRecord();
    *result = usr_LoadUserSettingInfo(printer_, session_, r.data(), part);
    return r;
  }
};

}  // namespace

TEST_F(RecordTest, DefaultsFillTheItems) {
  Record r = zeroRecord();
  r[0] = 3;
  putText(&r, 8, "Model");
  putText(&r, 498, "old account");  // 0x141C
  r[624] = 5;                        // 0x142D
  ASSERT_TRUE(usr_GetDefaultUserSettings(printer_, r.data()));
  EXPECT_EQ(r[0], 3);
  EXPECT_EQ(text(r, 8), "Model");
  EXPECT_EQ(text(r, 432), "Guest");
  EXPECT_EQ(text(r, 642), "Guest");
  EXPECT_EQ(text(r, 498), "");
  EXPECT_EQ(r[624], 0);
  for (size_t at : {628u, 632u, 636u}) {
    EXPECT_EQ(r[at], 1) << at;
  }
  // Nothing else is set: every byte outside the model name, the two names
  // and the flag words is 0.
  for (size_t i = 1; i < r.size(); ++i) {
    bool named = (i >= 8 && i < 72) || (i >= 432 && i < 442) || (i >= 642 && i < 652);
    if (!named && i != 628 && i != 632 && i != 636) {
      ASSERT_EQ(r[i], 0) << i;
    }
  }
  EXPECT_FALSE(usr_GetDefaultUserSettings(printer_, nullptr));
}

TEST_F(RecordTest, OlderVersionsAndUnknownOnes) {
  struct Case {
    WORD version;
    DWORD bytes;
    bool loads;
  };
  const Case cases[] = {{1, USR_RECORD_V1_BYTES, true}, {2, USR_RECORD_V2_BYTES, true}, {3, 980, true},
                        {7, 980, false},                {0, 980, false},                {2, 300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Record stored(c.bytes, 0);
    stored[0] = static_cast<BYTE>(c.version);
    if (c.version == 1) {
      putText(&stored, 72, "v1 owner");    // becomes 0x141E
      putText(&stored, 164, "v1 doc");     // becomes 0x1409
      stored[224] = 0x34;                  // 0x141A
    } else if (c.bytes > 500) {
      putText(&stored, 74, "v23 doc");
      putText(&stored, 432, "v23 owner");
    }
    ASSERT_TRUE(usr_SetUserValue(printer_, session_, stored.data(), c.bytes, REG_BINARY, nullptr, u"UserSettingInfo"));
    BOOL result = FALSE;
    Record r = load(0, &result);
    EXPECT_TRUE(result);
    if (!c.loads) {
      EXPECT_EQ(r, defaults());
      continue;
    }
    if (c.version == 1) {
      EXPECT_EQ(r[0], 0);  // the version word is not rewritten
      EXPECT_EQ(text(r, 432), "v1 owner");
      EXPECT_EQ(text(r, 74), "v1 doc");
      EXPECT_EQ(r[134], 0x34);
      EXPECT_EQ(text(r, 642), "Guest");  // a default stays where version 1 has nothing
    } else {
      EXPECT_EQ(r[0], c.version);
      EXPECT_EQ(text(r, 74), "v23 doc");
      EXPECT_EQ(text(r, 432), "v23 owner");
      // Version 2 ends at 556: the defaults behind it stay.
      EXPECT_EQ(text(r, 642), c.version == 2 ? "Guest" : "");
    }
  }
  // Nothing stored: the defaults and 0.
  ASSERT_TRUE(usr_DeleteUserKey(printer_, session_, nullptr));
  BOOL result = TRUE;
  EXPECT_EQ(load(0, &result), defaults());
  EXPECT_FALSE(result);
  // Direct conversion refuses a record shorter than its version.
  Record shortOne(100, 0);
  shortOne[0] = 3;
  Record out = zeroRecord();
  EXPECT_FALSE(usr_UpgradeUserSettingInfo(shortOne.data(), 100, out.data()));
}

TEST_F(RecordTest, SavingByPartKeepsTheStoredPart) {
  const Record first = sample("first doc", "first owner");
  ASSERT_TRUE(usr_SaveUserSettingInfo(printer_, session_, first.data(), USR_PART_ALL));
  EXPECT_TRUE(usr_HasUserSettings(printer_, session_));
  const Record second = sample("second doc", "second owner");
  ASSERT_TRUE(usr_SaveUserSettingInfo(printer_, session_, second.data(), USR_PART_KEEP_DOCUMENT));
  BOOL result = FALSE;
  Record r = load(0, &result);
  ASSERT_TRUE(result);
  EXPECT_EQ(text(r, 74), "first doc");
  EXPECT_EQ(text(r, 136), "first doc");
  EXPECT_EQ(text(r, 432), "second owner");
  ASSERT_TRUE(usr_SaveUserSettingInfo(printer_, session_, sample("third doc", "third owner").data(),
                                      USR_PART_KEEP_PRINTER));
  r = load(0, &result);
  EXPECT_EQ(text(r, 74), "third doc");
  EXPECT_EQ(text(r, 432), "second owner");
  EXPECT_EQ(text(r, 642), "second owner");
  // A first save with a kept part has nothing to keep and still writes.
  ASSERT_TRUE(usr_DeleteUserKey(printer_, session_, nullptr));
  ASSERT_TRUE(usr_SaveUserSettingInfo(printer_, session_, first.data(), USR_PART_KEEP_DOCUMENT));
  EXPECT_EQ(load(0, &result), first);
  // A length word beyond its part does not reach past it.
  Record wild = sample("wild", "wild");
  wild[72] = 0xFF;
  wild[73] = 0xFF;
  ASSERT_TRUE(usr_SaveUserSettingInfo(printer_, session_, wild.data(), USR_PART_KEEP_DOCUMENT));
  r = load(0, &result);
  EXPECT_EQ(text(r, 74), "first doc");
  EXPECT_EQ(text(r, 432), "wild");
}

TEST_F(RecordTest, RecordInPrinterData) {
  const Record record = sample("printer doc", "printer owner");
  ASSERT_TRUE(usr_SaveUserSettingInfo(printer_, session_, record.data(), USR_PART_PRINTER_DATA));
  DWORD size = plat_SpoolerDumpPrinterData(u"Orim Office", nullptr, 0);
  std::string dump(size, '\0');
  plat_SpoolerDumpPrinterData(u"Orim Office", dump.data(), size);
  EXPECT_NE(dump.find("UserSettingInfo1 REG_BINARY 768 "), std::string::npos);
  EXPECT_NE(dump.find("UserSettingInfo2 REG_BINARY 212 "), std::string::npos);
  EXPECT_NE(dump.find("UserSettingInfoSize REG_DWORD 4 d4030000"), std::string::npos);
  EXPECT_EQ(dump.find("PRNID"), std::string::npos);
  BOOL result = FALSE;
  EXPECT_EQ(load(USR_PART_PRINTER_DATA, &result), record);
  EXPECT_TRUE(result);
  // Without a PRNID the other parts read the printer data too.
  EXPECT_EQ(load(USR_PART_ALL, &result), record);
  EXPECT_TRUE(result);
}

TEST_F(RecordTest, FavoritesAndIndex) {
  ASSERT_TRUE(fmap_Load(GetModuleHandleW(nullptr)));
  std::vector<BYTE> devmode(USR_FAVORITE_DEVMODE_BYTES, 0);
  DriverDevmode* dm = reinterpret_cast<DriverDevmode*>(devmode.data());
  WORD type = 0;
  DWORD size = 0;
  BYTE value[8] = {};
  ASSERT_EQ(fmap_GetValue(345, dm, nullptr, &type, &size, value), 0);
  BYTE one[4] = {1, 0, 0, 0};
  ASSERT_EQ(fmap_SetValue(345, dm, nullptr, type, size, one), 0);
  const std::vector<BYTE> original = devmode;
  const DWORD flag = 5;
  ASSERT_TRUE(usr_SaveFavorite(printer_, session_, 1, devmode.data(), u"Weekly report", u"duplex\r\nstapled", &flag));
  EXPECT_EQ(devmode, original);  // the caller's devmode is not changed
  std::vector<BYTE> stored(USR_FAVORITE_DEVMODE_BYTES + 8, 0);
  DWORD storedSize = 0;
  ASSERT_EQ(usr_GetUserValue(printer_, session_, stored.data(), static_cast<DWORD>(stored.size()), nullptr, &storedSize,
                             u"Favorite\\UserSel01", u"DEVMODE"),
            USR_VALUE_READ);
  EXPECT_EQ(storedSize, USR_FAVORITE_DEVMODE_BYTES);
  ASSERT_EQ(fmap_GetValue(15, reinterpret_cast<DriverDevmode*>(stored.data()), nullptr, &type, &size, value), 0);
  EXPECT_EQ(value[0], 1);  // dmColor follows the colour mode
  // Only the given parts are written.
  ASSERT_TRUE(usr_SaveFavorite(printer_, session_, 2, nullptr, u"Only a name", nullptr, nullptr));
  EXPECT_EQ(test_DumpRegistryTree(HKEY_CURRENT_USER, userKeyPath() + u"\\Favorite\\UserSel02"),
            "key \\\n  Name 1 24 " + test_Hex(u"Only a name", 24) + "\n");
  EXPECT_FALSE(usr_SaveFavorite(printer_, session_, 100, nullptr, u"x", nullptr, nullptr));

  const WORD index[] = {1, 2, 0};
  ASSERT_TRUE(usr_SetFavoriteIndex(printer_, session_, index, 3));
  WORD read[8] = {};
  DWORD count = 0;
  ASSERT_TRUE(usr_GetFavoriteIndex(printer_, session_, read, 8, &count));
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(read[0], 1);
  EXPECT_EQ(read[1], 2);
  EXPECT_EQ(read[2], 0);
  EXPECT_FALSE(usr_GetFavoriteIndex(printer_, session_, read, 2, &count));  // three do not fit in two
}

// After a user record (parts 0 to 3), a favourite with margins, per-user
// margins and the first stamps access, the user's tree is exactly this.
TEST_F(RecordTest, PerUserTreeMatchesGoldenText) {
  ASSERT_TRUE(fmap_Load(GetModuleHandleW(nullptr)));
  const Record record = sample("golden doc", "golden owner");
  for (int part : {USR_PART_ALL, USR_PART_KEEP_DOCUMENT, USR_PART_KEEP_PRINTER, USR_PART_PRINTER_DATA})
    ASSERT_TRUE(usr_SaveUserSettingInfo(printer_, session_, record.data(), part)) << part;
  std::vector<BYTE> devmode(USR_FAVORITE_DEVMODE_BYTES, 0);
  const DWORD flag = 1;
  ASSERT_TRUE(usr_SaveFavorite(printer_, session_, 1, devmode.data(), u"Draft copies", u"", &flag));
  const WORD index[] = {1, 0};
  ASSERT_TRUE(usr_SetFavoriteIndex(printer_, session_, index, 2));
  const MarginRect wide{20, 30, 40, 50};
  ASSERT_TRUE(usr_SetFavoriteMargin(printer_, session_, 1, 9, &wide, MRG_KIND_SWAP_LAST));
  ASSERT_TRUE(usr_SetFavoriteMarginCount(printer_, session_, 1, 1));
  const MarginRect narrow{1, 2, 3, 4};
  ASSERT_EQ(mrg_PutUserMargin(printer_, session_, kMachinePrefix, 1, &narrow, MRG_KIND_SWAP_PAIRS), MRG_OK);
  DWORD count = 0;
  ASSERT_EQ(stp_CountStamps(printer_, &count, session_), STP_OK);

  const std::string actual = test_DumpRegistryTree(HKEY_CURRENT_USER, userKeyPath());
  test_CompareGolden(actual, std::string(DRV_USERSTORE_DATA) + "/per-user-tree.txt");
}
