// The job-kind detail dialogs (templates 533, 3340, 3377 and 3400): the
// user text, the codes, the box number, the start time and the two fields
// every dialog shares. Each text field takes its length and character
// rules by the driver's features and the job kind; the times show two
// digits and their up-downs wrap around.
#include <cstdio>
#include <string>

#include "common/ddm-types.h"
#include "common/defaults.h"
#include "page-entries.h"
#include "page-helpers.h"
#include "pages-doc.h"
#include "ctl-lists.h"
#include "ui-utils.h"
#include "platform/thread-value.h"

namespace {

// Runs the four job-kind detail dialogs, each a table of control records whose handlers do their
// own checks around the default handling. Edits whose limits depend on driver features or the job
// kind first pick a row from one shared table, then pass its parameters to the default, so
// setting, length and character rules change together. Bad input brings a warning and keeps the
// user in the dialog, while cancelling with the required field empty sets the job kind back to 0.
// Two per-thread flags keep message boxes and up-down steps from setting off the focus-loss
// handling again.
constexpr DDMID kJobKindId = 334;
constexpr DDMID kUserTextId = 5129;
constexpr DDMID kPlainCodeId = 5130;
constexpr DDMID kEncodedCodeId = 5159;
constexpr DDMID kBoxId = 435;
constexpr DDMID kHoursId = 451;
constexpr DDMID kMinutesId = 452;
constexpr DWORD kWideFeature = 2;
constexpr DWORD kLongCodeFeature = 0x40000000;

constexpr LONG kUserTextEdit = 1549;
constexpr LONG kCodeEdit = 1550;
constexpr LONG kSecondCodeEdit = 1558;
constexpr LONG kSharedTextEdit = 1552;
constexpr LONG kBoxEdit = 1557;
constexpr LONG kHoursEdit = 3371;
constexpr LONG kMinutesEdit = 3374;

constexpr UINT kStrJobKindDetail = 702;
constexpr UINT kStrJobKindChanged = 711;
constexpr UINT kStrEmptyLine = 706;
constexpr UINT kStrNone = 306;
constexpr UINT kStrEmptyText = 701;
constexpr UINT kStrTooShort = 737;
constexpr UINT kStrBoxRange = 446;
constexpr LONG kBoxMin = 1;
constexpr LONG kBoxMax = 500;
// Buffer size for the emptiness test only; what the user may type is limited by the chosen row, 24
// or 8 characters.
constexpr int kUserTextChars = 24;
constexpr int kCodeReadChars = 128;

// Character classes: printable, wide and kana single bytes; double bytes
// or none; digits.
constexpr LONG kTextSingle[] = {9235, 9220, 9221, 0};
constexpr LONG kTextDouble[] = {9222, 0};
constexpr LONG kNoDouble[] = {9233, 0};
constexpr LONG kDigits[] = {9219, 0};

constexpr EditCharRules kWideText425 = {kTextSingle, kTextDouble, nullptr, nullptr, 425};
constexpr EditCharRules kNarrowText445 = {kTextSingle, kNoDouble, nullptr, nullptr, 445};
constexpr EditCharRules kCodeDigits = {kDigits, kNoDouble, nullptr, nullptr, UI_NONE};
constexpr EditCharRules kSecondDigits = {kDigits, kNoDouble, nullptr, nullptr, 737};
constexpr EditCharRules kSharedKind3 = {kTextSingle, kTextDouble, nullptr, nullptr, 4723};
constexpr EditCharRules kBoxDigits = {kDigits, kNoDouble, nullptr, nullptr, 4726};

constexpr BYTE kAllEvents = 0xFF;
constexpr NumberFormat kWhole = {0, 0};

}  // namespace

