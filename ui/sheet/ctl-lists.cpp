// Owner-drawn list boxes and combo boxes: their rows (options or settings),
// the row data (icons, check marks, colours), drawing, and the choices a
// person makes by mouse and keyboard, each checked against the constraints.
#include "ctl-lists.h"

#include <algorithm>
#include <string_view>

#include "common/devmode.h"
#include "common/values.h"
#include "ctl-edits.h"
#include "ui-utils.h"

namespace {

// One operation of each list kind: the list box's message and the combo
// box's.
struct ListMessages {
  UINT selectString;
  UINT add;
  UINT insert;
  UINT remove;
  UINT setData;
  UINT getData;
  UINT getText;
  UINT getTextLength;
  UINT getSelection;
  UINT setSelection;
  UINT reset;
  UINT setTabStops;  // 0: none
  WORD selected;     // notifications
  WORD lostFocus;
  // The answers for a failed operation and for a list without memory; local_IsError treats both as
  // failure.
  LRESULT error;
  LRESULT noSpace;
  // The window style bit of a sorted list, which decides how ctl_FillOptionRows selects a row.
  DWORD sortStyle;
};

// The order is fixed by local_Messages: list box first, combo box second. The combo box entry
// takes CBN_SELENDOK as its choice, so a drop-down list closed by cancelling changes no value.
constexpr ListMessages kListMessages[2] = {
    {LB_SELECTSTRING, LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_SETITEMDATA, LB_GETITEMDATA, LB_GETTEXT,
     LB_GETTEXTLEN, LB_GETCURSEL, LB_SETCURSEL, LB_RESETCONTENT, LB_SETTABSTOPS, LBN_SELCHANGE, LBN_KILLFOCUS,
     LB_ERR, LB_ERRSPACE, LBS_SORT},
    {CB_SELECTSTRING, CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_SETITEMDATA, CB_GETITEMDATA, CB_GETLBTEXT,
     CB_GETLBTEXTLEN, CB_GETCURSEL, CB_SETCURSEL, CB_RESETCONTENT, 0, CBN_SELENDOK, CBN_KILLFOCUS, CB_ERR,
     CB_ERRSPACE, CBS_SORT},
};

// The -1 ends the list; the loops of ctl_LoadListIcons and ctl_FreeListIcons run until they meet
// it.
constexpr LONG kListIcons[] = {LIST_ICON_ATTENTION, LIST_ICON_NOTE, LIST_ICON_UNCHECKED, LIST_ICON_CHECKED, -1};
constexpr LONG kNoBitmaps[] = {-1};

// Colours of the keys 1-7 of DDMID 300; key 8 takes DDMID 1855's colour.
constexpr DDMID kColourKeyId = 300;
constexpr DDMID kUserColourId = 1855;
constexpr LONG kUserColourKey = 8;

// Capacity of a row text with its terminator, so 255 characters are the longest text that is read
// back from a row.
constexpr int kRowChars = 256;
constexpr int kFixedStateChars = 20;
// LBN_DBLCLK and CBN_DBLCLK share this number, so one test serves both kinds.
constexpr UINT kDoubleClick = 2;

const ListMessages& local_Messages(LONG kind) { return kListMessages[kind == LIST_KIND_COMBOBOX ? 1 : 0]; }

bool local_IsError(LONG kind, LRESULT result) {
  return result == local_Messages(kind).error || result == local_Messages(kind).noSpace;
}

// States other than these two keep the row. UI_STATE_DISABLED_KEEP is among them: such a setting
// is still listed, with a fixed text in place of its value.
bool local_Offered(SHORT state) { return state != UI_STATE_DISABLED && state != UI_STATE_HIDDEN; }

// The text before the last carriage return (the whole text without one).
void local_CutAtLastReturn(const WCHAR* text, WCHAR* out, size_t chars) {
  if (!out || chars == 0) return;
  out[0] = 0;
  if (!text) return;
  std::u16string_view whole(text);
  size_t n = whole.rfind(u'\r');
  if (n == std::u16string_view::npos) n = whole.size();
  // A longer text is cut to what fits with the terminator. "Tray 1\rnote" gives "Tray 1", and with
  // 5 characters of room "Tray".
  if (n >= chars) n = chars - 1;
  whole.copy(out, n);
  out[n] = 0;
}

HWND local_ListWindow(const ControlContext* context, const ControlRecord* record) {
  return context && record && context->window ? GetDlgItem(context->window, record->controlId) : nullptr;
}

// The text of a row into out (kRowChars); false when it cannot be read or
// does not fit.
bool local_RowText(HWND list, LONG kind, LONG row, WCHAR* out) {
  const ListMessages& m = local_Messages(kind);
  out[0] = 0;
  // The length is asked first because the message that fetches the text takes no buffer size and
  // would write past out.
  LRESULT length = SendMessageW(list, m.getTextLength, row, 0);
  if (length < 0 || length >= kRowChars) return false;
  return !local_IsError(kind, SendMessageW(list, m.getText, row, reinterpret_cast<LPARAM>(out)));
}

// The value an option gives its setting: inverted with check marks.
DdmValue local_NewValue(const OptionItem& option, WORD type, bool invert) {
  DdmValue value = option.value;
  if (invert) {
    value = DdmValue{};
    // Zero becomes 1 and any other number becomes 0. The value starts out empty, so nothing of the
    // option's own value remains beside the new number.
    value.u32 = val_GetInt(type, &option.value) == 0 ? 1 : 0;
  }
  return value;
}

COLORREF local_SystemColour(int index) { return GetSysColor(index); }

bool local_IsEditable(const ListControlParams* params, LONG kind) {
  // Decides for the whole unit whether an edit part exists: a combo box with the flag and with
  // EditParams. A list box does not count as editable even with the flag set.
  return params && kind == LIST_KIND_COMBOBOX && (params->flags & LIST_EDITABLE) && params->edit;
}

}  // namespace

// ui_CutAtLastReturn: see the header.
void ui_CutAtLastReturn(const WCHAR* text, WCHAR* out, size_t chars) { local_CutAtLastReturn(text, out, chars); }

// ------------------------------------------------------------ handlers

LONG ctl_ListBox(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                 const void* extra) {
  return ctl_ListControl(context, message, wParam, lParam, record, static_cast<const ListControlParams*>(extra),
                         LIST_KIND_LISTBOX);
}

LONG ctl_ComboBox(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                  const void* extra) {
  return ctl_ListControl(context, message, wParam, lParam, record, static_cast<const ListControlParams*>(extra),
                         LIST_KIND_COMBOBOX);
}

