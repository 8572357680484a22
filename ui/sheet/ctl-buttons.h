// Push buttons and their actions, check boxes, radio buttons, scroll bars,
// trackbars, statics, file-name texts, option pictures and plain controls:
// their parameter records, default handlers and the helpers pages use with
// them (show conditions, rebuilding a setting's option list).
#pragma once

#include "ctl-types.h"

// ------------------------------------------------------------ records

// Type 5: the group's buttons in option order; each button's own record
// shares this and the group's DDMID list.
struct RadioGroupParams {
  LONG count;
  const LONG* ids;
};

// Type 8. direction 0: up and top increase the value.
struct ScrollParams {
  LONG direction;
  WORD pageStep;
};

// Type 10 modes.
constexpr SHORT CTL_STATIC_OPTION_TEXT = 1;
constexpr SHORT CTL_STATIC_RESOURCE_TEXT = 2;
constexpr SHORT CTL_STATIC_STATE_ONLY = 3;

struct StaticParams {
  SHORT mode;
  LONG stringId;  // mode 2; -3 none
};

// Type 12.
struct SliderParams {
  WORD pageSize;
  WORD tickFrequency;  // 0: no ticks
  LONG scaled;
};

// Type 13.
struct PictureParams {
  SHORT subclass;   // 1: the control paints the option's icon itself
  BYTE applyState;  // bit 0: the display state before each repaint
  BYTE cancelApply;  // bit 0 cancels applyState
};

// Action 4.
struct SubDialogTarget {
  const PageDescriptor* descriptor;
  LONG preCheck;  // 1: the DDMID's constraints are checked first
  DWORD id;
};

// Action 5.
struct SubSheetTarget {
  const PageEntry* const* subEntries;
  WORD count;
  LONG startTemplate;  // -3: the first page
  LONG unused1;
  LONG unused2;
  LONG titleId;    // -3 none
  WORD titleItem;  // DDMID whose driver-data item name is the title, 0 none
};

struct ShowCondition {
  LONG controlId;  // the deciding control
  WORD id;
  LONG compare;  // 1: the value must match too
  LONG value;
  LONG labelId;  // -3 none
};

// ---------------------------------------------------- default handlers

// ctl_PushButton is declared with the control types (ctl-types.h).
LONG ctl_CheckBox(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                  const void* extra);
LONG ctl_RadioButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                     const void* extra);
LONG ctl_ScrollBar(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                   const void* extra);
LONG ctl_Slider(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                const void* extra);
LONG ctl_StaticText(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                    const void* extra);
LONG ctl_FileNameText(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra);
LONG ctl_Picture(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                 const void* extra);
LONG ctl_DefaultControl(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra);

// ------------------------------------------------------------- buttons

// ctl_ButtonActions: the action of the button's params with the context's
// mode word set to the code meanwhile. 0; 0 without params, 1 without a
// record.
LONG ctl_ButtonActions(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const ButtonParams* params);
// ctl_OpenSubPage: the sub-dialog (4) or sub-sheet (5) over a session of
// its own whose settings come back to the page. 1 done, 0 failure.
LONG ctl_OpenSubPage(HWND window, ControlContext* context, const ControlRecord* record, const ButtonParams* params);
// ctl_RunSubSheet: 1 OK, 2 cancelled, -1 failure (no caption among them).
LONG ctl_RunSubSheet(HWND window, ControlContext* context, const ControlRecord* record, const ButtonParams* params,
                     SheetSession* session);
// ctl_RunFileDialog: the open (8) or save (9) dialog until a name is taken.
// 1 taken, 2 cancelled, -1 failure.
LONG ctl_RunFileDialog(HWND window, ControlContext* context, const ControlRecord* record, const ButtonParams* params);

// ------------------------------------------------------------- helpers

BOOL ctl_ShowCheckBox(ControlContext* context, const ControlRecord* record);
LONG ctl_OnCheckBoxClick(ControlContext* context, const ControlRecord* record);
// ctl_ShowRadioButtons: all: every button of the group, else this one.
BOOL ctl_ShowRadioButtons(ControlContext* context, const ControlRecord* record, const RadioGroupParams* params,
                          BOOL all);
LONG ctl_OnRadioClick(ControlContext* context, const ControlRecord* record, const RadioGroupParams* params);
BOOL ctl_ShowScrollValue(ControlContext* context, const ControlRecord* record);
// ctl_OnScroll: 1 when the code was handled.
BOOL ctl_OnScroll(ControlContext* context, WPARAM wParam, const ControlRecord* record, const ScrollParams* params);
BOOL ctl_InitSlider(ControlContext* context, const ControlRecord* record, const SliderParams* params);
BOOL ctl_ShowSliderValue(ControlContext* context, const ControlRecord* record, const SliderParams* params);
LONG ctl_OnSliderScroll(ControlContext* context, WPARAM wParam, const ControlRecord* record,
                        const SliderParams* params);
BOOL ctl_ShowResourceText(ControlContext* context, const ControlRecord* record, const StaticParams* params);
BOOL ctl_ShowFileNameText(ControlContext* context, const ControlRecord* record, const LONG* followId);
BOOL ctl_SubclassPicture(ControlContext* context, const ControlRecord* record, const PictureParams* params);
BOOL ctl_UnsubclassPicture(ControlContext* context, const ControlRecord* record);
LRESULT CALLBACK ctl_PictureWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ctl_PaintPicture(HWND picture);
// ctl_RealizePicturePalette: the palette of the selected option's picture
// realized in the control; the number of colours realized.
LONG ctl_RealizePicturePalette(ControlContext* context, const ControlRecord* record);
BOOL ctl_RepaintPicture(ControlContext* context, const ControlRecord* record, const PictureParams* params);
HICON ctl_GetOptionIcon(HWND page, const ControlRecord* record);

BOOL ctl_EvalShowCondition(ControlContext* context, HWND window, const ControlRecord* record,
                           const ShowCondition* condition, BOOL* met);
BOOL ctl_ApplyShowCondition(ControlContext* context, HWND window, const ControlRecord* record,
                            const ShowCondition* condition);
// ui_RebuildOptionList: the page's option list and constraint state of the
// DDMID made afresh. 1 rebuilt.
BOOL ui_RebuildOptionList(HWND window, LONG pageIndex, DDMID id);
// ctl_WebPageButton: the device web-page button: the push-button default,
// then on WM_COMMAND the device's web page opened. 0 opened, 1 otherwise.
LONG ctl_WebPageButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra);
