// The input driver: a person's clicks, keys and choices, each followed by
// a pump of the calling thread's messages, and the readers of controls.
#include <algorithm>

#include "../user/ctl-private.h"
#include "platform/comctl.h"
#include "platform/testing-input.h"
#include "platform/user-dialogs.h"
#include "testing-private.h"

namespace {

// Acts on controls as a mouse or keyboard would and reads their state back. A mouse action or a
// choice first checks that its window takes input, often moves the focus through local_FocusFirst,
// and only then sends messages or calls a ctl_ helper; plat_Pump then dispatches what the handlers
// posted. Keys are posted instead of sent, so that they pass through the dialog handling in the
// pump. Focus, active window and queue belong to the calling thread, so the calls must run on the
// thread that owns the windows.
constexpr DWORD kPumpLimit = 100000;

bool local_TakesInput(HWND window) { return IsWindow(window) && IsWindowVisible(window) && IsWindowEnabled(window); }

// The outermost dialog above window, or null.
HWND local_OuterDialog(HWND window) {
  // Overwritten at each dialog met on the way up, so the last one, the outermost, wins.
  HWND found = nullptr;
  for (HWND at = window; at != nullptr; at = GetParent(at)) {
    if (ctl_IsClass(at, u"#32770")) found = at;
    // GetParent gives the owner of a top-level window. Without this stop the walk would pass from
    // a dialog to the dialog that owns it.
    if ((usr_Style(at) & WS_CHILD) == 0) break;
  }
  return found;
}

// In client coordinates, rounded down: a client area of 75 by 23 gives (37, 11).
LPARAM local_Centre(HWND window) {
  const SIZE size = usr_ClientSize(window);
  return MAKELPARAM(size.cx / 2, size.cy / 2);
}

// The focus moves to control as a click moves it. False when that opened
// a modal or the focus went elsewhere (the click is then dropped).
bool local_FocusFirst(HWND control) {
  // A control that never takes the focus, as a label, is clicked with the focus left where it is.
  if (!ctl_TakesFocus(control)) return true;
  // A handler of the focus change may open a message box that is closed again before SetFocus
  // returns. The focus can look right by then, so only the changed serial tells of it.
  const DWORD serial = usr_ModalSerial();
  SetFocus(control);
  HWND focus = GetFocus();
  // A control may pass the focus on to a part of its own, as a combo does to its edit; that counts
  // as arrived.
  const bool arrived = focus == control || (focus != nullptr && IsChild(control, focus));
  return arrived && usr_ModalSerial() == serial;
}

// The target is looked up anew for each message, so a key that moves the focus sends the following
// ones to the new place. With neither a focus nor an active window the message is dropped.
void local_Post(UINT message, WPARAM wParam) {
  HWND target = GetFocus();
  if (target == nullptr) target = GetActiveWindow();
  if (target == nullptr) return;
  PostMessageW(target, message, wParam, 0);
}

}  // namespace

