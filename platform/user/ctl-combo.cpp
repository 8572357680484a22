// The "ComboBox" control: a drop-down list (CBS_DROPDOWNLIST), a drop-down
// with an edit part (CBS_DROPDOWN, CBS_SIMPLE: an "Edit" child of id 1001
// whose changes come as CBN_EDITUPDATE and CBN_EDITCHANGE), sorted and
// owner-drawn lists (WM_MEASUREITEM for the field, item -1, and the rows;
// the field drawn with ODS_COMBOBOXEDIT). The list itself is not drawn: it
// opens and closes. A person's choice sends CBN_DROPDOWN, CBN_SELCHANGE,
// CBN_SELENDOK and CBN_CLOSEUP; a dismissed list CBN_SELENDCANCEL and
// CBN_CLOSEUP; CB_SETCURSEL sends nothing.
#include <algorithm>

#include "ctl-private.h"
#include "platform/gdi-draw.h"

namespace {

// The parent does not see this id: the edit is a child of the combo, and its commands arrive there
// first.
constexpr int kEditId = 1001;

struct Combo {
  HFONT font = nullptr;
  CtlItems items;
  // Index of the selected row, or -1 for none. Inserting or deleting rows before it moves it
  // along, so it stays on the same item.
  int current = -1;
  bool dropped = false;
  // Null for a drop-down list. Much of the code below tests this pointer, and not the style, to
  // tell the two forms apart.
  HWND edit = nullptr;
  bool quiet = false;  // the edit's text is set by the combo: no CBN_EDIT*
  // Upper limit of the rows counted into the height that CB_GETDROPPEDCONTROLRECT reports.
  int minVisible = 30;
  // Height of the field's content. Painting and the dropped rectangle add 6 pixels for the border
  // and margins.
  int fieldHeight = 16;
  int itemHeight = 16;
};

// The kind is a number in the two low style bits, so it is compared with == and not tested as a
// flag.
DWORD local_Kind(HWND window) { return usr_Style(window) & 3; }
bool local_OwnerDrawn(HWND window) { return (usr_Style(window) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }

void local_Notify(HWND window, UINT code) { usr_NotifyParent(window, code); }

void local_ShowSelection(Combo* combo) {
  if (combo->edit == nullptr) return;
  // The edit reports changes while SetWindowTextW is still running, so the flag must be set around
  // the call for local_EditCommand to tell them from typing.
  combo->quiet = true;
  // With current at -1 the cast gives a huge index. Valid has to refuse it before the row is read,
  // and the edit is then emptied.
  const std::u16string text = combo->items.Valid(static_cast<WPARAM>(combo->current))
                                  ? combo->items.items[static_cast<size_t>(combo->current)].text
                                  : std::u16string();
  SetWindowTextW(combo->edit, text.c_str());
  SendMessageW(combo->edit, EM_SETSEL, 0, -1);
  combo->quiet = false;
}

void local_Open(HWND window, Combo* combo) {
  if (combo->dropped) return;
  // The parent hears of the opening before the flag is set, so it can fill the list in its
  // handler. A list that is already open sends nothing.
  local_Notify(window, CBN_DROPDOWN);
  combo->dropped = true;
}

void local_Close(HWND window, Combo* combo, bool chosen) {
  if (!combo->dropped) return;
  // The first notification goes out while the list still counts as open, the second after it is
  // closed. CB_GETDROPPEDSTATE therefore answers TRUE in the first handler and FALSE in the
  // CBN_CLOSEUP one.
  local_Notify(window, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
  combo->dropped = false;
  local_Notify(window, CBN_CLOSEUP);
}

void local_Select(HWND window, Combo* combo, int row) {
  // current must be set first, because local_ShowSelection reads it. Nothing is sent to the parent
  // here: callers that act for a person send CBN_SELCHANGE themselves.
  combo->current = row;
  local_ShowSelection(combo);
  InvalidateRect(window, nullptr, TRUE);
}

void local_Measure(HWND window, Combo* combo) {
  // Both heights start from the font and are at least 1. Without CBS_OWNERDRAWFIXED they stay that
  // way and the parent is not asked.
  combo->itemHeight = combo->fieldHeight = std::max<LONG>(1, ctl_FontHeight(combo->font));
  if ((usr_Style(window) & CBS_OWNERDRAWFIXED) == 0) return;
  // The parent is asked twice, first for the field and then for the rows. The first answer goes
  // only into fieldHeight, so the row question still starts from the font's height.
  for (UINT item : {static_cast<UINT>(-1), 0u}) {
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_COMBOBOX;
    measure.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
    measure.itemID = item;
    measure.itemWidth = static_cast<UINT>(usr_ClientSize(window).cx);
    // The height is filled in beforehand, so a parent that does not answer leaves the font's
    // height in place.
    measure.itemHeight = static_cast<UINT>(combo->itemHeight);
    usr_SendToParent(window, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
    // The answer is limited to 1 to 255: a height of 0 becomes 1, and 300 becomes 255.
    const int height = static_cast<int>(std::clamp<UINT>(measure.itemHeight, 1, 255));
    (item == static_cast<UINT>(-1) ? combo->fieldHeight : combo->itemHeight) = height;
  }
}

void local_Paint(HWND window, Combo* combo) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  const bool disabled = (usr_Style(window) & WS_DISABLED) != 0;
  // The field takes its content plus 6 pixels, 22 for a height of 16, but no more than the client
  // area has.
  const LONG height = std::min<LONG>(client.bottom, combo->fieldHeight + 6);
  RECT field{client.left, client.top, client.right, height};
  FillRect(dc, &field, ctl_ParentBrush(window, dc, WM_CTLCOLOREDIT));
  FrameRect(dc, &field, GetSysColorBrush(COLOR_BTNSHADOW));
  const LONG arrow = GetSystemMetrics(SM_CXVSCROLL);
  RECT button{field.right - arrow, field.top + 1, field.right - 1, field.bottom - 1};
  FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
  ctl_Edge(dc, button, combo->dropped);
  ctl_Arrow(dc, button, CTL_ARROW_DOWN, disabled);
  RECT inner{field.left + 2, field.top + 2, button.left - 1, field.bottom - 2};
  // With an edit part the child window paints the text itself, so only the frame and the arrow
  // button are drawn here.
  if (combo->edit == nullptr) {
    const bool focused = GetFocus() == window;
    if (local_OwnerDrawn(window)) {
      DRAWITEMSTRUCT draw{};
      draw.CtlType = ODT_COMBOBOX;
      draw.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
      // Without a selection the item number is -1 as an unsigned value and the data is 0, so the
      // parent has to handle an empty field.
      draw.itemID = static_cast<UINT>(combo->current);
      draw.itemAction = ODA_DRAWENTIRE;
      draw.itemState = ODS_COMBOBOXEDIT | (focused ? ODS_SELECTED | ODS_FOCUS : 0) | (disabled ? ODS_DISABLED : 0);
      draw.hwndItem = window;
      draw.hDC = dc;
      draw.rcItem = inner;
      draw.itemData = combo->items.Valid(static_cast<WPARAM>(combo->current))
                          ? combo->items.items[static_cast<size_t>(combo->current)].data
                          : 0;
      // The owner draws in the control's font, as the list's text is.
      HGDIOBJ old = SelectObject(dc, ctl_FontOr(combo->font));
      usr_SendToParent(window, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
      SelectObject(dc, old);
    } else if (combo->items.Valid(static_cast<WPARAM>(combo->current))) {
      if (focused) FillRect(dc, &inner, GetSysColorBrush(COLOR_HIGHLIGHT));
      HGDIOBJ old = SelectObject(dc, ctl_FontOr(combo->font));
      SetBkMode(dc, TRANSPARENT);
      // Grey wins over the highlight colour, so a disabled combo shows grey text whether or not it
      // has the focus.
      SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      const std::u16string& text = combo->items.items[static_cast<size_t>(combo->current)].text;
      // DT_NOPREFIX shows an ampersand in an item as it is, instead of underlining the next
      // character.
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      SelectObject(dc, old);
    }
  }
  EndPaint(window, &paint);
}

void local_MakeEdit(HWND window, Combo* combo) {
  if (local_Kind(window) == CBS_DROPDOWNLIST) return;
  const SIZE size = usr_ClientSize(window);
  const LONG arrow = GetSystemMetrics(SM_CXVSCROLL);
  DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
  // The case styles are passed on, since the conversion of typed text takes place in the edit.
  if ((usr_Style(window) & CBS_UPPERCASE) != 0) style |= ES_UPPERCASE;
  if ((usr_Style(window) & CBS_LOWERCASE) != 0) style |= ES_LOWERCASE;
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
  // The edit lies 2 pixels inside the field. With width 100, arrow 17 and field height 16 it is 80
  // wide and 18 high. combo->edit is still null during the call, so notifications sent while the
  // edit is being created are ignored in WM_COMMAND.
  combo->edit = CreateWindowExW(0, u"Edit", usr_Text(window).c_str(), style, 2, 2,
                                std::max<LONG>(1, size.cx - arrow - 3), std::max<LONG>(1, combo->fieldHeight + 2), window,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(kEditId)), instance, nullptr);
}

// The edit part reports to the combo, which reports to its parent.
void local_EditCommand(HWND window, Combo* combo, UINT code) {
  switch (code) {
    case EN_UPDATE:
      if (!combo->quiet) local_Notify(window, CBN_EDITUPDATE);
      break;
    case EN_CHANGE:
      if (!combo->quiet) {
        // The combo's own window text is brought up to date before the parent is told of the
        // change.
        usr_SetText(window, usr_Text(combo->edit));
        local_Notify(window, CBN_EDITCHANGE);
      }
      break;
    case EN_SETFOCUS:
      local_Notify(window, CBN_SETFOCUS);
      break;
    case EN_KILLFOCUS: {
      HWND focus = GetFocus();
      // Focus that goes from the edit to the combo stays inside the control. Otherwise the open
      // list is dismissed before the parent hears CBN_KILLFOCUS.
      if (focus != window) {
        local_Close(window, combo, false);
        local_Notify(window, CBN_KILLFOCUS);
      }
      break;
    }
    default:
      break;
  }
}

void local_Key(HWND window, Combo* combo, WPARAM key) {
  const int count = combo->items.Count();
  switch (key) {
    // F4 opens a closed list and accepts an open one. Return also accepts and Escape dismisses,
    // and both do nothing when the list is closed.
    case VK_F4:
      if (combo->dropped) local_Close(window, combo, true);
      else local_Open(window, combo);
      return;
    case VK_RETURN:
      local_Close(window, combo, true);
      return;
    case VK_ESCAPE:
      local_Close(window, combo, false);
      return;
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT: {
      if (count == 0) return;
      // The arrow keys work on an open and on a closed list. From no selection, Up and Down both
      // go to row 0.
      int next = combo->current;
      if (key == VK_UP) next = next <= 0 ? 0 : next - 1;
      else if (key == VK_DOWN) next = next < 0 ? 0 : std::min(next + 1, count - 1);
      else if (key == VK_HOME || key == VK_PRIOR) next = 0;
      else next = count - 1;
      // At either end the row does not change and nothing is sent. With 5 rows, Down on row 4
      // gives min(5, 4) = 4.
      if (next == combo->current) return;
      local_Select(window, combo, next);
      local_Notify(window, CBN_SELCHANGE);
      return;
    }
    default:
      return;
  }
}

LRESULT CALLBACK local_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* combo = usr_ControlState<Combo>(window, message);
  if (combo == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_NCCREATE: {
      const DWORD style = reinterpret_cast<const CREATESTRUCTW*>(lParam)->style;
      // The flags are taken from the creation data before any row can be added, because they
      // decide how rows are stored and placed.
      combo->items.sorted = (style & CBS_SORT) != 0;
      combo->items.hasStrings =
          (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) == 0 || (style & CBS_HASSTRINGS) != 0;
      // The default procedure's result decides whether the window's creation goes on, so it is
      // passed back.
      return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_CREATE:
      // Measuring has to come first, because the edit's height is computed from fieldHeight.
      local_Measure(window, combo);
      local_MakeEdit(window, combo);
      return 0;
    case WM_SETFONT:
      combo->font = reinterpret_cast<HFONT>(wParam);
      // With CBS_OWNERDRAWFIXED the heights came from the parent or from CB_SETITEMHEIGHT, so a
      // new font does not replace them.
      if ((usr_Style(window) & CBS_OWNERDRAWFIXED) == 0)
        combo->itemHeight = combo->fieldHeight = std::max<LONG>(1, ctl_FontHeight(combo->font));
      if (combo->edit != nullptr) SendMessageW(combo->edit, WM_SETFONT, wParam, lParam);
      if (LOWORD(lParam) != 0) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(combo->font);
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      // lParam may be null when the dialog code asks in general and not about one message, so it
      // is tested before use.
      const MSG* msg = reinterpret_cast<const MSG*>(lParam);
      // An open list takes Enter and Esc for itself.
      if (combo->dropped && msg != nullptr && msg->message == WM_KEYDOWN &&
          (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_COMMAND:
      // The null test matters: a command without a control window has lParam 0 and would otherwise
      // match a combo that has no edit.
      if (reinterpret_cast<HWND>(lParam) == combo->edit && combo->edit != nullptr) {
        local_EditCommand(window, combo, HIWORD(wParam));
      }
      return 0;
    case CB_ADDSTRING: {
      const LRESULT at = combo->items.Add(lParam, CB_ERR);
      // A row placed at or before the selected one pushes it down. With current 2 and a new row at
      // 1, current becomes 3. The value -1 is below every valid row and stays.
      if (at >= 0 && combo->current >= at) ++combo->current;
      return at;
    }
    case CB_INSERTSTRING: {
      const LRESULT at = combo->items.Insert(wParam, lParam, CB_ERR);
      if (at >= 0 && combo->current >= at) ++combo->current;
      return at;
    }
    case CB_DELETESTRING:
      if (!combo->items.Valid(wParam)) return CB_ERR;
      combo->items.items.erase(combo->items.items.begin() + static_cast<ptrdiff_t>(wParam));
      // Deleting the selected row leaves no selection, and deleting an earlier one moves the index
      // back by one. An edit part keeps its text in both cases.
      if (combo->current == static_cast<int>(wParam)) combo->current = -1;
      else if (combo->current > static_cast<int>(wParam)) --combo->current;
      InvalidateRect(window, nullptr, TRUE);
      return combo->items.Count();
    case CB_RESETCONTENT:
      combo->items.items.clear();
      combo->current = -1;
      // With no selection left this empties the edit, without CBN_EDITUPDATE or CBN_EDITCHANGE.
      local_ShowSelection(combo);
      InvalidateRect(window, nullptr, TRUE);
      return CB_OKAY;
    case CB_GETCOUNT:
      return combo->items.Count();
    case CB_GETLBTEXT:
      return combo->items.Text(wParam, reinterpret_cast<LPWSTR>(lParam), CB_ERR);
    case CB_GETLBTEXTLEN:
      return combo->items.TextLength(wParam, CB_ERR);
    case CB_SETITEMDATA:
      if (!combo->items.Valid(wParam)) return CB_ERR;
      combo->items.items[wParam].data = static_cast<ULONG_PTR>(lParam);
      return TRUE;
    case CB_GETITEMDATA:
      return combo->items.Valid(wParam) ? static_cast<LRESULT>(combo->items.items[wParam].data) : CB_ERR;
    case CB_SETCURSEL: {
      const intptr_t row = static_cast<intptr_t>(wParam);
      const bool valid = combo->items.Valid(wParam);
      // Any row that does not exist clears the selection. A caller passing -1 on purpose therefore
      // gets CB_ERR as well, although the clearing worked.
      local_Select(window, combo, valid ? static_cast<int>(row) : -1);
      return valid ? row : CB_ERR;
    }
    case CB_GETCURSEL:
      return combo->current;
    case CB_SELECTSTRING: {
      // The false asks for a match on the beginning of the item, unlike the exact search of
      // CB_FINDSTRINGEXACT. The selection changes without CBN_SELCHANGE.
      const LRESULT found = combo->items.Find(wParam, reinterpret_cast<LPCWSTR>(lParam), false, CB_ERR);
      if (found != CB_ERR) local_Select(window, combo, static_cast<int>(found));
      return found;
    }
    case CB_FINDSTRING:
      return combo->items.Find(wParam, reinterpret_cast<LPCWSTR>(lParam), false, CB_ERR);
    case CB_FINDSTRINGEXACT:
      return combo->items.Find(wParam, reinterpret_cast<LPCWSTR>(lParam), true, CB_ERR);
    case CB_SHOWDROPDOWN:
      if (wParam != 0) local_Open(window, combo);
      else local_Close(window, combo, false);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return combo->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
      if (lParam != 0) {
        RECT rect{};
        GetWindowRect(window, &rect);
        // With field and rows of height 16 and 5 items this gives 22 + 80 = 102 pixels. The result
        // is the same whether the list is open or closed.
        rect.bottom = rect.top + combo->fieldHeight + 6 + combo->itemHeight * std::min(combo->minVisible, combo->items.Count());
        *reinterpret_cast<RECT*>(lParam) = rect;
      }
      return CB_OKAY;
    case CB_SETITEMHEIGHT:
      // The range matches the one applied to WM_MEASUREITEM answers. Row -1 stands for the field,
      // and any other number sets the one height shared by all rows.
      if (lParam <= 0 || lParam > 255) return CB_ERR;
      (static_cast<intptr_t>(wParam) == -1 ? combo->fieldHeight : combo->itemHeight) = static_cast<int>(lParam);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case CB_GETITEMHEIGHT:
      return static_cast<intptr_t>(wParam) == -1 ? combo->fieldHeight : combo->itemHeight;
    case CB_LIMITTEXT:
      if (combo->edit == nullptr) return FALSE;
      SendMessageW(combo->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      return combo->edit != nullptr ? SendMessageW(combo->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
      if (combo->edit == nullptr) return CB_ERR;
      // The two halves are signed 16-bit numbers. Going through SHORT turns 0xFFFF into -1, which
      // the edit needs for "to the end" or "no selection".
      SendMessageW(combo->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))),
                   static_cast<LPARAM>(static_cast<SHORT>(HIWORD(lParam))));
      return TRUE;
    case CB_SETMINVISIBLE:
      if (static_cast<int>(wParam) <= 0) return FALSE;
      combo->minVisible = static_cast<int>(wParam);
      return TRUE;
    case CB_GETMINVISIBLE:
      return combo->minVisible;
    case WM_SETTEXT:
      if (combo->edit != nullptr) {
        const LRESULT result = SendMessageW(combo->edit, WM_SETTEXT, wParam, lParam);
        // The text is read back from the edit, which may have altered it, for example to upper
        // case.
        usr_SetText(window, usr_Text(combo->edit));
        return result;
      } else {
        // A drop-down list shows an item: the text selects it.
        const LRESULT found = combo->items.Find(static_cast<WPARAM>(-1), reinterpret_cast<LPCWSTR>(lParam), true, CB_ERR);
        // A text that matches no item leaves the selection as it was.
        if (found == CB_ERR) return CB_ERR;
        local_Select(window, combo, static_cast<int>(found));
        return TRUE;
      }
    case WM_GETTEXT: {
      std::u16string text;
      // The edit's text comes first, since it need not match an item. Without an edit the selected
      // row's text is returned, or an empty text when there is none.
      if (combo->edit != nullptr) text = usr_Text(combo->edit);
      else if (combo->items.Valid(static_cast<WPARAM>(combo->current)))
        text = combo->items.items[static_cast<size_t>(combo->current)].text;
      return usr_CopyOut(text, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    }
    case WM_GETTEXTLENGTH:
      if (combo->edit != nullptr) return static_cast<LRESULT>(usr_Text(combo->edit).size());
      return combo->items.Valid(static_cast<WPARAM>(combo->current))
                 ? static_cast<LRESULT>(combo->items.items[static_cast<size_t>(combo->current)].text.size())
                 : 0;
    case WM_LBUTTONDOWN: {
      const DWORD serial = usr_ModalSerial();
      SetFocus(window);
      HWND focus = GetFocus();
      // Focus on the edit also counts as arrived, because WM_SETFOCUS passes it on. The serial is
      // compared because a focus handler may have run a modal in between.
      if ((focus != window && focus != combo->edit) || usr_ModalSerial() != serial) return 0;
      // A click on an open combo dismisses the list and does not accept the row.
      if (combo->dropped) local_Close(window, combo, false);
      else local_Open(window, combo);
      return 0;
    }
    case WM_KEYDOWN:
      local_Key(window, combo, wParam);
      return 0;
    case WM_CHAR: {
      if (combo->edit != nullptr) return SendMessageW(combo->edit, WM_CHAR, wParam, lParam);
      // The typed character becomes a one-letter text with its own terminator, so the ordinary
      // prefix search can be used.
      const WCHAR prefix[2] = {static_cast<WCHAR>(wParam), 0};
      // The search is given the current row as its start, so pressing the same letter again can
      // move on to the next match.
      const LRESULT found = combo->items.Find(static_cast<WPARAM>(combo->current), prefix, false, CB_ERR);
      if (found != CB_ERR && found != combo->current) {
        local_Select(window, combo, static_cast<int>(found));
        local_Notify(window, CBN_SELCHANGE);
      }
      return 0;
    }
    case WM_SETFOCUS:
      if (combo->edit != nullptr) {
        // The edit's EN_SETFOCUS leads to CBN_SETFOCUS, so returning here keeps the parent from
        // being told twice.
        SetFocus(combo->edit);
        return 0;
      }
      InvalidateRect(window, nullptr, FALSE);
      local_Notify(window, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Handing the focus to the edit is not leaving the control, so an open list stays open.
      if (combo->edit != nullptr && reinterpret_cast<HWND>(wParam) == combo->edit) return 0;
      InvalidateRect(window, nullptr, FALSE);
      local_Close(window, combo, false);
      // With an edit part the parent learns of the loss through EN_KILLFOCUS in local_EditCommand.
      if (combo->edit == nullptr) local_Notify(window, CBN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      // The edit is a window of its own and would still take input if it were not switched along
      // with the combo.
      if (combo->edit != nullptr) EnableWindow(combo->edit, wParam != 0);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      local_Paint(window, combo);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// As with the button, the registration runs during static initialization and the variable serves
// only to trigger it.
[[maybe_unused]] const bool g_registered = usr_AddBuiltinClass(UsrBuiltinClass{u"ComboBox", local_Proc, CS_DBLCLKS, 0});

}  // namespace

// Acts out a person's choice from code, with the notifications that CB_SETCURSEL does not send. It
// returns false, with nothing sent, for another class, a missing state or a row that does not
// exist.
bool ctl_ComboChoose(HWND window, int index) {
  LPCWSTR name = plat_WindowClassName(window);
  // The class must be checked before usr_StateOf, since another control's state is not a Combo.
  if (name == nullptr || !kern_WEqualNoCase(kern_WView(name), u"ComboBox")) return false;
  auto* combo = usr_StateOf<Combo>(window);
  if (combo == nullptr) return false;
  // A negative index plays a list that is opened and dismissed: the selection stays, and the
  // parent gets the cancelling notifications.
  if (index < 0) {
    local_Open(window, combo);
    local_Close(window, combo, false);
    return true;
  }
  if (!combo->items.Valid(static_cast<WPARAM>(index))) return false;
  local_Open(window, combo);
  local_Select(window, combo, index);
  // This is sent while the list is still open and even when the row was already selected.
  // local_Close then adds CBN_SELENDOK and CBN_CLOSEUP.
  local_Notify(window, CBN_SELCHANGE);
  local_Close(window, combo, true);
  return true;
}
