// The paper-size sheet that the paper page opens: the paper-size page (14,
// template 2590), the paper-format page (29, template 2770) and the
// paper-margin page (28, template 2440) with its work record of the
// margins of every paper, and where Apply stores them.
#include <cstring>
#include <string>

#include "common/ddd.h"
#include "common/fmap.h"
#include "common/margins.h"
#include "common/session.h"
#include "common/values.h"
#include "ctl-buttons.h"
#include "ctl-edits.h"
#include "ctl-lists.h"
#include "ctl-types.h"
#include "page-entries.h"
#include "page-helpers.h"
#include "pv-pictures.h"
#include "ui-utils.h"

// The margin check of the sheet's settings checks: 1 fits, -1 does not, 0
// not run. A build of the module without the checks counts as not run.
int chk_CheckMarginValue(const ControlContext* context, const LONG* margins, WORD paperCode, int index, LONG value,
                         BOOL sizeEdit) __attribute__((weak));

// The host class of the window a sheet of the printer runs in (the entry
// points' own header cannot sit beside the engine's).
SHORT ui_IsPrintingPreferencesHost(HWND window, const WCHAR* printerName, SHORT sheetMode);

// The paper margins page 28 shows and edits, one paper a entry.
struct MarginEntry {
  // Key of the entry: for `papers` it comes from the option list of control 1361, for `model` from
  // the key of the paper record. local_FindEntry compares it as a WORD, so callers cast the
  // setting they read.
  WORD paperId;
  LONG margins[4];  // in margin order
};

// The margins of every paper while page 28 lives; kept in the UiState.
struct MarginWorkRecord {
  // Set to 1 by local_MarginRestore and read by local_MarginApply, which then resets the stored
  // margins before it writes the entries. Until Apply runs, a restore changes just this record.
  LONG resetRequested;
  // The four positions get the same pair of limits, taken from the range of edit 1666. Both ends
  // count as inside the range.
  LONG minimum[4];
  LONG maximum[4];
  // The default margins converted for the orientation kind and placed in margin order. The restore
  // button copies them over the margins of the papers.
  LONG defaults[4];
  LONG zero[4];
  // Set before the allocation of `model`, so it can be nonzero while `model` is still null.
  // local_FreeWork and local_FindEntry test the pointer for that reason.
  LONG modelCount;
  MarginEntry* model;
  // Equals the option count of list 1361 when the record was built. Entry i belongs to option i,
  // which lets local_MarginPaperList use the index as a list row.
  LONG paperCount;
  MarginEntry* papers;
  // Owned by the record, but allocated by ddd_ReadTableString, so it goes back through
  // ddd_FreeBuffer and not GlobalFree.
  WCHAR* storeKey;
};