PLATAPI DWORD plat_Pump(void) {
  // Taken once, at entry. When this modal ends during the pump, the loop stops and leaves the
  // remaining messages in the queue for the code that runs after the modal.
  UsrModal* frame = usr_InnermostModal();
  DWORD count = 0;
  MSG msg;
  // The limit ends the pump when messages never run out, for instance when a window posts to
  // itself on each message or never validates its paint region.
  while (count < kPumpLimit) {
    if (frame != nullptr && usr_FrameEnded(frame)) break;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) break;
    if (msg.message == WM_QUIT) {
      // PeekMessageW has removed the quit message, so it is posted again for the outer message
      // loop, with its exit code. It is not counted.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    ++count;
    HWND dialog = msg.hwnd != nullptr ? local_OuterDialog(msg.hwnd) : nullptr;
    // IsDialogMessageW takes Tab, Enter, Escape and the arrows for the dialog. What it has handled
    // must not be dispatched a second time.
    if (dialog == nullptr || !IsDialogMessageW(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return count;
}

PLATAPI BOOL plat_PaintTree(HWND window) {
  if (!IsWindow(window)) return FALSE;
  // RDW_UPDATENOW has the windows painted before the call returns; the pump then handles what the
  // painting posted.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  plat_Pump();
  return TRUE;
}

PLATAPI BOOL plat_ClickAt(HWND window, int x, int y) {
  if (!local_TakesInput(window)) return FALSE;
  const bool focused = local_FocusFirst(window);
  if (!focused) {
    // The click is dropped, but what the focus change posted is still dispatched before the caller
    // looks at the result.
    plat_Pump();
    return FALSE;
  }
  const SIZE client = usr_ClientSize(window);
  // The right and bottom edges are exclusive: in a client area 100 wide, x = 99 is inside and x =
  // 100 goes to the hit test.
  if (x < 0 || y < 0 || x >= client.cx || y >= client.cy) {
    // Outside the client area: the window's own part there (a scroll bar).
    const POINT screen = usr_ClientPointOnScreen(window, POINT{x, y});
    const LPARAM at = MAKELPARAM(screen.x, screen.y);
    // Hit test and non-client messages take screen coordinates, unlike the client messages below.
    // The window itself says which part lies at the point, and that code goes along with the
    // button message.
    const LRESULT hit = SendMessageW(window, WM_NCHITTEST, 0, at);
    if (hit != HTCLIENT && hit != HTNOWHERE) SendMessageW(window, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), at);
    plat_Pump();
    return TRUE;
  }
  const LPARAM point = MAKELPARAM(x, y);
  // Sent, not posted, so that both handlers have finished before the pump starts.
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
  SendMessageW(window, WM_LBUTTONUP, 0, point);
  plat_Pump();
  return TRUE;
}

PLATAPI BOOL plat_Click(HWND control) {
  if (!local_TakesInput(control)) return FALSE;
  const LPARAM centre = local_Centre(control);
  return plat_ClickAt(control, GET_X_LPARAM(centre), GET_Y_LPARAM(centre));
}

PLATAPI BOOL plat_DoubleClick(HWND control) {
  // The plain click supplies the first press and release. The order is then down, up,
  // double-click, up, as Windows delivers it.
  if (!plat_Click(control)) return FALSE;
  const LPARAM centre = local_Centre(control);
  SendMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, centre);
  SendMessageW(control, WM_LBUTTONUP, 0, centre);
  plat_Pump();
  return TRUE;
}

PLATAPI BOOL plat_RightClick(HWND control) {
  if (!local_TakesInput(control)) return FALSE;
  // WM_CONTEXTMENU wants the screen position, the button messages the client one. It is worked out
  // before the button handlers run and can move the control.
  POINT screen{GET_X_LPARAM(local_Centre(control)), GET_Y_LPARAM(local_Centre(control))};
  ClientToScreen(control, &screen);
  SendMessageW(control, WM_RBUTTONDOWN, 0, local_Centre(control));
  SendMessageW(control, WM_RBUTTONUP, 0, local_Centre(control));
  SendMessageW(control, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control), MAKELPARAM(screen.x, screen.y));
  plat_Pump();
  return TRUE;
}

PLATAPI BOOL plat_Help(HWND control) {
  // Null stands for the focused control. If there is none either, the IsWindow test refuses it. A
  // disabled control is accepted here, unlike in the mouse actions.
  if (control == nullptr) control = GetFocus();
  if (!IsWindow(control)) return FALSE;
  HELPINFO help{};
  help.cbSize = sizeof(help);
  help.iContextType = HELPINFO_WINDOW;
  help.iCtrlId = GetDlgCtrlID(control);
  help.hItemHandle = control;
  help.dwContextId = GetWindowContextHelpId(control);
  POINT screen{GET_X_LPARAM(local_Centre(control)), GET_Y_LPARAM(local_Centre(control))};
  ClientToScreen(control, &screen);
  help.MousePos = screen;
  // Has to be sent: lParam points to a local structure that is gone once this function returns.
  SendMessageW(control, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
  plat_Pump();
  return TRUE;
}

PLATAPI BOOL plat_Drag(HWND window, int fromX, int fromY, int toX, int toY) {
  if (!local_TakesInput(window)) return FALSE;
  if (!local_FocusFirst(window)) {
    plat_Pump();
    return FALSE;
  }
  // The points are not held to the client area, so a drag may leave the window.
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(fromX, fromY));
  constexpr int kSteps = 8;
  for (int i = 1; i <= kSteps; ++i) {
    // Multiplying before dividing makes the last step land exactly on the target: from 0 to 20 the
    // moves go to 2, 5, 7, 10, 12, 15, 17 and 20.
    const int x = fromX + (toX - fromX) * i / kSteps, y = fromY + (toY - fromY) * i / kSteps;
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
  }
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(toX, toY));
  plat_Pump();
  return TRUE;
}

PLATAPI BOOL plat_Type(LPCWSTR text) {
  // An active window is not enough here, unlike in plat_Key: text needs a focused control at the
  // start.
  if (text == nullptr || GetFocus() == nullptr) return FALSE;
  for (const WCHAR* p = text; *p != 0; ++p) {
    // Only the character message is posted, with no key down or up. Pumping after each one lets
    // its handler finish, and move the focus, before the next is posted.
    local_Post(WM_CHAR, *p);
    plat_Pump();
  }
  return TRUE;
}

