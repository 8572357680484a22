// The account pages of the device sheet: page 5 (template 501) with the
// account fields, the variant page 46 (template 3580) and its details
// dialog (template 3520). Every account field exists once per account
// mode; the pages show the setting of the current mode, and the user
// identifier and password fields choose theirs by the authentication type.
// Passwords are stored either plain or protected (feature 0x40000000);
// a decoded password only ever lives in the edit field's own buffers.
#include <cstring>

#include "acct.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/text.h"
#include "ctl-edits.h"
#include "ctl-lists.h"
#include "page-entries.h"
#include "page-helpers.h"
#include "pages-device.h"
#include "ui-utils.h"

namespace {

// The account mode is read anew from this setting by the handlers. The value 1 selects the second
// id of each pair below; most tests treat the rest as mode 0.
constexpr DDMID kModeId = 5163;
constexpr DDMID kDialogOffLocked = 5164;
constexpr DDMID kDialogOffUnlocked = 5165;
constexpr DDMID kAuthMode0 = 5127;
constexpr DDMID kAuthMode1 = 5178;
// The digit at the end of the password ids is the account mode. acc_SelectUserFieldId first finds
// a plain id in its table and then swaps it for the coded id of the same mode when the model has
// kEncodedFeature.
constexpr DDMID kPlainPassword1 = 5148;
constexpr DDMID kPlainPassword0 = 5152;
constexpr DDMID kCodedPassword1 = 5161;
constexpr DDMID kCodedPassword0 = 5160;
constexpr DDMID kUserIdMode1 = 5150;
constexpr DDMID kAccountNumber0 = 5179;
constexpr DDMID kAccountNumber1 = 5180;

constexpr LONG kAuthCombo = 1061;
constexpr LONG kUserIdEdit = 1343;
constexpr LONG kPasswordEdit = 1347;
constexpr LONG kAccountNumberEdit = 3531;
constexpr LONG kAccountCodeEdit = 3532;
constexpr LONG kAccountCodeLabel = 3530;
constexpr LONG kHiddenControl = 1064;

constexpr DWORD kLogonFeature = 0x1000000;
constexpr DWORD kVariantFeature = 0x2000000;
constexpr DWORD kEncodedFeature = 0x40000000;

constexpr UINT kStrTooLong = 492;
constexpr UINT kStrUserIdMissing = 5191;
// The buffer sizes here count characters with the terminator, so a confirm text holds at most 128
// characters.
constexpr int kLogonChars = 261;
constexpr int kConfirmChars = 129;
constexpr int kUserIdChars = 34;
constexpr int kAccountNumberChars = 26;
constexpr LONG kShortTypeCut = 9;

// These are the two moments at which a handler has to choose its setting again: the page becoming
// active, and a refresh after some other setting changed. On other messages the handlers keep the
// setting chosen last.
bool local_IsShowMessage(UINT message, LPARAM lParam) {
  return pg_IsNotify(message, lParam, PSN_SETACTIVE) || message == WM_UI_REFRESH;
}

// An id that the record does not list leaves the current setting as it was, so each id a handler
// can choose must also stand in the record's id array further down.
void local_MakeCurrent(HWND page, const ControlRecord* record, DDMID id) {
  LONG index = 0;
  if (ctl_FindSettingIndex(record, id, &index)) ui_SetCurrentSettingIndex(page, record, index);
}

// The label has to follow its field's state by hand here, since pg_ShowById acts on one control;
// records without a label carry UI_NONE.
void local_ShowWithLabel(HWND page, const ControlRecord* record, SHORT state) {
  pg_ShowById(page, record->controlId, state);
  if (record->labelId != UI_NONE) pg_ShowById(page, record->labelId, state);
}

// The current value of combo 1061 on the context's page.
bool local_AuthType(const ControlContext* context, const ControlRecord** combo, LONG* value) {
  // Fails when the page has no combo 1061 or the combo has no current value. *combo is written
  // before the value is known, so it can be null after a failure; *value is written on success
  // alone.
  HWND page = ctx_GetWindow(context);
  *combo = ui_FindPageControl(page, ctx_GetPageIndex(context), kAuthCombo);
  const SettingValue* current = *combo ? ui_GetCurrentValue(page, *combo) : nullptr;
  if (!current) return false;
  *value = val_GetInt(current->type, &current->value);
  return true;
}

// An evaluation that fails counts as a condition that is not met, so callers leave the field alone
// in that case. The cast is needed because ctl_EvalShowCondition takes a context that is not
// const.
bool local_Holds(const ControlContext* context, const ShowCondition& condition, const ControlRecord* record) {
  BOOL met = FALSE;
  return ctl_EvalShowCondition(const_cast<ControlContext*>(context), ctx_GetWindow(context), record, &condition,
                               &met) &&
         met;
}

}  // namespace

// Each row gives the mode, the control and the setting the control shows in that mode: edit 3531
// shows 5179 in mode 0 and 5180 in mode 1. A new field needs a row for both modes, or it keeps the
// setting of the other mode after a change.
const ModeFieldRow ModeFieldTable[ACC_MODE_FIELD_ROWS] = {
    {0, 3521, 5164}, {1, 3521, 5165}, {0, 3524, 5164}, {1, 3524, 5165}, {0, 1061, 5127}, {1, 1061, 5178},
    {0, 3523, 5166}, {1, 3523, 5167}, {0, 3531, 5179}, {1, 3531, 5180}, {0, 3532, 5181}, {1, 3532, 5182},
    {0, 3525, 5168}, {1, 3525, 5169}, {0, 3526, 5170}, {1, 3526, 5171}, {0, 3527, 5172}, {1, 3527, 5173},
};

