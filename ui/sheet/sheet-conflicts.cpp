// A changed value against the constraints: the engine says what the change
// means (refuse, ask, change more settings), this carries it out on the
// page's current settings, recomputes the finishing positions that follow
// the binding, and gives the caller the DDMIDs that changed.
#include <cstring>

#include "common/cfg.h"
#include "common/cst.h"
#include "common/defaults.h"
#include "common/items.h"
#include "common/layout.h"
#include "common/merge.h"
#include "common/module.h"
#include "common/session.h"
#include "ctl-types.h"
#include "sheet.h"
#include "ui-utils.h"

namespace {

constexpr int kCheckRange = 1;   // value ranges: the item without its value
constexpr int kCheckOption = 2;  // option lists: the item with the option's value
// Goes in as the first argument of cst_CheckItem, where ui_CheckValueChange passes 0, whereas the
// two modes above are its last argument.
constexpr int kResetCheckMode = 3;
// Both codes are compared with the same variable in ui_ResolveValueChange: 11 opens a dialog, and
// a 9, whether from the dispatch or from that dialog, has the change applied.
constexpr int kDialogAsk = 11;
constexpr int kDialogApply = 9;
constexpr WORD kInfoStatus = 9;
constexpr UINT kStrNotChangeable = 427;
constexpr int kBoxChars = 128;
// For these ids ui_ResolveValueChange goes on even when the stored value already equals the new
// one.
constexpr DDMID kAlwaysResolved[] = {263, 266};
constexpr DDMID kTrayDefault = 265;
constexpr DDMID kTrayDefaultSwitch = 4360;
constexpr WORD kTrayWithoutSwitch = 4;

// The value-check guard of the sheet for the time of one check.
class CheckGuard {
 public:
  // While the flag is set, another ui_CheckValueChange on the same sheet returns 2 at once, for
  // instance when a message arrives while a conflict dialog is open. The destructor clears it on
  // every return path. The flag is no counter, so guards must not be nested, and state must be
  // non-null and outlive the guard.
  explicit CheckGuard(UiState* state) : state_(state) { state_->valueCheckGuard = 1; }
  ~CheckGuard() { state_->valueCheckGuard = 0; }
  CheckGuard(const CheckGuard&) = delete;
  CheckGuard& operator=(const CheckGuard&) = delete;

 private:
  UiState* state_;
};

// The changed-id list of one resolution: inline until it grows.
struct ChangedList {
  WORD inlineIds[CST_CHANGED_INLINE] = {};
  // Points into the object itself at first, which is why copying is deleted: a copy would refer to
  // the inline array of its source.
  WORD* ids = inlineIds;
  WORD count = 0;
  ~ChangedList() { cst_FreeIdList(CST_CHANGED_INLINE, inlineIds, &ids, &count); }
  ChangedList() = default;
  ChangedList(const ChangedList&) = delete;
  ChangedList& operator=(const ChangedList&) = delete;
};

// The zero-terminated list in an allocation of its own; null without
// memory.
WORD* local_GiveOut(ChangedList* list) {
  // The terminating zero is added like an id, so count includes it and two ids give three words.
  // Nothing may be added to the list afterwards. The caller owns the returned block and frees it
  // with GlobalFree.
  if (cst_AddId(0, CST_CHANGED_INLINE, &list->ids, &list->count) != 0 || !list->ids) return nullptr;
  auto* out = static_cast<WORD*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(list->count) * sizeof(WORD)));
  if (out) memcpy(out, list->ids, static_cast<size_t>(list->count) * sizeof(WORD));
  return out;
}

bool local_AlwaysResolved(DDMID id) {
  for (DDMID always : kAlwaysResolved) {
    if (always == id) return true;
  }
  return false;
}

// The stored value of the setting against the new one: 9 equal, 10
// different, others an error.
int local_CompareStored(const ConstraintContext* settings, DDMID id, WORD type, const void* newValue) {
  // newValue must point to a DdmValue, since a string is handed over through its text member and
  // every other type by the address of the value itself.
  const auto* holder = static_cast<const DdmValue*>(newValue);
  ConstraintTerm term{};
  term.ddmid = static_cast<SHORT>(id);
  term.value.type = static_cast<BYTE>(type);
  term.value.size = static_cast<WORD>(val_GetSize(holder, type, static_cast<DWORD>(-1)));
  term.value.count = 1;
  term.value.data = type == CMN_TYPE_WSTR ? static_cast<const void*>(holder->text) : newValue;
  return cst_CompareItemValue(settings, &term);
}

