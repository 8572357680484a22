// The devmode the document events hand to the system for a device context:
// a plain copy, or one with the paper-margin block by the margin stores,
// and the monochrome request of an application's devmode.
#include <cstring>

#include "common/bytes.h"
#include "common/devmode.h"
#include "common/fmap.h"
#include "common/margins.h"
#include "uicore-inner.h"

namespace {

// These two settings steer the margin cases: 387 decides whether the margin block is appended at
// all, 463 whether its margins come from the per-user value or the printer's list.
constexpr DDMID kBlockWanted = 387;
constexpr DDMID kPerUser = 463;

enum class Store { PerUser, List, Neither };

class DevmodeInnerTest : public UiInnerTest {
 protected:
  // Both stores hold margins for paper: the per-user value (stored top,
  // bottom, left, right 11, 12, 13, 14) and the printer's list (21 to 24).
  void fillStores(WORD paper) {
    MarginRect user{11, 12, 13, 14};
    ASSERT_EQ(mrg_WriteUserMargin(printer_, session_, nullptr, paper, &user), MRG_OK);
    PaperMarginEntry entry{paper, 0, MarginRect{21, 22, 23, 24}};
    PaperMarginList list{&entry, MRG_ENTRY_BYTES, 1};
    ASSERT_EQ(mrg_SaveMarginArray(printer_, &list), MRG_OK);
  }
  // The devmode handed out for an application devmode (null: none); its
  // bytes, empty when none was handed out.
  std::vector<BYTE> handedOut(const DEVMODEW* app, int* result) {
    // Starts null so that an untouched or cleared pointer both give an empty vector. A devmode
    // handed out belongs to the caller, which copies it and then releases it with GlobalFree.
    DEVMODEW* out = nullptr;
    *result = docev_PrepareDevmode(printer_, app, &out);
    std::vector<BYTE> bytes;
    if (out) {
      const auto* b = reinterpret_cast<const BYTE*>(out);
      // The length comes from the allocation, not from dmSize and dmDriverExtra, so the tests can
      // check those header fields against an independent size.
      bytes.assign(b, b + GlobalSize(out));
      GlobalFree(out);
    }
    return bytes;
  }
};

}  // namespace

