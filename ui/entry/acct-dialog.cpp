// The user and account dialog. A typed text stays pending in the record
// until its field is left (or OK is chosen); it is checked then against
// its character classes and the model's lengths, and only an accepted text
// reaches the setting, so a refused one can never end in the job.
#include "acct.h"

#include <cstring>
#include <string_view>

#include "common/ddd.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/session.h"
#include "common/text.h"
#include "common/values.h"
#include "docev.h"
#include "sheet-help.h"
#include "ui-utils.h"

// The order of the rows carries meaning. Rows 0 to 2 belong to input mode 0 and rows 3 and 4 to
// mode 1, which the tests on i < 3 and the two index lists below rely on. A row's index also
// selects its slot in the record's pending and hasPending arrays, so a new or moved row must be
// matched in all of these places.
const AcctField AcctFieldTable[ACCT_FIELD_COUNT] = {
    {1343, 5174, 1299, 32, 0x0202, 425, {9235, 9220, 9221, 0}, {9222, 0}},
    {1347, 5175, 1300, 12, 0x2202, 738, {9235, 9220, 0}, {9233, 0}},
    {3523, 5176, 3522, 32, 0x0202, 738, {9235, 9220, 0}, {9233, 0}},
    {3531, 5184, 3529, 24, 0x0302, 425, {9235, 9220, 9221, 0}, {9222, 0}},
    {3532, 5185, 3530, 12, 0x2602, 743, {9219, 0}, {9233, 0}},
};

namespace {

// Indexes into AcctFieldTable, used when a mode's settings are reset. They must agree with the i <
// 3 tests in local_OnOk and acct_ShowModeFields.
constexpr int kFirstModeFields[] = {0, 1, 2};
constexpr int kSecondModeFields[] = {3, 4};
constexpr int kUserName = 1343;
constexpr int kAccountNumber = 3531;
constexpr int kThirdText = 3523;
constexpr int kCodeLabel = 3530;
constexpr int kCodeText = 3532;

// Control and help id pairs, zero-terminated, for the help viewers.
constexpr DWORD kHelpPairs[] = {3552, 42710, 3553, 42720, 1299, 40080, 1343, 40080, 1300, 40090, 1347, 40090,
                                3522, 42530, 3523, 42530, 3529, 42580, 3531, 42580, 3530, 42590, 3532, 42590,
                                1092, 1520,  1091, 1530,  1090, 1540,  1341, 7777,  0,    0};

// The commands of the HTML Help viewer for WinHelp's.
constexpr struct {
  // acct_ShowHelp looks a command up by this value when the help file is a .chm; a command without
  // a row here shows no help.
  UINT winHelp;
  UINT htmlHelp;
} kHtmlCommands[] = {{HELP_CONTEXT, 15}, {HELP_CONTEXTMENU, 16}, {HELP_WM_HELP, 17}};

// Clears a copy of an account text before its memory is given back.
void local_Wipe(void* bytes, size_t n) {
  // Writing through a volatile pointer keeps the compiler from dropping the writes as dead stores
  // just before the memory is given back.
  volatile BYTE* p = static_cast<volatile BYTE*>(bytes);
  while (n--) *p++ = 0;
}

// Pointer subtraction works only for a pointer into AcctFieldTable itself; a copy of a row would
// give a meaningless index.
int local_Index(const AcctField* field) { return static_cast<int>(field - AcctFieldTable); }

LONG local_Number(AcctDialogRecord* record, DDMID id) {
  LONG value = 0;
  // A setting that cannot be read counts as 0, so callers treat it as switched off or as the first
  // mode.
  if (!docev_ReadNumber(record->devmode, record->printerData, id, &value)) return 0;
  return value;
}

// Narrows the setting to exactly 0 or 1: any value but 1, and an unreadable one, means mode 0.
// Callers can therefore compare with 0 and 1 and need no third case.
LONG local_InputMode(AcctDialogRecord* record) { return local_Number(record, ACCT_INPUT_MODE) == 1 ? 1 : 0; }

// The setting's text as it is stored (a pointer into the buffers; "" when
// it cannot be read).
const WCHAR* local_StoredText(AcctDialogRecord* record, DDMID id) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue value{};
  // The type is checked before value.text is used, since the value is a text pointer only for a
  // setting of the string type.
  if (fmap_GetValue(id, record->devmode, record->printerData, &type, &size, &value) != 0 || type != CMN_TYPE_WSTR ||
      !value.text)
    return u"";
  return value.text;
}

