// The walk over a record's chains past a false condition, in the evaluation
// and in the condition lines of the messages: a chain that ends is skipped to
// its end, a last chain that never ends is walked on condition by condition
// and can never be satisfied.
#include "common/ui-state.h"
#include "cst-fixture.h"

namespace {

class ChainsTest : public CstTest {
 protected:
  void SetUp() override {
    CstTest::SetUp();
    ASSERT_TRUE(openModel("CSTRULES.DDD"));
  }

  struct Walk {
    int rc = -1;
    std::vector<WORD> ids;
    WORD bits = 0xFFFF;
  };

  // Record index of type 7 through cst_EvalConditions for 16 changed to 2.
  Walk walk(WORD index, long v295, long v270, long v8) {
    Walk w;
    EXPECT_TRUE(setNumber(295, v295));
    EXPECT_TRUE(setNumber(270, v270));
    EXPECT_TRUE(setNumber(8, v8));
    DddConstraintRecord* rec = nullptr;
    EXPECT_EQ(cst_FetchRecord(session_, 7, index, &rec), DDD_OK);
    if (!rec) return w;
    ConstraintContext c = context();
    Holder two(2);
    ConstraintChange changed{16, typeOf(16), two.p()};
    WORD inlineIds[CST_CHANGED_INLINE] = {};
    WORD* ids = inlineIds;
    WORD count = 0;
    w.rc = cst_EvalConditions(0, 0, printer_, &c, &changed, nullptr, rec, &ids, &count, &w.bits);
    w.ids = test_Ids(ids, count);
    cst_FreeIdList(CST_CHANGED_INLINE, inlineIds, &ids, &count);
    ddm_FreeRecord(&rec);
    return w;
  }
};

using W = std::vector<WORD>;

}  // namespace

TEST_F(ChainsTest, OpenLastChainIsNeverSatisfied) {
  // 295 = 1 (ends chain 1) ; 270 = 2 and 8 = 9 (no end).
  struct Row {
    const char* name;
    long v295, v270, v8;
    int rc;
    W ids;
  } rows[] = {
      {"first chain true, open chain true", 1, 2, 9, 1, {295}},
      {"first chain false, open chain all true", 2, 2, 9, 0, {}},
      {"open chain: first false, walk goes on", 2, 1, 9, 0, {}},
      {"open chain: second false", 2, 2, 262, 0, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Walk w = walk(32, r.v295, r.v270, r.v8);
    EXPECT_EQ(w.rc, r.rc);
    EXPECT_EQ(w.ids, r.ids);
    EXPECT_EQ(w.bits, 0);
  }
}

TEST_F(ChainsTest, FalseConditionSkipsToItsChainEndElseGoesOn) {
  // Second conditions of 33 and 34 cannot be compared (an error when read).
  // 34: a false first condition skips to the end of its chain, the second
  // is never evaluated. 33: no later condition ends the chain, so the walk
  // goes on to the second one and reports its error.
  EXPECT_EQ(walk(34, 1, 2, 9).rc, 0);
  EXPECT_EQ(walk(33, 1, 2, 9).rc, 2);
  // With a true first condition both go on to the second: an error.
  EXPECT_EQ(walk(34, 1, 1, 9).rc, 2);
  EXPECT_EQ(walk(33, 1, 1, 9).rc, 2);
}

TEST_F(ChainsTest, ConditionLinesWalkOnPastAnOpenFalseCondition) {
  ASSERT_TRUE(useModule(u"cst_argmod.dll"));
  HWND page = plat_CreateTestWindow(nullptr, nullptr, nullptr, u"page");
  UiState state{};
  state.measureSystem = UI_MEASURE_METRIC;
  SheetSession sheet{};
  sheet.uiState = &state;
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet));
  for (auto [id, v] : {std::pair<DDMID, long>{16, 1}, {270, 1}, {295, 1}, {8, 9}}) ASSERT_TRUE(setNumber(id, v));
  ConstraintContext c = context();
  Holder two(2);
  ConstraintChange changed{16, typeOf(16), two.p()};
  struct Row {
    WORD record;
    std::u16string text;
  } rows[] = {
      {35, u"710:2-Sided|{706:Pages per Sheet|1-up}"},
      {36, u"710:2-Sided|"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.record);
    plat_MessageBoxClear();
    int ok = IDOK;
    plat_MessageBoxScript(&ok, 1);
    ConflictResult* r = cst_AllocResult();
    r->status = 7;
    ASSERT_EQ(cst_AddId(row.record, CST_RECORD_INLINE, &r->list7, &r->count7), 0);
    EXPECT_EQ(cst_ShowConflictDialogs(page, &c, &changed, nullptr, nullptr, r), 10);
    cst_FreeResult(r);
    ASSERT_EQ(plat_MessageBoxCount(), 1);
    WCHAR caption[64] = {};
    WCHAR text[512] = {};
    UINT style = 0;
    ASSERT_TRUE(plat_MessageBoxGet(0, caption, 64, text, 512, &style));
    EXPECT_EQ(std::u16string(text), row.text);
  }
  DestroyWindow(page);
}
