// Steps the pages' own handlers share.
#include "page-helpers.h"

#include "common/values.h"

// pg_CallNext: see the header.
LONG pg_CallNext(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                 const void* extra) {
  ControlHandler next = ctx_GetNextHandler(context);
  return next ? next(context, message, wParam, lParam, record, extra) : 0;
}

// pg_IsNotify: see the header.
BOOL pg_IsNotify(UINT message, LPARAM lParam, UINT code) {
  return message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == code;
}

// pg_RefreshHolds: see the header.
BOOL pg_RefreshHolds(const ControlContext* context, UINT message, LPARAM lParam, DDMID id) {
  if (message != WM_UI_REFRESH) return FALSE;
  if (const auto* ids = reinterpret_cast<const WORD*>(lParam)) {
    for (const WORD* p = ids; *p; ++p) {
      if (*p == id) return TRUE;
    }
    return FALSE;
  }
  return ctx_IsRefreshId(context, id);
}

// pg_ReadNumber: see the header.
BOOL pg_ReadNumber(const ControlContext* context, DDMID id, LONG* number) {
  SettingValue value{};
  if (!number || !ctx_GetSettingValue(context, id, &value)) return FALSE;
  *number = val_GetInt(value.type, &value.value);
  return TRUE;
}

// pg_ShowControl: see the header.
void pg_ShowControl(HWND page, LONG controlId, BOOL shown) {
  HWND control = GetDlgItem(page, controlId);
  if (!control) return;
  ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
  EnableWindow(control, shown);
}
