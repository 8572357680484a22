// The scroll bars of windows (SB_VERT, SB_HORZ): kept per window, shown in
// strips of the window outside its client area (the vertical one at the
// right, at the left under a mirrored layout or WS_EX_LEFTSCROLLBAR, the
// horizontal one at the bottom), drawn after the window paints, and
// clicked through WM_NCHITTEST and WM_NCLBUTTONDOWN.
#include <algorithm>
#include <map>

#include "ctl-private.h"
#include "platform/gdi-draw.h"

namespace {

// Keeps a record for each scroll bar of a window, reserves strips for the shown ones in the
// window's frame, and draws and hit-tests them there. A change of range, page or visibility
// updates the record, then the frame, and a changed frame sends WM_SIZE and invalidates the
// window. Drawing and clicking both take their geometry from the same strip and parts
// calculations, so what is seen is what is hit. The records are shared under the window lock,
// which these functions release before they send messages or draw.
struct WindowBar {
  UsrScrollBar bar;
  bool shown = false;
  bool greyed = false;  // shown without anything to scroll (SIF_DISABLENOSCROLL)
};

// The bars of windows, by (window, SB_HORZ or SB_VERT). Under the window lock.
std::map<std::pair<HWND, int>, WindowBar>& local_Bars() {
  // Allocated once and not deleted, so the map has no destructor to run at exit while other code
  // may still use it. Map nodes stay in place when others are added, which usr_WindowBar relies
  // on.
  static auto* bars = new std::map<std::pair<HWND, int>, WindowBar>;
  return *bars;
}

WindowBar* local_Find(HWND window, int which) {
  auto found = local_Bars().find({window, which});
  return found != local_Bars().end() ? &found->second : nullptr;
}

bool local_Needs(const UsrScrollBar& bar) {
  // Both ends of the range count, so 0..99 is 100 positions: a page of 100 needs no bar, a page of
  // 99 does. The 64-bit sum keeps a very wide range from overflowing.
  if (bar.page > 0) return static_cast<int64_t>(bar.max) - bar.min + 1 > static_cast<int64_t>(bar.page);
  return bar.max > bar.min;
}

bool local_LeftBar(const UsrWindow* window) {
  // The two conditions cancel out: a mirrored window that also has WS_EX_LEFTSCROLLBAR gets its
  // bar on the right.
  return usr_Mirrored(window) != ((static_cast<DWORD>(window->exStyle) & WS_EX_LEFTSCROLLBAR) != 0);
}

// The strips follow the shown bars; true when they changed. Lock held.
bool local_Relayout(UsrWindow* window) {
  const WindowBar* vertical = local_Find(window->self, SB_VERT);
  const WindowBar* horizontal = local_Find(window->self, SB_HORZ);
  // Built from zero each time, so a strip disappears when its bar is no longer shown. The top
  // stays 0, as no bar lies there.
  RECT frame{};
  if (vertical != nullptr && vertical->shown) {
    (local_LeftBar(window) ? frame.left : frame.right) = GetSystemMetrics(SM_CXVSCROLL);
  }
  if (horizontal != nullptr && horizontal->shown) frame.bottom = GetSystemMetrics(SM_CYHSCROLL);
  // Reporting no change here also ends the recursion when a WM_SIZE handler sets the same bars
  // again.
  if (EqualRect(&frame, &window->frame)) return false;
  window->frame = frame;
  return true;
}

// The strip of a bar in window coordinates (the window's top-left 0, 0).
RECT local_Strip(const UsrWindow* window, int which) {
  const LONG width = window->rect.right - window->rect.left;
  const LONG height = window->rect.bottom - window->rect.top;
  if (which == SB_VERT) {
    // The vertical bar takes one side only, so the larger of the two is its thickness and a
    // nonzero left tells which side it is on.
    const LONG thick = std::max(window->frame.left, window->frame.right);
    const LONG left = window->frame.left > 0 ? 0 : width - thick;
    return RECT{left, 0, left + thick, height - window->frame.bottom};
  }
  // The horizontal strip stops where the vertical one begins, leaving the corner to neither. A 200
  // by 100 window with right and bottom strips of 16 has {184,0,200,84} and {0,84,184,100}.
  return RECT{window->frame.left, height - window->frame.bottom, width - window->frame.right, height};
}

// Where the arrows, the track and the thumb lie along a bar.
struct Parts {
  LONG arrow = 0;        // each arrow's length
  LONG trackEnd = 0;     // the track is [arrow, trackEnd)
  // When false, thumbStart and thumbEnd stay 0 and must not be used.
  bool thumb = false;
  LONG thumbStart = 0;
  LONG thumbEnd = 0;
};

// Worked example: length 132, thickness 16, range 0..99, page 25, position 30. The arrows take 16
// each, leaving a track of 100; the thumb is 100 * 25 / 100 = 25 long and starts at 16 + 75 * 30 /
// 75 = 46, so it covers [46, 71).
Parts local_Parts(const WindowBar& shown, LONG length, LONG thick) {
  Parts parts;
  // On a bar too short for two square arrows each takes half: length 20 and thickness 16 give
  // arrows of 10 and no track.
  parts.arrow = std::min(thick, length / 2);
  parts.trackEnd = length - parts.arrow;
  const UsrScrollBar& bar = shown.bar;
  const LONG track = parts.trackEnd - parts.arrow;
  if (shown.greyed || track <= 0 || !local_Needs(bar)) return parts;
  const int64_t range = static_cast<int64_t>(bar.max) - bar.min + 1;
  // The thumb's share of the track is the page's share of the range.
  LONG size = bar.page > 0 ? static_cast<LONG>(track * static_cast<int64_t>(bar.page) / range) : thick;
  // The thumb keeps at least 8 pixels however long the range is, but is not longer than the track.
  size = std::min(track, std::max<LONG>(8, size));
  // The last position is the one that shows the final full page, so the thumb reaches the track's
  // end there and not at max.
  const int64_t last = bar.page > 0 ? static_cast<int64_t>(bar.max) - bar.page + 1 : bar.max;
  const int64_t span = std::max<int64_t>(1, last - bar.min);
  // A position outside the range is held at its ends, so the thumb stays inside the track.
  const int64_t from = std::clamp<int64_t>(bar.pos - bar.min, 0, span);
  parts.thumb = true;
  parts.thumbStart = parts.arrow + static_cast<LONG>((track - size) * from / span);
  parts.thumbEnd = parts.thumbStart + size;
  return parts;
}

void local_Draw(HDC dc, const RECT& strip, bool vertical, const WindowBar& shown, bool disabled, bool framed) {
  const LONG length = vertical ? strip.bottom - strip.top : strip.right - strip.left;
  const LONG thick = vertical ? strip.right - strip.left : strip.bottom - strip.top;
  if (length <= 0 || thick <= 0) return;
  const Parts parts = local_Parts(shown, length, thick);
  auto along = [&](LONG from, LONG to) {
    return vertical ? RECT{strip.left, strip.top + from, strip.right, strip.top + to}
                    : RECT{strip.left + from, strip.top, strip.left + to, strip.bottom};
  };
  usr_DrawBarArrowsAndTrack(dc, strip, vertical, disabled || shown.greyed);
  // A disabled window shows arrows and track without a thumb. The thumb goes over the finished
  // track, so this must follow the call above.
  if (parts.thumb && !disabled) {
    RECT thumb = along(parts.thumbStart, parts.thumbEnd);
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    ctl_Edge(dc, thumb, false);
  }
  if (framed) FrameRect(dc, &strip, GetSysColorBrush(COLOR_BTNSHADOW));
}

// Call without the window lock held: WM_SIZE runs the window's procedure, which may call back into
// this code or destroy the window. The handle, not the record, is used after the locked block for
// that reason.
void local_Changed(HWND window, bool relayout, bool redraw) {
  bool moved = false;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrWindow* record = usr_Find(window);
    if (record == nullptr) return;
    if (relayout) moved = local_Relayout(record);
  }
  if (moved) {
    // The client area changed size: the window lays itself out again.
    const SIZE size = usr_ClientSize(window);
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.cx, size.cy));
  }
  // New strips force a repaint even when the caller asked for none. The bars themselves follow
  // from it, because EndPaint calls usr_DrawBars.
  if (moved || redraw) InvalidateRect(window, nullptr, TRUE);
}

