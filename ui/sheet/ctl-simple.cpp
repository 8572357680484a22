// The simple control types: check boxes, radio buttons of an option group,
// scroll bars, trackbars, static and file-name texts, option pictures and
// plain controls shown by constraint state; show conditions and the
// rebuild of a setting's option list.
#include <string>

#include "common/module.h"
#include "common/ui-state.h"
#include "ctl-buttons.h"
#include "sheet.h"
#include "ui-utils.h"

namespace {

// Handles the messages of simple property sheet controls by moving a setting's current value
// between the session state and a window. Each control type has a handler that takes a page
// message with the control's record and its own extra parameters: refresh messages lead to a show
// function that reads the current value, user input to a function that turns the control's state
// into a new value. New values pass through local_Change, whose result 2 makes the control be
// drawn again from the current setting. Pictures also replace their window procedure, which must
// be saved in a page item list beforehand.
constexpr DDMID kNoStore = 0xFFFF;
// Buffer size including the terminator, so a resource text shows at most 255 characters.
constexpr int kStaticChars = 256;
// Page item list that keeps each picture's former window procedure, keyed by page window, control
// id and picture window. Storing, finding and removing must use the same key.
constexpr int kPictureItems = 2;

// The change through the constraint check, its outcome set when accepted.
LONG local_Change(ControlContext* context, const ControlRecord* record, const DdmValue* newValue) {
  // A record without a current value gives -1, the same result that the click functions turn into
  // their error return 1.
  const SettingValue* value = ui_GetCurrentValue(context->window, record);
  return value ? ctl_ChangeValue(context, record, value, newValue) : -1;
}

// Wraps a whole number for local_Change. The rest of the value is zeroed first, so no stray bytes
// reach the constraint check.
LONG local_ChangeNumber(ControlContext* context, const ControlRecord* record, LONG number) {
  DdmValue value{};
  value.i32 = number;
  return local_Change(context, record, &value);
}

// The option item of the control's selected option, or null.
const OptionItem* local_SelectedItem(HWND window, const ControlRecord* record) {
  // The selection is an index into the list and may be negative when nothing is selected. Both
  // bounds are checked because list and selection come from separate lookups; with 3 items, only 0
  // to 2 give an item.
  OptionList* list = ui_GetCurrentOptionList(window, record);
  LONG selected = ui_GetCurrentSelectedOption(window, record);
  if (!list || !list->items || selected < 0 || selected >= list->count) return nullptr;
  return &list->items[selected];
}

// On false the caller's number is left untouched, so callers must test the result before using it.
bool local_CurrentNumber(HWND window, const ControlRecord* record, LONG* number) {
  const SettingValue* value = ui_GetCurrentValue(window, record);
  if (!value) return false;
  *number = val_GetInt(value->type, &value->value);
  return true;
}

// Disabled and hidden count alike here: the scroll bar and the slider then keep their old
// position, and a radio button takes the state of its own option.
bool local_Hidden(SHORT state) { return state == UI_STATE_DISABLED || state == UI_STATE_HIDDEN; }

// Accepts null arguments, which lets handlers pass context and record on unchecked and test only
// the returned window.
HWND local_Window(const ControlContext* context, const ControlRecord* record) {
  return context && record ? GetDlgItem(context->window, record->controlId) : nullptr;
}

// Converts between the stored number and the one on the slider: mode 2 is used on the way to the
// control, mode 1 on the way back. Unless scaled is exactly 1, the value passes through unchanged.
// The output starts as the input, and a missing current value is passed on as id 0 and type 0.
LONG local_Scaled(int mode, HWND window, const ControlRecord* record, LONG scaled, LONG value) {
  if (scaled != 1) return value;
  LONG out = value;
  const SettingValue* current = ui_GetCurrentValue(window, record);
  ui_ConvertScaledValue(mode, current ? current->id : 0, current ? current->type : 0, &value, &out);
  return out;
}

}  // namespace

// ------------------------------------------------------------ check boxes

