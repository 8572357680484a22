// The page lifecycle in a property sheet of two synthetic pages run by the
// sheet driver: activation, a refused deactivation, OK, Apply and Cancel
// with the sheet-level steps and the host's result, a refused apply, and
// two sheets over the same page indexes.
#include <algorithm>
#include <string>
#include <vector>

#include "common/module.h"
#include "sheet-host.h"
#include "sheet-spy.h"
#include "sht.h"

namespace {

// The index appears in the spy lines of the second page as the suffix "@41", while lines of the
// first page carry no suffix. The expected lists below rely on this to tell the two pages apart.
constexpr LONG kSecondPage = 41;
const PageProcedureParams kSecondProc = {kSecondPage, UI_KIND_PAGE, nullptr, 0};
// Both entries use the same control list, so the same control ids turn up on both pages and only
// the page index separates their states.
const PageEntry kSecondEntry = {kSecondPage, &kSpyList, nullptr};

class LifecycleTest : public SpySheetTest {
 protected:
  // Swaps the base fixture's page table for one that holds both pages, and connects the spy host.
  // A fatal assertion in the base only leaves the base's SetUp, so HasFatalFailure must be asked
  // before state_ is used.
  void SetUp() override {
    SpySheetTest::SetUp();
    if (HasFatalFailure()) return;
    // The table has to go before its pointer is overwritten below, or nothing could free it any
    // more.
    ui_FreePageTable(state_.pageTable);
    const PageEntry* pages[] = {&kSpyEntry, &kSecondEntry};
    state_.pageTable = ui_CreatePageTable(pages, 2);
    ASSERT_NE(state_.pageTable, nullptr);
    state_.hostCallback = reinterpret_cast<void*>(spyHost);
    state_.pageHandles = handles_;
    // The tests count host calls from zero, so calls recorded earlier must not remain.
    spyHostCalls().clear();
  }

  // Runs the sheet of both pages with the steps; true when it went as
  // scripted.
  bool runSheet(const std::string& steps, ShtResult* result) {
    // Both pages use one template and get the same session through lParam; only the dialog
    // procedure differs. The array order sets the tab positions, so "tab 1" in a script means the
    // page with index 41.
    PROPSHEETPAGEW pages[2] = {};
    DLGPROC procedures[2] = {ui_PageProcedure<&kSpyPage>, ui_PageProcedure<&kSecondProc>};
    for (int i = 0; i < 2; ++i) {
      pages[i].dwSize = sizeof(PROPSHEETPAGEW);
      pages[i].dwFlags = PSP_HASHELP;
      pages[i].hInstance = cmn_GetResourceModule();
      pages[i].pszTemplate = MAKEINTRESOURCEW(kSpyPageTemplate);
      pages[i].pfnDlgProc = procedures[i];
      pages[i].lParam = reinterpret_cast<LPARAM>(sheet_);
    }
    PROPSHEETHEADERW header{};
    header.dwSize = PROPSHEETHEADERW_V2_SIZE;
    // With this flag the sheet reads ppsp as an array of page structures instead of an array of
    // page handles.
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.pszCaption = u"Synthetic";
    header.nPages = 2;
    header.ppsp = pages;
    // The request only points at the header, which in turn points at the pages, so all of them
    // have to stay in scope until sht_Run returns.
    ShtRequest request;
    request.host = SHT_HOST_PLAIN;
    request.plain = &header;
    std::string why;
    EXPECT_TRUE(sht_ParseScript(steps, &request.steps, &why)) << why;
    bool ran = sht_Run(request, result);
    // Each failure the driver noted becomes a test failure of its own, so a broken step is named
    // even though the caller only sees false.
    for (const std::string& failure : result->failures) ADD_FAILURE() << failure;
    return ran;
  }

  // What the sheet leaves in the session's lists after it closed.
  void expectStatesReleased() {
    // Reads the session and the page table after the sheet's windows are gone, so both have to
    // outlive the sheet.
    EXPECT_EQ(lst_GetCount(sheet_->states->controls), 0);
    EXPECT_EQ(lst_GetCount(sheet_->states->constraints), 0);
    EXPECT_EQ(lst_GetCount(state_.pageTable->optionRefs), 0);
  }