UINT local_Code(const Parts& parts, LONG at, bool vertical) {
  if (at < parts.arrow) return vertical ? SB_LINEUP : SB_LINELEFT;
  if (at >= parts.trackEnd) return vertical ? SB_LINEDOWN : SB_LINERIGHT;
  // SB_ENDSCROLL stands for "nothing to do" here: a track without a thumb has no page side to
  // choose. usr_BarClick tests for it.
  if (!parts.thumb) return SB_ENDSCROLL;
  // With a thumb at [46, 71) on a track [16, 116), 30 pages back, 50 is on the thumb and 71
  // already pages forward.
  if (at < parts.thumbStart) return vertical ? SB_PAGEUP : SB_PAGELEFT;
  if (at >= parts.thumbEnd) return vertical ? SB_PAGEDOWN : SB_PAGERIGHT;
  return SB_THUMBTRACK;
}

}  // namespace

UsrScrollBar* usr_WindowBar(HWND window, int which) {
  if (which != SB_HORZ && which != SB_VERT) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  if (usr_Find(window) == nullptr) return nullptr;
  // Creates a hidden record on first use. The pointer leads into the map and outlives the lock
  // taken here; it is valid until ctl_ForgetBars erases the record.
  return &local_Bars()[{window, which}].bar;
}

