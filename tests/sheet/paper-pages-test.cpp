// The paper pages over the sample model and the driver's own templates: the
// paper-options dialog shows its booklet groups by the booklet kind, the
// paper-format page its adjustment group and the icons of its format, and
// the margin page's edges their icons by orientation.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/margins.h"
#include "common/module.h"
#include "common/opt.h"
#include "common/units.h"
#include "ctl-edits.h"
#include "ctl-types.h"
#include "page-entries.h"
#include "pngw.h"
#include "sht.h"
#include "ui-utils.h"
#include "sheet-spy.h"
#include "script-steps.h"

namespace {

// PSN_SETACTIVE to a page, as its sheet sends it.
void local_Activate(HWND page) {
  PSHNOTIFY notify{};
  notify.hdr.hwndFrom = GetParent(page);
  notify.hdr.code = PSN_SETACTIVE;
  SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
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

// A top-level window that stands for a sheet's frame (owned by owner when
// given), with a surface the pictures are taken from.
HWND local_Frame(HWND owner, const char16_t* title, DWORD exStyle = 0) {
  return CreateWindowExW(exStyle, u"Static", title, (owner ? WS_POPUP : WS_OVERLAPPED) | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640, 520, owner,
                         nullptr, nullptr, nullptr);
}

// A picture of a page for a person to look at, beside the test program.
void local_Picture(HWND page, DWORD templateId) {
  const std::string folder = test_PictureFolder("sheets");
  std::filesystem::create_directories(folder);
  HWND top = page;
  while (GetParent(top) && (GetWindowLongW(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
  plat_PaintTree(top);
  std::string why;
  EXPECT_TRUE(pngw_WriteWindow(page, folder + "/" + std::to_string(templateId) + ".png", &why)) << why;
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

// A page's states released and its window destroyed, as its sheet does.
void local_Close(HWND* page, const PageEntry* entry, SHORT kind) {
  if (!*page) return;
  ControlContext context{};
  ctx_Init(&context, *page, nullptr, entry->pageIndex, WM_DESTROY, kind);
  ui_ReleaseControlStates(&context, entry->controls->records, entry->controls->count);
  DestroyWindow(*page);
  *page = nullptr;
}

class PaperOptionsTest : public SpySheetTest {
 protected:
  const PageEntry* pageEntry() const override { return &PageEntry16; }
  void TearDown() override {
    local_Close(&dialog_, &PageEntry16, UI_KIND_SUBDIALOG);
    SpySheetTest::TearDown();
  }
  void open() {
    dialog_ = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(PaperOptionsDialog.templateId), nullptr,
                                 PaperOptionsDialog.procedure, reinterpret_cast<LPARAM>(sheet_));
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
  }
  HWND item(LONG id) const { return GetDlgItem(dialog_, id); }
  // A refresh of the dialog after the settings of ids changed.
  void refresh(std::vector<WORD> ids) {
    ids.push_back(0);
    ControlContext context{};
    ASSERT_TRUE(ctx_Init(&context, dialog_, nullptr, 16, WM_UI_REFRESH, UI_KIND_SUBDIALOG));
    EXPECT_TRUE(ui_RefreshPage(&context, ids.data()));
    if (context.refreshIds) GlobalFree(context.refreshIds);
  }
  HWND dialog_ = nullptr;
};

// A kind-3 page opened on its own, as its sub-sheet opens it.
class PaperFormatTest : public SpySheetTest {
 protected:
  const PageEntry* pageEntry() const override { return &PageEntry29; }
  void TearDown() override {
    local_Close(&page_, pageEntry(), UI_KIND_SUBSHEET);
    if (frame_) DestroyWindow(frame_);
    page_ = nullptr;
    frame_ = nullptr;
    SpySheetTest::TearDown();
  }
  void open(int sheetPage = 1) {
    record_.dwSize = sizeof record_;
    record_.lParam = reinterpret_cast<LPARAM>(sheet_);
    const PageDescriptor& format = PaperSizeSheetPages[sheetPage];
    // A frame as a property sheet's, with its tab control.
    frame_ = local_Frame(nullptr, u"Paper Size", WS_EX_CONTROLPARENT);
    ASSERT_NE(frame_, nullptr);
    tabs_ = CreateWindowExW(0, u"SysTabControl32", u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 20, frame_, nullptr,
                            nullptr, nullptr);
    page_ = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(format.templateId), frame_,
                               format.procedure, reinterpret_cast<LPARAM>(&record_));
    ASSERT_NE(page_, nullptr);
    ShowWindow(page_, SW_SHOW);
  }
  HWND item(LONG id) const { return GetDlgItem(page_, id); }
  PROPSHEETPAGEW record_{};
  HWND frame_ = nullptr;  // stands for the sheet's frame
  HWND tabs_ = nullptr;
  HWND page_ = nullptr;
};

// The paper-size page, the first of the sheet.
class PaperSizePageTest : public PaperFormatTest {
 protected:
  const PageEntry* pageEntry() const override { return &PageEntry14; }
};

}  // namespace

TEST_F(PaperSizePageTest, ThePaperSizePageOpensOnItsTemplate) {
  open(0);
  if (HasFatalFailure()) return;
  local_Activate(page_);
  local_Picture(page_, PaperSizeSheetPages[0].templateId);
  // Its paper list shows the paper sizes of the model.
  EXPECT_GT(SendDlgItemMessageW(page_, 1006, CB_GETCOUNT, 0, 0), 0);
  // A left-to-right module leaves the frame as it is.
  EXPECT_EQ(GetWindowLongW(frame_, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
}

TEST_F(PaperSizePageTest, ARightToLeftModuleMirrorsTheSheetAtThePaperSizePage) {
  useModule(u"sheet-rtlmod.rsb");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(ui_IsRtlResource());
  struct Case {
    int sheetPage;
    bool mirrored;
  };
  // Only the first page of the sheet lays it out.
  for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}}) {
    SCOPED_TRACE(c.sheetPage);
    open(c.sheetPage);
    if (HasFatalFailure()) return;
    EXPECT_EQ((GetWindowLongW(frame_, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, c.mirrored);
    EXPECT_EQ((GetWindowLongW(tabs_, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, c.mirrored);
    local_Close(&page_, pageEntry(), UI_KIND_SUBSHEET);
    DestroyWindow(frame_);
    frame_ = tabs_ = nullptr;
  }
}

TEST_F(PaperOptionsTest, BookletControlsFollowTheBookletKind) {
  constexpr LONG kTitle = 1519;
  constexpr LONG kSecondGroup[] = {1498, 1504, 1531, 1508, 1503, 1777};
  SettingsSet* set = sheet_->current;
  ASSERT_TRUE(test_SetTypedNumber(set->devmode, set->printerData, 321, 0));
  ASSERT_TRUE(test_SetTypedNumber(set->devmode, set->printerData, 5158, 3));
  open();
  if (HasFatalFailure()) return;
  local_Picture(dialog_, PaperOptionsDialog.templateId);
  // The model has the settings of 1503 and 1777, which would show them.
  for (LONG id : {1503, 1777}) {
    const ControlRecord* record = ui_FindPageControl(dialog_, 16, id);
    ASSERT_NE(record, nullptr) << id;
    EXPECT_NE(ui_GetCurrentOptionList(dialog_, record), nullptr) << id;
    SHORT shown = -1;
    LONG reason = 0;
    ASSERT_TRUE(ui_GetControlDisplayState(dialog_, record, &shown, &reason)) << id;
    EXPECT_EQ(shown, UI_STATE_SHOWN) << id;
  }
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
    // The activation, and then a refresh of the settings that 1503 and
    // 1777 show (whose display state is "shown"), leave the group's rule
    // standing.
    for (bool refreshed : {false, true}) {
      SCOPED_TRACE(refreshed ? "refreshed" : "activated");
      if (refreshed) {
        refresh({323, 1328});
      } else {
        local_Activate(dialog_);
      }
      EXPECT_EQ(IsWindowVisible(item(kTitle)) != FALSE, c.title);
      EXPECT_EQ(IsWindowEnabled(item(kTitle)) != FALSE, c.title);
      for (LONG id : kSecondGroup) {
        EXPECT_EQ(IsWindowVisible(item(id)) != FALSE, c.second) << id;
        EXPECT_EQ(IsWindowEnabled(item(id)) != FALSE, c.second) << id;
      }
      EXPECT_EQ(local_Text(item(kTitle)), c.titleText);
    }
  }
  EXPECT_FALSE(local_String(438).empty());
  EXPECT_NE(local_String(438), local_String(439));
  // The repeat text of the second group: the n sheets of each sub-booklet
  // and the 4 x n pages they hold.
  ASSERT_TRUE(test_SetTypedNumber(set->devmode, set->printerData, 321, 2));
  local_Activate(dialog_);
  EXPECT_EQ(local_Text(item(1777)), u"3 sheets, 12 pages");
  ASSERT_TRUE(test_SetTypedNumber(set->devmode, set->printerData, 5158, 25));
  ASSERT_TRUE(test_SetTypedNumber(set->devmode, set->printerData, 321, 2));
  local_Activate(dialog_);
  EXPECT_EQ(local_Text(item(1777)), u"25 sheets, 100 pages");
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

// What a person does on the page: the adjustment buttons switch the group,
// the format list changes the icons; a value past the format's options
// draws none. Every control shows a value of the model.
TEST_F(PaperFormatTest, TheButtonsAndTheFormatListDriveTheGroupAndTheIcons) {
  constexpr LONG kGroup[] = {2781, 2782, 2785, 2784, 2771, 2772};
  SettingsSet* set = sheet_->current;
  ASSERT_TRUE(test_SetTypedNumber(set->devmode, set->printerData, 437, 0));
  open();
  if (HasFatalFailure()) return;
  local_Activate(page_);
  local_Picture(page_, PaperSizeSheetPages[1].templateId);
  auto icons = [&]() {
    std::vector<DWORD> drawn;
    for (LONG id : {1645, 1646}) {
      plat_DrawClear(item(id));
      InvalidateRect(item(id), nullptr, TRUE);
    }
    plat_PaintTree(page_);
    for (LONG id : {1645, 1646}) {
      const std::vector<DWORD> one = local_DrawnIcons(item(id));
      drawn.insert(drawn.end(), one.begin(), one.end());
    }
    return drawn;
  };
  // The model's defaults: the standard position, centred.
  EXPECT_EQ(numberOf(set, 459), 0);
  EXPECT_EQ(IsDlgButtonChecked(page_, 2787), static_cast<UINT>(BST_CHECKED));
  for (LONG id : kGroup) EXPECT_FALSE(IsWindowVisible(item(id))) << id;
  PlatControlState list{};
  ASSERT_TRUE(plat_ReadControl(item(1648), &list));
  EXPECT_EQ(list.count, 5);
  EXPECT_EQ(list.selection, 0);
  EXPECT_EQ(icons(), (std::vector<DWORD>{893, 891}));
  for (LONG edit : {2774, 2778}) {
    PlatControlState state{};
    ASSERT_TRUE(plat_ReadControl(item(edit), &state));
    EXPECT_EQ(std::u16string(state.text), u"0.0") << edit;
  }
  for (LONG range : {2773, 2777}) EXPECT_FALSE(local_Text(item(range)).empty()) << range;

  EXPECT_TRUE(plat_Click(item(2786)));
  EXPECT_EQ(numberOf(set, 459), 1);
  for (LONG id : kGroup) {
    EXPECT_TRUE(IsWindowVisible(item(id))) << id;
    EXPECT_TRUE(IsWindowEnabled(item(id))) << id;
  }
  EXPECT_TRUE(plat_Click(item(2787)));
  EXPECT_EQ(numberOf(set, 459), 0);
  for (LONG id : kGroup) EXPECT_FALSE(IsWindowVisible(item(id))) << id;

  EXPECT_TRUE(plat_ChooseIndex(item(1648), 3, FALSE));
  EXPECT_EQ(numberOf(set, 382), 3);
  EXPECT_EQ(icons(), (std::vector<DWORD>{890, 888}));
  // A value past the format's options gives no icon: the icons keep theirs,
  // and a page opened on it draws none.
  ASSERT_TRUE(test_SetTypedNumber(set->devmode, set->printerData, 382, 5));
  local_Activate(page_);
  EXPECT_EQ(icons(), (std::vector<DWORD>{890, 888}));
  local_Close(&page_, pageEntry(), UI_KIND_SUBSHEET);
  DestroyWindow(frame_);
  frame_ = nullptr;
  open();
  if (HasFatalFailure()) return;
  local_Activate(page_);
  EXPECT_EQ(icons(), (std::vector<DWORD>{}));
}

// The paper-size page shows the model's gutters and their limits.
TEST_F(PaperSizePageTest, TheGutterEditsShowTheModelsValues) {
  SettingsSet* set = sheet_->current;
  ASSERT_TRUE(test_SetTypedNumber(set->devmode, set->printerData, 268, 120));
  open(0);
  if (HasFatalFailure()) return;
  local_Activate(page_);
  EXPECT_EQ(local_Text(item(1204)), u"12");
  EXPECT_EQ(local_Text(item(1010)), u"0");
  for (LONG range : {1202, 1203}) EXPECT_FALSE(local_Text(item(range)).empty()) << range;
  // A step of an up-down is one millimetre as shown.
  EXPECT_TRUE(plat_Spin(item(1029), 1));
  EXPECT_EQ(numberOf(set, 268), 130);
  EXPECT_EQ(local_Text(item(1204)), u"13");
  EXPECT_EQ(IsDlgButtonChecked(page_, 1201), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_TRUE(plat_Click(item(1201)));
  EXPECT_EQ(numberOf(set, 1283), 1);
}

namespace {

constexpr WORD kA4 = 9;
constexpr WORD kLetter = 1;
constexpr WORD kA5 = 11;
constexpr const char16_t* kStoreKey = u"Software\\Orim\\Orim Printer Driver Data\\";

// The paper-margin page under a frame owned by a window of its own, as a
// sub-sheet page is; the frame's title tells the host class.
class MarginPageTest : public SpySheetTest {
 protected:
  const PageEntry* pageEntry() const override { return &PageEntry28; }
  void TearDown() override {
    close();
    SpySheetTest::TearDown();
  }
  // The settings of a paper with user margins, before each opening (the
  // reset of a page restores the settings it found).
  void prepare(long orientation, long userMargins) {
    set(8, kA4);
    set(7, orientation);
    set(387, userMargins);
    set(463, 0);
  }
  void open(const char16_t* title) {
    owner_ = local_Frame(nullptr, u"Owner");
    frame_ = local_Frame(owner_, title);
    ASSERT_NE(frame_, nullptr);
    record_.dwSize = sizeof record_;
    record_.lParam = reinterpret_cast<LPARAM>(sheet_);
    page_ = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(PaperSizeSheetPages[2].templateId), frame_,
                               PaperSizeSheetPages[2].procedure, reinterpret_cast<LPARAM>(&record_));
    ASSERT_NE(page_, nullptr);
    ShowWindow(page_, SW_SHOW);
    local_Activate(page_);
  }
  void close() {
    if (page_ && state_.marginWork) reset();
    local_Close(&page_, &PageEntry28, UI_KIND_SUBSHEET);
    if (frame_) DestroyWindow(frame_);
    if (owner_) DestroyWindow(owner_);
    page_ = frame_ = owner_ = nullptr;
  }
  INT_PTR notify(UINT code) {
    PSHNOTIFY notify{};
    notify.hdr.hwndFrom = frame_;
    notify.hdr.code = code;
    return PaperSizeSheetPages[2].procedure(page_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
  }
  INT_PTR apply() { return notify(PSN_APPLY); }
  void reset() { notify(PSN_RESET); }
  void set(DDMID id, long value) {
    ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, id, value));
  }
  // The four margin settings in the order 1825, 1826, 1827, 1828.
  std::vector<long> shown() {
    return {numberOf(sheet_->current, 1825), numberOf(sheet_->current, 1826), numberOf(sheet_->current, 1827),
            numberOf(sheet_->current, 1828)};
  }
  // The texts of their edits, in the same order.
  std::vector<std::u16string> texts() {
    std::vector<std::u16string> out;
    for (LONG edit : {1666, 1681, 1676, 1686}) out.push_back(local_Text(GetDlgItem(page_, edit)));
    return out;
  }
  bool readOnly(LONG id) { return (GetWindowLongW(GetDlgItem(page_, id), GWL_STYLE) & ES_READONLY) != 0; }
  void storeArray(std::initializer_list<std::pair<WORD, MarginRect>> entries) {
    PaperMarginList* list = mrg_LoadMarginArray(printer_);
    ASSERT_NE(list, nullptr);
    for (const auto& [code, margin] : entries) ASSERT_EQ(mrg_SetMargin(list, code, &margin), MRG_OK);
    ASSERT_EQ(mrg_SaveMarginArray(printer_, list), MRG_OK);
    mrg_FreeMarginArray(list);
  }
  // The stored rectangle of a paper in the printer's array ({-1..} none).
  static std::vector<long> values(const MarginRect& r) { return {r.m1, r.m2, r.m3, r.m4}; }
  std::vector<long> arrayMargin(WORD code) {
    MarginRect out{-1, -1, -1, -1};
    PaperMarginList* list = mrg_LoadMarginArray(printer_);
    if (list) mrg_FindMargin(list, code, &out);
    mrg_FreeMarginArray(list);
    return values(out);
  }
  std::vector<long> userMargin(WORD code) {
    MarginRect out{-1, -1, -1, -1};
    mrg_ReadUserMargin(printer_, session_, kStoreKey, code, &out);
    return values(out);
  }

  PROPSHEETPAGEW record_{};
  HWND owner_ = nullptr;
  HWND frame_ = nullptr;
  HWND page_ = nullptr;
};


}  // namespace

TEST_F(MarginPageTest, TheEditsShowThePapersMarginsByOrientation) {
  // Stored order: top, bottom, left, right.
  storeArray({{kA4, {10, 20, 30, 40}}});
  struct Case {
    long orientation;
    std::vector<long> shown;  // 1825, 1826, 1827, 1828
    std::vector<DWORD> edges;  // the icons of 1661-1664
    std::vector<std::u16string> texts;  // the edits, in millimetres
  };
  // Portrait: left, right, top, bottom; landscape: the page turned.
  const Case cases[] = {{1, {30, 40, 10, 20}, {876, 882, 884, 880}, {u"3.0", u"4.0", u"1.0", u"2.0"}},
                        {2, {20, 10, 30, 40}, {900, 881, 883, 879}, {u"2.0", u"1.0", u"3.0", u"4.0"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    prepare(c.orientation, 1);
    open(u"Synthetic");
    if (HasFatalFailure()) return;
    ASSERT_NE(state_.marginWork, nullptr);
    if (c.orientation == 1) local_Picture(page_, PaperSizeSheetPages[2].templateId);
    EXPECT_EQ(numberOf(sheet_->current, 1824), kA4);
    EXPECT_EQ(SendDlgItemMessageW(page_, 1361, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(texts(), c.texts);
    for (LONG edit : {1666, 1681, 1676, 1686}) EXPECT_FALSE(readOnly(edit)) << edit;
    for (LONG spin : {1667, 1677, 1682, 1687}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page_, spin))) << spin;
    std::vector<DWORD> edges;
    for (LONG icon = 1661; icon <= 1664; ++icon) {
      plat_DrawClear(GetDlgItem(page_, icon));
      InvalidateRect(GetDlgItem(page_, icon), nullptr, TRUE);
    }
    plat_PaintTree(page_);
    for (LONG icon = 1661; icon <= 1664; ++icon) {
      std::vector<DWORD> drawn = local_DrawnIcons(GetDlgItem(page_, icon));
      edges.push_back(drawn.size() == 1 ? drawn[0] : 0);
    }
    EXPECT_EQ(edges, c.edges);
    close();
  }
  // User margins off: the model's margins, or 0 with 383; read-only.
  prepare(1, 0);
  set(383, 0);
  open(u"Synthetic");
  if (HasFatalFailure()) return;
  EXPECT_EQ(shown(), (std::vector<long>{42, 42, 42, 42}));
  for (LONG edit : {1666, 1681, 1676, 1686}) EXPECT_TRUE(readOnly(edit)) << edit;
  for (LONG spin : {1667, 1677, 1682, 1687}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_, spin))) << spin;
  set(383, 1);
  local_Activate(page_);
  EXPECT_EQ(shown(), (std::vector<long>{0, 0, 0, 0}));
  close();

  // A5's model margins differ on every edge: left 30, top 50, right 70,
  // bottom 90.
  const Case model[] = {{1, {30, 70, 50, 90}, {}, {u"3.0", u"7.0", u"5.0", u"9.0"}},
                        {2, {90, 50, 30, 70}, {}, {u"9.0", u"5.0", u"3.0", u"7.0"}}};
  for (const Case& c : model) {
    SCOPED_TRACE(c.orientation);
    prepare(c.orientation, 0);
    set(8, kA5);
    set(383, 0);
    open(u"Synthetic");
    if (HasFatalFailure()) return;
    EXPECT_EQ(numberOf(sheet_->current, 1824), kA5);
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(texts(), c.texts);
    for (LONG edit : {1666, 1681, 1676, 1686}) EXPECT_TRUE(readOnly(edit)) << edit;
    close();
  }

  // Margins last stored per user (463): the user's own margin of the paper
  // shows, before the printer's; without 463 the printer's list counts.
  const MarginRect user{110, 120, 130, 140};
  ASSERT_EQ(mrg_WriteUserMargin(printer_, session_, kStoreKey, kA4, &user), MRG_OK);
  struct Store {
    long perUser;
    std::vector<long> shown;
    std::vector<std::u16string> texts;
  };
  const Store stores[] = {{1, {130, 140, 110, 120}, {u"13.0", u"14.0", u"11.0", u"12.0"}},
                          {0, {30, 40, 10, 20}, {u"3.0", u"4.0", u"1.0", u"2.0"}}};
  for (const Store& c : stores) {
    SCOPED_TRACE(c.perUser);
    prepare(1, 1);
    set(463, c.perUser);
    open(u"Synthetic");
    if (HasFatalFailure()) return;
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(texts(), c.texts);
    close();
  }
}

TEST_F(MarginPageTest, ApplyStoresInThePrinterOrPerUser) {
  storeArray({{kA4, {10, 20, 30, 40}}});
  prepare(1, 1);
  // Another host: the printer's array, kept as it was, and 463 stays 0.
  state_.sheetMode = UI_SHEET_DOCUMENT;
  open(u"Orim Sheet Printing Preferences");
  if (HasFatalFailure()) return;
  EXPECT_EQ(apply(), 0);
  EXPECT_EQ(state_.marginWork, nullptr);
  EXPECT_EQ(arrayMargin(kA4), (std::vector<long>{10, 20, 30, 40}));
  EXPECT_EQ(arrayMargin(kLetter), (std::vector<long>{46, 46, 46, 46}));
  EXPECT_EQ(numberOf(sheet_->current, 463), 0);
  EXPECT_EQ(userMargin(kA4), (std::vector<long>{-1, -1, -1, -1}));
  close();

  // The printer folder's Printing Preferences: per user, and 463 becomes 1.
  state_.sheetMode = UI_SHEET_USER_DEFAULT;
  prepare(1, 1);
  open(u"Orim Sheet Printing Preferences");
  if (HasFatalFailure()) return;
  EXPECT_EQ(apply(), 0);
  EXPECT_EQ(userMargin(kA4), (std::vector<long>{10, 20, 30, 40}));
  EXPECT_EQ(userMargin(kLetter), (std::vector<long>{46, 46, 46, 46}));
  EXPECT_EQ(numberOf(sheet_->current, 463), 1);
  close();

  // Restore, then Apply: the stored margins go first. The model's default
  // turns own margins off, so nothing follows them.
  state_.sheetMode = UI_SHEET_DOCUMENT;
  prepare(1, 1);
  open(u"Synthetic");
  if (HasFatalFailure()) return;
  SendMessageW(page_, WM_COMMAND, MAKEWPARAM(1090, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page_, 1090)));
  EXPECT_EQ(numberOf(sheet_->current, 387), 0);
  EXPECT_EQ(apply(), 0);
  EXPECT_EQ(arrayMargin(kA4), (std::vector<long>{-1, -1, -1, -1}));
  close();
  // With own margins switched on again the defaults follow for every paper.
  storeArray({{kA4, {10, 20, 30, 40}}});
  prepare(1, 1);
  open(u"Synthetic");
  if (HasFatalFailure()) return;
  SendMessageW(page_, WM_COMMAND, MAKEWPARAM(1090, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page_, 1090)));
  EXPECT_TRUE(plat_Click(GetDlgItem(page_, 1658)));
  EXPECT_EQ(numberOf(sheet_->current, 387), 1);
  EXPECT_FALSE(readOnly(1666));
  EXPECT_EQ(shown(), (std::vector<long>{46, 46, 46, 46}));
  EXPECT_EQ(apply(), 0);
  EXPECT_EQ(arrayMargin(kA4), (std::vector<long>{46, 46, 46, 46}));
  EXPECT_EQ(arrayMargin(kLetter), (std::vector<long>{46, 46, 46, 46}));
}

TEST_F(MarginPageTest, AFailedStoreFailsApply) {
  storeArray({{kA4, {10, 20, 30, 40}}});
  prepare(1, 1);
  // Per user: the second paper's write fails; the first stays written.
  state_.sheetMode = UI_SHEET_USER_DEFAULT;
  open(u"Orim Sheet Printing Preferences");
  if (HasFatalFailure()) return;
  plat_RegistryFail(PLAT_REG_FAIL_WRITE, 2);
  EXPECT_EQ(apply(), 1);
  plat_RegistryFail(PLAT_REG_FAIL_WRITE, 0);
  EXPECT_NE(state_.marginWork, nullptr);
  EXPECT_EQ(userMargin(kA4), (std::vector<long>{10, 20, 30, 40}));
  EXPECT_EQ(userMargin(kLetter), (std::vector<long>{-1, -1, -1, -1}));
  EXPECT_EQ(numberOf(sheet_->current, 463), 0);
  close();

  // The printer's array, saved once: unchanged when the save cannot begin.
  state_.sheetMode = UI_SHEET_DOCUMENT;
  prepare(1, 1);
  open(u"Synthetic");
  if (HasFatalFailure()) return;
  const std::vector<std::string> before = sht_PrinterData(kSheetPrinter);
  plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_DELETE, 1);
  EXPECT_EQ(apply(), 1);
  plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_DELETE, 0);
  EXPECT_NE(state_.marginWork, nullptr);
  EXPECT_EQ(sht_PrinterData(kSheetPrinter), before);
  EXPECT_EQ(arrayMargin(kA4), (std::vector<long>{10, 20, 30, 40}));
  // A write that fails half way leaves the array reading as missing, never
  // as a mix of old and new entries.
  plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_WRITE, 1);
  EXPECT_EQ(apply(), 1);
  plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_WRITE, 0);
  EXPECT_EQ(arrayMargin(kA4), (std::vector<long>{-1, -1, -1, -1}));
}