BOOL local_WriteWord(const ConstraintContext* settings, DDMID id, WORD value) {
  DdmValue holder{};
  holder.u16 = value;
  return ddm_SetValueChecked(id, settings->devmode, settings->printerData, -1, CMN_TYPE_WORD, &holder);
}

}  // namespace

// The flags of a change by DDMID: {first column, column with a new value}.
const ConflictFlagRow ConflictFlagTable[UI_CONFLICT_FLAG_ROWS + 1] = {
    {11, 0x000C, 0x0002},
    {12, 0x000C, 0x0002},
    {1814, 0x000C, 0x0002},
    {1801, 0x000C, 0x0002},
    {1802, 0x000C, 0x0002},
    {1812, 0x000C, 0x0002},
    {8210, 0x000C, 0x0002},
    {323, 0x000C, 0x0002},
    {451, 0x0008, 0x0002},
    {452, 0x0008, 0x0002},
    {268, 0x0008, 0x0002},
    {269, 0x0008, 0x0002},
    {460, 0x0008, 0x0002},
    {461, 0x0008, 0x0002},
    {274, 0x0008, 0x0002},
    {275, 0x0008, 0x0002},
    {276, 0x0008, 0x0002},
    {277, 0x0008, 0x0002},
    {278, 0x0008, 0x0002},
    {279, 0x0008, 0x0002},
    {280, 0x0008, 0x0002},
    {281, 0x0008, 0x0002},
    {282, 0x0008, 0x0002},
    {283, 0x0008, 0x0002},
    {284, 0x0008, 0x0002},
    {285, 0x0008, 0x0002},
    {324, 0x0008, 0x0002},
    {401, 0x0008, 0x0002},
    {392, 0x0008, 0x0002},
    {395, 0x0008, 0x0002},
    {398, 0x0008, 0x0002},
    {393, 0x0008, 0x0002},
    {402, 0x0008, 0x0002},
    {396, 0x0008, 0x0002},
    {399, 0x0008, 0x0002},
    {403, 0x0008, 0x0002},
    {394, 0x0008, 0x0002},
    {397, 0x0008, 0x0002},
    {400, 0x0008, 0x0002},
    {263, 0x0008, 0x0002},
    {306, 0x0008, 0x0002},
    {359, 0x0008, 0x0002},
    {385, 0x0008, 0x0002},
    {311, 0x0008, 0x0002},
    {309, 0x0008, 0x0002},
    {310, 0x0008, 0x0002},
    {0x9001, 0x0010, 0x0002},
    {272, 0x0010, 0x0002},
    {296, 0x0024, 0x0044},
    {321, 0x0064, 0x0002},
    {262, 0x0044, 0x0002},
    {8, 0x0044, 0x0002},
    {295, 0x0001, 0x0084},
    {7, 0x0001, 0x0084},
    {0, 0, 0},
};

// ui_GetChangeFlags: the second column for a new value unless it has bit
// 1; unlisted DDMIDs 0x0004.
WORD ui_GetChangeFlags(DDMID id, BOOL withValue) {
  // For 295 the second column is 0x0084, which lacks bit 0x0002, so a new value gives 0x0084 and
  // none gives 0x0001. For 262 the second column is 0x0002, so both cases give 0x0044. The row
  // with id 0 ends the search, so id 0 itself counts as unlisted.
  for (const ConflictFlagRow* row = ConflictFlagTable; row->id != 0; ++row) {
    if (row->id != id) continue;
    return withValue && !(row->flagsWithValue & 0x0002) ? row->flagsWithValue : row->flags;
  }
  return UI_CHANGE_UNLISTED;
}