// ctl_ShowCheckBox: option 0 checks the box; any other selection (none
// included) clears it. Then the display state.
BOOL ctl_ShowCheckBox(ControlContext* context, const ControlRecord* record) {
  if (!context || !record) return FALSE;
  // The comparison with 0 below makes a missing selection, such as -1, look the same as option 1:
  // unchecked.
  LONG selected = ui_GetCurrentSelectedOption(context->window, record);
  CheckDlgButton(context->window, record->controlId, selected == 0 ? BST_CHECKED : BST_UNCHECKED);
  return ctl_ShowControlById(context->window, record, nullptr);
}

// ctl_OnCheckBoxClick: a checked box selects option 0, else option 1. 0;
// 1 for an error or missing data.
LONG ctl_OnCheckBoxClick(ControlContext* context, const ControlRecord* record) {
  OptionList* list = context ? ui_GetCurrentOptionList(context->window, record) : nullptr;
  // Both options must exist, since unchecking reads item 1. A list with one item is an error even
  // when the box is being checked.
  if (!list || !list->items || list->count < 2) return 1;
  // Reads the state the box has after the click, so the button is expected to toggle itself before
  // the notification arrives.
  const bool checked = SendDlgItemMessageW(context->window, record->controlId, BM_GETCHECK, 0, 0) == BST_CHECKED;
  LONG result = local_Change(context, record, &list->items[checked ? 0 : 1].value);
  // The box already shows the user's click at this point. Drawing it again from the selection
  // brings it back in line with the setting.
  if (result == 2) ctl_ShowCheckBox(context, record);
  return result == -1 ? 1 : 0;
}

LONG ctl_CheckBox(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                  const void* extra) {
  (void)extra;
  if (ctl_IsRefreshMessage(message, lParam)) {
    ctl_ShowCheckBox(context, record);
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  // Notifications other than a click return 1, and messages that are neither refresh nor command
  // return 0.
  if (HIWORD(wParam) != BN_CLICKED) return 1;
  return ctl_OnCheckBoxClick(context, record);
}

// --------------------------------------------------------- radio buttons

namespace {

// Position of the record's button in the group's id array, or -1. The position doubles as the
// option index, so ids must stand in the same order as the options: in {101, 102, 103}, button 102
// stands for option 1.
LONG local_GroupPosition(const ControlRecord* record, const RadioGroupParams* params) {
  for (LONG i = 0; params && params->ids && i < params->count; ++i) {
    if (params->ids[i] == record->controlId) return i;
  }
  return -1;
}

}  // namespace

// ctl_ShowRadioButtons: see the header. Options in state 1 disable their
// button, in state 6 hide it.
BOOL ctl_ShowRadioButtons(ControlContext* context, const ControlRecord* record, const RadioGroupParams* params,
                          BOOL all) {
  if (!context || !record || !params || !params->ids) return FALSE;
  HWND window = context->window;
  const LONG selected = ui_GetCurrentSelectedOption(window, record);
  const LONG own = local_GroupPosition(record, params);
  if (own < 0) return FALSE;
  for (LONG i = 0; i < params->count; ++i) {
    // Without all, only the record's own button is checked or cleared, as each button's record
    // gets its own refresh. After a click with result 2 the whole group is redrawn, because the
    // click has also cleared another button.
    if (!all && i != own) continue;
    CheckDlgButton(window, params->ids[i], i == selected ? BST_CHECKED : BST_UNCHECKED);
  }
  // The state of the whole setting goes first, and the option states below then override it for
  // single buttons. In the other order, the record's own button could lose its option's state.
  ctl_ShowControlById(window, record, nullptr);
  const DDMID id = ui_GetCurrentSettingId(window, record);
  for (LONG i = 0; i < params->count; ++i) {
    SHORT state = 0;
    // Options without a display state keep what the button shows already. This loop covers the
    // whole group even when all is FALSE.
    if (!ui_GetOptionDisplayState(window, id, i, &state, nullptr)) continue;
    if (local_Hidden(state)) ctl_ShowControl(GetDlgItem(window, params->ids[i]), state);
  }
  return TRUE;
}

// ctl_OnRadioClick: a checked button makes its option the value. 0; 1 for
// an error.
LONG ctl_OnRadioClick(ControlContext* context, const ControlRecord* record, const RadioGroupParams* params) {
  if (!context || !record || !params) return 1;
  // Only the button that ended up checked stores a value; a command from an unchecked one returns
  // 0 and changes nothing.
  if (IsDlgButtonChecked(context->window, record->controlId) != BST_CHECKED) return 0;
  OptionList* list = ui_GetCurrentOptionList(context->window, record);
  const LONG own = local_GroupPosition(record, params);
  // A group may have more buttons than the list has options, so the position is checked against
  // the list before it is used as an index.
  if (!list || !list->items || own < 0 || own >= list->count) return 1;
  LONG result = local_Change(context, record, &list->items[own].value);
  if (result == 2) ctl_ShowRadioButtons(context, record, params, TRUE);
  return result == -1 ? 1 : 0;
}

LONG ctl_RadioButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                     const void* extra) {
  (void)wParam;
  const auto* params = static_cast<const RadioGroupParams*>(extra);
  if (ctl_IsRefreshMessage(message, lParam)) {
    ctl_ShowRadioButtons(context, record, params, FALSE);
    return 0;
  }
  // The notification code is not looked at; the check state tested in ctl_OnRadioClick decides
  // whether anything is stored.
  if (message == WM_COMMAND) return ctl_OnRadioClick(context, record, params);
  return 0;
}