// ctl_ListControl: see the header.
LONG ctl_ListControl(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                     const ControlRecord* record, const ListControlParams* params, LONG kind) {
  // Without params the list keeps its own key handling.
  if (!context || !context->window || !record || !params) return message == WM_VKEYTOITEM ? -1 : 0;
  // Becomes 1 just when a typed text is refused as the page is left or reset; the other page
  // events answer 0.
  LONG result = 0;
  bool pageEvent = false;
  switch (message) {
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // With the flag set the row is left entirely to the callback; when the callback is missing,
      // nothing is drawn.
      if (params->flags & LIST_DRAW_CALLBACK)
        return params->callback.draw ? params->callback.draw(context, item, record, params, kind) : 0;
      return ctl_DrawListItem(context, item, record, params, kind, nullptr);
    }
    case WM_VKEYTOITEM:
      return ctl_OnListKey(context, wParam, record, params, kind);
    case WM_COMMAND:
      ctl_OnListCommand(context, wParam, lParam, record, params, kind);
      return 0;
    case WM_INITDIALOG:
      pageEvent = true;
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header) return 0;
      switch (header->code) {
        case PSN_SETACTIVE:
          // The icons must be loaded before the rows are filled, because ctl_SetListItemIcon
          // stores their handles as row data. A missing icon would leave the rows without a mark.
          ctl_LoadListIcons(context, kNoBitmaps, kListIcons);
          // The states are brought up to date before filling, which leaves out options that are
          // not offered. A combo box does this when its list is dropped down.
          if (kind == LIST_KIND_LISTBOX && params->rowMode == LIST_ROWS_OPTIONS)
            ctl_CheckOptionStates(context, record);
          // A page that is merely activated again keeps its rows. Otherwise the list is rebuilt
          // from nothing, in-place lists included.
          if (wParam != UI_REACTIVATE) ctl_FillList(context, record, params, kind, TRUE, TRUE);
          if (local_IsEditable(params, kind)) ctl_InitEdit(context->window, context, record, params->edit);
          break;
        case PSN_KILLACTIVE:
        case PSN_RESET:
          // The typed text is committed before the edit state is freed below.
          result = ctl_ValidateComboEdit(context, message, record, params, kind) ? 1 : 0;
          ctl_FreeListIcons(context, kNoBitmaps, kListIcons);
          if (local_IsEditable(params, kind)) ctl_FreeEditState(context, record);
          break;
        case PSN_APPLY:
          ctl_FreeListIcons(context, kNoBitmaps, kListIcons);
          if (local_IsEditable(params, kind)) ctl_FreeEditState(context, record);
          break;
        default:
          return 0;
      }
      pageEvent = true;
      break;
    }
    case WM_UI_REFRESH: {
      const ControlRecord* causing = ctx_GetControl(context);
      // Without a known control that caused the change, or for a control without an id, the rows
      // are left alone.
      if (record->controlId == UI_NONE || !causing || causing->controlId == -1 || causing->controlId == UI_NONE)
        return 0;
      if (kind == LIST_KIND_LISTBOX) ctl_CheckOptionStates(context, record);
      // A change made by this control itself needs no new rows, and neither does a list box with
      // LIST_KEEP_ROWS. ctl_FillList may still decide to refill when the rows carry values or
      // state icons.
      BOOL refill = causing != record && !(kind == LIST_KIND_LISTBOX && (params->flags & LIST_KEEP_ROWS));
      ctl_FillList(context, record, params, kind, refill, FALSE);
      return 1;
    }
    case WM_UI_VALIDATE:
      return ctl_ValidateComboEdit(context, message, record, params, kind) ? 1 : 0;
    case WM_UI_RESTORE:
      // Puts the selection, and the edit part if there is one, back to the current value without
      // asking for new rows.
      ctl_FillList(context, record, params, kind, FALSE, FALSE);
      return 0;
    default:
      return 0;
  }
  // CB_SETMINVISIBLE belongs to the common controls that came with Windows XP. It makes the
  // drop-down list show at least seven rows when there are that many.
  if (pageEvent && kind == LIST_KIND_COMBOBOX && dm_IsWinXPOrLater()) {
    HWND list = local_ListWindow(context, record);
    if (list) SendMessageW(list, CB_SETMINVISIBLE, 7, 0);
  }
  return result;
}

// ctl_ValidateComboEdit: the edit part of an editable combo box commits
// its text as a free value; any other control counts as accepted.
LONG ctl_ValidateComboEdit(ControlContext* context, UINT message, const ControlRecord* record,
                           const ListControlParams* params, LONG kind) {
  if (!context || !local_IsEditable(params, kind)) return 0;
  OptionList* options = ui_GetCurrentOptionList(context->window, record);
  if (!options || options->kind == OPT_KIND_NONE) return 0;
  const WORD kept = options->kind;
  // The option list counts as a free range while the commit runs. The former kind must come back
  // straight afterwards, because filling and double-clicking read it and would take the setting
  // for one without options.
  options->kind = OPT_KIND_RANGE_NOVALUE;
  const LONG committed = ctl_CommitEditValue(context, message, record, params->edit, TRUE);
  options->kind = kept;
  // Only a refusal holds the page back. A failed commit or a disabled window counts as accepted.
  return committed == 2 ? 1 : 0;
}

// ------------------------------------------------------------- filling