namespace {

// The paper page under a frame of its own, as the document sheet shows it.
class PaperPageTest : public SpySheetTest {
 protected:
  const PageEntry* pageEntry() const override { return &PageEntry1; }
  void TearDown() override {
    local_Close(&page_, &PageEntry1, UI_KIND_PAGE);
    if (frame_) DestroyWindow(frame_);
    page_ = frame_ = nullptr;
    SpySheetTest::TearDown();
  }
  void open() {
    if (!frame_) frame_ = local_Frame(nullptr, u"Document Properties");
    ASSERT_NE(frame_, nullptr);
    record_.dwSize = sizeof record_;
    record_.lParam = reinterpret_cast<LPARAM>(sheet_);
    page_ = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(PageEntry1.descriptor->templateId), frame_,
                               PageEntry1.descriptor->procedure, reinterpret_cast<LPARAM>(&record_));
    ASSERT_NE(page_, nullptr);
    ShowWindow(page_, SW_SHOW);
    local_Activate(page_);
  }
  // A refresh of the page after the settings of ids changed.
  void refresh(std::vector<WORD> ids) {
    ids.push_back(0);
    ControlContext context{};
    ASSERT_TRUE(ctx_Init(&context, page_, frame_, 1, WM_UI_REFRESH, UI_KIND_PAGE));
    EXPECT_TRUE(ui_RefreshPage(&context, ids.data()));
    if (context.refreshIds) GlobalFree(context.refreshIds);
  }
  // The WM_COMMAND messages posted to the page, taken from its queue.
  std::vector<MSG> postedCommands() {
    std::vector<MSG> taken;
    MSG message{};
    while (PeekMessageW(&message, page_, WM_COMMAND, WM_COMMAND, PM_REMOVE)) taken.push_back(message);
    return taken;
  }
  void set(DDMID id, long value) {
    ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, id, value));
  }

  PROPSHEETPAGEW record_{};
  HWND frame_ = nullptr;
  HWND page_ = nullptr;
};

}  // namespace