PLATAPI BOOL plat_Key(UINT key, UINT modifiers) {
  if (GetFocus() == nullptr && GetActiveWindow() == nullptr) return FALSE;
  // The place in this array is the bit in modifiers: 1 is Shift, 2 Control, 4 Alt. With 3, Shift
  // and Control go down before the key and come up after it, Control first.
  const UINT held[] = {VK_SHIFT, VK_CONTROL, VK_MENU};
  for (int i = 0; i < 3; ++i)
    if ((modifiers & (1u << i)) != 0) local_Post(WM_KEYDOWN, held[i]);
  local_Post(WM_KEYDOWN, key);
  plat_Pump();
  // Posted after a pump, so it goes to whatever has the focus once the key press was handled.
  local_Post(WM_KEYUP, key);
  for (int i = 2; i >= 0; --i)
    if ((modifiers & (1u << i)) != 0) local_Post(WM_KEYUP, held[i]);
  plat_Pump();
  return TRUE;
}

PLATAPI BOOL plat_SetText(HWND control, LPCWSTR text) {
  if (!local_TakesInput(control)) return FALSE;
  if (!local_FocusFirst(control)) {
    plat_Pump();
    return FALSE;
  }
  // A combo takes the text in its edit part.
  HWND target = GetFocus() != nullptr && IsChild(control, GetFocus()) ? GetFocus() : control;
  if (ctl_IsClass(target, u"Edit")) {
    // Selecting everything and replacing it works as typing over the old text does, and the TRUE
    // lets the edit undo it. Null text empties the edit.
    SendMessageW(target, EM_SETSEL, 0, -1);
    SendMessageW(target, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text != nullptr ? text : u""));
  } else {
    SetWindowTextW(target, text);
  }
  plat_Pump();
  return TRUE;
}

PLATAPI BOOL plat_ChooseIndex(HWND control, int index, BOOL doubleClick) {
  if (!local_TakesInput(control)) return FALSE;
  const bool list = ctl_IsClass(control, u"ListBox");
  const bool combo = ctl_IsClass(control, u"ComboBox");
  const bool tabs = ctl_IsClass(control, WC_TABCONTROLW);
  if (!list && !combo && !tabs) return FALSE;
  // A tab control is switched without moving the focus to it first.
  if (!tabs && !local_FocusFirst(control)) {
    plat_Pump();
    return FALSE;
  }
  bool done = false;
  if (list) done = ctl_ListChoose(control, index, doubleClick != FALSE);
  if (combo) done = ctl_ComboChoose(control, index);
  if (tabs) done = ctl_TabChoose(control, index);
  plat_Pump();
  return done ? TRUE : FALSE;
}