// ctl_FillList: see the header.
BOOL ctl_FillList(ControlContext* context, const ControlRecord* record, const ListControlParams* params, LONG kind,
                  BOOL refill, BOOL rebuild) {
  HWND list = local_ListWindow(context, record);
  if (!list || !params) return FALSE;
  const ListMessages& m = local_Messages(kind);
  // Drawing stays off until the end of the function. There is no return in between; a new one
  // would leave the list frozen on the screen.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  // Setting rows contain the value text and state icons live in the row data, so moving the
  // selection alone would leave them out of date.
  if (!refill && (params->rowMode == LIST_ROWS_SETTINGS || (params->flags & LIST_STATE_ICONS))) refill = TRUE;
  LRESULT top = LB_ERR;
  if (refill) {
    if (kind == LIST_KIND_LISTBOX) top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    // Setting rows that are filled in place keep their list so that ctl_FillSettingRows can
    // replace single rows. A rebuild empties it all the same.
    if (!(params->flags & LIST_IN_PLACE) || rebuild) SendMessageW(list, m.reset, 0, 0);
  }
  BOOL done = FALSE;
  if (params->flags & LIST_FILL_CALLBACK) {
    done = params->callback.fill ? params->callback.fill(context, record, params, kind) != 0 : FALSE;
  } else if (params->rowMode == LIST_ROWS_OPTIONS) {
    // A control without a current option list is disabled, and that counts as a finished fill.
    if (!ui_GetCurrentOptionList(context->window, record)) {
      EnableWindow(list, FALSE);
      done = TRUE;
    } else {
      SHORT state = UI_STATE_SHOWN;
      // Without permission the state stays UI_STATE_SHOWN, so the rows still get their icons and
      // the current value stays selected.
      if (ctx_HasPermission(context)) ctl_ShowControlById(context->window, record, &state);
      done = ctl_FillOptionRows(context, record, params, kind, state, refill);
    }
  } else {
    done = ctl_FillSettingRows(context, record, params, kind, rebuild);
  }
  // The edit part is shown first in the expression, so it is updated even when filling the rows
  // has failed.
  if (local_IsEditable(params, kind)) done = ctl_ShowEditValue(context, record, params->edit) && done;
  if (kind == LIST_KIND_LISTBOX && top != LB_ERR && top >= 0) {
    LRESULT selection = SendMessageW(list, LB_GETCURSEL, 0, 0);
    LRESULT height = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    RECT client{};
    GetClientRect(list, &client);
    if (selection > 0 && height > 0) {
      LRESULT visible = (client.bottom - client.top) / height;
      // The former top row stays if the selection is still in view. With top 3, ten visible rows
      // and selection 8 it stays 3. With selection 15 the new top is 15 - 10 + 2 = 7, which shows
      // rows 7 to 16 and so one row after the selection.
      LRESULT newTop = selection - top < visible ? top : selection - visible + 2;
      SendMessageW(list, LB_SETTOPINDEX, newTop < 0 ? 0 : newTop, 0);
    }
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  // Changes made while drawing was off have not been painted, so the whole list is repainted now.
  InvalidateRect(list, nullptr, TRUE);
  return done;
}

// ctl_FillOptionRows: see the header. A value that matches no option lists
// the options without a selection.
BOOL ctl_FillOptionRows(ControlContext* context, const ControlRecord* record, const ListControlParams* params,
                        LONG kind, SHORT state, BOOL add) {
  HWND list = local_ListWindow(context, record);
  HWND page = context ? context->window : nullptr;
  OptionList* options = ui_GetCurrentOptionList(page, record);
  // A count of 0 passes and gives a list without rows or selection. A missing current value fails,
  // as nothing could be selected from it.
  if (!list || !params || !options || options->count < 0 || !options->items || !ui_GetCurrentValue(page, record))
    return FALSE;
  const ListMessages& m = local_Messages(kind);
  const LONG index = ui_GetCurrentSettingIndex(page, record);
  const LONG selected = ui_GetCurrentSelectedOption(page, record);
  const DDMID id = ui_GetCurrentSettingId(page, record);
  const bool shownState = local_Offered(state);
  LONG selectedRow = -1;
  WCHAR selectedText[kRowChars] = {};
  // Counts the rows shown, not the options, since options without text or not offered take no row.
  // With options 0 to 3, option 1 hidden and option 3 selected, the selected row is 2.
  LONG row = -1;
  for (LONG i = 0; i < options->count; ++i) {
    const OptionItem& option = options->items[i];
    if (!option.text) continue;
    SHORT optionState = UI_STATE_SHOWN;
    // An option whose state cannot be read is still listed.
    if (ui_GetOptionDisplayState(page, id, i, &optionState, nullptr) && !local_Offered(optionState)) continue;
    WCHAR text[kRowChars];
    local_CutAtLastReturn(option.text, text, kRowChars);
    ++row;
    if (i == selected) {
      selectedRow = row;
      lstrcpynW(selectedText, text, kRowChars);
    }
    // When the rows are kept, the loop goes on just to count them and find the row of the current
    // value.
    if (!add) continue;
    LRESULT added = SendMessageW(list, m.add, 0, reinterpret_cast<LPARAM>(text));
    if (local_IsError(kind, added)) return FALSE;
    // The icon goes to the index the list answered, since a sorted list may put the text elsewhere
    // than at the counted row.
    if (shownState && !ctl_SetListItemIcon(context, record, params, kind, index, i, static_cast<LONG>(added)))
      return FALSE;
  }
  // A list box that is disabled or hidden shows no selection, whereas a combo box goes on and
  // keeps its current text in the closed field.
  if (!shownState && kind == LIST_KIND_LISTBOX) {
    SendMessageW(list, m.setSelection, static_cast<WPARAM>(-1), 0);
    return TRUE;
  }
  if (selectedRow < 0) {
    SendMessageW(list, m.setSelection, static_cast<WPARAM>(-1), 0);
    return TRUE;
  }
  // In a sorted list the counted row is not the row's real place, so the selection is made by
  // text, searching from the top. Unsorted lists use the row number.
  LRESULT set = (GetWindowLongW(list, GWL_STYLE) & m.sortStyle)
                    ? SendMessageW(list, m.selectString, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(selectedText))
                    : SendMessageW(list, m.setSelection, selectedRow, 0);
  return local_IsError(kind, set) ? FALSE : TRUE;
}

// ctl_FillSettingRows: see the header.
BOOL ctl_FillSettingRows(ControlContext* context, const ControlRecord* record, const ListControlParams* params,
                         LONG kind, BOOL rebuild) {
  HWND list = local_ListWindow(context, record);
  HWND page = context ? context->window : nullptr;
  LONG count = ctl_GetSettingCount(record);
  if (!list || !params || count <= 0) return FALSE;
  const ListMessages& m = local_Messages(kind);
  const bool both = (params->textFlags & (LIST_TEXT_NAME | LIST_TEXT_VALUE)) == (LIST_TEXT_NAME | LIST_TEXT_VALUE);
  // Name and value stand in two columns parted by a tab. A combo box has no tab stop message, so
  // its table entry is 0 and the step is left out.
  if (both && m.setTabStops) {
    INT stop = params->tabStop;
    SendMessageW(list, m.setTabStops, 1, reinterpret_cast<LPARAM>(&stop));
  }
  // In place means that rows are replaced one by one, so unchanged rows stay untouched. A rebuild
  // adds every offered setting to the emptied list.
  const bool inPlace = (params->flags & LIST_IN_PLACE) && !rebuild;
  const WORD* affected = nullptr;
  WORD affectedCount = 0;
  const DDMID currentId = ui_GetCurrentSettingId(page, record);
  const LONG currentIndex = ui_GetCurrentSettingIndex(page, record);
  if (inPlace) ui_GetControlConflictIds(page, record, &affected, &affectedCount);

  LONG row = -1;
  LONG currentRow = -1;
  bool built = false;
  for (LONG i = 0; i < count; ++i) {
    const DDMID id = ctl_GetSettingId(record, i);
    OptionList* options = ui_GetControlOptionList(page, record, i);
    if (!options) continue;
    SHORT state = UI_STATE_SHOWN;
    if (!ui_GetSettingDisplayState(page, id, &state, nullptr)) return FALSE;
    if (!local_Offered(state)) continue;
    // Counted for kept rows as well, because the number is used below as the position at which a
    // row is removed and inserted.
    ++row;
    if (inPlace) {
      bool rebuildRow = i == currentIndex;
      // Besides the current setting, a row is renewed when the control's last conflict touched its
      // setting or when its id is marked for refresh in the context.
      for (WORD k = 0; !rebuildRow && k < affectedCount; ++k) rebuildRow = affected[k] == id;
      if (!rebuildRow && id != currentId) rebuildRow = ctx_IsRefreshId(context, id);
      if (!rebuildRow) {
        if (i == currentIndex) currentRow = row;
        continue;
      }
    }
    if (options->kind == OPT_KIND_NONE) return FALSE;
    WCHAR value[kRowChars] = {};
    // The fixed text takes the place of the value even in lists that show names alone.
    if (state == UI_STATE_DISABLED_KEEP) {
      LoadStringW(ui_GetResourceModule(), LIST_STR_FIXED_STATE, value, kFixedStateChars + 1);
    } else if (params->textFlags & LIST_TEXT_VALUE) {
      // A free value has no option to take a text from, so the stored string itself is shown. A
      // value of another type leaves the column empty.
      if (options->kind == OPT_KIND_RANGE_NOVALUE) {
        const SettingValue* current = ui_GetControlValue(context, record, i);
        if (current && current->type == CMN_TYPE_WSTR && current->value.text)
          lstrcpynW(value, current->value.text, kRowChars);
      } else {
        LONG option = ui_GetSelectedOption(page, record, i);
        if (option >= 0 && option < options->count && options->items)
          local_CutAtLastReturn(options->items[option].text, value, kRowChars);
      }
    }
    const WCHAR* name = (params->textFlags & LIST_TEXT_NAME) && options->name ? options->name : u"";
    // Room for a name of 255 characters, the tab, a value of 255 and the terminator: 512 of the
    // 514 places at most.
    WCHAR text[2 * kRowChars + 2];
    lstrcpynW(text, name, kRowChars);
    if (both) lstrcatW(text, u"\t");
    lstrcatW(text, value);
    LRESULT added;
    if (inPlace) {
      // Neither list kind has a message to change a row's text, so the row is removed and inserted
      // again at the same place. This can drop the selection, which is set again after the loop.
      SendMessageW(list, m.remove, row, 0);
      added = SendMessageW(list, m.insert, row, reinterpret_cast<LPARAM>(text));
    } else {
      added = SendMessageW(list, m.add, 0, reinterpret_cast<LPARAM>(text));
    }
    if (local_IsError(kind, added)) return FALSE;
    built = true;
    if (i == currentIndex) currentRow = static_cast<LONG>(added);
    // Rows with free values get no icon, as there is no option whose state or value could choose
    // one.
    if (options->kind != OPT_KIND_RANGE_NOVALUE &&
        !ctl_SetListItemIcon(context, record, params, kind, i, ui_GetSelectedOption(page, record, i),
                             static_cast<LONG>(added)))
      return FALSE;
  }
  if (built || row >= 0) {
    // Without a row for the current setting the selection is left as it is, and the fill still
    // counts as done.
    if (currentRow >= 0) SendMessageW(list, m.setSelection, currentRow, 0);
    return TRUE;
  }
  WCHAR none[kRowChars] = {};
  // Reached when no setting is offered. One explaining row stands in the list; it matches no
  // setting by name, and choosing it changes nothing unless a setting is called the same.
  LoadStringW(ui_GetResourceModule(), LIST_STR_NO_SETTING, none, kRowChars);
  return local_IsError(kind, SendMessageW(list, m.add, 0, reinterpret_cast<LPARAM>(none))) ? FALSE : TRUE;
}

// ------------------------------------------------------------ row data

// ctl_SetListItemIcon: see the header.
BOOL ctl_SetListItemIcon(ControlContext* context, const ControlRecord* record, const ListControlParams* params,
                         LONG kind, LONG settingIndex, LONG option, LONG row) {
  HWND list = local_ListWindow(context, record);
  HWND page = context ? context->window : nullptr;
  if (!list || !params) return FALSE;
  // Setting rows each have their own option list, found by settingIndex. Option rows all belong to
  // the current setting.
  OptionList* options = params->rowMode == LIST_ROWS_SETTINGS ? ui_GetControlOptionList(page, record, settingIndex)
                                                              : ui_GetCurrentOptionList(page, record);
  const OptionItem* item =
      options && options->items && option >= 0 && option < options->count ? &options->items[option] : nullptr;
  const DDMID id = options ? options->id : 0;
  // The row data is an icon handle or a colour, depending on the flags. ctl_DrawListRow reads it
  // back by the same flags, so both functions must keep the same order: state icons, check marks,
  // swatches.
  ULONG_PTR data = 0;
  bool set = false;
  if (params->flags & LIST_STATE_ICONS) {
    SHORT state = UI_STATE_SHOWN;
    if (item && ui_GetOptionDisplayState(page, id, option, &state, nullptr)) {
      LONG icon = 0;
      // States 2 and 10 to 13 get the attention icon, 3 and 5 the note. Other states store
      // nothing, so a newly added row keeps its data at 0 and is drawn without an icon.
      if (state == 2 || (state >= 10 && state <= 13)) icon = LIST_ICON_ATTENTION;
      if (state == 3 || state == 5) icon = LIST_ICON_NOTE;
      if (icon) {
        data = reinterpret_cast<ULONG_PTR>(ctl_GetListIcon(context, icon));
        set = true;
      }
    }
  } else if (params->flags & LIST_CHECK_MARKS) {
    if (item) {
      LONG icon = val_GetInt(options->valueType, &item->value) == 0 ? LIST_ICON_UNCHECKED : LIST_ICON_CHECKED;
      data = reinterpret_cast<ULONG_PTR>(ctl_GetListIcon(context, icon));
      set = true;
    }
  } else if (params->flags & LIST_SWATCHES) {
    COLORREF colour = 0;
    // A colour that cannot be found is stored as 0, which is drawn as a black swatch.
    data = item && ctl_GetRowColor(context, id, options->valueType, item, &colour) ? colour : 0;
    set = true;
  }
  // A row that needs no data counts as success.
  if (!set) return TRUE;
  return SendMessageW(list, local_Messages(kind).setData, row, static_cast<LPARAM>(data)) ==
                 local_Messages(kind).error
             ? FALSE
             : TRUE;
}

// ctl_GetRowColor: see the header.
BOOL ctl_GetRowColor(ControlContext* context, DDMID id, WORD type, const OptionItem* option, COLORREF* colour) {
  if (!option || !colour) return FALSE;
  LONG value = static_cast<LONG>(val_GetUInt(type, &option->value));
  // For every other setting the option's number is itself the colour; DDMID 300 holds keys that
  // must be translated.
  if (id != kColourKeyId) {
    *colour = static_cast<COLORREF>(value);
    return TRUE;
  }
  if (value == kUserColourKey) {
    SettingValue stored{};
    // The colour of key 8 is read at the time of the call, so rows filled earlier keep the former
    // colour until their data is set again.
    if (!ctx_GetSettingValue(context, kUserColourId, &stored)) return FALSE;
    *colour = static_cast<COLORREF>(val_GetUInt(stored.type, &stored.value));
    return TRUE;
  }
  return val_MapKey(value, colour, -1);
}

// ------------------------------------------------------------- drawing

// ctl_DrawListItem: see the header.
BOOL ctl_DrawListItem(ControlContext* context, const DRAWITEMSTRUCT* item, const ControlRecord* record,
                      const ListControlParams* params, LONG kind, ListTextCallback text) {
  // Windows sends the item number -1 for a list without rows or a combo box without a selection.
  // Read as a signed number it is negative, and nothing is drawn.
  if (!item || !params || static_cast<LONG>(item->itemID) < 0) return FALSE;
  // A change of the focus alone draws nothing.
  if (item->itemAction != ODA_DRAWENTIRE && item->itemAction != ODA_SELECT) return FALSE;
  const ListMessages& m = local_Messages(kind);
  WCHAR row[kRowChars];
  if (!local_RowText(item->hwndItem, kind, static_cast<LONG>(item->itemID), row)) return FALSE;
  LRESULT data = SendMessageW(item->hwndItem, m.getData, item->itemID, 0);
  // The error answer is -1 and would otherwise be used as an icon handle or a colour. Zero stands
  // for no icon.
  if (data == m.error) data = 0;
  return ctl_DrawListRow(context, item, record, params, kind, row, static_cast<ULONG_PTR>(data), text);
}

namespace {

// The size an option picture is drawn at: its own, reduced (keeping its
// proportions) to the picture column before the text and to the row below
// its top, so a 32-pixel picture stays inside a 26-pixel row and the closed
// field of its combo.
SIZE local_PictureSize(HDC dc, HICON icon, const RECT& row, LONG top) {
  // Used when the picture's size cannot be read, as for an icon without a colour bitmap.
  SIZE size{32, 32};
  ICONINFO info{};
  if (GetIconInfo(icon, &info)) {
    BITMAP bitmap{};
    if (info.hbmColor && GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap)) size = SIZE{bitmap.bmWidth, bitmap.bmHeight};
    // GetIconInfo makes new bitmaps for its caller, so both must be deleted here or each drawing
    // would leak them.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
  }
  const LONG gap = ui_ScaleForDpi(dc, 1, LOGPIXELSY);
  // At 96 dpi the column leaves 27 - 3 = 24 pixels. A row 26 high, with the picture starting one
  // pixel below its top, leaves 26 - 1 - 1 = 24 as well, so a 32 by 32 picture is drawn at 24 by
  // 24.
  const LONG width = ui_ScaleForDpi(dc, 27, LOGPIXELSX) - 3 * gap;
  const LONG height = row.bottom - top - gap;
  if (size.cx <= 0 || size.cy <= 0 || width <= 0 || height <= 0) return size;
  if (size.cx <= width && size.cy <= height) return size;
  // The smaller of the two scales, in whole pixels.
  if (static_cast<int64_t>(width) * size.cy <= static_cast<int64_t>(height) * size.cx)
    return SIZE{width, std::max<LONG>(1, MulDiv(size.cy, width, size.cx))};
  // Here the height is the tighter limit. A picture of 16 by 48 in a space of 24 by 24 becomes 8
  // by 24. The minimum of 1 keeps a very thin picture from vanishing.
  return SIZE{std::max<LONG>(1, MulDiv(size.cx, height, size.cy)), height};
}

}  // namespace