// Each row ties a control and a condition to the setting it edits and the edit parameters. For
// example, code edit 1550 uses setting 5159 with 12 digits when the long-code feature is present,
// else setting 5130 with 4. A pair of control and condition occurs once; a condition that
// local_ChooseRow can ask for needs its row here, or the field gets no parameters.
const JobKindEditRow JobKindEditTable[9] = {
    {kUserTextEdit, JK_WHEN_FEATURE, kUserTextId, {0x0302, 24, &kWideText425, nullptr, kAllEvents}},
    {kUserTextEdit, JK_WHEN_OTHER, kUserTextId, {0x0302, 8, &kNarrowText445, nullptr, kAllEvents}},
    {kCodeEdit, JK_WHEN_FEATURE, kEncodedCodeId, {0x2602, 12, &kCodeDigits, nullptr, kAllEvents}},
    {kCodeEdit, JK_WHEN_OTHER, kPlainCodeId, {0x0602, 4, &kCodeDigits, nullptr, kAllEvents}},
    {kSecondCodeEdit, JK_WHEN_FEATURE_ONLY, 1858, {0x2302, 20, &kSecondDigits, nullptr, 0x35}},
    {kSecondCodeEdit, JK_WHEN_OTHER_OR_NONE, 436, {0x0302, 4, &kSecondDigits, nullptr, 0x35}},
    {kSharedTextEdit, JK_WHEN_KIND3, 1831, {0x0102, 24, &kSharedKind3, nullptr, 0x11}},
    {kSharedTextEdit, JK_WHEN_FEATURE, 1831, {0x0202, 24, &kWideText425, nullptr, kAllEvents}},
    {kSharedTextEdit, JK_WHEN_OTHER, 1831, {0x0202, 12, &kNarrowText445, nullptr, kAllEvents}},
};