// ui_CheckValueChange: see the header.
LONG ui_CheckValueChange(ControlContext* context, const ControlRecord* record, const SettingValue* value,
                         const void* unused, const void* newValue, WORD** changed) {
  (void)unused;
  // Returns 1 when the change was applied, 2 when it was not carried out, 3 when the value is the
  // one the caller already had, and -1 on an error. The out list is non-null only with 1, and then
  // belongs to the caller.
  if (changed) *changed = nullptr;
  HWND window = context ? context->window : nullptr;
  UiState* state = ui_GetUiState(window);
  if (!context || !record || !value || !newValue || !changed || !window || !state) return -1;
  if (state->valueCheckGuard) return 2;
  CheckGuard guard(state);
  const DDMID id = value->id;
  const WORD type = value->type;
  if (ui_GetRuleFlags(window, id) & UI_RULE_LOCKED) return 2;
  // This compares with the value the caller passed in. The comparison with the stored setting
  // follows in ui_ResolveValueChange.
  if (val_Compare(type, newValue, &value->value) == 0) return 3;
  OptionList* list = ui_FindSheetOptionList(window, id);
  ConstraintState* constraint = ui_FindConstraintState(window, id);
  if (!list || !constraint || !context->devmode || !context->printerData) return -1;
  ConflictResult* conflict = constraint->result;
  int checkMode = kCheckRange;
  if (list->kind == OPT_KIND_NONE) return -1;
  // A range has one conflict result for the whole setting, held by its constraint state. An option
  // list has one per option, so the option matching the new value must be found first, and a value
  // that is not in the list is an error.
  if (list->kind != OPT_KIND_RANGE && list->kind != OPT_KIND_RANGE_NOVALUE) {
    LONG option = ui_FindOptionIndex(list, newValue, type);
    if (option < 0) return -1;
    conflict = ui_GetOptionConflict(window, id, option);
    checkMode = kCheckOption;
  }
  // The check fills the conflict result that the resolution below reads, so it has to run first
  // and succeed.
  if (!conflict || cst_CheckItem(0, state->printer, context->session, context->devmode, context->printerData, nullptr,
                                 id, type, newValue, conflict, nullptr, checkMode) != 0)
    return -1;
  int code = ui_ResolveValueChange(window, state->printer, 0, context->session, context->devmode, context->printerData,
                                   id, type, newValue, changed, conflict);
  if (code == UI_CHANGE_APPLIED) return 1;
  return code == UI_CHANGE_FAILED ? -1 : 2;
}

// ui_ResolveValueChange: see the header.
int ui_ResolveValueChange(HWND window, HANDLE printer, LONG matchMode, DdmSession* session, DriverDevmode* devmode,
                          PrinterDataBuffer* printerData, DDMID id, WORD type, const void* newValue, WORD** changed,
                          ConflictResult* result) {
  if (changed) *changed = nullptr;
  if (!devmode || !session || !printerData || !result || !window || !changed) return UI_CHANGE_FAILED;
  const ConstraintContext settings{session, devmode, printerData};
  // Without a new value there is nothing to compare, and the change is resolved by its DDMID
  // alone.
  if (newValue) {
    int compared = local_CompareStored(&settings, id, type, newValue);
    if (compared == CST_TRUE && !local_AlwaysResolved(id)) return UI_CHANGE_NOTHING;
    if (compared != CST_TRUE && compared != CST_FALSE) return UI_CHANGE_FAILED;
  }
  if (id == 0) return UI_CHANGE_FAILED;
  const WORD flags = ui_GetChangeFlags(id, newValue != nullptr);
  RangeMessage message{};
  // A range warning should show its numbers as the page's edit control does, so the unit, decimals
  // and flags are collected before the dispatch gets the message.
  if (flags & UI_CHANGE_NEEDS_EDIT) {
    UiState* state = ui_GetUiState(window);
    message.unit = state ? static_cast<DWORD>(state->lengthUnit) : 0;
    LONG decimals = 0;
    ui_FindEditControlFor(window, matchMode, id, &decimals, &message.flags);
    message.decimals = decimals;
  }
  const ConstraintChange item{id, type, newValue};
  int kind = 0;
  // From here on code drives the flow: asking may turn it into applying, and applying into
  // UI_CHANGE_APPLIED or a failure. A code that matches none of the steps falls through to the end
  // with no setting changed.
  int code = cst_DispatchConflictCode(printer, &settings, &item, result, flags, &kind, &message);
  if (code == UI_CHANGE_FAILED) return UI_CHANGE_FAILED;
  ChangedList list;
  CstNotice* notice = nullptr;
  if (code == kDialogAsk) {
    // For a string reset the notice is prepared first, because the dialog shows its texts. If that
    // fails no dialog opens, code stays 11 and nothing is applied.
    if (!(flags & UI_CHANGE_STRING_RESET) || cst_CheckStringReset(printer, &settings, &item, &notice) == 0)
      code = ui_ShowConflict(window, printer, &settings, &item, result, kind, &message, notice);
  }
  if (code == kDialogApply) {
    // The items of the notice are applied along with the change itself, so the notice has to live
    // until after this call. No return may be put between its creation and cst_FreeNotice.
    code = ui_ApplyConflictItems(&settings, &item, notice ? notice->count : 0, notice ? notice->items : nullptr,
                                 &list.ids, &list.count, result);
    // The positions are computed from the stored settings, so this has to follow the writing of
    // the change and its companions.
    if (code == UI_CHANGE_APPLIED && (flags & UI_CHANGE_BINDING) && ui_SyncBindingPositions(&settings, &item) != 0)
      code = UI_CHANGE_FAILED;
    if (code == UI_CHANGE_APPLIED && result->status == kInfoStatus)
      cst_ShowInfoMessage(window, &settings, &item, result);
  }
  cst_FreeNotice(notice);
  // What came along with the change (a rule's actions, the binding
  // positions) may not move a setting the administrator locked: the locked
  // values are put back, as every merge of a devmode does.
  if (code == UI_CHANGE_APPLIED && session->rules) dep_ApplyRules(session->rules, devmode, printerData, 1);
  if (code == UI_CHANGE_APPLIED) {
    *changed = local_GiveOut(&list);
    if (!*changed) return UI_CHANGE_FAILED;
  }
  // A code of 2 reaches the caller as UI_CHANGE_FAILED; other codes pass unchanged.
  return code == 2 ? UI_CHANGE_FAILED : code;
}