// ctl_DrawListRow: see the header.
BOOL ctl_DrawListRow(ControlContext* context, const DRAWITEMSTRUCT* item, const ControlRecord* record,
                     const ListControlParams* params, LONG kind, const WCHAR* text, ULONG_PTR data,
                     ListTextCallback callback) {
  if (!item || !item->hDC || !params) return FALSE;
  HDC dc = item->hDC;
  int foreground = COLOR_WINDOWTEXT;
  int background = COLOR_WINDOW;
  // Disabled goes before selected, so a disabled row is not highlighted. In a combo box it takes
  // the face colour of buttons as its background.
  if (item->itemState & ODS_DISABLED) {
    foreground = COLOR_GRAYTEXT;
    background = kind == LIST_KIND_COMBOBOX ? COLOR_BTNFACE : COLOR_WINDOW;
  } else if (item->itemState & ODS_SELECTED) {
    foreground = COLOR_HIGHLIGHTTEXT;
    background = COLOR_HIGHLIGHT;
  }
  // The device context belongs to the system, so the former colours are kept and put back at the
  // end.
  COLORREF oldText = SetTextColor(dc, local_SystemColour(foreground));
  COLORREF oldBack = SetBkColor(dc, local_SystemColour(background));
  FillRect(dc, &item->rcItem, GetSysColorBrush(background));

  RECT r = item->rcItem;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  if ((params->flags & LIST_STATE_ICONS) && data) {
    // In lists with option pictures the state icon is moved down by six scaled pixels.
    LONG down = (params->flags & LIST_PICTURES) ? ui_ScaleForDpi(dc, 6, LOGPIXELSY) : 0;
    DrawIcon(dc, r.left, r.top + down, reinterpret_cast<HICON>(data));
  } else if ((params->flags & LIST_CHECK_MARKS) && data) {
    DrawIcon(dc, r.left, r.top, reinterpret_cast<HICON>(data));
  } else if (params->flags & LIST_SWATCHES) {
    LONG side = metrics.tmHeight;
    // A square as high as the text and centred in the row: with a row from 0 to 26 and a text
    // height of 16 it reaches from 5 to 21. The frame is drawn after the filling so that it stays
    // visible.
    RECT swatch{r.left, (r.top + r.bottom - side) / 2, r.left + side, (r.top + r.bottom - side) / 2 + side};
    HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
    HBRUSH fill = CreateSolidBrush(static_cast<COLORREF>(data));
    if (frame && fill) {
      FillRect(dc, &swatch, fill);
      FrameRect(dc, &swatch, frame);
    }
    if (frame) DeleteObject(frame);
    if (fill) DeleteObject(fill);
  }
  if ((params->flags & LIST_PICTURES) && params->picture && context) {
    // With state icons the picture starts further right, leaving the icon its own column.
    LONG left = r.left + ((params->flags & LIST_STATE_ICONS) ? ui_ScaleForDpi(dc, 16, LOGPIXELSX) : 0);
    LONG top = r.top + ui_ScaleForDpi(dc, 1, LOGPIXELSY);
    OptionList* options = ui_GetCurrentOptionList(context->window, record);
    // The option is found by the row's text because row and option numbers differ once options are
    // left out. No row is given as a hint.
    LONG option = options ? ctl_FindOptionByText(options, text, -1) : -1;
    if (option >= 0) {
      LONG iconId = params->picture(record->controlId, &options->items[option], context->devmode,
                                    context->printerData);
      HICON icon = iconId ? LoadIconW(ui_GetResourceModule(), MAKEINTRESOURCEW(iconId)) : nullptr;
      if (icon) {
        const SIZE side = local_PictureSize(dc, icon, r, top);
        DrawIconEx(dc, left, top, icon, side.cx, side.cy, 0, nullptr, DI_NORMAL);
        DestroyIcon(icon);
      }
    }
  }
  LONG x = r.left + ctl_ListTextLeft(dc, params);
  LONG y = (r.top + r.bottom - metrics.tmHeight) / 2;
  // A callback writes the text itself at the given place; the plain output is then left out.
  if (callback) {
    callback(context, record, item, kind, x, y);
  } else if (text) {
    TextOutW(dc, x, y, text, lstrlenW(text));
  }
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  return TRUE;
}

