// The job-kind, paper-source, colour and details pages on the sample
// model: their tables, the parameters the job-kind fields choose, the
// warnings of the job-kind dialogs, the group swap and the switch offer of
// the paper-source page, the colour lists, balance rows and samples (read
// back from the window) and the colour page's restore,
// the profile check over files of the test, and the version dialog's text
// and fonts.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/ddd.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/session.h"
#include "common/text.h"
#include "common/values.h"
#include "page-entries.h"
#include "pngw.h"
#include "pages-doc.h"
#include "sheet-fixture.h"
#include "ui-utils.h"
#include "script-steps.h"

namespace {

const PageEntry* const kPages[] = {&PageEntry2,  &PageEntry3,  &PageEntry13, &PageEntry4,  &PageEntry8,
                                   &PageEntry22, &PageEntry42, &PageEntry43, &PageEntry44, &PageEntry10,
                                   &PageEntry11, &PageEntry26, &PageEntry27, &PageEntry40, &PageEntry41};

class DocPagesTest : public SheetTest {
 protected:
  // Runs before the sheet's state is made: a test that needs another model
  // opens its printer here.
  virtual void preparePrinter() {}
  void SetUp() override {
    SheetTest::SetUp();
    if (HasFatalFailure()) return;
    preparePrinter();
    if (HasFatalFailure()) return;
    state_.printer = printer_;
    state_.session = session_;
    state_.permission = 1;
    state_.sheetMode = UI_SHEET_DOCUMENT;
    state_.pageTable = ui_CreatePageTable(kPages, static_cast<LONG>(std::size(kPages)));
    ASSERT_NE(state_.pageTable, nullptr);
    set_ = defaultsSet();
    sheet_ = ses_Create(nullptr, &state_, &set_, nullptr);
    ASSERT_NE(sheet_, nullptr);
    plat_MessageBoxClear();
  }
  void TearDown() override {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) close(it->first, it->second);
    open_.clear();
    if (frame_) DestroyWindow(frame_);
    frame_ = nullptr;
    ses_Destroy(&sheet_);
    ui_FreePageTable(state_.pageTable);
    ses_FreeSettingsSet(&set_);
    plat_MessageBoxClear();
    SheetTest::TearDown();
  }

  // A page of the sheet (kinds 1 and 3, through a page record) or a
  // sub-dialog (kind 4), modeless and shown.
  HWND open(DWORD templateId, DLGPROC procedure, LONG pageIndex, SHORT kind) {
    page_ = PROPSHEETPAGEW{};
    page_.dwSize = sizeof page_;
    page_.lParam = reinterpret_cast<LPARAM>(sheet_);
    LPARAM init = kind == UI_KIND_SUBDIALOG ? reinterpret_cast<LPARAM>(sheet_) : reinterpret_cast<LPARAM>(&page_);
    if (kind != UI_KIND_SUBDIALOG && !frame_) {
      frame_ = plat_CreateTestWindow(nullptr, nullptr, nullptr, nullptr);
      MoveWindow(frame_, 0, 0, 800, 600, FALSE);
      ShowWindow(frame_, SW_SHOW);
    }
    HWND parent = kind == UI_KIND_SUBDIALOG ? nullptr : frame_;
    HWND window = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(templateId), parent, procedure, init);
    EXPECT_NE(window, nullptr) << templateId;
    if (window) {
      ShowWindow(window, SW_SHOW);
      open_.push_back({window, pageIndex});
    }
    return window;
  }
  void close(HWND window, LONG pageIndex) {
    ControlContext context{};
    ctx_Init(&context, window, nullptr, pageIndex, WM_DESTROY, UI_KIND_SUBDIALOG);
    const ControlRecord* records = nullptr;
    LONG count = 0;
    if (ui_GetPageControls(window, pageIndex, &records, &count)) ui_ReleaseControlStates(&context, records, count);
    if (context.refreshIds) GlobalFree(context.refreshIds);
    DestroyWindow(window);
  }
  void forget(HWND window) {
    for (auto it = open_.begin(); it != open_.end(); ++it)
      if (it->first == window) {
        open_.erase(it);
        return;
      }
  }
  // A refresh of the page's controls, as the engine makes one after a
  // change.
  void refresh(HWND window) {
    LONG pageIndex = -1;
    SHORT kind = UI_KIND_SUBDIALOG;
    for (const auto& o : open_)
      if (o.first == window) pageIndex = o.second;
    if (GetParent(window) == frame_ && frame_) kind = pageIndex == 26 || pageIndex == 27 || pageIndex == 11 ? UI_KIND_SUBSHEET : UI_KIND_PAGE;
    ControlContext context{};
    ctx_Init(&context, window, nullptr, pageIndex, WM_UI_REFRESH, kind);
    WORD none[] = {0};
    EXPECT_TRUE(ui_RefreshPage(&context, none));
    if (context.refreshIds) GlobalFree(context.refreshIds);
  }
  void store(DDMID id, int value) {
    WORD type = 0;
    DWORD size = 0;
    BYTE holder[8] = {};
    ASSERT_EQ(fmap_GetValue(id, sheet_->current->devmode, sheet_->current->printerData, &type, &size, holder), 0)
        << id;
    ASSERT_EQ(fmap_SetTyped(sheet_->current->devmode, sheet_->current->printerData, id, static_cast<int>(type), value),
              0)
        << id;
  }
  long stored(DDMID id) { return numberOf(sheet_->current, id); }
  std::u16string storedText(DDMID id) {
    WORD type = 0;
    DWORD size = 0;
    DdmValue value{};
    if (fmap_GetValue(id, sheet_->current->devmode, sheet_->current->printerData, &type, &size, &value) != 0)
      return u"<unreadable>";
    return value.text;
  }
  // A step of the running script that answers the next modal of the kind
  // (and template, 0 any); a file dialog's answer with its file name.
  static void answerModal(DWORD kind, DWORD templateId, INT_PTR answer, const char16_t* file = nullptr) {
    PlatModalStep step{};
    step.kind = kind;
    step.templateId = templateId;
    step.action = PLAT_STEP_ANSWER;
    step.answer = answer;
    step.answerText = file;
    EXPECT_TRUE(plat_ScriptAdd(&step));
  }
  // A page opened and activated as its sheet shows it.
  HWND openActive(DWORD templateId, DLGPROC procedure, LONG pageIndex, SHORT kind) {
    HWND page = open(templateId, procedure, pageIndex, kind);
    if (!page) return nullptr;
    NMHDR active{frame_, 0, static_cast<UINT>(PSN_SETACTIVE)};
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
    return page;
  }
  static std::u16string boxText(int i) {
    WCHAR text[1024] = {};
    WCHAR caption[128] = {};
    UINT style = 0;
    if (!plat_MessageBoxGet(i, caption, 128, text, 1024, &style)) return u"<none>";
    return text;
  }
  static std::u16string loaded(UINT id) {
    WCHAR text[512] = {};
    LoadStringW(cmn_GetResourceModule(), id, text, 512);
    return text;
  }

  UiState state_{};
  SettingsSet set_{};
  SheetSession* sheet_ = nullptr;
  PROPSHEETPAGEW page_{};
  std::vector<std::pair<HWND, LONG>> open_;
  HWND frame_ = nullptr;
};

// ------------------------------------------------------------- tables

TEST(DocPageTables, PagesHoldTheirListsAndSubEntries) {
  struct Case {
    const PageEntry* entry;
    LONG index;
    LONG records;
    LONG helpId;
    LONG templateOrIndex;
  } const cases[] = {
      {&PageEntry2, 2, 17, 9999, 521},   {&PageEntry10, 10, 8, 1550, 10},   {&PageEntry40, 40, 4, 96050, 40},
      {&PageEntry41, 41, 1, 97030, 41},  {&PageEntry20, 20, 13, 1990, 20},  {&PageEntry21, 21, 7, 91030, 21},
      {&PageEntry38, 38, 7, 94070, 38},  {&PageEntry39, 39, 3, 95050, 39},  {&PageEntry3, 3, 14, 9999, 505},
      {&PageEntry3Class2, 3, 16, 9999, 537}, {&PageEntry11, 11, 13, 8888, 11}, {&PageEntry26, 26, 12, 8888, 26},
      {&PageEntry27, 27, 14, 8888, 27},  {&PageEntry13, 13, 12, 9999, 504}, {&PageEntry4, 4, 5, 3080, 4},
      {&PageEntry8, 8, 3, 9999, 8},      {&PageEntry22, 22, 4, 90080, 22},  {&PageEntry42, 42, 3, 90150, 42},
      {&PageEntry43, 43, 6, 90160, 43},  {&PageEntry44, 44, 4, 90170, 44},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.entry->pageIndex, c.index);
    ASSERT_NE(c.entry->controls, nullptr) << c.index;
    EXPECT_EQ(c.entry->controls->count, c.records) << c.index;
    EXPECT_EQ(c.entry->controls->helpId, c.helpId) << c.index;
    EXPECT_EQ(c.entry->controls->templateOrIndex, c.templateOrIndex) << c.index;
  }
  // Page 2's sub-entries in their order; the colour page's variant has none.
  const LONG subs2[] = {10, 20, 21, 37, 38, 14, 29, 28, 39, 41, 40, 48};
  ASSERT_EQ(PageEntry2.descriptor->subCount, 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(PageEntry2.descriptor->subEntries[i]->pageIndex, subs2[i]);
  EXPECT_EQ(PageEntry3.descriptor->subCount, 3);
  EXPECT_EQ(PageEntry3Class2.descriptor->templateId, 537u);
  EXPECT_EQ(PageEntry3Class2.descriptor->subCount, 0);
  EXPECT_EQ(PageEntry3Class2.descriptor->pageIndex, 3);
  EXPECT_EQ(PageEntry13.descriptor->subEntries[0], &PageEntry4);
  EXPECT_EQ(PageEntry13.descriptor->subEntries[1], &PageEntry8);
  // The shared page-level list on page 2 and sub-dialog 10 is one list.
  const ControlRecord* level2 = &PageEntry2.controls->records[14];
  const ControlRecord* level10 = &PageEntry10.controls->records[4];
  EXPECT_EQ(level2->controlId, UI_NONE);
  EXPECT_EQ(level2->idCount, 40);
  EXPECT_EQ(level2->ids, PaperPageLevelIds);
  EXPECT_EQ(level10->ids, PaperPageLevelIds);
  EXPECT_EQ(PaperPageLevelIds[0], 8u);
  EXPECT_EQ(PaperPageLevelIds[39], 1301u);
}

TEST(DocPageTables, JobKindParametersByFieldAndCondition) {
  struct Case {
    int row;
    LONG control;
    DDMID id;
    WORD flags;
    DWORD max;
    LONG message;
  } const cases[] = {
      {0, 1549, 5129, 0x0302, 24, 425}, {1, 1549, 5129, 0x0302, 8, 445},  {2, 1550, 5159, 0x2602, 12, UI_NONE},
      {3, 1550, 5130, 0x0602, 4, UI_NONE}, {4, 1558, 1858, 0x2302, 20, 737}, {5, 1558, 436, 0x0302, 4, 737},
      {6, 1552, 1831, 0x0102, 24, 4723}, {7, 1552, 1831, 0x0202, 24, 425}, {8, 1552, 1831, 0x0202, 12, 445},
  };
  for (const Case& c : cases) {
    const JobKindEditRow& row = JobKindEditTable[c.row];
    EXPECT_EQ(row.controlId, c.control) << c.row;
    EXPECT_EQ(row.id, c.id) << c.row;
    EXPECT_EQ(row.params.flags, c.flags) << c.row;
    EXPECT_EQ(row.params.maxLength, c.max) << c.row;
    ASSERT_NE(row.params.rules, nullptr);
    EXPECT_EQ(row.params.rules->messageId, c.message) << c.row;
    EXPECT_EQ(row.params.rules->excludedSingle, nullptr);
  }
  // Events 0x35 on the second code, 0x11 on the job-kind-3 shared text.
  EXPECT_EQ(JobKindEditTable[4].params.events, 0x35);
  EXPECT_EQ(JobKindEditTable[6].params.events, 0x11);
  EXPECT_EQ(JobKindEditTable[0].params.rules->doubleRanges[0], 9222);
  EXPECT_EQ(JobKindEditTable[1].params.rules->doubleRanges[0], 9233);
}

TEST(DocPageTables, ProfileDialogsAndDetailSettings) {
  for (int i = 0; i < 2; ++i) {
    const FileDialogRecord& r = ProfileFileDialogs[i];
    EXPECT_EQ(r.filterNameId, 467);
    EXPECT_EQ(r.filterPatternId, 468);
    EXPECT_EQ(r.pathMax, 128);
    EXPECT_EQ(r.tooLongMessageId, 380);
    EXPECT_EQ(r.initialDirId, 470);
    EXPECT_EQ(r.titleId, 386);
    EXPECT_EQ(r.extensionId, 469);
    EXPECT_EQ(r.checkFlags, FILE_CHECK_PATH_LENGTH);
  }
  EXPECT_EQ(ProfileFileDialogs[0].pathId, 1832u);
  EXPECT_EQ(ProfileFileDialogs[1].pathId, 1833u);
  EXPECT_EQ(DetailSettingIds[0], 457u);
  EXPECT_EQ(DetailSettingIds[5], 1321u);
  EXPECT_EQ(DetailSettingIds[11], 1854u);
  EXPECT_EQ(DetailSettingIds[31], 36914u);
}

// ------------------------------------------------------- job-kind dialogs

// The parameters a job-kind handler hands its default.
const void* g_handed = nullptr;
bool g_called = false;
LONG local_Capture(ControlContext*, UINT, WPARAM, LPARAM, const ControlRecord*, const void* extra) {
  g_handed = extra;
  g_called = true;
  return 0;
}

