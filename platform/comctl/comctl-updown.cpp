// The up-down control, and InitCommonControls.
#include <algorithm>
#include <string>

#include "../user/ctl-private.h"
#include "platform/comctl.h"
#include "platform/gdi-draw.h"

namespace {

// Runs the up-down control from one window procedure over a per-window state. Clicks and arrow
// keys end in local_Step, which takes up the buddy's number, lets the parent veto or change the
// step, stores the result, writes it to the buddy and reports a scroll message. Positions set by
// message or read from the buddy go through local_Clamp, since the two limits may stand in either
// order. With UDS_SETBUDDYINT, readable buddy text takes precedence over the stored position.
struct UpDown {
  int lower = 100;  // the real control's default range runs from 100 down to 0
  int upper = 0;
  int pos = 0;
  HWND buddy = nullptr;
  int base = 10;
  bool pressed = false;
  bool horizontal = false;
  std::vector<UDACCEL> accel;
};

bool local_Wrap(HWND window) { return (usr_Style(window) & UDS_WRAP) != 0; }

// std::clamp needs low <= high, but upper may be the smaller limit, hence the sort. With the
// default 100 and 0, 150 becomes 100 and -5 becomes 0.
int local_Clamp(const UpDown* u, int pos) {
  const int low = std::min(u->lower, u->upper), high = std::max(u->lower, u->upper);
  return std::clamp(pos, low, high);
}

std::u16string local_Number(HWND window, const UpDown* u, int value) {
  const bool negative = value < 0;
  std::string digits;
  if (u->base == 16) {
    char hex[16];
    snprintf(hex, sizeof(hex), "0x%X", static_cast<unsigned>(value));
    digits = hex;
  } else {
    // Widened before negating: the magnitude of the smallest int does not fit in an int.
    digits = std::to_string(negative ? -static_cast<int64_t>(value) : value);
    if ((usr_Style(window) & UDS_NOTHOUSANDS) == 0) {
      // Works from the right on digits alone: 1234567 gets a comma at 4, then at 1, giving
      // 1,234,567. The sign goes in afterwards, since counting it would turn -123 into -,123.
      for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    }
    if (negative) digits.insert(0, "-");
  }
  return std::u16string(digits.begin(), digits.end());
}

void local_ShowInBuddy(HWND window, UpDown* u) {
  if ((usr_Style(window) & UDS_SETBUDDYINT) == 0 || u->buddy == nullptr || !IsWindow(u->buddy)) return;
  SetWindowTextW(u->buddy, local_Number(window, u, u->pos).c_str());
}

// The buddy's text as a number (thousands separators skipped); false when
// it is none.
bool local_ReadBuddy(UpDown* u, int* value) {
  if (u->buddy == nullptr || !IsWindow(u->buddy)) return false;
  WCHAR text[64];
  GetWindowTextW(u->buddy, text, 64);
  int64_t number = 0;
  bool negative = false, any = false;
  const WCHAR* p = text;
  while (*p == u' ') ++p;
  if (*p == u'-') {
    negative = true;
    ++p;
  }
  for (; *p != 0; ++p) {
    if (*p == u',') continue;
    if (*p < u'0' || *p > u'9') return false;
    number = number * 10 + (*p - u'0');
    if (number > INT32_MAX) return false;
    any = true;
  }
  // Empty text or a lone minus sign has no digit; value is then left untouched.
  if (!any) return false;
  *value = static_cast<int>(negative ? -number : number);
  return true;
}

// One step toward the upper limit (up) or the lower one: UDN_DELTAPOS, then
// WM_VSCROLL or WM_HSCROLL SB_THUMBPOSITION with the new position.
void local_Step(HWND window, UpDown* u, bool up) {
  // Text typed into the buddy since the last step becomes the starting point; unreadable text
  // leaves the stored position in force.
  if ((usr_Style(window) & UDS_SETBUDDYINT) != 0) {
    int fromBuddy = 0;
    if (local_ReadBuddy(u, &fromBuddy)) u->pos = local_Clamp(u, fromBuddy);
  }
  // Up moves toward upper even when upper is the smaller limit. With the default 100 and 0, up
  // means -1: from 50 to 49.
  const int direction = u->upper >= u->lower ? 1 : -1;
  NMUPDOWN change{};
  change.iPos = u->pos;
  change.iDelta = up ? direction : -direction;
  // The handler can rewrite iDelta, which is read back below; a nonzero answer cancels the step
  // before any scroll message.
  if (ctl_SendNotify(window, UDN_DELTAPOS, &change.hdr) != 0) return;
  int next = u->pos + change.iDelta;
  const int low = std::min(u->lower, u->upper), high = std::max(u->lower, u->upper);
  // Wrapping jumps to the opposite limit and drops any excess: between 0 and 100, 98 plus a delta
  // of 5 lands on 0, not 2. Without UDS_WRAP it stops at 100.
  if (next > high) next = local_Wrap(window) ? low : high;
  if (next < low) next = local_Wrap(window) ? high : low;
  u->pos = next;
  local_ShowInBuddy(window, u);
  const UINT message = (usr_Style(window) & UDS_HORZ) != 0 ? WM_HSCROLL : WM_VSCROLL;
  // Only the low 16 bits fit beside the scroll code, so 70000 arrives as 4464; UDM_GETPOS32
  // returns the full value.
  usr_SendToParent(window, message, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(u->pos)),
                   reinterpret_cast<LPARAM>(window));
}

