// Comparing two settings sets: the counted settings, the skip list, the user
// texts that count only when one is set, and the tray 7 / tray 4 rule.
#include <cstring>

#include "common/items.h"
#include "settings-fixture.h"

namespace {

class CompareTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ASSERT_TRUE(open(u"Orim", "ORIMC5.DDD"));
    ASSERT_EQ(ddm_BuildDefaults(session_, dm(), pd(), u"Orim"), 1);
    // Copied after the defaults are built, so both sets start out equal and a test changes only
    // what it wants compared. The printer data is not copied: compare() passes a single buffer for
    // both sets.
    other_ = devmode_;
  }
  DriverDevmode* b() { return reinterpret_cast<DriverDevmode*>(other_.data()); }
  BOOL compare() { return fmap_CompareSettings(nullptr, dm(), b(), pd()); }
  std::vector<BYTE> other_;
};

bool local_SetText(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, const WCHAR* text) {
  DdmValue v{};
  v.text = text;
  // The size -1 has the text written whole, with its terminator.
  return ddm_SetValueChecked(id, devmode, printerData, -1, CMN_TYPE_WSTR, &v) != 0;
}

}  // namespace

TEST_F(CompareTest, CountedAndSkippedSettings) {
  EXPECT_EQ(compare(), 1);
  const struct {
    DDMID id;
    long value;
    BOOL equal;
  } rows[] = {
      {12, 5, 0},     // dmCopies counts
      {6, 0x1, 1},    // dmFields does not
      {7, 2, 0},      {9, 1000, 1}, {10, 1000, 1}, {13, 4, 1}, {17, 3, 1}, {257, 1, 1}, {258, 1, 1},
      {1793, 1, 1},   {1824, 1, 1}, {1828, 1, 1},  {16, 3, 0}, {320, 1, 0},
  };
  for (const auto& r : rows) {
    // Starting again from the first set keeps one row's difference, such as the 5 copies, from
    // deciding the next row.
    other_ = devmode_;
    ASSERT_TRUE(setNumber(r.id, r.value, b())) << r.id;
    EXPECT_EQ(compare(), r.equal) << r.id;
  }
  other_ = devmode_;
  ASSERT_TRUE(local_SetText(1, b(), pd(), u"Another printer"));
  EXPECT_EQ(compare(), 1);
  ASSERT_TRUE(local_SetText(19, b(), pd(), u"A5"));
  EXPECT_EQ(compare(), 1);
  // A null first set gives 0, the same answer as for unequal sets.
  EXPECT_EQ(fmap_CompareSettings(nullptr, nullptr, b(), pd()), 0);
}

TEST_F(CompareTest, UserTextsCountOnlyWhenOneIsSet) {
  ASSERT_TRUE(local_SetText(299, b(), pd(), u"Owner"));
  EXPECT_EQ(compare(), 1);  // both 297 texts empty
  ASSERT_TRUE(local_SetText(297, dm(), pd(), u"Job"));
  ASSERT_TRUE(local_SetText(297, b(), pd(), u"Job"));
  EXPECT_EQ(compare(), 0);  // now 299 counts
  ASSERT_TRUE(local_SetText(299, dm(), pd(), u"Owner"));
  EXPECT_EQ(compare(), 1);
  // The 299 texts match by now, so the 0 below comes from the 297 texts themselves.
  ASSERT_TRUE(local_SetText(297, b(), pd(), u"Other job"));
  EXPECT_EQ(compare(), 0);
}

TEST_F(CompareTest, TraySevenCountsAsFourWithout4360) {
  const struct {
    long first, second, v4360;
    // The rule runs one way: with 4360 at 0, a first tray of 4 equals a second of 7, but 7 does
    // not equal 4.
    BOOL equal;
  } rows[] = {{4, 7, 0, 1}, {4, 7, 1, 0}, {7, 4, 0, 0}, {7, 7, 1, 1}};
  for (const auto& r : rows) {
    // All three numbers are written anew in each pass, so the rows need no reset between them.
    ASSERT_TRUE(setNumber(4360, r.v4360));
    ASSERT_TRUE(setNumber(265, r.first));
    ASSERT_TRUE(setNumber(265, r.second, b()));
    EXPECT_EQ(compare(), r.equal) << r.first << "/" << r.second << " 4360=" << r.v4360;
  }
}
