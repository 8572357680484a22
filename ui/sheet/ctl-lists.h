// Owner-drawn list boxes and combo boxes: one row per option of a setting
// or one row per setting of the control, with state icons, check marks,
// colour swatches and option pictures.
#pragma once

#include "ctl-types.h"

// ListControlParams row modes.
constexpr SHORT LIST_ROWS_OPTIONS = 1;
constexpr SHORT LIST_ROWS_SETTINGS = 2;

// Text flags of row mode 2.
constexpr WORD LIST_TEXT_NAME = 0x0001;
constexpr WORD LIST_TEXT_VALUE = 0x0002;

// Behaviour flags.
constexpr WORD LIST_DOUBLE_CLICK_STEPS = 0x0001;
constexpr WORD LIST_CHECK_MARKS = 0x0002;
constexpr WORD LIST_STATE_ICONS = 0x0004;
constexpr WORD LIST_EDITABLE = 0x0008;
constexpr WORD LIST_FILL_CALLBACK = 0x0010;
constexpr WORD LIST_DRAW_CALLBACK = 0x0020;
constexpr WORD LIST_KEEP_ROWS = 0x0040;
constexpr WORD LIST_IN_PLACE = 0x0080;
constexpr WORD LIST_SWATCHES = 0x0100;
constexpr WORD LIST_PICTURES = 0x0200;

// List kinds.
constexpr LONG LIST_KIND_LISTBOX = 0;
constexpr LONG LIST_KIND_COMBOBOX = 1;

// The icons of the lists.
constexpr LONG LIST_ICON_ATTENTION = 859;  // option states 2, 10-13
constexpr LONG LIST_ICON_NOTE = 384;       // option states 3, 5
constexpr LONG LIST_ICON_UNCHECKED = 252;
constexpr LONG LIST_ICON_CHECKED = 253;

// Strings of the lists.
constexpr UINT LIST_STR_NO_SETTING = 391;    // the single row without settings
constexpr UINT LIST_STR_FIXED_STATE = 5157;  // the value text of state 15

struct ListControlParams;

using ListFillCallback = LONG (*)(ControlContext* context, const ControlRecord* record,
                                  const ListControlParams* params, LONG kind);
using ListDrawCallback = LONG (*)(ControlContext* context, const DRAWITEMSTRUCT* item, const ControlRecord* record,
                                  const ListControlParams* params, LONG kind);
// The picture of an option: (control id, option, devmode, printer data) ->
// icon id, 0 for none.
using OptionImageCallback = LONG (*)(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                                     PrinterDataBuffer* printerData);
// A row text drawn by its owner: (context, record, draw item, kind, x, y).
using ListTextCallback = LONG (*)(ControlContext* context, const ControlRecord* record, const DRAWITEMSTRUCT* item,
                                  LONG kind, LONG x, LONG y);

union ListCallback {
  ListFillCallback fill;
  ListDrawCallback draw;
};

struct ListControlParams {
  SHORT rowMode;
  WORD textFlags;
  WORD tabStop;
  WORD flags;
  const EditParams* edit;
  ListCallback callback;
  OptionImageCallback picture;
};

// The handlers of types 2 and 1: ctl_ListControl with kind 0 and 1.
LONG ctl_ListBox(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                 const void* extra);
LONG ctl_ComboBox(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                  const void* extra);
LONG ctl_ListControl(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                     const ControlRecord* record, const ListControlParams* params, LONG kind);

// ctl_FillList: the rows (refill: rebuilt; rebuild: cleared also with
// in-place updates). 1 done, 0 failure; redrawing is restored in any case.
BOOL ctl_FillList(ControlContext* context, const ControlRecord* record, const ListControlParams* params, LONG kind,
                  BOOL refill, BOOL rebuild);
// ctl_FillOptionRows: one row per offered option (add: append rows) and the
// selection of the current one.
BOOL ctl_FillOptionRows(ControlContext* context, const ControlRecord* record, const ListControlParams* params,
                        LONG kind, SHORT state, BOOL add);
// ctl_FillSettingRows: one row per shown setting of the control.
BOOL ctl_FillSettingRows(ControlContext* context, const ControlRecord* record, const ListControlParams* params,
                         LONG kind, BOOL rebuild);
