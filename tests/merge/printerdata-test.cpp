// The printer's PrinterDataBuffer: filled from nothing, taken as stored,
// replaced when newer, migrated when older, with the PRNID and the user's
// own settings; and every branch of the printer-data migration.
#include <cstring>

#include "common/cfg.h"
#include "common/devmode-save.h"
#include "common/migrate.h"
#include "common/spl.h"
#include "common/usr.h"
#include "merge-fixture.h"

namespace {

constexpr DDMID kMarker = 5889;  // custom slot 0's width: no user item
constexpr DDMID kUserText = 0x141E;

// out_ starts as zeros, so values found in it after a call were put there by the fill or the
// migration under test.
class PrinterData : public MergeTest {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    ASSERT_TRUE(open("ORIMC5.DDD"));
    defaults_ = defaultPrinterData();
    out_.assign(DDM_PRINTERDATA_BYTES, std::byte{0});
  }

  long pdNumber(DDMID id, Bytes& pd) {
    // The empty devmode becomes a null buffer for the field map, which leaves the printer data as
    // the one place to read from.
    Bytes none;
    return number(id, none, &pd);
  }
  bool pdSet(DDMID id, long v, Bytes& pd) {
    Bytes none;
    return setNumber(id, v, none, &pd);
  }
  // Stored data: the defaults with the marker and the given versions.
  Bytes stored(long driver, long layout) {
    Bytes pd = defaults_;
    // The default of this item is 2100, so 1234 afterwards means that stored data survived and
    // 2100 that the defaults replaced it.
    EXPECT_TRUE(pdSet(kMarker, 1234, pd));
    // 0x200B is the driver version and 0x200C the layout version; the current pair is 8546 and
    // 20789.
    EXPECT_TRUE(pdSet(0x200B, driver, pd));
    EXPECT_TRUE(pdSet(0x200C, layout, pd));
    return pd;
  }
  bool store(Bytes& pd) { return spl_SetChunkedData(printer_, pd.data(), DDM_PRINTERDATA_BYTES, SPL_KIND_PRINTERDATA); }

  Bytes defaults_, out_;
};

TEST_F(PrinterData, NothingStoredGivesTheDefaults) {
  ASSERT_TRUE(dm_InitFromPrinterData(printer_, test_Pd(out_), session_));
  EXPECT_EQ(out_, defaults_);
  // Without a buffer to fill the call reports failure.
  EXPECT_FALSE(dm_InitFromPrinterData(printer_, nullptr, session_));
}

TEST_F(PrinterData, StoredDataByItsDriverVersion) {
  struct Case {
    const char* what;
    long driver, layout;
    long marker;  // after the fill
  };
  const Case cases[] = {
      {"current", 8546, 20789, 1234},
      {"current driver, any layout", 8546, 0x5001, 1234},
      {"newer", 9000, 20789, 2100},
      {"older, upgraded", 8000, 0x5001, 1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes pd = stored(c.driver, c.layout);
    // Each round overwrites the data stored by the one before, so the cases do not depend on each
    // other.
    ASSERT_TRUE(store(pd));
    ASSERT_TRUE(dm_InitFromPrinterData(printer_, test_Pd(out_), session_));
    EXPECT_EQ(pdNumber(kMarker, out_), c.marker);
    // Whichever way the buffer was filled, it carries the current driver version afterwards.
    EXPECT_EQ(pdNumber(0x200B, out_), 8546);
  }
}

TEST_F(PrinterData, RulesAreApplied) {
  // The rules must be loaded before the defaults are built below, because the expected buffer has
  // to contain the rules' default values too.
  ASSERT_TRUE(useRules(kSampleModel, "ORIMC5.cfg"));
  // The file's default rules replace the model's defaults of its items
  // (AccountMode), then its enforced rules apply.
  Bytes expected = defaultPrinterData();
  ASSERT_TRUE(dep_ApplyRules(session_->rules, nullptr, test_Pd(expected), 1));
  ASSERT_TRUE(dm_InitFromPrinterData(printer_, test_Pd(out_), session_));
  EXPECT_EQ(out_, expected);
}

TEST_F(PrinterData, PrnIdIsMadeUnlessAccessIsDenied) {
  // Denied comes first: an id made in the open round would stay with the printer and could be
  // found in the denied one.
  for (bool denied : {true, false}) {
    SCOPED_TRACE(denied);
    Bytes pd = stored(8546, 20789);
    ASSERT_TRUE(store(pd));
    // Passing 0 in the second round lifts the denial set in the first.
    ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kPrinterName, denied ? PLAT_SPL_DENY_FULL_ACCESS : 0));
    ASSERT_TRUE(dm_InitFromPrinterData(printer_, test_Pd(out_), session_));
    BYTE id[USR_PRNID_BYTES] = {};
    EXPECT_EQ(usr_GetPrnId(printer_, id), denied ? FALSE : TRUE);
  }
}