TEST_F(DocPagesTest, JobKindFieldsChooseTheirRowByFeatureAndKind) {
  HWND dialog = open(533, ui_PageProcedure<&JobKindProcedure22>, 22, UI_KIND_SUBDIALOG);
  ASSERT_NE(dialog, nullptr);
  const ControlRecord* code = ui_FindPageControl(dialog, 22, 1550);
  const ControlRecord* user = ui_FindPageControl(dialog, 22, 1549);
  const ControlRecord* shared = ui_FindPageControl(dialog, 22, 1552);
  ASSERT_TRUE(code && user && shared);
  struct Case {
    DWORD features;
    int kind;
    DWORD userMax;
    DWORD codeMax;
    DDMID codeId;
    DWORD sharedMax;
  } const cases[] = {
      {0, 1, 8, 4, 5130, 12},
      {2, 1, 24, 4, 5130, 24},
      {0x40000000, 1, 8, 12, 5159, 12},
      {0x40000002, 3, 24, 12, 5159, 24},
  };
  for (const Case& c : cases) {
    state_.featureWords[0] = c.features;
    store(334, c.kind);
    NMHDR active{dialog, 0, static_cast<UINT>(PSN_SETACTIVE)};
    for (const ControlRecord* record : {user, code, shared}) {
      ControlContext context{};
      ctx_Init(&context, dialog, nullptr, 22, WM_NOTIFY, UI_KIND_SUBDIALOG);
      context.nextHandler = local_Capture;
      g_called = false;
      record->handler(&context, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active), record, record->extra);
      ASSERT_TRUE(g_called);
      ASSERT_NE(g_handed, nullptr);
      const auto* params = static_cast<const EditParams*>(g_handed);
      DWORD limit = static_cast<DWORD>(SendDlgItemMessageW(dialog, record->controlId, EM_GETLIMITTEXT, 0, 0));
      EXPECT_EQ(limit, params->maxLength) << record->controlId;
      if (record == user) {
        EXPECT_EQ(params->maxLength, c.userMax) << c.features;
      }
      if (record == code) {
        EXPECT_EQ(params->maxLength, c.codeMax) << c.features;
        EXPECT_EQ(ui_GetCurrentSettingId(dialog, record), c.codeId) << c.features;
      }
      if (record == shared) {
        EXPECT_EQ(params->maxLength, c.kind == 3 ? 24u : c.sharedMax) << c.features;
      }
      if (context.refreshIds) GlobalFree(context.refreshIds);
    }
  }
  // Without a UiState the wide rows stand.
  EXPECT_EQ(JobKindEditTable[0].params.maxLength, 24u);
}

TEST_F(DocPagesTest, EmptyUserTextKeepsTheDialogOrTakesTheJobKindBack) {
  store(334, 1);
  HWND dialog = open(533, ui_PageProcedure<&JobKindProcedure22>, 22, UI_KIND_SUBDIALOG);
  ASSERT_NE(dialog, nullptr);
  SetDlgItemTextW(dialog, 1549, u"");
  const ControlRecord* user = ui_FindPageControl(dialog, 22, 1549);
  ASSERT_NE(user, nullptr);
  ControlContext context{};
  ctx_Init(&context, dialog, nullptr, 22, WM_UI_VALIDATE, UI_KIND_SUBDIALOG);
  plat_MessageBoxClear();
  EXPECT_EQ(user->handler(&context, WM_UI_VALIDATE, 0, 0, user, user->extra), 1);
  ASSERT_EQ(plat_MessageBoxCount(), 1);
  EXPECT_NE(boxText(0).find(u"cannot be set to"), std::u16string::npos) << test_Ascii(boxText(0).c_str());
  EXPECT_EQ(stored(334), 1);
  // Cancelled with the text empty: the job-kind warning, the kind back to 0.
  NMHDR reset{dialog, 0, static_cast<UINT>(PSN_RESET)};
  ctx_Init(&context, dialog, nullptr, 22, WM_NOTIFY, UI_KIND_SUBDIALOG);
  user->handler(&context, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&reset), user, user->extra);
  ASSERT_EQ(plat_MessageBoxCount(), 2);
  EXPECT_NE(boxText(1).find(loaded(702)), std::u16string::npos);
  EXPECT_EQ(stored(334), 0);
  // With a text OK passes on to the default.
  SetDlgItemTextW(dialog, 1549, u"owner");
  ctx_Init(&context, dialog, nullptr, 22, WM_UI_VALIDATE, UI_KIND_SUBDIALOG);
  EXPECT_EQ(user->handler(&context, WM_UI_VALIDATE, 0, 0, user, user->extra), 0);
  EXPECT_EQ(plat_MessageBoxCount(), 2);
  if (context.refreshIds) GlobalFree(context.refreshIds);
}

TEST_F(DocPagesTest, BoxNumbersAndSecondCodesAreCheckedOnLeaving) {
  HWND dialog = open(3400, ui_PageProcedure<&JobKindProcedure44>, 44, UI_KIND_SUBDIALOG);
  ASSERT_NE(dialog, nullptr);
  const ControlRecord* box = ui_FindPageControl(dialog, 44, 1557);
  const ControlRecord* second = ui_FindPageControl(dialog, 44, 1558);
  ASSERT_TRUE(box && second);
  // The messages name the settings as the model does.
  const OptionList* boxList = ui_FindSheetOptionList(dialog, 435);
  const OptionList* codeList = ui_FindSheetOptionList(dialog, 436);
  ASSERT_TRUE(boxList && boxList->name && codeList && codeList->name);
  const std::u16string boxName = boxList->name;
  const std::u16string codeName = codeList->name;
  ASSERT_FALSE(boxName.empty() || codeName.empty());
  struct Case {
    const ControlRecord* record;
    UINT message;  // EN_KILLFOCUS, or WM_UI_VALIDATE (OK)
    bool enabled;
    const char16_t* text;
    LONG answer;
    int boxes;
  } const cases[] = {
      {box, EN_KILLFOCUS, true, u"", 0, 0},       {box, EN_KILLFOCUS, true, u"1", 0, 0},
      {box, EN_KILLFOCUS, true, u"500", 0, 0},    {box, EN_KILLFOCUS, true, u"0", 1, 1},
      {box, EN_KILLFOCUS, true, u"501", 1, 1},    {box, EN_KILLFOCUS, true, u"x1", 1, 1},
      {box, WM_UI_VALIDATE, true, u"42", 0, 0},   {box, WM_UI_VALIDATE, true, u"0", 1, 1},
      {box, WM_UI_VALIDATE, false, u"0", 0, 0},   {second, EN_KILLFOCUS, true, u"", 0, 0},
      {second, EN_KILLFOCUS, true, u"1234", 0, 0}, {second, EN_KILLFOCUS, true, u"123", 0, 1},
      {second, EN_KILLFOCUS, true, u"1", 0, 1},   {second, EN_KILLFOCUS, false, u"12", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.record->controlId << " " << test_Ascii(c.text) << " " << c.message);
    // Both fields start empty, as after a corrected entry: a typed text
    // that the field's rules take is stored at once.
    SetDlgItemTextW(dialog, 1557, u"");
    SetDlgItemTextW(dialog, 1558, u"");
    SetDlgItemTextW(dialog, c.record->controlId, c.text);
    EnableWindow(GetDlgItem(dialog, c.record->controlId), c.enabled);
    plat_MessageBoxClear();
    ControlContext context{};
    LONG answer = 0;
    if (c.message == WM_UI_VALIDATE) {
      ctx_Init(&context, dialog, nullptr, 44, WM_UI_VALIDATE, UI_KIND_SUBDIALOG);
      answer = c.record->handler(&context, WM_UI_VALIDATE, 0, 0, c.record, c.record->extra);
    } else {
      ctx_Init(&context, dialog, nullptr, 44, WM_COMMAND, UI_KIND_SUBDIALOG);
      WPARAM command = MAKEWPARAM(c.record->controlId, EN_KILLFOCUS);
      answer = c.record->handler(&context, WM_COMMAND, command, 0, c.record, c.record->extra);
    }
    EnableWindow(GetDlgItem(dialog, c.record->controlId), TRUE);
    EXPECT_EQ(answer, c.answer);
    ASSERT_EQ(plat_MessageBoxCount(), c.boxes);
    if (c.boxes && c.record == box) {
      // Its setting's name and the limits; the stored value comes back.
      EXPECT_EQ(boxText(0).find(boxName), 0u) << test_Ascii(boxText(0).c_str());
      EXPECT_NE(boxText(0).find(u" 1 to 500"), std::u16string::npos) << test_Ascii(boxText(0).c_str());
      WCHAR shown[16] = {};
      GetDlgItemTextW(dialog, 1557, shown, 16);
      EXPECT_EQ(std::u16string(shown), storedText(435));
    }
    if (c.boxes && c.record == second) {
      // Its setting's name and the required length.
      EXPECT_EQ(boxText(0).find(codeName), 0u) << test_Ascii(boxText(0).c_str());
      EXPECT_NE(boxText(0).find(u" 4 "), std::u16string::npos) << test_Ascii(boxText(0).c_str());
    }
    if (c.boxes) {
      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, c.record->controlId));
    }
    if (context.refreshIds) GlobalFree(context.refreshIds);
  }
  // With the long code the second code is 1858, of 20 digits.
  state_.featureWords[0] = 0x40000000;
  NMHDR active{dialog, 0, static_cast<UINT>(PSN_SETACTIVE)};
  SendMessageW(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  EXPECT_EQ(ui_GetCurrentSettingId(dialog, second), 1858u);
  EXPECT_EQ(SendDlgItemMessageW(dialog, 1558, EM_GETLIMITTEXT, 0, 0), 20);
  const OptionList* longList = ui_FindSheetOptionList(dialog, 1858);
  ASSERT_TRUE(longList && longList->name);
  for (const char16_t* text : {u"12345678901234567890", u"1234"}) {
    SCOPED_TRACE(test_Ascii(text));
    SetDlgItemTextW(dialog, 1557, u"");
    SetDlgItemTextW(dialog, 1558, text);
    plat_MessageBoxClear();
    ControlContext context{};
    ctx_Init(&context, dialog, nullptr, 44, WM_COMMAND, UI_KIND_SUBDIALOG);
    EXPECT_EQ(second->handler(&context, WM_COMMAND, MAKEWPARAM(1558, EN_KILLFOCUS), 0, second, second->extra), 0);
    const bool full = std::u16string(text).size() == 20;
    ASSERT_EQ(plat_MessageBoxCount(), full ? 0 : 1);
    if (!full) {
      EXPECT_EQ(boxText(0).find(longList->name), 0u) << test_Ascii(boxText(0).c_str());
      EXPECT_NE(boxText(0).find(u" 20 "), std::u16string::npos) << test_Ascii(boxText(0).c_str());
      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1558));
    }
    if (context.refreshIds) GlobalFree(context.refreshIds);
  }
  state_.featureWords[0] = 0;
  // Cancelled with an empty box number: the job-kind warning, and the job
  // kind goes back to 0; with a number nothing is asked.
  for (const char16_t* text : {u"12", u""}) {
    SCOPED_TRACE(test_Ascii(text));
    store(334, 3);
    SetDlgItemTextW(dialog, 1557, text);
    plat_MessageBoxClear();
    NMHDR reset{dialog, 0, static_cast<UINT>(PSN_RESET)};
    ControlContext context{};
    ctx_Init(&context, dialog, nullptr, 44, WM_NOTIFY, UI_KIND_SUBDIALOG);
    box->handler(&context, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&reset), box, box->extra);
    const bool empty = *text == 0;
    ASSERT_EQ(plat_MessageBoxCount(), empty ? 1 : 0);
    if (empty) {
      EXPECT_NE(boxText(0).find(loaded(702)), std::u16string::npos);
    }
    EXPECT_EQ(stored(334), empty ? 0 : 3);
    if (context.refreshIds) GlobalFree(context.refreshIds);
  }
}

TEST_F(DocPagesTest, StartTimesShowTwoDigits) {
  store(451, 7);
  store(452, 30);
  HWND dialog = open(3377, ui_PageProcedure<&JobKindProcedure43>, 43, UI_KIND_SUBDIALOG);
  ASSERT_NE(dialog, nullptr);
  const ControlRecord* hours = ui_FindPageControl(dialog, 43, 3371);
  ASSERT_NE(hours, nullptr);
  ControlContext context{};
  ctx_Init(&context, dialog, nullptr, 43, WM_UI_REFRESH, UI_KIND_SUBDIALOG);
  SetDlgItemTextW(dialog, 3374, u"30");
  hours->handler(&context, WM_UI_REFRESH, 0, 0, hours, hours->extra);
  WCHAR text[8] = {};
  GetDlgItemTextW(dialog, 3371, text, 8);
  EXPECT_EQ(std::u16string(text), u"07");
  GetDlgItemTextW(dialog, 3374, text, 8);
  EXPECT_EQ(std::u16string(text), u"30");
  if (context.refreshIds) GlobalFree(context.refreshIds);
  close(dialog, 43);
  forget(dialog);
  // Activated and refreshed as the sheet does it, the up-downs' own
  // positions do not take the leading zeros away.
  store(452, 5);
  dialog = openActive(3377, ui_PageProcedure<&JobKindProcedure43>, 43, UI_KIND_SUBDIALOG);
  ASSERT_NE(dialog, nullptr);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass ? "refreshed" : "activated");
    if (pass) refresh(dialog);
    GetDlgItemTextW(dialog, 3371, text, 8);
    EXPECT_EQ(std::u16string(text), u"07");
    GetDlgItemTextW(dialog, 3374, text, 8);
    EXPECT_EQ(std::u16string(text), u"05");
  }
}

// ----------------------------------------------------------- paper source