// The text the field shows for its setting: the stored text, decoded for a
// protected field, into out (ACCT_TEXT_CHARS).
void local_ShownText(AcctDialogRecord* record, const AcctField* field, WCHAR* out) {
  // Set first, so that a failed decoding leaves an empty text in out rather than whatever the
  // caller's buffer held.
  out[0] = 0;
  const WCHAR* stored = local_StoredText(record, field->setting);
  WCHAR* decoded = nullptr;
  if ((field->flags & ACCT_FLAG_PROTECTED) && stored[0]) {
    // Mode 2 decodes and mode 1, used in local_Store, encodes. An empty stored text skips this,
    // just as local_Store leaves an empty text unencoded.
    if (!cmn_EncodeDecodeString64(2, stored, &decoded)) return;
    stored = decoded;
  }
  // One character is kept back for the terminator; a longer text is cut.
  const int n = cmn_WideLengthMax(stored, ACCT_TEXT_CHARS - 1);
  std::memcpy(out, stored, static_cast<size_t>(n) * sizeof(WCHAR));
  out[n] = 0;
  // Only the decoded copy belongs to this function. The stored text is a pointer into the record's
  // buffers and must not be freed.
  if (decoded) {
    local_Wipe(decoded, static_cast<SIZE_T>(n) * sizeof(WCHAR));
    cmn_SafeGlobalFree(decoded);
  }
}

// Sets a control's text without the dialog reacting to its own change.
void local_SetText(AcctDialogRecord* record, HWND window, int control, const WCHAR* text) {
  // SetDlgItemTextW sends EN_CHANGE before it returns, and acct_OnEditNotify ignores notifications
  // while quiet is not 0. Without this, a text set by the dialog would be taken as typed and
  // become pending. It is a count, so nested uses each lift only their own.
  ++record->quiet;
  SetDlgItemTextW(window, control, text);
  const LRESULT end = static_cast<LRESULT>(cmn_WideLengthMax(text, ACCT_TEXT_CHARS));
  // Equal start and end place the caret behind the text without selecting it, so that typing goes
  // on at the end after the text was replaced.
  SendDlgItemMessageW(window, control, EM_SETSEL, static_cast<WPARAM>(end), end);
  --record->quiet;
}

// The control's text into out (chars); its length in characters, or chars
// when it is longer than out can hold.
int local_ReadControl(HWND window, int control, WCHAR* out, int chars) {
  out[0] = 0;
  const int length = GetWindowTextLengthW(GetDlgItem(window, control));
  // A longer text is reported instead of being cut by GetDlgItemTextW. Callers refuse it because
  // the returned count exceeds the field's limit, which holds only while ACCT_TEXT_CHARS is
  // greater than the limit of each row. out stays empty in this case.
  if (length >= chars) return chars;
  GetDlgItemTextW(window, control, out, chars);
  return cmn_WideLengthMax(out, chars - 1);
}

// Stores text in the field's setting (protected when flagged).
bool local_Store(AcctDialogRecord* record, const AcctField* field, const WCHAR* text) {
  WCHAR* encoded = nullptr;
  if ((field->flags & ACCT_FLAG_PROTECTED) && text[0]) {
    if (!cmn_EncodeDecodeString64(1, text, &encoded)) return false;
    // text now points into encoded, which therefore must not be freed until fmap_SetTyped has
    // returned.
    text = encoded;
  }
  const bool stored = fmap_SetTyped(record->devmode, record->printerData, field->setting, CMN_TYPE_WSTR, text) == 0;
  cmn_SafeGlobalFree(encoded);
  return stored;
}

