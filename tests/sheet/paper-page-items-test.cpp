// The paper page's zoom and copies edits over the sample model's items: the
// manual-zoom box, the zoom's checks when the edit loses the focus, the
// copies label, and the copies limit each sheet takes from its own model.
#include <filesystem>
#include <string>
#include <vector>

#include "common/defaults.h"
#include "common/module.h"
#include "label-texts.h"
#include "page-entries.h"
#include "sheet-spy.h"
#include "ui-utils.h"

namespace {

constexpr LONG kManualZoom = 1184;
constexpr LONG kZoom = 1010;
constexpr LONG kCopies = 1011;

// A message box shown since the last clear.
struct Box {
  std::u16string text;
  UINT icon = 0;  // the style's icon bits: MB_ICONINFORMATION, MB_ICONEXCLAMATION, ...
};
std::vector<Box> local_Boxes() {
  std::vector<Box> boxes;
  for (int i = 0; i < plat_MessageBoxCount(); ++i) {
    WCHAR text[1024] = {};
    UINT style = 0;
    if (plat_MessageBoxGet(i, nullptr, 0, text, 1024, &style)) boxes.push_back({text, style & 0xF0u});
  }
  return boxes;
}

// Page 1 of a sheet under a frame of its own, as the document sheet shows
// it (activated by the test).
struct PaperPage {
  PROPSHEETPAGEW record{};
  HWND frame = nullptr;
  HWND page = nullptr;

  void open(SheetSession* sheet, const char16_t* title) {
    frame = CreateWindowExW(0, u"Static", title, WS_OVERLAPPED | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640, 520,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    record.dwSize = sizeof record;
    record.lParam = reinterpret_cast<LPARAM>(sheet);
    page = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(PageEntry1.descriptor->templateId), frame,
                              PageEntry1.descriptor->procedure, reinterpret_cast<LPARAM>(&record));
    ASSERT_NE(page, nullptr);
    ShowWindow(page, SW_SHOW);
  }
  // The page's states released and its windows destroyed, as its sheet does.
  void close() {
    if (page) {
      ControlContext context{};
      ctx_Init(&context, page, frame, 1, WM_DESTROY, UI_KIND_PAGE);
      ui_ReleaseControlStates(&context, PageEntry1.controls->records, PageEntry1.controls->count);
      DestroyWindow(page);
    }
    if (frame) DestroyWindow(frame);
    page = frame = nullptr;
  }
  HWND item(LONG id) const { return GetDlgItem(page, id); }
  LRESULT limit(LONG id) const { return SendMessageW(item(id), EM_GETLIMITTEXT, 0, 0); }
};

class PaperItemsTest : public SpySheetTest {
 protected:
  const PageEntry* pageEntry() const override { return &PageEntry1; }
  void TearDown() override {
    first_.close();
    SpySheetTest::TearDown();
  }
  void open() {
    first_.open(sheet_, u"Document Properties");
    if (!HasFatalFailure()) activatePage(first_.page);
  }
  void set(DDMID id, long value) {
    ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, id, value));
  }
  HWND item(LONG id) const { return first_.item(id); }
  // The zoom edit given text, then the focus moved to control to.
  void leaveZoom(const char16_t* text, LONG to) {
    plat_SetText(item(kZoom), text);
    ASSERT_EQ(GetFocus(), item(kZoom));
    plat_MessageBoxClear();
    if (to != kZoom) SetFocus(item(to));
  }

  PaperPage first_;
};

}  // namespace

TEST_F(PaperItemsTest, TheManualZoomBoxSetsOneHundredAndFocusesTheZoom) {
  set(1281, 0);
  set(263, 150);
  open();
  if (HasFatalFailure()) return;
  EXPECT_EQ(IsDlgButtonChecked(first_.page, kManualZoom), BST_UNCHECKED);
  ASSERT_TRUE(plat_Click(item(kManualZoom)));
  EXPECT_EQ(IsDlgButtonChecked(first_.page, kManualZoom), BST_CHECKED);
  EXPECT_EQ(numberOf(sheet_->current, 1281), 1);
  EXPECT_EQ(numberOf(sheet_->current, 263), 100);
  EXPECT_EQ(GetFocus(), item(kZoom));
  EXPECT_EQ(windowText(item(kZoom)), u"100");
}

