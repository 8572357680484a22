// The button actions of the engine: OK and Cancel of a sub-dialog, and
// restoring the defaults of a page with the defaults the checks then ask
// for.
#include <cstring>
#include <vector>

#include "common/cst.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/module.h"
#include "ctl-types.h"
#include "sheet.h"

namespace {

// Both ends belong to the range: local_CheckDefaults skips 4098 and 4639 themselves, while 4097
// and 4640 would be reset.
constexpr DDMID kFirstPassedOver = 4098;
constexpr DDMID kLastPassedOver = 4639;
// The answer of cst_ConfirmRestore on which ui_ActionRestoreDefaults copies its backup over the
// current settings and reports 2.
constexpr int kConfirmCancelled = 8;
// ddm_CheckDefaults ends by itself; this only bounds a model that never
// settles.
constexpr int kMaxCheckRounds = 2 * DDM_ERROR_SLOTS + 8;

// The page's records and count; false without them.
bool local_PageRecords(HWND window, const ControlContext* context, const ControlRecord** records, LONG* count) {
  *records = nullptr;
  *count = 0;
  // The outs are already null and 0 here, so a caller that ignores the answer, as ui_ActionCancel
  // does, works with an empty page.
  if (!context || context->pageIndex == UI_NO_PAGE) return false;
  return ui_GetPageControls(window, context->pageIndex, records, count) && *records && *count > 0;
}

// Callers keep the returned structure in a local of their own, because its address travels as the
// LPARAM of the notification and must stay valid for the whole call.
PSHNOTIFY local_Notify(HWND window, UINT code, LPARAM lParam) {
  PSHNOTIFY notify{};
  notify.hdr.hwndFrom = window;
  notify.hdr.code = code;
  notify.lParam = lParam;
  return notify;
}

// A record without a flags pointer counts as having no flags set, so only an explicit
// UI_RECORD_NO_RESTORE keeps a control with settings out of the page's defaults.
bool local_Participates(const ControlRecord& record) {
  return record.controlId != UI_NONE && !(record.flags && (*record.flags & UI_RECORD_NO_RESTORE)) &&
         ctl_GetSettingCount(&record) > 0;
}

// A number or pointer value of a setting, for comparisons.
struct Read {
  WORD type = 0;
  DWORD size = 0;
  DdmValue value{};
};

// The value goes through a zeroed byte holder as large as DdmValue and reaches out only after a
// successful read, so after a failure out->value still has its old content.
bool local_Read(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, Read* out) {
  BYTE holder[sizeof(DdmValue)] = {};
  if (fmap_GetValue(id, devmode, printerData, &out->type, &out->size, holder) != 0) return false;
  memcpy(&out->value, holder, sizeof holder);
  return true;
}

// The checks' defaults: each listed DDMID outside 4098-4639 reset and kept
// when its value changed. False on a failure.
bool local_CheckDefaults(ControlContext* context, UiState* state, std::vector<WORD>* kept) {
  // The error list and last live across all rounds, so each call of ddm_CheckDefaults gets what
  // the previous one left in them. Allocating them inside the loop would lose that.
  BYTE* errors = ddm_AllocDefaultErrorList();
  HMODULE resources = cmn_GetResourceModule();
  if (!errors || !resources) {
    if (errors) GlobalFree(errors);
    return false;
  }
  bool ok = true;
  DDMID last = 0;
  // An answer of 1 ends the loop as a success, 2 means the list is to be handled and the check
  // asked again, and every other answer is a failure. Using up the rounds is not treated as a
  // failure.
  for (int round = 0; ok && round < kMaxCheckRounds; ++round) {
    WORD* list = nullptr;
    int answer = ddm_CheckDefaults(resources, state->printer, context->session, context->devmode, context->printerData,
                                   &list, context->window, errors, &last);
    if (answer == 1) break;
    ok = answer == 2;
    for (const WORD* id = list; ok && id && *id; ++id) {
      if (*id >= kFirstPassedOver && *id <= kLastPassedOver) continue;
      Read before;
      Read after;
      // The value is read on both sides of the reset, because the reset overwrites it in place.
      // The types must match, since val_Compare takes one type for both values.
      ok = local_Read(*id, context->devmode, context->printerData, &before) &&
           ddm_ResetToDefault(context->session, context->devmode, *id, context->printerData) &&
           local_Read(*id, context->devmode, context->printerData, &after) && before.type == after.type;
      // A setting that was already at its default is not kept. One that changes in several rounds
      // is kept once, at the place of its first change.
      if (ok && val_Compare(after.type, &before.value, &after.value) != 0) {
        bool present = false;
        for (WORD k : *kept) present = present || k == *id;
        if (!present) kept->push_back(*id);
      }
    }
    // A failure inside the id loop only clears ok, so the list of that round is still freed here
    // before the loop condition ends the rounds.
    if (list) GlobalFree(list);
  }
  GlobalFree(errors);
  return ok;
}

// GPTR zero-fills the block, so the extra word is the terminator without being written: three ids
// take four words. An empty vector gives a list with just the terminator, and null means no
// memory.
WORD* local_Alloc(const std::vector<WORD>& ids) {
  auto* out = static_cast<WORD*>(GlobalAlloc(GPTR, (ids.size() + 1) * sizeof(WORD)));
  if (out && !ids.empty()) memcpy(out, ids.data(), ids.size() * sizeof(WORD));
  return out;
}

}  // namespace