TEST_F(DevmodeInnerTest, HandedOutDevmodeFollowsTheMarginSettingAndStores) {
  std::vector<BYTE> plain = defaults();
  DEVMODEW publicPart;
  std::memcpy(&publicPart, plain.data(), sizeof publicPart);
  const WORD paper = static_cast<WORD>(publicPart.dmPaperSize);
  // The block adds 10 bytes: the paper size and four margins, 16 bits each. Its order differs from
  // that of the stores: the per-user top 11, bottom 12, left 13, right 14 must come out as 13, 14,
  // 11, 12.
  const struct Row {
    const char* name;
    long wanted;
    Store store;
    WORD paperSize;  // 0: the model's default paper
    size_t bytes;    // 0: nothing handed out
    WORD block[4];   // left, right, top, bottom
  } rows[] = {
      {"off", 0, Store::PerUser, 0, CMN_DEVMODE_SIZE, {}},
      {"per-user store", 1, Store::PerUser, 0, CMN_DEVMODE_SIZE + 10, {13, 14, 11, 12}},
      {"printer's list", 1, Store::List, 0, CMN_DEVMODE_SIZE + 10, {23, 24, 21, 22}},
      {"neither", 1, Store::Neither, 0, CMN_DEVMODE_SIZE + 10, {46, 46, 46, 46}},
      {"unknown form", 1, Store::PerUser, 200, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both stores are filled whichever one the row names, so only setting 463 can explain which
    // margins come out. The unknown form gets margins too, under paper 200, and still nothing may
    // be handed out for it.
    if (row.store != Store::Neither) fillStores(row.paperSize ? row.paperSize : paper);
    // The stores keep what earlier rows wrote, so both kinds of margins have to be reset before
    // the fallback of 46 on each side can show.
    if (row.store == Store::Neither) {
      ASSERT_EQ(mrg_ResetMargins(printer_, session_, TRUE, nullptr), MRG_OK);
      ASSERT_EQ(mrg_ResetMargins(printer_, session_, FALSE, nullptr), MRG_OK);
    }
    std::vector<BYTE> settings = defaults({{kBlockWanted, row.wanted}, {kPerUser, row.store == Store::PerUser}});
    if (row.paperSize) {
      // Must come before storeDefault: no application devmode is passed below, so paper 200 can
      // reach the preparation only through the printer's default.
      ASSERT_TRUE(test_SetTypedNumber(dm(settings), nullptr, 8, row.paperSize));
    }
    storeDefault(settings);
    int result = 0;
    const std::vector<BYTE> out = handedOut(nullptr, &result);
    // The result is DOCEV_OK even for the unknown form; only the empty output tells that no
    // devmode was handed out.
    EXPECT_EQ(result, DOCEV_OK);
    ASSERT_EQ(out.size(), row.bytes);
    if (row.bytes == 0) continue;
    DEVMODEW handed;
    std::memcpy(&handed, out.data(), sizeof handed);
    EXPECT_EQ(handed.dmSize, sizeof(DEVMODEW));
    // The appended block counts as driver data, so dmDriverExtra grows by 10 with it and by 0
    // without it, while dmSize stays the public size.
    EXPECT_EQ(handed.dmDriverExtra, CMN_DEVMODE_SIZE - sizeof(DEVMODEW) + (row.bytes - CMN_DEVMODE_SIZE));
    // Apart from dmDriverExtra the devmode is the printer's default.
    std::vector<BYTE> expected(settings.begin(), settings.begin() + CMN_DEVMODE_SIZE);
    std::vector<BYTE> got(out.begin(), out.begin() + CMN_DEVMODE_SIZE);
    // Bytes 70 and 71 hold dmDriverExtra, which follows the 64-byte device name and three 16-bit
    // fields. They are evened out so that the comparison covers all the other bytes.
    got[70] = expected[70];
    got[71] = expected[71];
    EXPECT_EQ(got, expected);
    if (row.bytes == CMN_DEVMODE_SIZE) continue;
    // The block starts right behind the devmode: the paper size at offset 0, then the margins at
    // 2, 4, 6 and 8.
    EXPECT_EQ(cmn_GetLE16(out, CMN_DEVMODE_SIZE), static_cast<WORD>(handed.dmPaperSize));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cmn_GetLE16(out, CMN_DEVMODE_SIZE + 2 + 2 * i), row.block[i]) << i;
  }
}

TEST_F(DevmodeInnerTest, ApplicationDevmodeIsMergedAndUnreadableSettingHandsOutNothing) {
  std::vector<BYTE> settings = defaults({{kBlockWanted, 0}});
  storeDefault(settings);
  std::vector<BYTE> app(settings.begin(), settings.begin() + CMN_DEVMODE_SIZE);
  DEVMODEW pub;
  std::memcpy(&pub, app.data(), sizeof pub);
  // Flipped against the printer's default, so the orientation found in the output can only have
  // come from the application's devmode. dmFields marks it as the one field set.
  pub.dmOrientation = pub.dmOrientation == DMORIENT_PORTRAIT ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  pub.dmFields = DM_ORIENTATION;
  std::memcpy(app.data(), &pub, sizeof pub);
  int result = 0;
  std::vector<BYTE> out = handedOut(reinterpret_cast<const DEVMODEW*>(app.data()), &result);
  EXPECT_EQ(result, DOCEV_OK);
  ASSERT_EQ(out.size(), CMN_DEVMODE_SIZE);
  DEVMODEW handed;
  std::memcpy(&handed, out.data(), sizeof handed);
  EXPECT_EQ(handed.dmOrientation, pub.dmOrientation);
  // The merge done, setting 387 cannot be read without the field map.
  std::vector<BYTE> merged(PESC_SETTINGS_BYTES, 0);
  std::vector<BYTE> printerData(PESC_OPTION_BLOCK_BYTES, 0);
  ASSERT_EQ(docev_MergeDevmode(printer_, session_, nullptr, dm(merged),
                               reinterpret_cast<PrinterDataBuffer*>(printerData.data())),
            DOCEV_OK);
  // Has to follow the merge, which must succeed first; from here on only the reading of the
  // setting is put to the test.
  fmap_ResetForTests();
  // A non-null start value shows that the call itself sets the pointer to null, although it
  // returns DOCEV_OK.
  DEVMODEW* none = reinterpret_cast<DEVMODEW*>(1);
  EXPECT_EQ(docev_AppendMarginBlock(printer_, session_, dm(merged),
                                    reinterpret_cast<PrinterDataBuffer*>(printerData.data()), &none),
            DOCEV_OK);
  EXPECT_EQ(none, nullptr);
}