// ctl_ListTextLeft: see the header.
LONG ctl_ListTextLeft(HDC dc, const ListControlParams* params) {
  const WORD flags = params ? params->flags : 0;
  // The left edge must agree with the columns in ctl_DrawListRow. At 96 dpi plain text starts at
  // 4, text after an icon, check mark or swatch at 20, and a picture column adds 27, so a state
  // icon with a picture gives 47.
  LONG x = ui_ScaleForDpi(dc, (flags & (LIST_STATE_ICONS | LIST_CHECK_MARKS | LIST_SWATCHES)) ? 20 : 4, LOGPIXELSX);
  if (flags & LIST_PICTURES) x += ui_ScaleForDpi(dc, 27, LOGPIXELSX);
  return x;
}

// ------------------------------------------------------------- choices

// ctl_OnListCommand: see the header.
LONG ctl_OnListCommand(ControlContext* context, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                       const ListControlParams* params, LONG kind) {
  (void)lParam;
  const ListMessages& m = local_Messages(kind);
  const UINT code = HIWORD(wParam);
  if (code == kDoubleClick) return ctl_OnListDoubleClick(context, record, params, kind) ? 0 : 1;
  if (code == m.selected) return ctl_OnListSelect(context, record, params, kind);
  // When the focus is lost, the selection goes back to the current value, so a row that was marked
  // but not taken does not stay selected.
  if (code == m.lostFocus) return ctl_FillList(context, record, params, kind, FALSE, FALSE);
  if (code == CBN_DROPDOWN) {
    // The options are checked just before the list opens, so the rows show states that fit the
    // other settings. If the check fails, the present rows stay.
    if (ctl_CheckOptionStates(context, record)) ctl_FillList(context, record, params, kind, FALSE, FALSE);
    return ctl_OnListSelect(context, record, params, kind);
  }
  // The kind is tested because LBN_SETFOCUS has the same number as CBN_KILLFOCUS.
  if (kind == LIST_KIND_LISTBOX && code == LBN_SETFOCUS) return 0;
  return 1;
}