// ui_ActionStoreAndClose: see the header.
LONG ui_ActionStoreAndClose(HWND window, ControlContext* context, WPARAM wParam, LPARAM lParam,
                            const ControlRecord* records, const ButtonParams* params) {
  (void)wParam;
  (void)records;
  (void)params;
  const ControlRecord* page = nullptr;
  LONG count = 0;
  // Without page records nothing is validated or stored, and the dialog stays open.
  if (!local_PageRecords(window, context, &page, &count)) return 0;
  // A nonzero answer refuses the page. The controls named in the refresh list are redrawn first,
  // then the list is freed and its pointer cleared, so that a later ctx_SetOutcome does not free
  // it a second time.
  if (ui_CallControlHandlers(context, WM_UI_VALIDATE, 0, 0, page, count, 0) != 0) {
    context->outcome = 0;
    ui_RefreshPage(context, context->refreshIds);
    if (context->refreshIds) GlobalFree(context->refreshIds);
    context->refreshIds = nullptr;
    return 1;
  }
  PSHNOTIFY kill = local_Notify(window, PSN_KILLACTIVE, lParam);
  // A control that refuses to let the page go keeps the dialog open as a
  // refused validation does.
  if (ui_OnKillActive(context, window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&kill), page, count) == 1) return 1;
  // Storing comes after both chances to refuse, and EndDialog comes last because the handlers
  // still need the window.
  PSHNOTIFY apply = local_Notify(window, PSN_APPLY, lParam);
  ui_OnApply(context, window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&apply), page, count, 2);
  EndDialog(window, CTL_ACTION_STORE_CLOSE);
  return 1;
}

// ui_ActionCancel: see the header.
LONG ui_ActionCancel(HWND window, ControlContext* context, WPARAM wParam, LPARAM lParam, const ControlRecord* records,
                     const ButtonParams* params) {
  (void)wParam;
  (void)records;
  (void)params;
  const ControlRecord* page = nullptr;
  LONG count = 0;
  local_PageRecords(window, context, &page, &count);
  if (context) {
    // The same page is walked as for OK, but with restore and reset in place of validate and
    // apply. The answer to the kill notification is ignored, so a control cannot keep a cancelled
    // dialog open.
    ui_CallControlHandlers(context, WM_UI_RESTORE, 0, 0, page, count, 0);
    PSHNOTIFY kill = local_Notify(window, PSN_KILLACTIVE, lParam);
    ui_OnKillActive(context, window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&kill), page, count);
    PSHNOTIFY reset = local_Notify(window, PSN_RESET, lParam);
    ui_OnReset(context, window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&reset), page, count, 2);
  }
  EndDialog(window, CTL_ACTION_CANCEL);
  return 1;
}

// ui_CollectPageDefaults: see the header.
LONG ui_CollectPageDefaults(ControlContext* context, DriverDevmode* devmode, PrinterDataBuffer* printerData, BOOL reset,
                            WORD* ids) {
  // Runs in two ways: without reset and ids it only counts, with both it resets and lists. A
  // setting whose reset fails is skipped and does not end the run, so the second pass never lists
  // more than the first counted. A setting shared by two records appears twice.
  const ControlRecord* page = nullptr;
  LONG count = 0;
  if (!context || !local_PageRecords(context->window, context, &page, &count)) return 0;
  LONG n = 0;
  for (LONG r = 0; r < count; ++r) {
    if (!local_Participates(page[r])) continue;
    for (LONG i = 0; i < ctl_GetSettingCount(&page[r]); ++i) {
      DDMID id = ctl_GetSettingId(&page[r], i);
      if (reset && !ui_ResetSettingToDefault(context->window, context->session, devmode, id, printerData)) continue;
      if (ids) ids[n] = id;
      ++n;
    }
  }
  return n;
}

// ui_RestorePageDefaults: see the header.
BOOL ui_RestorePageDefaults(ControlContext* context, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                            LONG* count, WORD** ids) {
  if (count) *count = 0;
  if (ids) *ids = nullptr;
  if (!context || !count || !ids) return FALSE;
  // The counting pass gives the upper bound for the list. With five settings of which one fails to
  // reset, six words are allocated, count becomes 4 and the zero-filled fifth word ends the list.
  // The caller frees the list with GlobalFree.
  LONG room = ui_CollectPageDefaults(context, devmode, printerData, FALSE, nullptr);
  auto* list = static_cast<WORD*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(room + 1) * sizeof(WORD)));
  if (!list) return FALSE;
  *count = ui_CollectPageDefaults(context, devmode, printerData, TRUE, list);
  *ids = list;
  return TRUE;
}