// The columns are the mode, the setting behind combo 1061 in that mode, the authentication value
// and the resulting field id. Value 7 gives 5121 in mode 0 and 5150 in mode 1, while value 0 gives
// 36887 in both. Other values have no row and so no field.
const UserFieldRow UserIdFieldTable[ACC_USER_FIELD_ROWS] = {
    {0, 5127, 0, 36887}, {1, 5178, 0, 36887}, {0, 5127, 7, 5121}, {1, 5178, 7, 5150}};
// Same columns as above. The password depends on the mode alone here: values 0 and 7 lead to the
// same id. Plain ids belong in this table, because the coded ones are substituted after the
// lookup.
const UserFieldRow PasswordFieldTable[ACC_USER_FIELD_ROWS] = {
    {0, 5127, 0, 5152}, {1, 5178, 0, 5148}, {0, 5127, 7, 5152}, {1, 5178, 7, 5148}};

// Finds the row for the value and mode, then adjusts it to the model's features and builds the
// show condition on combo 1061. With value 7, mode 1, the password table and kEncodedFeature, the
// row gives 5148, which becomes 5161 with *encode TRUE, and the condition names setting 5178 and
// value 7. Finding no row is still a success: *id is then ACC_NO_FIELD_ID and the condition's
// setting 0.
BOOL acc_SelectUserFieldId(const UiState* state, LONG comboValue, LONG mode, const UserFieldRow* table,
                           LONG labelId, ShowCondition* condition, DDMID* id, BOOL* encode) {
  if (!table || !condition || !id || !encode) return FALSE;
  DDMID shown = ACC_NO_FIELD_ID;
  WORD deciding = 0;
  for (int i = 0; i < ACC_USER_FIELD_ROWS; ++i) {
    if (table[i].value == comboValue && table[i].mode == mode) {
      shown = table[i].id;
      deciding = table[i].comboId;
      break;
    }
  }
  // Value 0 has rows in both tables, but counts on models with kLogonFeature alone; elsewhere the
  // match just found is dropped again.
  if (comboValue == 0 && !ui_HasFeature(state, kLogonFeature)) {
    shown = ACC_NO_FIELD_ID;
    deciding = 0;
  }
  *encode = FALSE;
  // The user identifier table holds neither plain password id, so *encode stays FALSE for that
  // field whatever the model's features are.
  if ((shown == kPlainPassword1 || shown == kPlainPassword0) && ui_HasFeature(state, kEncodedFeature)) {
    shown = shown == kPlainPassword1 ? kCodedPassword1 : kCodedPassword0;
    *encode = TRUE;
  }
  *id = shown;
  *condition = ShowCondition{kAuthCombo, deciding, 1, comboValue, labelId};
  return TRUE;
}

// Takes the logon name, replaces it by a fixed name when the field's character rules refuse it,
// cuts it to chars - 1 characters and finally to maxBytes. Both cuts are needed: the first
// protects the buffer, which counts wide characters, and the second keeps the field's limit, which
// counts bytes.
BOOL acc_MakeLogonUserText(WCHAR* out, LONG chars, LONG maxBytes, const EditParams* params) {
  if (!out || chars <= 0) return FALSE;
  WCHAR buffer[kLogonChars] = {};
  DWORD size = kLogonChars;
  const WCHAR* name = cmn_GetLogonUserName(buffer, &size);
  // The buffer was zeroed at its definition, so falling back to it still gives a terminated text.
  if (!name) name = buffer;
  bool allowed = true;
  if (params && params->rules) {
    char* ansi = ui_WideToMultiByte(name);
    // A failed conversion leaves ansi null and counts as refused, so a name that cannot be checked
    // is not shown. Without params or rules the name is taken unchecked.
    allowed = ansi && ui_ValidateInputText(ansi, params->rules->singleRanges, params->rules->doubleRanges,
                                           params->rules->excludedSingle, params->rules->excludedDouble,
                                           params->flags, 0);
    if (ansi) GlobalFree(ansi);
  }
  if (!allowed) name = u"UnknownUser";
  // One character is kept back for the terminator; with chars of 1 the result is an empty text.
  const int n = cmn_WideLengthMax(name, static_cast<int>(chars) - 1);
  std::memcpy(out, name, static_cast<size_t>(n) * sizeof(WCHAR));
  out[n] = 0;
  return ui_TruncateToBytes(maxBytes, out);
}