namespace {

// The value change of a chosen row: row mode 2 finds the row's setting
// (moving=true: only make it current); other modes the row's option.
// 1 done, 0 nothing found, -1 failure.
LONG local_ChooseRow(ControlContext* context, const ControlRecord* record, const ListControlParams* params, LONG kind,
                     LONG row, bool moving, bool invert) {
  HWND list = local_ListWindow(context, record);
  HWND page = context->window;
  WCHAR text[kRowChars];
  if (!list || !local_RowText(list, kind, row, text)) return 0;
  // Kept so that a refused change can also take back the switch to another setting.
  const LONG previous = ui_GetCurrentSettingIndex(page, record);
  LONG option = -1;
  if (params->rowMode == LIST_ROWS_SETTINGS) {
    LONG setting = ctl_FindRowSetting(page, record, params, text);
    if (setting < 0) return 0;
    // The setting must be made current before its options and value are read below, because those
    // calls answer for the current setting.
    ui_SetCurrentSettingIndex(page, record, setting);
    // Without check marks a setting row has nothing to change, so choosing it merely makes the
    // setting current.
    if (moving || !(params->flags & LIST_CHECK_MARKS)) {
      ctx_SetOutcome(context, 1, nullptr, record);
      return 1;
    }
    // The option now selected is the starting point; with invert its value is flipped, which
    // switches the check mark.
    option = ui_GetSelectedOption(page, record, setting);
  } else {
    option = ctl_GetRowOption(context, record, params, kind, row);
  }
  OptionList* options = ui_GetCurrentOptionList(page, record);
  const SettingValue* value = ui_GetCurrentValue(page, record);
  if (!options || !value || option < 0 || option >= options->count) return 0;
  DdmValue newValue = local_NewValue(options->items[option], value->type, invert);
  LONG result = ctl_ChangeValue(context, record, value, &newValue);
  // The change was refused: the former setting becomes current again and the list shows the stored
  // values.
  if (result == 2) {
    if (params->rowMode == LIST_ROWS_SETTINGS) ui_SetCurrentSettingIndex(page, record, previous);
    ctl_FillList(context, record, params, kind, FALSE, FALSE);
  }
  // Answers of ctl_ChangeValue other than 1 and -1 are all passed on as 2.
  return result == -1 ? -1 : (result == 1 ? 1 : 2);
}

}  // namespace