namespace {

// Linear search by control and condition. The result points into the constant table, so callers
// may keep it and must not free it.
const JobKindEditRow* local_Row(LONG controlId, WORD condition) {
  for (const JobKindEditRow& row : JobKindEditTable)
    if (row.controlId == controlId && row.condition == condition) return &row;
  return nullptr;
}

// The row a field takes now; null without a window or the values it needs.
const JobKindEditRow* local_ChooseRow(const ControlContext* context, LONG controlId) {
  HWND page = ctx_GetWindow(context);
  if (!page) return nullptr;
  // The state may be null. Edits 1549, 1550 and 1552 then take their feature row, while 1558 takes
  // its other row, because its test requires a state.
  const UiState* state = ui_GetUiState(page);
  switch (controlId) {
    case kUserTextEdit:
      return local_Row(controlId, !state || ui_HasFeature(state, kWideFeature) ? JK_WHEN_FEATURE : JK_WHEN_OTHER);
    case kCodeEdit:
      return local_Row(controlId, !state || ui_HasFeature(state, kLongCodeFeature) ? JK_WHEN_FEATURE : JK_WHEN_OTHER);
    case kSecondCodeEdit:
      return local_Row(controlId, state && ui_HasFeature(state, kLongCodeFeature) ? JK_WHEN_FEATURE_ONLY
                                                                                  : JK_WHEN_OTHER_OR_NONE);
    case kSharedTextEdit: {
      LONG kind = 0;
      // The shared text depends on the job kind before any feature, so an unreadable kind gives no
      // row at all instead of a guess between the three.
      if (!pg_ReadNumber(context, kJobKindId, &kind)) return nullptr;
      if (kind == 3) return local_Row(controlId, JK_WHEN_KIND3);
      return local_Row(controlId, !state || ui_HasFeature(state, kWideFeature) ? JK_WHEN_FEATURE : JK_WHEN_OTHER);
    }
    default:
      return nullptr;
  }
}

// The chosen row applied at activation and refresh: the DDMID the control
// shows and the edit's limit. Runs the default with the chosen parameters.
LONG local_ChosenDefault(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record) {
  // The row is chosen anew for each message, so a change of job kind takes effect without any
  // cached state to update.
  const JobKindEditRow* row = local_ChooseRow(context, record->controlId);
  if (row && ctl_IsRefreshMessage(message, lParam)) {
    HWND page = ctx_GetWindow(context);
    LONG index = 0;
    // Only records with several ids need this. Edit 1550 lists 5130 and 5159, and the default must
    // be pointed at the one the row names before it runs, or it would work on the other setting.
    if (record->idCount > 1 && ctl_FindSettingIndex(record, row->id, &index))
      ui_SetCurrentSettingIndex(page, record, index);
    // The limit holds for typing only; text set by the program can still be longer, which is why
    // the checks read the edit's real text.
    SendDlgItemMessageW(page, record->controlId, EM_LIMITTEXT, row->params.maxLength, 0);
  }
  return pg_CallDefault(context, message, wParam, lParam, record, row ? &row->params : nullptr);
}

// The control id is compared as well, so that another edit losing the focus does not start this
// field's check.
bool local_IsEditKillFocus(UINT message, WPARAM wParam, const ControlRecord* record) {
  return message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && LOWORD(wParam) == record->controlId;
}

// PSN_RESET is what a property sheet sends to its pages when the user cancels.
bool local_IsReset(UINT message, LPARAM lParam) {
  return message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_RESET;
}

// Looks in the context's list first, then in the sheet's. A missing list, an empty list or a null
// text all give "", so the result can go straight into a format string.
const WCHAR* local_FirstOptionText(const ControlContext* context, DDMID id) {
  OptionList* list = ui_GetOptionList(context, id);
  if (!list) list = ui_FindSheetOptionList(ctx_GetWindow(context), id);
  return list && list->count > 0 && list->items[0].text ? list->items[0].text : u"";
}

// The job-kind warning of a cancelled dialog without its required text;
// the job kind goes back to 0.
void local_JobKindWarning(ControlContext* context) {
  WCHAR* detail = nullptr;
  // The message is built in two steps: the setting's name and first option form the detail, which
  // then fills the outer text. Both buffers come from ui_LoadFormatString and are released here,
  // the inner one last because the outer call reads it.
  if (ui_LoadFormatString(nullptr, &detail, 0, kStrJobKindDetail, pg_SettingName(context, kJobKindId),
                          local_FirstOptionText(context, kJobKindId))) {
    WCHAR* text = nullptr;
    if (ui_LoadFormatString(nullptr, &text, 0, kStrJobKindChanged, detail)) {
      pg_ShowBox(context, MB_OK | MB_ICONWARNING, text);
      GlobalFree(text);
    }
    GlobalFree(detail);
  }
  // This stands outside the string handling, so the job kind is reset even when a text could not
  // be loaded and no box appeared. The size of 2 bytes matches the WORD type.
  DdmValue zero{};
  ddm_SetValueChecked(kJobKindId, context->devmode, context->printerData, 2, CMN_TYPE_WORD, &zero);
}

void local_EmptyTextWarning(ControlContext* context) {
  // Zeroed first, so a failed load leaves an empty word in the line.
  WCHAR none[64] = {};
  LoadStringW(ui_GetResourceModule(), kStrNone, none, 64);
  WCHAR* line = nullptr;
  // Without this line no box is shown, but the caller still refuses the validation.
  if (!ui_LoadFormatString(nullptr, &line, 0, kStrEmptyLine, pg_SettingName(context, kUserTextId), none)) return;
  const WCHAR* current = nullptr;
  if (!ui_GetCurrentOptionText(context, kJobKindId, &current) || !current) current = u"";
  WCHAR* text = nullptr;
  if (ui_LoadFormatString(nullptr, &text, 0, kStrEmptyText, pg_SettingName(context, kJobKindId), current, line)) {
    pg_ShowBox(context, MB_OK | MB_ICONWARNING, text);
    GlobalFree(text);
  }
  GlobalFree(line);
}

// One message of a field at a time: set while its check shows a box.
ThreadValue<bool> g_fieldMessageShowing;
// Set while an up-down of the start time steps its edit.
ThreadValue<bool> g_timeStepping;

// Both start-time values below 10 shown with a leading zero.
void local_ShowTwoDigits(ControlContext* context) {
  HWND page = ctx_GetWindow(context);
  // Both edits are treated whichever one changed, so one call is enough after any step or refresh.
  const struct {
    DDMID id;
    LONG edit;
  } fields[] = {{kHoursId, kHoursEdit}, {kMinutesId, kMinutesEdit}};
  for (const auto& field : fields) {
    LONG value = 0;
    // A value of 7 becomes "07", while 12 is left as the default wrote it. Unreadable and negative
    // values are skipped.
    if (!pg_ReadNumber(context, field.id, &value) || value < 0 || value >= 10) continue;
    char narrow[8];
    snprintf(narrow, sizeof narrow, "0%d", static_cast<int>(value));
    WCHAR text[8] = {};
    // The characters are plain digits, so widening them one by one is enough; the zeroed array
    // supplies the terminator.
    for (int i = 0; narrow[i]; ++i) text[i] = static_cast<WCHAR>(narrow[i]);
    SetDlgItemTextW(page, field.edit, text);
  }
}

}  // namespace