// Every list of the paper-source and job-kind pages shows the model's
// choices of its setting with the current one selected, and every check
// box its setting's state.
TEST_F(DocPagesTest, SourceAndJobKindControlsShowTheModelsChoices) {
  store(18, 1);
  store(1313, 1);
  store(388, 2);
  store(453, 1);
  store(335, 1);
  struct Case {
    DWORD templateId;
    DLGPROC procedure;
    LONG pageIndex;
    SHORT kind;
    std::vector<std::pair<LONG, DDMID>> lists;
    std::vector<std::pair<LONG, int>> checks;
  };
  const Case cases[] = {
      {521, ui_PageProcedure<&SourceProcedure2>, 2, UI_KIND_PAGE,
       {{1016, 265}, {3464, 388}, {3492, 453}, {3462, 438}, {3982, 1350}}, {{1031, BST_CHECKED}}},
      {509, ui_PageProcedure<&SourceProcedure10>, 10, UI_KIND_SUBDIALOG, {{1213, 441}, {1210, 389}, {2711, 388}},
       {{1211, BST_CHECKED}}},
      {3460, ui_PageProcedure<&SourceProcedure40>, 40, UI_KIND_SUBDIALOG, {{3464, 388}, {3462, 438}}, {}},
      {3490, ui_PageProcedure<&SourceProcedure41>, 41, UI_KIND_SUBDIALOG, {{3492, 453}}, {}},
      {533, ui_PageProcedure<&JobKindProcedure22>, 22, UI_KIND_SUBDIALOG, {{1553, 335}}, {}},
      {3340, ui_PageProcedure<&JobKindProcedure42>, 42, UI_KIND_SUBDIALOG, {{1553, 335}}, {}},
      {3377, ui_PageProcedure<&JobKindProcedure43>, 43, UI_KIND_SUBDIALOG, {{1553, 335}}, {}},
      {3400, ui_PageProcedure<&JobKindProcedure44>, 44, UI_KIND_SUBDIALOG, {{1553, 335}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateId);
    HWND window = openActive(c.templateId, c.procedure, c.pageIndex, c.kind);
    ASSERT_NE(window, nullptr);
    for (const auto& [control, id] : c.lists) {
      SCOPED_TRACE(control);
      const OptionList* list = ui_FindSheetOptionList(window, id);
      ASSERT_NE(list, nullptr);
      PlatControlState shown{};
      ASSERT_TRUE(plat_ReadControl(GetDlgItem(window, control), &shown));
      EXPECT_TRUE(shown.enabled && shown.visible);
      EXPECT_GE(shown.count, 2);
      EXPECT_LE(shown.count, list->count);
      // The selected row is the option of the stored value.
      const WCHAR* current = nullptr;
      for (LONG i = 0; i < list->count; ++i)
        if (val_GetInt(list->valueType, &list->items[i].value) == stored(id)) current = list->items[i].text;
      ASSERT_NE(current, nullptr) << "the model has an option of the stored value";
      EXPECT_EQ(std::u16string(shown.text), std::u16string(current)) << test_Ascii(shown.text);
    }
    for (const auto& [control, check] : c.checks) {
      PlatControlState shown{};
      ASSERT_TRUE(plat_ReadControl(GetDlgItem(window, control), &shown));
      EXPECT_TRUE(shown.enabled && shown.visible) << control;
      EXPECT_EQ(shown.check, check) << control;
    }
    close(window, c.pageIndex);
    forget(window);
  }
}


TEST_F(DocPagesTest, PaperSourceSwapsTheGroupsAtOnce) {
  HWND page = open(521, ui_PageProcedure<&SourceProcedure2>, 2, UI_KIND_PAGE);
  ASSERT_NE(page, nullptr);
  for (int source : {4, 7, 4}) {
    store(265, source);
    refresh(page);
    for (LONG id : {3467, 3497, 3465}) EXPECT_EQ(IsWindowVisible(GetDlgItem(page, id)) != 0, source == 4) << id;
    for (LONG id : {3494, 3498, 3499}) EXPECT_EQ(IsWindowVisible(GetDlgItem(page, id)) != 0, source != 4) << id;
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, 3467)) != 0, source == 4);
  }
}

TEST_F(DocPagesTest, TrayButtonsOfferTheirSourceFirst) {
  HWND page = open(521, ui_PageProcedure<&SourceProcedure2>, 2, UI_KIND_PAGE);
  ASSERT_NE(page, nullptr);
  NMHDR active{frame_, 0, static_cast<UINT>(PSN_SETACTIVE)};
  SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  const ControlRecord* tray4 = ui_FindPageControl(page, 2, 1006);
  ASSERT_NE(tray4, nullptr);
  OptionList* list = ui_FindSheetOptionList(page, 265);
  ASSERT_NE(list, nullptr);
  LONG position = -1;
  for (LONG i = 0; i < list->count; ++i)
    if (val_GetInt(list->valueType, &list->items[i].value) == 4) position = i;
  ASSERT_GE(position, 0) << "the sample model offers source 4";
  struct Case {
    int answer;
    long after;
  } const cases[] = {{IDNO, 7}, {IDYES, 4}};
  for (const Case& c : cases) {
    store(265, 7);
    // The offer's answer, then the sub-dialog the button opens either way.
    plat_ModalClear();
    plat_ScriptBegin();
    answerModal(PLAT_MODAL_MESSAGEBOX, 0, c.answer);
    answerModal(PLAT_MODAL_DIALOG, 3460, IDCANCEL);
    ControlContext context{};
    ctx_Init(&context, page, nullptr, 2, WM_COMMAND, UI_KIND_PAGE);
    tray4->handler(&context, WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), 0, tray4, tray4->extra);
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    ASSERT_EQ(plat_ModalCount(), 2u);
    PlatModalRecord box{};
    ASSERT_TRUE(plat_ModalGet(0, &box));
    EXPECT_NE(std::u16string(box.text).find(list->items[position].text), std::u16string::npos);
    PlatModalRecord dialog{};
    ASSERT_TRUE(plat_ModalGet(1, &dialog));
    EXPECT_EQ(dialog.templateId, 3460u);
    EXPECT_EQ(stored(265), c.after);
    if (c.after == 4) {
      EXPECT_EQ(SendDlgItemMessageW(page, 1016, CB_GETCURSEL, 0, 0), position);
    }
    if (context.refreshIds) GlobalFree(context.refreshIds);
  }
  // Source 4 already: no offer, the sub-dialog at once.
  plat_ModalClear();
  plat_ScriptBegin();
  answerModal(PLAT_MODAL_DIALOG, 3460, IDCANCEL);
  ControlContext context{};
  ctx_Init(&context, page, nullptr, 2, WM_COMMAND, UI_KIND_PAGE);
  tray4->handler(&context, WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), 0, tray4, tray4->extra);
  EXPECT_EQ(plat_ScriptRemaining(), 0u);
  plat_ScriptEnd();
  ASSERT_EQ(plat_ModalCount(), 1u);
  PlatModalRecord dialog{};
  ASSERT_TRUE(plat_ModalGet(0, &dialog));
  EXPECT_EQ(dialog.kind, static_cast<DWORD>(PLAT_MODAL_DIALOG));
  EXPECT_EQ(stored(265), 4);
  if (context.refreshIds) GlobalFree(context.refreshIds);
}

TEST_F(DocPagesTest, SourceButtonsOpenTheirSubDialogs) {
  HWND page = openActive(521, ui_PageProcedure<&SourceProcedure2>, 2, UI_KIND_PAGE);
  ASSERT_NE(page, nullptr);
  struct Case {
    LONG button;
    DWORD templateId;
    bool offer;  // the switch offer comes first (and is declined)
  } const cases[] = {{1001, 509, false}, {1006, 3460, true}, {1008, 3490, true}};
  store(265, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    plat_ModalClear();
    plat_ScriptBegin();
    if (c.offer) {
      answerModal(PLAT_MODAL_MESSAGEBOX, 0, IDNO);
    }
    ASSERT_TRUE(test_ScriptAnswer(PLAT_MODAL_DIALOG, IDCANCEL, c.templateId));
    const ControlRecord* button = ui_FindPageControl(page, 2, c.button);
    ASSERT_NE(button, nullptr);
    ControlContext context{};
    ctx_Init(&context, page, nullptr, 2, WM_COMMAND, UI_KIND_PAGE);
    button->handler ? button->handler(&context, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0, button, button->extra)
                    : ctl_PushButton(&context, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0, button, button->extra);
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    ASSERT_EQ(plat_ModalCount(), c.offer ? 2u : 1u);
    PlatModalRecord opened{};
    ASSERT_TRUE(plat_ModalGet(plat_ModalCount() - 1, &opened));
    EXPECT_EQ(opened.kind, static_cast<DWORD>(PLAT_MODAL_DIALOG));
    EXPECT_EQ(opened.templateId, c.templateId);
    EXPECT_EQ(stored(265), 1);
    if (context.refreshIds) GlobalFree(context.refreshIds);
  }
}

// The text of the paper source's option of a value.
std::u16string local_SourceText(HWND page, long value) {
  const OptionList* list = ui_FindSheetOptionList(page, 265);
  if (!list) return u"<no list>";
  for (LONG i = 0; i < list->count; ++i)
    if (val_GetInt(list->valueType, &list->items[i].value) == value && list->items[i].text) return list->items[i].text;
  return u"<no option>";
}

TEST_F(DocPagesTest, ChoosingTheSourceOfValueFourInTheComboSwapsTheGroupsAtOnce) {
  store(265, 7);
  HWND page = openActive(521, ui_PageProcedure<&SourceProcedure2>, 2, UI_KIND_PAGE);
  ASSERT_NE(page, nullptr);
  HWND combo = GetDlgItem(page, 1016);
  struct Case {
    long value;
    bool four;
  } const cases[] = {{4, true}, {258, false}, {4, true}, {7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::u16string text = local_SourceText(page, c.value);
    ASSERT_TRUE(plat_ChooseText(combo, text.c_str())) << test_Ascii(text.c_str());
    EXPECT_EQ(stored(265), c.value);
    PlatControlState shown{};
    ASSERT_TRUE(plat_ReadControl(combo, &shown));
    EXPECT_EQ(std::u16string(shown.text), text);
    for (LONG id : {3467, 3497, 3465}) {
      ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, id), &shown));
      EXPECT_EQ(shown.visible != 0, c.four) << id;
      EXPECT_EQ(shown.enabled != 0, c.four) << id;
    }
    for (LONG id : {3494, 3498, 3499}) {
      ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, id), &shown));
      EXPECT_EQ(shown.visible != 0, !c.four) << id;
      EXPECT_EQ(shown.enabled != 0, !c.four) << id;
    }
  }
}

// Button 1008 offers the source of value 7 (Tray 1) while another is set:
// Yes stores it and selects its row, No leaves the source; the sub-dialog
// opens either way.
TEST_F(DocPagesTest, TheTraySevenButtonOffersItsSourceFirst) {
  HWND page = openActive(521, ui_PageProcedure<&SourceProcedure2>, 2, UI_KIND_PAGE);
  ASSERT_NE(page, nullptr);
  const std::u16string option = local_SourceText(page, 7);
  const OptionList* list = ui_FindSheetOptionList(page, 265);
  ASSERT_TRUE(list && list->name);
  struct Case {
    int answer;
    long after;
  } const cases[] = {{IDNO, 4}, {IDYES, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    store(265, 4);
    refresh(page);
    plat_ModalClear();
    plat_ScriptBegin();
    answerModal(PLAT_MODAL_MESSAGEBOX, 0, c.answer);
    answerModal(PLAT_MODAL_DIALOG, 3490, IDCANCEL);
    ASSERT_TRUE(plat_Click(GetDlgItem(page, 1008)));
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    ASSERT_EQ(plat_ModalCount(), 2u);
    PlatModalRecord box{};
    ASSERT_TRUE(plat_ModalGet(0, &box));
    const std::u16string text = box.text;
    EXPECT_NE(text.find(list->name), std::u16string::npos) << test_Ascii(box.text);
    EXPECT_NE(text.find(option), std::u16string::npos) << test_Ascii(box.text);
    PlatModalRecord dialog{};
    ASSERT_TRUE(plat_ModalGet(1, &dialog));
    EXPECT_EQ(dialog.templateId, 3490u);
    EXPECT_EQ(stored(265), c.after);
    PlatControlState shown{};
    ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, 1016), &shown));
    EXPECT_EQ(std::u16string(shown.text), local_SourceText(page, c.after));
  }
}

namespace {

// The paper-source page over the variant whose Tray 2 is hidden while the
// banner page (332) is 1 and whose Tray 1 is disabled while it is 2.
class SourceStatesTest : public DocPagesTest {
 protected:
  void preparePrinter() override { openModelVariant("sourcestates"); }
  // The paper source's combo checks its options' states on a refresh; the
  // page shown again then lists only the rows not hidden.
  void showWithStates(HWND page) {
    refresh(page);
    NMHDR active{frame_, 0, static_cast<UINT>(PSN_SETACTIVE)};
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  }
  // Clicks a tray button with the script's answers; the modals it met.
  std::vector<PlatModalRecord> click(HWND page, LONG button, const std::vector<std::pair<DWORD, INT_PTR>>& answers,
                                     DWORD templateId) {
    plat_ModalClear();
    plat_ScriptBegin();
    for (const auto& [kind, answer] : answers) answerModal(kind, kind == PLAT_MODAL_DIALOG ? templateId : 0, answer);
    EXPECT_TRUE(plat_Click(GetDlgItem(page, button)));
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    std::vector<PlatModalRecord> met(plat_ModalCount());
    for (size_t i = 0; i < met.size(); ++i) EXPECT_TRUE(plat_ModalGet(i, &met[i]));
    return met;
  }
};

}  // namespace

TEST_F(SourceStatesTest, AHiddenSourceBeforeTheOfferedOneShiftsTheRowChosen) {
  store(332, 1);
  store(265, 7);
  HWND page = openActive(521, ui_PageProcedure<&SourceProcedure2>, 2, UI_KIND_PAGE);
  ASSERT_NE(page, nullptr);
  // Tray 2, the second choice, is not in the list.
  const OptionList* list = ui_FindSheetOptionList(page, 265);
  ASSERT_NE(list, nullptr);
  showWithStates(page);
  PlatControlState shown{};
  ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, 1016), &shown));
  ASSERT_EQ(shown.count, list->count - 1);
  const std::vector<PlatModalRecord> met =
      click(page, 1006, {{PLAT_MODAL_MESSAGEBOX, IDYES}, {PLAT_MODAL_DIALOG, IDCANCEL}}, 3460);
  ASSERT_EQ(met.size(), 2u);
  EXPECT_EQ(met[0].kind, static_cast<DWORD>(PLAT_MODAL_MESSAGEBOX));
  EXPECT_EQ(met[1].templateId, 3460u);
  EXPECT_EQ(stored(265), 4);
  // Tray 4 is the fourth choice and the third row.
  ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, 1016), &shown));
  EXPECT_EQ(shown.selection, 2);
  EXPECT_EQ(std::u16string(shown.text), local_SourceText(page, 4));
}

TEST_F(SourceStatesTest, ADisabledSourceIsNotOffered) {
  store(332, 2);
  store(265, 4);
  HWND page = openActive(521, ui_PageProcedure<&SourceProcedure2>, 2, UI_KIND_PAGE);
  ASSERT_NE(page, nullptr);
  showWithStates(page);
  SHORT state = -1;
  ASSERT_TRUE(ui_GetOptionDisplayState(page, 265, 0, &state, nullptr));
  ASSERT_NE(state, 0) << "Tray 1 cannot be chosen";
  // Tray 1 cannot be chosen: 1008 opens its sub-dialog without asking.
  const std::vector<PlatModalRecord> met = click(page, 1008, {{PLAT_MODAL_DIALOG, IDCANCEL}}, 3490);
  ASSERT_EQ(met.size(), 1u);
  EXPECT_EQ(met[0].kind, static_cast<DWORD>(PLAT_MODAL_DIALOG));
  EXPECT_EQ(met[0].templateId, 3490u);
  EXPECT_EQ(stored(265), 4);
  // Tray 4 is current: 1006 does not ask either.
  const std::vector<PlatModalRecord> again = click(page, 1006, {{PLAT_MODAL_DIALOG, IDCANCEL}}, 3460);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].templateId, 3460u);
}

// ----------------------------------------------------------------- colour

