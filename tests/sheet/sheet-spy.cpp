/*
 * Replaces the control procedures of a test page with one spy that logs each call and returns
 * whatever answer the test has set. The log, the answers and the hook are shared by the whole
 * process, so they are cleared around each test and whenever a sub-dialog opens. The fixtures
 * build page table, default set and session in that order, and take the session down first.
 * Further helpers supply a file dialog record, a recording host callback and a complete property
 * sheet header with its pages.
 */
#include "sheet-spy.h"

#include "common/module.h"
#include "ctl-types.h"
#include "sheet-host.h"

namespace {

struct SpyCall {
  UINT message;
  UINT code;
  LONG controlId;
  LONG pageIndex;
  WPARAM wParam;
};

std::vector<SpyCall> g_calls;
std::map<std::pair<UINT, UINT>, LONG> g_answers;
SpyHook g_hook;

// The call is logged before an answer is looked for, so a hook sees itself in the log. A hook's
// answer wins unless it is kSpyNoAnswer; then the table decides, and 0 is the result when it has
// no entry.
LONG local_Spy(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
               const void* extra) {
  (void)extra;
  // The code stays 0 for anything but WM_NOTIFY, so an answer for WM_COMMAND, for example, must be
  // set with code 0.
  UINT code = message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
  g_calls.push_back({message, code, record->controlId, ctx_GetPageIndex(context), wParam});
  if (g_hook) {
    LONG answer = g_hook(context, message, code, wParam, record);
    if (answer != kSpyNoAnswer) return answer;
  }
  auto found = g_answers.find({message, code});
  return found == g_answers.end() ? 0 : found->second;
}

std::string local_MessageName(UINT message, UINT code) {
  switch (message) {
    case WM_INITDIALOG:
      return "INITDIALOG";
    case WM_COMMAND:
      return "COMMAND";
    case WM_PAINT:
      return "PAINT";
    case WM_VKEYTOITEM:
      return "VKEYTOITEM";
    case WM_MEASUREITEM:
      return "MEASUREITEM";
    case WM_DRAWITEM:
      return "DRAWITEM";
    case WM_UI_REFRESH:
      return "REFRESH";
    case WM_UI_VALIDATE:
      return "VALIDATE";
    case WM_UI_RESTORE:
      return "RESTORE";
    case WM_NOTIFY:
      switch (code) {
        case PSN_SETACTIVE:
          return "SETACTIVE";
        case PSN_KILLACTIVE:
          return "KILLACTIVE";
        case PSN_APPLY:
          return "APPLY";
        case PSN_RESET:
          return "RESET";
        default:
          // Notification codes can be negative numbers held in a UINT; the cast prints -204
          // instead of 4294967092.
          return "NOTIFY " + std::to_string(static_cast<int>(code));
      }
    default:
      return std::to_string(message);
  }
}

constexpr DWORD kIds14[] = {14 | UI_CHECK_ON_ACTIVATE};
constexpr DWORD kIds16[] = {16 | UI_CHECK_ON_ACTIVATE | UI_CHECK_ON_REFRESH};
constexpr DWORD kIds7[] = {7};
// Check flags share the DWORD with the id, so here 274 is flagged while 278 and 282 are plain ids.
constexpr DWORD kIdsMarks[] = {274 | UI_CHECK_ON_ACTIVATE, 278, 282};
constexpr DWORD kKeepEnabled = UI_RECORD_KEEP_ENABLED;
constexpr LONG kReadOnlyIds[] = {1341, UI_NONE};
// The pair of zeros ends the list, as UI_NONE ends the read-only ids above.
constexpr HelpPair kHelpPairs[] = {{1001, 7001}, {1002, 7002}, {0, 0}};

}  // namespace

// The second value is the length of the id array beside it and must change with it, as with 3 for
// kIdsMarks. Control 1012 has no procedure and so never shows up in the spy's log.
const ControlRecord kSpyRecords[kSpyRecordCount] = {
    {1001, 1, kIds14, CTL_EDIT, local_Spy, nullptr, 2001, UI_NONE, nullptr},
    {1002, 1, kIds16, CTL_LISTBOX, local_Spy, nullptr, 2002, UI_NONE, nullptr},
    {1012, 1, kIds7, CTL_LISTBOX, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1003, 3, kIdsMarks, CTL_CHECKBOX, local_Spy, nullptr, 2003, UI_NONE, &kKeepEnabled},
    {UI_NONE, 1, kIds7, CTL_NONE, local_Spy, nullptr, UI_NONE, UI_NONE, nullptr},
};

