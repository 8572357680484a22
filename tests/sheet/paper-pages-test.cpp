// The paper pages over the sample model and the driver's own templates: the
// paper-options dialog shows its booklet groups by the booklet kind, the
// paper-format page its adjustment group and the icons of its format, and
// the margin page's edges their icons by orientation.
#include <string>
#include <vector>

#include "common/module.h"
#include "page-entries.h"
#include "sheet-spy.h"

namespace {

// PSN_SETACTIVE to a page, as its sheet sends it.
void local_Activate(HWND page) {
  NMHDR header{};
  header.hwndFrom = GetParent(page);
  header.code = PSN_SETACTIVE;
  SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

std::u16string local_Text(HWND window) {
  WCHAR text[200] = {};
  GetWindowTextW(window, text, 200);
  return text;
}

std::u16string local_String(UINT id) {
  WCHAR text[200] = {};
  LoadStringW(cmn_GetResourceModule(), id, text, 200);
  return text;
}

// The resource ids of the icons a control drew when painted.
std::vector<DWORD> local_DrawnIcons(HWND control) {
  std::vector<DWORD> ids;
  for (DWORD i = 0; i < plat_DrawCount(control); ++i) {
    PlatDrawItem item{};
    if (plat_DrawGet(control, i, &item) && item.kind == PLAT_DRAW_ICON) ids.push_back(item.resourceId);
  }
  return ids;
}

class PaperOptionsTest : public SpySheetTest {
 protected:
  const PageEntry* pageEntry() const override { return &PageEntry16; }
  void TearDown() override {
    if (dialog_) {
      ControlContext context{};
      ctx_Init(&context, dialog_, nullptr, 16, WM_DESTROY, UI_KIND_SUBDIALOG);
      ui_ReleaseControlStates(&context, PageEntry16.controls->records, PageEntry16.controls->count);
      DestroyWindow(dialog_);
    }
    dialog_ = nullptr;
    SpySheetTest::TearDown();
  }
  void open() {
    dialog_ = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(PaperOptionsDialog.templateId), nullptr,
                                 PaperOptionsDialog.procedure, reinterpret_cast<LPARAM>(sheet_));
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
  }
  HWND item(LONG id) const { return GetDlgItem(dialog_, id); }
  HWND dialog_ = nullptr;
};

// A kind-3 page opened on its own, as its sub-sheet opens it.
class PaperFormatTest : public SpySheetTest {
 protected:
  const PageEntry* pageEntry() const override { return &PageEntry29; }
  void TearDown() override {
    if (page_) {
      ControlContext context{};
      ctx_Init(&context, page_, nullptr, 29, WM_DESTROY, UI_KIND_SUBSHEET);
      ui_ReleaseControlStates(&context, PageEntry29.controls->records, PageEntry29.controls->count);
      DestroyWindow(page_);
    }
    if (frame_) DestroyWindow(frame_);
    page_ = nullptr;
    frame_ = nullptr;
    SpySheetTest::TearDown();
  }
  void open() {
    record_.dwSize = sizeof record_;
    record_.lParam = reinterpret_cast<LPARAM>(sheet_);
    const PageDescriptor& format = PaperSizeSheetPages[1];
    frame_ = plat_CreateTestWindow(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame_, nullptr);
    ShowWindow(frame_, SW_SHOW);
    page_ = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(format.templateId), frame_,
                               format.procedure, reinterpret_cast<LPARAM>(&record_));
    ASSERT_NE(page_, nullptr);
    ShowWindow(page_, SW_SHOW);
  }
  HWND item(LONG id) const { return GetDlgItem(page_, id); }
  PROPSHEETPAGEW record_{};
  HWND frame_ = nullptr;  // stands for the sheet's frame
  HWND page_ = nullptr;
};

}  // namespace

