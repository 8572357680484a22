// Validation of the ICM fields by system class, and the item ops that leave
// operation 2 to the settings database: the class table decides whether
// any value is taken, and ops without flag 2 never see a model check.
#include "common/defaults.h"
#include "common/items.h"
#include "settings-fixture.h"

namespace {

class ValidationByClass : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ASSERT_TRUE(open(u"Orim", "ORIMC5.DDD"));
    ASSERT_EQ(ddm_BuildDefaults(session_, dm(), pd(), u"Orim"), 1);
  }
  void TearDown() override {
    plat_SetOsPlatform(2);
    plat_SetOsVersion(10, 0, 19045);
    SettingsTest::TearDown();
  }
};

}  // namespace

TEST_F(ValidationByClass, IcmFieldsByClass) {
  const struct {
    DWORD platform, major, minor;
    DDMID id;
    long value;
    BOOL valid;  // for operations 2 and 16 alike
  } rows[] = {
      // 0x201 and 0x101 take any value.
      {2, 4, 0, 22, 9, 1},   {2, 4, 0, 23, 0, 1},   {1, 4, 0, 22, 77, 1}, {1, 4, 0, 23, 5, 1},
      // 0x202 and 0x102: 1 to 4.
      {2, 5, 1, 22, 0, 0},   {2, 5, 1, 22, 1, 1},   {2, 5, 1, 23, 4, 1},  {2, 5, 1, 23, 5, 0},
      {1, 4, 10, 22, 5, 0},  {1, 4, 10, 23, 3, 1},  {2, 10, 0, 23, 9, 0},
  };
  for (const auto& r : rows) {
    plat_SetOsPlatform(r.platform);
    plat_SetOsVersion(r.major, r.minor, 1000);
    ASSERT_TRUE(setNumber(r.id, r.value)) << r.id;
    SCOPED_TRACE(testing::Message() << "platform " << r.platform << " " << r.major << "." << r.minor << " DDMID "
                                    << r.id << " = " << r.value);
    EXPECT_EQ(ddm_ValidateItem(session_, r.id, dm(), pd(), 2), r.valid);
    EXPECT_EQ(ddm_ValidateItem(session_, r.id, dm(), pd(), 16), r.valid);
  }
}

TEST_F(ValidationByClass, OpsWithoutTheModelFlagLeaveOperationTwoToTheDatabase) {
  // dmDuplex (flag 0x10): operation 16 is the callback's 1 to 3, operation 2
  // the database's options of item 16 (1, 2 and 3 in the sample).
  const struct {
    long value;
    BOOL model, plausible;
  } rows[] = {{1, 1, 1}, {3, 1, 1}, {4, 0, 0}, {0, 0, 0}};
  for (const auto& r : rows) {
    ASSERT_TRUE(setNumber(16, r.value));
    EXPECT_EQ(ddm_ValidateItem(session_, 16, dm(), pd(), 2), r.model) << r.value;
    EXPECT_EQ(ddm_ValidateItem(session_, 16, dm(), pd(), 16), r.plausible) << r.value;
  }
  // dmMediaType (flags 0): never called for 2, always valid for 16.
  ASSERT_TRUE(setNumber(24, 12345));
  EXPECT_EQ(ddm_ValidateItem(session_, 24, dm(), pd(), 2), 0);
  EXPECT_EQ(ddm_ValidateItem(session_, 24, dm(), pd(), 16), 1);
  // Ops whose plausible cell is empty: the callback answers 0 for 16.
  for (DDMID id : {DDMID{2}, DDMID{4}, DDMID{5}, DDMID{258}}) {
    EXPECT_EQ(ddm_ValidateItem(session_, id, dm(), pd(), 2), 1) << id;
    EXPECT_EQ(ddm_ValidateItem(session_, id, dm(), pd(), 16), 0) << id;
  }
}
