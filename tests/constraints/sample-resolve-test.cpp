// The sample model's conflicts resolve: a change that conflicts with the
// model's records yields them in the result, and applying their actions
// writes the values the records name, after which the change no longer
// conflicts.
#include "common/units.h"
#include "cst-fixture.h"

namespace {

using W = std::vector<WORD>;

class SampleResolveTest : public CstTest {
 protected:
  void SetUp() override {
    CstTest::SetUp();
    ASSERT_TRUE(openModel("ORIMC5.DDD"));
  }
  // Checks 2-Sided set to value (mode 0) into r; returns the check's answer.
  int checkDuplex(long value, ConflictResult* r) {
    cst_ResetResult(r);
    Holder h(value);
    WORD* changed = nullptr;
    int rc = cst_CheckItem(0, printer_, session_, dm(), pd(), nullptr, 16, CMN_TYPE_SHORT, h.p(), r, &changed, 0);
    if (changed) GlobalFree(changed);
    return rc;
  }
};

TEST_F(SampleResolveTest, CustomPaperOutsideItsLimitsResolvesToTheDefaultPaper) {
  // The custom paper (code 262, slot 0) narrower than its paper record's
  // minimum of 90 mm: with 2-Sided off, c4 (kind 4) and c13 (kind 13) fire
  // through their custom-size check; their actions put the paper size back
  // to the model's default for the user's country, the tray to its default
  // (Auto Select) and 2-Sided to off.
  ASSERT_TRUE(setNumber(8, 262));
  ASSERT_TRUE(setNumber(5889, 500));
  ASSERT_TRUE(setNumber(265, 7));
  ASSERT_EQ(number(262), 267);  // the output paper follows the paper size
  ConflictResult* r = cst_AllocResult();
  ASSERT_EQ(checkDuplex(1, r), 0);
  EXPECT_EQ(test_Ids(r->list7, r->count7), (W{4, 13}));
  EXPECT_EQ(r->status, 13);

  ConstraintContext c = context();
  WORD inlineIds[CST_CHANGED_INLINE] = {};
  WORD* ids = inlineIds;
  WORD count = 0;
  EXPECT_EQ(cst_EvalRuleList(1, &c, &ids, &count, r->count7, r->list7), 4);
  EXPECT_EQ(test_Ids(ids, count), (W{8, 265, 16}));
  cst_FreeIdList(CST_CHANGED_INLINE, inlineIds, &ids, &count);
  DdmValue paper{};
  WORD type = 0;
  SHORT status = 0;
  ASSERT_TRUE(ddm_GetItemValue(session_, 8, &paper, &type, &status));
  EXPECT_FALSE(cmn_IsCustomPaperCode(paper.u16));
  EXPECT_EQ(number(8), paper.u16);
  EXPECT_EQ(number(265), 258);
  EXPECT_EQ(number(16), 1);

  ASSERT_EQ(checkDuplex(1, r), 0);
  EXPECT_EQ(r->status, 0);
  EXPECT_EQ(r->count7, 0);
  cst_FreeResult(r);
}

TEST_F(SampleResolveTest, DefaultSettingsDoNotConflict) {
  // The model's own defaults take either duplex choice without a conflict.
  ConflictResult* r = cst_AllocResult();
  for (long value : {1L, 2L}) {
    ASSERT_EQ(checkDuplex(value, r), 0) << value;
    EXPECT_EQ(r->count7, 0) << value;
  }
  cst_FreeResult(r);
}

}  // namespace