TEST_F(DevmodeInnerTest, PreparationFailsWithoutDriverData) {
  // This printer differs from the next one in its data file; the next has ORIMC5.DDD but no
  // default devmode. Each thus reaches DOCEV_FAIL for its own reason.
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"No Data", u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll",
                                     u"c:\\driver\\MISSING.DDD"));
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"No Data"), &printer, nullptr));
  DEVMODEW* out = reinterpret_cast<DEVMODEW*>(1);
  EXPECT_EQ(docev_PrepareDevmode(printer, nullptr, &out), DOCEV_FAIL);
  EXPECT_EQ(out, nullptr);
  ClosePrinter(printer);
  // The printer without a default devmode has nothing to merge into.
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"No Default", u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll",
                                     u"c:\\driver\\ORIMC5.DDD"));
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"No Default"), &printer, nullptr));
  EXPECT_EQ(docev_PrepareDevmode(printer, nullptr, &out), DOCEV_FAIL);
  EXPECT_EQ(out, nullptr);
  ClosePrinter(printer);
}

TEST_F(DevmodeInnerTest, MonochromeRequestByVersionSizeFieldsAndSettings) {
  constexpr DDMID kMode = 270;
  constexpr DDMID kFollows = 345;
  // The first row meets every condition, and most later ones break just one: version 6.2 or later,
  // dmSize of at least 212, DM_COLOR set, dmColor monochrome, mode not yet 1. Version 10.0 passes
  // although its minor number is below 2, so the major number decides first. Setting 345 only
  // chooses whether setting 15 follows the mode: with 0 the mode still goes from 2 to 1 but the
  // colour stays.
  const struct Row {
    const char* name;
    DWORD major, minor;
    WORD dmSize;
    DWORD fields;
    SHORT colour;
    long modeBefore;
    long follows;
    long modeAfter;
    long colourAfter;
  } rows[] = {
      {"Windows 8, gray and dmColor", 6, 2, 212, DM_COLOR, DMCOLOR_MONOCHROME, 2, 1, 1, DMCOLOR_MONOCHROME},
      {"Windows 8, gray only", 6, 2, 212, DM_COLOR, DMCOLOR_MONOCHROME, 2, 0, 1, DMCOLOR_COLOR},
      {"Windows 10", 10, 0, 220, DM_COLOR, DMCOLOR_MONOCHROME, 0, 1, 1, DMCOLOR_MONOCHROME},
      {"Windows 7", 6, 1, 212, DM_COLOR, DMCOLOR_MONOCHROME, 2, 1, 2, DMCOLOR_COLOR},
      {"dmSize 211", 6, 2, 211, DM_COLOR, DMCOLOR_MONOCHROME, 2, 1, 2, DMCOLOR_COLOR},
      {"no DM_COLOR", 6, 2, 212, DM_ORIENTATION, DMCOLOR_MONOCHROME, 2, 1, 2, DMCOLOR_COLOR},
      {"dmColor colour", 6, 2, 212, DM_COLOR, DMCOLOR_COLOR, 2, 1, 2, DMCOLOR_COLOR},
      {"already gray", 6, 2, 212, DM_COLOR, DMCOLOR_MONOCHROME, 1, 1, 1, DMCOLOR_COLOR},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    plat_SetOsVersion(row.major, row.minor, 9200);
    // The version is cached, so without this a row would be judged by the version of the row
    // before it.
    dm_ResetVersionCacheForTests();
    std::vector<BYTE> merged = defaults({{kMode, row.modeBefore}, {kFollows, row.follows}, {15, DMCOLOR_COLOR}});
    DEVMODEW app{};
    app.dmSize = row.dmSize;
    app.dmFields = row.fields;
    app.dmColor = row.colour;
    // Returns 1 whether or not the request was applied; the outcome shows only in settings 270 and
    // 15.
    EXPECT_EQ(docev_ApplyMonochromeRequest(&app, dm(merged), nullptr), 1);
    EXPECT_EQ(number(merged, kMode), row.modeAfter);
    EXPECT_EQ(number(merged, 15), row.colourAfter);
  }
  // Keeps the last row's cached version from reaching tests that run later.
  dm_ResetVersionCacheForTests();
}