TEST_F(PaperOptionsTest, BookletControlsFollowTheBookletKind) {
  constexpr LONG kTitle = 1519;
  constexpr LONG kSecondGroup[] = {1498, 1504, 1531, 1508, 1503, 1777};
  SettingsSet* set = sheet_->current;
  ASSERT_TRUE(test_SetTypedNumber(set->devmode, set->printerData, 321, 0));
  ASSERT_TRUE(test_SetTypedNumber(set->devmode, set->printerData, 5158, 3));
  open();
  if (HasFatalFailure()) return;
  SetWindowTextW(item(kTitle), u"untouched");
  struct Case {
    long kind;
    bool title;  // 1519 shown
    bool second;  // the second group shown
    std::u16string titleText;
  };
  const Case cases[] = {
      {1, true, false, local_String(438)},
      {2, true, true, local_String(439)},
      {0, false, false, local_String(439)},  // the title keeps its last text
      {7, false, false, local_String(439)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(test_SetTypedNumber(set->devmode, set->printerData, 321, c.kind));
    local_Activate(dialog_);
    EXPECT_EQ(IsWindowVisible(item(kTitle)) != FALSE, c.title);
    EXPECT_EQ(IsWindowEnabled(item(kTitle)) != FALSE, c.title);
    for (LONG id : kSecondGroup) {
      EXPECT_EQ(IsWindowVisible(item(id)) != FALSE, c.second) << id;
      EXPECT_EQ(IsWindowEnabled(item(id)) != FALSE, c.second) << id;
    }
    EXPECT_EQ(local_Text(item(kTitle)), c.titleText);
  }
  EXPECT_FALSE(local_String(438).empty());
  EXPECT_NE(local_String(438), local_String(439));
  // The repeat text of the second group: n pages and 4 x n sheets.
  EXPECT_EQ(local_Text(item(1777)), u"3 pages, 12 sheets");
  ASSERT_TRUE(test_SetTypedNumber(set->devmode, set->printerData, 5158, 25));
  ASSERT_TRUE(test_SetTypedNumber(set->devmode, set->printerData, 321, 2));
  local_Activate(dialog_);
  EXPECT_EQ(local_Text(item(1777)), u"25 pages, 100 sheets");
}

TEST_F(PaperFormatTest, TheAdjustmentGroupAndTheFormatIconsFollowTheirSettings) {
  constexpr LONG kGroup[] = {2781, 2782, 2785, 2784, 2771, 2772};
  SettingsSet* set = sheet_->current;
  ASSERT_TRUE(test_SetTypedNumber(set->devmode, set->printerData, 459, 1));
  open();
  if (HasFatalFailure()) return;
  struct Case {
    long adjusted;  // 459
    long format;    // 382
    long bits;      // 437
    std::vector<DWORD> first;   // the icon 1645 draws (none: empty)
    std::vector<DWORD> second;  // that of 1646
  };
  const Case cases[] = {
      {1, 0, 0, {893}, {891}}, {1, 1, 2, {1001}, {897}}, {0, 2, 1, {896}, {895}},
      {0, 3, 3, {1002}, {889}}, {1, 4, 0, {887}, {885}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + "/" + std::to_string(c.bits));
    ASSERT_TRUE(test_SetTypedNumber(set->devmode, set->printerData, 459, c.adjusted));
    ASSERT_TRUE(test_SetTypedNumber(set->devmode, set->printerData, 382, c.format));
    ASSERT_TRUE(test_SetTypedNumber(set->devmode, set->printerData, 437, c.bits));
    local_Activate(page_);
    for (LONG id : kGroup) {
      EXPECT_EQ(IsWindowVisible(item(id)) != FALSE, c.adjusted == 1) << id;
      EXPECT_EQ(IsWindowEnabled(item(id)) != FALSE, c.adjusted == 1) << id;
    }
    plat_DrawClear(item(1645));
    plat_DrawClear(item(1646));
    InvalidateRect(item(1645), nullptr, TRUE);
    InvalidateRect(item(1646), nullptr, TRUE);
    plat_PaintTree(page_);
    EXPECT_EQ(local_DrawnIcons(item(1645)), c.first);
    EXPECT_EQ(local_DrawnIcons(item(1646)), c.second);
  }
}
