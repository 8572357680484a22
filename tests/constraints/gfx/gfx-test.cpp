// The graphics module's build: the same engine, but no sheet windows, so the
// message boxes never find a sheet state and show nothing.
#include "common/cst.h"
#include "common/ui-state.h"
#include "cst-fixture.h"

TEST_F(CstTest, GraphicsBuildHasNoSheetState) {
  HWND window = plat_CreateTestWindow(nullptr, nullptr, nullptr, u"page");
  UiState state{};
  SheetSession sheet{};
  sheet.uiState = &state;
  SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet));
  EXPECT_EQ(ui_GetUiState(window), nullptr);
  ConstraintContext c = context();
  ConstraintChange changed{16, 2, nullptr};
  ConflictResult* result = cst_AllocResult();
  result->status = 2;
  EXPECT_EQ(cst_ShowConflictDialogs(window, &c, &changed, nullptr, nullptr, result), 1);
  EXPECT_EQ(plat_MessageBoxCount(), 0);
  cst_FreeResult(result);
  DestroyWindow(window);
}

TEST_F(CstTest, GraphicsBuildReadsLanguageString17) {
  // The argument-order module has 5146 "1033" but 17 "1025".
  ASSERT_TRUE(useModule(u"cst_argmod.dll"));
  EXPECT_TRUE(cst_IsRightToLeft());
  ASSERT_TRUE(useModule(u"cst_mainmod.dll"));
  EXPECT_FALSE(cst_IsRightToLeft());
}

TEST_F(CstTest, GraphicsBuildChecksTheSameWay) {
  // The engine itself is the same: a special item answers as in the other build.
  ASSERT_TRUE(setText(297, u"Draft"));
  ConflictResult* result = cst_AllocResult();
  WORD* ids = nullptr;
  DdmValue one{};
  one.u16 = 1;
  ASSERT_EQ(cst_CheckItem(0, printer_, session_, dm(), pd(), nullptr, 321, CMN_TYPE_WORD, &one, result, &ids, 0), 0);
  EXPECT_EQ(result->status, 3);
  EXPECT_EQ(test_Ids(ids), (std::vector<WORD>{297, 321}));
  GlobalFree(ids);
  cst_FreeResult(result);
}
