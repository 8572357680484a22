// Up-down controls beside edit fields, the sheet's length unit (the
// millimetre/inch radio pair, lengths between their stored and shown
// forms) and the unit and range labels.
#include <cstring>

#include "common/units.h"
#include "common/values.h"
#include "ctl-buttons.h"
#include "ctl-edits.h"
#include "label-texts.h"
#include "ui-utils.h"

namespace {

// Inclusive bounds of the setting ids whose inch limits ui_FormatRangeText may round to a multiple
// of ten.
constexpr DDMID kFirstCustomPaper = 5889;
constexpr DDMID kLastCustomPaper = 5928;

// Null for a missing page or record as well as for a control the page lacks, so callers test one
// result.
HWND local_Window(HWND page, const ControlRecord* record) {
  return page && record ? GetDlgItem(page, record->controlId) : nullptr;
}

// A page without a UI state counts as metric.
bool local_Inches(HWND page) {
  UiState* state = ui_GetUiState(page);
  return state && ui_GetUnit(state) == UI_MEASURE_US;
}

const EditParams* local_EditParams(const ControlRecord* record) {
  return record ? static_cast<const EditParams*>(record->extra) : nullptr;
}

// A stored number in the shown scale of a scaled setting.
LONG local_Shown(DDMID id, WORD type, LONG value) {
  // Direction 2 goes from stored to shown; ctl_ConvertSpinValue uses 1 for the way back. When the
  // conversion declines, the stored number is used as it is.
  LONG shown = value;
  if (ui_ConvertScaledValue(2, id, type, &value, &shown)) return shown;
  return value;
}

// An up-down that writes its position into the buddy has overwritten what
// was typed there (after stepping from it): the buddy's text is the step's
// result, not a base to step from.
bool local_WritesBuddy(HWND spin, HWND buddy) {
  // The style alone is not enough: the up-down may be attached to a window other than the edit
  // found through the records, so the window it reports is compared too.
  if (!spin || !buddy || (GetWindowLongW(spin, GWL_STYLE) & UDS_SETBUDDYINT) == 0) return false;
  return reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)) == buddy;
}

// Takes 64 bits so that a sum beyond the LONG range is compared before it is narrowed.
LONG local_Clamp(LONG64 v, LONG minimum, LONG maximum) {
  if (v < minimum) return minimum;
  if (v > maximum) return maximum;
  return static_cast<LONG>(v);
}

}  // namespace

// ctl_ConvertUnitValue: see the header. 268, 269, 324 and 1825-1828 carry
// their length in the low 16 bits; 460 and 461 in the whole value.
LONG ctl_ConvertUnitValue(HWND page, LONG direction, DDMID id, WORD type, LONG value, LONG* out,
                          const EditParams* params) {
  (void)type;
  (void)params;
  // Answers -1 without an output, 0 for an id that is no length (the value is passed through) and
  // 1 for a length, converted or not.
  if (!out) return -1;
  *out = value;
  const bool low16 = id == 268 || id == 269 || id == 324 || (id >= 1825 && id <= 1828);
  const bool whole = id == 460 || id == 461;
  if (!low16 && !whole) return 0;
  // In millimetres the stored and shown numbers are the same, so the copy made above is already
  // the result.
  if (!local_Inches(page)) return 1;
  auto convert = [&](LONG v) {
    // Any direction other than EDIT_SHOWN_TO_STORED converts towards inches.
    return direction == EDIT_SHOWN_TO_STORED ? cmn_HundredthInchToTenthMm(v) : ui_ToHundredthInch(v, id);
  };
  if (whole) {
    *out = convert(value);
  } else {
    // The SHORT cast keeps the sign of a negative length: a low word of 0xFFFF is converted as -1.
    // The high word is put back unchanged, and the result is masked so that its sign bits cannot
    // spill into it. With 254 converting to 100, 0x000200FE becomes 0x00020064.
    const LONG converted = convert(static_cast<SHORT>(value & 0xFFFF));
    *out = static_cast<LONG>((static_cast<DWORD>(value) & 0xFFFF0000u) | (static_cast<DWORD>(converted) & 0xFFFFu));
  }
  return 1;
}