// ui_FilterChangedIds: see the header.
BOOL ui_FilterChangedIds(WORD* ids, LONG* count, const WORD* watched, const SettingsSet* a, const SettingsSet* b) {
  // Compacts ids in place: an id is dropped only when it is watched and has the same value in both
  // sets. With ids 7, 295, 263 and only 295 watched and equal, 7 and 263 remain and count becomes
  // 2. After a failed read count is unchanged, but the front of the list may already be compacted.
  if (!ids || !count || !a || !b) return FALSE;
  LONG kept = 0;
  for (LONG i = 0; i < *count; ++i) {
    bool isWatched = false;
    for (const WORD* w = watched; w && *w; ++w) isWatched = isWatched || *w == ids[i];
    if (isWatched) {
      Read first;
      Read second;
      if (!local_Read(ids[i], a->devmode, a->printerData, &first) ||
          !local_Read(ids[i], b->devmode, b->printerData, &second))
        return FALSE;
      if (first.type == second.type && val_Compare(first.type, &first.value, &second.value) == 0) continue;
    }
    ids[kept++] = ids[i];
  }
  // A terminator is written only into a slot freed by a dropped id, so the array needs no room
  // beyond its count.
  if (kept < *count) ids[kept] = 0;
  *count = kept;
  return TRUE;
}

// ui_ActionRestoreDefaults: see the header. Whatever fails puts the
// settings back as they were before the button.
LONG ui_ActionRestoreDefaults(ControlContext* context, const ControlRecord* record) {
  if (!context) return 0;
  context->actionResult = 0;
  SheetSession* session = ui_GetSheetSession(context->window);
  UiState* state = session ? session->uiState : nullptr;
  if (!context->window || !context->session || !state || !session->current || !ses_IsSettingsSetValid(session->current))
    return 0;
  ui_ResetUnit(state);
  SettingsSet* current = session->current;
  SettingsSet backup{};
  SettingsSet afterPage{};
  WORD* pageIds = nullptr;
  LONG pageCount = 0;
  LONG result = 0;
  std::vector<WORD> kept;
  // The order matters: the backup is taken before anything changes, and afterPage between the
  // page's defaults and the checks, so that the two steps can be told apart later. The chain stops
  // at the first failure.
  bool ok = ses_CopySettingsSet(&backup, current) &&
            ui_RestorePageDefaults(context, current->devmode, current->printerData, &pageCount, &pageIds) &&
            ses_CopySettingsSet(&afterPage, current) && local_CheckDefaults(context, state, &kept);
  if (ok && !kept.empty()) {
    // The filter works on a copy, because the refresh list at the end needs all the kept ids.
    std::vector<WORD> asked = kept;
    LONG n = static_cast<LONG>(asked.size());
    asked.push_back(0);
    // The page's own settings are asked about only if the checks moved them away from the value
    // the page restore gave them. Settings outside the page always stay in the question.
    ok = ui_FilterChangedIds(asked.data(), &n, pageIds, current, &afterPage);
    int answer = ok && n > 0 ? cst_ConfirmRestore(context->window, context->session, current->devmode,
                                                  current->printerData, asked.data(), static_cast<int>(n))
                             : 0;
    // Cancelling leaves ok true, so the failure branch below does not overwrite the result 2.
    if (ok && answer == kConfirmCancelled) {
      ses_CopySettingsSet(current, &backup);
      result = 2;
    } else if (ok && answer == 0) {
      result = 1;
    } else {
      ok = false;
    }
  } else if (ok) {
    result = 1;
  }
  if (!ok) {
    // Without a devmode in the backup there is nothing to put back.
    if (backup.devmode) ses_CopySettingsSet(current, &backup);
    result = 0;
  }
  if (result == 1) {
    WORD* refresh = nullptr;
    if (pageCount > 0) {
      // The page's ids come first, then those the checks changed, and an id may occur in both
      // parts. The context takes over the new list, and ctx_SetOutcome frees the one it held
      // before.
      std::vector<WORD> ids(pageIds, pageIds + pageCount);
      ids.insert(ids.end(), kept.begin(), kept.end());
      refresh = local_Alloc(ids);
    }
    ctx_SetOutcome(context, 1, refresh, record);
  }
  if (pageIds) GlobalFree(pageIds);
  ses_FreeSettingsSet(&afterPage);
  ses_FreeSettingsSet(&backup);
  context->actionResult = result;
  // Success and cancellation both return 1; actionResult tells them apart as 1 and 2.
  return result != 0 ? 1 : 0;
}