// ----------------------------------------------------------- scroll bars

// ctl_ShowScrollValue: the value as the position (shifted by a negative
// minimum) unless the setting is disabled or hidden.
BOOL ctl_ShowScrollValue(ControlContext* context, const ControlRecord* record) {
  HWND bar = local_Window(context, record);
  LONG minimum = 0;
  LONG maximum = 0;
  LONG value = 0;
  SHORT state = 0;
  if (!bar || !ui_GetControlRange(context, record, &minimum, &maximum) ||
      !ctl_ShowControlById(context->window, record, &state))
    return FALSE;
  // A disabled or hidden setting, or one without a value, still counts as success: the display
  // state has been applied and the thumb stays where it was.
  if (local_Hidden(state) || !local_CurrentNumber(context->window, record, &value)) return TRUE;
  // Must mirror the range set on page activation. For a setting from -50 to 50 the bar runs from 0
  // to 100, so the value -20 is shown at position 30.
  SetScrollPos(bar, SB_CTL, minimum < 0 ? value - minimum : value, TRUE);
  return TRUE;
}

// ctl_OnScroll: see the header.
BOOL ctl_OnScroll(ControlContext* context, WPARAM wParam, const ControlRecord* record, const ScrollParams* params) {
  LONG minimum = 0;
  LONG maximum = 0;
  LONG v = 0;
  if (!context || !record || !params || !ui_GetControlRange(context, record, &minimum, &maximum) ||
      !local_CurrentNumber(context->window, record, &v))
    return FALSE;
  // Direction 0 makes the upper end of the bar the maximum, so SB_LINEUP raises the value; any
  // other direction makes it lower the value. With value 10 and page step 5, SB_PAGEUP gives 15
  // for direction 0 and 5 otherwise.
  const bool up = params->direction == 0;
  const LONG page = params->pageStep;
  LONG next = v;
  switch (LOWORD(wParam)) {
    case SB_TOP: next = up ? maximum : minimum; break;
    case SB_BOTTOM: next = up ? minimum : maximum; break;
    case SB_LINEUP: next = up ? v + 1 : v - 1; break;
    case SB_LINEDOWN: next = up ? v - 1 : v + 1; break;
    case SB_PAGEUP: next = up ? v + page : v - page; break;
    case SB_PAGEDOWN: next = up ? v - page : v + page; break;
    case SB_THUMBPOSITION:
    // Takes back the shift made for a negative minimum: position 30 with minimum -50 gives -20.
    // The position comes from the 16-bit high word of wParam, so it is read as 0 to 65535.
    // Direction plays no part here.
    case SB_THUMBTRACK: next = static_cast<LONG>(HIWORD(wParam)) + (minimum < 0 ? minimum : 0); break;
    // Other codes, SB_ENDSCROLL among them, store nothing, and ctl_ScrollBar then returns 1.
    default: return FALSE;
  }
  // Steps near an end stop at the limit: value 98 with page step 5 and maximum 100 gives 100, not
  // 103.
  if (next < minimum) next = minimum;
  if (next > maximum) next = maximum;
  // A control whose setting id is this marker has nothing to write to, so the scroll counts as
  // handled without a change.
  if (ui_GetCurrentSettingId(context->window, record) == kNoStore) return TRUE;
  if (local_ChangeNumber(context, record, next) == 2) ctl_ShowScrollValue(context, record);
  return TRUE;
}