// Asks whether a stored text longer than limit bytes may be cut. Returns 3 when the shortened text
// was stored, 0 when the person cancelled and the former authentication type was put back, and 1
// when a step failed. The caller continues after 3 alone and passes the other answers on.
LONG acc_ConfirmModeChange(ControlContext* context, DDMID id, LONG limit, const ControlRecord* combo) {
  HWND page = ctx_GetWindow(context);
  WCHAR shown[kConfirmChars] = {};
  GetDlgItemTextW(page, kUserIdEdit, shown, kConfirmChars);
  WCHAR* text = nullptr;
  if (!ui_LoadFormatString(nullptr, &text, 0, kStrTooLong, shown)) return 1;
  const int answer = ui_MessageBox(page, UI_STR_CAPTION, nullptr, MB_OKCANCEL | MB_ICONINFORMATION, UI_NONE, text);
  GlobalFree(text);
  if (answer == IDOK) {
    SettingValue stored{};
    // The type is tested before value.text is read, because the value is a text pointer for
    // CMN_TYPE_WSTR only.
    if (!ctx_GetSettingValue(context, id, &stored) || stored.type != CMN_TYPE_WSTR || !stored.value.text) return 1;
    WCHAR copy[kConfirmChars] = {};
    const int n = cmn_WideLengthMax(stored.value.text, kConfirmChars - 1);
    std::memcpy(copy, stored.value.text, static_cast<size_t>(n) * sizeof(WCHAR));
    // The cut is made on a local copy, so the stored text stays whole until fmap_SetValue replaces
    // it below.
    ui_TruncateToBytes(limit, copy);
    const WCHAR* held = copy;
    // The size is in bytes and includes the terminator: a text of 22 characters gives (22 + 1) * 2
    // = 46. The setter is given the address of the text pointer, not the text, and answers 0 for
    // success.
    const DWORD bytes = static_cast<DWORD>((cmn_WideLengthMax(copy, kConfirmChars) + 1) * sizeof(WCHAR));
    return fmap_SetValue(id, context->devmode, context->printerData, CMN_TYPE_WSTR, bytes, &held) == 0 ? 3 : 1;
  }
  if (answer == IDCANCEL) {
    // With no combo the id is 0, and the write back is skipped while the refresh still takes
    // place.
    const DDMID shownType = combo ? ui_GetCurrentSettingId(page, combo) : 0;
    const UiState* state = ui_GetUiState(page);
    // Despite its name, the value kept in the UiState is an authentication type: acc_UserIdHandler
    // stores the combo's value there. Writing it to the combo's current setting undoes the
    // person's choice.
    if (shownType) pg_WriteNumber(context, shownType, ui_GetPrevAccountMode(state));
    // An id list ends with 0, so this is an empty list for a context that has no refresh ids of
    // its own.
    WORD none[] = {0};
    ui_RefreshPage(context, ctx_GetRefreshIds(context) ? ctx_GetRefreshIds(context) : none);
    return 0;
  }
  return 1;
}

BOOL acc_IsUserIdMissing(ControlContext* context) {
  LONG mode = 0;
  LONG dialog = 0;
  // A setting that cannot be read counts as nothing missing, so a failed read does not hold the
  // person on the page with a warning.
  if (!pg_ReadNumber(context, kModeId, &mode)) return FALSE;
  // Mode 1 looks at 5165 and mode 0 at 5164. The identifier is required just while that setting is
  // 0; any other value ends the check here.
  if (!pg_ReadNumber(context, mode == 1 ? kDialogOffUnlocked : kDialogOffLocked, &dialog) || dialog != 0)
    return FALSE;
  // An authentication type without a user identifier hides the field: none
  // is missing then (a person could not type one).
  HWND field = GetDlgItem(ctx_GetWindow(context), kUserIdEdit);
  // The field's own style bit is read because IsWindowVisible would also answer false while a
  // parent window is hidden, and the check would then be skipped for a field that is in use.
  if (field && (GetWindowLongW(field, GWL_STYLE) & WS_VISIBLE) == 0) return FALSE;
  return pg_WindowTextEmpty(ctx_GetWindow(context), kUserIdEdit, kUserIdChars);
}

// Setting 5165 splits the dialog's controls into two groups, one enabled while the other is
// disabled. With a low byte of 0 the account fields can be used and check boxes 3525 to 3527 are
// disabled; otherwise it is the other way round. When the setting cannot be read no control is
// touched.
BOOL acc_ShowModeControls(ControlContext* context) {
  LONG value = 0;
  if (!pg_ReadNumber(context, kDialogOffUnlocked, &value)) return FALSE;
  HWND page = ctx_GetWindow(context);
  const bool off = (value & 0xFF) == 0;
  // The user and password fields are shown by their authentication type's
  // condition alone: one it hid (a type without them) stays hidden rather
  // than an empty box without a label.
  for (LONG id : {1061, 1343, 1347, 3523, 3531}) {
    HWND field = GetDlgItem(page, id);
    if ((id == kUserIdEdit || id == kPasswordEdit) && field &&
        (GetWindowLongW(field, GWL_STYLE) & WS_VISIBLE) == 0) {
      // Only the enabled state changes here. pg_ShowById with the shown or disabled state would
      // bring the hidden field back.
      EnableWindow(field, off ? TRUE : FALSE);
      continue;
    }
    pg_ShowById(page, id, off ? UI_STATE_SHOWN : UI_STATE_DISABLED);
  }
  // The code field is disabled here but not enabled in the opposite case, because its state then
  // depends on whether edit 3531 holds a number; acc_ModeFieldHandler decides that.
  if (!off) pg_ShowById(page, kAccountCodeEdit, UI_STATE_DISABLED);
  for (LONG id : {3525, 3526, 3527}) pg_ShowById(page, id, off ? UI_STATE_DISABLED : UI_STATE_SHOWN);
  return TRUE;
}