  // Made-up values that are only compared as numbers. They differ so that a host call shows which
  // page it was made for: 0x4711 is the first page.
  HANDLE handles_[2] = {reinterpret_cast<HANDLE>(0x4711), reinterpret_cast<HANDLE>(0x4712)};
};

// The lines of one message kind.
std::vector<std::string> local_Only(const std::vector<std::string>& lines, const std::string& prefix) {
  // Keeps the order of the lines and matches at position 0 only. A prefix also matches longer
  // lines: "APPLY 1001" keeps "APPLY 1001@41" as well, but not "APPLY 1002".
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) kept.push_back(line);
  }
  return kept;
}

}  // namespace

// Only the first page is ever opened, so the four APPLY lines without a suffix also prove that the
// second page got no notification.
TEST_F(LifecycleTest, OkReportsOnceAfterTheFixUpsAndUnvisitedPagesGetNoApply) {
  // The form name follows the paper when the sheet applies.
  auto* devmode = reinterpret_cast<DEVMODEW*>(sheet_->current->devmode);
  // A name planted on purpose: if it is still there after the run, the sheet-level step did not
  // rewrite it. The check for a first character other than 0 rules out that the name was merely
  // cleared.
  std::u16string wrong = u"Wrong";
  std::copy(wrong.begin(), wrong.end() + 1, devmode->dmFormName);
  ShtResult result;
  EXPECT_TRUE(runSheet("ok\n", &result));
  EXPECT_TRUE(result.ok);
  ASSERT_EQ(spyHostCalls().size(), 1u);
  EXPECT_EQ(spyHostCalls()[0].function, static_cast<UINT>(CPSFUNC_SET_RESULT));
  EXPECT_EQ(spyHostCalls()[0].page, 0x4711);
  EXPECT_EQ(spyHostCalls()[0].result, CPSUI_OK);
  EXPECT_EQ(local_Only(spyLines(), "APPLY"),
            (std::vector<std::string>{"APPLY 1001", "APPLY 1002", "APPLY 1003", "APPLY -3"}));
  EXPECT_NE(std::u16string(devmode->dmFormName), u"Wrong");
  EXPECT_NE(devmode->dmFormName[0], 0);
  // The array is indexed by page index, not by tab position, hence 41 for the second page. Only
  // the page that applied is marked.
  EXPECT_EQ(state_.pageTable->pendingReload[kSpyPageIndex], 1);
  EXPECT_EQ(state_.pageTable->pendingReload[kSecondPage], 0);
  expectStatesReleased();
}

// Two clicks surround the Apply so that the set at Cancel differs from the applied one. If the
// orientation starts at 1, the first click makes it 2, Apply records 2, the second click makes it
// 1 again, and Cancel has to bring back 2.
TEST_F(LifecycleTest, CancelAfterApplyRestoresTheAppliedSetAndReportsOk) {
  std::vector<BYTE> atApply;
  setHook([&](ControlContext* context, UINT message, UINT code, WPARAM, const ControlRecord* record) {
    // PSN_APPLY reaches the hook once for each control record; testing for 1001 takes the snapshot
    // once, at the first of them.
    if (message == WM_NOTIFY && code == PSN_APPLY && record->controlId == 1001) {
      SettingsSet set{};
      ctx_GetSettingsSet(context, &set);
      atApply = bytesOf(&set);
    }
    if (message == WM_COMMAND && record->controlId == 1003) {
      // Each click turns the orientation and has the page refreshed, which
      // enables Apply.
      DriverDevmode* devmode = nullptr;
      PrinterDataBuffer* printerData = nullptr;
      ctx_GetSettings(context, &devmode, &printerData);
      SettingValue orientation{};
      ctx_GetSettingValue(context, 7, &orientation);
      test_SetTypedNumber(devmode, printerData, 7, orientation.value.i16 == 1 ? 2 : 1);
      // GPTR zeroes the block, so the word after the 7 is 0. The hook does not free the block; it
      // passes it on with the outcome.
      auto* ids = static_cast<WORD*>(GlobalAlloc(GPTR, 2 * sizeof(WORD)));
      ids[0] = 7;
      ctx_SetOutcome(context, 1, ids, record);
    }
    return kSpyNoAnswer;
  });
  ShtResult result;
  EXPECT_TRUE(runSheet("click 1003\napply\nclick 1003\ncancel\n", &result));
  // The two results differ on purpose: the sheet itself was cancelled, but the host is told
  // CPSUI_OK because applied settings remain in force.
  EXPECT_FALSE(result.ok);
  ASSERT_FALSE(atApply.empty());
  EXPECT_EQ(bytesOf(sheet_->current), atApply);
  ASSERT_NE(sheet_->parent, nullptr);
  EXPECT_EQ(bytesOf(sheet_->parent), atApply);
  // Once at the Apply, once at the reset.
  ASSERT_EQ(spyHostCalls().size(), 2u);
  EXPECT_EQ(spyHostCalls()[1].result, CPSUI_OK);
  // Apply makes the page current again, which rebuilds what it released.
  EXPECT_EQ(local_Only(spyLines(), "SETACTIVE 1001"), (std::vector<std::string>{"SETACTIVE 1001", "SETACTIVE 1001"}));
  EXPECT_EQ(local_Only(spyLines(), "REFRESH 1001"), (std::vector<std::string>{"REFRESH 1001", "REFRESH 1001"}));
  EXPECT_EQ(local_Only(spyLines(), "RESTORE"),
            (std::vector<std::string>{"RESTORE 1001", "RESTORE 1002", "RESTORE 1003", "RESTORE -3"}));
  expectStatesReleased();
}