// The sample cells of 2607 read back from the window after the person set
// the switch, the channel set and the three levels through the page's
// controls: row r shows its first (level + 4) cells in the set's colour
// when the switch is on and the settings may be changed, all white else.
TEST_F(DocPagesTest, ColourSamplesReadBackFromTheWindow) {
  HWND page = openActive(512, ui_PageProcedure<&ColourProcedure26>, 26, UI_KIND_SUBSHEET);
  ASSERT_NE(page, nullptr);
  HWND samples = GetDlgItem(page, 2607);
  ASSERT_NE(samples, nullptr);
  constexpr LONG kLevelEdits[3] = {2600, 2601, 2602};
  // The colours of the cells of row r, read from the window.
  auto cellsOf = [&](int r, std::vector<COLORREF>* shown, std::vector<COLORREF>* edges) {
    PlatSurfaceInfo surface{};
    ASSERT_TRUE(plat_WindowSurface(samples, &surface));
    ASSERT_NE(surface.bits, nullptr);
    auto pixel = [&](LONG x, LONG y) -> COLORREF {
      const BYTE* p = surface.bits + (surface.window.top + y) * surface.rowBytes + (surface.window.left + x) * 4;
      return RGB(p[2], p[1], p[0]);
    };
    for (int k = 0; k < 7; ++k) {
      RECT cell{};
      GetWindowRect(GetDlgItem(page, ColourSampleTable[r].cells[k]), &cell);
      MapWindowPoints(nullptr, samples, reinterpret_cast<POINT*>(&cell), 2);
      shown->push_back(pixel((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
      edges->push_back(pixel(cell.left, cell.top));
    }
  };
  struct Case {
    bool on;
    DWORD permission;
    int set;
    int levels[3];  // as shown: -4 none, -3 to 3 one to seven cells
  } const cases[] = {
      {true, 1, 0, {0, -3, 3}},  {true, 1, 1, {3, -4, -2}}, {true, 1, 2, {-1, 1, 2}},
      {true, 1, 3, {-3, 0, -4}}, {false, 1, 1, {2, 2, 2}},  {true, 0, 2, {2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "set " << c.set << (c.on ? " on" : " off") << " permission " << c.permission);
    state_.permission = 1;
    refresh(page);
    if ((IsDlgButtonChecked(page, 1227) == BST_CHECKED) != c.on) {
      EXPECT_TRUE(plat_Click(GetDlgItem(page, 1227)));
    }
    EXPECT_EQ(stored(1315), c.on ? 1 : 0);
    EXPECT_TRUE(plat_ChooseIndex(GetDlgItem(page, 1228), c.set, FALSE));
    EXPECT_EQ(stored(391), c.set);
    refresh(page);
    // Each level typed into its edit and taken when the focus leaves it.
    for (int r = 0; r < 3; ++r)
      EXPECT_TRUE(plat_SetText(GetDlgItem(page, kLevelEdits[r]), test_W(std::to_string(c.levels[r]).c_str()).c_str()));
    SetFocus(GetDlgItem(page, 1228));
    EXPECT_EQ(plat_MessageBoxCount(), 0);
    for (int r = 0; r < 3; ++r) {
      const DDMID id = ColourSampleTable[r].ids[c.set];
      const long bit = c.levels[r] < -3 ? 0 : 1L << (c.levels[r] + 3 + ColourSampleTable[r].shift);
      EXPECT_EQ(stored(id), bit) << id;
    }
    state_.permission = c.permission;
    refresh(page);
    const bool coloured = c.on && c.permission;
    for (int r = 0; r < 3; ++r) {
      PlatControlState edit{};
      ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, kLevelEdits[r]), &edit));
      EXPECT_EQ(test_Ascii(edit.text), std::to_string(c.levels[r])) << "row " << r;
      std::vector<COLORREF> shown, edges;
      cellsOf(r, &shown, &edges);
      ASSERT_EQ(shown.size(), 7u);
      const int lit = coloured ? c.levels[r] + 4 : 0;
      for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(edges[k], 0x000000u) << "row " << r << " cell " << k;
        EXPECT_EQ(shown[k], k < lit ? ColourSampleTable[r].colours[c.set] : 0xFFFFFFu) << "row " << r << " cell " << k;
      }
    }
  }
  // A level that holds several bits (from a stored devmode) lights the
  // cells up to its lowest one.
  state_.permission = 1;
  store(ColourSampleTable[0].ids[0], 0x6);
  store(391, 0);
  store(1315, 1);
  refresh(page);
  std::vector<COLORREF> shown, edges;
  cellsOf(0, &shown, &edges);
  ASSERT_EQ(shown.size(), 7u);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(shown[k], k < 2 ? ColourSampleTable[0].colours[0] : 0xFFFFFFu) << k;
}

// The colour pages' lists show the model's choices of their settings with
// the default chosen, and the correction's radio buttons store theirs.
TEST_F(DocPagesTest, ColourListsShowTheModelsChoices) {
  struct Case {
    DWORD templateId;
    DLGPROC procedure;
    LONG pageIndex;
    SHORT kind;
    LONG control;
    int rows;
  } const cases[] = {
      {505, ui_PageProcedure<&ColourProcedure3>, 3, UI_KIND_PAGE, 1225, 5},
      {506, ui_PageProcedure<&ColourProcedure11>, 11, UI_KIND_SUBSHEET, 1098, 3},
      {512, ui_PageProcedure<&ColourProcedure26>, 26, UI_KIND_SUBSHEET, 1228, 4},
      {507, ui_PageProcedure<&ColourProcedure27>, 27, UI_KIND_SUBSHEET, 1196, 3},
      {507, ui_PageProcedure<&ColourProcedure27>, 27, UI_KIND_SUBSHEET, 1195, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    HWND page = openActive(c.templateId, c.procedure, c.pageIndex, c.kind);
    ASSERT_NE(page, nullptr);
    PlatControlState list{};
    ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, c.control), &list));
    EXPECT_EQ(list.count, c.rows);
    EXPECT_EQ(list.selection, 0);
    EXPECT_TRUE(list.enabled);
    if (c.control == 1196) {
      EXPECT_EQ(std::u16string(list.text), u"5000 K");
    }
    if (c.control == 1195) {
      EXPECT_EQ(std::u16string(list.text), u"1.0");
      EXPECT_TRUE(plat_ChooseIndex(GetDlgItem(page, 1195), 3, FALSE));
      EXPECT_EQ(stored(288), 3);
      ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, 1195), &list));
      EXPECT_EQ(std::u16string(list.text), u"2.2");
      // Correction: the first button stands for the default 0.
      EXPECT_EQ(IsDlgButtonChecked(page, 1190), BST_CHECKED);
      EXPECT_TRUE(plat_Click(GetDlgItem(page, 1192)));
      EXPECT_EQ(stored(286), 2);
      EXPECT_EQ(IsDlgButtonChecked(page, 1190), BST_UNCHECKED);
    }
    close(page, c.pageIndex);
    forget(page);
  }
}

// The balance page's rows (brightness, saturation, contrast) show in their
// edit, up-down and scroll bar the setting of the object kind chosen in
// 1098 while the balance is set per kind (1314 = 1), else the one for
// everything; what the person types or scrolls goes into that setting,
// and a value outside -100 to 100 is refused with its range.
// A balance row: its edit, up-down and scroll bar, and its settings by
// object kind (text, graphics, images, everything).
struct BalanceRow {
  LONG edit, spin, bar;
  DDMID ids[4];
};
constexpr BalanceRow kBrightness11 = {1094, 3531, 1097, {275, 276, 277, 274}};
constexpr BalanceRow kSaturation11 = {1099, 3533, 1101, {279, 280, 281, 278}};
constexpr BalanceRow kContrast11 = {1103, 3532, 1104, {283, 284, 285, 282}};

// Each balance setting its own value, the signs alternating by kind.
long local_BalanceValue(int row, int kind) { return ((row + 1) * 10 + kind + 1) * (kind % 2 ? -1 : 1); }

// The row's three controls show the stored value of its setting of kind.
void local_ExpectBalanceRow(HWND page, const BalanceRow& row, long value) {
  PlatControlState edit{}, spin{}, bar{};
  ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, row.edit), &edit));
  ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, row.spin), &spin));
  ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, row.bar), &bar));
  EXPECT_EQ(test_Ascii(edit.text), std::to_string(value)) << row.edit;
  EXPECT_EQ(static_cast<SHORT>(spin.position), value) << row.spin;
  EXPECT_EQ(bar.position, value + 100) << row.bar;
  EXPECT_EQ(bar.rangeMin, 0);
  EXPECT_EQ(bar.rangeMax, 200);
}

TEST_F(DocPagesTest, BalanceRowsShowTheSettingOfTheChosenKind) {
  const BalanceRow* const rows[3] = {&kBrightness11, &kSaturation11, &kContrast11};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k) store(rows[r]->ids[k], local_BalanceValue(r, k));
  HWND page = openActive(506, ui_PageProcedure<&ColourProcedure11>, 11, UI_KIND_SUBSHEET);
  ASSERT_NE(page, nullptr);
  struct Case {
    int perKind;
    int kind;
  } const cases[] = {{1, 0}, {1, 1}, {1, 2}, {0, 0}, {0, 2}, {1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "per kind " << c.perKind << " kind " << c.kind);
    EXPECT_TRUE(plat_Click(GetDlgItem(page, c.perKind ? 1317 : 1311)));
    EXPECT_EQ(stored(1314), c.perKind);
    EXPECT_TRUE(plat_ChooseIndex(GetDlgItem(page, 1098), c.kind, FALSE));
    EXPECT_EQ(stored(272), c.kind);
    refresh(page);
    const int shownKind = c.perKind ? c.kind : 3;
    for (int r = 0; r < 3; ++r) local_ExpectBalanceRow(page, *rows[r], local_BalanceValue(r, shownKind));
  }
  // Images per kind: a typed saturation is stored for images only; the
  // scroll bar's line and page steps move the contrast.
  const long others = stored(280);
  EXPECT_TRUE(plat_SetText(GetDlgItem(page, 1099), u"-35"));
  SetFocus(GetDlgItem(page, 1098));
  EXPECT_EQ(stored(281), -35);
  EXPECT_EQ(stored(280), others);
  const long contrast = stored(285);
  EXPECT_TRUE(plat_Scroll(GetDlgItem(page, 1104), SB_LINEDOWN, 0));
  EXPECT_EQ(stored(285), contrast + 1);
  EXPECT_TRUE(plat_Scroll(GetDlgItem(page, 1104), SB_PAGEUP, 0));
  EXPECT_EQ(stored(285), contrast + 1 - 20);
  // Out of range: the range message names both ends, nothing is stored.
  plat_MessageBoxClear();
  plat_ScriptBegin();
  answerModal(PLAT_MODAL_MESSAGEBOX, 0, IDOK);
  EXPECT_TRUE(plat_SetText(GetDlgItem(page, 1094), u"150"));
  SetFocus(GetDlgItem(page, 1098));
  EXPECT_EQ(plat_ScriptRemaining(), 0u);
  plat_ScriptEnd();
  ASSERT_EQ(plat_MessageBoxCount(), 1);
  const std::string message = test_Ascii(boxText(0).c_str());
  EXPECT_NE(message.find("-100"), std::string::npos) << message;
  EXPECT_NE(message.find(" 100"), std::string::npos) << message;
  EXPECT_EQ(stored(277), local_BalanceValue(0, 2));
}

// The level up-downs step the level as its edit shows it (-4 to 3), each
// step one bit of the row's byte, and stop at the ends of the range.
TEST_F(DocPagesTest, LevelUpDownsStepTheShownLevel) {
  store(391, 2);
  HWND page = openActive(512, ui_PageProcedure<&ColourProcedure26>, 26, UI_KIND_SUBSHEET);
  ASSERT_NE(page, nullptr);
  struct Case {
    LONG spin;
    LONG edit;
    int row;
    int steps;
    int level;  // shown afterwards
  } const cases[] = {
      {2603, 2600, 0, 1, -3}, {2603, 2600, 0, 3, 0}, {2604, 2601, 1, 9, 3},
      {2604, 2601, 1, -2, 1}, {2605, 2602, 2, 2, -2}, {2605, 2602, 2, -5, -4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.spin << " by " << c.steps);
    EXPECT_TRUE(plat_Spin(GetDlgItem(page, c.spin), c.steps));
    PlatControlState edit{}, spin{};
    ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, c.edit), &edit));
    ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, c.spin), &spin));
    EXPECT_EQ(test_Ascii(edit.text), std::to_string(c.level));
    EXPECT_EQ(static_cast<SHORT>(spin.position), c.level);
    const long bit = c.level < -3 ? 0 : 1L << (c.level + 3 + ColourSampleTable[c.row].shift);
    EXPECT_EQ(stored(ColourSampleTable[c.row].ids[2]), bit);
  }
  EXPECT_EQ(plat_MessageBoxCount(), 0);
}

std::string local_Profile(const char* deviceClass, const char* signature, size_t size) {
  std::string bytes(size, '\0');
  auto put = [&](size_t at, const char* four) {
    if (at + 4 <= bytes.size()) memcpy(&bytes[at], four, 4);
  };
  if (size >= 4) {
    bytes[0] = static_cast<char>((size >> 24) & 0xFF);
    bytes[1] = static_cast<char>((size >> 16) & 0xFF);
    bytes[2] = static_cast<char>((size >> 8) & 0xFF);
    bytes[3] = static_cast<char>(size & 0xFF);
  }
  put(12, deviceClass);
  put(16, "RGB ");
  put(20, "XYZ ");
  put(36, signature);
  return bytes;
}