// ------------------------------------------------------------- up-downs

// ctl_SpinEdit: see the header. Only the step's own position message moves
// the value (the end of a scroll carries none).
LONG ctl_SpinEdit(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                  const void* extra) {
  // A null pointer or a zero behind it means the setting is not scaled.
  const auto* scaled = static_cast<const LONG*>(extra);
  HWND page = ctx_GetWindow(context);
  if (!page || !record) return 0;
  switch (message) {
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Activating the page sets the limits and then the position; a refresh sets the position
      // alone and relies on limits set earlier.
      if (header && header->code == PSN_SETACTIVE) ctl_InitSpinRange(context, record, scaled);
      return 0;
    }
    case WM_UI_REFRESH:
      ctl_ShowSpinValue(context, record, scaled);
      return 0;
    case WM_VSCROLL: {
      if (LOWORD(wParam) != SB_THUMBPOSITION) return 0;
      const ControlRecord* buddy = ui_FindControlByType(context, page, record, CTL_EDIT);
      HWND buddyWindow = local_Window(page, buddy);
      // A read-only buddy blocks the step before anything is computed or changed.
      if (buddyWindow && (GetWindowLongW(buddyWindow, GWL_STYLE) & ES_READONLY)) return 0;
      const EditParams* params = local_EditParams(buddy);
      const BOOL unitField = params && (params->flags & EDIT_UNIT_LENGTH);
      EditText* state = buddy ? ctl_FindEditText(page, buddy->controlId) : nullptr;
      // The busy mark covers the whole step, during which the focus moves and the buddy's text may
      // be rewritten.
      if (state) state->busy = 1;
      const LONG done = ctl_OnSpin(context, wParam, record, scaled, buddy, unitField);
      // Looked up again instead of keeping the pointer across ctl_OnSpin; a state that is gone by
      // then is skipped.
      state = buddy ? ctl_FindEditText(page, buddy->controlId) : nullptr;
      if (state) state->busy = 0;
      // The sense is reversed here: a step that ctl_OnSpin could not carry out answers 1.
      return done ? 0 : 1;
    }
    default:
      return 0;
  }
}

// ctl_InitSpinRange: UDM_SETRANGE with the upper limit in the low word.
BOOL ctl_InitSpinRange(ControlContext* context, const ControlRecord* record, const LONG* scaled) {
  HWND page = ctx_GetWindow(context);
  HWND spin = local_Window(page, record);
  LONG minimum = 0;
  LONG maximum = 0;
  if (!spin || !ui_GetControlRange(context, record, &minimum, &maximum)) return FALSE;
  // The limits must be in the same scale as the position that ctl_ShowSpinValue sets, or the
  // control would stop at the wrong numbers.
  if (scaled && *scaled) {
    const DDMID id = ui_GetCurrentSettingId(page, record);
    const SettingValue* value = ui_GetCurrentValue(page, record);
    const WORD type = value ? value->type : CMN_TYPE_SHORT;
    minimum = local_Shown(id, type, minimum);
    maximum = local_Shown(id, type, maximum);
  }
  // Each limit travels as 16 bits, so it has to fit a signed word. A range of 10 to 200 is sent as
  // 0x000A00C8.
  SendMessageW(spin, UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(maximum), static_cast<WORD>(minimum)));
  // The position follows the range because an up-down forces a new position into the limits it has
  // at that moment.
  return ctl_ShowSpinValue(context, record, scaled);
}

BOOL ctl_ShowSpinValue(ControlContext* context, const ControlRecord* record, const LONG* scaled) {
  HWND page = ctx_GetWindow(context);
  HWND spin = local_Window(page, record);
  LONG value = 0;
  // Without a window or a numeric current value the control keeps its position and display state.
  if (!spin || !ctl_GetValueAsInt(page, record, scaled && *scaled, &value)) return FALSE;
  SendMessageW(spin, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(value), 0));
  if (ctx_HasPermission(context)) ctl_ShowControlById(page, record, nullptr);
  return TRUE;
}

