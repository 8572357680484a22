// The defaults check over a whole devmode, and the bin list of the device
// capabilities.
#include <cstring>

#include "common/devcaps.h"
#include "common/module.h"
#include "cst-fixture.h"

namespace {

using W = std::vector<WORD>;

class DefaultsBinsTest : public CstTest {
 protected:
  void SetUp() override {
    CstTest::SetUp();
    ASSERT_TRUE(openModel("CSTRULES.DDD"));
  }
  DWORD slotFlag(const BYTE* list, int slot) {
    DWORD flag = 0;
    memcpy(&flag, list + slot * 8 + 4, 4);
    return flag;
  }
  WORD slotId(const BYTE* list, int slot) {
    WORD id = 0;
    memcpy(&id, list + slot * 8, 2);
    return id;
  }
};

}  // namespace

TEST_F(DefaultsBinsTest, ErrorListShape) {
  BYTE* list = ddm_AllocDefaultErrorList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(GlobalSize(list), 800u);
  for (int i = 0; i < 800; ++i) ASSERT_EQ(list[i], 0);
  GlobalFree(list);
}

TEST_F(DefaultsBinsTest, ConflictInThreeCallsAnswersTwoTwoThenGoesOn) {
  HMODULE resources = cmn_GetResourceModule();
  BYTE* errors = ddm_AllocDefaultErrorList();
  DDMID last = 0;
  WORD* conflicts = nullptr;
  // A clean default devmode has nothing to repair.
  EXPECT_EQ(ddm_CheckDefaults(resources, printer_, session_, dm(), pd(), &conflicts, nullptr, errors, &last), 1);
  EXPECT_EQ(conflicts, nullptr);
  // 2-sided long edge with 4-up conflicts (kind 2) in mode 1.
  ASSERT_TRUE(setNumber(16, 2));
  ASSERT_TRUE(setNumber(295, 4));
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(ddm_CheckDefaults(resources, printer_, session_, dm(), pd(), &conflicts, nullptr, errors, &last), 2);
    EXPECT_EQ(last, 16);
    EXPECT_EQ(test_Ids(conflicts), (W{295, 16}));
    GlobalFree(conflicts);
    conflicts = nullptr;
  }
  EXPECT_EQ(slotId(errors, 0), 16);
  EXPECT_EQ(slotFlag(errors, 0), 1u);
  // The third call records the flag again and checks the other items.
  EXPECT_EQ(ddm_CheckDefaults(resources, printer_, session_, dm(), pd(), &conflicts, nullptr, errors, &last), 1);
  EXPECT_EQ(conflicts, nullptr);
  EXPECT_EQ(slotId(errors, 0), 16);
  EXPECT_EQ(slotFlag(errors, 0), 1u);
  // Without a printer the engine fails: -1 and nothing is kept.
  EXPECT_EQ(ddm_CheckDefaults(resources, nullptr, session_, dm(), pd(), &conflicts, nullptr, errors, &last), -1);
  EXPECT_EQ(conflicts, nullptr);
  EXPECT_EQ(ddm_CheckDefaults(resources, printer_, nullptr, dm(), pd(), &conflicts, nullptr, errors, &last), -1);
  GlobalFree(errors);
}

TEST_F(DefaultsBinsTest, BinsOfferOnlyWhatTheCheckAllows) {
  const DWORD flags = DC_HAVE_SESSION | DC_HAVE_DEVMODE | DC_HAVE_PRINTERDATA;
  struct Row {
    long colour;
    W bins;
  };
  // Tray 2 (also a tray option, checked as 265 in mode 3) is always refused
  // with kind 6; the manual source (13 in mode 2) with kind 1 while 270 is 1.
  const Row rows[] = {{2, {7, 4}}, {1, {7}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.colour);
    ASSERT_TRUE(setNumber(270, r.colour));
    LONG n = dc_Dispatch(printer_, DC_BINS, nullptr, flags, dm(), pd(), session_);
    ASSERT_EQ(n, static_cast<LONG>(r.bins.size()));
    WORD bins[8] = {};
    EXPECT_EQ(dc_Dispatch(printer_, DC_BINS, bins, flags, dm(), pd(), session_), n);
    EXPECT_EQ(test_Ids(bins, n), r.bins);
    EXPECT_EQ(dc_Dispatch(printer_, DC_BINNAMES, nullptr, flags, dm(), pd(), session_), n);
  }
  // Names: 24-character slots over a caller buffer filled with a pattern.
  ASSERT_TRUE(setNumber(270, 2));
  WCHAR names[3 * 24];
  for (WCHAR& c : names) c = u'#';
  ASSERT_EQ(dc_Dispatch(printer_, DC_BINNAMES, names, flags, dm(), pd(), session_), 2);
  EXPECT_EQ(std::u16string(names, 23), u"Tray 1 with a thirty-ch");
  EXPECT_EQ(names[23], 0);
  EXPECT_EQ(std::u16string(names + 24), u"Manual");
  EXPECT_EQ(names[24 + 23], 0);
  EXPECT_EQ(names[48], u'#');
  // Flags missing.
  EXPECT_EQ(dc_Dispatch(printer_, DC_BINS, nullptr, DC_HAVE_SESSION, dm(), pd(), session_), -1);
}