TEST_F(PaperPageTest, ManualZoomStartsAtOneHundredWithTheFocusOnTheZoom) {
  open();
  if (HasFatalFailure()) return;
  local_Picture(page_, PageEntry1.descriptor->templateId);
  set(1281, 1);
  set(263, 150);
  // Another change leaves a manual zoom as it is.
  refresh({334});
  EXPECT_EQ(numberOf(sheet_->current, 263), 150);
  refresh({1281});
  EXPECT_EQ(numberOf(sheet_->current, 263), 100);
  EXPECT_EQ(GetFocus(), GetDlgItem(page_, 1010));
}

TEST_F(PaperPageTest, AJobKindChangeOpensItsDetailsOnlyWithTheFeature) {
  open();
  if (HasFatalFailure()) return;
  postedCommands();
  set(334, 2);
  refresh({334});
  EXPECT_TRUE(postedCommands().empty());
  state_.featureWords[0] |= 0x10000000;
  refresh({16});
  EXPECT_TRUE(postedCommands().empty());
  refresh({334});
  std::vector<MSG> posted = postedCommands();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(LOWORD(posted[0].wParam), 3833);
  EXPECT_EQ(HIWORD(posted[0].wParam), BN_CLICKED);
  EXPECT_EQ(reinterpret_cast<HWND>(posted[0].lParam), GetDlgItem(page_, 3833));
}

