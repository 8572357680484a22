// Small steps the pages' own handlers share: the type default after an own
// handler, the messages they look for, settings read as numbers and
// controls shown or hidden as a group.
#pragma once

#include "sheet.h"

// pg_CallNext: the type default of the record (0 when the type has none).
LONG pg_CallNext(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                 const void* extra);
// pg_IsNotify: a WM_NOTIFY of the code.
BOOL pg_IsNotify(UINT message, LPARAM lParam, UINT code);
// pg_RefreshHolds: a WM_UI_REFRESH whose refresh-id list (lParam, else the
// context's) holds the DDMID.
BOOL pg_RefreshHolds(const ControlContext* context, UINT message, LPARAM lParam, DDMID id);
// pg_ReadNumber: a setting of the context's settings as a 32-bit number.
BOOL pg_ReadNumber(const ControlContext* context, DDMID id, LONG* number);
// pg_ShowControl: the control of the page shown and enabled, or disabled
// and hidden; nothing for a missing control.
void pg_ShowControl(HWND page, LONG controlId, BOOL shown);
