// The values a page's controls hold: the sheet's reference-counted option
// lists, the ControlState of every control (the setting it shows, the
// selected option and the value of each of its settings) and the ranges of
// controls.
#include <cstring>

#include "common/fmap.h"
#include "common/module.h"
#include "common/opt.h"
#include "ctl-types.h"
#include "sheet.h"

namespace {

DWORD64 local_Window(HWND window) { return reinterpret_cast<DWORD64>(window); }

KeyedList* local_ControlStates(HWND window) {
  SheetSession* session = ui_GetSheetSession(window);
  return session && session->states ? session->states->controls : nullptr;
}

ControlStateEntry* local_Entry(HWND window, const ControlRecord* record, LONG i) {
  ControlState* state = ui_FindControlState(window, record);
  if (!state || i < 0 || i >= state->entryCount) return nullptr;
  return &state->entries[i];
}

// The range of a combo box showing one of the DDMIDs with a fixed range.
bool local_FixedRange(DDMID id, LONG* minimum, LONG* maximum) {
  struct Row {
    DDMID id;
    LONG minimum;
    LONG maximum;
  };
  constexpr Row kRanges[] = {{306, 7, 600}, {359, 5, 24}, {385, 50, 240}};
  for (const Row& row : kRanges) {
    if (row.id != id) continue;
    *minimum = row.minimum;
    *maximum = row.maximum;
    return true;
  }
  return false;
}

// A new list of the DDMID over the sheet's current settings: 0 with *made;
// -1 for want of memory, -2 when the driver data has no list for it.
LONG local_MakeList(SheetSession* sheet, HMODULE resources, DdmSession* session, DDMID id, WORD extraCount,
                    const WCHAR* const* extraTexts, OptionList** made) {
  UiState* state = sheet->uiState;
  DWORD units[2] = {};
  const DWORD* unitSettings = ui_GetUnitSettings(state, units) ? units : nullptr;
  // A list that could not be made for want of memory is a failure, not a
  // setting without options.
  SetLastError(ERROR_SUCCESS);
  *made = opt_CreateList(state->printer, session, id, resources, extraCount, extraTexts, sheet->current->devmode,
                         sheet->current->printerData, unitSettings);
  if (!*made) return GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? -1 : -2;
  return 0;
}

}  // namespace

// ----------------------------------------------------------- option lists

// ui_AcquireOptionList: see the header. resources and session are those of
// the sheet; extraTexts (extraCount texts) are the caller's option texts.
LONG ui_AcquireOptionList(HWND window, HMODULE resources, DdmSession* session, DDMID id, WORD extraCount,
                          const WCHAR* const* extraTexts, OptionList** list) {
  if (list) *list = nullptr;
  SheetSession* sheet = ui_GetSheetSession(window);
  UiState* state = sheet ? sheet->uiState : nullptr;
  KeyedList* refs = ui_GetOptionListRefs(window);
  if (!state || !list || !refs || !sheet->current) return -1;
  if (auto* ref = static_cast<OptionListRef*>(lst_FindData(refs, id, LST_ANY_KEY))) {
    ++ref->refCount;
    *list = ref->list;
    return 0;
  }
  OptionList* made = nullptr;
  if (const LONG result = local_MakeList(sheet, resources, session, id, extraCount, extraTexts, &made); result != 0)
    return result;
  auto* ref = static_cast<OptionListRef*>(GlobalAlloc(GPTR, sizeof(OptionListRef)));
  if (!ref || !lst_PushFront(refs, id, LST_ANY_KEY, ref)) {
    if (ref) GlobalFree(ref);
    opt_FreeList(made);
    return -1;
  }
  ref->id = id;
  ref->list = made;
  ref->refCount = 1;
  *list = made;
  return 0;
}

// ui_RenewOptionList: see the header. The holders of the old list keep
// their references, now on the new one.
LONG ui_RenewOptionList(HWND window, HMODULE resources, DdmSession* session, DDMID id, OptionList** list) {
  if (list) *list = nullptr;
  SheetSession* sheet = ui_GetSheetSession(window);
  auto* ref = static_cast<OptionListRef*>(lst_FindData(ui_GetOptionListRefs(window), id, LST_ANY_KEY));
  if (!ref) return ui_AcquireOptionList(window, resources, session, id, 0, nullptr, list);
  if (!sheet || !sheet->uiState || !sheet->current || !list) return -1;
  OptionList* made = nullptr;
  if (const LONG result = local_MakeList(sheet, resources, session, id, 0, nullptr, &made); result != 0) return result;
  opt_FreeList(ref->list);
  ref->list = made;
  *list = made;
  return 0;
}