LONG ctl_ScrollBar(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                   const void* extra) {
  // The range is set only when the page becomes active; a WM_UI_REFRESH updates just the position.
  // The range has to come before the position, because Windows keeps a scroll position within the
  // current range.
  if (message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_SETACTIVE) {
    HWND bar = local_Window(context, record);
    LONG minimum = 0;
    LONG maximum = 0;
    if (bar && ui_GetControlRange(context, record, &minimum, &maximum)) {
      // The bar counts from 0 when the setting goes below it.
      if (minimum < 0) {
        // No redraw here, since ctl_ShowScrollValue redraws the bar when it sets the position.
        SetScrollRange(bar, SB_CTL, 0, maximum - minimum, FALSE);
      } else {
        SetScrollRange(bar, SB_CTL, minimum, maximum, FALSE);
      }
    }
    ctl_ShowScrollValue(context, record);
    return 0;
  }
  if (message == WM_UI_REFRESH) {
    ctl_ShowScrollValue(context, record);
    return 0;
  }
  if (message == WM_HSCROLL || message == WM_VSCROLL) {
    return ctl_OnScroll(context, wParam, record, static_cast<const ScrollParams*>(extra)) ? 0 : 1;
  }
  return 0;
}

// ------------------------------------------------------------- trackbars

BOOL ctl_InitSlider(ControlContext* context, const ControlRecord* record, const SliderParams* params) {
  // Sets up range, page size and ticks but not the position. It has to run before
  // ctl_ShowSliderValue, because a trackbar limits its position to the range in force.
  HWND slider = local_Window(context, record);
  LONG minimum = 0;
  LONG maximum = 0;
  if (!slider || !params || !ui_GetControlRange(context, record, &minimum, &maximum)) return FALSE;
  // Both limits go through the same conversion as the position, so the thumb and the ends of the
  // track share one unit.
  minimum = local_Scaled(2, context->window, record, params->scaled, minimum);
  maximum = local_Scaled(2, context->window, record, params->scaled, maximum);
  // The two limits travel as 16-bit halves of one parameter, so the converted range has to fit in
  // 16 bits.
  SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(minimum, maximum));
  SendMessageW(slider, TBM_SETPAGESIZE, 0, params->pageSize);
  // A frequency of 0 leaves the trackbar's tick spacing as it is.
  if (params->tickFrequency != 0) SendMessageW(slider, TBM_SETTICFREQ, params->tickFrequency, 0);
  return TRUE;
}

BOOL ctl_ShowSliderValue(ControlContext* context, const ControlRecord* record, const SliderParams* params) {
  HWND slider = local_Window(context, record);
  SHORT state = 0;
  LONG value = 0;
  if (!slider || !params || !ctl_ShowControlById(context->window, record, &state)) return FALSE;
  // As with scroll bars, a disabled or hidden setting leaves the thumb alone and still returns
  // TRUE.
  if (local_Hidden(state) || !local_CurrentNumber(context->window, record, &value)) return TRUE;
  SendMessageW(slider, TBM_SETPOS, TRUE, local_Scaled(2, context->window, record, params->scaled, value));
  return TRUE;
}