// ui_ShowConflict: see the header. The notice may be null.
int ui_ShowConflict(HWND window, HANDLE printer, const ConstraintContext* settings, const ConstraintChange* item,
                    const ConflictResult* result, int dialogKind, const RangeMessage* message,
                    const CstNotice* notice) {
  (void)printer;
  UiState* state = ui_GetUiState(window);
  DWORD units[2] = {};
  if (!state || !ui_GetUnitSettings(state, units)) return UI_CHANGE_FAILED;
  // An empty notice stands in for a missing one, so the cases below can read the texts without a
  // test of their own.
  const CstNotice texts = notice ? *notice : CstNotice{};
  switch (dialogKind) {
    case 1:
      // The dialog's answer goes back as the code, so a 9 makes ui_ResolveValueChange apply the
      // change.
      return cst_ShowConflictDialogs(window, settings, item, texts.text1, texts.text2, result);
    case 2:
      if (!message) return UI_CHANGE_FAILED;
      // This kind only informs: the change is dropped after the warning. The message structure is
      // handed over only when it carries a text.
      cst_ShowWarningMessage(window, settings, message->divisor, message->integer, item ? item->id : 0,
                             message->text[0] ? message : nullptr, static_cast<WORD>(message->valueType),
                             message->minimum, message->maximum);
      return UI_CHANGE_NOTHING;
    case 3: {
      HMODULE resources = cmn_GetResourceModule();
      WCHAR text[kBoxChars] = {};
      WCHAR caption[kBoxChars] = {};
      LoadStringW(resources, kStrNotChangeable, text, kBoxChars);
      LoadStringW(resources, UI_STR_CAPTION, caption, kBoxChars);
      // Right-to-left resources also need the reading order and alignment of the box switched, as
      // MessageBoxW does not do so without these flags.
      UINT style = MB_ICONWARNING | (ui_IsRtlResource() ? MB_RTLREADING | MB_RIGHT : 0);
      MessageBoxW(window, text, caption, style);
      return UI_CHANGE_MESSAGE_SHOWN;
    }
    case 4: {
      int answer = cst_ShowConflictDialogs(window, settings, item, texts.text1, texts.text2, result);
      // Two questions in a row: the range message appears only after the first dialog answered 9,
      // and its own answer then decides. Any other first answer is returned directly.
      return answer == kDialogApply ? cst_ShowRangeMessage(window, settings, item) : answer;
    }
    default:
      return UI_CHANGE_NOTHING;
  }
}

