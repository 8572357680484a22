// The stamp print-options dialog (page 25, template 536): for each of six
// stamp slots whether and how the stamp is printed, and the stamp font.
// Where the restriction of 5138 holds, ordinary users see the options
// disabled.
#include <cstring>
#include <string>

#include "ctl-buttons.h"
#include "ctl-lists.h"
#include "label-texts.h"
#include "page-entries.h"
#include "page-helpers.h"
#include "stamp-pages.h"
#include "ui-utils.h"

// From the entry points: the class of the window that hosts the sheet.
SHORT ui_IsPrintingPreferencesHost(HWND window, const WCHAR* printerName, SHORT sheetMode);

namespace {

// sto_IsLocked reads this setting through pg_ReadNumber and treats only the value 1 as restricted.
// Any other readable value leaves the options open.
constexpr DDMID kRestrictionId = 5138;
// This list decides which slot the dialog shows. On a refresh the check box and the option group
// take their setting index from it, so the records of all three must list the six slots in the
// same order.
constexpr LONG kSlotList = 1578;
constexpr LONG kSlotOptionFirst = 1603;
constexpr LONG kSampleControls[2] = {1584, 1585};
// These controls have no record of their own, so sto_SlotOptionHandler has to show, hide and lock
// them along with the option group.
constexpr LONG kSlotCompanions[] = {1609, 1612, 1610, 1611, 1613};
// Dialog template units, not pixels, as LB_SETTABSTOPS expects. Two stops serve the two tabs in
// each row, and the count passed in sto_FillStampList must match.
constexpr INT kTabStops[2] = {135, 170};
constexpr int kRowChars = 256;

bool local_Refreshing(UINT message, LPARAM lParam) { return ctl_IsRefreshMessage(message, lParam) != FALSE; }

// The attributes of the options' face set again (its DDMIDs, when wanted,
// to refresh).
void local_UpdateFace(ControlContext* context, const ControlRecord* record, bool refresh) {
  // The array that comes back belongs to this function. It is released with GlobalFree whether or
  // not it was used, and only after ctx_AppendRefreshIds has read it.
  WORD* ids = nullptr;
  LONG count = 0;
  // The last argument is 2 for the options' face. The stamp dialog makes the same call with 1 for
  // its own face.
  ui_UpdateFontAttributes(context, &ids, &count, context->devmode, context->printerData, 2);
  // The outcome becomes 1 only when ids were really appended. The record is used on this path
  // alone, which is why sto_CheckFontFace may pass a null record together with refresh false.
  if (refresh && ids && count > 0 && ctx_AppendRefreshIds(context, ids, count))
    ctx_SetOutcome(context, 1, ctx_GetRefreshIds(context), record);
  if (ids) GlobalFree(ids);
}

}  // namespace

// sto_IsLocked: see the header. Administrators outside an application's
// print dialog are never locked.
LONG sto_IsLocked(const ControlContext* context) {
  // The result has three values: 1 locked, 0 not locked, -1 exempt or undecidable. The callers
  // compare with 1, so -1 behaves as unlocked and a failed read never disables anything.
  HWND window = ctx_GetWindow(context);
  UiState* state = window ? ui_GetUiState(window) : nullptr;
  if (!state) return -1;
  // With the lowest bit of sheetMode clear there is no lock at all, and neither the host window
  // nor the restriction is looked at.
  if ((state->sheetMode & 1) == 0) return 0;
  // The write test runs only when the host is not of class 1. Under a host of class 1 even a user
  // who can write to HKLM goes on to the restriction below.
  if (ui_IsPrintingPreferencesHost(window, state->printerName, state->sheetMode) != 1 && ui_CanWriteHklm()) return -1;
  LONG restricted = 0;
  if (!pg_ReadNumber(context, kRestrictionId, &restricted)) return -1;
  return restricted == 1 ? 1 : 0;
}

// sto_ApplyLock: see the header.
void sto_ApplyLock(const ControlContext* context, HWND window) {
  // This only disables and never enables again. It therefore has to run after the step that sets
  // the control's ordinary state, which is why the handlers call it after pg_CallDefault.
  if (window && sto_IsLocked(context) == 1) ctl_ShowControl(window, UI_STATE_DISABLED);
}