const ControlList kSpyList = {kSpyRecords, kSpyRecordCount, 7000, kHelpPairs, kReadOnlyIds, 0, kSpyPageTemplate};
const PageEntry kSpyEntry = {kSpyPageIndex, &kSpyList, nullptr};
const PageProcedureParams kSpySubDialog = {kSpyPageIndex, UI_KIND_SUBDIALOG, nullptr, 0};
const PageProcedureParams kSpyPage = {kSpyPageIndex, UI_KIND_PAGE, nullptr, 0};

void SpySheetTest::SetUp() {
  SheetTest::SetUp();
  if (HasFatalFailure()) return;
  preparePrinter();
  if (HasFatalFailure()) return;
  spyClear();
  state_.printer = printer_;
  state_.session = session_;
  state_.permission = 1;
  state_.sheetMode = UI_SHEET_DOCUMENT;
  const PageEntry* roots[] = {pageEntry()};
  LONG length = 1;
  // Flattening yields a global allocation, while roots lives on the stack; the pointer comparison
  // below makes sure only the former is freed.
  const PageEntry** pages = withSubEntries() ? ui_FlattenPageEntries(roots, 1, &length) : roots;
  ASSERT_NE(pages, nullptr);
  state_.pageTable = ui_CreatePageTable(pages, length);
  if (pages != roots) GlobalFree(pages);
  ASSERT_NE(state_.pageTable, nullptr);
  set_ = defaultsSet();
  sheet_ = ses_Create(nullptr, &state_, &set_, nullptr);
  ASSERT_NE(sheet_, nullptr);
}

void SpySheetTest::TearDown() {
  // The session was created on the state and the set, so it goes before the page table and the set
  // are freed.
  ses_Destroy(&sheet_);
  ui_FreePageTable(state_.pageTable);
  state_.pageTable = nullptr;
  ses_FreeSettingsSet(&set_);
  spyClear();
  SheetTest::TearDown();
}

HWND SpySheetTest::openSubDialog() {
  // This also drops any hook or answer, so those meant for the dialog's creation cannot be set
  // beforehand.
  spyClear();
  return CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(kSpyDialogTemplate), nullptr,
                            ui_PageProcedure<&kSpySubDialog>, reinterpret_cast<LPARAM>(sheet_));
}

// Releases the control states by hand, then requires the session's control and constraint lists
// and the page table's option references to be empty, so a leaked reference fails the test that
// caused it.
void SpySheetTest::closeSubDialog(HWND dialog) {
  ControlContext context{};
  ctx_Init(&context, dialog, nullptr, kSpyPageIndex, WM_DESTROY, UI_KIND_SUBDIALOG);
  ui_ReleaseControlStates(&context, kSpyRecords, kSpyRecordCount);
  HWND tooltip = ui_GetTooltipWindow(&state_, UI_KIND_SUBDIALOG);
  // The handle is taken out of the state before the window is destroyed, so the state never holds
  // a dead tooltip.
  ui_SetTooltipWindow(&state_, UI_KIND_SUBDIALOG, nullptr);
  if (tooltip) DestroyWindow(tooltip);
  DestroyWindow(dialog);
  EXPECT_EQ(lst_GetCount(sheet_->states->controls), 0);
  EXPECT_EQ(lst_GetCount(sheet_->states->constraints), 0);
  EXPECT_EQ(lst_GetCount(state_.pageTable->optionRefs), 0);
}

// Each line reads like "REFRESH 1002". A call from a different page adds its index, as in "REFRESH
// 1002@5", and a reactivation ends in " again".
std::vector<std::string> SpySheetTest::spyLines() {
  std::vector<std::string> lines;
  for (const SpyCall& call : g_calls)
    lines.push_back(local_MessageName(call.message, call.code) + " " + std::to_string(call.controlId) +
                    (call.pageIndex == kSpyPageIndex ? "" : "@" + std::to_string(call.pageIndex)) +
                    (call.wParam == UI_REACTIVATE ? " again" : ""));
  return lines;
}

void SpySheetTest::spyClear() {
  g_calls.clear();
  g_answers.clear();
  g_hook = nullptr;
}

void SpySheetTest::setHook(SpyHook hook) { g_hook = std::move(hook); }

// An answer applies to every spied control that gets this message and code, and a second one for
// the same pair replaces the first.
void SpySheetTest::setAnswer(UINT message, UINT code, LONG answer) { g_answers[{message, code}] = answer; }

std::u16string SpySheetTest::windowText(HWND window) {
  WCHAR text[300] = {};
  GetWindowTextW(window, text, 300);
  return text;
}

