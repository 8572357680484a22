// How each setting and each of its options stands against the constraints:
// the ConstraintState per DDMID of a SheetSession, the display states read
// from it (after the driver configuration file's rules), and the
// evaluation that fills them.
#include "common/cfg.h"
#include "common/session.h"
#include "sheet.h"

namespace {

KeyedList* local_Constraints(HWND window) {
  SheetSession* session = ui_GetSheetSession(window);
  return session && session->states ? session->states->constraints : nullptr;
}

void local_FreeState(ConstraintState* state) {
  if (!state) return;
  cst_FreeResult(state->result);
  for (LONG i = 0; state->options && i < state->optionCount; ++i) cst_FreeResult(state->options[i]);
  if (state->options) GlobalFree(state->options);
  GlobalFree(state);
}

// The display state of a configuration rule: hide 6, dim out 1, show 0. A
// locked setting takes no change (ui_CheckValueChange refuses it), so where
// the file says nothing of its display it is grey: 15, which keeps it the
// setting its control shows. Shown is what the administrator asked for.
bool local_RuleState(HWND window, DDMID id, SHORT* state) {
  WORD flags = ui_GetRuleFlags(window, id);
  if (flags & UI_RULE_HIDE) {
    *state = UI_STATE_HIDDEN;
  } else if (flags & UI_RULE_DIMOUT) {
    *state = UI_STATE_DISABLED;
  } else if (flags & UI_RULE_SHOW) {
    *state = UI_STATE_SHOWN;
  } else if (flags & UI_RULE_LOCKED) {
    *state = UI_STATE_DISABLED_KEEP;
  } else {
    return false;
  }
  return true;
}

BOOL local_ReadResult(const ConflictResult* result, SHORT* state, LONG* reason) {
  if (!result || !state) return FALSE;
  *state = static_cast<SHORT>(result->status);
  if (reason) *reason = static_cast<LONG>(result->reserved);
  return TRUE;
}

}  // namespace

// ui_GetRuleFlags: the rule flags of the sheet's configuration file for a
// DDMID; 0 without rules or without an entry.
WORD ui_GetRuleFlags(HWND window, DDMID id) {
  DdmSession* session = ui_GetDriverData(window);
  WORD flags = 0;
  if (!session || !session->rules || !dep_FindRuleEntry(id, session->rules, &flags)) return 0;
  return flags;
}

// ui_CreateConstraintState: a state of the DDMID with one result for the
// setting and one per option. 0 created, 2 present, -1 failure.
LONG ui_CreateConstraintState(HWND window, DDMID id, LONG optionCount) {
  KeyedList* list = local_Constraints(window);
  if (!list) return -1;
  if (lst_Find(list, id, LST_ANY_KEY, nullptr)) return 2;
  if (optionCount < 0) optionCount = 0;
  auto* state = static_cast<ConstraintState*>(GlobalAlloc(GPTR, sizeof(ConstraintState)));
  if (!state) return -1;
  state->id = id;
  state->result = cst_AllocResult();
  bool ok = state->result != nullptr;
  if (ok && optionCount > 0) {
    state->options =
        static_cast<ConflictResult**>(GlobalAlloc(GPTR, static_cast<SIZE_T>(optionCount) * sizeof(ConflictResult*)));
    ok = state->options != nullptr;
    for (LONG i = 0; ok && i < optionCount; ++i) {
      state->options[i] = cst_AllocResult();
      ok = state->options[i] != nullptr;
      state->optionCount = i + 1;
    }
  }
  if (!ok || !lst_PushFront(list, id, LST_ANY_KEY, state)) {
    local_FreeState(state);
    return -1;
  }
  state->optionCount = optionCount;
  return 0;
}

ConstraintState* ui_FindConstraintState(HWND window, DDMID id) {
  return static_cast<ConstraintState*>(lst_FindData(local_Constraints(window), id, LST_ANY_KEY));
}

// ui_GetOptionConflict: the result of option i; null outside.
ConflictResult* ui_GetOptionConflict(HWND window, DDMID id, LONG i) {
  ConstraintState* state = ui_FindConstraintState(window, id);
  if (!state || !state->options || i < 0 || i >= state->optionCount) return nullptr;
  return state->options[i];
}

// ui_DeleteConstraintState: unlinks and frees the state of the DDMID.
BOOL ui_DeleteConstraintState(DDMID id, KeyedList* list, ConstraintState* state) {
  if (!list || !state) return FALSE;
  if (!lst_Remove(list, id, LST_ANY_KEY)) return FALSE;
  local_FreeState(state);
  return TRUE;
}

// ui_FreeConstraintState: frees the state of the DDMID; 1 also when none
// exists, 0 for a null list.
BOOL ui_FreeConstraintState(DDMID id, KeyedList* list) {
  if (!list) return FALSE;
  auto* state = static_cast<ConstraintState*>(lst_FindData(list, id, LST_ANY_KEY));
  return state ? ui_DeleteConstraintState(id, list, state) : TRUE;
}

