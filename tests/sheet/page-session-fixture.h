// A document sheet's session over one test page, for the tests that create
// the page's dialog themselves: the printer on the sample model or on the
// fixture's model variant, and every bitmap and palette the page leaves
// behind counted at the end.
#pragma once

#include "common/devmode.h"
#include "pv-pictures.h"
#include "sheet-fixture.h"

class PageSessionTest : public SheetTest {
 protected:
  explicit PageSessionTest(const PageEntry* entry) : entry_(entry) {}

  void SetUp() override {
    SheetTest::SetUp();
    if (HasFatalFailure()) return;
    if (const char* folder = modelVariant()) {
      openModelVariant(folder);
      if (HasFatalFailure()) return;
    }
    dm_ResetVersionCacheForTests();
    state_.printer = printer_;
    state_.session = session_;
    state_.permission = 1;
    state_.sheetMode = UI_SHEET_DOCUMENT;
    const PageEntry* pages[] = {entry_};
    state_.pageTable = ui_CreatePageTable(pages, 1);
    ASSERT_NE(state_.pageTable, nullptr);
    set_ = defaultsSet();
    sheet_ = ses_Create(nullptr, &state_, &set_, nullptr);
    ASSERT_NE(sheet_, nullptr);
    gdiStart_ = plat_GdiLiveCount(PLAT_GDI_BITMAP) + plat_GdiLiveCount(PLAT_GDI_PALETTE);
  }
  void TearDown() override {
    if (page_) {
      pv_FreeBackgroundCache(state_.pictures);
      state_.pictures = nullptr;
      DestroyWindow(page_);
    }
    EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_BITMAP) + plat_GdiLiveCount(PLAT_GDI_PALETTE), gdiStart_);
    ses_Destroy(&sheet_);
    ui_FreePageTable(state_.pageTable);
    ses_FreeSettingsSet(&set_);
    dm_ResetVersionCacheForTests();
    SheetTest::TearDown();
  }

  // A variant of the sample model under bin/sheet-models/ to open the
  // printer on instead of the sample, or null.
  virtual const char* modelVariant() const { return nullptr; }

  UiState state_{};
  SettingsSet set_{};
  SheetSession* sheet_ = nullptr;
  HWND page_ = nullptr;
  LONG gdiStart_ = 0;

 private:
  const PageEntry* entry_;
};