// Call after writing new values through usr_WindowBar: this derives shown and greyed from them.
void usr_WindowBarChanged(HWND window, int which, bool disableNoScroll, bool redraw) {
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrWindow* record = usr_Find(window);
    if (record == nullptr) return;
    WindowBar& shown = local_Bars()[{window, which}];
    const DWORD styleBit = which == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    // Only a window made with the bar's style has it: a dialog that keeps
    // a range for its own use shows nothing.
    const bool styled = (static_cast<DWORD>(record->style) & styleBit) != 0;
    const bool needs = local_Needs(shown.bar);
    // A range that fits its page hides the bar, unless disableNoScroll keeps it in place, greyed.
    // Keeping it avoids a client area that changes width as content comes and goes.
    shown.shown = styled && (needs || disableNoScroll);
    shown.greyed = !needs;
  }
  local_Changed(window, true, redraw);
}

void usr_ShowWindowBar(HWND window, int which, bool show) {
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    if (usr_Find(window) == nullptr) return;
    for (int bar : {SB_HORZ, SB_VERT}) {
      if (which != bar && which != SB_BOTH) continue;
      WindowBar& shown = local_Bars()[{window, bar}];
      // The caller's wish is taken as it is, without a look at the style bits or at whether there
      // is anything to scroll.
      shown.shown = show;
      shown.greyed = !local_Needs(shown.bar);
    }
  }
  local_Changed(window, true, false);
}

void usr_EnableWindowBar(HWND window, int which, bool enable) {
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    if (usr_Find(window) == nullptr) return;
    for (int bar : {SB_HORZ, SB_VERT}) {
      if (which != bar && which != SB_BOTH) continue;
      WindowBar& shown = local_Bars()[{window, bar}];
      // Enabling cannot make a bar live when its range fits the page; it stays greyed.
      shown.greyed = !enable || !local_Needs(shown.bar);
    }
  }
  // Greying leaves the strips as they are, so only a repaint is asked for.
  local_Changed(window, false, true);
}

