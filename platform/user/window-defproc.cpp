// Calling window procedures, and the default handling of messages.
#include "../gdidc/gdidc-private.h"
#include "user-private.h"

LRESULT usr_CallProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC procedure = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrWindow* record = usr_Find(window);
    if (record == nullptr) return 0;
    procedure = reinterpret_cast<WNDPROC>(record->wndProc);
  }
  if (procedure == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return procedure(window, message, wParam, lParam);
}

// CallWindowProcW: calls a stored window procedure.
// 0 for a null procedure.
PLATAPI LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (procedure == nullptr) return 0;
  return procedure(window, message, wParam, lParam);
}

namespace {

// The class brush of a window (a system colour index + 1 stands for that
// colour's brush), or null.
HBRUSH local_ClassBrush(HWND window) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_Find(window);
  if (record == nullptr || record->cls == nullptr) return nullptr;
  return record->cls->background;
}

// The colours and brush a control gets by default for WM_CTLCOLOR*.
LRESULT local_ControlColour(UINT message, HDC dc) {
  const bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  const int background = window ? COLOR_WINDOW : COLOR_BTNFACE;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(background));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

}  // namespace

// DefWindowProcW: the default handling of a message.
// 0 for messages without default handling.
PLATAPI LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_SETTEXT:
      usr_SetText(window, kern_WView(reinterpret_cast<LPCWSTR>(lParam)));
      return TRUE;
    case WM_GETTEXT:
      return usr_CopyOut(usr_Text(window), reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(usr_Text(window).size());
    case WM_ERASEBKGND: {
      HBRUSH brush = gdc_BrushArgument(local_ClassBrush(window));
      if (brush == nullptr) return 0;
      RECT client{};
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (BeginPaint(window, &paint) != nullptr) EndPaint(window, &paint);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) return SendMessageW(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_SETREDRAW: {
      std::lock_guard<std::recursive_mutex> guard(usr_Lock());
      if (UsrWindow* record = usr_Find(window)) record->redraw = wParam != 0;
      return 0;
    }
    case WM_ACTIVATE:
      // An activated window takes the focus unless it is inside it already
      // (or SetFocus activates it to put the focus elsewhere inside).
      if (LOWORD(wParam) != WA_INACTIVE && !usr_ActivatingForFocus()) {
        HWND focus = GetFocus();
        if (focus != window && !IsChild(window, focus)) SetFocus(window);
      }
      return 0;
    case WM_CONTEXTMENU:
    case WM_HELP:
      // A child hands them on to its parent.
      if ((usr_Style(window) & WS_CHILD) != 0) return usr_SendToParent(window, message, wParam, lParam);
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return local_ControlColour(message, reinterpret_cast<HDC>(wParam));
    case WM_NOTIFYFORMAT:
      return 2;  // NFR_UNICODE
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    case WM_NCHITTEST:
      return usr_BarHitTest(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCLBUTTONDOWN:
      usr_BarClick(window, static_cast<int>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    default:
      return 0;
  }
}