TEST_F(MarginPageTest, ATypedMarginIsTakenOrRefusedWithTheRange) {
  storeArray({{kA4, {10, 20, 30, 40}}});
  prepare(1, 1);
  open(u"Synthetic");
  if (HasFatalFailure()) return;
  HWND left = GetDlgItem(page_, 1666);
  auto leave = [&](const char16_t* text) {
    SetWindowTextW(left, text);
    SendMessageW(page_, WM_COMMAND, MAKEWPARAM(1666, EN_KILLFOCUS), reinterpret_cast<LPARAM>(left));
  };
  // The model's margins range from 0 to 50 mm: a margin inside it, its
  // limits included, is the paper's.
  struct Taken {
    SHORT unit;
    const char16_t* typed;
    long stored;  // tenths of a millimetre
  };
  const Taken taken[] = {{0, u"12.5", 125}, {0, u"0.0", 0}, {0, u"50.0", 500}, {1, u"1.00", 254}};
  for (const Taken& t : taken) {
    SCOPED_TRACE(test_Ascii(t.typed));
    ui_SetUnit(&state_, t.unit);
    leave(t.typed);
    EXPECT_EQ(plat_ModalCount(), 0u);
    EXPECT_EQ(numberOf(sheet_->current, 1825), t.stored);
    plat_ModalClear();
  }
  ui_SetUnit(&state_, 0);
  leave(u"12.5");
  // Outside it: the range message names the margin and both limits in the
  // sheet's unit, inches with two decimals; the edit shows the margin kept.
  struct Refused {
    SHORT unit;
    const char16_t* typed;
    const char16_t* message;
    const char16_t* shown;
  };
  const Refused refused[] = {
      {0, u"50.1", u"Left Margin must be a value from 0.0 to 50.0.", u"12.5"},
      {0, u"120.0", u"Left Margin must be a value from 0.0 to 50.0.", u"12.5"},
      {1, u"1.98", u"Left Margin must be a value from 0.00 to 1.97.", u"0.49"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(test_Ascii(c.typed));
    ui_SetUnit(&state_, c.unit);
    plat_ModalClear();
    plat_ScriptBegin();
    ASSERT_TRUE(test_ScriptAnswer(PLAT_MODAL_MESSAGEBOX, IDOK));
    leave(c.typed);
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    ASSERT_EQ(plat_ModalCount(), 1u);
    PlatModalRecord shown{};
    ASSERT_TRUE(plat_ModalGet(0, &shown));
    EXPECT_EQ(std::u16string(shown.text), c.message) << test_Ascii(shown.text);
    EXPECT_EQ(std::u16string(shown.caption), local_String(265));
    EXPECT_EQ(local_Text(left), c.shown);
    EXPECT_EQ(GetFocus(), left);
    EXPECT_EQ(numberOf(sheet_->current, 1825), 125);
  }
  // The paper's entry kept the last margin taken: Apply stores it (stored
  // order top, bottom, left, right).
  EXPECT_EQ(apply(), 0);
  EXPECT_EQ(arrayMargin(kA4), (std::vector<long>{10, 20, 125, 40}));
}

TEST_F(PaperPageTest, RestoreAlsoResetsTheSettingsThatGoWithTheDefaults) {
  open();
  if (HasFatalFailure()) return;
  const ControlRecord* restore = ui_FindPageControl(page_, 1, 1090);
  ASSERT_NE(restore, nullptr);
  ASSERT_NE(restore->handler, nullptr);
  // With runAction the button's own restore runs first and sets the action
  // result; without it (no button parameters) the result stands as given.
  auto click = [&](LONG actionResult, bool withSettings, bool runAction = true) {
    ControlContext context{};
    ctx_Init(&context, page_, frame_, 1, WM_COMMAND, UI_KIND_PAGE);
    ctx_SetActionResult(&context, actionResult);
    if (!withSettings) context.devmode = nullptr;
    return restore->handler(&context, WM_COMMAND, MAKEWPARAM(1090, BN_CLICKED), 0, restore,
                            runAction ? restore->extra : nullptr);
  };
  struct Case {
    long overlay, overlayPages, colour, fold, mode;  // 271, 350, 270, 345, 438 before
    long pagesAfter, foldAfter, modeAfter;
  };
  const Case cases[] = {
      {0, 1, 2, 1, 1, 0, 0, 0},  // every rule applies
      // Colour mode is one of the page's own settings: its reset to colour
      // comes first, so a fold set under gray goes back too.
      {1, 1, 1, 1, 0, 1, 0, 0},
      {1, 1, 1, 0, 0, 1, 0, 0},  // none applies
      {1, 1, 0, 0, 1, 1, 0, 0},  // only the output mode differs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.overlay * 10000 + c.overlayPages * 1000 + c.colour * 100 + c.fold * 10 + c.mode);
    set(271, c.overlay);
    set(350, c.overlayPages);
    set(270, c.colour);
    set(345, c.fold);
    set(438, c.mode);
    EXPECT_EQ(click(1, true), 0);
    EXPECT_EQ(numberOf(sheet_->current, 350), c.pagesAfter);
    EXPECT_EQ(numberOf(sheet_->current, 345), c.foldAfter);
    EXPECT_EQ(numberOf(sheet_->current, 438), c.modeAfter);
  }
  // A declined restore resets nothing; settings that cannot be read answer 1.
  set(271, 0);
  set(350, 1);
  EXPECT_EQ(click(2, true, false), 0);
  EXPECT_EQ(numberOf(sheet_->current, 350), 1);
  EXPECT_EQ(click(1, false, false), 1);
  EXPECT_EQ(numberOf(sheet_->current, 350), 1);
}

TEST_F(PaperPageTest, RestoreDefaultsResetsThePaperSizeWithThePagesOtherSettings) {
  // A5 and four pages per sheet: both are settings of the page's own
  // records, so both go back to the model's defaults (one page, and the
  // paper the defaults gave for this machine's locale, not A5).
  const long defaultPaper = numberOf(sheet_->current, 8);
  ASSERT_NE(defaultPaper, 11);
  set(8, 11);
  set(295, 4);
  open();
  if (HasFatalFailure()) return;
  plat_ModalClear();
  SendMessageW(page_, WM_COMMAND, MAKEWPARAM(1090, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page_, 1090)));
  plat_Pump();
  EXPECT_EQ(numberOf(sheet_->current, 295), 1);
  EXPECT_EQ(numberOf(sheet_->current, 8), defaultPaper);
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(sheet_->current->devmode)->dmPaperSize, defaultPaper);
}