// User text 1549 (533, 3340): an empty text refuses OK and, when the dialog
// is cancelled, takes the job kind back.
LONG jk_UserText(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                 const void* extra) {
  (void)extra;
  HWND page = ctx_GetWindow(context);
  // Taken before the default runs, so cancel and validation judge what the user left in the edit.
  const bool empty = page && pg_WindowTextEmpty(page, record->controlId, kUserTextChars);
  if (local_IsReset(message, lParam) && empty) local_JobKindWarning(context);
  if (message == WM_UI_VALIDATE && empty) {
    local_EmptyTextWarning(context);
    return 1;
  }
  LONG result = local_ChosenDefault(context, message, wParam, lParam, record);
  // The text is read again because the default may have filled the edit during the refresh; the
  // earlier answer can be out of date.
  if (ctl_IsRefreshMessage(message, lParam) && page && pg_WindowTextEmpty(page, record->controlId, kUserTextChars)) {
    const UiState* state = ui_GetUiState(page);
    DDMID code = state && ui_HasFeature(state, kLongCodeFeature) ? kEncodedCodeId : kPlainCodeId;
    // An empty user text must not leave a code behind. The lengths 12 and 4 repeat those of the
    // code rows in JobKindEditTable and have to change with them.
    pg_WriteText(context, code, u"", code == kEncodedCodeId ? 12 : 4);
  }
  return result;
}

// Code 1550 (533) and shared text 1552 (all four): their chosen parameters.
LONG jk_ChosenEdit(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                   const void* extra) {
  (void)extra;
  // The incoming extra is ignored: the row's parameters take its place, which is why the records
  // of these edits carry none.
  return local_ChosenDefault(context, message, wParam, lParam, record);
}

// Second code 1558 (3400): a text shorter than the required length keeps
// the focus in the field.
LONG jk_SecondCode(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                   const void* extra) {
  HWND page = ctx_GetWindow(context);
  HWND edit = page ? GetDlgItem(page, record->controlId) : nullptr;
  // A disabled field is not checked. The flag stops a second box when showing the first one, or
  // moving the focus back, causes another focus loss.
  if (local_IsEditKillFocus(message, wParam, record) && edit && IsWindowEnabled(edit) && !g_fieldMessageShowing.get()) {
    const JobKindEditRow* row = local_ChooseRow(context, record->controlId);
    WCHAR text[kCodeReadChars] = {};
    int length = GetWindowTextW(edit, text, kCodeReadChars);
    // Here the row's maximum is also the exact length: 20 with the long-code feature, 4 without
    // it. With 4, "123" is refused and "1234" passes; an empty field passes too, as the code is
    // optional at this point.
    if (row && length != 0 && static_cast<DWORD>(length) != row->params.maxLength) {
      g_fieldMessageShowing.get() = true;
      WCHAR* message737 = nullptr;
      if (ui_LoadFormatString(nullptr, &message737, 0, kStrTooShort,
                              pg_SettingName(context, row->id), static_cast<LONG>(row->params.maxLength))) {
        pg_ShowBox(context, MB_OK | MB_ICONWARNING, message737);
        GlobalFree(message737);
      }
      // The focus moves while the flag is still set, so the field that loses it does not put up a
      // box of its own.
      SetFocus(edit);
      g_fieldMessageShowing.get() = false;
      // Leaving here skips the default, so this message does not hand it the short code.
      return 0;
    }
  }
  (void)extra;
  return local_ChosenDefault(context, message, wParam, lParam, record);
}