// ui_ReleaseOptionList: drops one reference; the last frees the list, its
// reference record and node. Returns 1, 0 without a list of the DDMID.
BOOL ui_ReleaseOptionList(HWND window, DDMID id) {
  KeyedList* refs = ui_GetOptionListRefs(window);
  if (!ui_GetSheetSession(window) || !refs) return FALSE;
  auto* ref = static_cast<OptionListRef*>(lst_FindData(refs, id, LST_ANY_KEY));
  if (!ref) return FALSE;
  if (--ref->refCount > 0) return TRUE;
  lst_Remove(refs, id, LST_ANY_KEY);
  opt_FreeList(ref->list);
  GlobalFree(ref);
  return TRUE;
}

// ui_FindSheetOptionList: the sheet's list of the DDMID, without a
// reference; null when it has none.
OptionList* ui_FindSheetOptionList(HWND window, DDMID id) {
  auto* ref = static_cast<OptionListRef*>(lst_FindData(ui_GetOptionListRefs(window), id, LST_ANY_KEY));
  return ref ? ref->list : nullptr;
}

OptionList* ui_GetOptionList(const ControlContext* context, DDMID id) {
  return context ? ui_FindSheetOptionList(context->window, id) : nullptr;
}

// ui_GetControlOptionList: the list of the record's DDMID i.
OptionList* ui_GetControlOptionList(HWND window, const ControlRecord* record, LONG i) {
  DDMID id = ctl_GetSettingId(record, i);
  return id ? ui_FindSheetOptionList(window, id) : nullptr;
}

// ui_GetCurrentOptionList: the list of the DDMID the control shows.
OptionList* ui_GetCurrentOptionList(HWND window, const ControlRecord* record) {
  return ui_GetControlOptionList(window, record, ui_GetCurrentSettingIndex(window, record));
}

OptionItem* ui_GetControlOptionItems(HWND window, const ControlRecord* record, LONG i) {
  OptionList* list = ui_GetControlOptionList(window, record, i);
  return list && list->count > 0 ? list->items : nullptr;
}

// ui_FindOptionIndex: the index of the first option whose value equals the
// value of the type (a holder), or -1. A text is compared with text options
// only and a number with number options only: the options of a text setting
// may be its numeric limits, and a number read as a text pointer faults.
LONG ui_FindOptionIndex(const OptionList* list, const void* value, WORD type) {
  if (!list || !value || !list->items) return -1;
  if ((type == CMN_TYPE_WSTR) != (list->valueType == CMN_TYPE_WSTR)) return -1;
  for (LONG i = 0; i < list->count; ++i) {
    if (val_Compare(type, &list->items[i].value, value) == 0) return i;
  }
  return -1;
}

// ui_GetCurrentOptionItem: see the header.
BOOL ui_GetCurrentOptionItem(const ControlContext* context, DDMID id, OptionItem** item) {
  if (item) *item = nullptr;
  if (!context || !item) return FALSE;
  OptionList* list = ui_GetOptionList(context, id);
  if (!list && ui_AcquireOptionList(context->window, cmn_GetResourceModule(), context->session, id, 0, nullptr,
                                    &list) != 0)
    return FALSE;
  SettingValue value{};
  if (!ctx_GetSettingValue(context, id, &value)) return FALSE;
  LONG i = ui_FindOptionIndex(list, &value.value, value.type);
  if (i < 0) return FALSE;
  *item = &list->items[i];
  return TRUE;
}

// ui_GetCurrentOptionText: the text of ui_GetCurrentOptionItem's option.
BOOL ui_GetCurrentOptionText(const ControlContext* context, DDMID id, const WCHAR** text) {
  if (text) *text = nullptr;
  OptionItem* item = nullptr;
  if (!text || !ui_GetCurrentOptionItem(context, id, &item) || !item->text) return FALSE;
  *text = item->text;
  return TRUE;
}

// -------------------------------------------------------- control states

// ui_CreateControlState: the state of (control id, page window) with one
// entry per DDMID: current index -6, each value's DDMID set, options 0.
LONG ui_CreateControlState(HWND window, const ControlRecord* record, KeyedList* list) {
  LONG n = ctl_GetSettingCount(record);
  if (!window || !list || n <= 0) return -1;
  if (lst_Find(list, static_cast<DWORD64>(record->controlId), local_Window(window), nullptr)) return 2;
  auto* state = static_cast<ControlState*>(GlobalAlloc(GPTR, sizeof(ControlState)));
  if (!state) return -1;
  state->entries = static_cast<ControlStateEntry*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(n) * sizeof(ControlStateEntry)));
  if (!state->entries) {
    GlobalFree(state);
    return -1;
  }
  state->controlId = record->controlId;
  state->currentIndex = UI_NO_SETTING;
  state->entryCount = n;
  for (LONG i = 0; i < n; ++i) state->entries[i].value.id = ctl_GetSettingId(record, i);
  if (!lst_PushFront(list, static_cast<DWORD64>(record->controlId), local_Window(window), state)) {
    GlobalFree(state->entries);
    GlobalFree(state);
    return -1;
  }
  return 0;
}

