// The activation of a page (PSN_SETACTIVE through the page procedure) whose
// records carry the sample model's most-constrained settings, each with
// the check on activation, so that every option of every list is
// evaluated against the rules: after an apply (the page's states released
// and loaded again), and as a return to a page whose states are kept. And
// one checked change on a page of its own: a person's choice of another
// row of the paper-size list (a selection change through the page
// procedure: the option stored, checked against its rules, the page
// refreshed), back and forth between two papers that ask nothing.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench-machine.h"
#include "common/merge.h"
#include "ctl-lists.h"
#include "ctl-types.h"
#include "sheet.h"

namespace {

constexpr LONG kPageIndex = 40;
constexpr DWORD kTemplate = 101;

// Paper size, orientation, two-sided, staple, punch, pages per sheet and
// the paper source.
constexpr DWORD kIds8[] = {8 | UI_CHECK_ON_ACTIVATE};
constexpr DWORD kIds7[] = {7 | UI_CHECK_ON_ACTIVATE};
constexpr DWORD kIds16[] = {16 | UI_CHECK_ON_ACTIVATE};
constexpr DWORD kIds320[] = {320 | UI_CHECK_ON_ACTIVATE};
constexpr DWORD kIds341[] = {341 | UI_CHECK_ON_ACTIVATE};
constexpr DWORD kIds295[] = {295 | UI_CHECK_ON_ACTIVATE};
constexpr DWORD kIds263[] = {263 | UI_CHECK_ON_ACTIVATE};

const ControlRecord kRecords[] = {
    {1001, 1, kIds8, CTL_LISTBOX, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1002, 1, kIds7, CTL_LISTBOX, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1003, 1, kIds16, CTL_LISTBOX, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1004, 1, kIds320, CTL_LISTBOX, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1005, 1, kIds341, CTL_LISTBOX, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1006, 1, kIds295, CTL_LISTBOX, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1007, 1, kIds263, CTL_LISTBOX, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
};
constexpr LONG kRecordCount = sizeof(kRecords) / sizeof(kRecords[0]);
constexpr LONG kNoReadOnly[] = {UI_NONE};
constexpr HelpPair kNoHelp[] = {{0, 0}};
const ControlList kList = {kRecords, kRecordCount, 0, kNoHelp, kNoReadOnly, 0, kTemplate};
const PageEntry kEntry = {kPageIndex, &kList, nullptr};
const PageProcedureParams kDialog = {kPageIndex, UI_KIND_SUBDIALOG, nullptr, 0};

constexpr LONG kChangePageIndex = 41;
constexpr DWORD kChangeTemplate = 102;
constexpr DWORD kIdsPaper[] = {8};
constexpr ListControlParams kPaperRows = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS, nullptr, {}, nullptr};
const ControlRecord kChangeRecords[] = {
    {1101, 1, kIdsPaper, CTL_LISTBOX, nullptr, &kPaperRows, UI_NONE, UI_NONE, nullptr},
};
const ControlList kChangeList = {kChangeRecords, 1, 0, kNoHelp, kNoReadOnly, 0, kChangeTemplate};
const PageEntry kChangeEntry = {kChangePageIndex, &kChangeList, nullptr};
const PageProcedureParams kChangeDialog = {kChangePageIndex, UI_KIND_SUBDIALOG, nullptr, 0};

struct ActivatePage {
  UiState state{};
  SettingsSet set{};
  SheetSession* sheet = nullptr;
  HWND page = nullptr;
  HWND changePage = nullptr;
};

ActivatePage* local_Page() {
  static ActivatePage p;
  static bool tried = false;
  if (!tried) {
    tried = true;
    BenchMachine& m = bench_SampleMachine("drv-sheet-activate-bench");
    if (!m.ready) return nullptr;
    p.state.printer = m.printer;
    p.state.session = m.session;
    p.state.permission = 1;
    p.state.sheetMode = UI_SHEET_DOCUMENT;
    const PageEntry* pages[] = {&kEntry, &kChangeEntry};
    p.state.pageTable = ui_CreatePageTable(pages, 2);
    if (!p.state.pageTable || !ses_InitSettingsSet(&p.set)) return nullptr;
    std::memcpy(p.set.devmode, m.dm(), m.devmode.size());
    std::memcpy(p.set.printerData, m.pd(), m.printerData.size());
    p.sheet = ses_Create(nullptr, &p.state, &p.set, nullptr);
    if (!p.sheet) return nullptr;
    p.page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTemplate), nullptr,
                                ui_PageProcedure<&kDialog>, reinterpret_cast<LPARAM>(p.sheet));
    p.changePage = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kChangeTemplate), nullptr,
                                      ui_PageProcedure<&kChangeDialog>, reinterpret_cast<LPARAM>(p.sheet));
  }
  return p.page ? &p : nullptr;
}