// ctl_OnListSelect: see the header.
LONG ctl_OnListSelect(ControlContext* context, const ControlRecord* record, const ListControlParams* params,
                      LONG kind) {
  HWND list = local_ListWindow(context, record);
  if (!list || !params) return 0;
  LRESULT row = SendMessageW(list, local_Messages(kind).getSelection, 0, 0);
  if (row < 0) return 0;
  // In a list with check marks each selection flips the value of the row, not just a click on the
  // mark.
  LONG result = local_ChooseRow(context, record, params, kind, static_cast<LONG>(row), false,
                                (params->flags & LIST_CHECK_MARKS) != 0);
  // A refused change counts as handled; only a failure and a list without a selection answer 0.
  return result == -1 ? 0 : 1;
}

// ctl_OnListKey: see the header.
LONG ctl_OnListKey(ControlContext* context, WPARAM wParam, const ControlRecord* record,
                   const ListControlParams* params, LONG kind) {
  // To the list, -2 means that the key has been dealt with and -1 that it should act on the key
  // itself.
  if (kind == LIST_KIND_COMBOBOX) return -2;
  HWND list = local_ListWindow(context, record);
  const UINT key = LOWORD(wParam);
  // The codes from VK_SPACE to VK_DOWN are contiguous and hold the space bar, the paging keys,
  // Home, End and the arrows. Other keys are left to the list.
  if (!list || !params || key < VK_SPACE || key > VK_DOWN) return -1;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  const LRESULT selection = SendMessageW(list, LB_GETCURSEL, 0, 0);
  LRESULT target = selection;
  switch (key) {
    // Page Up goes to the first row like Home, and Page Down to the last like End.
    case VK_PRIOR:
    case VK_HOME:
      target = 0;
      break;
    case VK_NEXT:
    case VK_END:
      target = count - 1;
      break;
    case VK_LEFT:
    case VK_UP:
      target = selection - 1;
      break;
    case VK_RIGHT:
    case VK_DOWN:
      target = selection + 1;
      break;
    default:
      break;
  }
  // A step past either end is swallowed: Down on the last of five rows gives target 5, and nothing
  // changes. An empty list ends here too.
  if (target < 0 || target >= count) return -2;
  const bool space = key == VK_SPACE;
  // In setting rows the arrows only make a setting current and the space bar flips its check mark.
  // In option rows an arrow already chooses the option it reaches.
  LONG result = local_ChooseRow(context, record, params, kind, static_cast<LONG>(target),
                                params->rowMode == LIST_ROWS_SETTINGS && !space,
                                space && (params->flags & LIST_CHECK_MARKS));
  // The answer -2 stops the list from moving its own selection, so it is moved here, and only once
  // the choice was accepted.
  if (result == 1) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(target), 0);
  return -2;
}

// ctl_OnListDoubleClick: see the header.
LONG ctl_OnListDoubleClick(ControlContext* context, const ControlRecord* record, const ListControlParams* params,
                           LONG kind) {
  if (!context || !params || !(params->flags & LIST_DOUBLE_CLICK_STEPS)) return 0;
  HWND page = context->window;
  HWND list = local_ListWindow(context, record);
  if (!list) return 0;
  if (params->rowMode == LIST_ROWS_SETTINGS) {
    LRESULT row = SendMessageW(list, local_Messages(kind).getSelection, 0, 0);
    WCHAR text[kRowChars];
    if (row < 0 || !local_RowText(list, kind, static_cast<LONG>(row), text)) return 0;
    LONG setting = ctl_FindRowSetting(page, record, params, text);
    if (setting < 0) return 0;
    // The double-clicked setting becomes current first, so the calls below read its options and
    // value.
    ui_SetCurrentSettingIndex(page, record, setting);
  }
  OptionList* options = ui_GetCurrentOptionList(page, record);
  const SettingValue* value = ui_GetCurrentValue(page, record);
  const DDMID id = ui_GetCurrentSettingId(page, record);
  if (!options || !value || options->kind == OPT_KIND_NONE) return 0;
  SHORT state = UI_STATE_SHOWN;
  ui_GetSettingDisplayState(page, id, &state, nullptr);
  // A fixed setting, a free value or an empty option list has nothing to step through; the
  // double-click counts as handled.
  if (state == UI_STATE_DISABLED_KEEP || options->kind == OPT_KIND_RANGE_NOVALUE || options->count <= 0) return 1;
  const LONG selected = ui_GetCurrentSelectedOption(page, record);
  LONG next = -1;
  for (LONG step = 1; step <= options->count; ++step) {
    // Walks round the options once, starting after the selected one. With option 2 of four
    // selected the order is 3, 0, 1, 2; without a selection it starts at 0.
    LONG i = ((selected < 0 ? -1 : selected) + step) % options->count;
    if (i < 0) i += options->count;
    SHORT optionState = UI_STATE_SHOWN;
    if (!options->items[i].text) continue;
    if (ui_GetOptionDisplayState(page, id, i, &optionState, nullptr) && !local_Offered(optionState)) continue;
    next = i;
    break;
  }
  // The walk ends at the selected option itself, so finding that one means that no other is
  // offered.
  if (next < 0 || next == selected) return 1;
  DdmValue newValue = options->items[next].value;
  LONG result = ctl_ChangeValue(context, record, value, &newValue);
  if (result == 1) return 1;
  // After a refusal the rows are filled again, so that they show the kept value.
  if (result == 2) return ctl_FillList(context, record, params, kind, TRUE, FALSE);
  return result == -1 ? 0 : 1;
}

// ctl_CheckOptionStates: see the header.
BOOL ctl_CheckOptionStates(ControlContext* context, const ControlRecord* record) {
  HWND page = context ? context->window : nullptr;
  UiState* state = ui_GetUiState(page);
  OptionList* options = ui_GetCurrentOptionList(page, record);
  const SettingValue* value = ui_GetCurrentValue(page, record);
  if (!state || !options || !value || !options->items) return FALSE;
  for (LONG i = 0; i < options->count; ++i) {
    // Each option has its own conflict result on the page, which the check fills in.
    ConflictResult* conflict = ui_GetOptionConflict(page, value->id, i);
    if (!conflict) return FALSE;
    // The option's value is tested as a candidate without being stored. The first failure ends the
    // loop, and the options after it keep their earlier results.
    if (cst_CheckItem(0, state->printer, context->session, context->devmode, context->printerData, nullptr,
                      value->id, value->type, &options->items[i].value, conflict, nullptr, 2) != 0)
      return FALSE;
  }
  return TRUE;
}