// Combo 1061 of page 5: the authentication type of the current mode.
LONG acc_AuthTypeHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra) {
  HWND page = ctx_GetWindow(context);
  LONG mode = 0;
  if (!page || !record || !ui_GetUiState(page) || !pg_ReadNumber(context, kModeId, &mode)) return 0;
  const bool show = local_IsShowMessage(message, lParam);
  // The mode's setting must be current before the default handling runs, or the combo would be
  // filled from the other mode's setting.
  if (show) local_MakeCurrent(page, record, mode == 1 ? kAuthMode1 : kAuthMode0);
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  // This follows the default handling so that it has the last word on the combo's state. In mode 1
  // the type can still be changed in a read-only sheet.
  if (show && !ctx_HasPermission(context) && mode == 0) pg_ShowById(page, record->controlId, UI_STATE_DISABLED);
  return result;
}

// Edit 1343: the user identifier, or the logon user's name, by the
// authentication type.
LONG acc_UserIdHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra) {
  // On a show message the handler chooses the setting, checks the stored text against the new
  // limit, lets the default handling fill the field and then applies visibility, the logon name
  // and the read-only state. That order matters, since each later step overrides what the default
  // handling left.
  if (!extra) return 1;
  HWND page = ctx_GetWindow(context);
  UiState* state = ui_GetUiState(page);
  const ControlRecord* combo = nullptr;
  LONG type = 0;
  if (!local_AuthType(context, &combo, &type)) return 0;
  LONG mode = 0;
  if (!pg_ReadNumber(context, kModeId, &mode)) return 1;
  // The parameters are constants shared by page 5 and the details dialog, so the limit of this
  // call is set in a copy.
  EditParams own = *static_cast<const EditParams*>(extra);
  const bool activate = pg_IsNotify(message, lParam, PSN_SETACTIVE);
  const bool show = local_IsShowMessage(message, lParam);
  ShowCondition condition{};
  DDMID id = ui_GetCurrentSettingId(page, record);
  BOOL encode = FALSE;
  // Records the type the page opens with, as the one a cancelled change goes back to.
  if (activate) ui_SetPrevAccountMode(state, static_cast<SHORT>(type));
  if (show) {
    acc_SelectUserFieldId(state, type, mode, UserIdFieldTable, record->labelId, &condition, &id, &encode);
    local_MakeCurrent(page, record, id);
    LONG minimum = 0;
    LONG maximum = 0;
    if (id != ACC_NO_FIELD_ID && ui_GetControlRange(context, record, &minimum, &maximum)) {
      own.maxLength = static_cast<DWORD>(maximum - (type == 4 || type == 6 ? kShortTypeCut : 0));
      SettingValue stored{};
      // The length is measured in multi-byte form, not in characters: against a limit of 24,
      // thirteen double-byte characters take 26 bytes and bring up the question.
      if (ctx_GetSettingValue(context, id, &stored) && stored.type == CMN_TYPE_WSTR &&
          ui_GetMultiByteLength(stored.value.text) > static_cast<LONG>(own.maxLength)) {
        const LONG answer = acc_ConfirmModeChange(context, id, static_cast<LONG>(own.maxLength), combo);
        if (answer != 3) return answer;
      }
    }
    // Reached when the text fits or its cut was confirmed; had this been stored before the
    // question, a cancel would write back the new type instead of the old one.
    ui_SetPrevAccountMode(state, static_cast<SHORT>(type));
    if (id != ACC_NO_FIELD_ID) SendDlgItemMessageW(page, record->controlId, EM_LIMITTEXT, own.maxLength, 0);
  } else if (id != ACC_NO_FIELD_ID && id != ACC_LOGON_USER_ID && page) {
    // Between activations the field keeps the limit its activation set.
    const LRESULT limit = SendDlgItemMessageW(page, record->controlId, EM_GETLIMITTEXT, 0, 0);
    // The field's limit can lower the one from the parameters but not raise it: 31 and a field
    // limit of 24 give 24. An answer of 0 is ignored.
    if (limit > 0 && static_cast<DWORD>(limit) < own.maxLength) own.maxLength = static_cast<DWORD>(limit);
  }
  // This runs ahead of the default handling, and returning 1 after the warning means that the
  // default handling does not see the message at all.
  if (message == WM_UI_VALIDATE && ui_HasFeature(state, kVariantFeature) && acc_IsUserIdMissing(context)) {
    WCHAR* text = nullptr;
    if (ui_LoadFormatString(nullptr, &text, 0, kStrUserIdMissing)) {
      pg_ShowBox(context, MB_OK | MB_ICONWARNING, text);
      GlobalFree(text);
    }
    return 1;
  }
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, &own);
  if (show) {
    ctl_ApplyShowCondition(context, page, record, &condition);
    // The logon name is written to the window after the default handling, over whatever text that
    // put there; it is display text and is not written to a setting here.
    if (id == ACC_LOGON_USER_ID) {
      WCHAR name[kLogonChars] = {};
      acc_MakeLogonUserText(name, kLogonChars, static_cast<LONG>(own.maxLength), &own);
      SetDlgItemTextW(page, record->controlId, name);
    }
    // Sent on each show message with either value, so the field can be typed in again once a type
    // other than the logon user is chosen.
    SendDlgItemMessageW(page, record->controlId, EM_SETREADONLY, id == ACC_LOGON_USER_ID, 0);
    // The condition is tested first because the disabled state also makes a control visible, which
    // would bring back a field its type had hidden.
    if (!ctx_HasPermission(context) && mode == 0 && local_Holds(context, condition, record))
      local_ShowWithLabel(page, record, UI_STATE_DISABLED);
  }
  return result;
}