namespace {

// What the type default of a record was handed.
struct HandedOn {
  const ControlRecord* record = nullptr;
  const void* extra = nullptr;
  EditParams edit{};
  int calls = 0;
};
HandedOn g_handedOn;

LONG CALLBACK local_SpyDefault(ControlContext*, UINT, WPARAM, LPARAM, const ControlRecord* record, const void* extra) {
  g_handedOn.record = record;
  g_handedOn.extra = extra;
  if (record && record->controlId == 1011 && extra) g_handedOn.edit = *static_cast<const EditParams*>(extra);
  ++g_handedOn.calls;
  return 0;
}

}  // namespace

TEST_F(PaperPageTest, TheJobKindButtonRunsTheRecordOfTheCurrentJobKind) {
  open();
  if (HasFatalFailure()) return;
  const ControlRecord* button = ui_FindPageControl(page_, 1, 3833);
  ASSERT_NE(button, nullptr);
  const auto* alternatives = static_cast<const ControlRecord*>(button->extra);
  for (long kind = 0; kind <= 5; ++kind) {
    SCOPED_TRACE(kind);
    set(334, kind);
    g_handedOn = HandedOn{};
    ControlContext context{};
    ctx_Init(&context, page_, frame_, 1, WM_COMMAND, UI_KIND_PAGE);
    context.nextHandler = local_SpyDefault;
    EXPECT_EQ(button->handler(&context, WM_COMMAND, MAKEWPARAM(3833, BN_CLICKED), 0, button, button->extra), 0);
    if (kind > 4) {
      EXPECT_EQ(g_handedOn.calls, 0);
      continue;
    }
    ASSERT_EQ(g_handedOn.calls, 1);
    EXPECT_EQ(g_handedOn.record, &alternatives[kind]);
    EXPECT_EQ(g_handedOn.record->controlId, 3833);
    EXPECT_EQ(g_handedOn.record->accessKeyTextId, 9109);
    EXPECT_EQ(g_handedOn.extra, alternatives[kind].extra);
    if (kind == 0) {
      EXPECT_EQ(g_handedOn.extra, nullptr);
    } else {
      ASSERT_NE(g_handedOn.extra, nullptr);
      EXPECT_EQ(static_cast<const ButtonParams*>(g_handedOn.extra)->action, CTL_ACTION_SUBDIALOG);
    }
  }
}