BOOL ctl_GetValueAsInt(HWND page, const ControlRecord* record, BOOL scaled, LONG* value) {
  const SettingValue* current = ui_GetCurrentValue(page, record);
  // Text settings have no number to step, so they are refused before *value is written.
  if (!current || !value || current->type == CMN_TYPE_WSTR) return FALSE;
  *value = val_GetInt(current->type, &current->value);
  if (scaled) {
    LONG shown = 0;
    // The value is passed in its own type, not as the widened LONG. If the conversion fails,
    // *value keeps the stored number set above.
    if (ui_ConvertScaledValue(2, current->id, current->type, &current->value, &shown)) *value = shown;
  }
  return TRUE;
}

BOOL ctl_ReadBuddyValue(ControlContext* context, const ControlRecord* buddy, LONG* value) {
  const EditParams* params = local_EditParams(buddy);
  // A text field is refused even if digits were typed into it.
  if (!params || (params->flags & EDIT_TEXT)) return FALSE;
  // ctl_ReadEditValue reports success as 0, which becomes TRUE here.
  return ctl_ReadEditValue(context, buddy, value, nullptr, params, TRUE) == 0;
}

LONG ctl_ConvertSpinValue(DDMID id, WORD type, LONG value, BOOL inches, BOOL scaled) {
  // The order mirrors the display, where the scale is applied first and inches last: going back,
  // inches are undone first and then the scale.
  LONG v = inches ? cmn_HundredthInchToTenthMm(value) : value;
  if (scaled) {
    LONG stored = v;
    if (ui_ConvertScaledValue(1, id, type, &v, &stored)) v = stored;
  }
  return v;
}

// ctl_ComputeSpinValue: see the header. The step continues from a valid
// number typed into the buddy; an up-down that writes into its buddy has
// already stepped from it, so its position alone gives the step.
LONG ctl_ComputeSpinValue(ControlContext* context, WPARAM wParam, const ControlRecord* record, const LONG* scaled,
                          const ControlRecord* buddy, BOOL unitField, LONG* value) {
  HWND page = ctx_GetWindow(context);
  const SettingValue* current = ui_GetCurrentValue(page, record);
  LONG minimum = 0;
  LONG maximum = 0;
  // Answers 0 when something cannot be read, 1 with the new stored number in *value, and 2 when
  // the position has not moved.
  if (!current || !value || !ui_GetControlRange(context, record, &minimum, &maximum)) return 0;
  const bool inches = unitField && local_Inches(page);
  const BOOL isScaled = scaled && *scaled;
  // The position is a signed word: 0xFFFF must read as -1, not 65535.
  const LONG position = static_cast<SHORT>(HIWORD(wParam));
  LONG c = 0;
  if (!ctl_GetValueAsInt(page, record, isScaled, &c)) return 0;
  // The up-down was last set to the current value, so equality means there is no step to apply.
  if (position == c) return 2;
  bool typedBase = false;
  LONG base = 0;
  if (buddy) {
    HWND spin = local_Window(page, record);
    // Taking the focus first lets an edit that holds it handle the loss before its text is read.
    SetFocus(spin);
    LONG typed = 0;
    if (!local_WritesBuddy(spin, local_Window(page, buddy)) && ctl_ReadBuddyValue(context, buddy, &typed)) {
      const LONG stored = ctl_ConvertSpinValue(current->id, current->type, typed, inches, isScaled);
      // The limits are in stored form, so the typed number is converted for the test while the
      // base keeps its shown form. A typed number outside the limits is ignored and the step
      // starts from the current value.
      if (stored >= minimum && stored <= maximum) {
        base = typed;
        typedBase = true;
      }
    }
  }
  // The position counts in the setting's shown scale, but an inch field steps in hundredths of an
  // inch, so the base is brought to that unit.
  if (!typedBase) base = inches ? ui_ToHundredthInch(c, current->id) : c;
  // position - c is the step. With a current value of 100, a position of 101 and 250 typed, the
  // result is 251. In inches, 254 tenths of a millimetre give a base of 100, and one step leads to
  // 101 hundredths, not to 255 tenths. The sum is made in 64 bits so that a large typed base
  // cannot overflow.
  const LONG64 shown = static_cast<LONG64>(base) + position - c;
  // The first clamp makes the sum fit a LONG. The second, against the stored limits, is needed
  // after the conversion because rounding or a step past the end can leave the range.
  const LONG stored = ctl_ConvertSpinValue(current->id, current->type, local_Clamp(shown, -0x7FFFFFFF, 0x7FFFFFFF),
                                           inches, isScaled);
  *value = local_Clamp(stored, minimum, maximum);
  return 1;
}