TEST_F(DocPagesTest, ProfilesAreCheckedBeforeTheyAreTaken) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/icc/good.icm"), local_Profile("mntr", "acsp", 200)));
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/icc/badsig.icm"), local_Profile("mntr", "ascp", 200)));
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/icc/short.icm"), local_Profile("mntr", "acsp", 100)));
  HWND page = open(507, ui_PageProcedure<&ColourProcedure27>, 27, UI_KIND_SUBSHEET);
  ASSERT_NE(page, nullptr);
  struct Case {
    const char16_t* path;
    LONG accepted;
    UINT message;
    const char16_t* name;
  } const cases[] = {
      {u"c:\\icc\\good.icm", 1, 0, nullptr},
      {u"c:\\icc\\missing.icm", 0, 381, u"missing.icm"},
      {u"c:\\icc\\badsig.icm", 0, 388, nullptr},
      {u"c:\\icc\\short.icm", 0, 388, nullptr},
  };
  for (const Case& c : cases) {
    store(1303, 0);
    plat_MessageBoxClear();
    ControlContext context{};
    ctx_Init(&context, page, nullptr, 27, WM_COMMAND, UI_KIND_SUBSHEET);
    EXPECT_EQ(cl_CheckFirstProfile(&context, c.path, 0, 0), c.accepted) << test_Ascii(c.path);
    EXPECT_EQ(plat_MessageBoxCount(), c.accepted ? 0 : 1) << test_Ascii(c.path);
    if (c.message) {
      std::u16string text = boxText(0);
      EXPECT_EQ(text.rfind(loaded(c.message), 0), 0u) << test_Ascii(text.c_str());
      if (c.name) {
        EXPECT_EQ(text, loaded(c.message) + u"\n" + c.name);
      }
    }
    EXPECT_EQ(stored(1303), c.accepted);
    EXPECT_EQ(ctx_GetOutcome(&context), c.accepted);
    if (c.accepted) {
      WORD type = 0;
      DWORD size = 0;
      DdmValue value{};
      ASSERT_EQ(fmap_GetValue(1832, sheet_->current->devmode, sheet_->current->printerData, &type, &size, &value), 0);
      EXPECT_EQ(std::u16string(value.text), c.path);
    }
    if (context.refreshIds) GlobalFree(context.refreshIds);
  }
  // The second profile takes 1304, 1305 and 1833.
  store(1305, 1);
  ControlContext context{};
  ctx_Init(&context, page, nullptr, 27, WM_COMMAND, UI_KIND_SUBSHEET);
  EXPECT_EQ(cl_CheckSecondProfile(&context, u"c:\\icc\\good.icm", 0, 0), 1);
  EXPECT_EQ(stored(1304), 1);
  EXPECT_EQ(stored(1305), 0);
  if (context.refreshIds) GlobalFree(context.refreshIds);
}

TEST_F(DocPagesTest, ABadProfileAtTheStartIsDropped) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/icc/good.icm"), local_Profile("mntr", "acsp", 200)));
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/icc/badsig.icm"), local_Profile("mntr", "ascp", 200)));
  struct Case {
    const char16_t* path;
    LONG rows;
    long flag;
  } const cases[] = {{u"c:\\icc\\badsig.icm", 1, 0}, {u"c:\\icc\\good.icm", 2, 1}};
  for (const Case& c : cases) {
    store(1303, 1);
    std::u16string padded(c.path);
    padded.resize(129, u'\0');
    ASSERT_EQ(fmap_SetTyped(sheet_->current->devmode, sheet_->current->printerData, 1832, CMN_TYPE_WSTR,
                            padded.c_str()),
              0);
    plat_MessageBoxClear();
    HWND page = open(507, ui_PageProcedure<&ColourProcedure27>, 27, UI_KIND_SUBSHEET);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(SendDlgItemMessageW(page, 1081, CB_GETCOUNT, 0, 0), c.rows) << test_Ascii(c.path);
    EXPECT_EQ(stored(1303), c.flag);
    EXPECT_EQ(plat_MessageBoxCount(), c.flag ? 0 : 1);
    if (c.rows == 2) {
      EXPECT_EQ(SendDlgItemMessageW(page, 1081, CB_GETCURSEL, 0, 0), 1);
    }
    close(page, 27);
    forget(page);
  }
}

// ------------------------------------------------------ details, version

TEST_F(DocPagesTest, HiddenControlsShowOnlyForBothButtonsShiftAndControl) {
  HWND page = open(504, dt_DetailsPageProc, 13, UI_KIND_PAGE);
  ASSERT_NE(page, nullptr);
  HWND hidden = GetDlgItem(page, 3313);
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 3311)));
  EXPECT_FALSE(IsWindowVisible(hidden));
  RECT place{};
  GetWindowRect(hidden, &place);
  POINT inside = {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  ScreenToClient(page, &inside);
  const LPARAM at = MAKELPARAM(inside.x, inside.y);
  const LPARAM outside = MAKELPARAM(1, 1);
  SendMessageW(page, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageW(page, WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT | MK_CONTROL, at);
  SendMessageW(page, WM_LBUTTONDBLCLK, 15, outside);
  EXPECT_FALSE(IsWindowVisible(hidden));
  SendMessageW(page, WM_LBUTTONDBLCLK, 15, at);
  EXPECT_TRUE(IsWindowVisible(hidden));
}

TEST_F(DocPagesTest, InputCheckNeedsTheUserText) {
  HWND page = open(504, dt_DetailsPageProc, 13, UI_KIND_PAGE);
  ASSERT_NE(page, nullptr);
  const ControlRecord* input = ui_FindPageControl(page, 13, 3311);
  ASSERT_NE(input, nullptr);
  CheckDlgButton(page, 3292, BST_CHECKED);
  SetDlgItemTextW(page, 3294, u"");
  ControlContext context{};
  ctx_Init(&context, page, nullptr, 13, WM_COMMAND, UI_KIND_PAGE);
  context.nextHandler = local_Capture;
  g_called = false;
  EXPECT_EQ(input->handler(&context, WM_COMMAND, MAKEWPARAM(3311, BN_CLICKED), 0, input, input->extra), 0);
  EXPECT_FALSE(g_called);
  ASSERT_EQ(plat_MessageBoxCount(), 1);
  EXPECT_NE(boxText(0).find(loaded(740)), std::u16string::npos);
  EXPECT_EQ(GetFocus(), GetDlgItem(page, 3294));
  // With a text the push-button default runs.
  SetDlgItemTextW(page, 3294, u"user");
  input->handler(&context, WM_COMMAND, MAKEWPARAM(3311, BN_CLICKED), 0, input, input->extra);
  EXPECT_TRUE(g_called);
  EXPECT_EQ(plat_MessageBoxCount(), 1);
  if (context.refreshIds) GlobalFree(context.refreshIds);
}

TEST_F(DocPagesTest, DetailButtonsOpenTheirDialogsAndTheDocument) {
  HWND page = openActive(504, dt_DetailsPageProc, 13, UI_KIND_PAGE);
  ASSERT_NE(page, nullptr);
  // 3311 is hidden: its command reaches the page as a keyboard would send it.
  SetDlgItemTextW(page, 3294, u"user");
  struct Case {
    LONG button;
    DWORD templateId;
  } const cases[] = {{3312, 510}, {3311, 869}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    plat_ModalClear();
    plat_ScriptBegin();
    ASSERT_TRUE(test_ScriptAnswer(PLAT_MODAL_DIALOG, IDCANCEL, c.templateId));
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, c.button)));
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    ASSERT_EQ(plat_ModalCount(), 1u);
    PlatModalRecord opened{};
    ASSERT_TRUE(plat_ModalGet(0, &opened));
    EXPECT_EQ(opened.templateId, c.templateId);
    EXPECT_EQ(opened.owner, page);
  }
  // The version dialog's button opens the database's document with the shell.
  HWND dialog = open(510, dt_VersionDialogProc, 8, UI_KIND_SUBDIALOG);
  ASSERT_NE(dialog, nullptr);
  plat_ModalClear();
  EXPECT_TRUE(plat_Click(GetDlgItem(dialog, 1353)));
  WCHAR* document = nullptr;
  ASSERT_EQ(ddd_ReadTableString(&session_->main, 29, 0, &document), DDD_OK);
  const std::u16string expected = document ? document : u"";
  ddd_FreeMemory(document);
  ASSERT_EQ(plat_ModalCount(), 1u);
  PlatModalRecord shell{};
  ASSERT_TRUE(plat_ModalGet(0, &shell));
  EXPECT_EQ(shell.kind, static_cast<DWORD>(PLAT_MODAL_SHELLEXECUTE));
  EXPECT_EQ(std::u16string(shell.caption), u"open");
  EXPECT_EQ(std::u16string(shell.text), expected);
  EXPECT_FALSE(expected.empty());
}

namespace {

// The rows of the details list, read back from the list box.
std::vector<std::u16string> local_ListRows(HWND list) {
  std::vector<std::u16string> rows;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    std::u16string row(static_cast<size_t>(length > 0 ? length : 0) + 1, u'\0');
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(row.data()));
    row.resize(std::char_traits<char16_t>::length(row.c_str()));
    rows.push_back(row);
  }
  return rows;
}

// The details table's settings in its order, as the sample names them and
// their defaults; the job-monitor setting and the empty slot 36914 last
// in their places.
struct DetailRow {
  DDMID id;
  const char16_t* text;
};
constexpr DetailRow kDetailRows[] = {
    {457, u"Tray Switching\tOff"},      {1332, u"Header Version\tOff"},   {1324, u"Scaling\tOff"},
    {1333, u"Raster Only\tOff"},        {440, u"Data Compression\tOff"},  {1321, u"Job Monitor\tOff"},
    {1331, u"Paper Dimensions\tOff"},   {1349, u"Banner Page\tOff"},      {1336, u"Mirror Print\tOff"},
    {1344, u"Printer Collate\tOff"},    {8206, u"Status Reports\tOff"},   {1854, u"Owner Mark\tNone"},
    {1345, u"Skip Blank Pages\tOff"},   {1318, u"Gray Enhancement\tOff"}, {1316, u"Smoothing\tOff"},
    {455, u"Text Dither\tOff"},         {454, u"Graphics Dither\tOff"},   {1293, u"Graphics Mode A\tOff"},
    {1294, u"Graphics Mode B\tOff"},    {1284, u"Status Monitor\tOn"},    {1302, u"Metafile Spooling\tOff"},
    {330, u"Offset Stacking\tOff"},     {1319, u"Edge Enhancement\tOff"}, {443, u"Fine Mode\tOff"},
    {345, u"Fold\tFold 0"},             {1325, u"Page Protect\tOff"},     {386, u"Pattern Resolution\tOff"},
    {464, u"Sleep Mode\tOff"},          {1861, u"Quiet Mode\tOff"},       {1348, u"Separator Page\tOff"},
    {1355, u"Draft Preview\tOff"},      {36914, nullptr},
};
static_assert(std::size(kDetailRows) == UI_DETAIL_SETTINGS);

}  // namespace

// One row for each setting of the table with an option list that is
// offered: the job-monitor row only with the job monitor, never the empty
// slot.
TEST_F(DocPagesTest, DetailsListShowsTheOfferedSettingsInTableOrder) {
  for (const DetailRow& row : kDetailRows) ASSERT_EQ(row.id, DetailSettingIds[&row - kDetailRows]);
  for (DWORD monitor : {0u, 1u}) {
    SCOPED_TRACE(monitor);
    state_.jobMonitor = monitor;
    HWND page = openActive(504, dt_DetailsPageProc, 13, UI_KIND_PAGE);
    ASSERT_NE(page, nullptr);
    std::vector<std::u16string> expected;
    for (const DetailRow& row : kDetailRows)
      if (row.text && (row.id != 1321 || monitor)) expected.push_back(row.text);
    EXPECT_EQ(expected.size(), monitor ? 31u : 30u);
    const std::vector<std::u16string> shown = local_ListRows(GetDlgItem(page, 3300));
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], expected[i]) << i << " " << test_Ascii(shown[i]);
    close(page, 13);
    forget(page);
  }
}

// The row the list shows decides the row editor (disabled without the
// right to change settings), the scale group of DDMID 11 (shown for 1324,
// enabled while 1324 is on and settings may change), the job-monitor note
// 3302 and the other note 3309 (hidden for 1854).
TEST_F(DocPagesTest, DetailsRowDecidesTheEditorTheScaleGroupAndTheNotes) {
  state_.jobMonitor = 1;
  struct Case {
    DDMID row;
    int scaling;  // 1324's value
    LONG permission;
    int editor;  // 3303 and 3304: 0 hidden, 1 disabled, 2 enabled
    int scale;   // 1010, 3305 and 1185: the same
    bool monitorNote;
    bool otherNote;
  } const cases[] = {
      {457, 0, 1, 2, 0, false, true},    {1324, 0, 1, 2, 1, false, true}, {1324, 1, 1, 2, 2, false, true},
      {1854, 0, 1, 0, 0, false, false},  {1321, 0, 1, 2, 0, true, true},  {1355, 1, 1, 2, 0, false, true},
      {457, 0, 0, 1, 0, false, true},    {1324, 1, 0, 1, 1, false, true}, {1854, 1, 0, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << " " << c.scaling << " " << c.permission);
    state_.permission = c.permission;
    store(1324, c.scaling);
    HWND page = openActive(504, dt_DetailsPageProc, 13, UI_KIND_PAGE);
    ASSERT_NE(page, nullptr);
    HWND list = GetDlgItem(page, 3300);
    const std::vector<std::u16string> rows = local_ListRows(list);
    std::u16string name;
    for (const DetailRow& row : kDetailRows)
      if (row.id == c.row) name = std::u16string(row.text).substr(0, std::u16string(row.text).find(u'\t'));
    int index = -1;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].substr(0, rows[i].find(u'\t')) == name) index = static_cast<int>(i);
    ASSERT_GE(index, 0) << test_Ascii(name);
    ASSERT_TRUE(plat_ChooseIndex(list, index, FALSE));
    PlatControlState state{};
    ASSERT_TRUE(plat_ReadControl(list, &state));
    EXPECT_EQ(state.selection, index);
    ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, 3303), &state));
    EXPECT_EQ(state.visible != 0, c.editor != 0);
    EXPECT_EQ(state.enabled != 0, c.editor == 2);
    // The label: the editor's setting name while it shows, else nothing
    // (the labels' refresh writes the empty slot's label empty).
    ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, 3304), &state));
    if (c.editor) {
      EXPECT_TRUE(state.visible);
      EXPECT_EQ(state.enabled != 0, c.editor == 2);
      EXPECT_NE(std::u16string(state.text), u"");
    } else {
      EXPECT_TRUE(!state.visible || state.text[0] == 0) << test_Ascii(state.text);
    }
    if (c.editor && c.row != 1854) {
      // The editor holds the row's options, its current one chosen.
      ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, 3303), &state));
      EXPECT_EQ(state.count, 2);
      const std::u16string row = rows[static_cast<size_t>(index)];
      EXPECT_EQ(std::u16string(state.text), row.substr(row.find(u'\t') + 1));
    }
    for (LONG id : {1010L, 3305L, 1185L}) {
      ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, id), &state));
      EXPECT_EQ(state.visible != 0, c.scale != 0) << id;
      if (c.scale) {
        EXPECT_EQ(state.enabled != 0, c.scale == 2) << id;
      }
    }
    EXPECT_EQ(IsWindowVisible(GetDlgItem(page, 3302)) != 0, c.monitorNote);
    EXPECT_EQ(IsWindowVisible(GetDlgItem(page, 3309)) != 0, c.otherNote);
    close(page, 13);
    forget(page);
  }
}

