// The page-wide steps over a page's records: making and releasing their
// run-time states, loading the values, choosing the setting each control
// shows and its selected option, the label texts, and the refresh after a
// control changed a setting.
#include <cstring>

#include "common/fmap.h"
#include "common/module.h"
#include "ctl-types.h"
#include "label-texts.h"
#include "sheet-host.h"
#include "sheet.h"

namespace {

constexpr UINT kSuffixSetting = 466;
constexpr UINT kSuffixButton = 477;
constexpr DDMID kEmptyLabel = 0x9032;

bool local_Selectable(SHORT state) { return state == UI_STATE_SHOWN || state == UI_STATE_DISABLED_KEEP; }

KeyedList* local_Controls(SheetSession* session) { return session && session->states ? session->states->controls : nullptr; }

WORD local_Type(const ControlRecord* record) { return static_cast<WORD>(record->type & 0xFFFF); }

// Shown by its own style: a dialog's controls are set before the dialog
// itself shows.
bool local_Shown(HWND window) { return window && (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

// The label of a driver-data item without a stored value: its own check
// gives the display state. Returns false when the label stays as it is.
bool local_ItemLabel(ControlContext* context, const ControlRecord* record, DDMID id, WCHAR* text, SHORT* state,
                     bool* stateRead) {
  UiState* ui = ui_GetUiState(context->window);
  ConflictResult* result = cst_AllocResult();
  bool checked = ui && result &&
                 cst_CheckItem(0, ui->printer, context->session, context->devmode, context->printerData, nullptr, id,
                               0, nullptr, result, nullptr, 1) == 0;
  if (checked) {
    *state = static_cast<SHORT>(result->status);
    *stateRead = true;
  }
  cst_FreeResult(result);
  if (!checked || *state == UI_STATE_HIDDEN) return false;
  LONG suffix = local_Type(record) == CTL_PUSHBUTTON ? kSuffixButton
                : local_Type(record) == CTL_CHECKBOX ? UI_NONE
                                                     : static_cast<LONG>(kSuffixSetting);
  return ui_GetItemLabelText(context->window, text, id, record->accessKeyTextId, suffix, nullptr);
}

}  // namespace

// ui_CreateControlStates: for each record and each of its DDMIDs, the
// record's ControlState (made by its first DDMID), the DDMID's option list
// (referenced only for a state made here) and its ConstraintState. Any
// failure releases the page's states and gives 0.
BOOL ui_CreateControlStates(HWND window, ControlContext* context, SheetSession* session, const ControlRecord* records,
                            LONG count) {
  HMODULE resources = cmn_GetResourceModule();
  KeyedList* controls = local_Controls(session);
  if (!context || !context->session || !resources || !controls || !session->states->constraints ||
      !ui_GetOptionListRefs(window))
    return FALSE;
  for (LONG r = 0; records && r < count; ++r) {
    const ControlRecord* record = &records[r];
    LONG n = ctl_GetSettingCount(record);
    if (n <= 0) continue;
    LONG made = ui_CreateControlState(window, record, controls);
    bool ok = made != -1;
    for (LONG i = 0; ok && i < n; ++i) {
      DDMID id = ctl_GetSettingId(record, i);
      OptionList* list = nullptr;
      if (made == 0) {
        LONG acquired = ui_AcquireOptionList(window, resources, context->session, id, 0, nullptr, &list);
        if (acquired == -2) continue;
        ok = acquired == 0;
      } else {
        list = ui_FindSheetOptionList(window, id);
        if (!list) continue;
      }
      ok = ok && ui_CreateConstraintState(window, id, list->count) != -1;
    }
    if (!ok) {
      ui_ReleaseControlStates(context, records, count);
      return FALSE;
    }
  }
  return TRUE;
}

// ui_ReleaseControlStates: each record's ControlState is freed with the
// option-list references it took, and the ConstraintState of each DDMID.
BOOL ui_ReleaseControlStates(ControlContext* context, const ControlRecord* records, LONG count) {
  SheetSession* session = context ? ui_GetSheetSession(context->window) : nullptr;
  KeyedList* controls = local_Controls(session);
  if (!controls) return FALSE;
  for (LONG r = 0; records && r < count; ++r) {
    const ControlRecord* record = &records[r];
    LONG n = ctl_GetSettingCount(record);
    if (n <= 0) continue;
    bool freed = ui_FreeControlState(context->window, record->controlId, controls);
    for (LONG i = 0; i < n; ++i) {
      DDMID id = ctl_GetSettingId(record, i);
      if (freed) ui_ReleaseOptionList(context->window, id);
      ui_FreeConstraintState(id, session->states->constraints);
    }
  }
  return TRUE;
}

// ui_LoadControlValue: each entry of the record's state below 0x9000 reads
// its setting from the context's settings. 0 without a state or on a
// failed read; 1 for a record without DDMIDs.
BOOL ui_LoadControlValue(ControlContext* context, const ControlRecord* record) {
  if (!context || !record) return FALSE;
  if (ctl_GetSettingCount(record) <= 0) return TRUE;
  ControlState* state = ui_FindControlState(context->window, record);
  if (!state) return FALSE;
  for (LONG i = 0; i < state->entryCount; ++i) {
    SettingValue* value = &state->entries[i].value;
    if (value->id >= UI_FIRST_UNSTORED_ID) continue;
    BYTE holder[8] = {};
    if (fmap_GetValue(value->id, context->devmode, context->printerData, &value->type, &value->size, holder) != 0)
      return FALSE;
    memcpy(&value->value, holder, sizeof value->value);
  }
  return TRUE;
}

BOOL ui_LoadControlValues(ControlContext* context, const ControlRecord* records, LONG count) {
  for (LONG r = 0; records && r < count; ++r) {
    if (!ui_LoadControlValue(context, &records[r])) return FALSE;
  }
  return context != nullptr;
}

// ui_SyncControlStates: the setting each control shows (the first whose
// display state is 0 or 15; a chosen one stays while it is) and the
// selected option of each of its lists of kind 1 or 2. 0 when a display
// state cannot be read.
BOOL ui_SyncControlStates(ControlContext* context, const ControlRecord* records, LONG count) {
  if (!context) return FALSE;
  HWND window = context->window;
  for (LONG r = 0; records && r < count; ++r) {
    const ControlRecord* record = &records[r];
    ControlState* state = ui_FindControlState(window, record);
    if (!state) continue;
    if (state->currentIndex >= 0) {
      DDMID id = ctl_GetSettingId(record, state->currentIndex);
      SHORT shown = 0;
      if (!ui_FindSheetOptionList(window, id)) {
        state->currentIndex = UI_NO_SETTING;
      } else {
        if (!ui_GetSettingDisplayState(window, id, &shown, nullptr)) return FALSE;
        if (!local_Selectable(shown)) state->currentIndex = UI_NO_SETTING;
      }
    }
    for (LONG i = 0; i < state->entryCount; ++i) {
      DDMID id = ctl_GetSettingId(record, i);
      OptionList* list = ui_FindSheetOptionList(window, id);
      if (!list) continue;
      if (state->currentIndex < 0) {
        SHORT shown = 0;
        if (!ui_GetSettingDisplayState(window, id, &shown, nullptr)) return FALSE;
        if (local_Selectable(shown)) state->currentIndex = i;
      }
      if (list->kind == OPT_KIND_BOOL || list->kind == OPT_KIND_LIST) {
        const SettingValue& value = state->entries[i].value;
        state->entries[i].selected = ui_FindOptionIndex(list, &value.value, value.type);
      }
    }
    if (state->currentIndex < 0 && state->entryCount == 1) state->currentIndex = 0;
  }
  return TRUE;
}

// ui_SetLabelDisplayState: see the header of the engine.
BOOL ui_SetLabelDisplayState(HWND label, const ControlRecord* record, LONG permission, SHORT state) {
  if (!label || !record) return FALSE;
  if (permission) return ctl_ShowControl(label, state);
  const bool hidden = state == UI_STATE_HIDDEN;
  if (record->flags) {
    DWORD flags = *record->flags;
    if ((flags & UI_RECORD_KEEP_ENABLED) || !(flags & UI_RECORD_LABEL_FOLLOWS)) return TRUE;
    HWND control = GetDlgItem(GetParent(label), record->controlId);
    ShowWindow(label, hidden ? SW_HIDE : SW_SHOW);
    EnableWindow(label, control && IsWindowEnabled(control) ? TRUE : FALSE);
    return TRUE;
  }
  ShowWindow(label, hidden ? SW_HIDE : SW_SHOW);
  EnableWindow(label, FALSE);
  return TRUE;
}

// ui_FollowLabelStates: see the header of the engine. The display state a
// label is given speaks of its setting; what a person reads beside it is
// the control, which a page's own handler (a lock) or the read-only step
// may have greyed after the state was applied, so this runs last.
BOOL ui_FollowLabelStates(HWND window, const ControlRecord* records, LONG count) {
  if (!window) return FALSE;
  for (LONG r = 0; records && r < count; ++r) {
    const LONG labelId = records[r].labelId;
    if (labelId == UI_NONE || labelId == records[r].controlId) continue;
    bool seen = false;
    for (LONG k = 0; k < r && !seen; ++k) seen = records[k].labelId == labelId;
    HWND label = GetDlgItem(window, labelId);
    if (seen || !local_Shown(label)) continue;
    bool shown = false;
    bool enabled = false;
    for (LONG k = r; k < count; ++k) {
      if (records[k].labelId != labelId || records[k].controlId == labelId) continue;
      HWND control = records[k].controlId != UI_NONE ? GetDlgItem(window, records[k].controlId) : nullptr;
      if (!local_Shown(control)) continue;
      shown = true;
      enabled = enabled || IsWindowEnabled(control);
    }
    if (shown && (IsWindowEnabled(label) != FALSE) != enabled) EnableWindow(label, enabled ? TRUE : FALSE);
  }
  return TRUE;
}

// ui_UpdateLabels: the label of each record with a label window, from its
// option list's name or its driver-data item (mode 0 at activation, 1 on
// refresh, which rewrites only the labels the refresh concerns). A list
// without a name leaves its label's text as the template has it.
BOOL ui_UpdateLabels(ControlContext* context, const ControlRecord* records, LONG count, LONG mode) {
  if (!context) return FALSE;
  HWND window = context->window;
  HMODULE resources = cmn_GetResourceModule();
  for (LONG r = 0; records && r < count; ++r) {
    const ControlRecord* record = &records[r];
    if (record->labelId == UI_NONE) continue;
    HWND label = GetDlgItem(window, record->labelId);
    if (!label || !ui_GetCurrentValue(window, record)) continue;
    LONG n = ctl_GetSettingCount(record);
    DDMID id = ui_GetCurrentSettingId(window, record);
    if (mode == UI_LABELS_REFRESH && (n <= 0 || (n == 1 && !ctx_IsRefreshId(context, id)))) continue;
    WCHAR text[UI_LABEL_CHARS + 1] = {};
    SHORT state = 0;
    bool stateRead = false;
    bool write = false;
    OptionList* list = ui_GetCurrentOptionList(window, record);
    if (id == kEmptyLabel) {
      write = true;
    } else if (list && ui_GetSettingDisplayState(window, id, &state, nullptr)) {
      stateRead = true;
      if (mode == UI_LABELS_REFRESH && state == UI_STATE_HIDDEN && record->accessKeyTextId == UI_NONE) continue;
      // A list shaped by its item's own operations has no name: its label
      // keeps the template's text instead of shrinking to its access key.
      LONG suffix = local_Type(record) == CTL_CHECKBOX ? UI_NONE : static_cast<LONG>(kSuffixSetting);
      if (list->name && list->name[0] != 0)
        write = ui_ComposeLabelText(resources, text, list->name, record->accessKeyTextId, suffix, nullptr);
    } else if (id >= UI_FIRST_UNSTORED_ID && id < kEmptyLabel) {
      write = local_ItemLabel(context, record, id, text, &state, &stateRead);
    }
    if (write) SetDlgItemTextW(window, record->labelId, text);
    // A stored setting without an option list has a greyed control (the
    // list fill disables it): its label goes grey with it.
    if (!stateRead && !list && id != 0 && id < UI_FIRST_UNSTORED_ID) {
      HWND control = GetDlgItem(window, record->controlId);
      if (control && !IsWindowEnabled(control)) {
        state = UI_STATE_DISABLED;
        stateRead = true;
      }
    }
    ui_SetLabelDisplayState(label, record, context->permission, stateRead ? state : 0);
  }
  return ui_FollowLabelStates(window, records, count);
}

// ui_RefreshPage: after a control changed settings, the page reloads,
// re-evaluates (refresh mode, for the listed DDMIDs) and shows them; a page
// of the sheet enables the sheet's Apply button first; a read-only page
// stays read-only.
BOOL ui_RefreshPage(ControlContext* context, const WORD* refreshIds) {
  if (!context) return FALSE;
  HWND window = context->window;
  context->message = static_cast<LONG>(WM_UI_REFRESH);
  if (context->pageKind == UI_KIND_PAGE) SendMessageW(GetParent(window), PSM_CHANGED, reinterpret_cast<WPARAM>(window), 0);
  const ControlRecord* records = nullptr;
  LONG count = 0;
  ui_GetPageControls(window, context->pageIndex, &records, &count);
  if (!ui_LoadControlValues(context, records, count) || !ui_SyncControlStates(context, records, count) ||
      !ui_EvaluateConstraints(context, records, count, UI_EVAL_REFRESH, refreshIds) ||
      !ui_SyncControlStates(context, records, count))
    return FALSE;
  ui_CallControlHandlers(context, WM_UI_REFRESH, 0, reinterpret_cast<LPARAM>(refreshIds), records, count, 0);
  ui_UpdateLabels(context, records, count, UI_LABELS_REFRESH);
  // The handlers show their controls by the settings' states alone: a page
  // without permission is made read-only again, as at its activation.
  if (!context->permission) {
    PageMessageInfo info{context, records, count, context->pageKind};
    ui_MakePageReadOnly(window, context->pageIndex, &info);
  }
  return TRUE;
}