// ctl_OnSpin: see the header.
LONG ctl_OnSpin(ControlContext* context, WPARAM wParam, const ControlRecord* record, const LONG* scaled,
                const ControlRecord* buddy, BOOL unitField) {
  LONG next = 0;
  const LONG computed = ctl_ComputeSpinValue(context, wParam, record, scaled, buddy, unitField, &next);
  if (computed == 2) {
    // No value changes, but the buddy is redrawn so that it shows the current value in its own
    // format.
    if (buddy) ctl_ShowEditValue(context, buddy, local_EditParams(buddy));
    return 1;
  }
  const SettingValue* value = ui_GetCurrentValue(ctx_GetWindow(context), record);
  if (computed != 1 || !value) return 0;
  // Zeroed first because val_Copy fills it according to the setting's type, which may be narrower
  // than the union.
  DdmValue newValue{};
  val_Copy(value->type, &newValue, &next);
  const LONG result = ctl_ChangeValue(context, record, value, &newValue);
  // ctl_ChangeValue has already set the outcome with the changed ids, so nothing is redrawn here.
  if (result == 1) return 1;
  // The change was not taken: the up-down has already moved and the buddy may hold typed text, so
  // both return to the current value.
  ctl_ShowSpinValue(context, record, scaled);
  if (buddy) ctl_ShowEditValue(context, buddy, local_EditParams(buddy));
  // Only -1 counts as a failure; any other refusal is a handled step.
  return result == -1 ? 0 : 1;
}

// ------------------------------------------------------ units and labels

BOOL ui_SetUnitLabels(HWND page, SHORT unit, const LONG* ids) {
  if (!page || !ids) return FALSE;
  // Starts empty, so a string that cannot be loaded blanks the labels instead of showing garbage.
  WCHAR name[EDIT_UNIT_LABEL_CHARS + 1] = {};
  LoadStringW(ui_GetResourceModule(), unit == UI_MEASURE_US ? EDIT_STR_INCHES : EDIT_STR_MILLIMETRES, name,
              EDIT_UNIT_LABEL_CHARS + 1);
  // The id list ends with 0; ids without a control on this page are skipped.
  for (const LONG* id = ids; *id != 0; ++id) {
    HWND control = GetDlgItem(page, *id);
    if (control) SetWindowTextW(control, name);
  }
  return TRUE;
}

// ui_FormatRangeText: see the header. The limits come in stored tenths of
// a millimetre (shown scale for scaled settings).
BOOL ui_FormatRangeText(HWND page, DDMID id, LONG maximum, LONG minimum, SHORT unit, WORD* decimals, WCHAR* text) {
  if (!text) return FALSE;
  // Emptied before any work, so the caller does not read an old text after a failure.
  text[0] = 0;
  LONG low = minimum;
  LONG high = maximum;
  if (unit == UI_MEASURE_US) {
    low = ui_ToHundredthInch(low, id);
    high = ui_ToHundredthInch(high, id);
    DWORD units[2] = {};
    if (id >= kFirstCustomPaper && id <= kLastCustomPaper && ui_GetUnitSettings(ui_GetUiState(page), units) &&
        units[1]) {
      // Rounds to the nearest ten hundredths, halves upwards: 1164 becomes 1160 and 1165 becomes
      // 1170. This holds for limits that are not negative.
      low = (low + 5) / 10 * 10;
      high = (high + 5) / 10 * 10;
    }
  }
  WORD shown = 0;
  ui_GetValueDecimals(id, unit, &shown);
  if (decimals) *decimals = shown;
  return ui_FormatRange(ui_GetResourceModule(), low, high, shown, unit, text);
}