// ctl_OnSliderScroll: line steps, the thumb and the end of a drag store the
// position (a page step is stored by the TB_ENDTRACK after it). 0; 1 for
// other codes.
LONG ctl_OnSliderScroll(ControlContext* context, WPARAM wParam, const ControlRecord* record,
                        const SliderParams* params) {
  const WORD code = LOWORD(wParam);
  if (code != TB_LINEUP && code != TB_LINEDOWN && code != TB_THUMBTRACK && code != TB_ENDTRACK) return 1;
  HWND slider = local_Window(context, record);
  if (!slider || !params) return 1;
  // The position is asked from the trackbar and not taken from wParam, whose high word carries it
  // only for thumb messages.
  LONG position = static_cast<LONG>(SendMessageW(slider, TBM_GETPOS, 0, 0));
  // Mode 1 turns the slider's unit back into the stored one, the counterpart of mode 2 in
  // ctl_ShowSliderValue. Both depend on the same scaled flag.
  position = local_Scaled(1, context->window, record, params->scaled, position);
  if (local_ChangeNumber(context, record, position) == 2) ctl_ShowSliderValue(context, record, params);
  return 0;
}

LONG ctl_Slider(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                const void* extra) {
  const auto* params = static_cast<const SliderParams*>(extra);
  // Activation sets the range and then the position; a plain refresh moves only the thumb.
  if (message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_SETACTIVE) {
    ctl_InitSlider(context, record, params);
    ctl_ShowSliderValue(context, record, params);
    return 0;
  }
  if (message == WM_UI_REFRESH) {
    ctl_ShowSliderValue(context, record, params);
    return 0;
  }
  if (message == WM_HSCROLL || message == WM_VSCROLL) return ctl_OnSliderScroll(context, wParam, record, params);
  return 0;
}

// --------------------------------------------------------------- statics

BOOL ctl_ShowResourceText(ControlContext* context, const ControlRecord* record, const StaticParams* params) {
  HMODULE resources = cmn_GetResourceModule();
  HWND text = local_Window(context, record);
  // Needs a positive string id. On any failure, a string that is missing or empty included, the
  // control keeps its present text.
  if (!text || !params || !resources || params->stringId <= 0) return FALSE;
  WCHAR buffer[kStaticChars] = {};
  if (LoadStringW(resources, static_cast<UINT>(params->stringId), buffer, kStaticChars) <= 0) return FALSE;
  SetWindowTextW(text, buffer);
  return TRUE;
}

LONG ctl_StaticText(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                    const void* extra) {
  (void)wParam;
  const auto* params = static_cast<const StaticParams*>(extra);
  if (!ctl_IsRefreshMessage(message, lParam) || !context || !record || !params) return 0;
  if (params->mode == CTL_STATIC_OPTION_TEXT) {
    const OptionItem* item = local_SelectedItem(context->window, record);
    // Without a selected option, or with one that has no text, the old text stays; the display
    // state is still applied below.
    if (item && item->text) SetWindowTextW(local_Window(context, record), item->text);
  } else if (params->mode == CTL_STATIC_RESOURCE_TEXT) {
    ctl_ShowResourceText(context, record, params);
  }
  ctl_ShowControlById(context->window, record, nullptr);
  return 0;
}

// ctl_ShowFileNameText: the part behind the last carriage return of the
// current option's text (item 0 of a free-value list).
BOOL ctl_ShowFileNameText(ControlContext* context, const ControlRecord* record, const LONG* followId) {
  HWND text = local_Window(context, record);
  if (!text) return FALSE;
  // The followed setting is synchronised before any list is read, and a failure ends here with the
  // old text still in place. A null pointer or UI_NONE means there is nothing to follow.
  if (followId && *followId != UI_NONE &&
      !ui_SyncSettingIndex(context->window, context, record, context->pageIndex, *followId))
    return FALSE;
  OptionList* list = ui_GetCurrentOptionList(context->window, record);
  const OptionItem* item = nullptr;
  // A list of this kind is read at item 0 without asking for the selection; other lists use the
  // selected item.
  if (list && list->kind == OPT_KIND_RANGE_NOVALUE) {
    item = list->items && list->count > 0 ? &list->items[0] : nullptr;
  } else {
    item = local_SelectedItem(context->window, record);
  }
  std::u16string shown;
  if (item && item->text) {
    std::u16string whole(item->text);
    size_t cr = whole.rfind(u'\r');
    // Text without a carriage return shows as empty, not as a whole: "Letter\rletter.frm" shows
    // "letter.frm", while "Letter" alone clears the control. A missing item clears it too.
    if (cr != std::u16string::npos) shown = whole.substr(cr + 1);
  }
  SetWindowTextW(text, shown.c_str());
  return ctl_ShowControlById(context->window, record, nullptr);
}

