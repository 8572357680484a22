// What the constraint engine keeps for a session and a check answers as a
// look-up afresh would: each value of a setting finds its own option
// records, a new code page (a new shelf of records) leaves the answers as
// they were, and a check reads back what the engine wrote inside it.
#include <algorithm>
#include <iterator>
#include <vector>

#include "common/units.h"
#include "cst-fixture.h"
#include "platform/platform.h"

namespace {

using W = std::vector<WORD>;

using Answer = CheckAnswer;

class RecordIndexTest : public CstTest {
 protected:
  void SetUp() override {
    CstTest::SetUp();
    ASSERT_TRUE(openModel("ORIMC5.DDD"));
    // 2-Sided off on a custom paper narrower than its records allow, so
    // that its records fire through their paper checks.
    ASSERT_TRUE(setNumber(8, 262));
    ASSERT_TRUE(setNumber(5889, 500));
    ASSERT_TRUE(setNumber(265, 7));
  }
  void TearDown() override {
    plat_SetAnsiCodePage(1252);
    CstTest::TearDown();
  }
  Answer check(DDMID id, WORD type, long value) { return checkAnswer(0, id, type, value); }
  // 2-Sided's values and the trays' in turn.
  std::vector<Answer> round(bool reversed) {
    const struct {
      DDMID id;
      WORD type;
      long value;
    } cases[] = {{16, CMN_TYPE_SHORT, 1}, {16, CMN_TYPE_SHORT, 2}, {16, CMN_TYPE_SHORT, 3},
                 {265, CMN_TYPE_WORD, 7}, {265, CMN_TYPE_WORD, 264}, {265, CMN_TYPE_WORD, 258}};
    std::vector<Answer> out;
    for (const auto& c : cases) out.push_back(check(c.id, c.type, c.value));
    if (reversed) {
      std::vector<Answer> back;
      for (size_t i = std::size(cases); i-- > 0;) back.push_back(check(cases[i].id, cases[i].type, cases[i].value));
      std::reverse(back.begin(), back.end());
      EXPECT_EQ(back, out);
    }
    return out;
  }
};

TEST_F(RecordIndexTest, EachValueFindsItsOwnRecords) {
  const std::vector<Answer> first = round(false);
  // 2-Sided off fires c4 and c13, on does not.
  EXPECT_EQ(first[0].list7, (W{4, 13}));
  EXPECT_EQ(first[0].status, 13);
  EXPECT_TRUE(first[1].list7.empty());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(round(true), first) << i;
}

TEST_F(RecordIndexTest, ANewCodePageLeavesTheAnswers) {
  const std::vector<Answer> first = round(false);
  // The records are parsed again in the new code page; what was kept from
  // the old shelf is not used (a use would read freed records).
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  EXPECT_EQ(round(true), first);
  ASSERT_TRUE(plat_SetAnsiCodePage(1252));
  EXPECT_EQ(round(true), first);
}

TEST_F(RecordIndexTest, ACheckReadsBackWhatTheEngineWrote) {
  ConstraintContext c = context();
  const CstCheckScope outer = cst_BeginCheck(&c, FALSE);
  CstSetting s{};
  ASSERT_EQ(cst_ReadSetting(&c, 16, &s), 0);
  const long before = val_GetInt(s.type, &s.value);
  const long other = before == 1 ? 2 : 1;
  DdmValue v{};
  v.i16 = static_cast<SHORT>(other);
  const CstItemValue item{16, CMN_TYPE_SHORT, &v};
  ASSERT_EQ(cst_SetItemValue(&c, &item), 0);
  ASSERT_EQ(cst_ReadSetting(&c, 16, &s), 0);
  EXPECT_EQ(val_GetInt(s.type, &s.value), other);
  // A check inside it of the same settings goes on with what it read.
  const CstCheckScope inner = cst_BeginCheck(&c, FALSE);
  ASSERT_EQ(cst_ReadSetting(&c, 16, &s), 0);
  EXPECT_EQ(val_GetInt(s.type, &s.value), other);
  cst_EndCheck(inner);
  cst_EndCheck(outer);
  // Outside a check the field map answers each time.
  ASSERT_TRUE(setNumber(16, before));
  ASSERT_EQ(cst_ReadSetting(&c, 16, &s), 0);
  EXPECT_EQ(val_GetInt(s.type, &s.value), before);
}

}  // namespace