// ctl_FindOptionByText: see the header.
LONG ctl_FindOptionByText(const OptionList* list, const WCHAR* text, LONG row) {
  if (!list || !list->items || !text) return -1;
  WCHAR cut[kRowChars];
  // The option with the row's own number is tried first. This finds the right one of two options
  // with equal texts, as long as no option before it was left out.
  if (row >= 0 && row < list->count && list->items[row].text) {
    local_CutAtLastReturn(list->items[row].text, cut, kRowChars);
    if (lstrcmpW(cut, text) == 0) return row;
  }
  for (LONG i = 0; i < list->count; ++i) {
    if (!list->items[i].text) continue;
    // The texts are cut just as when the rows were filled; otherwise an option with a carriage
    // return would not match its row. Among equal texts the first wins.
    local_CutAtLastReturn(list->items[i].text, cut, kRowChars);
    if (lstrcmpW(cut, text) == 0) return i;
  }
  return -1;
}

// ctl_GetRowOption: see the header.
LONG ctl_GetRowOption(ControlContext* context, const ControlRecord* record, const ListControlParams* params, LONG kind,
                      LONG row) {
  HWND list = local_ListWindow(context, record);
  WCHAR text[kRowChars];
  if (!list || !params || row < 0 || !local_RowText(list, kind, row, text)) return -1;
  HWND page = context->window;
  if (params->rowMode == LIST_ROWS_SETTINGS) {
    LONG setting = ctl_FindRowSetting(page, record, params, text);
    // A setting row stands for the option now selected in that setting, not for an option with the
    // row's number.
    return setting < 0 ? -1 : ui_GetSelectedOption(page, record, setting);
  }
  return ctl_FindOptionByText(ui_GetCurrentOptionList(page, record), text, row);
}

// ctl_FindRowSetting: see the header.
LONG ctl_FindRowSetting(HWND window, const ControlRecord* record, const ListControlParams* params, const WCHAR* text) {
  if (!record || !params || !text) return -1;
  WCHAR name[kRowChars];
  lstrcpynW(name, text, kRowChars);
  if ((params->textFlags & (LIST_TEXT_NAME | LIST_TEXT_VALUE)) == (LIST_TEXT_NAME | LIST_TEXT_VALUE)) {
    size_t tab = std::u16string_view(name).find(u'\t');
    // The row "Tray\tAuto" is searched as "Tray". The value after the tab may change, while the
    // name identifies the setting.
    if (tab != std::u16string_view::npos) name[tab] = 0;
  }
  const LONG count = ctl_GetSettingCount(record);
  for (LONG i = 0; i < count; ++i) {
    OptionList* options = ui_GetControlOptionList(window, record, i);
    if (options && options->name && lstrcmpW(options->name, name) == 0) return i;
  }
  return -1;
}

// -------------------------------------------------------------- icons

// ctl_LoadListIcons: see the header.
BOOL ctl_LoadListIcons(ControlContext* context, const LONG* bitmapIds, const LONG* iconIds) {
  HWND page = context ? context->window : nullptr;
  if (!page) return FALSE;
  BOOL all = TRUE;
  HMODULE module = ui_GetResourceModule();
  for (const LONG* id = bitmapIds; id && *id != -1; ++id) {
    // Handles are kept per page under their resource id, bitmaps in item list 1 and icons in list
    // 2. One that is already there stays, so activating the page again loads nothing twice.
    if (ui_FindPageItemData(1, page, *id, page)) continue;
    HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(*id));
    if (!bitmap || ui_AddPageItemData(1, page, *id, page, bitmap) != 0) {
      // A bitmap that could not be stored has no owner left and is deleted at once. The loop goes
      // on, so the other pictures are still loaded.
      if (bitmap) DeleteObject(bitmap);
      all = FALSE;
    }
  }
  for (const LONG* id = iconIds; id && *id != -1; ++id) {
    if (ui_FindPageItemData(2, page, *id, page)) continue;
    HICON icon = LoadIconW(module, MAKEINTRESOURCEW(*id));
    if (!icon || ui_AddPageItemData(2, page, *id, page, icon) != 0) all = FALSE;
  }
  return all;
}

// ctl_FreeListIcons: icons of the resource module are shared and stay.
BOOL ctl_FreeListIcons(ControlContext* context, const LONG* bitmapIds, const LONG* iconIds) {
  HWND page = context ? context->window : nullptr;
  if (!page) return FALSE;
  for (const LONG* id = bitmapIds; id && *id != -1; ++id) {
    auto* bitmap = static_cast<HBITMAP>(ui_FindPageItemData(1, page, *id, page));
    if (!bitmap) continue;
    DeleteObject(bitmap);
    ui_RemovePageItemData(1, page, *id, page);
  }
  // Only the page's entries are removed. LoadIconW hands out shared icons, which are not destroyed
  // here.
  for (const LONG* id = iconIds; id && *id != -1; ++id) ui_RemovePageItemData(2, page, *id, page);
  return TRUE;
}

HICON ctl_GetListIcon(ControlContext* context, LONG iconId) {
  HWND page = context ? context->window : nullptr;
  // An icon that was not loaded gives null; stored as row data, that draws no icon.
  return page ? static_cast<HICON>(ui_FindPageItemData(2, page, iconId, page)) : nullptr;
}

// ctl_CopyListDrawItem: see the header.
BOOL ctl_CopyListDrawItem(const DRAWITEMSTRUCT* item, UINT row, DRAWITEMSTRUCT** out) {
  if (out) *out = nullptr;
  if (!item || !out || item->CtlType != ODT_LISTBOX) return FALSE;
  // The memory is zeroed and just four fields are filled, so the copy has no window, device
  // context or rectangle. The caller must supply them before drawing and frees the copy with
  // GlobalFree.
  auto* copy = static_cast<DRAWITEMSTRUCT*>(GlobalAlloc(GPTR, sizeof(DRAWITEMSTRUCT)));
  if (!copy) return FALSE;
  copy->CtlType = item->CtlType;
  copy->CtlID = item->CtlID;
  copy->itemID = row;
  copy->itemAction = item->itemAction;
  *out = copy;
  return TRUE;
}