// Edit 1347: the password of the chosen authentication type. The stored
// form (plain or protected) is this sheet's: its flags live in the
// UiState, set afresh at every activation.
LONG acc_PasswordHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra) {
  if (!extra) return 1;
  HWND page = ctx_GetWindow(context);
  UiState* state = ui_GetUiState(page);
  const bool show = local_IsShowMessage(message, lParam);
  EditParams own = *static_cast<const EditParams*>(extra);
  ShowCondition condition{};
  DDMID id = ACC_NO_FIELD_ID;
  if (show) {
    const ControlRecord* combo = nullptr;
    LONG type = 0;
    if (!local_AuthType(context, &combo, &type)) {
      // Without an authentication type there is no way to choose between the password settings, so
      // the field is hidden instead of showing one of them.
      pg_ShowById(page, record->controlId, UI_STATE_HIDDEN);
      return 0;
    }
    LONG mode = 0;
    pg_ReadNumber(context, kModeId, &mode);
    BOOL encode = FALSE;
    acc_SelectUserFieldId(state, type, mode, PasswordFieldTable, record->labelId, &condition, &id, &encode);
    // A refresh does not change these flags; an activation alone does. They are kept in the
    // UiState because messages that are not show messages skip this block and still have to treat
    // the text in the same form.
    if (pg_IsNotify(message, lParam, PSN_SETACTIVE) && state)
      state->passwordEditFlags = encode ? (own.flags | EDIT_ENCODED) : (own.flags & ~EDIT_ENCODED);
    local_MakeCurrent(page, record, id);
    ctl_ApplyShowCondition(context, page, record, &condition);
  }
  // Zero means that no activation has stored flags yet, and the parameters' own flags then apply.
  if (state && state->passwordEditFlags) own.flags = state->passwordEditFlags;
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, &own);
  if (show) {
    // The two ids of mode 1 are exempt, so a password can still be typed in a read-only sheet in
    // that mode. The condition check keeps hidden fields hidden.
    if (!ctx_HasPermission(context) && id != kPlainPassword1 && id != kCodedPassword1 &&
        local_Holds(context, condition, record))
      local_ShowWithLabel(page, record, UI_STATE_DISABLED);
    const ControlRecord* cause = ctx_GetControl(context);
    // When the refresh came from combo 1061, the field is emptied after the default handling has
    // filled it, so the password of the former type does not stand beside the new one.
    if (cause && cause->controlId == kAuthCombo) SetDlgItemTextW(page, record->controlId, u"");
  }
  return result;
}

// The other fields of the details dialog: each mode's own setting.
LONG acc_ModeFieldHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRecord* record, const void* extra) {
  HWND page = ctx_GetWindow(context);
  LONG mode = 0;
  const bool show = local_IsShowMessage(message, lParam);
  // The row is found by control and mode: check box 3525 in mode 1 gives 5169. This precedes the
  // default handling, which works on the current setting.
  if (page && pg_ReadNumber(context, kModeId, &mode) && show) {
    for (const ModeFieldRow& row : ModeFieldTable)
      if (row.controlId == record->controlId && row.mode == mode) local_MakeCurrent(page, record, row.id);
  }
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  const DDMID shown = ui_GetCurrentSettingId(page, record);
  // 5165 is the current setting of the radio buttons in mode 1 only, so this rearranges the dialog
  // for a read-only sheet in that mode; acc_DetailsPageHandler covers mode 0.
  if (!ctx_HasPermission(context) && show && shown == kDialogOffUnlocked) acc_ShowModeControls(context);
  // True for edit 3531 alone, and tested on every message instead of just on show messages, so the
  // code field follows while the number is being typed or deleted.
  if (shown == kAccountNumber0 || shown == kAccountNumber1) {
    // The code goes with a number: grey, with its label, while none is typed.
    const SHORT state =
        pg_WindowTextEmpty(page, kAccountNumberEdit, kAccountNumberChars) ? UI_STATE_DISABLED : UI_STATE_SHOWN;
    pg_ShowById(page, kAccountCodeEdit, state);
    pg_ShowById(page, kAccountCodeLabel, state);
  }
  return result;
}

// The page-level record of the details dialog: a read-only sheet in mode
// 0 shows everything disabled.
LONG acc_DetailsPageHandler(ControlContext* context, UINT message, [[maybe_unused]] WPARAM wParam, LPARAM lParam,
                            [[maybe_unused]] const ControlRecord* record, [[maybe_unused]] const void* extra) {
  LONG mode = 0;
  // Leaves at once unless the page is being activated in a read-only sheet and the mode could be
  // read as 0. Both outcomes answer 0.
  if (!pg_IsNotify(message, lParam, PSN_SETACTIVE) || ctx_HasPermission(context) ||
      !pg_ReadNumber(context, kModeId, &mode) || mode != 0)
    return 0;
  HWND page = ctx_GetWindow(context);
  for (LONG id : {1061, 1343, 1347, 3523, 3531, 3532, 3525, 3526, 3527, 3521, 3524, 3533, 3534})
    pg_ShowById(page, id, UI_STATE_DISABLED);
  return 0;
}