namespace {

// ----------------------------------------------------------- margin order

// The margin DDMIDs by position of the margin order.
constexpr DDMID kMarginOrder[4] = {1825, 1827, 1826, 1828};

// The store's four values r0-r3 stand for 1827, 1828, 1826 and 1825.
void local_FromStore(const MarginRect& r, LONG out[4]) {
  // A store rectangle with m1 to m4 of 10, 20, 30, 40 becomes {40, 10, 30, 20}, which is the order
  // 1825, 1827, 1826, 1828. The index used here must match kMarginOrder, because the edits and
  // spins pick their value with local_Position.
  out[0] = r.m4;
  out[1] = r.m1;
  out[2] = r.m3;
  out[3] = r.m2;
}

// Exact inverse of local_FromStore: {40, 10, 30, 20} gives back 10, 20, 30, 40. Change both
// together, or margins would swap sides between reading and Apply.
MarginRect local_ToStore(const LONG in[4]) { return MarginRect{in[1], in[3], in[2], in[0]}; }

// Turns a setting id into the index used for the margins, minimum and maximum arrays, for example
// 1826 into 2. Other ids give -1, so callers must test the result before they index with it.
LONG local_Position(DDMID id) {
  for (LONG p = 0; p < 4; ++p) {
    if (kMarginOrder[p] == id) return p;
  }
  return -1;
}

constexpr int kPaperRecordType = 10;
constexpr int kStoreKeyTable = 30;
constexpr DDMID kPaperList = 1824;
constexpr DDMID kUserMargins = 387;
constexpr DDMID kZeroMargins = 383;
constexpr DDMID kStoredPerUser = 463;
constexpr LONG kUnitLabels[] = {1668, 1678, 1683, 1688};
// Index 1 is loaded when ui_GetUnit gives 1, index 0 for other units.
constexpr UINT kUnitTexts[2] = {460, 461};

// ----------------------------------------------------------------- helpers





MarginWorkRecord* local_Work(const ControlContext* context) {
  // Null when the window has no UiState or when page 28 holds no record, that is before its
  // WM_INITDIALOG succeeded and after PSN_APPLY or PSN_RESET. Callers must check it.
  UiState* state = ui_GetUiState(ctx_GetWindow(context));
  return state ? state->marginWork : nullptr;
}

// Returns a pointer into the array, not a copy, so a write through it changes the work record at
// once. The first match wins, and a null array simply finds nothing.
MarginEntry* local_FindEntry(MarginEntry* entries, LONG count, WORD paperId) {
  for (LONG i = 0; entries && i < count; ++i) {
    if (entries[i].paperId == paperId) return &entries[i];
  }
  return nullptr;
}

// Also accepts a half-built record: the GPTR allocation zeroes it, so pointers not yet set are
// null and are skipped. It does not touch UiState::marginWork; a caller that frees the record held
// there must null that pointer itself.
void local_FreeWork(MarginWorkRecord* work) {
  if (!work) return;
  if (work->model) GlobalFree(work->model);
  if (work->papers) GlobalFree(work->papers);
  if (work->storeKey) ddd_FreeBuffer(work->storeKey);
  GlobalFree(work);
}

// The unit texts on the four unit statics, while the work record exists.
bool local_SetUnitLabels(const ControlContext* context) {
  HWND page = ctx_GetWindow(context);
  UiState* state = ui_GetUiState(page);
  // No record means there is nothing to label yet, which counts as success so that the unit
  // buttons and the page activation do not report an error.
  if (!state || !state->marginWork) return true;
  WCHAR text[16] = {};
  const SHORT unit = ui_GetUnit(state);
  if (LoadStringW(ui_GetResourceModule(), kUnitTexts[unit == 1 ? 1 : 0], text, 16) <= 0) return false;
  for (LONG id : kUnitLabels) SetDlgItemTextW(page, id, text);
  return true;
}

// ------------------------------------------------------ the work record

// The model's margins of every paper record, converted for the
// orientation kind and placed in margin order.
bool local_ReadModelMargins(DdmSession* session, int kind, MarginWorkRecord* work) {
  // Fills `model` with one entry per record of type 10. On failure the array may be partly filled;
  // it stays attached to the record and local_BuildWork releases both.
  const DWORD count = ddd_GetTypeCount(&session->main, kPaperRecordType);
  work->modelCount = static_cast<LONG>(count);
  // A model without paper records is valid: `model` stays null and local_ShowMargin then shows 0
  // for the read-only margins.
  if (count == 0) return true;
  work->model = static_cast<MarginEntry*>(GlobalAlloc(GPTR, count * sizeof(MarginEntry)));
  if (!work->model) return false;
  // Records are numbered from 1 and the array from 0, hence the i - 1 below.
  for (DWORD i = 1; i <= count; ++i) {
    DddRecord* paper = nullptr;
    if (ddd_GetNthRecord(DDD_PARSE_FULL, &session->main, &session->linked, kPaperRecordType, i, &paper) != DDD_OK)
      return false;
    DddSizePair leftTop{0, 0};
    DddSizePair rightBottom{0, 0};
    const int read = ddd_GetPaperMarginFields(paper, &leftTop, &rightBottom);
    // The key has to be copied before the record is freed on the next line.
    work->model[i - 1].paperId = paper->key;
    // Freed before `read` is checked, so that the failure return does not leak the record.
    ddd_FreeRecord(&paper, -1);
    if (read != DDD_OK) return false;
    // Left, top, right and bottom of the record, in the store's order.
    MarginRect stored = {leftTop.second, rightBottom.second, leftTop.first, rightBottom.first};
    MarginRect caller{};
    // Converts from the stored form to the one for this orientation kind. The result is still in
    // the store's order, so local_FromStore has to follow.
    if (mrg_ConvertMargin(MRG_FROM_STORED, kind, &stored, &caller) != MRG_OK) return false;
    local_FromStore(caller, work->model[i - 1].margins);
  }
  return true;
}

// The margins the user sees for every paper of the list: per user, from
// the printer's list, or the defaults.
bool local_ReadPaperMargins(const ControlContext* context, UiState* state, const OptionList* papers, int kind,
                            MarginWorkRecord* work) {
  // Setting 463 tells where the margins were last stored. local_MarginApply writes it after a
  // successful store, so the next opening reads from the same place.
  LONG perUser = 0;
  if (!pg_ReadNumber(context, kStoredPerUser, &perUser)) return false;
  // Loaded once and handed to each mrg_GetMargin call of the loop, then released below whether or
  // not a paper failed.
  PaperMarginList* list = mrg_LoadMarginArray(state->printer);
  if (!list) return false;
  bool ok = true;
  // `ok` in the condition ends the loop at the first paper that cannot be read, yet control still
  // reaches the release of the list.
  for (LONG i = 0; i < work->paperCount && ok; ++i) {
    // Indexing the options with i relies on paperCount having been taken from this same option
    // list.
    const WORD paperId = papers->items[i].value.u16;
    MarginRect caller{};
    ok = mrg_GetMargin(state->printer, state->session, paperId, &caller, work->storeKey, list, perUser != 0, kind) ==
         MRG_OK;
    work->papers[i].paperId = paperId;
    local_FromStore(caller, work->papers[i].margins);
  }
  mrg_FreeMarginArray(list);
  return ok;
}

// Builds the record in full or not at all: *out is written at the very end, and a failure frees
// what was allocated so far. The caller owns the result.
bool local_BuildWork(ControlContext* context, MarginWorkRecord** out) {
  HWND page = ctx_GetWindow(context);
  UiState* state = ui_GetUiState(page);
  LONG kind = 0;
  // Setting 7 is the orientation kind that the margins are converted for. The record keeps margins
  // for this one kind, read once here.
  if (!state || !state->session || !pg_ReadNumber(context, 7, &kind)) return false;
  const ControlRecord* list = ui_FindPageControl(page, ctx_GetPageIndex(context), 1361);
  OptionList* papers = list ? ui_GetControlOptionList(page, list, 0) : nullptr;
  // GPTR zeroes the memory, which the rest depends on: null pointers for local_FreeWork,
  // resetRequested at 0 and margins that start at 0.
  auto* work = static_cast<MarginWorkRecord*>(GlobalAlloc(GPTR, sizeof(MarginWorkRecord)));
  if (!work) return false;
  // A page without list 1361 or without options gets a record with zero papers. That is not an
  // error; the paper-dependent steps are skipped.
  work->paperCount = papers ? papers->count : 0;
  if (work->paperCount > 0) {
    work->papers = static_cast<MarginEntry*>(GlobalAlloc(GPTR, work->paperCount * sizeof(MarginEntry)));
    if (!work->papers) {
      local_FreeWork(work);
      return false;
    }
  }
  bool ok = local_ReadModelMargins(state->session, static_cast<int>(kind), work);
  // A model without a range for the margins leaves the limits at 0.
  const ControlRecord* edit = ui_FindPageControl(page, ctx_GetPageIndex(context), 1666);
  LONG minimum = 0;
  LONG maximum = 0;
  // A failed range call may have left one of the two changed, so both are cleared. With limits 0
  // and 0, a typed margin other than 0 is refused as out of range.
  if (!edit || !ui_GetControlRange(context, edit, &minimum, &maximum)) minimum = maximum = 0;
  for (LONG p = 0; ok && p < 4; ++p) {
    work->minimum[p] = minimum;
    work->maximum[p] = maximum;
  }
  // From here each step runs only while `ok` still holds, so the first failure falls through to
  // the common cleanup below.
  MarginRect defaults{};
  ok = ok && mrg_GetDefaultMarginAs(&defaults, static_cast<int>(kind)) == MRG_OK;
  if (ok) local_FromStore(defaults, work->defaults);
  // Must come before local_ReadPaperMargins, which passes storeKey on to mrg_GetMargin.
  ok = ok && ddd_ReadTableString(&state->session->main, kStoreKeyTable, 0, &work->storeKey) == DDD_OK;
  ok = ok && (work->paperCount == 0 || local_ReadPaperMargins(context, state, papers, static_cast<int>(kind), work));
  if (!ok) {
    local_FreeWork(work);
    return false;
  }
  *out = work;
  return true;
}

// Owns the life of the work record: created on WM_INITDIALOG, relabelled on PSN_SETACTIVE,
// released on PSN_APPLY or PSN_RESET. It returns 1 for a failure and 0 otherwise. The edits,
// spins, paper list and restore button all reach the record through the UiState and find null
// outside that span.
LONG local_MarginPage(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra) {
  (void)wParam;
  (void)record;
  (void)extra;
  UiState* state = ui_GetUiState(ctx_GetWindow(context));
  if (!state) return message == WM_INITDIALOG ? 1 : 0;
  if (message == WM_INITDIALOG) {
    // Drops a record left from an earlier initialisation, which would leak when the pointer is
    // overwritten. The pointer is nulled at once, so a failed build does not leave it dangling.
    local_FreeWork(state->marginWork);
    state->marginWork = nullptr;
    MarginWorkRecord* work = nullptr;
    if (!local_BuildWork(context, &work)) return 1;
    // Has to be set before local_SetUnitLabels, which looks the record up in the UiState and would
    // otherwise return without writing the labels.
    state->marginWork = work;
    return local_SetUnitLabels(context) ? 0 : 1;
  }
  if (pg_IsNotify(message, lParam, PSN_SETACTIVE)) return local_SetUnitLabels(context) ? 0 : 1;
  if (pg_IsNotify(message, lParam, PSN_APPLY) || pg_IsNotify(message, lParam, PSN_RESET)) {
    // local_MarginApply takes the margins from this same record on PSN_APPLY, so it must have run
    // before this release; with a null record it stores no margins.
    local_FreeWork(state->marginWork);
    state->marginWork = nullptr;
  }
  return 0;
}

// ------------------------------------------------------------- Apply

// Host classes of the printer folder's Printing Preferences window.
bool local_IsPreferencesHost(HWND page, const UiState* state) {
  // Decides between the two stores: host classes 2 to 4 write margins per user, other values write
  // the printer's shared margin list.
  const SHORT host = ui_IsPrintingPreferencesHost(page, state->printerName, state->sheetMode);
  return host >= 2 && host <= 4;
}

// The margins of every paper into the store. false when a call failed.
bool local_StoreMargins(ControlContext* context, UiState* state, MarginWorkRecord* work, bool perUser) {
  // The entries are held for one orientation kind, so that kind is read again here and passed with
  // each margin for the conversion back.
  LONG kind = 0;
  if (!pg_ReadNumber(context, 7, &kind)) return false;
  // Per-user margins are written one paper at a time and the first failure ends the loop, so there
  // is no list to load or save on this path.
  if (perUser) {
    for (LONG i = 0; i < work->paperCount; ++i) {
      MarginRect caller = local_ToStore(work->papers[i].margins);
      if (mrg_PutUserMargin(state->printer, state->session, work->storeKey, work->papers[i].paperId, &caller,
                            static_cast<int>(kind)) != MRG_OK)
        return false;
    }
    return true;
  }
  // The shared list is loaded, changed in memory and saved in one call. If a paper cannot be put
  // into it, the save is skipped and the list is just freed.
  PaperMarginList* list = mrg_LoadMarginArray(state->printer);
  if (!list) return false;
  bool ok = true;
  for (LONG i = 0; ok && i < work->paperCount; ++i) {
    MarginRect caller = local_ToStore(work->papers[i].margins);
    ok = mrg_PutMargin(list, work->papers[i].paperId, &caller, static_cast<int>(kind)) == MRG_OK;
  }
  ok = ok && mrg_SaveMarginArray(state->printer, list) == MRG_OK;
  mrg_FreeMarginArray(list);
  return ok;
}

// Stores the margins first and calls ui_DefApply last, so a failed store returns 1 before the
// default apply has run. Without a work record it goes straight to the default.
INT_PTR local_MarginApply(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                          PageMessageInfo* info) {
  if (!pg_IsNotify(message, lParam, PSN_APPLY) || !info || !info->context) return 1;
  ControlContext* context = info->context;
  UiState* state = ui_GetUiState(window);
  MarginWorkRecord* work = state ? state->marginWork : nullptr;
  if (work) {
    const bool perUser = local_IsPreferencesHost(window, state);
    // The reset must precede local_StoreMargins: run afterwards it would wipe the margins just
    // written. With user margins off the reset still happens, and no entries are written after it.
    if (work->resetRequested &&
        mrg_ResetMargins(state->printer, state->session, perUser ? TRUE : FALSE, work->storeKey) != MRG_OK)
      return 1;
    LONG userMargins = 0;
    if (!pg_ReadNumber(context, kUserMargins, &userMargins)) return 1;
    // Entries go to the store only while setting 387 is 1. Otherwise the page shows the model's
    // margins or 0, which are not the user's values.
    if (userMargins == 1) {
      if (!local_StoreMargins(context, state, work, perUser)) return 1;
      DriverDevmode* devmode = nullptr;
      PrinterDataBuffer* printerData = nullptr;
      ctx_GetSettings(context, &devmode, &printerData);
      // Records which store was used, so that local_ReadPaperMargins asks for the same one next
      // time. It comes after the store succeeded, so a failure leaves the old choice in place.
      if (fmap_SetTyped(devmode, printerData, kStoredPerUser, CMN_TYPE_BYTE, perUser ? 1 : 0) != 0) return 1;
    }
  }
  return ui_DefApply(window, message, wParam, lParam, pageIndex, info);
}

// -------------------------------------------------------- paper list 1361

LONG local_MarginPaperList(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                           const ControlRecord* record, const void* extra) {
  // The default handler deals with every message first. On PSN_SETACTIVE its result is then
  // replaced: the selection moves to the paper of setting 8, so the margin page opens on the paper
  // currently chosen.
  LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  if (!pg_IsNotify(message, lParam, PSN_SETACTIVE)) return result;
  MarginWorkRecord* work = local_Work(context);
  LONG paper = 0;
  if (!work || !pg_ReadNumber(context, 8, &paper)) return 1;
  LONG row = -1;
  for (LONG i = 0; i < work->paperCount; ++i) {
    // The loop does not stop at a match, so with a duplicated paper id the last row is selected.
    if (work->papers[i].paperId == static_cast<WORD>(paper)) row = i;
  }
  // The current paper is not among the listed ones, so there is no row to select and setting 1824
  // keeps its value.
  if (row < 0) return 1;
  HWND page = ctx_GetWindow(context);
  // The entry index serves as the row number, so the list box must show its rows in the order of
  // the option list. LB_SETCURSEL sends no selection notification to the page, which is why the
  // setting is written separately below.
  SendDlgItemMessageW(page, record->controlId, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  DriverDevmode* devmode = nullptr;
  PrinterDataBuffer* printerData = nullptr;
  ctx_GetSettings(context, &devmode, &printerData);
  if (fmap_SetTyped(devmode, printerData, kPaperList, CMN_TYPE_WORD, static_cast<int>(paper & 0xFFFF)) != 0) return 1;
  return ui_LoadControlValue(context, record) ? 0 : 1;
}

// ---------------------------------------------------- margin edits

// The edit shows the current paper's margin of its position: the user's
// (editable) with user margins on, else the model's or 0 (read-only).
LONG local_ShowMargin(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra) {
  // Runs on refresh messages. It picks the value, writes it into the devmode setting and then
  // reloads the edit and its up-down from that setting, so the write must come before the reloads.
  MarginWorkRecord* work = local_Work(context);
  LONG userMargins = 0;
  if (!work || !pg_ReadNumber(context, kUserMargins, &userMargins)) return 1;
  const DDMID id = ctl_GetSettingId(record, 0);
  const LONG p = local_Position(id);
  LONG paper = 0;
  if (p < 0 || !pg_ReadNumber(context, kPaperList, &paper)) return 1;
  LONG value = 0;
  const bool editable = userMargins == 1;
  if (editable) {
    MarginEntry* entry = local_FindEntry(work->papers, work->paperCount, static_cast<WORD>(paper));
    // A paper without an entry keeps the 0 set above.
    if (entry) value = entry->margins[p];
  } else {
    LONG zero = 0;
    if (!pg_ReadNumber(context, kZeroMargins, &zero)) return 1;
    MarginEntry* model = local_FindEntry(work->model, work->modelCount, static_cast<WORD>(paper));
    // Setting 383 at 1 forces 0 whatever the model says; a paper the model does not know also
    // gives 0.
    value = zero == 1 || !model ? 0 : model->margins[p];
  }
  DriverDevmode* devmode = nullptr;
  PrinterDataBuffer* printerData = nullptr;
  ctx_GetSettings(context, &devmode, &printerData);
  // Only the devmode holds the shown margin.
  if (fmap_SetTyped(devmode, nullptr, id, CMN_TYPE_INT, static_cast<int>(value)) != 0) return 1;
  // The spin shares the edit's setting, so it is reloaded too; otherwise its next step would start
  // from the margin of the previous paper.
  HWND page = ctx_GetWindow(context);
  ui_LoadControlValue(context, record);
  if (const ControlRecord* spin = ui_FindControlByType(context, page, record, CTL_SPIN))
    ui_LoadControlValue(context, spin);
  ctx_SetOutcome(context, 1, ctx_GetRefreshIds(context), record);
  LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  HWND edit = GetDlgItem(page, record->controlId);
  // The edit is kept enabled and made read-only instead, after the default handler has run, so
  // that this state is the final one. The value stays readable when user margins are off.
  EnableWindow(edit, TRUE);
  SendMessageW(edit, EM_SETREADONLY, editable ? FALSE : TRUE, 0);
  return result;
}

constexpr UINT kRangeMessage = 700;
constexpr UINT kFitMessage = 727;

// Set while a refused margin's message runs and its edit takes the focus back.
bool g_marginRefusing = false;

int local_CheckMargin(const ControlContext* context, const MarginEntry* entry, LONG p, LONG value) {
  // The function is a weak symbol, so its address is null when the module was linked without it.
  // Calling it without this test would jump to address zero.
  if (!chk_CheckMarginValue) return 0;
  // The entry still holds the old margins; the new one travels separately as position p and
  // `value`, so a refused value never has to be undone in the entry.
  return chk_CheckMarginValue(context, entry->margins, entry->paperId, static_cast<int>(p), value, FALSE);
}

// A length of tenths of a millimetre in the unit, with its decimals:
// "%ld.%01ld" for one, "%ld.%02ld" for any other count.
std::u16string local_LengthText(LONG value, DDMID id, SHORT unit, WORD decimals) {
  // 254 with one decimal in the metric unit gives a divisor of 10, whole 25 and rest 4, hence
  // "25.4". In unit 1 the same 25.4 mm is exactly one inch, 100 hundredths, and two decimals give
  // "1.00".
  const LONG shown = unit == 1 ? ui_ToHundredthInch(value, id) : value;
  LONG divisor = 1;
  for (WORD i = 0; i < decimals; ++i) divisor *= 10;
  const LONG whole = shown / divisor;
  // Taken from the absolute value, because the remainder of a negative number is negative and
  // would put a second minus sign after the point.
  const LONG rest = (shown < 0 ? -shown : shown) % divisor;
  std::string fraction = std::to_string(rest);
  // The padding matters for small remainders: 105 with two decimals has rest 5 and must read
  // "1.05", not "1.5".
  const size_t width = decimals == 1 ? 1 : 2;
  while (fraction.size() < width) fraction.insert(fraction.begin(), '0');
  const std::string text = std::to_string(whole) + "." + fraction;
  // Widening char by char is enough here, since the text holds nothing but digits, a point and
  // perhaps a minus sign.
  return std::u16string(text.begin(), text.end());
}

// The stored margin of the edit's setting shown again.
void local_ShowStored(const ControlContext* context, HWND edit, DDMID id, SHORT unit, WORD decimals) {
  LONG stored = 0;
  // When the setting cannot be read, the typed text is left standing.
  if (!pg_ReadNumber(context, id, &stored)) return;
  SetWindowTextW(edit, local_LengthText(stored, id, unit, decimals).c_str());
}

// The range message with both limits in the sheet's unit.
void local_ShowRange(const ControlContext* context, HWND page, const MarginWorkRecord* work, LONG p, DDMID id,
                     SHORT unit, WORD decimals) {
  // Both limits pass through local_LengthText with the edit's own unit and decimals, so the
  // message shows them in the form the user has to type.
  UiState* state = ui_GetUiState(page);
  ConstraintContext settings = {ctx_GetDriverData(context), nullptr, nullptr};
  ctx_GetSettings(context, &settings.devmode, &settings.printerData);
  DWORD unitSettings[2] = {};
  ui_GetUnitSettings(state, unitSettings);
  WCHAR item[CST_TEXT_CHARS] = {};
  cst_FormatItemText(FALSE, ui_GetResourceModule(), &settings, item, id, nullptr, unitSettings);
  const std::u16string low = local_LengthText(work->minimum[p], id, unit, decimals);
  const std::u16string high = local_LengthText(work->maximum[p], id, unit, decimals);
  WCHAR* text = nullptr;
  // On success the text is allocated for the caller, who frees it below once the message box has
  // closed. On failure no message appears and the margin is still refused by the caller.
  if (!ui_LoadFormatString(nullptr, &text, 0, kRangeMessage, item, low.c_str(), high.c_str())) return;
  ui_MessageBox(page, static_cast<LONG>(UI_STR_CAPTION), nullptr, MB_ICONWARNING | MB_OK, UI_NONE, text);
  GlobalFree(text);
}

// The typed margin taken into the current paper's entry (1), or refused
// with its message (0); -1 when it cannot be read.
LONG local_TakeMargin(ControlContext* context, const ControlRecord* record, const EditParams* params) {
  // Reads the edit text, converts it to tenths of a millimetre, checks range and fit, then writes
  // the work entry and the devmode setting together. local_MarginEdit treats 0 and -1 alike as not
  // taken, but only 0 has shown a message.
  HWND page = ctx_GetWindow(context);
  HWND edit = GetDlgItem(page, record->controlId);
  UiState* state = ui_GetUiState(page);
  MarginWorkRecord* work = state ? state->marginWork : nullptr;
  if (!edit || !work) return -1;
  // A disabled edit cannot hold new input, so it counts as taken and does not block leaving the
  // page.
  if (!IsWindowEnabled(edit)) return 1;
  const DDMID id = ctl_GetSettingId(record, 0);
  const LONG p = local_Position(id);
  const SHORT unit = ui_GetUnit(state);
  WORD decimals = 0;
  WORD flags = 0;
  LONG paper = 0;
  if (p < 0 || !ctl_GetShownFormat(params, id, unit, &decimals, &flags) || !pg_ReadNumber(context, kPaperList, &paper))
    return -1;
  WCHAR text[32] = {};
  GetWindowTextW(edit, text, 32);
  char* narrow = ui_WideToMultiByte(text);
  LONG shown = 0;
  const BOOL parsed = narrow && ui_ParseFixedDecimal(narrow, &shown, decimals, 0);
  // Freed before the result is tested, so that both outcomes release it.
  if (narrow) GlobalFree(narrow);
  if (!parsed) return -1;
  // Limits, entries and the devmode setting are all in tenths of a millimetre, so an inch value
  // has to be converted before the comparisons.
  const LONG value = unit == 1 ? ui_ToTenthMm(shown) : shown;
  MarginEntry* entry = local_FindEntry(work->papers, work->paperCount, static_cast<WORD>(paper));
  if (!entry) return -1;
  DriverDevmode* devmode = nullptr;
  PrinterDataBuffer* printerData = nullptr;
  ctx_GetSettings(context, &devmode, &printerData);
  const bool inRange = value >= work->minimum[p] && value <= work->maximum[p];
  // Any answer but "does not fit" takes the value: 0 means the check could not run.
  const int check = inRange ? local_CheckMargin(context, entry, p, value) : -1;
  // The fit check runs just for values in range. Outside it `check` is preset to -1, and inRange
  // then tells the two refusal messages apart.
  if (inRange && check != -1) {
    entry->margins[p] = value;
    if (fmap_SetTyped(devmode, nullptr, id, CMN_TYPE_INT, static_cast<int>(value)) != 0) return -1;
    LONG stored = 0;
    // Reads the setting back, so that the entry follows whatever value the setting really holds
    // after the write.
    if (pg_ReadNumber(context, id, &stored)) entry->margins[p] = stored;
    return 1;
  }
  // The old value is put back before the message box opens, so the refused text is already gone
  // from the edit while the message is up.
  local_ShowStored(context, edit, id, unit, decimals);
  // The focus moving back while the refusal runs takes nothing anywhere.
  g_marginRefusing = true;
  if (inRange) {
    ui_MessageBox(page, static_cast<LONG>(UI_STR_CAPTION), nullptr, MB_ICONWARNING | MB_OK,
                  static_cast<LONG>(kFitMessage), nullptr);
  } else {
    local_ShowRange(context, page, work, p, id, unit, decimals);
  }
  // Has to happen while g_marginRefusing is still set: moving the focus makes another edit send
  // EN_KILLFOCUS, which would otherwise start a check of its own.
  SetFocus(edit);
  g_marginRefusing = false;
  LONG stored = 0;
  // Brings the entry back in line with the setting, which a refusal has not changed.
  if (pg_ReadNumber(context, id, &stored)) entry->margins[p] = stored;
  return 0;
}

// Three events take the typed margin: loss of focus, PSN_KILLACTIVE and WM_UI_VALIDATE. Refresh
// messages go to local_ShowMargin and the rest to the default handler.
LONG local_MarginEdit(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra) {
  if (ctl_IsRefreshMessage(message, lParam)) return local_ShowMargin(context, message, wParam, lParam, record, extra);
  const bool killFocus = message == WM_COMMAND && LOWORD(wParam) == record->controlId && HIWORD(wParam) == EN_KILLFOCUS;
  const bool leaving = message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_KILLACTIVE;
  if (!killFocus && !leaving && message != WM_UI_VALIDATE)
    return pg_CallDefault(context, message, wParam, lParam, record, extra);
  LONG userMargins = 0;
  if (!pg_ReadNumber(context, kUserMargins, &userMargins)) return 1;
  // With user margins off the edit is read-only and shows model margins; taking its text would
  // write those over the user's own.
  if (userMargins != 1) return pg_CallDefault(context, message, wParam, lParam, record, extra);
  HWND page = ctx_GetWindow(context);
  // While an up-down steps the edit its focus loss takes nothing: the step
  // checks and stores the value itself.
  const EditText* text = ctl_FindEditText(page, record->controlId);
  // WM_UI_VALIDATE ignores both flags, so an explicit validation checks the text even during a
  // step or a refusal.
  const bool busy = message != WM_UI_VALIDATE && ((text && text->busy) || g_marginRefusing);
  const LONG taken = busy ? 1 : local_TakeMargin(context, record, static_cast<const EditParams*>(extra));
  // Done whether or not the margin was taken, and after `busy` was worked out, because the edit
  // state that `text` points to must not be used past this call.
  if (leaving) ctl_FreeEditState(context, record);
  if (taken != 1) return 1;
  // The outcome is set when a value was really taken; a skipped focus loss returns 0 without
  // reporting a change.
  if (!busy) ctx_SetOutcomeCode(context, 1);
  return 0;
}

// -------------------------------------------------------- margin spins

// The margin shown by the page's current paper entry, or null.
MarginEntry* local_CurrentEntry(const ControlContext* context, MarginWorkRecord* work) {
  // Follows setting 1824, the paper selected on this page, not setting 8. The pointer is valid as
  // long as the work record lives.
  LONG paper = 0;
  if (!work || !pg_ReadNumber(context, kPaperList, &paper)) return nullptr;
  return local_FindEntry(work->papers, work->paperCount, static_cast<WORD>(paper));
}

// Marks the edit next to an up-down, so that local_MarginEdit ignores its focus loss during a
// step. A missing buddy or edit state is skipped.
void local_SetBusy(HWND page, const ControlRecord* buddy, LONG busy) {
  EditText* text = buddy ? ctl_FindEditText(page, buddy->controlId) : nullptr;
  if (text) text->busy = busy;
}

// A step of an up-down: taken only when the margins still fit the paper
// with it; otherwise the up-down springs back to the value it had.
LONG local_StepMargin(ControlContext* context, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                      const void* extra) {
  HWND page = ctx_GetWindow(context);
  MarginWorkRecord* work = local_Work(context);
  MarginEntry* entry = local_CurrentEntry(context, work);
  const DDMID id = ctl_GetSettingId(record, 0);
  const LONG p = local_Position(id);
  // Returns before the busy mark is set. Later code must keep a single way out, since an early
  // return after the mark would leave the edit ignoring focus losses.
  if (!entry || p < 0) return 1;
  const ControlRecord* buddy = ui_FindControlByType(context, page, record, CTL_EDIT);
  const auto* params = buddy ? static_cast<const EditParams*>(buddy->extra) : nullptr;
  const BOOL unitField = params && (params->flags & EDIT_UNIT_LENGTH);
  local_SetBusy(page, buddy, 1);
  LONG result = 0;
  LONG next = 0;
  const LONG computed =
      ctl_ComputeSpinValue(context, wParam, record, static_cast<const LONG*>(extra), buddy, unitField, &next);
  // `next` is a margin to check only when the computation returned 1; the other results skip the
  // check with 0.
  const int check = computed == 1 ? local_CheckMargin(context, entry, p, next) : 0;
  // The default handler carries out the step for a result of 2 or a check of 1. A check of 0,
  // meaning not run, springs back here without a message, whereas local_TakeMargin accepts a typed
  // value in that case.
  if (computed == 2 || check == 1) {
    result = pg_CallDefault(context, WM_VSCROLL, wParam, lParam, record, extra);
  } else {
    LONG old = 0;
    // The control has already moved its own position when WM_VSCROLL arrives, so it is set back to
    // the setting's value, and the edit text is redrawn from it too.
    if (ctl_GetValueAsInt(page, record, FALSE, &old))
      SendDlgItemMessageW(page, record->controlId, UDM_SETPOS32, 0, old);
    if (buddy) ctl_ShowEditValue(context, buddy, params);
    if (check == -1)
      ui_MessageBox(page, static_cast<LONG>(UI_STR_CAPTION), nullptr, MB_ICONWARNING | MB_OK,
                    static_cast<LONG>(kFitMessage), nullptr);
    // A step refused by the check counts as handled (0); one whose value could not be computed
    // returns 1.
    result = computed == 1 ? 0 : 1;
  }
  local_SetBusy(page, buddy, 0);
  LONG stored = 0;
  // The default handler changes the setting, not the work record. Copying the setting back here is
  // what brings an accepted step into the margins that Apply stores.
  if (pg_ReadNumber(context, id, &stored)) entry->margins[p] = stored;
  return result;
}

LONG local_MarginSpin(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra) {
  // An up-down reports a step as SB_THUMBPOSITION and follows it with SB_ENDSCROLL. Just the first
  // is a step; the second goes to the default handler.
  if (message == WM_VSCROLL && LOWORD(wParam) == SB_THUMBPOSITION)
    return local_StepMargin(context, wParam, lParam, record, extra);
  LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  if (ctl_IsRefreshMessage(message, lParam)) {
    // Starts at 0, so the spin is disabled when the setting cannot be read. The enabling comes
    // after the default handler, to have the last word.
    LONG userMargins = 0;
    pg_ReadNumber(context, kUserMargins, &userMargins);
    EnableWindow(GetDlgItem(ctx_GetWindow(context), record->controlId), userMargins == 1 ? TRUE : FALSE);
  }
  return result;
}

// ------------------------------------------------------ unit buttons

LONG local_MarginUnit(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra) {
  // The common radio handler goes first, because it may change the unit that local_SetUnitLabels
  // reads.
  LONG result = ctl_UnitRadioHandler(context, message, wParam, lParam, record, extra);
  if (message == WM_COMMAND || message == WM_UI_REFRESH) return local_SetUnitLabels(context) ? result : 1;
  return result;
}

// ----------------------------------------------------------- icons

struct EdgeIcon {
  LONG controlId;
  LONG icons[2];  // orientation 1, 2
};
constexpr EdgeIcon kEdgeIcons[] = {{1661, {876, 900}}, {1662, {882, 881}}, {1663, {884, 883}}, {1664, {880, 879}}};

// Control 1661 with orientation 2 gives icon 900. The function returns 1 and leaves *iconId alone
// when setting 7 is not 1 or 2, when it has more than two options, or when the control is not in
// the table.
LONG local_EdgeIconId(ControlContext* context, DDMID id, LONG controlId, LONG* iconId) {
  (void)id;
  LONG kind = 0;
  OptionList* options = ui_GetOptionList(context, 7);
  if (!pg_ReadNumber(context, 7, &kind) || (options && options->count > 2) || (kind != 1 && kind != 2)) return 1;
  for (const EdgeIcon& edge : kEdgeIcons) {
    if (edge.controlId != controlId) continue;
    *iconId = edge.icons[kind - 1];
    return 0;
  }
  return 1;
}

LONG local_EdgeIcon(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                    const void* extra) {
  (void)extra;
  if (!ctl_IsRefreshMessage(message, lParam)) return 0;
  return ctl_UpdateIcon(context, message, wParam, lParam, record, local_EdgeIconId);
}

// Icons of the paper-format options: per value of 382, the icon of 1645
// and 1646 without and with their bit of 437.
struct FormatIcon {
  // Index 1 of `first` is used when 437 is 2 or 3, index 1 of `second` when it is 1 or 3.
  LONG first[2];
  LONG second[2];
};
constexpr FormatIcon kFormatIcons[5] = {
    {{893, 1003}, {891, 892}}, {{875, 1001}, {897, 898}}, {{896, 1004}, {894, 895}},
    {{890, 1002}, {888, 889}}, {{887, 1005}, {885, 886}},
};

LONG local_FormatIconId(ControlContext* context, DDMID id, LONG controlId, LONG* iconId) {
  (void)id;
  LONG bits = 0;
  LONG value = 0;
  if (!pg_ReadNumber(context, 437, &bits) || !pg_ReadNumber(context, 382, &value)) return 1;
  OptionList* options = ui_GetOptionList(context, 382);
  // The table has five rows, so the limit is the smaller of five and the option count; without an
  // option list it is five. With three options a value of 3 is rejected rather than given an icon
  // for a missing option.
  const LONG limit = options && options->count < 5 ? options->count : 5;
  if (value < 0 || value >= limit) return 1;
  const FormatIcon& row = kFormatIcons[value];
  // Value 1 with bits 2 gives icon 1001 for control 1645 and 897 for 1646. Values of 437 outside 1
  // to 3 choose the plain icon for both.
  if (controlId == 1645) {
    *iconId = row.first[(bits == 2 || bits == 3) ? 1 : 0];
  } else {
    *iconId = row.second[(bits == 1 || bits == 3) ? 1 : 0];
  }
  return 0;
}

LONG local_FormatIcon(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra) {
  (void)extra;
  if (!ctl_IsRefreshMessage(message, lParam)) return 0;
  return ctl_UpdateIcon(context, message, wParam, lParam, record, local_FormatIconId);
}

// ------------------------------------------------ paper format groups

constexpr LONG kFormatGroup[] = {2781, 2782, 2785, 2784, 2771, 2772};

LONG local_FormatGroups(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra) {
  (void)wParam;
  (void)record;
  (void)extra;
  // Runs on activation and on refreshes that concern setting 459, so the group follows the adjust
  // buttons 2787 and 2786 as they change it.
  if (!pg_IsNotify(message, lParam, PSN_SETACTIVE) && !pg_RefreshHolds(context, message, lParam, 459)) return 0;
  LONG value = 0;
  if (!pg_ReadNumber(context, 459, &value)) return 0;
  // Just the low byte is compared, so 0x0101 would also show the group.
  const bool shown = (value & 0xFF) == 1;
  HWND page = ctx_GetWindow(context);
  for (LONG id : kFormatGroup) pg_ShowControl(page, id, shown ? TRUE : FALSE);
  return 0;
}

// ---------------------------------------------------- restore 1090

LONG local_MarginRestore(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra) {
  // Fetched before the default handler, whose result is returned for messages other than this
  // button's WM_COMMAND.
  MarginWorkRecord* work = local_Work(context);
  LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  if (message != WM_COMMAND || LOWORD(wParam) != record->controlId) return result;
  if (!work) return 1;
  // Every paper gets the defaults, not just the one selected. The stored margins stay as they are
  // until Apply, and PSN_RESET discards the change with the record.
  for (LONG i = 0; i < work->paperCount; ++i)
    std::memcpy(work->papers[i].margins, work->defaults, sizeof work->defaults);
  work->resetRequested = 1;
  return result;
}

// ------------------------------------------------------------- records

constexpr NumberFormat kWholeScaled = {0, 1};
constexpr NumberFormat kOneDecimal = {1, 0};
constexpr EditParams kLengthEdit = {0x0421, 3, nullptr, &kWholeScaled, 0};
// The gutters' up-downs step the shown whole millimetres, as their edits show.
constexpr LONG kScaledSpin = 1;
constexpr EditParams kFormatEdit = {0x0451, 5, nullptr, &kOneDecimal, 0};
constexpr EditParams kMarginEdit = {0x0461, 4, nullptr, &kOneDecimal, 0};
constexpr ListControlParams kCombo = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS, nullptr, {}, nullptr};
// local_MarginPaperList selects by row index, which needs the rows to stay as they match the
// option list.
constexpr ListControlParams kKeptList = {LIST_ROWS_OPTIONS, 0, 0, LIST_KEEP_ROWS, nullptr, {}, nullptr};
constexpr ButtonParams kRestore = {CTL_ACTION_RESTORE, nullptr};
constexpr StaticParams kStateOnly = {CTL_STATIC_STATE_ONLY, UI_NONE};
constexpr StaticParams kWidthNote = {CTL_STATIC_RESOURCE_TEXT, 5053};
constexpr StaticParams kLengthNote = {CTL_STATIC_RESOURCE_TEXT, 5054};
constexpr LONG kSizeUnitButtons[] = {1757, 1758};
constexpr RadioGroupParams kSizeUnitGroup = {2, kSizeUnitButtons};
constexpr LONG kAdjustButtons[] = {2787, 2786};
constexpr RadioGroupParams kAdjustGroup = {2, kAdjustButtons};
constexpr LONG kFormatUnitButtons[] = {2782, 2785};
constexpr RadioGroupParams kFormatUnitGroup = {2, kFormatUnitButtons};
constexpr LONG kMarginUnitButtons[] = {1674, 1690};
// Both radio records of the pair point to the same group, so either button can deal with the
// other. The size and format pages have pairs built the same way.
constexpr RadioGroupParams kMarginUnitGroup = {2, kMarginUnitButtons};

constexpr DWORD kId267[] = {267};
constexpr DWORD kId268[] = {268};
constexpr DWORD kId269[] = {269};
constexpr DWORD kId382[] = {382};
constexpr DWORD kId387[] = {387};
constexpr DWORD kId459[] = {459};
constexpr DWORD kId460[] = {460};
constexpr DWORD kId461[] = {461};
constexpr DWORD kId1283[] = {1283};
constexpr DWORD kId1824[] = {1824};
constexpr DWORD kId1825[] = {1825};
constexpr DWORD kId1826[] = {1826};
constexpr DWORD kId1827[] = {1827};
constexpr DWORD kId1828[] = {1828};
constexpr DWORD kId36889[] = {36889};

// The controls of one length share a setting: 268 ties edit 1204, spin 1029, unit label 1208 and
// range label 1202, and 269 ties 1010, 1206, 1209 and 1203. A new row also changes the count in
// the static_assert below.
const ControlRecord kSizeRecords[] = {
    {1006, 1, kId267, CTL_COMBOBOX, nullptr, &kCombo, UI_NONE, UI_NONE, nullptr},
    {1201, 1, kId1283, CTL_CHECKBOX, nullptr, nullptr, 1201, 9072, nullptr},
    {1204, 1, kId268, CTL_EDIT, nullptr, &kLengthEdit, UI_NONE, UI_NONE, nullptr},
    {1010, 1, kId269, CTL_EDIT, nullptr, &kLengthEdit, UI_NONE, UI_NONE, nullptr},
    {1029, 1, kId268, CTL_SPIN, nullptr, &kScaledSpin, UI_NONE, UI_NONE, nullptr},
    {1206, 1, kId269, CTL_SPIN, nullptr, &kScaledSpin, UI_NONE, UI_NONE, nullptr},
    {1208, 1, kId268, CTL_STATIC, ctl_UnitLabel, &kStateOnly, UI_NONE, UI_NONE, nullptr},
    {1209, 1, kId269, CTL_STATIC, ctl_UnitLabel, &kStateOnly, UI_NONE, UI_NONE, nullptr},
    {1199, 0, nullptr, CTL_NONE, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1205, 0, nullptr, CTL_NONE, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1202, 1, kId268, CTL_STATIC, ctl_RangeLabel, &kStateOnly, UI_NONE, 9073, nullptr},
    {1203, 1, kId269, CTL_STATIC, ctl_RangeLabel, &kStateOnly, UI_NONE, 9074, nullptr},
    {UI_NONE, UI_PAGE_LEVEL_ID_COUNT, PaperPageLevelIds, CTL_NONE, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1756, 1, kId36889, CTL_DEFAULT, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1757, 1, kId36889, CTL_DEFAULT, ctl_UnitRadioHandler, &kSizeUnitGroup, UI_NONE, 9207, nullptr},
    {1758, 1, kId36889, CTL_DEFAULT, ctl_UnitRadioHandler, &kSizeUnitGroup, UI_NONE, 9208, nullptr},
};
// Pairs of control id and help id, closed by {0, 0}. Controls of one group share a help id, such
// as 1620 for the edit, spin and labels of setting 268.
constexpr HelpPair kSizeHelp[] = {
    {1199, 1660}, {1205, 1670}, {1200, 1600}, {1006, 1600}, {1201, 1610},  {1202, 1620},  {1204, 1620},
    {1029, 1620}, {1208, 1620}, {1203, 1640}, {1010, 1640}, {1206, 1640},  {1209, 1640},  {1207, 1650},
    {1210, 1650}, {1092, 1520}, {1091, 1530}, {1090, 1540}, {1341, 7777},  {1756, 16010}, {1757, 16020},
    {1758, 16030}, {1691, 16040}, {0, 0}};
// The list is ended by UI_NONE, which must stay last.
constexpr LONG kSizeReadOnly[] = {1200, UI_NONE};

// The first record has no control of its own and carries local_FormatGroups for the whole page.
// Combo box 1648 and icons 1645 and 1646 share setting 382, so the icons relate to the format
// chosen there.
const ControlRecord kFormatRecords[] = {
    {UI_NONE, 0, nullptr, CTL_NONE, local_FormatGroups, nullptr, UI_NONE, UI_NONE, nullptr},
    {1648, 1, kId382, CTL_COMBOBOX, nullptr, &kCombo, 1647, 9138, nullptr},
    {1645, 1, kId382, CTL_NONE, local_FormatIcon, nullptr, UI_NONE, UI_NONE, nullptr},
    {1646, 1, kId382, CTL_NONE, local_FormatIcon, nullptr, UI_NONE, UI_NONE, nullptr},
    {1651, 0, nullptr, CTL_STATIC, nullptr, &kWidthNote, UI_NONE, UI_NONE, nullptr},
    {1653, 0, nullptr, CTL_STATIC, nullptr, &kLengthNote, UI_NONE, UI_NONE, nullptr},
    {2787, 1, kId459, CTL_RADIO, nullptr, &kAdjustGroup, UI_NONE, UI_NONE, nullptr},
    {2786, 1, kId459, CTL_RADIO, nullptr, &kAdjustGroup, UI_NONE, UI_NONE, nullptr},
    {2782, 0, nullptr, CTL_DEFAULT, ctl_UnitRadioHandler, &kFormatUnitGroup, UI_NONE, 9207, nullptr},
    {2785, 0, nullptr, CTL_DEFAULT, ctl_UnitRadioHandler, &kFormatUnitGroup, UI_NONE, 9208, nullptr},
    {2773, 1, kId460, CTL_STATIC, ctl_RangeLabel, &kStateOnly, UI_NONE, 9139, nullptr},
    {2774, 1, kId460, CTL_EDIT, nullptr, &kFormatEdit, UI_NONE, UI_NONE, nullptr},
    {2775, 1, kId460, CTL_SPIN, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {2776, 1, kId460, CTL_STATIC, ctl_UnitLabel, &kStateOnly, UI_NONE, UI_NONE, nullptr},
    {2777, 1, kId461, CTL_STATIC, ctl_RangeLabel, &kStateOnly, UI_NONE, 9140, nullptr},
    {2778, 1, kId461, CTL_EDIT, nullptr, &kFormatEdit, UI_NONE, UI_NONE, nullptr},
    {2779, 1, kId461, CTL_SPIN, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {2780, 1, kId461, CTL_STATIC, ctl_UnitLabel, &kStateOnly, UI_NONE, UI_NONE, nullptr},
};
constexpr HelpPair kFormatHelp[] = {
    {1645, 8010}, {1646, 8020}, {1649, 8025}, {1647, 8030}, {1648, 8030}, {1092, 1520}, {1091, 1530},
    {1090, 1540}, {1341, 7777}, {2787, 8050}, {2786, 8060}, {2781, 8070}, {2782, 8080}, {2785, 8090},
    {2784, 8100}, {2771, 8110}, {2773, 8120}, {2774, 8120}, {2775, 8120}, {2776, 8120}, {2772, 8130},
    {2777, 8140}, {2778, 8140}, {2779, 8140}, {2780, 8140}, {0, 0}};

// The first record hosts local_MarginPage, which builds the work record the list, edit, spin and
// restore handlers need. Each margin has an edit, a spin and a range label on one setting, for
// example 1666, 1667 and 1665 on 1825. A new margin setting would also need a place in
// kMarginOrder.
const ControlRecord kMarginRecords[] = {
    {UI_NONE, 0, nullptr, CTL_NONE, local_MarginPage, nullptr, UI_NONE, UI_NONE, nullptr},
    {1658, 1, kId387, CTL_CHECKBOX, nullptr, nullptr, 1658, 9038, nullptr},
    {1361, 1, kId1824, CTL_LISTBOX, local_MarginPaperList, &kKeptList, 1660, 9039, nullptr},
    {1674, 0, nullptr, CTL_RADIO, local_MarginUnit, &kMarginUnitGroup, UI_NONE, 9207, nullptr},
    {1690, 0, nullptr, CTL_RADIO, local_MarginUnit, &kMarginUnitGroup, UI_NONE, 9208, nullptr},
    {1666, 1, kId1825, CTL_EDIT, local_MarginEdit, &kMarginEdit, UI_NONE, UI_NONE, nullptr},
    {1681, 1, kId1826, CTL_EDIT, local_MarginEdit, &kMarginEdit, UI_NONE, UI_NONE, nullptr},
    {1676, 1, kId1827, CTL_EDIT, local_MarginEdit, &kMarginEdit, UI_NONE, UI_NONE, nullptr},
    {1686, 1, kId1828, CTL_EDIT, local_MarginEdit, &kMarginEdit, UI_NONE, UI_NONE, nullptr},
    {1667, 1, kId1825, CTL_SPIN, local_MarginSpin, nullptr, UI_NONE, UI_NONE, nullptr},
    {1677, 1, kId1827, CTL_SPIN, local_MarginSpin, nullptr, UI_NONE, UI_NONE, nullptr},
    {1682, 1, kId1826, CTL_SPIN, local_MarginSpin, nullptr, UI_NONE, UI_NONE, nullptr},
    {1687, 1, kId1828, CTL_SPIN, local_MarginSpin, nullptr, UI_NONE, UI_NONE, nullptr},
    {1661, 0, nullptr, CTL_NONE, local_EdgeIcon, nullptr, UI_NONE, UI_NONE, nullptr},
    {1662, 0, nullptr, CTL_NONE, local_EdgeIcon, nullptr, UI_NONE, UI_NONE, nullptr},
    {1663, 0, nullptr, CTL_NONE, local_EdgeIcon, nullptr, UI_NONE, UI_NONE, nullptr},
    {1664, 0, nullptr, CTL_NONE, local_EdgeIcon, nullptr, UI_NONE, UI_NONE, nullptr},
    {1665, 1, kId1825, CTL_STATIC, ctl_RangeLabel, &kStateOnly, UI_NONE, 9040, nullptr},
    {1680, 1, kId1826, CTL_STATIC, ctl_RangeLabel, &kStateOnly, UI_NONE, 9041, nullptr},
    {1675, 1, kId1827, CTL_STATIC, ctl_RangeLabel, &kStateOnly, UI_NONE, 9042, nullptr},
    {1685, 1, kId1828, CTL_STATIC, ctl_RangeLabel, &kStateOnly, UI_NONE, 9043, nullptr},
    {1090, 0, nullptr, CTL_PUSHBUTTON, local_MarginRestore, &kRestore, UI_NONE, UI_NONE, nullptr},
};
constexpr HelpPair kMarginHelp[] = {
    {1658, 9035}, {1660, 9040}, {1361, 9040}, {1673, 9045}, {1674, 9050}, {1690, 9055}, {1670, 9120},
    {1661, 9065}, {1665, 9070}, {1666, 9070}, {1667, 9070}, {1668, 9070}, {1321, 9070}, {1662, 9075},
    {1680, 9080}, {1681, 9080}, {1682, 9080}, {1683, 9080}, {1322, 9080}, {1663, 9085}, {1675, 9090},
    {1676, 9090}, {1677, 9090}, {1678, 9090}, {1323, 9090}, {1664, 9095}, {1685, 9110}, {1686, 9110},
    {1687, 9110}, {1688, 9110}, {1324, 9110}, {1092, 1520}, {1091, 1530}, {1090, 1540}, {1341, 7777},
    {0, 0}};
// Holds the four range labels among others and ends with UI_NONE.
constexpr LONG kMarginReadOnly[] = {1652, 1659, 1665, 1680, 1675, 1685, UI_NONE};

const ControlList kSizeList = {kSizeRecords, pg_RecordCount(kSizeRecords), 1630, kSizeHelp, kSizeReadOnly, 0, 14};
const ControlList kFormatList = {kFormatRecords, pg_RecordCount(kFormatRecords), 8040, kFormatHelp, nullptr, 0, 29};
const ControlList kMarginList = {kMarginRecords, pg_RecordCount(kMarginRecords), 9060, kMarginHelp, kMarginReadOnly, 0,
                                 28};

// Page 14 lays the sub-sheet out right to left for such a resource module.
INT_PTR local_SizeInit(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                       PageMessageInfo* info) {
  // The tabs are mirrored before the default page initialisation runs, and for page 14 alone; the
  // other two pages have no callback for this slot.
  if (message == WM_INITDIALOG && ui_IsRtlResource()) ui_MirrorTabControls(window);
  return ui_DefInitSubSheetPage(window, message, wParam, lParam, pageIndex, info);
}

constexpr PageSlotCallback kSizeOwn[] = {{1, local_SizeInit}};
// Puts local_MarginApply in the place of the default apply, which is why it has to call
// ui_DefApply itself.
constexpr PageSlotCallback kMarginOwn[] = {{5, local_MarginApply}};
constexpr PageProcedureParams kSizeProcedure = {14, UI_KIND_SUBSHEET, kSizeOwn, 1};
constexpr PageProcedureParams kFormatProcedure = {29, UI_KIND_SUBSHEET, nullptr, 0};
// The last number is the length of the callback array, so it must grow with kMarginOwn.
constexpr PageProcedureParams kMarginProcedure = {28, UI_KIND_SUBSHEET, kMarginOwn, 1};

}  // namespace

// These counts stop the build when a row is added or lost by accident; change them together with
// the tables.
static_assert(sizeof kSizeRecords / sizeof kSizeRecords[0] == 16);
static_assert(sizeof kFormatRecords / sizeof kFormatRecords[0] == 18);
static_assert(sizeof kMarginRecords / sizeof kMarginRecords[0] == 22);

const PageEntry PageEntry14 = {14, &kSizeList, nullptr};
const PageEntry PageEntry29 = {29, &kFormatList, nullptr};
const PageEntry PageEntry28 = {28, &kMarginList, nullptr};

// The three pages of the paper-size sheet, in the order they are shown.
const PageDescriptor PaperSizeSheetPages[3] = {
    {2590, ui_PageProcedure<&kSizeProcedure>, 14, UI_NONE, 0, nullptr, 0},
    {2770, ui_PageProcedure<&kFormatProcedure>, 29, UI_NONE, 0, nullptr, 0},
    {2440, ui_PageProcedure<&kMarginProcedure>, 28, UI_NONE, 0, nullptr, 0},
};

namespace {
// Entries of their own for the sub-sheet: the page table's entries of these
// pages carry no descriptor.
const PageEntry kSheetEntries[3] = {
    {14, &kSizeList, &PaperSizeSheetPages[0]},
    {29, &kFormatList, &PaperSizeSheetPages[1]},
    {28, &kMarginList, &PaperSizeSheetPages[2]},
};
}  // namespace

// Same order as PaperSizeSheetPages: entry i points to the descriptor at index i, so a reordering
// has to touch both arrays and kSheetEntries.
const PageEntry* const PaperSizeSheetEntries[3] = {&kSheetEntries[0], &kSheetEntries[1], &kSheetEntries[2]};
