// Applicability of the colour and halftone settings and the neutral values
// that stand in for settings that do not apply.
#include "common/convert.h"
#include "merge-fixture.h"

namespace {

// These tests set stored devmode fields and check which settings still count. The fixture opens
// one sample database and builds the default devmode and printer data that both queries read. One
// query tells whether a setting applies, the other gives the value to use in its place. Both tests
// change the same devmode step by step, so a field keeps its last value until it is set again.
class Applicability : public MergeTest {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    ASSERT_TRUE(open("ORIMC5.DDD"));
    dm_ = defaultDevmode();
    pd_ = defaultPrinterData();
  }
  LONG_PTR effective(DDMID id) { return dm_GetEffectiveValue(test_Dm(dm_), test_Pd(pd_), id); }
  int applies(DDMID id) { return dm_GetApplicability(id, test_Dm(dm_), test_Pd(pd_)); }
  Bytes dm_, pd_;
};

TEST_F(Applicability, ByColourModeHalftoneAndColourKind) {
  struct Case {
    long mode, halftone, kind;  // 270, 293, 271
    DDMID id;
    int expected;
  };
  // Result 1 means the setting applies and 2 that it doesn't: 392 gives 2 in mode 1, where its
  // effective value below is 0.
  const Case cases[] = {
      {1, 2, 0, 278, 2}, {0, 2, 0, 278, 1}, {0, 3, 0, 291, 2}, {0, 4, 0, 281, 1},
      {1, 2, 0, 392, 2}, {0, 2, 0, 400, 1}, {1, 2, 0, 1317, 2},
      {1, 0, 0, 454, 1}, {0, 0, 0, 454, 2}, {1, 0, 0, 1318, 1}, {2, 0, 0, 1308, 2},
      {0, 0, 8, 1307, 1}, {0, 0, 7, 1307, 2},
      {0, 2, 0, 273, 1}, {0, 1, 0, 273, 2}, {1, 4, 0, 288, 1}, {0, 3, 0, 1832, 2},
      {1, 1, 1, 12, 1},
  };
  for (const Case& c : cases) {
    // All three fields are written for every row, so no row depends on the one before it.
    ASSERT_TRUE(setNumber(270, c.mode, dm_));
    ASSERT_TRUE(setNumber(293, c.halftone, dm_));
    ASSERT_TRUE(setNumber(271, c.kind, dm_));
    EXPECT_EQ(applies(c.id), c.expected) << c.id << " mode " << c.mode << " halftone " << c.halftone;
  }
}

TEST_F(Applicability, NeutralValues) {
  ASSERT_TRUE(setNumber(270, 1, dm_));
  ASSERT_TRUE(setNumber(392, 5, dm_));
  EXPECT_EQ(effective(392), 0);
  // The stored 5 was only masked, so it shows again once the mode allows it.
  ASSERT_TRUE(setNumber(270, 0, dm_));
  EXPECT_EQ(effective(392), 5);

  ASSERT_TRUE(setNumber(293, 1, dm_));
  ASSERT_TRUE(setNumber(274, 3, dm_));
  EXPECT_EQ(effective(274), 0);
  ASSERT_TRUE(setNumber(293, 2, dm_));
  EXPECT_EQ(effective(274), 3);

  // Halftone is still 2 here, left from the step above.
  ASSERT_TRUE(setNumber(270, 0, dm_));
  ASSERT_TRUE(setNumber(454, 3, dm_));
  EXPECT_EQ(effective(454), 0);
  ASSERT_TRUE(setNumber(293, 1, dm_));
  EXPECT_EQ(effective(1832), 0) << "a null text";

  ASSERT_TRUE(setNumber(346, 7, dm_));
  ASSERT_TRUE(setNumber(20, 300, dm_));
  EXPECT_EQ(effective(346), 0);
  ASSERT_TRUE(setNumber(20, 600, dm_));
  EXPECT_EQ(effective(346), 7);

  ASSERT_TRUE(setNumber(336, 1, dm_));
  EXPECT_EQ(effective(8205), 0x1010802);
  // An id of this kind gives -1, distinct from the 0 of a masked setting.
  EXPECT_EQ(effective(0x3FFF), -1);
}

}  // namespace