// Sends what a property sheet sends when a page comes to the front, with the parent as sender; the
// page has handled it by the time this returns.
void SpySheetTest::activatePage(HWND page) {
  PSHNOTIFY notify{};
  notify.hdr.hwndFrom = GetParent(page);
  notify.hdr.code = PSN_SETACTIVE;
  SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

namespace {

constexpr LONG kUpperOnly[] = {39027, 0};
constexpr LONG kNoRanges[] = {0};
constexpr FileCharRules kNameRules = {kUpperOnly, kNoRanges, kNoRanges, kNoRanges, 39026};

// Gives 0 when the file name starts with a capital B and 1 otherwise: with name offset 3, "C:\Box"
// gives 0 and "C:\box" gives 1.
LONG local_RefuseB(ControlContext*, const WCHAR* path, WORD nameOffset, WORD) { return path[nameOffset] != u'B'; }

}  // namespace

FileDialogRecord spyFileDialog(WORD checkFlags) {
  FileDialogRecord file{};
  file.filterNameId = 39020;
  file.filterPatternId = 39021;
  file.filterIndex = 1;
  file.nameMax = 12;
  file.dirMax = 60;
  file.pathMax = 100;
  file.tooLongMessageId = 448;
  file.refusedMessageId = 39025;
  file.initialNameId = 1797;
  file.initialDirId = 39024;
  file.titleId = 39022;
  file.flags = -1;
  file.extensionId = 39023;
  file.check = local_RefuseB;
  file.dirId = 1798;
  file.nameId = 1797;
  file.pathId = 1799;
  file.checkFlags = checkFlags;
  file.nameRules = &kNameRules;
  return file;
}

// One list serves the whole process and keeps its entries until a caller clears it.
std::vector<SpyHostCall>& spyHostCalls() {
  static std::vector<SpyHostCall> calls;
  return calls;
}

LONG_PTR CALLBACK spyHost(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) {
  (void)handle;
  spyHostCalls().push_back({function, lParam1, lParam2});
  return 1;
}

// Fills in everything a property sheet needs but does not show it. The host callback and the
// handle array go into the state before the page list is built from it.
void spyOpenPlainSheet(LONG kind, UiState* state, const std::function<SettingsSet()>& makeSet,
                       const char16_t* caption, SpyPlainSheet* sheet) {
  state->hostCallback = reinterpret_cast<void*>(spyHost);
  state->pageHandles = sheet->handles;
  sheet->pages = ui_AllocPageList(kind, state, &sheet->count);
  ASSERT_TRUE(ui_BuildPageList(kind, state, sheet->pages));
  state->pageTable = ui_CreatePageTable(sheet->pages, sheet->count);
  sheet->set = makeSet();
  sheet->session = ses_Create(nullptr, state, &sheet->set, nullptr);
  ASSERT_NE(sheet->session, nullptr);
  sheet->built = ui_BuildPropSheetPages(sheet->pages, state, sheet->count, &sheet->records);
  ASSERT_NE(sheet->built, nullptr);
  for (LONG i = 0; i < sheet->records; ++i) {
    // The page records are completed here because the session they carry exists only now; the
    // resource module is where their templates are found.
    ui_PropSheetPageAt(sheet->built, i)->hInstance = cmn_GetResourceModule();
    ui_PropSheetPageAt(sheet->built, i)->lParam = reinterpret_cast<LPARAM>(sheet->session);
  }
  sheet->header.dwSize = PROPSHEETHEADERW_V2_SIZE;
  sheet->header.dwFlags = PSH_PROPSHEETPAGE;
  // Only the pointer is stored, so the caption must outlive the header.
  sheet->header.pszCaption = caption;
  sheet->header.nPages = static_cast<UINT>(sheet->records);
  sheet->header.ppsp = sheet->built;
}

// Undoes spyOpenPlainSheet, starting with the session, and must be given the same state because
// the page table and titles hang on it.
void spyClosePlainSheet(UiState* state, SpyPlainSheet* sheet) {
  ses_Destroy(&sheet->session);
  ui_FreePageTable(state->pageTable);
  state->pageTable = nullptr;
  ses_FreeSettingsSet(&sheet->set);
  GlobalFree(sheet->built);
  sheet->built = nullptr;
  ui_FreePageTitles(state);
  GlobalFree(sheet->pages);
  sheet->pages = nullptr;
}

void SubDialogTest::SetUp() {
  SpySheetTest::SetUp();
  if (HasFatalFailure()) return;
  dialog_ = openSubDialog();
  ASSERT_NE(dialog_, nullptr);
  ShowWindow(dialog_, SW_SHOW);
  ctx_Init(&context_, dialog_, nullptr, kSpyPageIndex, WM_COMMAND, UI_KIND_SUBDIALOG);
  // Calls made while the dialog was created and shown are dropped, so a test's log starts empty.
  spyClear();
}

void SubDialogTest::TearDown() {
  // The context lives as long as the fixture, so a refresh list still attached to it is freed
  // here.
  if (context_.refreshIds) GlobalFree(context_.refreshIds);
  context_.refreshIds = nullptr;
  if (dialog_) closeSubDialog(dialog_);
  dialog_ = nullptr;
  SpySheetTest::TearDown();
}