TEST_F(LifecycleTest, CancelWithoutApplyRestoresTheInitialSetAndReportsNothing) {
  // A copy of the bytes taken before the run, so that nothing the sheet does can change what the
  // result is compared with.
  const std::vector<BYTE> initial = bytesOf(sheet_->initial);
  setHook([&](ControlContext* context, UINT message, UINT, WPARAM, const ControlRecord* record) {
    if (message == WM_COMMAND && record->controlId == 1003) {
      // If this set failed, there would be nothing to restore and the comparison at the end would
      // pass without testing anything, so its success is checked too.
      EXPECT_TRUE(test_SetTypedNumber(context->devmode, context->printerData, 7, 2));
    }
    return kSpyNoAnswer;
  });
  ShtResult result;
  EXPECT_TRUE(runSheet("click 1003\ncancel\n", &result));
  EXPECT_EQ(bytesOf(sheet_->current), initial);
  EXPECT_TRUE(spyHostCalls().empty());
  expectStatesReleased();
}

TEST_F(LifecycleTest, RefusedDeactivationKeepsThePageAndShowsItsValuesWithoutResettingTheUnit) {
  int refusals = 0;
  setHook([&](ControlContext*, UINT message, UINT code, WPARAM, const ControlRecord* record) {
    // The counter comes last in the condition, so it counts only deactivations that reach control
    // 1002. The first finds 0 and is refused, the second finds 1 and passes, which leaves 2.
    if (message == WM_NOTIFY && code == PSN_KILLACTIVE && record->controlId == 1002 && refusals++ == 0) {
      ui_SetUnit(&state_, UI_MEASURE_US);
      return LONG{1};
    }
    return kSpyNoAnswer;
  });
  // Starts from the other unit, so that the hook's switch to US units is a real change.
  state_.measureSystem = UI_MEASURE_METRIC;
  ShtResult result;
  EXPECT_TRUE(runSheet("tab 1\npage\ntab 1\npage\ncancel\n", &result));
  // One read follows each change of tab. The first still shows page one because the change was
  // refused, the second shows page two.
  ASSERT_EQ(result.reads.size(), 2u);
  EXPECT_NE(result.reads[0], result.reads[1]);  // the first change of tab was refused
  std::vector<std::string> lines = spyLines();
  std::vector<std::string> flow;
  for (const std::string& line : lines) {
    if (line.rfind("KILLACTIVE 1001", 0) == 0 || line.rfind("SETACTIVE 1001", 0) == 0) flow.push_back(line);
  }
  // The refused change gives the first page a second activation marked "again"; only the accepted
  // one activates 1001 on page 41.
  EXPECT_EQ(flow, (std::vector<std::string>{"SETACTIVE 1001", "KILLACTIVE 1001", "SETACTIVE 1001 again",
                                            "KILLACTIVE 1001", "SETACTIVE 1001@41"}));
  EXPECT_EQ(refusals, 2);
}