// sto_CheckFontFace: a stored face that none of the face options begins
// with is replaced.
void sto_CheckFontFace(ControlContext* context) {
  SettingValue face{};
  // A face that cannot be read, or is not text, is left as it is.
  if (!ctx_GetSettingValue(context, STPG_ID_OPTIONS_FACE, &face) || face.type != CMN_TYPE_WSTR) return;
  const WCHAR* stored = face.value.text ? face.value.text : u"";
  // Only this many characters are compared, so the stored face may be the beginning of an option:
  // a stored "Arial" of 5 characters also accepts an option "Arial Black". An empty stored face
  // has length 0 and accepts the first option that has a text.
  const size_t length = std::char_traits<char16_t>::length(stored);
  if (const OptionList* list = ui_GetOptionList(context, STPG_ID_OPTIONS_FACE)) {
    for (LONG i = 0; list->items && i < list->count; ++i) {
      const WCHAR* text = list->items[i].text;
      if (text && std::char_traits<char16_t>::compare(text, stored, length) == 0) return;
    }
  }
  // Reached when no option matched and also when there is no option list. No refresh is asked for,
  // since this runs while the dialog is still being initialised.
  local_UpdateFace(context, nullptr, false);
}

// sto_FillStampList: one row per offered slot, "name\tchoice\tslot
// option"; string 391 alone when no slot is offered. 1 filled, 0 failure.
LONG sto_FillStampList(ControlContext* context, const ControlRecord* record, const ListControlParams* params,
                       LONG kind) {
  HWND page = ctx_GetWindow(context);
  // A missing page or record gives a null list and so the result 0, before anything is sent to the
  // control.
  HWND list = page && record ? GetDlgItem(page, record->controlId) : nullptr;
  if (!list) return 0;
  SendMessageW(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(kTabStops));
  // One record is enough for the whole group, because the six radio records share the same array
  // of setting ids.
  const ControlRecord* slotOptions = ui_FindPageControl(page, ctx_GetPageIndex(context), kSlotOptionFirst);
  // This is a setting index, not a row. The row that belongs to it is found while the list is
  // filled, since skipped slots make the two differ.
  const LONG current = ui_GetCurrentSettingIndex(page, record);
  LONG currentRow = -1;
  bool added = false;
  for (LONG i = 0; i < ctl_GetSettingCount(record); ++i) {
    const DDMID id = ctl_GetSettingId(record, i);
    OptionList* options = ui_GetControlOptionList(page, record, i);
    SHORT state = UI_STATE_SHOWN;
    // A failure here or further down ends the fill with 0. Rows already added stay in the list.
    if (!ui_GetSettingDisplayState(page, id, &state, nullptr)) return 0;
    // Slots that are not offered take no row. If setting 0 is hidden, setting 1 is the first to be
    // added. The option list is tested only after this, so its absence fails the fill only for a
    // slot that is offered.
    if (state == UI_STATE_DISABLED || state == UI_STATE_HIDDEN) continue;
    if (!options || !options->items) return 0;
    const LONG option = ui_GetSelectedOption(page, record, i);
    WCHAR choice[kRowChars] = {};
    // An option index outside the list leaves the choice column empty, but the row is still added.
    if (option >= 0 && option < options->count) ui_CutAtLastReturn(options->items[option].text, choice, kRowChars);
    WCHAR slot[kRowChars] = {};
    const SettingValue* value = ui_GetControlValue(context, record, i);
    // The third column is filled only when the slot's own value is 1. Text values are ruled out
    // first because the value is then read as an integer.
    if (value && value->type != CMN_TYPE_WSTR && val_GetInt(value->type, &value->value) == 1 && slotOptions) {
      const OptionList* slotList = ui_GetControlOptionList(page, slotOptions, i);
      // The index i is used for both records, which works because their id arrays run in parallel:
      // index 2 pairs slot setting 1298 with option setting 353.
      const LONG slotOption = ui_GetSelectedOption(page, slotOptions, i);
      if (slotList && slotList->items && slotOption >= 0 && slotOption < slotList->count &&
          slotList->items[slotOption].text)
        lstrcpynW(slot, slotList->items[slotOption].text, kRowChars);
    }
    // Both tabs are written even when a column is empty, so the remaining text keeps its column.
    std::u16string text = options->name ? options->name : u"";
    text += u"\t";
    text += choice;
    text += u"\t";
    text += slot;
    // The returned row is kept because the icon and the later selection need the row number, which
    // cannot be taken from i.
    const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at == LB_ERR || at == LB_ERRSPACE) return 0;
    added = true;
    // A range without values gets no icon. For every other kind a failed icon fails the whole
    // fill.
    if (options->kind != OPT_KIND_RANGE_NOVALUE &&
        !ctl_SetListItemIcon(context, record, params, kind, i, option, static_cast<LONG>(at)))
      return 0;
    if (i == current) currentRow = static_cast<LONG>(at);
  }
  // Nothing was offered, so the list gets one explanatory row and no selection. If the string
  // cannot be loaded the buffer stays empty and an empty row is added.
  if (!added) {
    WCHAR none[kRowChars] = {};
    LoadStringW(ui_GetResourceModule(), LIST_STR_NO_SETTING, none, kRowChars);
    return SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none)) >= 0 ? 1 : 0;
  }
  // When the current slot was skipped, currentRow is still -1 and no row is selected.
  if (currentRow >= 0) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(currentRow), 0);
  return 1;
}

