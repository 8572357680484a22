// Services of the document pages' own handlers.
#include "page-helpers.h"

#include <string>

#include "common/ddm-types.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "tip-tips.h"
#include "common/spl.h"
#include "ui-utils.h"
#include "ui.h"

// Common services for page handlers: chaining to the next handler, reading and writing settings
// through the control context, message boxes, control visibility and picture tooltips. A number
// write first reads the setting to learn its type, then stores through ddm_SetValueChecked into
// the context's devmode and printer data. The tooltip callbacks wrap the default page
// initialisation and activation, and answer 1 for messages that are not theirs.
LONG pg_CallDefault(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                    const void* extra) {
  // A further handler in the context's chain goes first; the record type's own handler is used
  // only when the chain has none.
  ControlHandler next = ctx_GetNextHandler(context);
  if (!next && record) next = ctl_GetTypeHandler(record->type);
  return next ? next(context, message, wParam, lParam, record, extra) : 0;
}

BOOL pg_ReadNumber(const ControlContext* context, DDMID id, LONG* value) {
  SettingValue read{};
  if (!value || !ctx_GetSettingValue(context, id, &read)) return FALSE;
  // Text and font settings have no number form; the caller's *value stays untouched on this and
  // the earlier failure.
  if (read.type == CMN_TYPE_WSTR || read.type == CMN_TYPE_LOGFONT) return FALSE;
  *value = val_GetInt(read.type, &read.value);
  return TRUE;
}

BOOL pg_WriteNumber(const ControlContext* context, DDMID id, LONG value) {
  SettingValue read{};
  if (!ctx_GetSettingValue(context, id, &read)) return FALSE;
  if (read.type == CMN_TYPE_WSTR || read.type == CMN_TYPE_LOGFONT) return FALSE;
  DdmValue holder{};
  // The value goes into the member of the setting's width and is cut to it: 70000 written to a
  // WORD setting is stored as 4464.
  switch (read.type) {
    case CMN_TYPE_SHORT: case CMN_TYPE_WORD: holder.u16 = static_cast<WORD>(value); break;
    case CMN_TYPE_BYTE: holder.u8 = static_cast<BYTE>(value); break;
    default: holder.i32 = value; break;
  }
  return ddm_SetValueChecked(id, context->devmode, context->printerData, -1, read.type, &holder);
}

BOOL pg_WriteText(const ControlContext* context, DDMID id, const WCHAR* text, LONG chars) {
  if (!context || chars <= 0) return FALSE;
  // Longer text is cut and the rest stays zero: with chars 24, a text of 30 keeps 24 characters
  // and a terminator, 50 bytes in all.
  std::u16string stored(static_cast<size_t>(chars) + 1, u'\0');
  std::u16string_view given = text ? text : u"";
  given.copy(stored.data(), given.size() < static_cast<size_t>(chars) ? given.size() : static_cast<size_t>(chars));
  DdmValue holder{};
  holder.text = stored.c_str();
  return ddm_SetValueChecked(id, context->devmode, context->printerData, 2 * chars + 2, CMN_TYPE_WSTR, &holder);
}

const WCHAR* pg_SettingName(const ControlContext* context, DDMID id) {
  OptionList* list = ui_GetOptionList(context, id);
  if (!list) list = ui_FindSheetOptionList(ctx_GetWindow(context), id);
  return list && list->name ? list->name : u"";
}

int pg_ShowBox(const ControlContext* context, UINT style, const WCHAR* text) {
  if (ui_IsRtlResource()) style |= MB_RTLREADING | MB_RIGHT;
  return ui_MessageBox(ctx_GetWindow(context), UI_STR_CAPTION, nullptr, style, UI_NONE, text);
}

BOOL pg_WindowTextEmpty(HWND page, LONG controlId, int chars) {
  // The count includes the terminator. A missing control also reads as empty, since the call
  // returns 0 for it.
  std::u16string text(static_cast<size_t>(chars), u'\0');
  return GetDlgItemTextW(page, controlId, text.data(), chars) == 0;
}

void pg_ShowById(HWND page, LONG controlId, SHORT state) {
  HWND control = GetDlgItem(page, controlId);
  if (control) ctl_ShowControl(control, state);
}

BOOL pg_IsNotify(UINT message, LPARAM lParam, UINT code) {
  return message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == code;
}

BOOL pg_RefreshHolds(const ControlContext* context, UINT message, LPARAM lParam, DDMID id) {
  if (message != WM_UI_REFRESH) return FALSE;
  // A list in lParam decides alone and ends at a zero id; the context's own ids are asked only
  // when lParam is null.
  if (const auto* ids = reinterpret_cast<const WORD*>(lParam)) {
    for (const WORD* p = ids; *p; ++p) {
      if (*p == id) return TRUE;
    }
    return FALSE;
  }
  return ctx_IsRefreshId(context, id);
}

void pg_ShowControl(HWND page, LONG controlId, BOOL shown) {
  HWND control = GetDlgItem(page, controlId);
  if (!control) return;
  ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
  EnableWindow(control, shown);
}

INT_PTR pg_InitPictureTips(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                           PageMessageInfo* info) {
  if (message != WM_INITDIALOG) return 1;
  const INT_PTR result = ui_DefInitPage(window, message, wParam, lParam, pageIndex, info);
  // Hot spots are added only once the tooltip exists; a failure here leaves the result of the
  // initialisation unchanged.
  if (tip_CreatePictureTips(window)) tip_AddPictureTools(window);
  return result;
}

INT_PTR pg_ActivatePictureTips(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                               PageMessageInfo* info) {
  if (!pg_IsNotify(message, lParam, PSN_SETACTIVE)) return 1;
  tip_UpdatePictureTips(info ? info->context : nullptr, window);
  return ui_DefSetActive(window, message, wParam, lParam, pageIndex, info);
}

const PageSlotCallback PictureTipCallbacks[2] = {{1, pg_InitPictureTips}, {2, pg_ActivatePictureTips}};
BOOL pg_OpenPrinterFull(HWND page, UiPrinter* printer) {
  UiState* state = ui_GetUiState(page);
  if (!printer || !state || !state->printer) return FALSE;
  auto* info = static_cast<PRINTER_INFO_2W*>(spl_GetPrinterInfo(state->printer, 2));
  if (!info) return FALSE;
  // The printer name lies inside the info block, so the block is freed only after the open.
  const bool opened = printer->open(info->pPrinterName, PRINTER_ALL_ACCESS);
  GlobalFree(info);
  return opened;
}