// ui_FindEditControlFor: see the header.
BOOL ui_FindEditControlFor(HWND window, LONG matchMode, DDMID id, LONG* decimals, WORD* flags) {
  // The defaults are set first because every path returns TRUE. A caller cannot see from the
  // result whether an edit control was found; without one it gets 0 decimals and
  // CST_RANGE_BUILTIN.
  if (decimals) *decimals = 0;
  if (flags) *flags = CST_RANGE_BUILTIN;
  UiState* state = ui_GetUiState(window);
  const ControlRecord* records = nullptr;
  LONG count = 0;
  if (!state || !ui_GetPageControls(window, state->activePage, &records, &count)) return TRUE;
  for (LONG i = 0; records && i < count; ++i) {
    const ControlRecord* record = &records[i];
    if ((record->type & 0xFFFF) != CTL_EDIT) continue;
    LONG index = 0;
    // Mode 0, used for a change made on the page, accepts only the control that currently shows
    // the setting. The other mode, used by ui_ResetSettingToDefault with 1, accepts a control that
    // has the setting among its own, shown or not. The first match wins.
    bool shows =
        matchMode == 0 ? ui_GetCurrentSettingId(window, record) == id : ctl_FindSettingIndex(record, id, &index);
    if (!shows) continue;
    const auto* params = static_cast<const EditParams*>(record->extra);
    WORD shown = 0;
    WORD editFlags = 0;
    // The format depends on the length unit in use, so the same control can give different
    // decimals after a change of unit.
    ctl_GetShownFormat(params, id, state->lengthUnit, &shown, &editFlags);
    if (decimals) *decimals = shown;
    if (flags) {
      *flags = (editFlags & EDIT_UNIT_LENGTH) ? CST_RANGE_UNITS : 0;
      // The scaled flag is added to the unit flag, so a scaled length carries both. The built-in
      // default is gone once a control was found.
      if (params && params->format && params->format->scaled) *flags |= CST_RANGE_SCALED;
    }
    return TRUE;
  }
  return TRUE;
}

// ui_ApplyConflictItems: see the header.
int ui_ApplyConflictItems(const ConstraintContext* settings, const ConstraintChange* item, LONG count,
                          const CstItemValue* items, WORD** changed, WORD* changedCount, const ConflictResult* result) {
  if (!settings || !item || !changed || !changedCount || !result) return UI_CHANGE_FAILED;
  int code = UI_CHANGE_NOTHING;
  // The change itself is written first and its id listed first. A null value skips the write, and
  // only the companions of the result are applied. An error code of either helper goes back to the
  // caller as it is.
  if (item->value) {
    const CstItemValue value{item->id, item->type, item->value};
    if (int written = cst_SetItemValue(settings, &value); written != 0) return written;
    if (int added = cst_AddId(item->id, CST_CHANGED_INLINE, changed, changedCount); added != 0) return added;
    code = UI_CHANGE_APPLIED;
  }
  // A status of 0 means the change brings nothing else along, so the rule lists and the notice's
  // items are left out.
  if (result->status == 0) return code;
  // The steps share the same settings, so later ones work on what earlier ones wrote, and the
  // first failure stops the rest. Each gets the same list, which collects the changed ids.
  if (cst_EvalRuleList(1, settings, changed, changedCount, result->count7, result->list7) == UI_CHANGE_FAILED ||
      cst_EvalRuleList(0, settings, changed, changedCount, result->count8, result->list8) == UI_CHANGE_FAILED ||
      cst_ApplyItemValues(settings, changed, changedCount, count, items) == UI_CHANGE_FAILED)
    return UI_CHANGE_FAILED;
  return UI_CHANGE_APPLIED;
}