// On the first OK page one applies and page two refuses at control 1002; the second OK goes
// through both pages.
TEST_F(LifecycleTest, RefusedApplyKeepsThePageWorkingAndTheNextOkReportsAgain) {
  int refusals = 0;
  setHook([&](ControlContext* context, UINT message, UINT code, WPARAM, const ControlRecord* record) {
    // The page index is tested before the counter moves, so applies of control 1002 on the first
    // page neither get refused nor count.
    if (message == WM_NOTIFY && code == PSN_APPLY && record->controlId == 1002 &&
        ctx_GetPageIndex(context) == kSecondPage && refusals++ == 0)
      return LONG{1};
    return kSpyNoAnswer;
  });
  ShtResult result;
  EXPECT_TRUE(runSheet("tab 1\nok\nok\n", &result));
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(refusals, 2);
  // The first OK reported when the first page applied; the refusal lets the
  // next OK run the sheet-level step again.
  ASSERT_EQ(spyHostCalls().size(), 2u);
  EXPECT_EQ(spyHostCalls()[1].result, CPSUI_OK);
  // Control 1001 of page two appears in the first round as well, because it is notified before
  // 1002 refuses. The lines therefore alternate between the pages, twice.
  EXPECT_EQ(local_Only(spyLines(), "APPLY 1001"),
            (std::vector<std::string>{"APPLY 1001", "APPLY 1001@41", "APPLY 1001", "APPLY 1001@41"}));
  expectStatesReleased();
}

TEST_F(LifecycleTest, ApplyingOneSheetLeavesTheStatesOfAnotherWithTheSamePages) {
  // The copy still points to the first sheet's page table until it gets its own below, so that
  // pointer is replaced and not freed. Without handles and callback the second sheet has no host
  // to report to.
  UiState otherState = state_;
  otherState.pageHandles = nullptr;
  otherState.hostCallback = nullptr;
  const PageEntry* pages[] = {&kSpyEntry};
  otherState.pageTable = ui_CreatePageTable(pages, 1);
  SheetSession* other = ses_Create(nullptr, &otherState, &set_, nullptr);
  ASSERT_NE(other, nullptr);
  HWND first = openSubDialog();
  HWND second = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(kSpyDialogTemplate), nullptr,
                                   ui_PageProcedure<&kSpySubDialog>, reinterpret_cast<LPARAM>(other));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The notification goes straight to the page procedure, with no property sheet around it. TRUE
  // in lParam is what a sheet sends for OK, as opposed to Apply.
  PSHNOTIFY apply{{first, 0, PSN_APPLY}, TRUE};
  ui_RunPageProcedure(&kSpySubDialog, first, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&apply));
  // Both windows show the same page index, so these lookups can only differ if the state is found
  // through the window's own session.
  EXPECT_EQ(ui_GetPendingReload(first, kSpyPageIndex), 1);
  EXPECT_EQ(ui_GetPendingReload(second, kSpyPageIndex), 0);
  EXPECT_EQ(ui_FindControlState(first, &kSpyRecords[0]), nullptr);
  EXPECT_NE(ui_FindControlState(second, &kSpyRecords[0]), nullptr);
  EXPECT_NE(ui_FindSheetOptionList(second, 16), nullptr);

  // The second sheet's activation finds its states as they were.
  PSHNOTIFY activate{{second, 0, PSN_SETACTIVE}, 0};
  // Drops the lines of both openings and of the apply, so that only the second sheet's activation
  // is compared.
  spyClear();
  ui_RunPageProcedure(&kSpySubDialog, second, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&activate));
  EXPECT_EQ(local_Only(spyLines(), "SETACTIVE"),
            (std::vector<std::string>{"SETACTIVE 1001", "SETACTIVE 1002", "SETACTIVE 1003", "SETACTIVE -3"}));
  closeSubDialog(first);
  // The second dialog is taken down by hand, and the order matters: the control states are
  // released while the window still exists, then the tooltip and the dialog go, then the session,
  // and last the page table it used.
  ControlContext context{};
  ctx_Init(&context, second, nullptr, kSpyPageIndex, WM_DESTROY, UI_KIND_SUBDIALOG);
  ui_ReleaseControlStates(&context, kSpyRecords, kSpyRecordCount);
  if (HWND tooltip = ui_GetTooltipWindow(&otherState, UI_KIND_SUBDIALOG)) DestroyWindow(tooltip);
  DestroyWindow(second);
  EXPECT_EQ(lst_GetCount(otherState.pageTable->optionRefs), 0);
  ses_Destroy(&other);
  ui_FreePageTable(otherState.pageTable);
}