TEST_F(PaperPageTest, TheCopiesEditGetsThisSheetsLimitInACopy) {
  open();
  if (HasFatalFailure()) return;
  const ControlRecord* copies = ui_FindPageControl(page_, 1, 1011);
  ASSERT_NE(copies, nullptr);
  // Another sheet's limit does not reach this one's edit.
  state_.copiesMaxLength = 0;
  g_handedOn = HandedOn{};
  ControlContext context{};
  ctx_Init(&context, page_, frame_, 1, WM_NOTIFY, UI_KIND_PAGE);
  context.nextHandler = local_SpyDefault;
  PSHNOTIFY notify{};
  notify.hdr.code = PSN_SETACTIVE;
  copies->handler(&context, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify), copies, copies->extra);
  ASSERT_EQ(g_handedOn.calls, 1);
  EXPECT_NE(g_handedOn.extra, copies->extra);
  LONG minimum = 0;
  LONG maximum = 0;
  ASSERT_TRUE(ui_GetControlRange(&context, copies, &minimum, &maximum));
  DWORD digits = 0;
  for (LONG rest = maximum; rest > 0; rest /= 10) ++digits;
  EXPECT_EQ(g_handedOn.edit.maxLength, digits);
  EXPECT_EQ(g_handedOn.edit.flags, static_cast<const EditParams*>(copies->extra)->flags);
  // A sheet whose range allows one digit: its edit gets a limit of 1.
  state_.copiesMaxLength = 1;
  g_handedOn = HandedOn{};
  copies->handler(&context, WM_COMMAND, MAKEWPARAM(1011, EN_CHANGE), 0, copies, copies->extra);
  EXPECT_EQ(g_handedOn.edit.maxLength, 1u);
  if (context.refreshIds) GlobalFree(context.refreshIds);
}

namespace {

// A step of a modal's script that runs fn inside the modal on its window.
struct InsideStep {
  std::function<void(HWND)> fn;
};
void CALLBACK local_Inside(const PlatModalInfo* modal, void* data) { static_cast<InsideStep*>(data)->fn(modal->window); }

void local_Step(DWORD kind, DWORD templateId, InsideStep* inside) {
  ASSERT_TRUE(test_ScriptAction(kind, local_Inside, inside, templateId));
}

// Clicks button of page with inside run in the modal of that kind and
// template it opens.
void local_ClickWithStep(HWND page, LONG button, DWORD kind, DWORD templateId, InsideStep* inside) {
  plat_ModalClear();
  plat_ScriptBegin();
  local_Step(kind, templateId, inside);
  EXPECT_TRUE(plat_Click(GetDlgItem(page, button)));
  EXPECT_EQ(plat_ScriptRemaining(), 0u);
  plat_ScriptEnd();
}

PlatModalRecord local_Modal(DWORD i) {
  PlatModalRecord record{};
  plat_ModalGet(i, &record);
  return record;
}

}  // namespace

TEST_F(PaperPageTest, ThePaperSizeButtonOpensItsThreePagesInOrder) {
  open();
  if (HasFatalFailure()) return;
  // Each page told by a control only its template has.
  constexpr LONG kMarks[3] = {1201, 1648, 1658};
  std::vector<int> shown;
  InsideStep inside{[&shown, &kMarks](HWND frame) {
    for (int i = 0; i < 3; ++i) {
      SendMessageW(frame, PSM_SETCURSEL, static_cast<WPARAM>(i), 0);
      HWND current = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
      for (int k = 0; k < 3; ++k)
        if (current && GetDlgItem(current, kMarks[k])) shown.push_back(k);
      if (i == 0) local_Picture(current, 2590);
    }
    plat_Click(GetDlgItem(frame, IDCANCEL));
  }};
  local_ClickWithStep(page_, 1354, PLAT_MODAL_PROPSHEET, 0, &inside);
  ASSERT_EQ(plat_ModalCount(), 1u);
  const PlatModalRecord sheet = local_Modal(0);
  EXPECT_EQ(sheet.kind, static_cast<DWORD>(PLAT_MODAL_PROPSHEET));
  EXPECT_EQ(sheet.owner, page_);
  // The sheet has a caption of its own.
  EXPECT_EQ(std::u16string(sheet.caption), local_String(1816));
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(GetFocus(), GetDlgItem(page_, 1354));
}