void local_DropPending(AcctDialogRecord* record, int index) {
  local_Wipe(record->pending[index], sizeof record->pending[index]);
  record->hasPending[index] = FALSE;
}

// The field's current text: the pending one, else the shown stored one.
void local_CurrentText(AcctDialogRecord* record, const AcctField* field, WCHAR* out) {
  const int index = local_Index(field);
  if (record->hasPending[index]) {
    // The whole pending array is copied, terminator included, so out must have room for
    // ACCT_TEXT_CHARS characters.
    std::memcpy(out, record->pending[index], sizeof record->pending[index]);
    return;
  }
  local_ShownText(record, field, out);
}

void local_EnableControl(HWND window, int control, bool enabled) {
  EnableWindow(GetDlgItem(window, control), enabled ? TRUE : FALSE);
}

// OK: the selected mode's pending texts stored first (a refusal keeps the
// dialog open), the other mode's texts back at their defaults.
void local_OnOk(AcctDialogRecord* record, HWND window) {
  // Read once, before any text is stored, so that the loop and the final reset work with the same
  // mode.
  const LONG mode = local_InputMode(record);
  for (int i = 0; i < ACCT_FIELD_COUNT; ++i) {
    // True when the row's group matches the mode. In mode 0, row 1 gives true == true and is
    // selected, while row 3 gives false == true and is not; in mode 1, row 3 gives false == false
    // and is selected.
    const bool selected = (i < 3) == (mode == 0);
    if (!selected) {
      // A pending text of the hidden mode is dropped without a check, so it cannot keep the dialog
      // from closing.
      local_DropPending(record, i);
      continue;
    }
    // On a refusal acct_StoreEditText has already shown its message and set the focus. Returning
    // here leaves the dialog open, with the rows handled earlier in the loop already stored.
    if (record->hasPending[i] && !acct_StoreEditText(record, window, &AcctFieldTable[i])) return;
  }
  // Done only when every selected text has been accepted, so a refusal leaves the other mode's
  // settings as they were. In mode 0 the argument is 1, which resets rows 3 and 4.
  acct_ResetFields(record, mode == 0 ? 1 : 0);
  EndDialog(window, TRUE);
}

void local_OnCancel(AcctDialogRecord* record, HWND window) {
  ui_MessageBox(window, static_cast<LONG>(UI_STR_CAPTION), nullptr, MB_ICONWARNING, 5192, nullptr);
  // Pending texts are wiped unchecked. The dialog then ends with FALSE, where local_OnOk ends it
  // with TRUE.
  for (int i = 0; i < ACCT_FIELD_COUNT; ++i) local_DropPending(record, i);
  EndDialog(window, FALSE);
}

void local_OnModeRadio(AcctDialogRecord* record, HWND window, LONG mode) {
  // The mode must be written first: acct_UpdateOkButton reads it back from the setting, and with
  // the old mode it would ignore the control it is given here.
  docev_WriteNumber(record->devmode, record->printerData, ACCT_INPUT_MODE, mode);
  acct_ShowModeFields(window, mode);
  acct_UpdateOkButton(record, window, mode == 0 ? kUserName : kAccountNumber);
}

BOOL local_OnInitDialog(HWND window, AcctDialogRecord* record) {
  // Stored before any control is touched, because acct_DialogProc fetches the record from here for
  // each later message and answers FALSE while it is null.
  SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
  if (!record) return TRUE;
  const LONG keep = local_Number(record, record->faxVariant ? ACCT_KEEP_FAX : ACCT_KEEP);
  // When texts are not to be kept, all fields and the mode go back to their defaults. This has to
  // precede the loading below, or the controls would show the old texts.
  if (keep == 0) acct_ResetFields(record, 2);
  // Masking comes before the texts are loaded, so that a hidden text does not appear in clear
  // first.
  acct_SetPasswordChar(record, window);
  acct_InitModeRadios(record, window);
  for (const AcctField& field : AcctFieldTable) acct_LoadEditText(record, window, &field);
  // Read only after acct_InitModeRadios, which writes mode 0 into the setting when the mode is
  // locked.
  const LONG mode = local_InputMode(record);
  acct_ShowModeFields(window, mode);
  acct_UpdateOkButton(record, window, mode == 0 ? kUserName : kAccountNumber);
  return TRUE;
}