ControlState* ui_FindControlState(HWND window, const ControlRecord* record) {
  if (!record) return nullptr;
  return static_cast<ControlState*>(
      lst_FindData(local_ControlStates(window), static_cast<DWORD64>(record->controlId), local_Window(window)));
}

// ui_FreeControlState: frees the state's entries, the state and its node.
// Returns 1 when one was freed.
BOOL ui_FreeControlState(HWND window, LONG controlId, KeyedList* list) {
  auto key1 = static_cast<DWORD64>(controlId);
  auto* state = static_cast<ControlState*>(lst_FindData(list, key1, local_Window(window)));
  if (!state) return FALSE;
  lst_Remove(list, key1, local_Window(window));
  GlobalFree(state->entries);
  GlobalFree(state);
  return TRUE;
}

LONG ui_GetCurrentSettingIndex(HWND window, const ControlRecord* record) {
  if (!record) return -1;
  if (ctl_GetSettingCount(record) == 1) return 0;
  ControlState* state = ui_FindControlState(window, record);
  return state ? state->currentIndex : -1;
}

// ui_SetCurrentSettingIndex: 1 when 0 <= i < the DDMID count.
BOOL ui_SetCurrentSettingIndex(HWND window, const ControlRecord* record, LONG i) {
  ControlState* state = ui_FindControlState(window, record);
  if (!state || i < 0 || i >= state->entryCount) return FALSE;
  state->currentIndex = i;
  return TRUE;
}

DDMID ui_GetCurrentSettingId(HWND window, const ControlRecord* record) {
  return ctl_GetSettingId(record, ui_GetCurrentSettingIndex(window, record));
}

LONG ui_GetSelectedOption(HWND window, const ControlRecord* record, LONG i) {
  ControlStateEntry* entry = local_Entry(window, record, i);
  return entry ? entry->selected : -1;
}

LONG ui_GetCurrentSelectedOption(HWND window, const ControlRecord* record) {
  return ui_GetSelectedOption(window, record, ui_GetCurrentSettingIndex(window, record));
}

BOOL ui_SetSelectedOption(HWND window, const ControlRecord* record, LONG i, LONG option) {
  ControlStateEntry* entry = local_Entry(window, record, i);
  if (!entry) return FALSE;
  entry->selected = option;
  return TRUE;
}

SettingValue* ui_GetControlValue(const ControlContext* context, const ControlRecord* record, LONG i) {
  ControlStateEntry* entry = context ? local_Entry(context->window, record, i) : nullptr;
  return entry ? &entry->value : nullptr;
}

SettingValue* ui_GetCurrentValue(HWND window, const ControlRecord* record) {
  ControlStateEntry* entry = local_Entry(window, record, ui_GetCurrentSettingIndex(window, record));
  return entry ? &entry->value : nullptr;
}

// ui_SyncSettingIndex: see the header.
BOOL ui_SyncSettingIndex(HWND window, const ControlContext* context, const ControlRecord* record, LONG pageIndex,
                         LONG controlId) {
  (void)context;
  const ControlRecord* other = ui_FindPageControl(window, pageIndex, controlId);
  DDMID shown = ui_GetCurrentSettingId(window, other);
  LONG index = 0;
  if (shown == 0 || !ctl_FindSettingIndex(record, shown, &index)) return FALSE;
  return ctl_GetSettingCount(record) == 1 || ui_SetCurrentSettingIndex(window, record, index);
}

// ui_GetControlRange: combo boxes by the DDMID they show (306, 359, 385),
// other controls by their current option list: kind 2 1 to the option
// count; kinds 4 and 6 the values of options 0 and 1. 0 for other kinds or
// without a list.
BOOL ui_GetControlRange(const ControlContext* context, const ControlRecord* record, LONG* minimum, LONG* maximum) {
  if (!context || !record || !minimum || !maximum) return FALSE;
  if ((record->type & 0xFFFF) == CTL_COMBOBOX) {
    local_FixedRange(ui_GetCurrentSettingId(context->window, record), minimum, maximum);
    return TRUE;
  }
  OptionList* list = ui_GetCurrentOptionList(context->window, record);
  if (!list) return FALSE;
  switch (list->kind) {
    case OPT_KIND_LIST:
      *minimum = 1;
      *maximum = list->count;
      return TRUE;
    case OPT_KIND_RANGE:
    case OPT_KIND_RANGE_NOVALUE: {
      if (list->count < 2 || !list->items) return FALSE;
      WORD type = list->kind == OPT_KIND_RANGE ? list->valueType : CMN_TYPE_SHORT;
      *minimum = val_GetInt(type, &list->items[0].value);
      *maximum = val_GetInt(type, &list->items[1].value);
      return TRUE;
    }
    default:
      return FALSE;
  }
}