TEST_F(PaperItemsTest, LeavingTheZoomChecksItUnlessTheFocusGoesToTheManualZoomBox) {
  // Manual zoom on a one-sheet poster: a zoom above 100 does not fit it.
  set(1281, 1);
  set(321, 1);
  set(296, 0x0101);
  set(263, 100);
  open();
  if (HasFatalFailure()) return;
  struct Case {
    const char16_t* typed;
    LONG to;
    std::vector<UINT> boxes;  // the icons of the boxes shown, in order
  };
  const Case cases[] = {
      // To the manual-zoom box the poster check does not run.
      {u"400", kManualZoom, {}},
      // To another control it does, with its information message.
      {u"400", kCopies, {MB_ICONINFORMATION}},
      // A zoom outside its range is refused with the range message,
      // wherever the focus went; the edit takes the focus back, so the
      // poster check does not follow.
      {u"999", kCopies, {MB_ICONEXCLAMATION}},
      {u"999", kManualZoom, {MB_ICONEXCLAMATION}},
      {u"24", kCopies, {MB_ICONEXCLAMATION}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test_Ascii(c.typed) + " to " + std::to_string(c.to));
    set(263, 400);
    leaveZoom(c.typed, c.to);
    const std::vector<Box> boxes = local_Boxes();
    std::vector<UINT> icons;
    for (const Box& box : boxes) icons.push_back(box.icon);
    EXPECT_EQ(icons, c.boxes);
    for (const Box& box : boxes) {
      if (box.icon == MB_ICONEXCLAMATION) {
        EXPECT_NE(box.text.find(u"25 to 400"), std::u16string::npos) << test_Ascii(box.text);
      }
    }
    EXPECT_EQ(numberOf(sheet_->current, 263), 400);
    const bool refused = c.boxes == std::vector<UINT>{MB_ICONEXCLAMATION};
    EXPECT_EQ(GetFocus(), item(refused ? kZoom : c.to));
    EXPECT_EQ(windowText(item(kZoom)), u"400");
  }
  // Leaving the page while the zoom has the focus checks it too.
  leaveZoom(u"400", kZoom);
  PSHNOTIFY notify{};
  notify.hdr.hwndFrom = first_.frame;
  notify.hdr.code = PSN_KILLACTIVE;
  SendMessageW(first_.page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
  const std::vector<Box> boxes = local_Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].icon, static_cast<UINT>(MB_ICONINFORMATION));
}

TEST_F(PaperItemsTest, TheCopiesEditTakesTypedAndSpunCountsAndRefusesThoseOutsideOneTo999) {
  open();
  if (HasFatalFailure()) return;
  // The model's default is one copy.
  EXPECT_EQ(numberOf(sheet_->current, 12), 1);
  EXPECT_EQ(windowText(item(kCopies)), u"1");
  // Typed: the count is stored when the focus leaves the edit.
  plat_SetText(item(kCopies), u"");
  SetFocus(item(kCopies));
  plat_Type(u"5");
  plat_MessageBoxClear();
  SetFocus(item(kZoom));
  plat_Pump();
  EXPECT_EQ(plat_MessageBoxCount(), 0);
  EXPECT_EQ(numberOf(sheet_->current, 12), 5);
  // Spun: two steps up and two down again, each stored at once.
  ASSERT_TRUE(plat_Spin(item(1029), 2));
  EXPECT_EQ(windowText(item(kCopies)), u"7");
  EXPECT_EQ(numberOf(sheet_->current, 12), 7);
  ASSERT_TRUE(plat_Spin(item(1029), -2));
  EXPECT_EQ(windowText(item(kCopies)), u"5");
  EXPECT_EQ(numberOf(sheet_->current, 12), 5);
  EXPECT_EQ(plat_MessageBoxCount(), 0);
  // Outside the range: the range message, and the stored count stays.
  // 1000 does not fit the edit's three digits when typed, so it is set as
  // another program would set it.
  for (const char16_t* refused : {u"0", u"1000"}) {
    SCOPED_TRACE(test_Ascii(refused));
    SetFocus(item(kCopies));
    SetWindowTextW(item(kCopies), refused);
    plat_MessageBoxClear();
    SetFocus(item(kZoom));
    plat_Pump();
    const std::vector<Box> boxes = local_Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_NE(boxes[0].text.find(u"1 to 999"), std::u16string::npos) << test_Ascii(boxes[0].text);
    EXPECT_EQ(numberOf(sheet_->current, 12), 5);
  }
  // The count a closed sheet hands back is in the devmode's copies field.
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(sheet_->current->devmode)->dmCopies, 5);
}