// A double click on a row steps its setting to the next option, only
// while settings may be changed; the row editor's choice is stored too.
TEST_F(DocPagesTest, DetailsRowsChangeByDoubleClickWithTheRightToChangeAndByTheEditor) {
  for (LONG permission : {1L, 0L}) {
    SCOPED_TRACE(permission);
    state_.permission = permission;
    store(457, 0);
    HWND page = openActive(504, dt_DetailsPageProc, 13, UI_KIND_PAGE);
    ASSERT_NE(page, nullptr);
    HWND list = GetDlgItem(page, 3300);
    ASSERT_EQ(local_ListRows(list).at(0), u"Tray Switching\tOff");
    ASSERT_TRUE(plat_ChooseIndex(list, 0, TRUE));
    EXPECT_EQ(stored(457), permission ? 1 : 0);
    EXPECT_EQ(local_ListRows(list).at(0), permission ? u"Tray Switching\tOn" : u"Tray Switching\tOff");
    if (permission) {
      // The row editor's choice is stored and the row shows it.
      ASSERT_TRUE(plat_ChooseIndex(GetDlgItem(page, 3303), 0, FALSE));
      EXPECT_EQ(stored(457), 0);
      EXPECT_EQ(local_ListRows(list).at(0), u"Tray Switching\tOff");
    }
    close(page, 13);
    forget(page);
  }
}

// The scale edit of DDMID 11 takes the positions of its four choices: a
// stored scale outside them is refused when the edit is left without a new
// value, with the range message, and the focus goes back to the edit; one
// inside them lets the focus go.
TEST_F(DocPagesTest, AStoredScaleOutsideTheEditsRangeIsRefusedOnLeaving) {
  store(1324, 1);
  for (int value : {0, 9, 2}) {
    SCOPED_TRACE(value);
    store(11, value);
    HWND page = openActive(504, dt_DetailsPageProc, 13, UI_KIND_PAGE);
    ASSERT_NE(page, nullptr);
    HWND list = GetDlgItem(page, 3300);
    const std::vector<std::u16string> rows = local_ListRows(list);
    int scaling = -1;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].rfind(u"Scaling\t", 0) == 0) scaling = static_cast<int>(i);
    ASSERT_GE(scaling, 0);
    ASSERT_TRUE(plat_ChooseIndex(list, scaling, FALSE));
    HWND edit = GetDlgItem(page, 1010);
    PlatControlState state{};
    ASSERT_TRUE(plat_ReadControl(edit, &state));
    ASSERT_TRUE(state.visible && state.enabled);
    EXPECT_EQ(std::u16string(state.text), test_W(std::to_string(value).c_str()));
    const ControlRecord* record = ui_FindPageControl(page, 13, 1010);
    ASSERT_NE(record, nullptr);
    ControlContext context{};
    ctx_Init(&context, page, nullptr, 13, WM_COMMAND, UI_KIND_PAGE);
    LONG low = 0;
    LONG high = 0;
    ASSERT_TRUE(ui_GetControlRange(&context, record, &low, &high));
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 4);
    const bool outside = value < low || value > high;
    plat_MessageBoxClear();
    SetFocus(edit);
    SetFocus(list);
    if (outside) {
      ASSERT_EQ(plat_MessageBoxCount(), 1);
      WCHAR* expected = nullptr;
      ASSERT_TRUE(ui_LoadFormatString(nullptr, &expected, 0, 700, u"Scale", u"1", u"4"));
      EXPECT_EQ(boxText(0), std::u16string(expected)) << test_Ascii(boxText(0));
      GlobalFree(expected);
      EXPECT_EQ(GetFocus(), edit);
      // Leaving the page from the edit keeps the page; the focus moves on,
      // and the edit's focus loss brings the message and the focus back.
      plat_MessageBoxClear();
      NMHDR kill{frame_, 0, static_cast<UINT>(PSN_KILLACTIVE)};
      ctx_Init(&context, page, nullptr, 13, WM_NOTIFY, UI_KIND_PAGE);
      EXPECT_EQ(record->handler(&context, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&kill), record, record->extra), 1);
      EXPECT_EQ(plat_MessageBoxCount(), 1);
      EXPECT_EQ(GetFocus(), edit);
    } else {
      EXPECT_EQ(plat_MessageBoxCount(), 0);
      EXPECT_EQ(GetFocus(), list);
    }
    EXPECT_EQ(stored(11), value);
    if (context.refreshIds) GlobalFree(context.refreshIds);
    close(page, 13);
    forget(page);
  }
}

// The colour processing chosen in 1093 (DDMID 293) picks what list 1224 shows (the
// screen for 2, the intent for 3, nothing else) and the setting whose file
// text 1086 names (293 itself for 1 and 4, the one the list shows for 2
// and 3); any other value leaves the text as it was.
TEST_F(DocPagesTest, QualityPicksTheModeListAndItsFileText) {
  HWND page = openActive(505, ui_PageProcedure<&ColourProcedure3>, 3, UI_KIND_PAGE);
  ASSERT_NE(page, nullptr);
  struct Case {
    int quality;
    DDMID follower;  // 390 or 23 (0 none), set to 1 first
    std::vector<std::u16string> rows;
    const char16_t* text;
  };
  const std::vector<std::u16string> none;
  const Case cases[] = {
      {2, 390, {u"Fine Screen", u"Coarse Screen"}, u"coarse.scr"},
      {3, 23, {u"Device Intent", u"Picture Intent"}, u"picture.icm"},
      {4, 0, none, u"photo.crd"},
      {5, 0, none, u"photo.crd"},
      {1, 0, none, u""},
      {0, 0, none, u""},
      {3, 0, {u"Device Intent", u"Picture Intent"}, u"device.icm"},
      {0, 0, none, u"device.icm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.quality << " " << c.follower);
    store(390, c.follower == 390 ? 1 : 0);
    store(23, c.follower == 23 ? 1 : 0);
    ASSERT_TRUE(plat_ChooseIndex(GetDlgItem(page, 1093), c.quality, FALSE));
    ASSERT_EQ(stored(293), c.quality);
    const std::vector<std::u16string> rows = local_ListRows(GetDlgItem(page, 1224));
    EXPECT_EQ(rows, c.rows) << (rows.empty() ? std::string() : test_Ascii(rows[0]));
    if (!c.rows.empty()) {
      PlatControlState state{};
      ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, 1224), &state));
      EXPECT_EQ(state.selection, c.follower ? 1 : 0);
    }
    WCHAR text[64] = {};
    GetDlgItemTextW(page, 1086, text, 64);
    EXPECT_EQ(std::u16string(text), c.text) << test_Ascii(text);
  }
}

TEST_F(DocPagesTest, VersionTextByDatabaseVersion) {
  HWND dialog = open(510, dt_VersionDialogProc, 8, UI_KIND_SUBDIALOG);
  ASSERT_NE(dialog, nullptr);
  DdmSession copy = *session_;
  struct Case {
    DWORD version;
    LONG shown;
  } const cases[] = {{0x02050022, 0x22}, {0x02060022, 0x02060022}, {0x0205FFFF, 0xFFFF}};
  for (const Case& c : cases) {
    copy.main.packedVersion = c.version;
    std::u16string text;
    ASSERT_TRUE(dt_BuildVersionText(dialog, &copy, &text));
    WCHAR* version = nullptr;
    ASSERT_TRUE(ui_LoadFormatString(nullptr, &version, 0, 490, 2L, 5L, 34L, 0L, c.shown));
    // A sheet outside the printer folder's preferences: with a full stop.
    std::u16string expected = u"Orim C5 Series " + std::u16string(version) + u".\n" + loaded(1815) + u"\n\nOrim";
    GlobalFree(version);
    EXPECT_EQ(text, expected);
  }
}

TEST_F(DocPagesTest, EachVersionDialogKeepsItsOwnFonts) {
  HWND first = open(510, dt_VersionDialogProc, 8, UI_KIND_SUBDIALOG);
  HWND second = open(510, dt_VersionDialogProc, 8, UI_KIND_SUBDIALOG);
  ASSERT_TRUE(first && second);
  for (HWND dialog : {first, second}) {
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
  }
  auto fontOf = [](HWND dialog) {
    return reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, 1213, WM_GETFONT, 0, 0));
  };
  HFONT firstFont = fontOf(first);
  HFONT secondFont = fontOf(second);
  ASSERT_NE(firstFont, nullptr);
  ASSERT_NE(secondFont, nullptr);
  EXPECT_NE(firstFont, secondFont);
  WCHAR title[64] = {};
  GetDlgItemTextW(first, 1215, title, 64);
  EXPECT_EQ(std::u16string(title), u"Orim Printer Driver");
  close(first, 8);
  forget(first);
  EXPECT_EQ(GetObjectType(firstFont), 0u);
  EXPECT_EQ(GetObjectType(secondFont), static_cast<DWORD>(OBJ_FONT));
  InvalidateRect(second, nullptr, TRUE);
  UpdateWindow(second);
  EXPECT_EQ(fontOf(second), secondFont);
  LOGFONTW font{};
  ASSERT_TRUE(GetObjectW(secondFont, sizeof font, &font));
  HDC dc = GetDC(second);
  EXPECT_EQ(font.lfHeight, -MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72));
  ReleaseDC(second, dc);
  EXPECT_EQ(font.lfWeight, FW_NORMAL);
}

}  // namespace

namespace {

struct SheetStart {
  DWORD startTemplate = 0;
  int pages = 0;
};
// Clicks button of page with action run inside the property sheet it opens.
void local_ClickIntoSheet(HWND page, LONG button, PlatStepAction action, void* data) {
  plat_ModalClear();
  plat_ScriptBegin();
  ASSERT_TRUE(test_ScriptAction(PLAT_MODAL_PROPSHEET, action, data));
  EXPECT_TRUE(plat_Click(GetDlgItem(page, button)));
  EXPECT_EQ(plat_ScriptRemaining(), 0u);
  plat_ScriptEnd();
}

void CALLBACK local_ReadSheet(const PlatModalInfo* modal, void* data) {
  auto* start = static_cast<SheetStart*>(data);
  HWND current = reinterpret_cast<HWND>(SendMessageW(modal->window, PSM_GETCURRENTPAGEHWND, 0, 0));
  // The start page told by a control only its template has.
  if (current && GetDlgItem(current, 1098)) start->startTemplate = 506;
  if (current && GetDlgItem(current, 2607)) start->startTemplate = 512;
  if (current && GetDlgItem(current, 1190)) start->startTemplate = 507;
  for (int i = 0; i < 3; ++i) {
    SendMessageW(modal->window, PSM_SETCURSEL, static_cast<WPARAM>(i), 0);
    if (SendMessageW(modal->window, PSM_GETCURRENTPAGEHWND, 0, 0)) ++start->pages;
  }
  plat_Click(GetDlgItem(modal->window, IDCANCEL));
}

// The colour page's buttons and the sub-sheet page each opens at.
struct ColourStart {
  LONG button;
  DWORD start;
};
constexpr ColourStart kColourStarts[] = {{1087, 506}, {1091, 512}, {1088, 507}};

}  // namespace

TEST_F(DocPagesTest, ColourButtonsOpenTheSubSheetAtTheirPages) {
  HWND page = openActive(505, ui_PageProcedure<&ColourProcedure3>, 3, UI_KIND_PAGE);
  ASSERT_NE(page, nullptr);
  for (const ColourStart& c : kColourStarts) {
    SCOPED_TRACE(c.button);
    SheetStart start;
    local_ClickIntoSheet(page, c.button, local_ReadSheet, &start);
    if (HasFatalFailure()) return;
    ASSERT_EQ(plat_ModalCount(), 1u);
    PlatModalRecord sheet{};
    ASSERT_TRUE(plat_ModalGet(0, &sheet));
    EXPECT_EQ(sheet.kind, static_cast<DWORD>(PLAT_MODAL_PROPSHEET));
    EXPECT_EQ(std::u16string(sheet.caption), loaded(1817));
    EXPECT_EQ(start.startTemplate, c.start);
    EXPECT_EQ(start.pages, 3);
  }
}

// --------------------------------------------------------------- pictures

TEST_F(DocPagesTest, EveryTemplateDrawsAPicture) {
  struct Case {
    DWORD templateId;
    DLGPROC procedure;
    LONG pageIndex;
    SHORT kind;
  } const cases[] = {
      {533, ui_PageProcedure<&JobKindProcedure22>, 22, UI_KIND_SUBDIALOG},
      {3340, ui_PageProcedure<&JobKindProcedure42>, 42, UI_KIND_SUBDIALOG},
      {3377, ui_PageProcedure<&JobKindProcedure43>, 43, UI_KIND_SUBDIALOG},
      {3400, ui_PageProcedure<&JobKindProcedure44>, 44, UI_KIND_SUBDIALOG},
      {521, ui_PageProcedure<&SourceProcedure2>, 2, UI_KIND_PAGE},
      {509, ui_PageProcedure<&SourceProcedure10>, 10, UI_KIND_SUBDIALOG},
      {3460, ui_PageProcedure<&SourceProcedure40>, 40, UI_KIND_SUBDIALOG},
      {3490, ui_PageProcedure<&SourceProcedure41>, 41, UI_KIND_SUBDIALOG},
      {505, ui_PageProcedure<&ColourProcedure3>, 3, UI_KIND_PAGE},
      {506, ui_PageProcedure<&ColourProcedure11>, 11, UI_KIND_SUBSHEET},
      {512, ui_PageProcedure<&ColourProcedure26>, 26, UI_KIND_SUBSHEET},
      {507, ui_PageProcedure<&ColourProcedure27>, 27, UI_KIND_SUBSHEET},
      {504, dt_DetailsPageProc, 13, UI_KIND_PAGE},
      {869, ui_PageProcedure<&DetailsProcedure4>, 4, UI_KIND_SUBDIALOG},
      {510, dt_VersionDialogProc, 8, UI_KIND_SUBDIALOG},
  };
  const std::string folder = test_PictureFolder("sheets");
  std::filesystem::create_directories(folder);
  for (const Case& c : cases) {
    // Activated, so that the controls show the settings.
    HWND window = openActive(c.templateId, c.procedure, c.pageIndex, c.kind);
    ASSERT_NE(window, nullptr) << c.templateId;
    plat_PaintTree(window);
    std::string why;
    EXPECT_TRUE(pngw_WriteWindow(window, folder + "/page-" + std::to_string(c.templateId) + ".png", &why)) << why;
    close(window, c.pageIndex);
    forget(window);
  }
}