LONG ctl_FileNameText(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra) {
  (void)wParam;
  if (ctl_IsRefreshMessage(message, lParam)) ctl_ShowFileNameText(context, record, static_cast<const LONG*>(extra));
  return 0;
}

// -------------------------------------------------------------- pictures

HICON ctl_GetOptionIcon(HWND page, const ControlRecord* record) {
  // Returns the icon handle held by the option item without copying it, so callers must not
  // destroy it.
  const OptionItem* item = record ? local_SelectedItem(page, record) : nullptr;
  return item ? item->icon : nullptr;
}

// ctl_SubclassPicture: see the header. The client area becomes one icon.
BOOL ctl_SubclassPicture(ControlContext* context, const ControlRecord* record, const PictureParams* params) {
  HWND picture = local_Window(context, record);
  OptionList* list = picture ? ui_GetCurrentOptionList(context->window, record) : nullptr;
  if (!list || list->count < 1 || !params) return FALSE;
  RECT outer{};
  RECT client{};
  GetWindowRect(picture, &outer);
  GetClientRect(picture, &client);
  // The border is the difference between the outer and the client size, added to the icon size so
  // that the client area fits one icon exactly. With an outer width of 40, a client width of 36
  // and 32-pixel icons, the new outer width is 32 + 4 = 36.
  const int borderX = (outer.right - outer.left) - (client.right - client.left);
  const int borderY = (outer.bottom - outer.top) - (client.bottom - client.top);
  SetWindowPos(picture, nullptr, 0, 0, GetSystemMetrics(SM_CXICON) + borderX, GetSystemMetrics(SM_CYICON) + borderY,
               SWP_NOMOVE | SWP_NOZORDER);
  auto saved = reinterpret_cast<void*>(GetWindowLongPtrW(picture, GWLP_WNDPROC));
  // The old procedure is stored before the new one is installed, because ctl_PictureWndProc looks
  // it up for each message, beginning with the first.
  LONG added = ui_AddPageItemData(kPictureItems, context->window, record->controlId, picture, saved);
  if (added == 0 && params->subclass == 1) {
    SetWindowLongPtrW(picture, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ctl_PictureWndProc));
    return TRUE;
  }
  // Reached when subclassing is not asked for. The entry is taken out again, so that a found entry
  // keeps meaning that the picture is subclassed.
  if (added == 0) ui_RemovePageItemData(kPictureItems, context->window, record->controlId, picture);
  return FALSE;
}

BOOL ctl_UnsubclassPicture(ControlContext* context, const ControlRecord* record) {
  HWND picture = local_Window(context, record);
  if (!picture) return FALSE;
  void* saved = ui_FindPageItemData(kPictureItems, context->window, record->controlId, picture);
  // No entry means the picture was not subclassed, so its procedure is left alone; a second call
  // therefore does nothing.
  if (!saved) return FALSE;
  // The old procedure is put back before its entry goes. In the other order, a message arriving in
  // between would find no saved procedure and be answered with 0.
  SetWindowLongPtrW(picture, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved));
  return ui_RemovePageItemData(kPictureItems, context->window, record->controlId, picture);
}