// Button 1090 of pages 5 and 46: in a read-only sheet only the user fields
// of the current mode are reset.
LONG acc_RestoreHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra) {
  if (ctx_HasPermission(context)) return pg_CallDefault(context, message, wParam, lParam, record, extra);
  HWND page = ctx_GetWindow(context);
  LONG mode = 0;
  pg_ReadNumber(context, kModeId, &mode);
  if (message == WM_COMMAND && LOWORD(wParam) == record->controlId && HIWORD(wParam) == BN_CLICKED) {
    // These are the settings of mode 1. The authentication type stands last so that a count of 3
    // leaves it out.
    const DDMID ids[] = {kUserIdMode1, kPlainPassword1, kCodedPassword1, kAuthMode1};
    const int count = mode == 1 ? 4 : 3;
    for (int i = 0; i < count; ++i)
      if (!ddm_ResetToDefault(ctx_GetDriverData(context), context->devmode, ids[i], context->printerData)) return 1;
    // One entry more than count is allocated, and GPTR zeroes the block, so the list ends with the
    // 0 its readers need: four ids take 5 WORDs, or 10 bytes.
    auto* changed = static_cast<WORD*>(GlobalAlloc(GPTR, (count + 1) * sizeof(WORD)));
    if (!changed) return 1;
    for (int i = 0; i < count; ++i) changed[i] = static_cast<WORD>(ids[i]);
    // The list goes to the context with the outcome and is not freed here afterwards.
    ctx_SetOutcome(context, 1, changed, record);
    SetFocus(GetDlgItem(page, record->controlId));
  }
  // Runs for every message in mode 0, so the button stays disabled there whatever else changed its
  // state.
  if (mode == 0) pg_ShowById(page, record->controlId, UI_STATE_DISABLED);
  return 0;
}

namespace {

constexpr DWORD kChecked = UI_CHECK_ON_ACTIVATE | UI_CHECK_ON_REFRESH;
// The check flags share a DWORD with the id, which works only as long as no id uses their bits.
#define ACC_ID(n) ((n) | kChecked)
constexpr DWORD kIdsMode[] = {ACC_ID(5163)};
constexpr DWORD kIdsAuth[] = {ACC_ID(5127), ACC_ID(5178)};
// Lists every id UserIdFieldTable can give. Extending that table means extending this array too,
// since local_MakeCurrent silently ignores an id that is not listed.
constexpr DWORD kIdsUserId[] = {ACC_ID(36887), ACC_ID(5121), ACC_ID(5150), ACC_ID(36914)};
// Holds the plain and the coded id of both modes, because the model's features decide at run time
// which pair is used.
constexpr DWORD kIdsPassword[] = {ACC_ID(5148), ACC_ID(5152), ACC_ID(5161), ACC_ID(5160), ACC_ID(36914)};
constexpr DWORD kIdsRestriction[] = {ACC_ID(5138)};
constexpr DWORD kIdsDialog[] = {ACC_ID(5164), ACC_ID(5165)};
constexpr DWORD kIdsDepartment[] = {ACC_ID(5166), ACC_ID(5167)};
constexpr DWORD kIdsNumber[] = {ACC_ID(5179), ACC_ID(5180)};
constexpr DWORD kIdsCode[] = {ACC_ID(5181), ACC_ID(5182)};
constexpr DWORD kIdsKeep[] = {ACC_ID(5168), ACC_ID(5169)};
constexpr DWORD kIdsHide[] = {ACC_ID(5170), ACC_ID(5171)};
constexpr DWORD kIdsHideThird[] = {ACC_ID(5172), ACC_ID(5173)};
#undef ACC_ID

// Takes the length from the array's type, so a count in the records below cannot drift from its id
// list; a plain pointer would not compile.
template <size_t N>
constexpr LONG local_Count(const DWORD (&)[N]) {
  return static_cast<LONG>(N);
}

// The character classes the print-time dialog gives the same fields.
const EditCharRules kUserIdRules = {AcctFieldTable[0].singleRanges, AcctFieldTable[0].doubleRanges, nullptr, nullptr,
                                    425};
const EditCharRules kPasswordRules = {AcctFieldTable[1].singleRanges, AcctFieldTable[1].doubleRanges, nullptr,
                                      nullptr, 738};
const EditCharRules kDepartmentRules = {AcctFieldTable[2].singleRanges, AcctFieldTable[2].doubleRanges, nullptr,
                                        nullptr, 738};
const EditCharRules kNumberRules = {AcctFieldTable[3].singleRanges, AcctFieldTable[3].doubleRanges, nullptr, nullptr,
                                    425};
const EditCharRules kCodeRules = {AcctFieldTable[4].singleRanges, AcctFieldTable[4].doubleRanges, nullptr, nullptr,
                                  743};

constexpr BYTE kAllEvents = 0xFF;
// The first two numbers are the flags and the length limit. For this field 31 is a starting value:
// acc_UserIdHandler replaces it in its copy with the maximum of the chosen setting's range.
const EditParams kUserIdEditParams = {0x0202, 31, &kUserIdRules, nullptr, kAllEvents};
const EditParams kPasswordEditParams = {0x0202, 12, &kPasswordRules, nullptr, kAllEvents};
const EditParams kDepartmentEdit = {0x0202, 32, &kDepartmentRules, nullptr, kAllEvents};
const EditParams kNumberEdit = {0x0302, 24, &kNumberRules, nullptr, kAllEvents};
const EditParams kCodeEdit = {0x2602, 12, &kCodeRules, nullptr, kAllEvents};

constexpr ListControlParams kCombo = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS, nullptr, {}, nullptr};
constexpr ButtonParams kRestore = {CTL_ACTION_RESTORE, nullptr};
constexpr ButtonParams kStoreClose = {CTL_ACTION_STORE_CLOSE, nullptr};
constexpr SubDialogTarget kUserPaperTarget = {&UserPaperDialog, 0, 0};
constexpr ButtonParams kUserPapers = {CTL_ACTION_SUBDIALOG, &kUserPaperTarget};
constexpr SubDialogTarget kDetailsTarget = {&AccountDetailsDialog, 0, 0};
constexpr ButtonParams kDetails = {CTL_ACTION_SUBDIALOG, &kDetailsTarget};
constexpr LONG kDialogButtons[] = {3521, 3524};
constexpr RadioGroupParams kDialogGroup = {2, kDialogButtons};