void local_EndScroll(HWND window) {
  const UINT message = (usr_Style(window) & UDS_HORZ) != 0 ? WM_HSCROLL : WM_VSCROLL;
  usr_SendToParent(window, message, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(window));
}

void local_Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  const bool horizontal = (usr_Style(window) & UDS_HORZ) != 0;
  RECT first = client, second = client;
  if (horizontal) {
    first.right = second.left = client.right / 2;
  } else {
    first.bottom = second.top = client.bottom / 2;
  }
  for (RECT* r : {&first, &second}) {
    FillRect(dc, r, GetSysColorBrush(COLOR_BTNFACE));
    ctl_Edge(dc, *r, false);
  }
  const bool disabled = (usr_Style(window) & WS_DISABLED) != 0;
  ctl_Arrow(dc, first, horizontal ? CTL_ARROW_LEFT : CTL_ARROW_UP, disabled);
  ctl_Arrow(dc, second, horizontal ? CTL_ARROW_RIGHT : CTL_ARROW_DOWN, disabled);
  EndPaint(window, &paint);
}

LRESULT CALLBACK local_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* u = usr_ControlState<UpDown>(window, message);
  if (u == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      if ((usr_Style(window) & UDS_AUTOBUDDY) != 0) u->buddy = GetWindow(window, GW_HWNDPREV);
      return 0;
    case UDM_SETRANGE:
      // Upper is in the low word and lower in the high word, while UDM_SETRANGE32 takes lower
      // first. The SHORT casts restore the sign: 0xFFF6 becomes -10.
      u->upper = static_cast<SHORT>(LOWORD(lParam));
      u->lower = static_cast<SHORT>(HIWORD(lParam));
      u->pos = local_Clamp(u, u->pos);
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(u->upper), static_cast<WORD>(u->lower));
    case UDM_SETRANGE32:
      u->lower = static_cast<int>(wParam);
      u->upper = static_cast<int>(lParam);
      u->pos = local_Clamp(u, u->pos);
      return 0;
    case UDM_GETRANGE32:
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = u->lower;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = u->upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int previous = u->pos;
      const int wanted = message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lParam)) : static_cast<int>(lParam);
      u->pos = local_Clamp(u, wanted);
      local_ShowInBuddy(window, u);
      return previous;
    }
    case UDM_GETPOS: {
      int value = u->pos;
      bool error = false;
      if ((usr_Style(window) & UDS_SETBUDDYINT) != 0) {
        // Asking for the position can change it: with limits 0 and 100, a buddy reading 250 sets
        // the position to 100 while its text stays 250. Unreadable text returns the old position
        // with 1 in the high word.
        if (local_ReadBuddy(u, &value)) u->pos = local_Clamp(u, value);
        else error = true;
      }
      return MAKELONG(static_cast<WORD>(u->pos), error ? 1 : 0);
    }
    case UDM_GETPOS32: {
      int value = u->pos;
      bool error = false;
      if ((usr_Style(window) & UDS_SETBUDDYINT) != 0) {
        if (local_ReadBuddy(u, &value)) u->pos = local_Clamp(u, value);
        else error = true;
      }
      if (lParam != 0) *reinterpret_cast<BOOL*>(lParam) = error ? TRUE : FALSE;
      return u->pos;
    }
    case UDM_SETBUDDY: {
      HWND previous = u->buddy;
      u->buddy = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(u->buddy);
    case UDM_SETBASE: {
      if (wParam != 10 && wParam != 16) return 0;
      const int previous = u->base;
      u->base = static_cast<int>(wParam);
      return previous;
    }
    case UDM_GETBASE:
      return u->base;
    case UDM_SETACCEL:
      u->accel.assign(reinterpret_cast<const UDACCEL*>(lParam), reinterpret_cast<const UDACCEL*>(lParam) + wParam);
      return TRUE;
    case UDM_GETACCEL: {
      const size_t count = std::min<size_t>(wParam, u->accel.size());
      std::copy(u->accel.begin(), u->accel.begin() + static_cast<ptrdiff_t>(count), reinterpret_cast<UDACCEL*>(lParam));
      // The full count, not the number copied, so a caller passing 0 in wParam learns how large a
      // buffer it needs.
      return static_cast<LRESULT>(u->accel.size());
    }
    case WM_LBUTTONDOWN: {
      const SIZE size = usr_ClientSize(window);
      const bool horizontal = (usr_Style(window) & UDS_HORZ) != 0;
      // The up arrow is the top half (the right half of a horizontal one).
      const bool up = horizontal ? GET_X_LPARAM(lParam) >= size.cx / 2 : GET_Y_LPARAM(lParam) < size.cy / 2;
      u->pressed = true;
      // Capture brings the button release here even when the pointer has left the control; without
      // it pressed could stay set.
      SetCapture(window);
      local_Step(window, u, up);
      return 0;
    }
    case WM_LBUTTONUP:
      if (u->pressed) {
        u->pressed = false;
        if (GetCapture() == window) ReleaseCapture();
        local_EndScroll(window);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_UP || wParam == VK_DOWN) local_Step(window, u, wParam == VK_UP);
      return 0;
    case WM_KEYUP:
      if (wParam == VK_UP || wParam == VK_DOWN) local_EndScroll(window);
      return 0;
    case WM_ERASEBKGND:
      // local_Paint fills both halves, so erasing first would only add flicker.
      return 1;
    case WM_PAINT:
      local_Paint(window);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Static initialization runs this call, so it does not depend on InitCommonControls, which is
// empty.
[[maybe_unused]] const bool g_registered = usr_AddBuiltinClass(UsrBuiltinClass{UPDOWN_CLASSW, local_Proc, 0, 0});

}  // namespace

bool ctl_UpDownClick(HWND window, bool up) {
  if (!ctl_IsClass(window, UPDOWN_CLASSW)) return false;
  const SIZE size = usr_ClientSize(window);
  const bool horizontal = (usr_Style(window) & UDS_HORZ) != 0;
  // Aims at the middle of the half that WM_LBUTTONDOWN tests for, so both must agree on the
  // layout. In a vertical 16 by 20 control, up is (8, 5) and down is (8, 15).
  const LPARAM point = horizontal ? MAKELPARAM(up ? size.cx * 3 / 4 : size.cx / 4, size.cy / 2)
                                  : MAKELPARAM(size.cx / 2, up ? size.cy / 4 : size.cy * 3 / 4);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
  SendMessageW(window, WM_LBUTTONUP, 0, point);
  return true;
}

PLATAPI void InitCommonControls(void) {}

// Judges the structure's size only; the requested class flags are not read.
PLATAPI BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  return init != nullptr && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}