BOOL local_OnCommand(AcctDialogRecord* record, HWND window, WPARAM wParam) {
  const int control = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  switch (control) {
    case IDOK:
    case ACCT_OK: local_OnOk(record, window); return TRUE;
    case IDCANCEL:
    case ACCT_CANCEL: local_OnCancel(record, window); return TRUE;
    case ACCT_HELP: acct_ShowHelp(record, window, HELP_CONTEXT, ACCT_HELP_CONTEXT); return TRUE;
    case ACCT_RADIO_FIRST:
    case ACCT_RADIO_SECOND:
      // Only a click changes the mode; other notifications of the radio buttons are taken as
      // handled and do nothing.
      if (code == BN_CLICKED) local_OnModeRadio(record, window, control == ACCT_RADIO_FIRST ? 0 : 1);
      return TRUE;
    default: return acct_OnEditNotify(record, window, control, code);
  }
}

}  // namespace

const AcctField* acct_FindField(int control) {
  // A null answer is the normal case for controls that are not account fields; acct_OnEditNotify
  // uses it to leave their notifications alone.
  for (const AcctField& field : AcctFieldTable)
    if (field.control == control) return &field;
  return nullptr;
}

BOOL acct_SetPasswordChar(AcctDialogRecord* record, HWND window) {
  if (!record || !window) return FALSE;
  // In the fax variant the third text has a hide setting of its own and the other two share one.
  // Otherwise all three follow ACCT_HIDE.
  const DDMID third = record->faxVariant ? ACCT_HIDE_FAX_THIRD : ACCT_HIDE;
  const DDMID others = record->faxVariant ? ACCT_HIDE_FAX : ACCT_HIDE;
  const struct {
    int control;
    DDMID hide;
  } rows[] = {{kThirdText, third}, {kUserName, others}, {kAccountNumber, others}};
  for (const auto& row : rows)
    if (local_Number(record, row.hide) != 0) SendDlgItemMessageW(window, row.control, EM_SETPASSWORDCHAR, u'*', 0);
  return TRUE;
}

// which selects the group: 0 resets the first mode's fields, 1 the second's, and 2 both groups and
// the input mode itself. A reset that fails does not stop the others; it only turns the answer to
// FALSE.
BOOL acct_ResetFields(AcctDialogRecord* record, int which) {
  if (!record) return FALSE;
  BOOL ok = TRUE;
  auto reset = [&](DDMID id) {
    if (!ddm_ResetToDefault(record->session, record->devmode, id, record->printerData)) ok = FALSE;
  };
  if (which == 0 || which == 2)
    for (int i : kFirstModeFields) reset(AcctFieldTable[i].setting);
  if (which == 1 || which == 2)
    for (int i : kSecondModeFields) reset(AcctFieldTable[i].setting);
  if (which == 2) reset(ACCT_INPUT_MODE);
  return ok;
}

BOOL acct_InitModeRadios(AcctDialogRecord* record, HWND window) {
  if (!record || !window) return FALSE;
  if (record->modeLocked) {
    // The setting is forced to 0 as well as the button, since the other functions take the mode
    // from the setting and not from the radio buttons.
    docev_WriteNumber(record->devmode, record->printerData, ACCT_INPUT_MODE, 0);
    CheckRadioButton(window, ACCT_RADIO_FIRST, ACCT_RADIO_SECOND, ACCT_RADIO_FIRST);
    local_EnableControl(window, ACCT_RADIO_FIRST, false);
    local_EnableControl(window, ACCT_RADIO_SECOND, false);
    return TRUE;
  }
  const int checked = local_InputMode(record) == 1 ? ACCT_RADIO_SECOND : ACCT_RADIO_FIRST;
  CheckRadioButton(window, ACCT_RADIO_FIRST, ACCT_RADIO_SECOND, checked);
  return TRUE;
}