// Drops both records and ends the life of pointers from usr_WindowBar. Without this a later window
// given the same handle value would start with the old bars. Erasing an absent record does
// nothing.
void ctl_ForgetBars(HWND window) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  local_Bars().erase({window, SB_HORZ});
  local_Bars().erase({window, SB_VERT});
}

void usr_DrawBars(HWND window) {
  RECT strips[2]{};
  WindowBar bars[2]{};
  bool framed = false, disabled = false;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrWindow* record = usr_Find(window);
    if (record == nullptr) return;
    // No strips, no work: this spares windows without bars a device context on each EndPaint.
    if (record->frame.left == 0 && record->frame.right == 0 && record->frame.bottom == 0) return;
    for (int i = 0; i < 2; ++i) {
      const int which = i == 0 ? SB_VERT : SB_HORZ;
      if (const WindowBar* shown = local_Find(window, which); shown != nullptr && shown->shown) {
        // Copied so that the drawing below can run without the lock. Index 0 is the vertical bar,
        // index 1 the horizontal one.
        bars[i] = *shown;
        strips[i] = local_Strip(record, which);
      }
    }
    framed = (static_cast<DWORD>(record->style) & WS_BORDER) != 0 ||
             (static_cast<DWORD>(record->exStyle) & WS_EX_CLIENTEDGE) != 0;
    disabled = (static_cast<DWORD>(record->style) & WS_DISABLED) != 0;
  }
  HDC dc = GetWindowDC(window);
  if (dc == nullptr) return;
  // The strips are placed on the pixels, whatever the window's layout.
  SetLayout(dc, 0);
  for (int i = 0; i < 2; ++i)
    if (bars[i].shown) local_Draw(dc, strips[i], i == 0, bars[i], disabled, framed);
  // The corner between two bars is the plain face.
  if (bars[0].shown && bars[1].shown) {
    // Columns come from the vertical strip and rows from the horizontal one: {184,0,200,84} and
    // {0,84,184,100} give {184,84,200,100}.
    RECT corner{strips[0].left, strips[1].top, strips[0].right, strips[1].bottom};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
  ReleaseDC(window, dc);
}

LRESULT usr_BarHitTest(HWND window, POINT screen) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_Find(window);
  if (record == nullptr) return HTNOWHERE;
  const RECT placed = usr_ScreenRect(record);
  // Relative to the window's own top-left corner, the coordinates local_Strip uses.
  const POINT at{screen.x - placed.left, screen.y - placed.top};
  for (int which : {SB_VERT, SB_HORZ}) {
    const WindowBar* shown = local_Find(window, which);
    if (shown == nullptr || !shown->shown) continue;
    const RECT strip = local_Strip(record, which);
    if (PtInRect(&strip, at)) return which == SB_VERT ? HTVSCROLL : HTHSCROLL;
  }
  // Whatever lies inside the window but on no shown strip counts as client, the corner between two
  // bars included.
  const RECT whole{0, 0, placed.right - placed.left, placed.bottom - placed.top};
  return PtInRect(&whole, at) ? HTCLIENT : HTNOWHERE;
}

