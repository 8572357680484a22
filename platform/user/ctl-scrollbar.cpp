// The "ScrollBar" control, and the scroll functions of it and of the
// scroll bars of windows (SB_HORZ, SB_VERT: window-scrollbars.cpp). A person's action sends WM_HSCROLL or
// WM_VSCROLL (the code in the low word, the position in the high word
// for SB_THUMBTRACK and SB_THUMBPOSITION, the bar in lParam) and then
// SB_ENDSCROLL; the bar's position changes only when the parent sets it,
// as the real control leaves it to its parent.
#include <algorithm>

#include "ctl-private.h"
#include "platform/gdi-draw.h"

namespace {

using Bar = UsrScrollBar;

// Guards the fetches of Bar state outside the window procedure: a window of another class must not
// have its state read as a Bar.
bool local_IsControl(HWND window) {
  LPCWSTR name = plat_WindowClassName(window);
  return name != nullptr && kern_WEqualNoCase(kern_WView(name), u"ScrollBar");
}

void local_Paint(HWND window, const Bar& bar) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  const bool vertical = (usr_Style(window) & SBS_VERT) != 0;
  FillRect(dc, &client, ctl_ParentBrush(window, dc, WM_CTLCOLORSCROLLBAR));
  const LONG length = vertical ? client.bottom : client.right;
  const LONG thick = vertical ? client.right : client.bottom;
  // Arrows are square unless the bar is too short for two of them: a bar 16 thick and 20 long gets
  // arrows of 10, leaving no track and so no thumb.
  const LONG arrow = std::min(thick, length / 2);
  const bool disabled = (usr_Style(window) & WS_DISABLED) != 0;
  usr_DrawBarArrowsAndTrack(dc, RECT{0, 0, client.right, client.bottom}, vertical, disabled);
  const LONG track = length - 2 * arrow;
  if (track > arrow && bar.max > bar.min && !disabled) {
    // The thumb takes the page's share of the track but is never shorter than an arrow. A bar 16
    // thick and 132 long has a track of 100; range 0 to 99 with page 25 gives a thumb of 25.
    // Without a page it is as long as an arrow.
    const LONG thumb = std::max<LONG>(arrow, bar.page > 0 ? track * static_cast<LONG>(bar.page) / (bar.max - bar.min + 1) : arrow);
    // The last position puts the thumb at the end of the track.
    const int last = bar.page > 0 ? bar.max - static_cast<int>(bar.page) + 1 : bar.max;
    // In that example the last position is 99 - 25 + 1 = 75, which puts the thumb at 16 + 75 * 75
    // / 75 = 91, so it ends at 116, where the far arrow begins. The max avoids a division by zero
    // when the page covers the whole range.
    const LONG at = arrow + (track - thumb) * (bar.pos - bar.min) / std::max(1, last - bar.min);
    RECT box = vertical ? RECT{0, at, thick, at + thumb} : RECT{at, 0, at + thumb, thick};
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    ctl_Edge(dc, box, false);
  }
  EndPaint(window, &paint);
}

// The high word holds only 16 bits of the position. A parent with a longer range reads the full
// value through SIF_TRACKPOS, which ctl_ScrollAction stores before it calls this.
void local_Send(HWND window, int code, int position) {
  const UINT message = (usr_Style(window) & SBS_VERT) != 0 ? WM_VSCROLL : WM_HSCROLL;
  usr_SendToParent(window, message, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(window));
}

// Changes only the fields named in fMask. The position is clamped last, after the new range and
// page are in place, and also when SIF_POS is absent, so that a smaller range pulls the old
// position in. Returns the clamped position; a null info changes nothing and returns 0.
LRESULT local_SetInfo(Bar* bar, const SCROLLINFO* info) {
  if (info == nullptr) return 0;
  if ((info->fMask & SIF_RANGE) != 0) {
    bar->min = info->nMin;
    bar->max = info->nMax;
  }
  if ((info->fMask & SIF_PAGE) != 0) bar->page = info->nPage;
  if ((info->fMask & SIF_POS) != 0) bar->pos = info->nPos;
  bar->pos = usr_ClampScrollPos(*bar, bar->pos);
  return bar->pos;
}