// Shows the stored text and ignores a pending one. The text is set quietly, so loading neither
// creates nor changes a pending text.
BOOL acct_LoadEditText(AcctDialogRecord* record, HWND window, const AcctField* field) {
  if (!record || !window || !field) return FALSE;
  WCHAR shown[ACCT_TEXT_CHARS];
  local_ShownText(record, field, shown);
  local_SetText(record, window, field->control, shown);
  local_Wipe(shown, sizeof shown);
  return TRUE;
}

BOOL acct_ShowModeFields(HWND window, LONG mode) {
  if (!window) return FALSE;
  for (int i = 0; i < ACCT_FIELD_COUNT; ++i) {
    const bool shown = (i < 3) == (mode == 0);
    // A label is shown and hidden together with its field, so no caption is left behind for the
    // other mode.
    for (int control : {AcctFieldTable[i].label, AcctFieldTable[i].control})
      ShowWindow(GetDlgItem(window, control), shown ? SW_SHOW : SW_HIDE);
  }
  return TRUE;
}

BOOL acct_GetLengthLimits(AcctDialogRecord* record, const AcctField* field, LONG* minimum, LONG* maximum) {
  if (!field || !minimum || !maximum) return FALSE;
  *minimum = 0;
  *maximum = field->limit;
  // The outputs already hold the fallback range, 0 to the field's limit. A FALSE answer therefore
  // still leaves usable bounds, and the callers here go on without testing it.
  if (!record || !record->session) return FALSE;
  // Both values are collected here and copied out only when both were read, so a minimum from the
  // model is not paired with the fallback maximum.
  LONG values[2] = {0, 0};
  // Option value 1 is the minimum and 2 the maximum; n - 1 gives the place in the array.
  for (DWORD n = 1; n <= 2; ++n) {
    WCHAR* text = nullptr;
    void* value = nullptr;
    WORD type = 0;
    if (ddd_GetOptionValue(&record->session->main, &record->session->linked, field->setting, n, &text, &value,
                           &type) != DDD_OK)
      return FALSE;
    values[n - 1] = static_cast<LONG>(val_GetUInt(type, value));
    ddd_FreeMemory(text);
    ddd_FreeMemory(value);
  }
  *minimum = values[0];
  *maximum = values[1];
  return TRUE;
}

// OK is available only while the selected mode's leading field, user name or account number, holds
// some text. For any other control this changes nothing and answers TRUE.
BOOL acct_UpdateOkButton(AcctDialogRecord* record, HWND window, int control) {
  if (!record || !window) return FALSE;
  const LONG mode = local_InputMode(record);
  if ((mode == 0 && control != kUserName) || (mode == 1 && control != kAccountNumber)) return TRUE;
  WCHAR text[ACCT_TEXT_CHARS];
  // The pending text comes before the stored one, so the button follows each typed character and
  // not only what has been accepted. acct_FindField cannot fail here, as the test above lets
  // through only two ids that both have rows.
  local_CurrentText(record, acct_FindField(control), text);
  const bool filled = text[0] != 0;
  local_EnableControl(window, ACCT_OK, filled);
  // In mode 1 the code field and its label depend on the account number and are enabled and
  // disabled with OK.
  if (mode == 1) {
    local_EnableControl(window, kCodeLabel, filled);
    local_EnableControl(window, kCodeText, filled);
  }
  return TRUE;
}