// The sample model hides the button for a normal job (kind 0), which has
// no details: its command, as the keyboard would send it, opens nothing.
TEST_F(PaperPageTest, TheDetailsButtonOpensTheDialogOfTheJobKind) {
  open();
  if (HasFatalFailure()) return;
  struct Case {
    long kind;
    DWORD templateId;  // 0: nothing opens
  };
  const Case cases[] = {{0, 0}, {1, 533}, {2, 3340}, {3, 3400}, {4, 3377}, {5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    set(334, c.kind);
    refresh({334});
    HWND button = GetDlgItem(page_, 3833);
    EXPECT_EQ(IsWindowVisible(button) != FALSE, c.kind != 0);
    plat_ModalClear();
    plat_ScriptBegin();
    InsideStep inside{[](HWND dialog) { plat_Click(GetDlgItem(dialog, 1091)); }};
    if (c.templateId) local_Step(PLAT_MODAL_DIALOG, c.templateId, &inside);
    if (c.kind == 0)
      SendMessageW(page_, WM_COMMAND, MAKEWPARAM(3833, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    else
      EXPECT_TRUE(plat_Click(button));
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    ASSERT_EQ(plat_ModalCount(), c.templateId ? 1u : 0u);
    if (!c.templateId) continue;
    EXPECT_EQ(local_Modal(0).templateId, c.templateId);
    EXPECT_EQ(local_Modal(0).owner, page_);
  }
}

TEST_F(PaperPageTest, TheOptionsButtonOpensThePaperOptions) {
  open();
  if (HasFatalFailure()) return;
  set(321, 2);
  bool secondGroup = false;
  InsideStep inside{[&secondGroup](HWND dialog) {
    secondGroup = IsWindowVisible(GetDlgItem(dialog, 1777)) != FALSE;
    plat_Click(GetDlgItem(dialog, 1091));
  }};
  local_ClickWithStep(page_, 1352, PLAT_MODAL_DIALOG, PaperOptionsDialog.templateId, &inside);
  ASSERT_EQ(plat_ModalCount(), 1u);
  EXPECT_EQ(local_Modal(0).templateId, 529u);
  EXPECT_EQ(local_Modal(0).answer, CTL_ACTION_CANCEL);
  // The dialog ran on the page's settings: the second booklet group showed.
  EXPECT_TRUE(secondGroup);
}

namespace {

// The paper page in a table that also holds its sub-entries, as the
// sheet's page list makes it: OK of a sub-dialog runs over its records.
class PaperSheetTest : public PaperPageTest {
 protected:
  bool withSubEntries() const override { return true; }
};

}  // namespace

TEST_F(PaperSheetTest, OkOfThePaperOptionsStoresTheChoiceAndCloses) {
  open();
  if (HasFatalFailure()) return;
  set(321, 1);
  InsideStep inside{[](HWND dialog) {
    plat_Click(GetDlgItem(dialog, 1515));
    plat_Click(GetDlgItem(dialog, 1092));
  }};
  local_ClickWithStep(page_, 1352, PLAT_MODAL_DIALOG, PaperOptionsDialog.templateId, &inside);
  ASSERT_EQ(plat_ModalCount(), 1u);
  EXPECT_EQ(local_Modal(0).templateId, 529u);
  EXPECT_EQ(local_Modal(0).answer, CTL_ACTION_STORE_CLOSE);
  EXPECT_EQ(plat_MessageBoxCount(), 0);
  EXPECT_EQ(numberOf(sheet_->current, 321), 2);
}

namespace {

// The margin page over the control tests' model, whose
// top margin has three choices for the up-down to step through.
class MarginStepTest : public MarginPageTest {
 protected:
  void preparePrinter() override {
    std::error_code ec;
    std::filesystem::create_directories(rootPath("c/driver/controls"), ec);
    installDriverFile("sheet-models/controls/ORIMC5.DDD", "controls/ORIMC5.DDD");
    installDriverFile("sheet-models/controls/ORIMC5L.DDD", "controls/ORIMC5L.DDD");
    closePrinter();
    ASSERT_TRUE(openPrinter(u"Orim Margin Steps", "controls\\ORIMC5.DDD"));
  }
};

}  // namespace

TEST_F(MarginStepTest, UpDownStepsTheCheckRefusesSpringBack) {
  // Stored order top, bottom, left, right: A4 is 297 mm long, so a top
  // margin of 0.2 mm still fits beside the bottom one of 296.7 mm and one
  // of 0.3 mm does not.
  storeArray({{kA4, {1, 2967, 1, 1}}});
  prepare(1, 1);
  open(u"Synthetic");
  if (HasFatalFailure()) return;
  HWND spin = GetDlgItem(page_, 1677);  // the top margin, position 1
  ASSERT_NE(spin, nullptr);
  ASSERT_TRUE(IsWindowEnabled(spin));
  const long start = numberOf(sheet_->current, 1827);
  ASSERT_EQ(start, 1);
  struct Case {
    long after;
    bool fitMessage;
  };
  const Case cases[] = {{start + 1, false}, {start + 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    plat_ModalClear();
    plat_ScriptBegin();
    if (c.fitMessage) {
      ASSERT_TRUE(test_ScriptAnswer(PLAT_MODAL_MESSAGEBOX, IDOK));
    }
    ASSERT_TRUE(plat_Spin(spin, 1));
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    EXPECT_EQ(numberOf(sheet_->current, 1827), c.after);
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), c.after);
    ASSERT_EQ(plat_ModalCount(), c.fitMessage ? 1u : 0u);
    if (c.fitMessage) {
      PlatModalRecord shown{};
      ASSERT_TRUE(plat_ModalGet(0, &shown));
      EXPECT_EQ(std::u16string(shown.text), local_String(727));
      EXPECT_EQ(std::u16string(shown.caption), local_String(265));
    }
  }
  // The stepped margin is the paper's: Apply stores it.
  EXPECT_EQ(apply(), 0);
  EXPECT_EQ(arrayMargin(kA4)[0], start + 1);
}

TEST_F(MarginPageTest, AnEditAnUpDownStepsTakesNothingOnLosingTheFocus) {
  // Only the left margin is not 0.
  storeArray({{kA4, {0, 0, 40, 0}}});
  prepare(1, 1);
  open(u"Synthetic");
  if (HasFatalFailure()) return;
  HWND edit = GetDlgItem(page_, 1666);
  EditText* text = ctl_FindEditText(page_, 1666);
  ASSERT_NE(text, nullptr);
  const long before = numberOf(sheet_->current, 1825);
  ASSERT_NE(before, 0);
  auto leave = [&](const char16_t* typed) {
    SetWindowTextW(edit, typed);
    SendMessageW(page_, WM_COMMAND, MAKEWPARAM(1666, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit));
  };
  text->busy = 1;
  leave(u"2.5");
  EXPECT_EQ(numberOf(sheet_->current, 1825), before);
  text->busy = 0;
  leave(u"2.5");
  EXPECT_EQ(numberOf(sheet_->current, 1825), 25);
  // Leaving the page frees the edit's text state.
  EXPECT_EQ(notify(PSN_KILLACTIVE), 0);
  EXPECT_EQ(ctl_FindEditText(page_, 1666), nullptr);
}

TEST_F(PaperPageTest, ARightToLeftModuleMirrorsTheSheetAtThePaperPage) {
  useModule(u"sheet-rtlmod.rsb");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(ui_IsRtlResource());
  frame_ = local_Frame(nullptr, u"Document Properties", WS_EX_CONTROLPARENT);
  ASSERT_NE(frame_, nullptr);
  HWND tabs = CreateWindowExW(0, u"SysTabControl32", u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 20, frame_, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(tabs, nullptr);
  open();
  if (HasFatalFailure()) return;
  EXPECT_NE(GetWindowLongW(frame_, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
  EXPECT_NE(GetWindowLongW(tabs, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
  // The page made the sheet's picture tooltips at its initialisation.
  EXPECT_NE(ui_GetPictureTips(&state_), nullptr);
}

namespace {

// The paper page over a variant of the sample model, whose feature words
// the sheet's state takes from its database.
class PaperVariantTest : public PaperPageTest, public testing::WithParamInterface<const char*> {
 protected:
  void preparePrinter() override {
    if (*GetParam()) openModelVariant(GetParam());
  }
  void SetUp() override {
    PaperPageTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ui_LoadFeatureBits(&state_));
  }
};

}  // namespace

// With the model's feature 0x10000000 a job-kind change posts the details
// button's command, and the posted command opens the dialog of the new
// kind; without it nothing is posted.
TEST_P(PaperVariantTest, AJobKindChangeOpensItsDialogByTheModelsFeature) {
  const bool posts = std::string(GetParam()) == "postkind";
  open();
  if (HasFatalFailure()) return;
  postedCommands();
  set(334, 1);
  refresh({334});
  std::vector<MSG> posted = postedCommands();
  ASSERT_EQ(posted.size(), posts ? 1u : 0u);
  if (!posts) return;
  EXPECT_EQ(posted[0].wParam, MAKEWPARAM(3833, BN_CLICKED));
  plat_ModalClear();
  plat_ScriptBegin();
  InsideStep inside{[](HWND dialog) { plat_Click(GetDlgItem(dialog, 1091)); }};
  local_Step(PLAT_MODAL_DIALOG, 533, &inside);
  DispatchMessageW(&posted[0]);
  EXPECT_EQ(plat_ScriptRemaining(), 0u);
  plat_ScriptEnd();
  ASSERT_EQ(plat_ModalCount(), 1u);
  EXPECT_EQ(local_Modal(0).templateId, 533u);
  EXPECT_EQ(local_Modal(0).owner, page_);
}

INSTANTIATE_TEST_SUITE_P(Models, PaperVariantTest, testing::Values("", "postkind"));

// ------------------------------------------- lists and the sub-sheet's OK

namespace {

// The rows of a combo box, read back from the control.
std::vector<std::u16string> local_ComboRows(HWND combo) {
  std::vector<std::u16string> rows;
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    WCHAR text[200] = {};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    rows.push_back(text);
  }
  return rows;
}

// The row of a combo whose text begins with prefix, or empty.
std::u16string local_RowWith(HWND combo, const std::u16string& prefix) {
  for (const std::u16string& row : local_ComboRows(combo))
    if (row.rfind(prefix, 0) == 0) return row;
  return {};
}

}  // namespace

// The paper lists are made again at each activation: a custom size changed
// while the page was away shows in both paper combos when it comes back,
// and the sheet holds a list of each paper setting that is not the first.
TEST_F(PaperPageTest, ThePaperListsAreMadeAgainAtEachActivation) {
  open();
  if (HasFatalFailure()) return;
  HWND sizes = GetDlgItem(page_, 1006);
  const std::u16string before = local_RowWith(sizes, u"Custom Size 1");
  ASSERT_FALSE(before.empty()) << testing::PrintToString(local_ComboRows(sizes).size());
  const long width = numberOf(sheet_->current, CMN_ID_CUSTOM_WIDTH);
  ASSERT_GT(width, 0);
  set(CMN_ID_CUSTOM_WIDTH, width + 100);
  // Until the page is shown again the rows stay as they were made.
  refresh({7});
  EXPECT_EQ(local_RowWith(sizes, u"Custom Size 1"), before);
  local_Activate(page_);
  const std::u16string after = local_RowWith(sizes, u"Custom Size 1");
  EXPECT_FALSE(after.empty());
  EXPECT_NE(after, before);
  // The sheet's list of the paper size is the new one.
  OptionList* list = ui_FindSheetOptionList(page_, 8);
  ASSERT_NE(list, nullptr);
  bool found = false;
  for (LONG i = 0; i < opt_GetCount(list); ++i) {
    const WCHAR* text = opt_GetItemText(list, i);
    if (text && std::u16string(text) == after) found = true;
  }
  EXPECT_TRUE(found) << test_Ascii(after);
}

namespace {

// The margin page is the paper-size sheet's current page.
bool local_OnMarginPage(HWND sheet) {
  HWND current = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  return current && GetDlgItem(current, 1658) && GetDlgItem(current, 1666);
}

// "<page> <code>=<answer>" of each notification of the frame logged since
// entry first (SETACTIVE -200, APPLY -202).
std::vector<std::string> local_SheetLog(HWND frame, DWORD first) {
  std::vector<std::string> lines;
  for (DWORD i = first; i < plat_PropSheetLogCount(); ++i) {
    PlatSheetLogEntry entry{};
    if (!plat_PropSheetLogGet(i, &entry) || entry.frame != frame || entry.message != WM_NOTIFY) continue;
    lines.push_back(std::to_string(entry.page) + " " + std::to_string(static_cast<int>(entry.code)) + "=" +
                    std::to_string(static_cast<long>(entry.answer)));
  }
  return lines;
}

// Four-byte values from the lowest byte, as hexadecimal text.
std::string local_Hex(std::initializer_list<unsigned> values) {
  std::string out;
  char pair[3] = {};
  for (unsigned value : values)
    for (int byte = 0; byte < 4; ++byte) {
      std::snprintf(pair, sizeof pair, "%02x", (value >> (8 * byte)) & 0xFFu);
      out += pair;
    }
  return out;
}

// The printer's data without its identity value, which any session may add.
std::vector<std::string> local_PrinterData() {
  std::vector<std::string> lines;
  for (const std::string& line : sht_PrinterData(kSheetPrinter))
    if (line.rfind("PRNID ", 0) != 0) lines.push_back(line);
  return lines;
}

}  // namespace

// A store that fails makes OK of the paper-size sheet refuse: the margin
// page's Apply answers 1, the sheet makes that page current again and stays
// open, the printer's data as it was. OK once the store works closes it
// and stores where the window keeps the margins.
TEST_F(PaperSheetTest, AFailedMarginStoreKeepsThePaperSizeSheetOnTheMarginPage) {
  constexpr WORD kA4Code = 9;
  struct Case {
    const char16_t* title;  // the document sheet's frame
    SHORT sheetMode;
    bool perUser;
  };
  const Case cases[] = {{u"Document Properties", UI_SHEET_DOCUMENT, false},
                        {u"Orim Sheet Printing Preferences", UI_SHEET_USER_DEFAULT, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.perUser ? "per user" : "printer");
    local_Close(&page_, &PageEntry1, UI_KIND_PAGE);
    if (frame_) DestroyWindow(frame_);
    HWND owner = local_Frame(nullptr, u"Printers");
    frame_ = local_Frame(owner, c.title);
    state_.sheetMode = c.sheetMode;
    set(8, kA4Code);
    set(7, 1);
    set(463, 0);
    set(387, 0);
    open();
    if (HasFatalFailure()) return;
    const std::vector<std::string> printerBefore = local_PrinterData();
    std::vector<std::string> printerAfterFailure, refused;
    bool onMargins = false;
    std::u16string shownLeft;
    InsideStep inside{[&](HWND sheet) {
      // Own margins on, a left margin typed, the focus moved on.
      SendMessageW(sheet, PSM_SETCURSEL, 2, 0);
      HWND margins = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      plat_Click(GetDlgItem(margins, 1658));
      plat_SetText(GetDlgItem(margins, 1666), u"12.0");
      SetFocus(GetDlgItem(margins, 1658));
      if (c.perUser) {
        plat_RegistryFail(PLAT_REG_FAIL_WRITE, 1);
      } else {
        plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_DELETE, 1);
      }
      const DWORD first = plat_PropSheetLogCount();
      plat_Click(GetDlgItem(sheet, IDOK));
      plat_RegistryFail(PLAT_REG_FAIL_WRITE, 0);
      plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_DELETE, 0);
      refused = local_SheetLog(sheet, first);
      printerAfterFailure = local_PrinterData();
      onMargins = local_OnMarginPage(sheet);
      HWND current = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      shownLeft = local_Text(GetDlgItem(current, 1666));
      plat_Click(GetDlgItem(sheet, IDOK));
    }};
    local_ClickWithStep(page_, 1354, PLAT_MODAL_PROPSHEET, 0, &inside);
    // The margin page let go, page 0's Apply went through, the margin
    // page's refused and the sheet showed that page again instead of closing.
    EXPECT_EQ(refused, (std::vector<std::string>{"2 -201=0", "0 -202=0", "2 -202=1", "2 -200=0"}));
    EXPECT_TRUE(onMargins);
    EXPECT_EQ(shownLeft, u"12.0");
    EXPECT_EQ(printerAfterFailure, printerBefore);
    ASSERT_EQ(plat_ModalCount(), 1u);
    EXPECT_EQ(local_Modal(0).answer, 1);
    // The second OK stored the margin where the window keeps it (store
    // order top, bottom, left, right).
    MarginRect stored{-1, -1, -1, -1};
    if (c.perUser) {
      EXPECT_EQ(mrg_ReadUserMargin(printer_, session_, kStoreKey, kA4Code, &stored), MRG_OK);
      EXPECT_EQ(local_PrinterData(), printerBefore);
    } else {
      PaperMarginList* list = mrg_LoadMarginArray(printer_);
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(mrg_FindMargin(list, kA4Code, &stored), MRG_OK);
      mrg_FreeMarginArray(list);
    }
    EXPECT_EQ(stored.m3, 120);
    EXPECT_EQ(numberOf(sheet_->current, 463), c.perUser ? 1 : 0);
    // The bytes: per paper its code, then top, bottom, left and right, each
    // four bytes from the lowest; the typed left margin is A4's third value,
    // the other edges and papers keep the model's 4.6 mm.
    const std::string a4 = local_Hex({kA4Code, 46, 46, 120, 46});
    const std::string others = local_Hex({1, 46, 46, 46, 46}) + local_Hex({11, 46, 46, 46, 46});
    if (c.perUser) {
      std::vector<std::string> margins;
      for (const std::string& line : sht_UserValues()) {
        const size_t at = line.find("\\Paper Margin\\");
        if (at != std::string::npos) margins.push_back(line.substr(at + 14));
      }
      EXPECT_EQ(margins, (std::vector<std::string>{"9 3 20 " + a4, "1 3 20 " + local_Hex({1, 46, 46, 46, 46}),
                                                   "11 3 20 " + local_Hex({11, 46, 46, 46, 46})}));
    } else {
      EXPECT_EQ(local_PrinterData(), (std::vector<std::string>{"PaperMarginArray1 REG_BINARY 60 " + a4 + others,
                                                               "PaperMarginArraySize REG_DWORD 4 3c000000"}));
    }
    local_Close(&page_, &PageEntry1, UI_KIND_PAGE);
    DestroyWindow(frame_);
    DestroyWindow(owner);
    frame_ = nullptr;
  }
}