// The page-level record: the sample fonts while the dialog is active, the
// face check when it opens.
LONG sto_PageHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                     const ControlRecord* record, const void* extra) {
  (void)wParam;
  (void)record;
  (void)extra;
  HWND dialog = ctx_GetWindow(context);
  UiState* state = ui_GetUiState(dialog);
  if (!state) return 0;
  // The face is checked before the sample fonts are handled, so within WM_INITDIALOG the samples
  // come after any replacement.
  if (message == WM_INITDIALOG) sto_CheckFontFace(context);
  ui_SampleFontsFollowPage(dialog, message, lParam, kSampleControls);
  return 0;
}

// The slot list: a double click does nothing while the options are locked.
LONG sto_StampListHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRecord* record, const void* extra) {
  // Only the double click is swallowed, which would otherwise step the slot's option
  // (LIST_DOUBLE_CLICK_STEPS). Selection changes still reach the default handler, so a locked user
  // can move through the slots and look at them.
  if (message == WM_COMMAND && LOWORD(wParam) == record->controlId && HIWORD(wParam) == LBN_DBLCLK &&
      sto_IsLocked(context) == 1)
    return 0;
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}

// The slot's check box shows the slot the list shows.
LONG sto_StampCheckHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                           const ControlRecord* record, const void* extra) {
  HWND dialog = ctx_GetWindow(context);
  const bool refreshing = local_Refreshing(message, lParam);
  // The index has to be taken over before the default handler runs, so that the handler works on
  // the slot selected in the list and not on the previous one.
  if (refreshing) ui_SyncSettingIndex(dialog, context, record, ctx_GetPageIndex(context), kSlotList);
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  // Applied after each message, not just on a refresh as in sto_LockedFieldHandler.
  sto_ApplyLock(context, GetDlgItem(dialog, record->controlId));
  return result;
}

// The slot's options: the group shows the options of the slot the list
// shows, its companions follow its state.
LONG sto_SlotOptionHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                           const ControlRecord* record, const void* extra) {
  HWND dialog = ctx_GetWindow(context);
  if (local_Refreshing(message, lParam)) {
    const ControlRecord* list = ui_FindPageControl(dialog, ctx_GetPageIndex(context), kSlotList);
    // Without a list record or a current slot the value is -1, and the group keeps the index it
    // had.
    const LONG slot = list ? ui_GetCurrentSettingIndex(dialog, list) : -1;
    if (slot >= 0) ui_SetCurrentSettingIndex(dialog, record, slot);
  }
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  if (ctx_HasPermission(context)) {
    SHORT state = UI_STATE_SHOWN;
    // ctl_ShowControlById supplies the state that the companions then copy. When it fails they are
    // left alone.
    if (ctl_ShowControlById(dialog, record, &state)) {
      for (LONG id : kSlotCompanions) {
        HWND companion = GetDlgItem(dialog, id);
        if (!companion) continue;
        ctl_ShowControl(companion, state);
        // The lock follows the copied state. In the other order ctl_ShowControl would overwrite
        // the disabled state.
        sto_ApplyLock(context, companion);
      }
    }
  }
  // This stands outside the permission test, so the option button itself is locked even when the
  // companions were not touched.
  sto_ApplyLock(context, GetDlgItem(dialog, record->controlId));
  return result;
}