int acct_ShowLengthMessage(AcctDialogRecord* record, HWND window, const AcctField* field) {
  if (!record || !field) return 0;
  LONG minimum = 0;
  LONG maximum = 0;
  acct_GetLengthLimits(record, field, &minimum, &maximum);
  WCHAR* name = nullptr;
  if (record->session)
    ddd_GetItemText(&record->session->main, &record->session->linked, field->setting, nullptr, &name);
  const WCHAR* shownName = name ? name : u"";
  WCHAR* text = nullptr;
  // The arguments differ per message and must match the placeholders of its format string. Message
  // 425 takes the maximum twice and then half of it, 16 for a maximum of 32; message 738 gets a
  // fixed 1 as its lower bound, whatever the model's minimum is.
  switch (field->messageId) {
    case 425:
      ui_LoadFormatString(nullptr, &text, 0, field->messageId, shownName, minimum, maximum, maximum, maximum / 2);
      break;
    case 738: ui_LoadFormatString(nullptr, &text, 0, field->messageId, shownName, 1, maximum); break;
    case 737: ui_LoadFormatString(nullptr, &text, 0, field->messageId, shownName, minimum); break;
    default: ui_LoadFormatString(nullptr, &text, 0, field->messageId, shownName, minimum, maximum); break;
  }
  ddd_FreeMemory(name);
  // When the text could not be built no box is shown and the answer is 0.
  const int answer = text ? ui_MessageBox(window, static_cast<LONG>(UI_STR_CAPTION), nullptr, MB_ICONWARNING, UI_NONE,
                                          text)
                          : 0;
  cmn_SafeGlobalFree(text);
  return answer;
}

// Checks the text in the control and stores it, or shows the length message and puts the stored
// text back. Whatever the outcome, no pending text remains. It runs when a field with a pending
// text is left and again on OK for what is still pending.
BOOL acct_StoreEditText(AcctDialogRecord* record, HWND window, const AcctField* field) {
  if (!record || !window || !field) return FALSE;
  const int index = local_Index(field);
  WCHAR text[ACCT_TEXT_CHARS];
  const int chars = local_ReadControl(window, field->control, text, ACCT_TEXT_CHARS);
  bool accepted = false;
  // This first test counts characters, against the table's limit, and also catches a text too long
  // for the buffer. The model's limits are tested below in bytes.
  if (chars <= field->limit) {
    char* ansi = ui_WideToMultiByte(text);
    if (ansi) {
      // Lengths are compared in bytes of the converted text, where a double-byte character counts
      // 2: with a maximum of 32, 20 such characters pass the test on characters but make 40 bytes
      // and are refused.
      const LONG bytes = static_cast<LONG>(std::strlen(ansi));
      LONG minimum = 0;
      LONG maximum = 0;
      acct_GetLengthLimits(record, field, &minimum, &maximum);
      // A field with this flag may be cleared even when the model's minimum is above 0.
      const bool empty = bytes == 0 && (field->flags & ACCT_FLAG_EMPTY);
      accepted = ui_ValidateInputText(ansi, field->singleRanges, field->doubleRanges, nullptr, nullptr,
                                      field->flags, 0) &&
                 (empty || (bytes >= minimum && bytes <= maximum));
      local_Wipe(ansi, static_cast<SIZE_T>(bytes));
      GlobalFree(ansi);
    }
  }
  // A text that passes the checks but cannot be stored is treated like a refused one, message
  // included.
  if (accepted) accepted = local_Store(record, field, text);
  local_Wipe(text, sizeof text);
  local_DropPending(record, index);
  if (accepted) return TRUE;
  // The message box and SetFocus move the focus, and the EN_KILLFOCUS this causes would start
  // another check while this one is still running. While quiet is raised, acct_OnEditNotify
  // ignores it.
  ++record->quiet;
  acct_ShowLengthMessage(record, window, field);
  SetFocus(GetDlgItem(window, field->control));
  --record->quiet;
  // The pending text is gone by now, so the control must be brought back in line with the setting;
  // otherwise it would go on showing the refused text.
  acct_LoadEditText(record, window, field);
  return FALSE;
}