// Box number 1557 (3400): empty, or a number from 1 to 500.
LONG jk_BoxNumber(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                  const void* extra) {
  HWND page = ctx_GetWindow(context);
  HWND edit = page ? GetDlgItem(page, record->controlId) : nullptr;
  // After the warning the cancel message still goes on to the default below.
  if (local_IsReset(message, lParam) && page && pg_WindowTextEmpty(page, record->controlId, kCodeReadChars))
    local_JobKindWarning(context);
  // The same check serves leaving the field and confirming the dialog, so a bad number is caught
  // even if the edit never lost the focus.
  if ((local_IsEditKillFocus(message, wParam, record) || message == WM_UI_VALIDATE) && edit && IsWindowEnabled(edit)) {
    WCHAR text[kCodeReadChars] = {};
    int length = GetWindowTextW(edit, text, kCodeReadChars);
    bool good = length == 0;
    if (!good) {
      char narrow[kCodeReadChars] = {};
      bool digits = true;
      // Every character is tested before its narrowed copy counts: a wide character could
      // otherwise turn into a digit when cut to one byte.
      for (int i = 0; i < length; ++i) {
        if (text[i] < u'0' || text[i] > u'9') digits = false;
        narrow[i] = static_cast<char>(text[i]);
      }
      LONG value = 0;
      // The length test bounds the number before parsing, so it cannot overflow. "500" passes,
      // "501" and "0" fail on the range, and "0500" fails on its length.
      good = digits && length <= 3 && ui_ParseDecimalA(narrow, &value) && value >= kBoxMin && value <= kBoxMax;
    }
    if (!good) {
      // While another field's box is up no second one appears, but the stored value and the focus
      // are still restored below.
      if (!g_fieldMessageShowing.get()) {
        g_fieldMessageShowing.get() = true;
        WCHAR* range = nullptr;
        if (ui_LoadFormatString(nullptr, &range, 0, kStrBoxRange, pg_SettingName(context, kBoxId), kBoxMin, kBoxMax)) {
          pg_ShowBox(context, MB_OK | MB_ICONWARNING, range);
          GlobalFree(range);
        }
        g_fieldMessageShowing.get() = false;
      }
      // The stored value comes back into the edit.
      LONG stored = 0;
      WCHAR shown[16] = {};
      SettingValue value{};
      if (ctx_GetSettingValue(context, kBoxId, &value)) {
        // A text setting goes back as it is; a number is turned into text first. If the setting
        // cannot be read, the edit keeps what the user typed.
        if (value.type == CMN_TYPE_WSTR) {
          SetWindowTextW(edit, value.value.text ? value.value.text : u"");
        } else {
          stored = val_GetInt(value.type, &value.value);
          val_ToText(CMN_TYPE_INT, &stored, shown);
          SetWindowTextW(edit, shown);
        }
      }
      SetFocus(edit);
      // The default is not reached, so it never sees the rejected text; for a validation the 1
      // refuses it, as in jk_UserText.
      return 1;
    }
  }
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}

// Start-time edits 3371 and 3374 (3377): two digits after the default.
LONG jk_TimeEdit(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                 const void* extra) {
  // The default has to run first, because it may write the number without its leading zero. During
  // an up-down step the focus-loss case is left out: jk_TimeSpin formats both edits itself when
  // the step is done.
  LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  if (ctl_IsRefreshMessage(message, lParam) || (local_IsEditKillFocus(message, wParam, record) && !g_timeStepping.get()))
    local_ShowTwoDigits(context);
  return result;
}

// Start-time up-downs 3372 and 3375: a step past either end wraps around.
LONG jk_TimeSpin(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                 const void* extra) {
  // Only a position message is a step; everything else goes to the default unchanged.
  if (message != WM_VSCROLL || LOWORD(wParam) != SB_THUMBPOSITION) {
    LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
    // At activation and refresh the up-down writes its plain position into
    // its edit after the edit's own handler ran: the two digits come back.
    if (ctl_IsRefreshMessage(message, lParam)) local_ShowTwoDigits(context);
    return result;
  }
  SettingValue* value = ui_GetCurrentValue(ctx_GetWindow(context), record);
  if (!value) return 0;
  // The value before the step, needed below to tell arriving at an end from pushing past it.
  LONG stored = val_GetInt(value->type, &value->value);
  LONG minimum = 0;
  LONG maximum = 0;
  HWND spin = reinterpret_cast<HWND>(lParam);
  // The scroll message normally carries the up-down's window; a null lParam is replaced by looking
  // the control up.
  if (!spin) spin = GetDlgItem(ctx_GetWindow(context), record->controlId);
  if (ui_GetControlRange(context, record, &minimum, &maximum)) {
    // The position travels in 16 bits and is read as signed, so 0xFFFF means -1.
    LONG position = static_cast<SHORT>(HIWORD(wParam));
    LONG wrapped = position;
    // The up-down stops at its ends, so a step past one shows as the end position while the stored
    // value is already there. With a range of 0 to 23, stored 0 and position 0 give 23, but stored
    // 1 and position 0 stay at 0. The maximum works the same way round.
    if (position == minimum && stored == minimum) {
      wrapped = maximum;
    } else if (position == maximum && stored == maximum) {
      wrapped = minimum;
    }
    if (wrapped != position) {
      // The control's own position has to follow the wrap, or the next step would start from the
      // old end.
      SendMessageW(spin, UDM_SETPOS32, 0, wrapped);
      // The default steps to the position the message carries.
      wParam = MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(wrapped));
    }
  }
  // The flag covers just the default call, in which the edit may be updated or lose the focus; the
  // formatting after it runs once for the whole step.
  g_timeStepping.get() = true;
  LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  g_timeStepping.get() = false;
  local_ShowTwoDigits(context);
  return result;
}