// Fills only the fields asked for in fMask and leaves the others as the caller had them. The
// callers rule out a null info.
void local_GetInfo(const Bar& bar, SCROLLINFO* info) {
  if ((info->fMask & SIF_RANGE) != 0) {
    info->nMin = bar.min;
    info->nMax = bar.max;
  }
  if ((info->fMask & SIF_PAGE) != 0) info->nPage = bar.page;
  if ((info->fMask & SIF_POS) != 0) info->nPos = bar.pos;
  if ((info->fMask & SIF_TRACKPOS) != 0) info->nTrackPos = bar.track;
}

LRESULT CALLBACK local_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* bar = usr_ControlState<Bar>(window, message);
  if (bar == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case SBM_SETPOS: {
      const int previous = bar->pos;
      bar->pos = usr_ClampScrollPos(*bar, static_cast<int>(wParam));
      if (lParam != 0) InvalidateRect(window, nullptr, TRUE);
      return previous;
    }
    case SBM_GETPOS:
      return bar->pos;
    case SBM_SETRANGE:
    // Both messages return the position from before the call, although the new range may have
    // moved it. They differ only in the repaint.
    case SBM_SETRANGEREDRAW: {
      const int previous = bar->pos;
      bar->min = static_cast<int>(wParam);
      bar->max = static_cast<int>(lParam);
      bar->pos = usr_ClampScrollPos(*bar, bar->pos);
      if (message == SBM_SETRANGEREDRAW) InvalidateRect(window, nullptr, TRUE);
      return previous;
    }
    case SBM_GETRANGE:
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = bar->min;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = bar->max;
      return 0;
    case SBM_SETSCROLLINFO: {
      const LRESULT pos = local_SetInfo(bar, reinterpret_cast<const SCROLLINFO*>(lParam));
      if (wParam != 0) InvalidateRect(window, nullptr, TRUE);
      return pos;
    }
    case SBM_GETSCROLLINFO:
      if (lParam == 0) return FALSE;
      local_GetInfo(*bar, reinterpret_cast<SCROLLINFO*>(lParam));
      return TRUE;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
      // -1 marks a key that does nothing, since SB_LINEUP is itself 0. Arrow keys count only along
      // the bar's own direction. The page, Home and End codes serve both directions, because
      // SB_PAGEUP and SB_PAGELEFT, or SB_TOP and SB_LEFT, have equal values.
      int code = -1;
      const bool vertical = (usr_Style(window) & SBS_VERT) != 0;
      switch (wParam) {
        case VK_UP: code = vertical ? SB_LINEUP : -1; break;
        case VK_LEFT: code = vertical ? -1 : SB_LINELEFT; break;
        case VK_DOWN: code = vertical ? SB_LINEDOWN : -1; break;
        case VK_RIGHT: code = vertical ? -1 : SB_LINERIGHT; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
      }
      if (code >= 0) {
        local_Send(window, code, 0);
        local_Send(window, SB_ENDSCROLL, 0);
      }
      return 0;
    }
    case WM_ENABLE:
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      local_Paint(window, *bar);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

[[maybe_unused]] const bool g_registered = usr_AddBuiltinClass(UsrBuiltinClass{u"ScrollBar", local_Proc, CS_DBLCLKS, 0});

// The bar of (window, which): a control's own state for SB_CTL.
Bar* local_BarOf(HWND window, int which) {
  // SB_CTL means that the window is itself the bar. Other values name a bar belonging to the
  // window. The result may be null, which each caller tests.
  if (which == SB_CTL) return local_IsControl(window) ? usr_StateOf<Bar>(window) : nullptr;
  return usr_WindowBar(window, which);
}

}  // namespace