// Fields that only lock.
LONG sto_LockedFieldHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRecord* record, const void* extra) {
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  if (local_Refreshing(message, lParam)) sto_ApplyLock(context, GetDlgItem(ctx_GetWindow(context), record->controlId));
  return result;
}

// The font face: a new face brings its attributes.
LONG sto_FontFaceHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra) {
  HWND dialog = ctx_GetWindow(context);
  // A refresh that does not concern the face ends here, before the default handler and the lock,
  // and the control stays as it was.
  if (message == WM_UI_REFRESH && !pg_RefreshHolds(context, message, lParam, ui_GetCurrentSettingId(dialog, record)))
    return 0;
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  // The outcome is read after the default handler, which reports a change with 1. The face's
  // attributes are then derived from the new face and queued for refresh.
  if (message == WM_COMMAND && ctx_GetOutcome(context) == 1) local_UpdateFace(context, record, true);
  if (local_Refreshing(message, lParam)) sto_ApplyLock(context, GetDlgItem(dialog, record->controlId));
  return result;
}

// Restore defaults, then the face's attributes again.
LONG sto_RestoreHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra) {
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  // The default handler has carried out the restore by now. Deriving the attributes earlier would
  // work from the old face.
  if (message == WM_COMMAND && LOWORD(wParam) == record->controlId && HIWORD(wParam) == BN_CLICKED)
    local_UpdateFace(context, record, true);
  // Every setting it restores is locked with the options: so is the button.
  if (local_Refreshing(message, lParam)) sto_ApplyLock(context, GetDlgItem(ctx_GetWindow(context), record->controlId));
  return result;
}

namespace {

// These flags share a DWORD with the setting id, so an entry in the arrays below is not a plain
// id.
constexpr DWORD kChecked = UI_CHECK_ON_ACTIVATE | UI_CHECK_ON_REFRESH;
constexpr DWORD kId357[] = {kChecked | 357};
// The order is the slot index used throughout the dialog. A slot added or moved here needs the
// same change in kIdsSlotOptions.
constexpr DWORD kIdsSlots[] = {kChecked | 1296, kChecked | 1297, kChecked | 1298,
                               kChecked | 1299, kChecked | 1300, kChecked | 1301};
constexpr DWORD kIdsSlotOptions[] = {kChecked | 351, kChecked | 352, kChecked | 353,
                                     kChecked | 354, kChecked | 355, kChecked | 356};
constexpr DWORD kId373[] = {kChecked | 373};
constexpr DWORD kId358[] = {kChecked | 358};
constexpr DWORD kId359[] = {kChecked | 359};
constexpr DWORD kId360[] = {kChecked | 360};
constexpr DWORD kId361[] = {kChecked | 361};

constexpr ListControlParams kSlotListParams = {
    LIST_ROWS_SETTINGS, LIST_TEXT_NAME | LIST_TEXT_VALUE, 0, LIST_DOUBLE_CLICK_STEPS | LIST_FILL_CALLBACK, nullptr,
    {sto_FillStampList}, nullptr};
constexpr ListControlParams kCombo = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS, nullptr, {}, nullptr};
// These ids must be the same as those of the radio records below, and their number is repeated as
// the 6 in kSlotOptionGroup.
constexpr LONG kSlotOptionIds[] = {1603, 1604, 1605, 1606, 1607, 1608};
constexpr RadioGroupParams kSlotOptionGroup = {6, kSlotOptionIds};
constexpr ButtonParams kRestore = {CTL_ACTION_RESTORE, nullptr};