// ctl_UnitRadioHandler: see the header. The type's default runs first.
LONG ctl_UnitRadioHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRecord* record, const void* extra) {
  ControlHandler next = ctx_GetNextHandler(context);
  const LONG result = next ? next(context, message, wParam, lParam, record, extra) : 0;
  const auto* params = static_cast<const RadioGroupParams*>(extra);
  HWND page = ctx_GetWindow(context);
  UiState* state = ui_GetUiState(page);
  // Needs both ids, millimetres first and inches second; otherwise the answer is 1, whatever the
  // default handler returned.
  if (!state || !params || params->count < 2 || !params->ids) return 1;
  const LONG millimetres = params->ids[0];
  const LONG inches = params->ids[1];
  if (ctl_IsRefreshMessage(message, lParam)) {
    // CheckRadioButton clears the buttons from the first id to the last, so the millimetre id must
    // not be above the inch id and no foreign radio button may lie between them.
    CheckRadioButton(page, millimetres, inches, ui_GetUnit(state) == UI_MEASURE_US ? inches : millimetres);
  } else if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    ui_SetUnit(state, static_cast<LONG>(LOWORD(wParam)) == inches ? UI_MEASURE_US : UI_MEASURE_METRIC);
    // The outcome carries no list of changed ids, since the unit is kept in the UI state and not
    // in a setting.
    ctx_SetOutcome(context, 1, nullptr, record);
  }
  return result;
}

// ctl_UnitLabel: see the header.
LONG ctl_UnitLabel(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                   const void* extra) {
  HWND page = ctx_GetWindow(context);
  UiState* state = ui_GetUiState(page);
  if (record && state && ctl_IsRefreshMessage(message, lParam)) {
    // A list of one, with the 0 that ui_SetUnitLabels stops at.
    const LONG ids[] = {record->controlId, 0};
    ui_SetUnitLabels(page, ui_GetUnit(state), ids);
  }
  ControlHandler next = ctx_GetNextHandler(context);
  return next ? next(context, message, wParam, lParam, record, extra) : 0;
}

// ctl_RangeLabel: see the header. The label is the setting's name, the
// suffix and the range in the sheet's unit.
LONG ctl_RangeLabel(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                    const void* extra) {
  HWND page = ctx_GetWindow(context);
  UiState* state = ui_GetUiState(page);
  HWND label = local_Window(page, record);
  LONG minimum = 0;
  LONG maximum = 0;
  // The range is fetched last, so other messages do not pay for it.
  if (label && state && ctl_IsRefreshMessage(message, lParam) &&
      ui_GetControlRange(context, record, &minimum, &maximum)) {
    const DDMID id = ctl_GetSettingId(record, 0);
    const SettingValue* value = ui_GetControlValue(context, record, 0);
    const WORD type = value ? value->type : CMN_TYPE_SHORT;
    WCHAR range[UI_RANGE_CHARS] = {};
    WCHAR text[UI_LABEL_CHARS] = {};
    WORD decimals = 0;
    // The limits are brought to the shown scale before the unit is applied. If either text cannot
    // be built, the label keeps what it shows.
    if (ui_FormatRangeText(page, id, local_Shown(id, type, maximum), local_Shown(id, type, minimum),
                           ui_GetUnit(state), &decimals, range) &&
        ui_GetItemLabelText(page, text, id, record->accessKeyTextId, EDIT_STR_RANGE_SUFFIX, range))
      SetWindowTextW(label, text);
  }
  ControlHandler next = ctx_GetNextHandler(context);
  return next ? next(context, message, wParam, lParam, record, extra) : 0;
}