constexpr DWORD kFlags1[] = {UI_RECORD_KEEP_ENABLED};
constexpr DWORD kFlags4[] = {UI_RECORD_LABEL_FOLLOWS};

const ControlRecord kRecords5[] = {
    {3474, local_Count(kIdsMode), kIdsMode, CTL_COMBOBOX, nullptr, &kCombo, 3473, 9300, nullptr},
    {1061, local_Count(kIdsAuth), kIdsAuth, CTL_COMBOBOX, acc_AuthTypeHandler, &kCombo, 1298, 9060, kFlags4},
    {1343, local_Count(kIdsUserId), kIdsUserId, CTL_EDIT, acc_UserIdHandler, &kUserIdEditParams, 1299, 9061, kFlags4},
    {1065, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kUserPapers, UI_NONE, UI_NONE, kFlags1},
    {1347, local_Count(kIdsPassword), kIdsPassword, CTL_EDIT, acc_PasswordHandler, &kPasswordEditParams, 1300, 9062,
     kFlags4},
    {1090, 0, nullptr, CTL_PUSHBUTTON, acc_RestoreHandler, &kRestore, UI_NONE, UI_NONE, kFlags1},
};
// A label and its field carry the same help number, so help on either gives the same topic: 1298
// and 1061 both name 40070. The pair of zeros ends the list.
constexpr HelpPair kHelp5[] = {{1298, 40070}, {1061, 40070}, {1299, 40080}, {1343, 40080}, {1300, 40090},
                               {1347, 40090}, {3470, 40110}, {1064, 4030},  {1065, 4040},  {1090, 1540},
                               {3473, 40120}, {3474, 40120}, {0, 0}};

// This page has no identifier or password fields of its own; button 3581 opens the details dialog,
// whose records below hold them.
const ControlRecord kRecords46[] = {
    {3474, local_Count(kIdsMode), kIdsMode, CTL_COMBOBOX, nullptr, &kCombo, 3473, 9300, nullptr},
    {3581, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kDetails, UI_NONE, UI_NONE, kFlags1},
    {1065, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kUserPapers, UI_NONE, UI_NONE, kFlags1},
    {1090, 0, nullptr, CTL_PUSHBUTTON, acc_RestoreHandler, &kRestore, UI_NONE, UI_NONE, kFlags1},
    {1063, local_Count(kIdsRestriction), kIdsRestriction, CTL_COMBOBOX, nullptr, &kCombo, 1301, 9063, nullptr},
};
constexpr HelpPair kHelp46[] = {{3474, 42420}, {3581, 42410}, {1301, 40100}, {1063, 40100}, {3470, 40110},
                                {1064, 4030},  {1065, 4040},  {1090, 1540},  {0, 0}};