namespace {

constexpr DWORD kIdsUserText[] = {kUserTextId};
// A record's ids are the candidates among which local_ChosenDefault looks up the row's setting; an
// id used in the table but absent here could not be selected.
constexpr DWORD kIdsCode[] = {kPlainCodeId, kEncodedCodeId};
constexpr DWORD kIds335[] = {335};
constexpr DWORD kIds1831[] = {1831};
constexpr DWORD kIdsHours[] = {kHoursId};
constexpr DWORD kIdsMinutes[] = {kMinutesId};
constexpr DWORD kIdsBox[] = {kBoxId};
constexpr DWORD kIdsSecondCode[] = {436, 1858};

constexpr ListControlParams kPlainCombo = {LIST_ROWS_OPTIONS, 0, 0, 0, nullptr, {}, nullptr};
constexpr EditParams kTimeParams = {0x0021, 2, nullptr, &kWhole, kAllEvents};
// The limit of 3 characters agrees with the length test in jk_BoxNumber, and both follow from the
// maximum of 500.
constexpr EditParams kBoxParams = {0x0102, 3, &kBoxDigits, nullptr, 0x35};

// This and the next two records are copied into several dialogs' tables, so a change here reaches
// each dialog that uses them.
constexpr ControlRecord kComboRecord = {1553, 1, kIds335, CTL_COMBOBOX, nullptr, &kPlainCombo, 1547, 9210, nullptr};
constexpr ControlRecord kSharedRecord = {kSharedTextEdit, 1, kIds1831, CTL_EDIT, jk_ChosenEdit, nullptr, 1548, 9211,
                                         nullptr};
constexpr ControlRecord kUserRecord = {kUserTextEdit, 1, kIdsUserText, CTL_EDIT, jk_UserText, nullptr, 1545, 9209,
                                       nullptr};

constexpr ControlRecord kRecords533[] = {
    kUserRecord,
    {kCodeEdit, 2, kIdsCode, CTL_EDIT, jk_ChosenEdit, nullptr, 1546, 9142, nullptr},
    kComboRecord,
    kSharedRecord,
};
// There is no code edit here, yet jk_UserText still clears the code setting when the user text is
// empty at a refresh.
constexpr ControlRecord kRecords3340[] = {kUserRecord, kComboRecord, kSharedRecord};
// Each edit stands before its up-down and shares its setting; jk_TimeSpin counts on running after
// the edit's handler when a page is refreshed.
constexpr ControlRecord kRecords3377[] = {
    {kHoursEdit, 1, kIdsHours, CTL_EDIT, jk_TimeEdit, &kTimeParams, 3370, 9022, nullptr},
    {3372, 1, kIdsHours, CTL_SPIN, jk_TimeSpin, nullptr, UI_NONE, UI_NONE, nullptr},
    {kMinutesEdit, 1, kIdsMinutes, CTL_EDIT, jk_TimeEdit, &kTimeParams, 3373, 9023, nullptr},
    {3375, 1, kIdsMinutes, CTL_SPIN, jk_TimeSpin, nullptr, UI_NONE, UI_NONE, nullptr},
    kComboRecord,
    kSharedRecord,
};
// The second-code record has no parameters of its own, since they come from the chosen row; the
// box number has fixed ones.
constexpr ControlRecord kRecords3400[] = {
    {kBoxEdit, 1, kIdsBox, CTL_EDIT, jk_BoxNumber, &kBoxParams, 1551, 9070, nullptr},
    {kSecondCodeEdit, 2, kIdsSecondCode, CTL_EDIT, jk_SecondCode, nullptr, 1556, 9071, nullptr},
    kComboRecord,
    kSharedRecord,
};

// Pairs of control id and help topic. A label and its field share a topic, as 1545 and 1549 do,
// and the {0, 0} pair closes the table.
constexpr HelpPair kHelp533[] = {{1545, 90010}, {1549, 90010}, {1546, 90020}, {1550, 90020}, {1547, 90030},
                                 {1553, 90030}, {1548, 90060}, {1552, 90060}, {1554, 90070}, {1092, 1520},
                                 {1091, 1530},  {1090, 1540},  {1341, 7777},  {0, 0}};
constexpr HelpPair kHelp3340[] = {{1545, 90010}, {1549, 90010}, {1547, 90030}, {1553, 90030},
                                  {1548, 90060}, {1552, 90060}, {1554, 90070}, {1092, 1520},
                                  {1091, 1530},  {1090, 1540},  {1341, 7777},  {0, 0}};
constexpr HelpPair kHelp3377[] = {{3370, 90130}, {3371, 90130}, {3372, 90130}, {3373, 90140}, {3374, 90140},
                                  {3375, 90140}, {1547, 90030}, {1553, 90030}, {1548, 90060}, {1552, 90060},
                                  {1554, 90070}, {1092, 1520},  {1091, 1530},  {1090, 1540},  {1341, 7777},
                                  {0, 0}};
constexpr HelpPair kHelp3400[] = {{1547, 90030}, {1553, 90030}, {1548, 90060}, {1552, 90060}, {1554, 90070},
                                  {1551, 90120}, {1557, 90120}, {1559, 90120}, {1556, 90110}, {1558, 90110},
                                  {1560, 90110}, {1092, 1520},  {1091, 1530},  {1090, 1540},  {1341, 7777},
                                  {0, 0}};

// The closing number is the page index. It has to agree with the page's procedure parameters,
// descriptor and entry, which all name the page by it.
constexpr ControlList kList22 = {kRecords533, pg_RecordCount(kRecords533), 90080, kHelp533, nullptr, 0, 22};
constexpr ControlList kList42 = {kRecords3340, pg_RecordCount(kRecords3340), 90150, kHelp3340, nullptr, 0, 42};
constexpr ControlList kList43 = {kRecords3377, pg_RecordCount(kRecords3377), 90160, kHelp3377, nullptr, 0, 43};
constexpr ControlList kList44 = {kRecords3400, pg_RecordCount(kRecords3400), 90170, kHelp3400, nullptr, 0, 44};

}  // namespace