// Runs on each change while the user types, so it tests only the upper bounds: a text below the
// minimum may still be growing. The minimum and the character classes wait for acct_StoreEditText.
BOOL acct_CheckEditText(AcctDialogRecord* record, HWND window, const AcctField* field) {
  if (!record || !window || !field) return FALSE;
  const int index = local_Index(field);
  WCHAR text[ACCT_TEXT_CHARS];
  const int chars = local_ReadControl(window, field->control, text, ACCT_TEXT_CHARS);
  LONG minimum = 0;
  LONG maximum = 0;
  acct_GetLengthLimits(record, field, &minimum, &maximum);
  bool fits = chars <= field->limit;
  if (fits) {
    const LONG bytes = ui_GetMultiByteLength(text);
    fits = bytes <= maximum;
  }
  if (fits) {
    // Only a text that fits gets here, so the pending slot holds the last one that did and can
    // serve to undo a change that goes too far.
    std::memcpy(record->pending[index], text, sizeof text);
    record->hasPending[index] = TRUE;
    local_Wipe(text, sizeof text);
    return TRUE;
  }
  local_Wipe(text, sizeof text);
  // The control goes back to the last text that fitted, or to the stored one if nothing was typed
  // before. In a field with a limit of 12, a 13th character is taken out again by restoring the 12
  // that are pending.
  if (record->hasPending[index]) {
    local_SetText(record, window, field->control, record->pending[index]);
  } else {
    acct_LoadEditText(record, window, field);
  }
  return FALSE;
}

// Connects the edit controls to the two checks: a change updates the pending text, and leaving the
// field stores it. FALSE means the notification was not for an account field or was ignored.
BOOL acct_OnEditNotify(AcctDialogRecord* record, HWND window, int control, UINT code) {
  const AcctField* field = acct_FindField(control);
  if (!record || !field || record->quiet) return FALSE;
  if (code == EN_KILLFOCUS) {
    // A field left without typing keeps its stored text.
    if (record->hasPending[local_Index(field)]) acct_StoreEditText(record, window, field);
  } else if (code == EN_CHANGE) {
    acct_CheckEditText(record, window, field);
  } else {
    return FALSE;
  }
  // Comes after the check or the storing, since either may have put an earlier text back, and the
  // button has to reflect the text that resulted.
  if (control == kUserName || control == kAccountNumber) acct_UpdateOkButton(record, window, control);
  return TRUE;
}

BOOL acct_ShowHelp(AcctDialogRecord* record, HWND window, UINT command, ULONG_PTR data) {
  const WCHAR* path = record ? ui_GetHelpFilePath(record->helpState) : nullptr;
  if (!path || !path[0]) return FALSE;
  const std::u16string_view file(path);
  const size_t dot = file.rfind(u'.');
  // The last dot counts, so "a.b.chm" gives ".chm". The comparison below is exact, in lower case;
  // a name without a dot gives an empty extension and ends in FALSE.
  const std::u16string_view extension = dot == std::u16string_view::npos ? std::u16string_view() : file.substr(dot);
  if (extension == u".hlp") return WinHelpW(window, path, command, data);
  if (extension != u".chm") return FALSE;
  for (const auto& row : kHtmlCommands) {
    if (row.winHelp != command) continue;
    // The WinHelp command is replaced by its counterpart from the table while data is passed on
    // unchanged. TRUE says that a matching command was found and handed over, not that a topic was
    // displayed.
    ui_RunHelpThread(window, path, row.htmlHelp, data);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK acct_DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled ahead of the lookup below, because the record arrives with this message in lParam and
  // is not yet stored in the window.
  if (message == WM_INITDIALOG) return local_OnInitDialog(window, reinterpret_cast<AcctDialogRecord*>(lParam));
  auto* record = reinterpret_cast<AcctDialogRecord*>(GetWindowLongPtrW(window, DWLP_USER));
  if (!record) return FALSE;
  switch (message) {
    case WM_COMMAND: return local_OnCommand(record, window, wParam);
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      // The help goes to the control the user asked about and not to the dialog, so that its id
      // can be looked up in the pairs.
      if (info) acct_ShowHelp(record, static_cast<HWND>(info->hItemHandle), HELP_WM_HELP,
                              reinterpret_cast<ULONG_PTR>(kHelpPairs));
      return TRUE;
    }
    case WM_CONTEXTMENU:
      // For this message wParam holds the window that was right-clicked, which plays the same part
      // as hItemHandle above.
      acct_ShowHelp(record, reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpPairs));
      return TRUE;
    default: return FALSE;
  }
}