void local_Activate(ActivatePage* p) {
  PSHNOTIFY activate{{p->page, 0, PSN_SETACTIVE}, 0};
  ui_RunPageProcedure(&kDialog, p->page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&activate));
}

void BM_ActivateAfterApply(benchmark::State& bench) {
  ActivatePage* p = local_Page();
  if (!p) {
    bench.SkipWithError("the page cannot be opened on the sample model");
    return;
  }
  for (auto _ : bench) {
    ControlContext context{};
    ctx_Init(&context, p->page, nullptr, kPageIndex, WM_NOTIFY, UI_KIND_SUBDIALOG);
    ui_ReleaseControlStates(&context, kRecords, kRecordCount);
    ui_SetPendingReload(p->page, kPageIndex, 1);
    local_Activate(p);
  }
}
BENCHMARK(BM_ActivateAfterApply);

void BM_ActivateAgain(benchmark::State& bench) {
  ActivatePage* p = local_Page();
  if (!p) {
    bench.SkipWithError("the page cannot be opened on the sample model");
    return;
  }
  local_Activate(p);
  for (auto _ : bench) local_Activate(p);
}
BENCHMARK(BM_ActivateAgain);

// A choice of row of the paper-size list as a person's click gives it.
void local_Choose(HWND page, HWND list, LRESULT row) {
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  ui_RunPageProcedure(&kChangeDialog, page, WM_COMMAND, MAKEWPARAM(1101, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void BM_CheckedChange(benchmark::State& bench) {
  ActivatePage* p = local_Page();
  HWND list = p && p->changePage ? GetDlgItem(p->changePage, 1101) : nullptr;
  if (!list) {
    bench.SkipWithError("the page cannot be opened on the sample model");
    return;
  }
  PSHNOTIFY activate{{p->changePage, 0, PSN_SETACTIVE}, 0};
  ui_RunPageProcedure(&kChangeDialog, p->changePage, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&activate));
  const LRESULT rows = SendMessageW(list, LB_GETCOUNT, 0, 0);
  const LRESULT first = SendMessageW(list, LB_GETCURSEL, 0, 0);
  // The other row: the first one whose choice, and the way back, ask nothing.
  LRESULT other = -1;
  for (LRESULT row = 0; row < rows && other < 0; ++row) {
    if (row == first) continue;
    plat_ModalClear();
    local_Choose(p->changePage, list, row);
    local_Choose(p->changePage, list, first);
    if (plat_ModalCount() == 0) other = row;
  }
  if (first < 0 || other < 0) {
    bench.SkipWithError("no two paper rows to change between without a message");
    return;
  }
  // Each choice stores its paper.
  LONG there = 0, back = 0;
  local_Choose(p->changePage, list, other);
  dm_GetNumber(kIdsPaper[0], p->sheet->current->devmode, p->sheet->current->printerData, &there);
  local_Choose(p->changePage, list, first);
  dm_GetNumber(kIdsPaper[0], p->sheet->current->devmode, p->sheet->current->printerData, &back);
  if (there == back) {
    bench.SkipWithError("a choice of row stored no other paper");
    return;
  }
  bool away = false;
  for (auto _ : bench) {
    away = !away;
    local_Choose(p->changePage, list, away ? other : first);
  }
  if (plat_ModalCount() != 0) bench.SkipWithError("a change showed a message");
}
BENCHMARK(BM_CheckedChange);

}  // namespace

BENCHMARK_MAIN();