LRESULT CALLBACK ctl_PictureWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto saved = reinterpret_cast<WNDPROC>(
      ui_FindPageItemData(kPictureItems, GetParent(window), GetDlgCtrlID(window), window));
  // Painting comes first, and the message still goes on to the saved procedure. By then BeginPaint
  // has validated the update region.
  if (message == WM_PAINT) ctl_PaintPicture(window);
  // Goes to the default window procedure and skips the saved one.
  if (message == WM_SHOWWINDOW) {
    DefWindowProcW(window, message, wParam, lParam);
    return 0;
  }
  return saved ? CallWindowProcW(saved, window, message, wParam, lParam) : 0;
}

// ctl_PaintPicture: the icon of the selected option at (0, 0) on the face
// colour.
BOOL ctl_PaintPicture(HWND picture) {
  HWND page = GetParent(picture);
  LONG pageIndex = UI_NO_PAGE;
  // The window procedure has no context, so the page itself is asked for its index; the record is
  // then found by that index and the control id. The send is synchronous, which is why the address
  // of a local variable may be passed.
  SendMessageW(page, WM_UI_GETPAGEINDEX, 0, reinterpret_cast<LPARAM>(&pageIndex));
  const ControlRecord* record = ui_FindPageControl(page, pageIndex, GetDlgCtrlID(picture));
  HICON icon = ctl_GetOptionIcon(page, record);
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(picture, &paint);
  if (!dc) return FALSE;
  // The background is filled even without an icon, so a selection that has none wipes the previous
  // picture.
  FillRect(dc, &paint.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
  if (icon) DrawIcon(dc, 0, 0, icon);
  EndPaint(picture, &paint);
  return TRUE;
}

// ctl_RealizePicturePalette: see the header.
LONG ctl_RealizePicturePalette(ControlContext* context, const ControlRecord* record) {
  HWND picture = local_Window(context, record);
  const OptionItem* item = picture ? local_SelectedItem(context->window, record) : nullptr;
  // For picture options the item's data field is used as a palette handle. The item keeps it;
  // nothing here deletes it.
  auto palette = item ? reinterpret_cast<HPALETTE>(item->data) : nullptr;
  if (!palette) return 0;
  HDC dc = GetDC(picture);
  if (!dc) return 0;
  HPALETTE old = SelectPalette(dc, palette, FALSE);
  LONG realized = static_cast<LONG>(RealizePalette(dc));
  // The earlier palette is selected back before the DC is released, so the item's palette does not
  // stay selected in it.
  if (old) SelectPalette(dc, old, FALSE);
  ReleaseDC(picture, dc);
  return realized;
}

BOOL ctl_RepaintPicture(ControlContext* context, const ControlRecord* record, const PictureParams* params) {
  HWND picture = local_Window(context, record);
  if (!picture) return FALSE;
  // The display state is applied only when bit 0 of applyState is set and bit 0 of cancelApply is
  // clear. The repaint request follows in either case.
  if (params && (params->applyState & 1) && !(params->cancelApply & 1))
    ctl_ShowControlById(context->window, record, nullptr);
  return InvalidateRect(picture, nullptr, TRUE);
}

LONG ctl_Picture(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                 const void* extra) {
  const auto* params = static_cast<const PictureParams*>(extra);
  if (!context || !record) return 0;
  const UINT code = message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
  HWND picture = local_Window(context, record);
  if (ctl_IsRefreshMessage(message, lParam)) {
    // The entry check keeps a repeated page activation from subclassing twice. A second pass would
    // save ctl_PictureWndProc as its own predecessor, and it would then call itself without end.
    if (code == PSN_SETACTIVE && picture &&
        !ui_FindPageItemData(kPictureItems, context->window, record->controlId, picture))
      ctl_SubclassPicture(context, record, params);
    ctl_RealizePicturePalette(context, record);
    ctl_RepaintPicture(context, record, params);
    return 0;
  }
  // A palette change caused by this picture is ignored, since answering it by realizing again
  // could go round in circles. Only a positive count of changed entries leads to a repaint; 0 and
  // the error value -1 do not.
  if (message == WM_QUERYNEWPALETTE ||
      (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wParam) != picture)) {
    LONG realized = ctl_RealizePicturePalette(context, record);
    if (realized > 0) ctl_RepaintPicture(context, record, params);
    return realized;
  }
  // The window procedure is restored when the sheet is cancelled or applied.
  if (code == PSN_RESET || code == PSN_APPLY) {
    ctl_UnsubclassPicture(context, record);
    return 0;
  }
  if (message == WM_UI_GETCONTROLDATA) {
    if (!lParam) return 1;
    // The caller supplies a buffer for a whole PictureParams. Without parameters it stays
    // unwritten and the answer is still 0.
    if (params) *reinterpret_cast<PictureParams*>(lParam) = *params;
    return 0;
  }
  return 0;
}