const PageProcedureParams JobKindProcedure22 = {22, UI_KIND_SUBDIALOG, nullptr, 0};
const PageProcedureParams JobKindProcedure42 = {42, UI_KIND_SUBDIALOG, nullptr, 0};
const PageProcedureParams JobKindProcedure43 = {43, UI_KIND_SUBDIALOG, nullptr, 0};
const PageProcedureParams JobKindProcedure44 = {44, UI_KIND_SUBDIALOG, nullptr, 0};

// The order follows the job kinds 1 to 4, not the page indexes: page 44 stands third, for kind 3,
// and page 43 fourth. Sorting the rows would open the wrong dialog for those two kinds.
const PageDescriptor JobKindDialogs[4] = {
    {533, ui_PageProcedure<&JobKindProcedure22>, 22, UI_NONE, 0, nullptr, 0},
    {3340, ui_PageProcedure<&JobKindProcedure42>, 42, UI_NONE, 0, nullptr, 0},
    {3400, ui_PageProcedure<&JobKindProcedure44>, 44, UI_NONE, 0, nullptr, 0},
    {3377, ui_PageProcedure<&JobKindProcedure43>, 43, UI_NONE, 0, nullptr, 0},
};

const PageEntry PageEntry22 = {22, &kList22, nullptr};
const PageEntry PageEntry42 = {42, &kList42, nullptr};
const PageEntry PageEntry43 = {43, &kList43, nullptr};
const PageEntry PageEntry44 = {44, &kList44, nullptr};