// Restore Defaults of the colour page, clicked: the page's settings go back
// to the model's defaults; from the fine mode (271 at 1032) the resolution
// is reset too and its change text is shown.
TEST_F(DocPagesTest, RestoreFromTheFineModeResetsTheResolution) {
  struct Case {
    int before;
    int boxes;
  } const cases[] = {{1032, 1}, {513, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    store(271, c.before);
    store(14, 78644400);
    store(291, 4);
    store(1289, 1);
    HWND page = openActive(505, ui_PageProcedure<&ColourProcedure3>, 3, UI_KIND_PAGE);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(page, 1353), BST_CHECKED);
    plat_MessageBoxClear();
    plat_ScriptBegin();
    for (int i = 0; i < c.boxes; ++i) answerModal(PLAT_MODAL_MESSAGEBOX, 0, IDOK);
    EXPECT_TRUE(plat_Click(GetDlgItem(page, 1090)));
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    ASSERT_EQ(plat_MessageBoxCount(), c.boxes);
    EXPECT_EQ(stored(14), c.boxes ? 39322200 : 78644400);
    EXPECT_EQ(stored(271), 0);
    EXPECT_EQ(stored(291), 0);
    EXPECT_EQ(stored(1289), 0);
    EXPECT_EQ(IsDlgButtonChecked(page, 1353), BST_UNCHECKED);
    PlatControlState enhancement{};
    ASSERT_TRUE(plat_ReadControl(GetDlgItem(page, 1225), &enhancement));
    EXPECT_EQ(enhancement.count, 5);
    EXPECT_EQ(enhancement.selection, 0);
    if (c.boxes) {
      // The change text names the resolution and its value now.
      EXPECT_NE(boxText(0).find(u"600 dpi"), std::u16string::npos) << test_Ascii(boxText(0).c_str());
    }
    close(page, 3);
    forget(page);
  }
}

TEST_F(DocPagesTest, ResolutionNoteShowsForItsOneCombination) {
  HWND page = open(505, ui_PageProcedure<&ColourProcedure3>, 3, UI_KIND_PAGE);
  ASSERT_NE(page, nullptr);
  struct Case {
    int a;
    int mode;
    int dpi;
    bool shown;
  } const cases[] = {{0, 3, 513, true}, {1, 3, 513, false}, {0, 2, 513, false}, {0, 3, 1032, false}};
  for (const Case& c : cases) {
    store(4104, c.a);
    store(270, c.mode);
    store(271, c.dpi);
    refresh(page);
    EXPECT_EQ(IsWindowVisible(GetDlgItem(page, 1092)) != 0, c.shown) << c.a << " " << c.mode << " " << c.dpi;
  }
}

// The start-time up-downs over the model's own ranges (hours 0 to 23,
// minutes 0 to 59), clicked as a person clicks them: a step past either
// end wraps to the other, a step inside moves by one, and the edits show
// two digits.
TEST_F(DocPagesTest, StartTimeUpDownsWrapAroundAtTheirEnds) {
  struct Case {
    DDMID id;
    LONG spin;
    LONG edit;
    int from;
    int steps;
    long to;
    const char16_t* shown;
  } const cases[] = {
      {451, 3372, 3371, 23, 1, 0, u"00"},  {451, 3372, 3371, 0, -1, 23, u"23"}, {451, 3372, 3371, 7, 1, 8, u"08"},
      {451, 3372, 3371, 22, 2, 0, u"00"},  {451, 3372, 3371, 1, -2, 23, u"23"}, {452, 3375, 3374, 59, 1, 0, u"00"},
      {452, 3375, 3374, 0, -1, 59, u"59"}, {452, 3375, 3374, 10, -1, 9, u"09"}, {452, 3375, 3374, 58, 1, 59, u"59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " from " << c.from << " by " << c.steps);
    store(c.id, c.from);
    HWND dialog = openActive(3377, ui_PageProcedure<&JobKindProcedure43>, 43, UI_KIND_SUBDIALOG);
    ASSERT_NE(dialog, nullptr);
    HWND spin = GetDlgItem(dialog, c.spin);
    ASSERT_NE(spin, nullptr);
    // The up-down took the model's range at activation.
    INT low = -1;
    INT high = -1;
    SendMessageW(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, c.id == 451 ? 23 : 59);
    ASSERT_TRUE(plat_Spin(spin, c.steps));
    WCHAR text[8] = {};
    GetDlgItemTextW(dialog, c.edit, text, 8);
    EXPECT_EQ(std::u16string(text), c.shown);
    EXPECT_EQ(stored(c.id), c.to);
    close(dialog, 43);
    forget(dialog);
  }
}

TEST_F(DocPagesTest, UnderARightToLeftModuleOnlyTheSubSheetsPagesMirrorTheirSheet) {
  useModule(u"sheet-rtlmod.rsb");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(ui_IsRtlResource());
  struct Case {
    DWORD templateId;
    DLGPROC procedure;
    LONG pageIndex;
    SHORT kind;
    bool mirrored;
  } const cases[] = {
      {521, ui_PageProcedure<&SourceProcedure2>, 2, UI_KIND_PAGE, false},
      {505, ui_PageProcedure<&ColourProcedure3>, 3, UI_KIND_PAGE, false},
      {504, dt_DetailsPageProc, 13, UI_KIND_PAGE, false},
      {506, ui_PageProcedure<&ColourProcedure11>, 11, UI_KIND_SUBSHEET, true},
      {512, ui_PageProcedure<&ColourProcedure26>, 26, UI_KIND_SUBSHEET, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateId);
    // A frame as a property sheet's, with its tab control.
    frame_ = plat_CreateTestWindow(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame_, nullptr);
    SetWindowLongW(frame_, GWL_EXSTYLE, WS_EX_CONTROLPARENT);
    HWND tabs = CreateWindowExW(0, u"SysTabControl32", u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 20, frame_, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(tabs, nullptr);
    HWND window = open(c.templateId, c.procedure, c.pageIndex, c.kind);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ((GetWindowLongW(frame_, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, c.mirrored);
    EXPECT_EQ((GetWindowLongW(tabs, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, c.mirrored);
    close(window, c.pageIndex);
    forget(window);
    DestroyWindow(frame_);
    frame_ = nullptr;
  }
}


// ------------------------------------------- the model's feature variants

namespace {

// A variant of the sample model (empty: the sample itself) whose feature
// words the sheet's state takes from its database.
class DocVariantTest : public DocPagesTest, public testing::WithParamInterface<const char*> {
 protected:
  void preparePrinter() override {
    if (*GetParam()) openModelVariant(GetParam());
  }
  void SetUp() override {
    DocPagesTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ui_LoadFeatureBits(&state_));
  }
  static std::u16string shown(HWND dialog, LONG id) {
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    return text;
  }
};

// The job-kind dialog's fields by the model's features: the limits and
// the setting each field stores, and the code stored encoded where the
// long code is on (a decoded code never reaches the test's output).
class JobKindVariantTest : public DocVariantTest {};

TEST_P(JobKindVariantTest, FieldsTakeTheModelsRowsAndTheLongCodeIsStoredEncoded) {
  const std::string variant = GetParam();
  struct Case {
    const char* variant;
    DWORD userMax;
    DWORD codeMax;
    DDMID codeId;
    DDMID otherId;
  } const cases[] = {
      {"longcode", 8, 12, 5159, 5130},
      {"widetext", 24, 12, 5159, 5130},
      {"shortcode", 8, 4, 5130, 5159},
  };
  const Case* c = nullptr;
  for (const Case& each : cases)
    if (variant == each.variant) c = &each;
  ASSERT_NE(c, nullptr);
  store(334, 1);
  HWND dialog = openActive(533, ui_PageProcedure<&JobKindProcedure22>, 22, UI_KIND_SUBDIALOG);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(SendDlgItemMessageW(dialog, 1549, EM_GETLIMITTEXT, 0, 0), static_cast<LRESULT>(c->userMax));
  EXPECT_EQ(SendDlgItemMessageW(dialog, 1550, EM_GETLIMITTEXT, 0, 0), static_cast<LRESULT>(c->codeMax));
  const ControlRecord* code = ui_FindPageControl(dialog, 22, 1550);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(ui_GetCurrentSettingId(dialog, code), c->codeId);
  const std::u16string other = storedText(c->otherId);
  // Without a user text a refresh empties the code: the text comes first.
  SetDlgItemTextW(dialog, 1549, u"owner");
  EXPECT_EQ(storedText(5129), u"owner");
  const std::u16string typed = std::u16string(u"738105924613").substr(0, c->codeMax);
  SetDlgItemTextW(dialog, 1550, typed.c_str());
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1550, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1550)));
  EXPECT_EQ(plat_MessageBoxCount(), 0);
  const std::u16string kept = storedText(c->codeId);
  if (c->codeId == 5159) {
    WCHAR* encoded = nullptr;
    ASSERT_TRUE(cmn_EncodeDecodeString64(1, typed.c_str(), &encoded));
    const std::u16string expected = encoded;
    GlobalFree(encoded);
    EXPECT_TRUE(kept == expected) << "the code is stored in its encoded form";
    EXPECT_FALSE(kept == typed);
  } else {
    EXPECT_EQ(kept, typed);
  }
  EXPECT_EQ(storedText(c->otherId), other) << "the other code's setting stays";
  // Opened again, the edit shows the code as it was typed.
  close(dialog, 22);
  forget(dialog);
  dialog = openActive(533, ui_PageProcedure<&JobKindProcedure22>, 22, UI_KIND_SUBDIALOG);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(shown(dialog, 1550) == typed) << "the edit shows the decoded code";
  EXPECT_TRUE(storedText(c->codeId) == kept);
}

INSTANTIATE_TEST_SUITE_P(Models, JobKindVariantTest, testing::Values("longcode", "widetext", "shortcode"));

}  // namespace

namespace {

// What the colour sub-sheet's frame showed while it was open.
struct SheetLayout {
  DWORD startTemplate = 0;
  bool frameMirrored = false;
  int tabs = 0;
  int tabsMirrored = 0;
};
void CALLBACK local_ReadLayout(const PlatModalInfo* modal, void* data) {
  auto* layout = static_cast<SheetLayout*>(data);
  HWND current = reinterpret_cast<HWND>(SendMessageW(modal->window, PSM_GETCURRENTPAGEHWND, 0, 0));
  if (current && GetDlgItem(current, 1098)) layout->startTemplate = 506;
  if (current && GetDlgItem(current, 2607)) layout->startTemplate = 512;
  if (current && GetDlgItem(current, 1190)) layout->startTemplate = 507;
  layout->frameMirrored = (GetWindowLongW(modal->window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
  for (HWND child = GetWindow(modal->window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    WCHAR name[32] = {};
    if (GetClassNameW(child, name, 32) <= 0 || std::u16string(name) != u"SysTabControl32") continue;
    ++layout->tabs;
    if (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) ++layout->tabsMirrored;
  }
  plat_Click(GetDlgItem(modal->window, IDCANCEL));
}

}  // namespace

// The colour page's buttons open the sub-sheet at each of its three start
// pages; under a right-to-left module the start page mirrors the sheet's
// frame and tab control, while the colour page leaves its own sheet as it is.
TEST_F(DocPagesTest, UnderARightToLeftModuleTheColourSubSheetMirrorsAtEachStartPage) {
  useModule(u"sheet-rtlmod.rsb");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(ui_IsRtlResource());
  HWND page = openActive(505, ui_PageProcedure<&ColourProcedure3>, 3, UI_KIND_PAGE);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(GetWindowLongW(frame_, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
  for (const ColourStart& c : kColourStarts) {
    SCOPED_TRACE(c.button);
    SheetLayout layout;
    local_ClickIntoSheet(page, c.button, local_ReadLayout, &layout);
    if (HasFatalFailure()) return;
    ASSERT_EQ(plat_ModalCount(), 1u);
    EXPECT_EQ(layout.startTemplate, c.start);
    EXPECT_TRUE(layout.frameMirrored);
    EXPECT_EQ(layout.tabs, 1);
    EXPECT_EQ(layout.tabsMirrored, layout.tabs);
  }
  EXPECT_EQ(GetWindowLongW(frame_, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
}

namespace {

// The colour page of the monochrome variant, in the page table the
// document sheet builds from its own page list (the page's records are
// those of the template it shows: a 505 table under template 537 knows
// neither balance button).
class MonoColourTest : public DocPagesTest {
 protected:
  void preparePrinter() override { openModelVariant("mono"); }
  void SetUp() override {
    DocPagesTest::SetUp();
    if (HasFatalFailure()) return;
    LONG length = 0;
    pages_ = ui_AllocPageList(UI_SHEET_KIND_DOCUMENT, &state_, &length);
    ASSERT_NE(pages_, nullptr);
    ASSERT_TRUE(ui_BuildPageList(UI_SHEET_KIND_DOCUMENT, &state_, pages_));
    ui_FreePageTable(state_.pageTable);
    state_.pageTable = ui_CreatePageTable(pages_, length);
    ASSERT_NE(state_.pageTable, nullptr);
    for (LONG i = 0; i < length; ++i)
      if (pages_[i] && pages_[i]->pageIndex == 3) colour_ = pages_[i];
  }
  void TearDown() override {
    DocPagesTest::TearDown();
    if (pages_) GlobalFree(const_cast<PageEntry**>(pages_));
  }
  const PageEntry** pages_ = nullptr;
  const PageEntry* colour_ = nullptr;
};

}  // namespace

TEST_F(MonoColourTest, TheBalanceButtonsShowAndStoreTheSetting) {
  ASSERT_NE(colour_, nullptr);
  ASSERT_NE(colour_->descriptor, nullptr);
  const DWORD templateId = colour_->descriptor->templateId;
  EXPECT_EQ(templateId, 537u);
  for (int value : {0, 1}) {
    SCOPED_TRACE(value);
    store(1314, value);
    HWND page = openActive(templateId, ui_PageProcedure<&ColourProcedure3>, 3, UI_KIND_PAGE);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(page, 1311), value == 0 ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(page, 1317), value == 1 ? BST_CHECKED : BST_UNCHECKED);
    // A click on the other button stores its option and moves the check.
    const LONG other = value == 0 ? 1317 : 1311;
    EXPECT_TRUE(plat_Click(GetDlgItem(page, other)));
    EXPECT_EQ(stored(1314), 1 - value);
    EXPECT_EQ(IsDlgButtonChecked(page, other), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(page, value == 0 ? 1311 : 1317), BST_UNCHECKED);
    close(page, 3);
    forget(page);
  }
}

// The variant page's two balance rows follow the object kind only while
// the balance is set per kind; else they show the setting for everything,
// whatever 272 says.
TEST_F(MonoColourTest, TheBalanceRowsFollowTheKindOnlyPerKind) {
  ASSERT_NE(colour_, nullptr);
  ASSERT_NE(colour_->descriptor, nullptr);
  constexpr BalanceRow kBrightness = {1094, 3563, 1097, {275, 276, 277, 274}};
  constexpr BalanceRow kContrast = {1103, 3562, 1104, {283, 284, 285, 282}};
  const BalanceRow* const rows[2] = {&kBrightness, &kContrast};
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 4; ++k) store(rows[r]->ids[k], local_BalanceValue(r, k));
  HWND page = openActive(colour_->descriptor->templateId, ui_PageProcedure<&ColourProcedure3>, 3, UI_KIND_PAGE);
  ASSERT_NE(page, nullptr);
  struct Case {
    int perKind;
    int kind;
  } const cases[] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "per kind " << c.perKind << " kind " << c.kind);
    store(1314, c.perKind);
    EXPECT_TRUE(plat_ChooseIndex(GetDlgItem(page, 1098), c.kind, FALSE));
    EXPECT_EQ(stored(272), c.kind);
    refresh(page);
    for (int r = 0; r < 2; ++r) local_ExpectBalanceRow(page, *rows[r], local_BalanceValue(r, c.perKind ? c.kind : 3));
  }
}

// The variant page carries the balance controls in place of the quality
// group: neither its records nor its template have the quality combo, the
// list it picks, the file text or the resolution note, whatever 293 is.
TEST_F(MonoColourTest, TheVariantPageHasNoQualityGroup) {
  ASSERT_NE(colour_, nullptr);
  ASSERT_NE(colour_->descriptor, nullptr);
  for (int quality : {2, 5}) {
    SCOPED_TRACE(quality);
    store(293, quality);
    HWND page = openActive(colour_->descriptor->templateId, ui_PageProcedure<&ColourProcedure3>, 3, UI_KIND_PAGE);
    ASSERT_NE(page, nullptr);
    for (LONG id : {1093L, 1224L, 1086L, 1092L}) {
      EXPECT_EQ(ui_FindPageControl(page, 3, id), nullptr) << id;
      EXPECT_EQ(GetDlgItem(page, id), nullptr) << id;
    }
    EXPECT_NE(ui_FindPageControl(page, 3, 1311), nullptr);
    EXPECT_EQ(stored(293), quality);
    close(page, 3);
    forget(page);
  }
}

// A profile chosen through the file dialog of button 1000 (1001): a
// refused file tells why and shows the dialog again; a good file is taken
// into 1303/1832 (1304/1305/1833); a cancel leaves them.
TEST_F(DocPagesTest, ProfilesChosenThroughTheFileDialogAreCheckedAndStored) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/icc/good.icm"), local_Profile("mntr", "acsp", 200)));
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/icc/other.icm"), local_Profile("mntr", "acsp", 300)));
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/icc/badsig.icm"), local_Profile("mntr", "ascp", 200)));
  store(1303, 0);
  store(1304, 0);
  store(1305, 1);
  HWND page = openActive(507, ui_PageProcedure<&ColourProcedure27>, 27, UI_KIND_SUBSHEET);
  ASSERT_NE(page, nullptr);
  struct Case {
    LONG button;
    const char16_t* refused;  // first chosen, then refused with message
    UINT message;
    const char16_t* chosen;  // null: the dialog cancelled
  } const cases[] = {
      {1000, u"c:\\icc\\badsig.icm", 388, nullptr},
      {1000, u"c:\\icc\\missing.icm", 381, u"c:\\icc\\good.icm"},
      {1001, nullptr, 0, u"c:\\icc\\other.icm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const std::u16string firstBefore = storedText(1832);
    const std::u16string secondBefore = storedText(1833);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(page, c.button)));
    plat_MessageBoxClear();
    plat_ModalClear();
    plat_ScriptBegin();
    if (c.refused) {
      answerModal(PLAT_MODAL_OPENFILE, 0, IDOK, c.refused);
      answerModal(PLAT_MODAL_MESSAGEBOX, 0, IDOK);
    }
    answerModal(PLAT_MODAL_OPENFILE, 0, c.chosen ? IDOK : IDCANCEL, c.chosen);
    EXPECT_TRUE(plat_Click(GetDlgItem(page, c.button)));
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    EXPECT_EQ(plat_ModalCount(), c.refused ? 3u : 1u);
    PlatModalRecord dialog{};
    ASSERT_TRUE(plat_ModalGet(0, &dialog));
    EXPECT_EQ(dialog.kind, static_cast<DWORD>(PLAT_MODAL_OPENFILE));
    EXPECT_EQ(plat_MessageBoxCount(), c.refused ? 1 : 0);
    if (c.refused) {
      EXPECT_EQ(boxText(0).rfind(loaded(c.message), 0), 0u) << test_Ascii(boxText(0).c_str());
    }
    if (!c.chosen) {
      EXPECT_EQ(storedText(1832), firstBefore);
      EXPECT_EQ(storedText(1833), secondBefore);
      EXPECT_EQ(stored(1303), 0);
    } else if (c.button == 1000) {
      EXPECT_EQ(storedText(1832), c.chosen);
      EXPECT_EQ(stored(1303), 1);
    } else {
      EXPECT_EQ(storedText(1833), c.chosen);
      EXPECT_EQ(stored(1304), 1);
      EXPECT_EQ(stored(1305), 0);
      EXPECT_EQ(storedText(1832), firstBefore) << "the first profile stays";
    }
  }
}

// ------------------------------------ version dialog and message boxes

namespace {

// The version dialog owned by a sheet frame of the given title, itself
// owned by the printers folder's window, as a sheet's dialog sits.
class VersionHostTest : public DocPagesTest {
 protected:
  void TearDown() override {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) close(it->first, it->second);
    open_.clear();
    if (sheetFrame_) DestroyWindow(sheetFrame_);
    if (folder_) DestroyWindow(folder_);
    sheetFrame_ = folder_ = nullptr;
    DocPagesTest::TearDown();
  }
  HWND openUnder(const char16_t* title) {
    if (sheetFrame_) DestroyWindow(sheetFrame_);
    if (!folder_) folder_ = CreateWindowExW(0, u"Static", u"Printers", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200,
                                            nullptr, nullptr, nullptr, nullptr);
    sheetFrame_ = CreateWindowExW(0, u"Static", title, WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, folder_, nullptr,
                                  nullptr, nullptr);
    HWND dialog = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(510), sheetFrame_,
                                     dt_VersionDialogProc, reinterpret_cast<LPARAM>(sheet_));
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return nullptr;
    ShowWindow(dialog, SW_SHOW);
    open_.push_back({dialog, 8});
    return dialog;
  }
  static std::u16string paintedText(HWND dialog, LONG id) {
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
    WCHAR text[512] = {};
    GetDlgItemTextW(dialog, id, text, 512);
    return text;
  }
  HWND folder_ = nullptr;
  HWND sheetFrame_ = nullptr;
};

}  // namespace

// The text the dialog shows: the database version read in and outside the
// 0x0205xxxx range, with its full stop only outside the printer folder's
// Printing Preferences window.
TEST_F(VersionHostTest, TheShownVersionTextFollowsTheDatabaseAndTheWindow) {
  struct Case {
    SHORT sheetMode;
    const char16_t* title;
    bool fullStop;
  } const hosts[] = {
      {UI_SHEET_DOCUMENT, u"Orim Sheet Printing Preferences", true},  // an application's sheet
      {UI_SHEET_USER_DEFAULT, u"Orim Sheet Printing Preferences", false},
      {UI_SHEET_USER_DEFAULT, u"Orim Sheet Document Defaults", true},
  };
  struct Version {
    DWORD packed;
    LONG shown;
  } const versions[] = {{0x02050107, 0x0107}, {0x03000107, 0x03000107}};
  const DWORD original = session_->main.packedVersion;
  for (const Case& host : hosts) {
    for (const Version& v : versions) {
      SCOPED_TRACE(test_Ascii(host.title) + " mode " + std::to_string(host.sheetMode) + " " +
                   std::to_string(v.packed));
      state_.sheetMode = host.sheetMode;
      session_->main.packedVersion = v.packed;
      HWND dialog = openUnder(host.title);
      ASSERT_NE(dialog, nullptr);
      WCHAR* version = nullptr;
      ASSERT_TRUE(ui_LoadFormatString(nullptr, &version, 0, 490, 2L, 5L, 34L, 0L, v.shown));
      const std::u16string expected = u"Orim C5 Series " + std::u16string(version) + (host.fullStop ? u"." : u"") +
                                      u"\n" + loaded(1815) + u"\n\nOrim";
      GlobalFree(version);
      EXPECT_EQ(paintedText(dialog, 1213), expected);
      EXPECT_EQ(paintedText(dialog, 1215), u"Orim Printer Driver");
      close(dialog, 8);
      forget(dialog);
    }
  }
  session_->main.packedVersion = original;
}

// Two version dialogs: after the first closes, the second still draws its
// texts in its own fonts (the display list names their faces and sizes,
// never the stand-in a deleted font would leave).
TEST_F(VersionHostTest, TheSecondVersionDialogDrawsWithLiveFontsAfterTheFirstCloses) {
  HWND first = openUnder(u"Document Properties");
  HWND second = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(510), sheetFrame_, dt_VersionDialogProc,
                                   reinterpret_cast<LPARAM>(sheet_));
  ASSERT_TRUE(first && second);
  ShowWindow(second, SW_SHOW);
  open_.push_back({second, 8});
  paintedText(first, 1213);
  paintedText(second, 1213);
  close(first, 8);
  forget(first);
  HDC dc = GetDC(second);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(second, dc);
  struct Row {
    LONG control;
    LONG points;
    LONG weight;
  } const rows[] = {{1213, 9, FW_NORMAL}, {1215, 18, FW_BOLD}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control);
    HWND control = GetDlgItem(second, row.control);
    ASSERT_NE(control, nullptr);
    plat_DrawClear(control);
    InvalidateRect(second, nullptr, TRUE);
    plat_PaintTree(second);
    int texts = 0;
    for (DWORD i = 0; i < plat_DrawCount(control); ++i) {
      PlatDrawItem item{};
      if (!plat_DrawGet(control, i, &item) || item.kind != PLAT_DRAW_TEXT) continue;
      ++texts;
      EXPECT_EQ(std::u16string(item.face), u"Arial") << test_Ascii(item.text);
      EXPECT_EQ(std::abs(item.height), MulDiv(row.points, dpi, 72)) << test_Ascii(item.text);
      EXPECT_EQ(item.weight, row.weight) << test_Ascii(item.text);
    }
    EXPECT_GT(texts, 0);
  }
}