BOOL ui_GetSettingDisplayState(HWND window, DDMID id, SHORT* state, LONG* reason) {
  if (!state) return FALSE;
  if (local_RuleState(window, id, state)) return TRUE;
  ConstraintState* constraint = ui_FindConstraintState(window, id);
  return local_ReadResult(constraint ? constraint->result : nullptr, state, reason);
}

BOOL ui_SetSettingDisplayState(HWND window, DDMID id, SHORT state) {
  ConstraintState* constraint = ui_FindConstraintState(window, id);
  if (!constraint || !constraint->result) return FALSE;
  constraint->result->status = static_cast<WORD>(state);
  return TRUE;
}

// ui_GetOptionDisplayState: the state word of option i (no rules apply).
BOOL ui_GetOptionDisplayState(HWND window, DDMID id, LONG option, SHORT* state, LONG* reason) {
  return local_ReadResult(ui_GetOptionConflict(window, id, option), state, reason);
}

BOOL ui_SetOptionDisplayState(HWND window, DDMID id, LONG option, SHORT state) {
  ConflictResult* result = ui_GetOptionConflict(window, id, option);
  if (!result) return FALSE;
  result->status = static_cast<WORD>(state);
  return TRUE;
}

// ui_GetControlDisplayState: for the DDMID the control shows.
BOOL ui_GetControlDisplayState(HWND window, const ControlRecord* record, SHORT* state, LONG* reason) {
  DDMID id = ui_GetCurrentSettingId(window, record);
  return id != 0 && ui_GetSettingDisplayState(window, id, state, reason);
}

// ui_GetControlConflictIds: the DDMIDs the result of the control's current
// setting names as affected, with their count.
BOOL ui_GetControlConflictIds(HWND window, const ControlRecord* record, const WORD** ids, WORD* count) {
  if (ids) *ids = nullptr;
  if (count) *count = 0;
  ConstraintState* state = ui_FindConstraintState(window, ui_GetCurrentSettingId(window, record));
  if (!state || !state->result || !ids || !count) return FALSE;
  *ids = state->result->related;
  *count = state->result->relatedCount;
  return TRUE;
}

// ui_EvaluateSettingConstraints: the checks of the record's DDMID i: the
// setting's current value, then by its list's kind every option (mode 1)
// or the selected one (mode 2). Returns 1, 0 on a failed check, a list of
// kind 0 or a missing state.
BOOL ui_EvaluateSettingConstraints(ControlContext* context, const ControlRecord* record, LONG i, LONG mode,
                                   const WORD* refreshIds) {
  if (!context) return FALSE;
  HWND window = context->window;
  UiState* state = ui_GetUiState(window);
  DDMID id = ctl_GetSettingId(record, i);
  ConstraintState* constraint = ui_FindConstraintState(window, id);
  OptionList* list = ui_FindSheetOptionList(window, id);
  SettingValue* value = ui_GetControlValue(context, record, i);
  if (!state || !constraint || !list || !value) return FALSE;
  if (cst_CheckItem(mode, state->printer, context->session, context->devmode, context->printerData, refreshIds, id,
                    value->type, nullptr, constraint->result, nullptr, 0) != 0)
    return FALSE;
  if (list->kind == OPT_KIND_NONE) return FALSE;
  if (list->kind == OPT_KIND_RANGE || list->kind == OPT_KIND_RANGE_NOVALUE) return TRUE;
  LONG first = 0;
  LONG last = list->count - 1;
  if (mode != UI_EVAL_ACTIVATE) {
    first = last = ui_GetSelectedOption(window, record, i);
    if (first < 0) return TRUE;
  }
  WORD type = list->valueType ? list->valueType : value->type;
  for (LONG option = first; option <= last; ++option) {
    ConflictResult* result = ui_GetOptionConflict(window, id, option);
    if (!result || option >= list->count) return FALSE;
    if (cst_CheckItem(mode, state->printer, context->session, context->devmode, context->printerData, refreshIds, id,
                      type, &list->items[option].value, result, nullptr, 0) != 0)
      return FALSE;
  }
  return TRUE;
}

// ui_EvaluateConstraints: every DDMID entry of the records that holds a
// value, has an option list and carries the check flag of the mode (bit 0
// at activation, bit 1 on refresh). Returns 1, 0 at the first failure.
BOOL ui_EvaluateConstraints(ControlContext* context, const ControlRecord* records, LONG count, LONG mode,
                            const WORD* refreshIds) {
  if (!context) return FALSE;
  const DWORD flag = mode == UI_EVAL_ACTIVATE ? UI_CHECK_ON_ACTIVATE : UI_CHECK_ON_REFRESH;
  for (LONG r = 0; records && r < count; ++r) {
    const ControlRecord* record = &records[r];
    LONG n = ctl_GetSettingCount(record);
    if (n <= 0 || !ui_FindControlState(context->window, record)) continue;
    for (LONG i = 0; i < n; ++i) {
      const DWORD* entry = ctl_GetSettingEntry(record, i);
      DDMID id = ctl_GetSettingId(record, i);
      if (!(*entry & flag) || id >= UI_FIRST_UNSTORED_ID || !ui_FindSheetOptionList(context->window, id)) continue;
      if (!ui_EvaluateSettingConstraints(context, record, i, mode, refreshIds)) return FALSE;
    }
  }
  return TRUE;
}