// ---------------------------------------------------------- plain controls

// ctl_DefaultControl: the constraint state of the current setting on the
// control, by the rule push buttons follow.
LONG ctl_DefaultControl(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra) {
  if (!ctl_IsRefreshMessage(message, lParam)) return 0;
  return ctl_ShowButtonState(context, message, wParam, lParam, record, extra);
}

// ------------------------------------------------------- show conditions

// ctl_EvalShowCondition: met when the deciding control shows the DDMID
// (and the value, with compare flag 1) or has no value at all. 1.
BOOL ctl_EvalShowCondition(ControlContext* context, HWND window, const ControlRecord* record,
                           const ShowCondition* condition, BOOL* met) {
  (void)record;
  if (!context || !condition || !met) return FALSE;
  // The deciding control is looked up on the context's page but in the given window. If it is not
  // found, the condition counts as met, so the dependent control stays visible.
  const ControlRecord* deciding = ui_FindPageControl(window, context->pageIndex, condition->controlId);
  const SettingValue* value = deciding ? ui_GetCurrentValue(window, deciding) : nullptr;
  if (!value) {
    *met = TRUE;
    return TRUE;
  }
  // The wanted value is filled as a whole number and compared by the type of the current value.
  // The comparison runs only when the ids match and compare is 1; otherwise the id alone decides.
  DdmValue wanted{};
  wanted.i32 = condition->value;
  *met = value->id == condition->id &&
         (condition->compare != 1 || val_Compare(value->type, &value->value, &wanted) == 0);
  return TRUE;
}

BOOL ctl_ApplyShowCondition(ControlContext* context, HWND window, const ControlRecord* record,
                            const ShowCondition* condition) {
  BOOL met = FALSE;
  if (!record || !ctl_EvalShowCondition(context, window, record, condition, &met)) return FALSE;
  // The control and its label switch together. A label id of UI_NONE, or an id without a window on
  // the page, is skipped.
  for (LONG id : {record->controlId, condition->labelId}) {
    HWND control = id == UI_NONE ? nullptr : GetDlgItem(window, id);
    if (!control) continue;
    EnableWindow(control, met);
    ShowWindow(control, met ? SW_SHOW : SW_HIDE);
  }
  return TRUE;
}

// ------------------------------------------------------------ option lists

// ui_RebuildOptionList: see the header.
BOOL ui_RebuildOptionList(HWND window, LONG pageIndex, DDMID id) {
  (void)pageIndex;
  SheetSession* session = ui_GetSheetSession(window);
  DdmSession* data = ui_GetDriverData(window);
  if (!session || !session->states || !data) return FALSE;
  // The list and the constraint state belong together, as the state is created for the list's
  // option count. Both are given up before the new list is acquired; if releasing the list fails,
  // the constraint state is not touched.
  if (!ui_ReleaseOptionList(window, id) || !ui_FreeConstraintState(id, session->states->constraints)) return FALSE;
  OptionList* list = nullptr;
  if (ui_AcquireOptionList(window, cmn_GetResourceModule(), data, id, 0, nullptr, &list) != 0 || !list) return FALSE;
  // Uses the new count: if a list grows from 4 to 6 options, the state is made for 6. Should that
  // fail, the new list is released again, so no list remains without its state.
  if (ui_CreateConstraintState(window, id, list->count) == -1) {
    ui_ReleaseOptionList(window, id);
    return FALSE;
  }
  return TRUE;
}