// Edits 1343 and 1347 use the same handlers, ids and parameters as on page 5, so a change to those
// handlers affects both places. Combo 1061 differs: here acc_ModeFieldHandler takes its setting
// from ModeFieldTable.
const ControlRecord kRecords47[] = {
    {3521, local_Count(kIdsDialog), kIdsDialog, CTL_RADIO, acc_ModeFieldHandler, &kDialogGroup, UI_NONE, 9301,
     kFlags4},
    {1061, local_Count(kIdsAuth), kIdsAuth, CTL_COMBOBOX, acc_ModeFieldHandler, &kCombo, 1298, 9302, kFlags4},
    {1343, local_Count(kIdsUserId), kIdsUserId, CTL_EDIT, acc_UserIdHandler, &kUserIdEditParams, 1299, 9303, kFlags4},
    {1347, local_Count(kIdsPassword), kIdsPassword, CTL_EDIT, acc_PasswordHandler, &kPasswordEditParams, 1300, 9304,
     kFlags4},
    {3523, local_Count(kIdsDepartment), kIdsDepartment, CTL_EDIT, acc_ModeFieldHandler, &kDepartmentEdit, 3522, 9305,
     kFlags4},
    {3531, local_Count(kIdsNumber), kIdsNumber, CTL_EDIT, acc_ModeFieldHandler, &kNumberEdit, 3529, 9252, kFlags4},
    {3532, local_Count(kIdsCode), kIdsCode, CTL_EDIT, acc_ModeFieldHandler, &kCodeEdit, 3530, 9253, kFlags4},
    {3524, local_Count(kIdsDialog), kIdsDialog, CTL_RADIO, acc_ModeFieldHandler, &kDialogGroup, UI_NONE, 9306,
     kFlags4},
    {3525, local_Count(kIdsKeep), kIdsKeep, CTL_CHECKBOX, acc_ModeFieldHandler, nullptr, 3525, 9307, kFlags4},
    {3526, local_Count(kIdsHide), kIdsHide, CTL_CHECKBOX, acc_ModeFieldHandler, nullptr, 3526, 9308, kFlags4},
    {3527, local_Count(kIdsHideThird), kIdsHideThird, CTL_CHECKBOX, acc_ModeFieldHandler, nullptr, 3527, 9309,
     kFlags4},
    {3534, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kStoreClose, UI_NONE, UI_NONE, kFlags4},
    {3533, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kRestore, UI_NONE, UI_NONE, kFlags4},
    {UI_NONE, 0, nullptr, CTL_NONE, acc_DetailsPageHandler, nullptr, UI_NONE, UI_NONE, kFlags4},
};
constexpr HelpPair kHelp47[] = {{3521, 42510}, {1298, 40070}, {1061, 40070}, {1299, 40080}, {1343, 40080},
                                {1300, 40090}, {1347, 40090}, {3522, 42530}, {3523, 42530}, {3529, 42580},
                                {3531, 42580}, {3530, 42590}, {3532, 42590}, {3524, 42520}, {3525, 42540},
                                {3526, 42550}, {3527, 42560}, {3534, 1520},  {3533, 1540},  {1091, 1530},
                                {1341, 7777},  {0, 0}};

// Does for record arrays what local_Count does for id lists: a record added to a table is counted
// without further edits.
template <size_t N>
constexpr LONG local_Records(const ControlRecord (&)[N]) {
  return static_cast<LONG>(N);
}

const ControlList kList5 = {kRecords5, local_Records(kRecords5), 9999, kHelp5, nullptr, 0, 501};
const ControlList kList46 = {kRecords46, local_Records(kRecords46), 9999, kHelp46, nullptr, 0, 3580};
const ControlList kList47 = {kRecords47, local_Records(kRecords47), 42570, kHelp47, nullptr, 0, 47};

constexpr PageProcedureParams kProc5 = {5, UI_KIND_PAGE, nullptr, 0};
constexpr PageProcedureParams kProc46 = {46, UI_KIND_PAGE, nullptr, 0};
constexpr PageProcedureParams kProc47 = {47, UI_KIND_SUBDIALOG, nullptr, 0};

// Control 1064 of the templates has no record and stays hidden.
INT_PTR local_RootPage(const PageProcedureParams* params, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The child controls exist by the time WM_INITDIALOG arrives, so the control can be hidden
  // before the page is first shown. The message then goes on to the common procedure like any
  // other.
  if (message == WM_INITDIALOG) {
    if (HWND hidden = GetDlgItem(window, kHiddenControl)) {
      SetWindowLongW(hidden, GWL_STYLE, GetWindowLongW(hidden, GWL_STYLE) & ~static_cast<LONG>(WS_VISIBLE));
      ShowWindow(hidden, SW_HIDE);
    }
  }
  return ui_RunPageProcedure(params, window, message, wParam, lParam);
}

// The lengths of these arrays are written by hand as the last number of the descriptors below, 2
// and 3, and must be changed together with them.
const PageEntry* const kSubs5[] = {&PageEntry23, &PageEntry24};
const PageEntry* const kSubs46[] = {&PageEntry23, &PageEntry24, &PageEntry47};
const PageDescriptor kPage5 = {501, acc_PageProc, 5, UI_NONE, 0, kSubs5, 2};
const PageDescriptor kPage46 = {3580, acc_VariantPageProc, 46, UI_NONE, 0, kSubs46, 3};

}  // namespace

INT_PTR CALLBACK acc_PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return local_RootPage(&kProc5, window, message, wParam, lParam);
}

INT_PTR CALLBACK acc_VariantPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return local_RootPage(&kProc46, window, message, wParam, lParam);
}

INT_PTR CALLBACK acc_DetailsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Goes straight to the common procedure, without the step for control 1064 that the two pages
  // need.
  return ui_RunPageProcedure(&kProc47, window, message, wParam, lParam);
}

const PageDescriptor AccountDetailsDialog = {3520, acc_DetailsDialogProc, 47, UI_NONE, 0, nullptr, 0};
const PageEntry PageEntry5 = {5, &kList5, &kPage5};
const PageEntry PageEntry46 = {46, &kList46, &kPage46};
// Has no page descriptor because the dialog is not a page of the sheet: it is opened through
// kDetailsTarget, which points to AccountDetailsDialog.
const PageEntry PageEntry47 = {47, &kList47, nullptr};