// ctl_SetListItemIcon: the row data of a row (icon handle or colour).
BOOL ctl_SetListItemIcon(ControlContext* context, const ControlRecord* record, const ListControlParams* params,
                         LONG kind, LONG settingIndex, LONG option, LONG row);
// ctl_GetRowColor: the swatch colour of an option value of the DDMID
// (key colours of 300, 8 from 1855). 1 with *colour.
BOOL ctl_GetRowColor(ControlContext* context, DDMID id, WORD type, const OptionItem* option, COLORREF* colour);
BOOL ctl_DrawListItem(ControlContext* context, const DRAWITEMSTRUCT* item, const ControlRecord* record,
                      const ListControlParams* params, LONG kind, ListTextCallback text);
BOOL ctl_DrawListRow(ControlContext* context, const DRAWITEMSTRUCT* item, const ControlRecord* record,
                     const ListControlParams* params, LONG kind, const WCHAR* text, ULONG_PTR data,
                     ListTextCallback callback);
// ctl_ListTextLeft: where ctl_DrawListRow starts a row's text, in pixels
// of the device from the row's left edge: after the state icon, check mark
// or swatch and after the option picture the params give the row.
LONG ctl_ListTextLeft(HDC dc, const ListControlParams* params);
LONG ctl_OnListCommand(ControlContext* context, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                       const ListControlParams* params, LONG kind);
LONG ctl_OnListSelect(ControlContext* context, const ControlRecord* record, const ListControlParams* params,
                      LONG kind);
// ctl_OnListKey: the list-box answer to WM_VKEYTOITEM (-2 handled, -1 the
// default action).
LONG ctl_OnListKey(ControlContext* context, WPARAM wParam, const ControlRecord* record,
                   const ListControlParams* params, LONG kind);
LONG ctl_OnListDoubleClick(ControlContext* context, const ControlRecord* record, const ListControlParams* params,
                           LONG kind);
// ctl_CheckOptionStates: the constraint check of every option of the
// current setting; 1 when every check answered 0.
BOOL ctl_CheckOptionStates(ControlContext* context, const ControlRecord* record);
// ui_CutAtLastReturn: the text before its last carriage return (the whole
// text without one) into out (chars with the NUL).
void ui_CutAtLastReturn(const WCHAR* text, WCHAR* out, size_t chars);
// ctl_FindOptionByText: the option whose text (cut at its last CR) equals
// the row text, first tried at row; -1 when none.
LONG ctl_FindOptionByText(const OptionList* list, const WCHAR* text, LONG row);
// ctl_GetRowOption: the option a row stands for: row mode 2 the selected
// option of the row's setting, other modes the current setting's option
// with the row's text. -1 when none.
LONG ctl_GetRowOption(ControlContext* context, const ControlRecord* record, const ListControlParams* params, LONG kind,
                      LONG row);
// ctl_FindRowSetting: the index of the control's setting named by the row
// text (cut at its first tab with both text flags); -1 when none.
LONG ctl_FindRowSetting(HWND window, const ControlRecord* record, const ListControlParams* params, const WCHAR* text);
// ctl_ValidateComboEdit: 1 when the edit part of an editable combo box
// refused its text; 0 otherwise.
LONG ctl_ValidateComboEdit(ControlContext* context, UINT message, const ControlRecord* record,
                           const ListControlParams* params, LONG kind);

// The icons of a page (both lists end with -1): page items of list 1
// (bitmaps) and 2 (icons). Loading answers 0 when one was missing; the
// others are still loaded.
BOOL ctl_LoadListIcons(ControlContext* context, const LONG* bitmapIds, const LONG* iconIds);
BOOL ctl_FreeListIcons(ControlContext* context, const LONG* bitmapIds, const LONG* iconIds);
HICON ctl_GetListIcon(ControlContext* context, LONG iconId);
// ctl_CopyListDrawItem: a GlobalAlloc copy of the first 16 bytes of a list
// box's draw item with another row; null for other control kinds.
BOOL ctl_CopyListDrawItem(const DRAWITEMSTRUCT* item, UINT row, DRAWITEMSTRUCT** out);