#define STO_SLOT_OPTION(id) \
  {id, 6, kIdsSlotOptions, CTL_RADIO, sto_SlotOptionHandler, &kSlotOptionGroup, UI_NONE, UI_NONE, nullptr}
// The first record has no control and exists to give sto_PageHandler the page's messages. The
// list, the check box and each radio button carry six settings and show one at a time, chosen by
// the current setting index.
const ControlRecord kOptionRecords[] = {
    {UI_NONE, 0, nullptr, CTL_NONE, sto_PageHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1579, 1, kId357, CTL_NONE, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {kSlotList, 6, kIdsSlots, CTL_LISTBOX, sto_StampListHandler, &kSlotListParams, UI_NONE, UI_NONE, nullptr},
    {1369, 6, kIdsSlots, CTL_CHECKBOX, sto_StampCheckHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    STO_SLOT_OPTION(1603),
    STO_SLOT_OPTION(1604),
    STO_SLOT_OPTION(1605),
    STO_SLOT_OPTION(1606),
    STO_SLOT_OPTION(1607),
    STO_SLOT_OPTION(1608),
    {1587, 1, kId373, CTL_COMBOBOX, sto_LockedFieldHandler, &kCombo, 1586, 9058, nullptr},
    {1581, 1, kId358, CTL_COMBOBOX, sto_FontFaceHandler, &kCombo, 1580, 9059, nullptr},
    {1583, 1, kId359, CTL_COMBOBOX, sto_LockedFieldHandler, &kCombo, 1582, 9034, nullptr},
    {1584, 1, kId360, CTL_CHECKBOX, sto_LockedFieldHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1585, 1, kId361, CTL_CHECKBOX, sto_LockedFieldHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1614, 0, nullptr, CTL_PUSHBUTTON, sto_RestoreHandler, &kRestore, UI_NONE, UI_NONE, nullptr},
};
#undef STO_SLOT_OPTION
// A record added or removed above has to be matched here, otherwise the build stops.
static_assert(std::size(kOptionRecords) == 16);

// The pair {0, 0} ends the table, so new pairs go before it.
constexpr HelpPair kOptionHelp[] = {
    {1396, 9210}, {1578, 9210}, {1579, 9220}, {1581, 9225}, {1580, 9225}, {1586, 9230}, {1587, 9230},
    {1369, 9235}, {1603, 9240}, {1604, 9240}, {1605, 9240}, {1606, 9240}, {1607, 9240}, {1608, 9240},
    {1609, 9240}, {1610, 9240}, {1611, 9240}, {1612, 9240}, {1613, 9240}, {1582, 9245}, {1583, 9245},
    {1584, 9250}, {1585, 9255}, {1092, 1520}, {1091, 1530}, {1614, 1540}, {1341, 7777}, {0, 0}};
// UI_NONE ends the array. Apart from 1396 it repeats kSlotCompanions, and the two should be kept
// in step.
constexpr LONG kOptionReadOnly[] = {1396, 1609, 1612, 1610, 1611, 1613, UI_NONE};

const ControlList kOptionList = {kOptionRecords, static_cast<LONG>(std::size(kOptionRecords)), 9260, kOptionHelp,
                                 kOptionReadOnly, 0, STO_PAGE_INDEX};
constexpr PageProcedureParams kOptionProcedure = {STO_PAGE_INDEX, UI_KIND_SUBDIALOG, nullptr, 0};

}  // namespace

// sto_DialogProc: every message as a sub-dialog of page index 25.
INT_PTR CALLBACK sto_DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ui_RunPageProcedure(&kOptionProcedure, window, message, wParam, lParam);
}

const PageDescriptor StampOptionsDialog = {536, sto_DialogProc, STO_PAGE_INDEX, UI_NONE, 0, nullptr, 0};
// Ties the page index to its control list. The list, the procedure parameters and the descriptor
// carry the same index.
const PageEntry PageEntry25 = {STO_PAGE_INDEX, &kOptionList, nullptr};