// True when the click was turned into scroll messages. False means nothing was sent: not a bar
// hit, a hidden or greyed bar, a disabled window, or a track without a thumb.
bool usr_BarClick(HWND window, int hit, POINT screen) {
  if (hit != HTVSCROLL && hit != HTHSCROLL) return false;
  const int which = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
  const bool vertical = which == SB_VERT;
  UINT code = SB_ENDSCROLL;
  int position = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrWindow* record = usr_Find(window);
    const WindowBar* shown = record != nullptr ? local_Find(window, which) : nullptr;
    if (shown == nullptr || !shown->shown || shown->greyed) return false;
    if ((static_cast<DWORD>(record->style) & WS_DISABLED) != 0) return false;
    const RECT placed = usr_ScreenRect(record);
    const RECT strip = local_Strip(record, which);
    // Distance from the start of the strip, the measure local_Parts and local_Code work in.
    const LONG at = vertical ? screen.y - placed.top - strip.top : screen.x - placed.left - strip.left;
    const LONG length = vertical ? strip.bottom - strip.top : strip.right - strip.left;
    const LONG thick = vertical ? strip.right - strip.left : strip.bottom - strip.top;
    if (at < 0 || at >= length) return false;
    code = local_Code(local_Parts(*shown, length, thick), at, vertical);
    position = shown->bar.pos;
  }
  if (code == SB_ENDSCROLL) return false;
  const UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
  if (code == SB_THUMBTRACK) {
    // A click on the thumb that does not move it: the thumb is let go where it is.
    if (UsrScrollBar* bar = usr_WindowBar(window, which)) bar->track = position;
    // The message has room for only the low 16 bits of the position, so 70000 would arrive as
    // 4464; the track field set above holds the full value.
    SendMessageW(window, message, MAKEWPARAM(SB_THUMBTRACK, position), 0);
    SendMessageW(window, message, MAKEWPARAM(SB_THUMBPOSITION, position), 0);
  } else {
    SendMessageW(window, message, MAKEWPARAM(code, 0), 0);
  }
  // Closes the sequence for arrow, page and thumb clicks alike. The lock is no longer held, so the
  // procedure is free to change the bar.
  SendMessageW(window, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
  return true;
}

POINT usr_ClientPointOnScreen(HWND window, POINT point) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_Find(window);
  if (record == nullptr) return point;
  const RECT placed = usr_ScreenRect(record);
  const LONG width = record->rect.right - record->rect.left - record->frame.left - record->frame.right;
  // Client x runs from the right edge in a mirrored window: with a width of 100, x 0 is pixel 99
  // and x 99 is pixel 0.
  const LONG x = usr_Mirrored(record) ? width - 1 - point.x : point.x;
  return POINT{placed.left + record->frame.left + x, placed.top + record->frame.top + point.y};
}

// Sets a bar that counts rows, with first as the top row shown. 50 rows and a page of 10 give the
// range 0..49, whose last scroll position is 40.
void usr_SetRowsBar(HWND window, int which, int count, int page, int first, bool disableNoScroll) {
  const DWORD styleBit = which == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  if ((usr_Style(window) & styleBit) == 0) return;
  {
    // Nothing changed: nothing to lay out or draw again.
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    const WindowBar* shown = local_Find(window, which);
    // A hidden bar that disableNoScroll should keep visible does not count as unchanged, even with
    // equal numbers.
    if (shown != nullptr && shown->bar.min == 0 && shown->bar.max == std::max(0, count - 1) &&
        shown->bar.page == static_cast<UINT>(std::max(0, page)) && shown->bar.pos == first &&
        (shown->shown || !disableNoScroll))
      return;
  }
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | (disableNoScroll ? SIF_DISABLENOSCROLL : 0);
  info.nMin = 0;
  // No rows still gives the valid range 0..0 instead of one ending at -1.
  info.nMax = std::max(0, count - 1);
  info.nPage = static_cast<UINT>(std::max(0, page));
  info.nPos = first;
  SetScrollInfo(window, which, &info, FALSE);
}

int usr_ClampScrollPos(const UsrScrollBar& bar, int64_t pos) {
  const int64_t last = bar.page > 0 ? static_cast<int64_t>(bar.max) - bar.page + 1 : bar.max;
  // With range 0..99 and page 25 the last position is 75. A page larger than the range puts last
  // below min, so the upper bound is raised to min: std::clamp needs ordered bounds, and the
  // position then stays at min.
  return static_cast<int>(std::clamp<int64_t>(pos, bar.min, std::max<int64_t>(bar.min, last)));
}

