// Edit fields and their up-down controls: typed numbers and texts read,
// checked and stored in the sheet's unit.
#pragma once

#include "ctl-types.h"

// The text state of one edit field while its page is active (page item
// list 0 under the control id and the page window). Numbers have no text
// buffers.
struct EditText {
  WCHAR* stored;  // the value's stored form (encoded with EDIT_ENCODED)
  WCHAR* typed;   // the last accepted text as typed
  LONG busy;      // an up-down steps the field: its focus loss stores nothing
  LONG messageShown;
  DWORD storedChars;  // capacities of the buffers, the terminator included
  DWORD typedChars;
};

// Resource strings of the edit fields.
constexpr UINT EDIT_STR_RANGE_SUFFIX = 466;
constexpr UINT EDIT_STR_MILLIMETRES = 460;
constexpr UINT EDIT_STR_INCHES = 461;
constexpr int EDIT_UNIT_LABEL_CHARS = 32;

// Directions of ctl_ConvertUnitValue.
constexpr LONG EDIT_SHOWN_TO_STORED = 1;
constexpr LONG EDIT_STORED_TO_SHOWN = 2;

// The type-4 default handler (extra: the EditParams).
LONG ctl_EditField(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                   const void* extra);
// ctl_InitEdit: the text limit, the value shown and the EditText made. 1,
// 0 when the state cannot be made.
BOOL ctl_InitEdit(HWND page, ControlContext* context, const ControlRecord* record, const EditParams* params);
// ctl_ShowEditValue: the current value of the control's current setting in
// the window. 1 shown, 0 failure.
BOOL ctl_ShowEditValue(ControlContext* context, const ControlRecord* record, const EditParams* params);
// ctl_ReadEditValue: the window's text read and (check) tested: 0 taken
// (*value a number in its shown scale, *text an allocated text the caller
// frees with ctl_FreeEditCopy), -2 refused, -1 failure.
LONG ctl_ReadEditValue(ControlContext* context, const ControlRecord* record, LONG* value, WCHAR** text,
                       const EditParams* params, BOOL check);
// ctl_CommitEditValue: 1 stored, 2 refused (the person was told, the field
// has the focus again), 3 the window is disabled, -1 failure, or another
// answer of ui_CheckValueChange.
LONG ctl_CommitEditValue(ControlContext* context, UINT message, const ControlRecord* record, const EditParams* params,
                         BOOL check);
// ctl_ValidateEdit: 1 when the value was refused; nothing is tested in
// mode 2 or at PSN_RESET (code).
LONG ctl_ValidateEdit(ControlContext* context, UINT message, UINT code, const ControlRecord* record,
                      const EditParams* params, BOOL check);
// ctl_OnEditChange: EN_CHANGE of a text field. 1, 0 on failure.
LONG ctl_OnEditChange(ControlContext* context, const ControlRecord* record, const EditParams* params);
// ctl_FindEditText: the field's EditText on the page, or null.
EditText* ctl_FindEditText(HWND page, LONG controlId);
void ctl_FreeEditState(ControlContext* context, const ControlRecord* record);
void ctl_FreeEditText(EditText* text);
// ctl_FreeEditCopy: a decoded or typed copy wiped and freed.
void ctl_FreeEditCopy(WCHAR* text);
// ctl_ShowRangeMessage: the range message of a text field, once at a time.
// 1 when it was shown.
BOOL ctl_ShowRangeMessage(HWND page, ControlContext* context, const ControlRecord* record, LONG controlId,
                          const EditParams* params);

// ui_ParseFixedDecimal: a number text with at most one point into a value
// with the given decimals (12.5 with one decimal: 125). More fraction
// digits than decimals refuse the text unless EDIT_CUT_DECIMALS cuts them;
// EDIT_ROUND_HALF rounds the first decimal to 0 or 5. 1 with *value.
BOOL ui_ParseFixedDecimal(const char* text, LONG* value, WORD decimals, WORD flags);

// ctl_ConvertUnitValue: a length between the stored and the shown form in
// the sheet's unit (direction EDIT_SHOWN_TO_STORED or EDIT_STORED_TO_SHOWN).
// The params are only read. 1 for a length setting, 0 for another DDMID
// (the value copied), -1 for missing arguments.
LONG ctl_ConvertUnitValue(HWND page, LONG direction, DDMID id, WORD type, LONG value, LONG* out,
                          const EditParams* params);

// The type-9 default handler (extra: pointer to the LONG scaled flag).
LONG ctl_SpinEdit(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                  const void* extra);
BOOL ctl_InitSpinRange(ControlContext* context, const ControlRecord* record, const LONG* scaled);
BOOL ctl_ShowSpinValue(ControlContext* context, const ControlRecord* record, const LONG* scaled);
// ctl_OnSpin: the step of an up-down to position (high word of wParam).
// 1 done, 0 failure.
LONG ctl_OnSpin(ControlContext* context, WPARAM wParam, const ControlRecord* record, const LONG* scaled,
                const ControlRecord* buddy, BOOL unitField);
// ctl_ComputeSpinValue: 1 with the new stored value, 2 unchanged.
LONG ctl_ComputeSpinValue(ControlContext* context, WPARAM wParam, const ControlRecord* record, const LONG* scaled,
                          const ControlRecord* buddy, BOOL unitField, LONG* value);
// ctl_GetValueAsInt: the current value of the control's setting, in the
// shown scale when scaled. 1, 0 when it cannot be read.
BOOL ctl_GetValueAsInt(HWND page, const ControlRecord* record, BOOL scaled, LONG* value);
// ctl_ReadBuddyValue: the buddy's typed number (shown scale), checked. 1
// when it was read.
BOOL ctl_ReadBuddyValue(ControlContext* context, const ControlRecord* buddy, LONG* value);
// ctl_ConvertSpinValue: a shown value to the stored form (inches to tenths
// of a millimetre, then the scaled conversion).
LONG ctl_ConvertSpinValue(DDMID id, WORD type, LONG value, BOOL inches, BOOL scaled);

// ui_SetUnitLabels: the controls of the zero-terminated id list show the
// unit's name (460 millimetres, 461 inches).
BOOL ui_SetUnitLabels(HWND page, SHORT unit, const LONG* ids);
// ui_FormatRangeText: "(minimum - maximum unit)" of a DDMID's stored range
// in the unit into text (UI_RANGE_CHARS); *decimals those shown. 1, 0 when
// it cannot be made.
BOOL ui_FormatRangeText(HWND page, DDMID id, LONG maximum, LONG minimum, SHORT unit, WORD* decimals, WCHAR* text);
// Own handlers: the millimetre/inch radio pair (type 14 with a
// RadioGroupParams of two buttons), a unit label and a range label.
LONG ctl_UnitRadioHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRecord* record, const void* extra);
LONG ctl_UnitLabel(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                   const void* extra);
LONG ctl_RangeLabel(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                    const void* extra);
