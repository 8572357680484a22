// Small services the document pages' own handlers share: the type default
// a handler chains to, settings read and written through a handler's
// context, setting names and the warning boxes of the pages.
#pragma once

#include "ctl-types.h"

// pg_RecordCount: the number of records of a page's record table, as its
// ControlList counts them.
template <size_t N>
constexpr LONG pg_RecordCount(const ControlRecord (&)[N]) {
  return static_cast<LONG>(N);
}

// pg_CallDefault: the record type's default handler (0 when the type has
// none).
LONG pg_CallDefault(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                    const void* extra);
// pg_ReadNumber: a number setting of the context's settings. 1 with *value.
BOOL pg_ReadNumber(const ControlContext* context, DDMID id, LONG* value);
// pg_WriteNumber: a number setting written with its own type and size (read
// first). 1 when the field map took it.
BOOL pg_WriteNumber(const ControlContext* context, DDMID id, LONG value);
// pg_WriteText: a text setting written with room for chars characters.
BOOL pg_WriteText(const ControlContext* context, DDMID id, const WCHAR* text, LONG chars);
// pg_SettingName: the name of the DDMID's option list in the sheet, or "".
const WCHAR* pg_SettingName(const ControlContext* context, DDMID id);
// pg_Warn: the text in a box with caption 265 and the style (warning icon
// and right-to-left reading for right-to-left resource modules added).
int pg_ShowBox(const ControlContext* context, UINT style, const WCHAR* text);
// pg_WindowTextEmpty: 1 when the page's control gives back no characters
// in a buffer of chars.
BOOL pg_WindowTextEmpty(HWND page, LONG controlId, int chars);
// pg_ShowById: ctl_ShowControl on a control of the page.
void pg_ShowById(HWND page, LONG controlId, SHORT state);
// pg_IsNotify: a WM_NOTIFY of the code.
BOOL pg_IsNotify(UINT message, LPARAM lParam, UINT code);
// pg_RefreshHolds: a WM_UI_REFRESH whose refresh-id list (lParam, else the
// context's) holds the DDMID.
BOOL pg_RefreshHolds(const ControlContext* context, UINT message, LPARAM lParam, DDMID id);
// pg_ShowControl: the control of the page shown and enabled, or disabled
// and hidden; nothing for a missing control.
void pg_ShowControl(HWND page, LONG controlId, BOOL shown);

// The picture tooltips of the paper and paper-source pages: made after the
// default initialisation (pg_InitPictureTips, WM_INITDIALOG only, else 1),
// their hot-spot texts rebuilt before the default activation
// (pg_ActivatePictureTips, PSN_SETACTIVE only, else 1). PictureTipCallbacks
// holds both for a page procedure's own slots 1 and 2.
INT_PTR pg_InitPictureTips(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                           PageMessageInfo* info);
INT_PTR pg_ActivatePictureTips(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                               PageMessageInfo* info);
extern const PageSlotCallback PictureTipCallbacks[2];
// The device sheet's dialogs store on the printer opened again.
struct UiPrinter;
// pg_OpenPrinterFull: the printer of the page's sheet opened again by the
// name of its PRINTER_INFO_2 with full access. 1 with printer's handle.
BOOL pg_OpenPrinterFull(HWND page, UiPrinter* printer);
