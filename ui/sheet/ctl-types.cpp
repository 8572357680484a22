// The control-type table and the helpers every control type shares: the
// display state applied to a window, the refresh list of a context, the
// row height of owner-drawn lists and the shown format of edit fields.
#include "ctl-types.h"

#include <cstring>

#include "ctl-buttons.h"
#include "ctl-edits.h"
#include "ctl-lists.h"
#include "sheet-host.h"
#include "ui-utils.h"

namespace {

// The lists whose rows show option pictures.
constexpr LONG kPictureLists[] = {1012, 1351, 1007, 1615, 1476, 1018, 1019, 1020, 1079, 1225};

constexpr LONG kRowHeight = 15;
constexpr LONG kPictureRowHeight = 26;

void local_Show(HWND window, bool shown, bool enabled) {
  ShowWindow(window, shown ? SW_SHOW : SW_HIDE);
  EnableWindow(window, enabled ? TRUE : FALSE);
}

}  // namespace

// The types and their default handlers; the handlers come with the types.
const ControlTypeRow ControlTypeTable[] = {
    {CTL_COMBOBOX, ctl_ComboBox},
    {CTL_LISTBOX, ctl_ListBox},
    // Edit fields and their up-down controls.
    {CTL_EDIT, ctl_EditField},
    {CTL_SPIN, ctl_SpinEdit},
    // Buttons and the simple controls.
    {CTL_RADIO, ctl_RadioButton},
    {CTL_PUSHBUTTON, ctl_PushButton},
    {CTL_CHECKBOX, ctl_CheckBox},
    {CTL_SCROLLBAR, ctl_ScrollBar},
    {CTL_STATIC, ctl_StaticText},
    {CTL_FILENAME, ctl_FileNameText},
    {CTL_SLIDER, ctl_Slider},
    {CTL_PICTURE, ctl_Picture},
    {CTL_DEFAULT, ctl_DefaultControl},
    {0, nullptr},
};

// ctl_GetTypeHandler: the handler of the low 16 bits of type; null when the
// table has no row for it.
ControlHandler ctl_GetTypeHandler(DWORD64 type) {
  for (const ControlTypeRow* row = ControlTypeTable; row->handler; ++row) {
    if (row->type == (type & 0xFFFF)) return row->handler;
  }
  return nullptr;
}

// ctl_ShowControl: see the header.
BOOL ctl_ShowControl(HWND window, SHORT state) {
  if (!window) return FALSE;
  if (state == UI_STATE_DISABLED || state == UI_STATE_DISABLED_KEEP) {
    local_Show(window, true, false);
  } else if (state == UI_STATE_HIDDEN) {
    EnableWindow(window, FALSE);
    ShowWindow(window, SW_HIDE);
  } else {
    local_Show(window, true, true);
  }
  return TRUE;
}

// ctl_ShowEditControl: the edit controlId of the page window by state.
BOOL ctl_ShowEditControl(HWND window, LONG controlId, SHORT state) {
  HWND edit = window ? GetDlgItem(window, controlId) : nullptr;
  if (!edit) return FALSE;
  if (state == UI_STATE_DISABLED) {
    SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
    local_Show(edit, true, false);
  } else if (state == UI_STATE_HIDDEN) {
    SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
    EnableWindow(edit, FALSE);
    ShowWindow(edit, SW_HIDE);
  } else {
    local_Show(edit, true, true);
    SendMessageW(edit, EM_SETREADONLY, state == UI_STATE_READONLY ? TRUE : FALSE, 0);
  }
  return TRUE;
}

// ctl_ShowControlById: the state of the control's current setting, applied
// to its window of the page. 1 with *state (may be null), 0 when unread.
BOOL ctl_ShowControlById(HWND page, const ControlRecord* record, SHORT* state) {
  SHORT shown = 0;
  if (!record || !ui_GetControlDisplayState(page, record, &shown, nullptr)) return FALSE;
  if (state) *state = shown;
  if ((record->type & 0xFFFF) == CTL_EDIT) {
    ctl_ShowEditControl(page, record->controlId, shown);
  } else {
    ctl_ShowControl(GetDlgItem(page, record->controlId), shown);
  }
  return TRUE;
}

// ctx_AppendRefreshIds: see the header.
BOOL ctx_AppendRefreshIds(ControlContext* context, const WORD* ids, LONG n) {
  if (!context || n < 0 || (n > 0 && !ids)) return FALSE;
  LONG old = 0;
  for (const WORD* p = context->refreshIds; p && *p; ++p) ++old;
  auto* list = static_cast<WORD*>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(old) + n + 1) * sizeof(WORD)));
  if (!list) return FALSE;
  if (old) memcpy(list, context->refreshIds, static_cast<size_t>(old) * sizeof(WORD));
  if (n) memcpy(list + old, ids, static_cast<size_t>(n) * sizeof(WORD));
  if (context->refreshIds) GlobalFree(context->refreshIds);
  context->refreshIds = list;
  return TRUE;
}

// ctl_GetListItemHeight: the row height of the control's list in pixels
// of the window's screen.
LONG ctl_GetListItemHeight(HWND window, LONG controlId) {
  HDC dc = GetDC(window);
  LONG height = ui_ScaleForDpi(dc, img_IsPictureList(controlId) ? kPictureRowHeight : kRowHeight, LOGPIXELSY);
  ReleaseDC(window, dc);
  return height;
}

// ctl_ChangeValue: see the header.
LONG ctl_ChangeValue(ControlContext* context, const ControlRecord* record, const SettingValue* value,
                     const void* newValue) {
  WORD* changed = nullptr;
  LONG result = ui_CheckValueChange(context, record, value, nullptr, newValue, &changed);
  if (result == 1) {
    ctx_SetOutcome(context, 1, changed, record);
  } else if (changed) {
    GlobalFree(changed);
  }
  return result;
}

BOOL ctl_IsRefreshMessage(UINT message, LPARAM lParam) {
  if (message == WM_UI_REFRESH) return TRUE;
  return message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_SETACTIVE;
}

// img_IsPictureList: 1 for the controls whose rows carry option pictures.
BOOL img_IsPictureList(LONG controlId) {
  for (LONG id : kPictureLists) {
    if (id == controlId) return TRUE;
  }
  return FALSE;
}

// ctl_GetShownFormat: see the header. The records stay constant: the unit
// decides the decimals of each call.
BOOL ctl_GetShownFormat(const EditParams* params, DDMID id, SHORT unit, WORD* decimals, WORD* flags) {
  if (decimals) *decimals = 0;
  if (flags) *flags = 0;
  if (!params) return FALSE;
  WORD d = params->format ? params->format->decimals : 0;
  WORD f = params->flags;
  const bool tenths = id == 268 || id == 269 || id == 324;
  const bool hundredths = id == 460 || id == 461 || (id >= 1825 && id <= 1828);
  if ((f & EDIT_UNIT_LENGTH) && (tenths || hundredths)) {
    ui_GetValueDecimals(id, unit, &d);
    if (tenths) f = unit == UI_MEASURE_US ? (f | EDIT_FIXED_DECIMALS) : (f & ~EDIT_FIXED_DECIMALS);
  }
  if (decimals) *decimals = d;
  if (flags) *flags = f;
  return TRUE;
}