bool ctl_ScrollAction(HWND window, int code, int position) {
  if (!local_IsControl(window)) return false;
  auto* bar = usr_StateOf<Bar>(window);
  if (bar == nullptr) return false;
  // Stored before the message goes out, so that a parent asking for SIF_TRACKPOS inside its
  // handler gets the full number: position 70000 arrives in the high word as 4464, but track holds
  // 70000.
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) bar->track = position;
  local_Send(window, code, code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? position : 0);
  // Closes the action as a released mouse button would, unless the action was SB_ENDSCROLL itself,
  // which must not be sent twice.
  if (code != SB_ENDSCROLL) local_Send(window, SB_ENDSCROLL, 0);
  return true;
}

// Returns the position before the call, and also 0 when there is no bar, so 0 alone does not tell
// failure.
PLATAPI int SetScrollPos(HWND window, int which, int position, BOOL redraw) {
  Bar* bar = local_BarOf(window, which);
  if (bar == nullptr) return 0;
  const int previous = bar->pos;
  bar->pos = usr_ClampScrollPos(*bar, position);
  if (redraw && which == SB_CTL) InvalidateRect(window, nullptr, TRUE);
  // A window's own bar is reported as changed even without redraw; the flag is passed along. A
  // control only needs invalidating.
  if (which != SB_CTL) usr_WindowBarChanged(window, which, false, redraw != FALSE);
  return previous;
}

PLATAPI int GetScrollPos(HWND window, int which) {
  Bar* bar = local_BarOf(window, which);
  return bar != nullptr ? bar->pos : 0;
}

PLATAPI BOOL SetScrollRange(HWND window, int which, int min, int max, BOOL redraw) {
  Bar* bar = local_BarOf(window, which);
  if (bar == nullptr) return FALSE;
  bar->min = min;
  bar->max = max;
  // The old position may lie outside the new range and is pulled back in before anything is drawn
  // from it.
  bar->pos = usr_ClampScrollPos(*bar, bar->pos);
  if (redraw && which == SB_CTL) InvalidateRect(window, nullptr, TRUE);
  if (which != SB_CTL) usr_WindowBarChanged(window, which, false, redraw != FALSE);
  return TRUE;
}

PLATAPI BOOL GetScrollRange(HWND window, int which, LPINT min, LPINT max) {
  Bar* bar = local_BarOf(window, which);
  if (bar == nullptr) return FALSE;
  if (min != nullptr) *min = bar->min;
  if (max != nullptr) *max = bar->max;
  return TRUE;
}

PLATAPI int SetScrollInfo(HWND window, int which, LPCSCROLLINFO info, BOOL redraw) {
  Bar* bar = local_BarOf(window, which);
  if (bar == nullptr) return 0;
  // The returned position is the one after clamping, unlike SetScrollPos, which returns the
  // earlier one.
  const LRESULT pos = local_SetInfo(bar, info);
  if (redraw && which == SB_CTL) InvalidateRect(window, nullptr, TRUE);
  if (which != SB_CTL)
    usr_WindowBarChanged(window, which, info != nullptr && (info->fMask & SIF_DISABLENOSCROLL) != 0, redraw != FALSE);
  return static_cast<int>(pos);
}

PLATAPI BOOL GetScrollInfo(HWND window, int which, LPSCROLLINFO info) {
  Bar* bar = local_BarOf(window, which);
  if (bar == nullptr || info == nullptr) return FALSE;
  local_GetInfo(*bar, info);
  return TRUE;
}

// For SB_CTL the bar is a window of its own and is simply shown or hidden; otherwise the window
// stays and only its bar changes.
PLATAPI BOOL ShowScrollBar(HWND window, int which, BOOL show) {
  if (which == SB_CTL) {
    ShowWindow(window, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  if (!IsWindow(window)) return FALSE;
  usr_ShowWindowBar(window, which, show != FALSE);
  return TRUE;
}

PLATAPI BOOL EnableScrollBar(HWND window, UINT which, UINT arrows) {
  (void)arrows;
  if (which == SB_CTL) {
    // arrows counts only as zero or not: 0 enables, and any other value disables the bar as a
    // whole, not one arrow.
    EnableWindow(window, arrows == 0);
    return TRUE;
  }
  if (!IsWindow(window)) return FALSE;
  usr_EnableWindowBar(window, static_cast<int>(which), arrows == 0);
  return TRUE;
}