// Under a right-to-left resource module the pages' message boxes read from
// the right; under the left-to-right one they do not. The input check of
// the details page refuses an empty user text with its message and opens
// nothing.
TEST_F(DocPagesTest, MessageBoxesOfThePagesReadRightToLeftUnderARightToLeftModule) {
  for (const char16_t* module : {u"sheet-rtlmod.rsb", u"sheet-ltrmod.rsb"}) {
    SCOPED_TRACE(test_Ascii(module));
    useModule(module);
    if (HasFatalFailure()) return;
    const bool rtl = ui_IsRtlResource() != FALSE;
    EXPECT_EQ(rtl, module[6] == u'r');
    HWND page = openActive(504, dt_DetailsPageProc, 13, UI_KIND_PAGE);
    ASSERT_NE(page, nullptr);
    CheckDlgButton(page, 3292, BST_CHECKED);
    SetDlgItemTextW(page, 3294, u"");
    plat_MessageBoxClear();
    plat_ModalClear();
    plat_ScriptBegin();
    answerModal(PLAT_MODAL_MESSAGEBOX, 0, IDOK);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(3311, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, 3311)));
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    ASSERT_EQ(plat_ModalCount(), 1u);
    PlatModalRecord box{};
    ASSERT_TRUE(plat_ModalGet(0, &box));
    EXPECT_EQ(box.kind, static_cast<DWORD>(PLAT_MODAL_MESSAGEBOX));
    ASSERT_EQ(plat_MessageBoxCount(), 1);
    WCHAR text[512] = {};
    UINT style = 0;
    ASSERT_TRUE(plat_MessageBoxGet(0, nullptr, 0, text, 512, &style));
    EXPECT_NE(std::u16string(text).find(loaded(740)), std::u16string::npos) << test_Ascii(text);
    EXPECT_EQ((style & (MB_RTLREADING | MB_RIGHT)) != 0, rtl);
    if (rtl) {
      EXPECT_EQ(style & (MB_RTLREADING | MB_RIGHT), static_cast<UINT>(MB_RTLREADING | MB_RIGHT));
    }
    close(page, 13);
    forget(page);
  }
}

// The colour page of the monochrome model, for a person to look at.
TEST_F(MonoColourTest, TheMonochromeColourPageDrawsAPicture) {
  ASSERT_NE(colour_, nullptr);
  ASSERT_NE(colour_->descriptor, nullptr);
  const DWORD templateId = colour_->descriptor->templateId;
  HWND page = openActive(templateId, ui_PageProcedure<&ColourProcedure3>, 3, UI_KIND_PAGE);
  ASSERT_NE(page, nullptr);
  // Template 537 is the one with both balance buttons.
  EXPECT_NE(GetDlgItem(page, 1311), nullptr);
  EXPECT_NE(GetDlgItem(page, 1317), nullptr);
  const std::string folder = test_PictureFolder("sheets");
  std::filesystem::create_directories(folder);
  plat_PaintTree(page);
  std::string why;
  EXPECT_TRUE(pngw_WriteWindow(page, folder + "/page-" + std::to_string(templateId) + ".png", &why)) << why;
  close(page, 3);
  forget(page);
}

// The version dialog's hidden text shows only for a double click with both
// buttons, shift and control held, inside its place.
TEST_F(VersionHostTest, TheVersionDialogsHiddenTextShowsOnlyForTheFourKeysInsideIt) {
  HWND dialog = openUnder(u"Document Properties");
  ASSERT_NE(dialog, nullptr);
  HWND hidden = GetDlgItem(dialog, 3281);
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(IsWindowVisible(hidden));
  RECT place{};
  GetWindowRect(hidden, &place);
  POINT inside = {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  ScreenToClient(dialog, &inside);
  struct Case {
    WPARAM keys;
    bool in;
  } const refused[] = {{MK_LBUTTON, true},
                       {MK_LBUTTON | MK_SHIFT | MK_CONTROL, true},
                       {MK_LBUTTON | MK_RBUTTON | MK_SHIFT, true},
                       {MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL, false}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.keys);
    SendMessageW(dialog, WM_LBUTTONDBLCLK, c.keys, c.in ? MAKELPARAM(inside.x, inside.y) : MAKELPARAM(1, 1));
    EXPECT_FALSE(IsWindowVisible(hidden));
  }
  SendMessageW(dialog, WM_LBUTTONDBLCLK, MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL,
               MAKELPARAM(inside.x, inside.y));
  EXPECT_TRUE(IsWindowVisible(hidden));
}