// ui_SyncBindingPositions: see the header.
int ui_SyncBindingPositions(const ConstraintContext* settings, const ConstraintChange* item) {
  // Returns 0 on success and 1 for anything else, including an item other than 7 and 295, so
  // callers must ask only for these two.
  if (!settings || !item || (item->id != 7 && item->id != 295)) return 1;
  LONG orientation = 0;
  LONG feed = 0;
  if (!dm_GetNumber(7, settings->devmode, settings->printerData, &orientation) ||
      !dm_GetNumber(295, settings->devmode, settings->printerData, &feed))
    return 1;
  // The item's new value takes the place of the stored number, while its counterpart comes from
  // the settings. For a change of 7, orientation comes from the item and feed from setting 295.
  if (item->value) (item->id == 7 ? orientation : feed) = val_GetInt(item->type, item->value);
  LayBindingRecord record{static_cast<WORD>(orientation), static_cast<WORD>(feed), 0, 0};
  struct Step {
    DDMID edge;
    DDMID position;
  };
  // Each row derives one position setting from its edge setting, for example 267 from 325. The
  // record is reused and only its edge changes between the rows. Position 267 has a translator of
  // its own; the other two share one that takes the position's id.
  constexpr Step kSteps[] = {{325, 267}, {326, LAY_ID_STAPLE}, {344, LAY_ID_PUNCH}};
  for (const Step& step : kSteps) {
    LONG edge = 0;
    if (!dm_GetNumber(step.edge, settings->devmode, settings->printerData, &edge)) return 1;
    record.edge = static_cast<WORD>(edge);
    WORD position = 0;
    int translated = step.position == 267 ? lay_TranslateBindingEdge(&record, &position)
                                          : lay_TranslateEdgeToPos(step.position, &record, &position);
    if (translated != 0 || !local_WriteWord(settings, step.position, position)) return 1;
  }
  return 0;
}

// ui_ResetSettingToDefault: see the header. The tray default (265) is 4
// while setting 4360 is 0, else the model's default when it has one.
BOOL ui_ResetSettingToDefault(HWND window, DdmSession* session, DriverDevmode* devmode, DDMID id,
                              PrinterDataBuffer* printerData) {
  // This setting is reset directly, without the constraint check and the possible dialogs of the
  // path below.
  if (id == 12) return ddm_ResetToDefault(session, devmode, id, printerData);
  UiState* state = ui_GetUiState(window);
  if (!state) return FALSE;
  WORD type = 0;
  DWORD size = 0;
  DdmValue value{};
  // An answer of 1 means value holds a default that must be released with ddm_FreeDefault on every
  // way out. With 2 the setting stays as it is and the reset counts as done; other answers are
  // failures.
  int found = ddm_GetDefaultById(session, id, &type, &size, &value);
  if (id == kTrayDefault) {
    LONG switched = 0;
    if (!dm_GetNumber(kTrayDefaultSwitch, devmode, printerData, &switched)) {
      if (found == 1) ddm_FreeDefault(id, &value, type);
      return FALSE;
    }
    if (switched == 0) {
      // The model's default is released before it is overwritten. Setting found to 1 then sends
      // the replacement through the same steps as a default of the model, even when the model gave
      // none.
      if (found == 1) ddm_FreeDefault(id, &value, type);
      value = DdmValue{};
      value.u16 = kTrayWithoutSwitch;
      type = CMN_TYPE_WORD;
      found = 1;
    }
    // The tray default is already stored before the check. The resolution below then finds the
    // stored value equal and, as 265 is not among the always resolved ids, changes nothing more.
    if (found == 1 && !ddm_SetValueChecked(id, devmode, printerData, -1, type, &value)) {
      ddm_FreeDefault(id, &value, type);
      return FALSE;
    }
  }
  if (found == 2) return TRUE;
  if (found != 1) return FALSE;
  ConflictResult* result = cst_AllocResult();
  // The answer depends on this check alone. A change that is then refused in a dialog still counts
  // as done, so ui_CollectPageDefaults lists its id.
  BOOL done = result && cst_CheckItem(kResetCheckMode, state->printer, session, devmode, printerData, nullptr, id, type,
                                      &value, result, nullptr, 0) == 0;
  if (done) {
    WORD* changed = nullptr;
    ui_ResolveValueChange(window, state->printer, 1, session, devmode, printerData, id, type, &value, &changed, result);
    // The ids that changed along with the default are not passed on, so the list is freed here.
    if (changed) GlobalFree(changed);
  }
  ddm_FreeDefault(id, &value, type);
  cst_FreeResult(result);
  return done;
}