TEST_F(PrinterData, UserRecordIsLoadedForNewLayouts) {
  // The user's record, stored under the per-user key.
  std::vector<BYTE> record(USR_RECORD_BYTES);
  // The name goes into a separate buffer and from there into the user's record. The data stored
  // for the printer below lacks it, so finding it in out_ proves that the record was loaded over
  // the stored data.
  Bytes withUser = defaults_;
  Bytes none;
  ASSERT_TRUE(setText(kUserText, u"Alice", none, &withUser));
  ASSERT_TRUE(dm_ReadUserSettingFields(printer_, session_, test_Pd(withUser), record.data()));
  ASSERT_TRUE(usr_SaveUserSettingInfo(printer_, session_, record.data(), USR_PART_ALL));
  Bytes pd = stored(8546, 20789);
  ASSERT_TRUE(store(pd));
  ASSERT_TRUE(dm_InitFromPrinterData(printer_, test_Pd(out_), session_));
  EXPECT_EQ(text(kUserText, none, &out_), u"Alice");
}

TEST_F(PrinterData, OldLayoutsKeepTheirUserSettingsForTheUser) {
  // Layout 0x4004 without a per-user record: the stored fields become it.
  Bytes pd = stored(8546, 0x4004);
  Bytes none;
  ASSERT_TRUE(setText(kUserText, u"Bob", none, &pd));
  ASSERT_TRUE(store(pd));
  ASSERT_TRUE(dm_InitFromPrinterData(printer_, test_Pd(out_), session_));
  // No record was saved by this test, so its presence shows that the fill created it from the
  // stored fields.
  EXPECT_TRUE(usr_HasUserSettings(printer_, session_));
  EXPECT_EQ(text(kUserText, none, &out_), u"Bob");
}

TEST_F(PrinterData, MigrationBranches) {
  struct Case {
    const char* what;
    long header;  // 0x1411; -1: as the defaults
    long driver, layout;
    int result;
    long marker;
  };
  // The header cases add 16 to the default value, which makes it differ whatever that default is.
  const long current = pdNumber(0x1411, defaults_);
  const Case cases[] = {
      {"copy", -1, 8546, 20789, DM_MIGRATE_COPIED, 1234},
      {"same driver, other layout", -1, 8546, 0x5002, DM_MIGRATE_DEFAULTS, 2100},
      {"newer driver", -1, 8547, 20789, DM_MIGRATE_DEFAULTS, 2100},
      {"other header", current + 16, 8000, 0x5002, DM_MIGRATE_DEFAULTS, 2100},
      {"other header of an old layout", current + 16, 8000, 0x4002, DM_MIGRATE_DEFAULTS, 2100},
      {"upgrade", -1, 8000, 0x5000, DM_MIGRATE_UPGRADED, 1234},
      {"upgrade 0x5002", -1, 8000, 0x5002, DM_MIGRATE_UPGRADED, 1234},
      {"step-up 0x4006", -1, 8000, 0x4006, DM_MIGRATE_UPGRADED, 1234},
      {"layout without known papers", -1, 8000, 0x4005, DM_MIGRATE_DEFAULTS, 2100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes pd = stored(c.driver, c.layout);
    if (c.header >= 0) {
      ASSERT_TRUE(pdSet(0x1411, c.header, pd));
    }
    // A second marker, one above its default. It shows which upgrades keep this item: layout
    // 0x5000 keeps the extra 1, while 0x5002 and 0x4006 end at the plain default.
    ASSERT_TRUE(pdSet(5158, pdNumber(5158, defaults_) + 1, pd));
    if (c.layout == 0x4006) {
      // The old layout's slot 0: width, length and name at 1608.
      test_PutU16(pd, 1608, 1234);
      test_PutU16(pd, 1610, 777);
      const char16_t name[] = u"Old slot";
      // Writes 15 characters: the 8 of the name, then zeros that end it and clear the rest of the
      // field.
      for (size_t i = 0; i < 15; ++i) test_PutU16(pd, 1612 + 2 * i, i < 8 ? name[i] : 0);
    }
    // Works on the two buffers directly, so what the printer has stored plays no part in these
    // cases.
    EXPECT_EQ(dm_MigratePrinterData(test_Pd(pd), DDM_PRINTERDATA_BYTES, test_Pd(out_), session_), c.result);
    EXPECT_EQ(pdNumber(kMarker, out_), c.marker);
    if (c.result == DM_MIGRATE_UPGRADED) {
      EXPECT_EQ(pdNumber(0x200B, out_), 8546);
      EXPECT_EQ(pdNumber(0x200C, out_), pdNumber(0x200C, defaults_));
      EXPECT_EQ(pdNumber(0x200A, out_), 5312);
      // 0x5002 resets it; a step-up keeps only the leading bytes.
      EXPECT_EQ(pdNumber(5158, out_), pdNumber(5158, defaults_) + (c.layout == 0x5000 ? 1 : 0));
    }
    if (c.layout == 0x4006) {
      Bytes none;
      EXPECT_EQ(pdNumber(5909, out_), 777);
      EXPECT_EQ(text(5929, none, &out_), u"Old slot");
    }
  }
  EXPECT_EQ(dm_MigratePrinterData(nullptr, 0, test_Pd(out_), session_), DM_MIGRATE_FAILED);
}

}  // namespace
