// The "Button" control: push buttons, check boxes, radio buttons, group
// boxes and owner-drawn buttons. A click (mouse or space bar) changes an
// automatic button's check first and then sends BN_CLICKED; an automatic
// radio button clears the others of its group. BM_SETCHECK notifies
// nothing.
#include <algorithm>

#include "ctl-private.h"
#include "platform/gdi-draw.h"
#include "platform/user-dialogs.h"

namespace {

struct Button {
  // The button only stores this handle and never deletes it. The font remains the property of
  // whoever sent WM_SETFONT.
  HFONT font = nullptr;
  UINT check = BST_UNCHECKED;
  // True while the button is held down by mouse, space bar or BM_SETSTATE. Releasing it or losing
  // the capture or the focus clears it.
  bool pushed = false;
  // Set by a space press in this button, so that a release whose press went to another window does
  // not click.
  bool spaceDown = false;
  HANDLE image = nullptr;
  DWORD imageType = 0;
};

// The type is a number in the low style bits and not a set of flags, so it is compared with ==
// after masking.
DWORD local_Type(HWND window) { return usr_Style(window) & BS_TYPEMASK; }

bool local_IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool local_IsCheck(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

void local_Notify(HWND window, UINT code) { usr_NotifyParent(window, code); }

// The automatic radio buttons of window's group, window left out.
std::vector<HWND> local_GroupRadios(HWND window) {
  std::vector<HWND> group;
  HWND parent = GetParent(window);
  if (parent == nullptr) return group;
  std::vector<HWND> siblings;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    siblings.push_back(child);
  auto at = std::find(siblings.begin(), siblings.end(), window);
  if (at == siblings.end()) return group;
  // The walk goes back to the nearest sibling with WS_GROUP, or to the first child when none has
  // it. With A(group) B C(group) D and window B, the group starts at A and ends before C.
  size_t first = static_cast<size_t>(at - siblings.begin());
  while (first > 0 && (usr_Style(siblings[first]) & WS_GROUP) == 0) --first;
  for (size_t i = first; i < siblings.size(); ++i) {
    // The starting sibling's own WS_GROUP opens the group, so only a later one ends it.
    if (i > first && (usr_Style(siblings[i]) & WS_GROUP) != 0) break;
    if (siblings[i] == window) continue;
    LPCWSTR name = plat_WindowClassName(siblings[i]);
    // The class is checked before the type, because the same low style bits mean something else in
    // a window of another class.
    if (name != nullptr && kern_WEqualNoCase(kern_WView(name), u"Button") && local_Type(siblings[i]) == BS_AUTORADIOBUTTON)
      group.push_back(siblings[i]);
  }
  return group;
}

void local_Click(HWND window, Button* state) {
  const DWORD type = local_Type(window);
  switch (type) {
    case BS_AUTOCHECKBOX:
      // The change goes through BM_SETCHECK, for this window and for others of the group, so
      // repainting and the tab stop are handled in one place.
      SendMessageW(window, BM_SETCHECK, state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      // The states run 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
      SendMessageW(window, BM_SETCHECK, (state->check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      // The others are cleared first, so two buttons of the group are not checked at once during a
      // click.
      for (HWND other : local_GroupRadios(window)) SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
      SendMessageW(window, BM_SETCHECK, BST_CHECKED, 0);
      break;
    default:
      break;
  }
  // The notification comes last, and state is not read after it. The parent's handler can do
  // anything in the meantime, such as closing the dialog.
  local_Notify(window, BN_CLICKED);
}

void local_Paint(HWND window, Button* state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  const DWORD type = local_Type(window);
  const bool disabled = !IsWindowEnabled(window);
  const bool focused = GetFocus() == window;
  const std::u16string text = usr_Text(window);
  // An owner-drawn button gets no background here: the parent paints the whole client area. The
  // item lives on the stack and is valid only during this send.
  if (type == BS_OWNERDRAW) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = (state->pushed ? ODS_SELECTED : 0) | (disabled ? ODS_DISABLED : 0) | (focused ? ODS_FOCUS : 0);
    item.hwndItem = window;
    item.hDC = dc;
    item.rcItem = client;
    usr_SendToParent(window, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    EndPaint(window, &paint);
    return;
  }
  // BS_PUSHLIKE gives a check box or radio button the look of a push button, while its click
  // behaviour still follows its type.
  const bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (usr_Style(window) & BS_PUSHLIKE) != 0;
  HBRUSH brush = ctl_ParentBrush(window, dc, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
  FillRect(dc, &client, brush);
  if (push) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    RECT frame = client;
    if (type == BS_DEFPUSHBUTTON) {
      FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      // The edge moves one pixel inwards, so the default button's black frame stays visible around
      // it.
      InflateRect(&frame, -1, -1);
    }
    // A checked push-like button keeps the pressed edge, but its label shifts only while it is
    // really held down.
    ctl_Edge(dc, frame, state->pushed || state->check == BST_CHECKED);
    RECT label = client;
    if (state->pushed) OffsetRect(&label, 1, 1);
    ctl_DrawText(window, dc, state->font, text, label, DT_CENTER | DT_VCENTER | DT_SINGLELINE, disabled);
  } else if (type == BS_GROUPBOX) {
    const LONG h = ctl_FontHeight(state->font);
    // The frame starts at half the text height, so its top line runs through the middle of the
    // title: at height 16 it lies 8 pixels down.
    RECT frame{client.left, client.top + h / 2, client.right, client.bottom};
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
    RECT label{client.left + 8, client.top, client.right - 8, client.top + h};
    SIZE extent{};
    // The title is measured in the font it is drawn with. Otherwise the gap cut into the frame
    // would not match the text.
    HGDIOBJ old = SelectObject(dc, ctl_FontOr(state->font));
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    if (!text.empty()) {
      // This patch covers the frame line behind the title with 2 pixels to spare on each side.
      // Without a title the line stays whole.
      RECT behind{label.left - 2, label.top, label.left + extent.cx + 2, label.bottom};
      FillRect(dc, &behind, brush);
    }
    ctl_DrawText(window, dc, state->font, text, label, DT_LEFT | DT_TOP | DT_SINGLELINE, disabled);
  } else {
    // Check boxes and radio buttons: a 13-pixel box before the text.
    const LONG box = 13;
    // The box is centred vertically: a client height of 20 puts it at 3, covering 3 to 16.
    const LONG top = (client.bottom - box) / 2;
    RECT mark{client.left, top, client.left + box, top + box};
    if ((usr_Style(window) & BS_LEFTTEXT) != 0) OffsetRect(&mark, client.right - box, 0);
    // A disabled box or circle and its mark are drawn grey, like its text.
    HBRUSH field = GetSysColorBrush(disabled ? COLOR_BTNFACE : COLOR_WINDOW);
    const COLORREF ink = disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0);
    if (local_IsRadio(type)) {
      HPEN outline = CreatePen(PS_SOLID, 1, ink);
      HBRUSH dot = CreateSolidBrush(ink);
      HGDIOBJ oldBrush = SelectObject(dc, field);
      HGDIOBJ oldPen = SelectObject(dc, outline);
      Ellipse(dc, mark.left, mark.top, mark.right - 1, mark.bottom - 1);
      if (state->check == BST_CHECKED) {
        SelectObject(dc, dot);
        // The outline spans 0 to 12 of the box and the dot 4 to 8, so the dot sits in the centre.
        Ellipse(dc, mark.left + 4, mark.top + 4, mark.right - 5, mark.bottom - 5);
      }
      // The old pen and brush go back first, since a GDI object must not be deleted while it is
      // selected into a device context.
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(outline);
      DeleteObject(dot);
    } else {
      FillRect(dc, &mark, field);
      HBRUSH frame = CreateSolidBrush(ink);
      FrameRect(dc, &mark, frame);
      DeleteObject(frame);
      if (state->check != BST_UNCHECKED) {
        // The indeterminate state uses the same tick as the checked one, told apart by its grey
        // colour.
        HPEN pen = CreatePen(PS_SOLID, 2, state->check == BST_CHECKED ? ink : GetSysColor(COLOR_GRAYTEXT));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        MoveToEx(dc, mark.left + 3, mark.top + 6, nullptr);
        LineTo(dc, mark.left + 5, mark.top + 9);
        LineTo(dc, mark.left + 10, mark.top + 3);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
      }
    }
    RECT label{mark.right + 4, client.top, client.right, client.bottom};
    if ((usr_Style(window) & BS_LEFTTEXT) != 0) label = RECT{client.left, client.top, mark.left - 4, client.bottom};
    ctl_DrawText(window, dc, state->font, text, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE, disabled);
    if (focused) {
      // The focus rectangle goes round the label's text, not through it.
      RECT extent = label;
      HGDIOBJ old = SelectObject(dc, ctl_FontOr(state->font));
      // DT_CALCRECT draws nothing. It only shrinks extent to the size of the text.
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &extent, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
      SelectObject(dc, old);
      const LONG height = extent.bottom - extent.top;
      // The rectangle is centred like the label and one pixel larger all round. With a label
      // height of 20 and a text height of 16 it runs from 1 to 19. Its right side is cut at the
      // label's edge.
      RECT focus{label.left - 1, label.top + (label.bottom - label.top - height) / 2 - 1,
                 std::min(label.right, extent.right + 1), 0};
      focus.bottom = focus.top + height + 2;
      if (!text.empty()) DrawFocusRect(dc, &focus);
    }
  }
  if (focused && push) {
    RECT focus = client;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK local_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = usr_ControlState<Button>(window, message);
  if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam) != 0) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->font);
    // This answer tells the dialog code how to treat Enter, the arrow keys and the default button.
    // It is worked out from the current type, so BM_SETSTYLE changes it too.
    case WM_GETDLGCODE: {
      const DWORD type = local_Type(window);
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (local_IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    }
    case BM_GETCHECK:
      return local_IsCheck(local_Type(window)) || local_IsRadio(local_Type(window)) ? state->check : 0;
    case BM_SETCHECK: {
      const DWORD type = local_Type(window);
      if (!local_IsCheck(type) && !local_IsRadio(type)) return 0;
      UINT check = static_cast<UINT>(wParam) & 3;
      // A button with only two states cannot show the indeterminate one, so it takes it as
      // checked.
      if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
      if (check != state->check) {
        state->check = check;
        InvalidateRect(window, nullptr, FALSE);
      }
      // A checked radio button is its group's tab stop.
      if (local_IsRadio(type)) usr_SetStyleBits(window, check == BST_CHECKED ? WS_TABSTOP : 0, check == BST_CHECKED ? 0 : WS_TABSTOP);
      return 0;
    }
    case BM_GETSTATE:
      return state->check | (state->pushed ? BST_PUSHED : 0) | (GetFocus() == window ? BST_FOCUS : 0);
    case BM_SETSTATE:
      state->pushed = wParam != 0;
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case BM_SETSTYLE:
      // Only the type bits are replaced, and the other style bits stay. A dialog uses this to move
      // the default frame between buttons.
      usr_SetStyleBits(window, static_cast<DWORD>(wParam) & BS_TYPEMASK, BS_TYPEMASK);
      if (LOWORD(lParam) != 0) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case BM_CLICK:
      // The click is played through the mouse messages, so it follows the same steps for focus,
      // capture and notification as a real one.
      SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageW(window, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_SETIMAGE: {
      // The previous handle goes back to the caller. The button deletes neither the old image nor
      // the new one.
      HANDLE previous = state->image;
      state->image = reinterpret_cast<HANDLE>(lParam);
      state->imageType = static_cast<DWORD>(wParam);
      InvalidateRect(window, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(previous);
    }
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(state->image);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (local_Type(window) == BS_GROUPBOX) return 0;
      // SetFocus sends its messages before it returns, so a handler can open and close a modal
      // meanwhile. The focus may then be back here, and only the changed serial shows what
      // happened.
      const DWORD serial = usr_ModalSerial();
      SetFocus(window);
      // A modal that opened, or a focus that did not come, takes the click away.
      if (GetFocus() != window || usr_ModalSerial() != serial) return 0;
      // With the capture the release comes to this button even when the pointer has left it.
      SetCapture(window);
      state->pushed = true;
      InvalidateRect(window, nullptr, FALSE);
      if (message == WM_LBUTTONDBLCLK && (local_IsRadio(local_Type(window)) || local_Type(window) == BS_OWNERDRAW) &&
          (usr_Style(window) & BS_NOTIFY) != 0)
        local_Notify(window, BN_DOUBLECLICKED);
      return 0;
    }
    case WM_LBUTTONUP: {
      // This must be worked out first: ReleaseCapture sends WM_CAPTURECHANGED, and the capture
      // test would fail after it.
      const bool click = state->pushed && GetCapture() == window;
      state->pushed = false;
      if (GetCapture() == window) ReleaseCapture();
      InvalidateRect(window, nullptr, FALSE);
      // The capture is already released and pushed cleared, so the parent may open a dialog from
      // BN_CLICKED.
      if (click) local_Click(window, state);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture cancels the press. A button-up that still arrives finds pushed false
      // and does not click.
      if (state->pushed) {
        state->pushed = false;
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && local_Type(window) != BS_GROUPBOX) {
        state->spaceDown = true;
        state->pushed = true;
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && state->spaceDown) {
        // Both flags are cleared before the click, because its handler may move the focus or run a
        // message loop of its own.
        state->spaceDown = false;
        state->pushed = false;
        InvalidateRect(window, nullptr, FALSE);
        local_Click(window, state);
      }
      return 0;
    case WM_SETFOCUS:
      InvalidateRect(window, nullptr, FALSE);
      if ((usr_Style(window) & BS_NOTIFY) != 0) local_Notify(window, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Leaving the button drops a half-finished press, so a space released after the focus
      // returns does not click.
      state->pushed = false;
      state->spaceDown = false;
      InvalidateRect(window, nullptr, FALSE);
      if ((usr_Style(window) & BS_NOTIFY) != 0) local_Notify(window, BN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_SETTEXT: {
      // The default procedure stores the text first, and the repaint then shows the new one.
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, TRUE);
      return result;
    }
    case WM_ERASEBKGND:
      // WM_PAINT covers the background itself. Claiming the erase as done avoids flicker.
      return 1;
    case WM_PAINT:
      local_Paint(window, state);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// The variable exists for its initializer, which registers the class during static initialization.
// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive.
[[maybe_unused]] const bool g_registered = usr_AddBuiltinClass(UsrBuiltinClass{u"Button", local_Proc, CS_DBLCLKS, 0});

}  // namespace