PLATAPI BOOL plat_ChooseText(HWND control, LPCWSTR text) {
  if (text == nullptr) return FALSE;
  const bool list = ctl_IsClass(control, u"ListBox");
  const UINT message = list ? LB_FINDSTRINGEXACT : CB_FINDSTRINGEXACT;
  // The search starts before the first item and compares whole strings without regard to case, so
  // of several equal items the first is found. No match gives a negative result.
  const LRESULT found = SendMessageW(control, message, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  if (found < 0) return FALSE;
  return plat_ChooseIndex(control, static_cast<int>(found), FALSE);
}

PLATAPI BOOL plat_DismissCombo(HWND combo) {
  if (!local_TakesInput(combo) || !ctl_IsClass(combo, u"ComboBox")) return FALSE;
  if (!local_FocusFirst(combo)) {
    plat_Pump();
    return FALSE;
  }
  // The index -1 names no item. The result is not looked at, so TRUE says only that the combo took
  // the input.
  ctl_ComboChoose(combo, -1);
  plat_Pump();
  return TRUE;
}

PLATAPI BOOL plat_Spin(HWND updown, int steps) {
  if (!local_TakesInput(updown) || !ctl_IsClass(updown, UPDOWN_CLASSW)) return FALSE;
  // The sign gives the direction and the size the number of clicks: -3 clicks down three times, 0
  // does nothing and still returns TRUE. The pump in between lets the owner react to each step.
  for (int i = 0; i < std::abs(steps); ++i) {
    ctl_UpDownClick(updown, steps > 0);
    plat_Pump();
  }
  return TRUE;
}

PLATAPI BOOL plat_Scroll(HWND bar, int code, int position) {
  if (!local_TakesInput(bar) || !ctl_IsClass(bar, u"ScrollBar")) return FALSE;
  // Code and position are handed on unchecked, and the focus stays where it is.
  ctl_ScrollAction(bar, code, position);
  plat_Pump();
  return TRUE;
}

PLATAPI BOOL plat_Track(HWND trackbar, int position) {
  if (!local_TakesInput(trackbar) || !ctl_IsClass(trackbar, TRACKBAR_CLASSW)) return FALSE;
  ctl_TrackbarDrag(trackbar, position);
  plat_Pump();
  return TRUE;
}

// Hidden and disabled controls can be read too. Fields that do not apply to the class keep zero,
// apart from selection.
PLATAPI BOOL plat_ReadControl(HWND control, PlatControlState* state) {
  if (state == nullptr || !IsWindow(control)) return FALSE;
  *state = PlatControlState{};
  GetClassNameW(control, state->className, 32);
  GetWindowTextW(control, state->text, 256);
  state->enabled = IsWindowEnabled(control);
  state->visible = IsWindowVisible(control);
  HWND focus = GetFocus();
  state->focused = focus == control || (focus != nullptr && IsChild(control, focus)) ? TRUE : FALSE;
  // Zero would mean the first item, so "no selection" needs a value of its own.
  state->selection = -1;
  const DWORD style = usr_Style(control);
  if (ctl_IsClass(control, u"Button")) {
    state->check = static_cast<int>(SendMessageW(control, BM_GETCHECK, 0, 0));
  } else if (ctl_IsClass(control, u"ListBox")) {
    state->selection = static_cast<int>(SendMessageW(control, LB_GETCURSEL, 0, 0));
    state->count = static_cast<int>(SendMessageW(control, LB_GETCOUNT, 0, 0));
    // For a list box, text is the selected item, not the window text; it stays empty without a
    // selection.
    state->text[0] = 0;
    // An owner-drawn list may hold plain data values in place of strings, so its items are not
    // read as text.
    if (state->selection >= 0 && (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) == 0) {
      const LRESULT length = SendMessageW(control, LB_GETTEXTLEN, static_cast<WPARAM>(state->selection), 0);
      // LB_GETTEXT takes no buffer size, so the length is checked first: 255 characters and the
      // NUL just fit.
      if (length >= 0 && length < 256) SendMessageW(control, LB_GETTEXT, static_cast<WPARAM>(state->selection), reinterpret_cast<LPARAM>(state->text));
    }
  } else if (ctl_IsClass(control, u"ComboBox")) {
    state->selection = static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
    state->count = static_cast<int>(SendMessageW(control, CB_GETCOUNT, 0, 0));
    state->dropped = static_cast<BOOL>(SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0));
  } else if (ctl_IsClass(control, u"Edit")) {
    state->readOnly = (style & ES_READONLY) != 0;
    state->passwordChar = static_cast<WCHAR>(SendMessageW(control, EM_GETPASSWORDCHAR, 0, 0));
    state->limit = static_cast<DWORD>(SendMessageW(control, EM_GETLIMITTEXT, 0, 0));
  } else if (ctl_IsClass(control, u"ScrollBar")) {
    state->position = static_cast<int>(SendMessageW(control, SBM_GETPOS, 0, 0));
    SendMessageW(control, SBM_GETRANGE, reinterpret_cast<WPARAM>(&state->rangeMin), reinterpret_cast<LPARAM>(&state->rangeMax));
  } else if (ctl_IsClass(control, UPDOWN_CLASSW)) {
    state->position = static_cast<int>(SendMessageW(control, UDM_GETPOS32, 0, 0));
    // Both ends are written straight into the state through the two pointers; the trackbar below
    // returns its ends one at a time.
    SendMessageW(control, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&state->rangeMin), reinterpret_cast<LPARAM>(&state->rangeMax));
  } else if (ctl_IsClass(control, TRACKBAR_CLASSW)) {
    state->position = static_cast<int>(SendMessageW(control, TBM_GETPOS, 0, 0));
    state->rangeMin = static_cast<int>(SendMessageW(control, TBM_GETRANGEMIN, 0, 0));
    state->rangeMax = static_cast<int>(SendMessageW(control, TBM_GETRANGEMAX, 0, 0));
  } else if (ctl_IsClass(control, WC_TABCONTROLW)) {
    state->selection = static_cast<int>(SendMessageW(control, TCM_GETCURSEL, 0, 0));
    state->count = static_cast<int>(SendMessageW(control, TCM_GETITEMCOUNT, 0, 0));
  } else if (ctl_IsClass(control, WC_TREEVIEWW)) {
    state->count = static_cast<int>(SendMessageW(control, TVM_GETCOUNT, 0, 0));
  }
  return TRUE;
}