TEST_F(PaperItemsTest, TheCopiesLabelKeepsItsWholeTextWhileNamedListsComposeTheirLabels) {
  open();
  if (HasFatalFailure()) return;
  // The copies list comes from its item's own operations and has no name:
  // its label reads the template's text, not the access key alone.
  const OptionList* copies = ui_FindSheetOptionList(first_.page, 12);
  ASSERT_NE(copies, nullptr);
  EXPECT_TRUE(copies->name == nullptr || copies->name[0] == 0);
  EXPECT_EQ(windowText(item(1327)), u"&Copies:");
  // The paper size's list is named by the settings database: its label is
  // that name with the access key and the suffix, as before.
  const OptionList* paper = ui_FindSheetOptionList(first_.page, 8);
  ASSERT_NE(paper, nullptr);
  ASSERT_NE(paper->name, nullptr);
  WCHAR composed[UI_LABEL_CHARS] = {};
  ASSERT_TRUE(ui_ComposeLabelText(cmn_GetResourceModule(), composed, paper->name, 9113, 466, nullptr));
  EXPECT_EQ(windowText(item(1174)), std::u16string(composed));
  EXPECT_NE(windowText(item(1174)), u"Paper Size");
  // A refresh for the copies (typed, then spun) leaves the label whole.
  plat_SetText(item(kCopies), u"");
  SetFocus(item(kCopies));
  plat_Type(u"4");
  SetFocus(item(kZoom));
  plat_Pump();
  ASSERT_EQ(numberOf(sheet_->current, 12), 4);
  EXPECT_EQ(windowText(item(1327)), u"&Copies:");
  ASSERT_TRUE(plat_Spin(item(1029), 1));
  ASSERT_EQ(numberOf(sheet_->current, 12), 5);
  EXPECT_EQ(windowText(item(1327)), u"&Copies:");
  // A second activation writes the labels again.
  activatePage(first_.page);
  EXPECT_EQ(windowText(item(1327)), u"&Copies:");
  EXPECT_EQ(windowText(item(1174)), std::u16string(composed));
}

namespace {

constexpr const char16_t* kSecondPrinter = u"Orim Second";

// The paper page also in a second sheet, of a printer whose model allows
// at most 99 copies.
class TwoSheetsTest : public PaperItemsTest {
 protected:
  void TearDown() override {
    second_.close();
    ses_Destroy(&sheet_2_);
    ui_FreePageTable(state_2_.pageTable);
    state_2_.pageTable = nullptr;
    ses_FreeSettingsSet(&set_2_);
    if (session_2_) ddm_CloseSession(session_2_);
    if (printer_2_) ClosePrinter(printer_2_);
    PaperItemsTest::TearDown();
  }
  void openSecond() {
    std::error_code ec;
    std::filesystem::create_directories(rootPath("c/driver/copies99"), ec);
    for (const char* file : {"/ORIMC5.DDD", "/ORIMC5L.DDD"})
      installDriverFile(std::string("sheet-models/copies99") + file, std::string("copies99") + file);
    ASSERT_TRUE(plat_SpoolerAddPrinter(kSecondPrinter, u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll",
                                       u"c:\\driver\\copies99\\ORIMC5.DDD"));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kSecondPrinter), &printer_2_, &defaults));
    session_2_ = ddm_OpenSession(printer_2_);
    ASSERT_NE(session_2_, nullptr);
    state_2_.printer = printer_2_;
    state_2_.session = session_2_;
    state_2_.permission = 1;
    state_2_.sheetMode = UI_SHEET_DOCUMENT;
    const PageEntry* roots[] = {&PageEntry1};
    state_2_.pageTable = ui_CreatePageTable(roots, 1);
    ASSERT_NE(state_2_.pageTable, nullptr);
    ASSERT_TRUE(ses_InitSettingsSet(&set_2_));
    ASSERT_TRUE(ddm_BuildDefaults(session_2_, set_2_.devmode, set_2_.printerData, kSecondPrinter));
    sheet_2_ = ses_Create(nullptr, &state_2_, &set_2_, nullptr);
    ASSERT_NE(sheet_2_, nullptr);
    second_.open(sheet_2_, u"Second Document Properties");
    if (!HasFatalFailure()) activatePage(second_.page);
  }

  HANDLE printer_2_ = nullptr;
  DdmSession* session_2_ = nullptr;
  UiState state_2_{};
  SettingsSet set_2_{};
  SheetSession* sheet_2_ = nullptr;
  PaperPage second_;
};

}  // namespace

TEST_F(TwoSheetsTest, EachSheetsCopiesLimitFollowsItsOwnRange) {
  open();
  if (HasFatalFailure()) return;
  // The sample allows 999 copies: three digits.
  EXPECT_EQ(first_.limit(kCopies), 3);
  openSecond();
  if (HasFatalFailure()) return;
  EXPECT_EQ(second_.limit(kCopies), 2);
  // Each activation sets its own sheet's limit, whatever the other's is.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    activatePage(first_.page);
    EXPECT_EQ(first_.limit(kCopies), 3);
    EXPECT_EQ(second_.limit(kCopies), 2);
    activatePage(second_.page);
    EXPECT_EQ(second_.limit(kCopies), 2);
    EXPECT_EQ(first_.limit(kCopies), 3);
  }
  // The limit holds what a person types.
  plat_SetText(second_.item(kCopies), u"");
  plat_Type(u"123");
  EXPECT_EQ(windowText(second_.item(kCopies)), u"12");
  plat_SetText(first_.item(kCopies), u"");
  plat_Type(u"1234");
  EXPECT_EQ(windowText(first_.item(kCopies)), u"123");
}
