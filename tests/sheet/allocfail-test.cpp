// Every allocation of the sheet's records failing in turn: the creating
// functions give null or 0 and leave nothing behind.
#include "sheet-spy.h"

namespace {

using AllocFailTest = SpySheetTest;

// Runs make with the n-th allocation failing for n = 1, 2, ... until it
// succeeds; each failure must leave the live block count as it was.
template <typename Make, typename Undo>
int local_EveryFailure(Make make, Undo undo) {
  int failures = 0;
  for (DWORD n = 1; n < 2000; ++n) {
    const DWORD live = plat_GlobalLiveCount();
    plat_FailGlobalAlloc(n);
    bool made = make();
    plat_FailGlobalAlloc(0);
    if (made) {
      undo();
      EXPECT_EQ(plat_GlobalLiveCount(), live) << "after success at " << n;
      return failures;
    }
    ++failures;
    EXPECT_EQ(plat_GlobalLiveCount(), live) << "failure " << n;
  }
  ADD_FAILURE() << "never succeeded";
  return failures;
}

}  // namespace

TEST_F(AllocFailTest, SessionsPageTablesAndControlStatesFailCleanly) {
  SheetSession* made = nullptr;
  SettingsSet parent{};
  ASSERT_TRUE(ses_CopySettingsSet(&parent, &set_));
  int failures = local_EveryFailure([&] { return (made = ses_Create(nullptr, &state_, &set_, &parent)) != nullptr; },
                                    [&] { ses_Destroy(&made); });
  EXPECT_GT(failures, 10);
  ses_FreeSettingsSet(&parent);

  PageTable* table = nullptr;
  const PageEntry* pages[] = {&kSpyEntry};
  failures = local_EveryFailure([&] { return (table = ui_CreatePageTable(pages, 1)) != nullptr; },
                                [&] { ui_FreePageTable(table); });
  EXPECT_EQ(failures, 3);

  HWND page = plat_CreateTestWindow(nullptr, nullptr, nullptr, u"page");
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(sheet_));
  ControlContext context{};
  ctx_Init(&context, page, nullptr, kSpyPageIndex, WM_INITDIALOG, UI_KIND_SUBDIALOG);
  failures = local_EveryFailure(
      [&] {
        BOOL ok = ui_CreateControlStates(page, &context, sheet_, kSpyRecords, kSpyRecordCount);
        if (!ok) {
          EXPECT_EQ(lst_GetCount(sheet_->states->controls), 0);
          EXPECT_EQ(lst_GetCount(sheet_->states->constraints), 0);
          EXPECT_EQ(lst_GetCount(state_.pageTable->optionRefs), 0);
        }
        return ok != FALSE;
      },
      [&] { ui_ReleaseControlStates(&context, kSpyRecords, kSpyRecordCount); });
  EXPECT_GT(failures, 10);
  DestroyWindow(page);
}