void usr_DrawBarArrowsAndTrack(HDC dc, const RECT& strip, bool vertical, bool grey) {
  const LONG length = vertical ? strip.bottom - strip.top : strip.right - strip.left;
  const LONG thick = vertical ? strip.right - strip.left : strip.bottom - strip.top;
  // Must match the arrow length in local_Parts, or clicks would not land on the arrows as drawn.
  const LONG arrow = std::min(thick, length / 2);
  auto along = [&](LONG from, LONG to) {
    return vertical ? RECT{strip.left, strip.top + from, strip.right, strip.top + to}
                    : RECT{strip.left + from, strip.top, strip.left + to, strip.bottom};
  };
  RECT first = along(0, arrow);
  RECT last = along(length - arrow, length);
  for (RECT* r : {&first, &last}) {
    FillRect(dc, r, GetSysColorBrush(COLOR_BTNFACE));
    ctl_Edge(dc, *r, false);
  }
  ctl_Arrow(dc, first, vertical ? CTL_ARROW_UP : CTL_ARROW_LEFT, grey);
  ctl_Arrow(dc, last, vertical ? CTL_ARROW_DOWN : CTL_ARROW_RIGHT, grey);
  // The track is the light checker of the system's bars.
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), face = GetSysColor(COLOR_BTNFACE);
  for (LONG at = arrow; at < length - arrow; ++at)
    for (LONG across = 0; across < thick; ++across) {
      // Along and across swap roles with the direction. Their sum decides the colour, so
      // neighbouring pixels alternate both ways.
      const LONG x = vertical ? strip.left + across : strip.left + at;
      const LONG y = vertical ? strip.top + at : strip.top + across;
      SetPixel(dc, x, y, ((at + across) & 1) != 0 ? light : face);
    }
}

// Works out where a scroll message leads without storing it; the caller has to set the position.
int usr_ScrollTarget(HWND window, int which, WPARAM code) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  const WindowBar* shown = usr_Find(window) != nullptr ? local_Find(window, which) : nullptr;
  if (shown == nullptr) return 0;
  const UsrScrollBar& bar = shown->bar;
  // Without a page size a page step still moves by one.
  const int64_t page = std::max<int64_t>(1, bar.page);
  switch (LOWORD(code)) {
    // The horizontal codes share these values (SB_LINELEFT equals SB_LINEUP), so one switch serves
    // both bars.
    case SB_LINEUP: return usr_ClampScrollPos(bar, static_cast<int64_t>(bar.pos) - 1);
    case SB_LINEDOWN: return usr_ClampScrollPos(bar, static_cast<int64_t>(bar.pos) + 1);
    case SB_PAGEUP: return usr_ClampScrollPos(bar, bar.pos - page);
    case SB_PAGEDOWN: return usr_ClampScrollPos(bar, bar.pos + page);
    case SB_THUMBTRACK:
    // The high word is read as signed, so ranges below zero work: 0xFFF6 is -10.
    case SB_THUMBPOSITION: return usr_ClampScrollPos(bar, static_cast<int16_t>(HIWORD(code)));
    case SB_TOP: return bar.min;
    // Goes to the last full page, not to max: 75 for range 0..99 with page 25.
    case SB_BOTTOM: return usr_ClampScrollPos(bar, bar.max);
    // SB_ENDSCROLL and unknown codes stay at the current position.
    default: return bar.pos;
  }
}

int usr_WheelTarget(HWND window, int which, WPARAM wheel) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  const WindowBar* shown = usr_Find(window) != nullptr ? local_Find(window, which) : nullptr;
  if (shown == nullptr) return 0;
  const int notches = GET_WHEEL_DELTA_WPARAM(wheel);
  // A full notch of 120 moves three positions, and turning away from the user (positive) moves
  // towards min. Multiplying before dividing keeps parts of a notch: a delta of 40 moves one.
  return usr_ClampScrollPos(shown->bar, static_cast<int64_t>(shown->bar.pos) - static_cast<int64_t>(notches) * 3 / WHEEL_DELTA);
}
