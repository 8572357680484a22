// The trackbar control.
#include <algorithm>
#include <vector>

#include "../user/ctl-private.h"
#include "platform/comctl.h"
#include "platform/gdi-draw.h"

namespace {

// Maps an integer position between min and max to a pixel along a channel and back, and moves it
// by message, key or mouse. Position changes pass through local_Move, which clamps and repaints;
// input handlers then call local_Send, so the parent is told after the new position is stored. A
// drag starts with a press on the thumb, follows the mouse while the dragging flag is set, and
// ends on release. ctl_TrackbarDrag performs such a drag from other code by sending those mouse
// messages.
constexpr LONG kMargin = 8;  // the channel's ends from the control's edges

// When max is not above min, the range has the single position min. The tick list and the
// selection are kept for queries and are not painted. dragging lasts from a press on the thumb to
// the release, and keyed from a handled key to its release.
struct Trackbar {
  int min = 0;
  int max = 100;
  int pos = 0;
  int page = 20;
  int line = 1;
  int frequency = 1;
  std::vector<int> ticks;
  int selStart = 0;
  int selEnd = 0;
  bool dragging = false;
  bool keyed = false;
  HWND buddyLeft = nullptr;
  HWND buddyRight = nullptr;
  LONG thumbLength = 20;
};

bool local_Vertical(HWND window) { return (usr_Style(window) & TBS_VERT) != 0; }

void local_Send(HWND window, int code, int pos) {
  const UINT message = local_Vertical(window) ? WM_VSCROLL : WM_HSCROLL;
  // The high word has 16 bits, so a position of 70000 arrives as 4464; TBM_GETPOS gives the full
  // value. Other codes carry 0.
  const WORD high = code == TB_THUMBTRACK || code == TB_THUMBPOSITION ? static_cast<WORD>(pos) : 0;
  usr_SendToParent(window, message, MAKEWPARAM(code, high), reinterpret_cast<LPARAM>(window));
}

LONG local_Length(HWND window) {
  const SIZE size = usr_ClientSize(window);
  // The length is at least 1, however small the control, because local_PosOf divides by it.
  return std::max<LONG>(1, (local_Vertical(window) ? size.cy : size.cx) - 2 * kMargin);
}

// The pixel of a position along the channel, and back.
LONG local_PixelOf(HWND window, const Trackbar* t, int pos) {
  // An empty range would divide by zero below, so the thumb rests at the channel's start.
  if (t->max <= t->min) return kMargin;
  // With a length of 200 and a range of 0 to 100, position 25 lies at 8 + 25 * 200 / 100 = 58. The
  // product is 64 bits wide because a large range times the length can exceed an int.
  return kMargin + static_cast<LONG>(static_cast<int64_t>(pos - t->min) * local_Length(window) / (t->max - t->min));
}

int local_PosOf(HWND window, const Trackbar* t, LONG pixel) {
  if (t->max <= t->min) return t->min;
  const LONG length = local_Length(window);
  // A pointer beyond either end counts as that end, so dragging past the channel gives min or max.
  const int64_t along = std::clamp<int64_t>(pixel - kMargin, 0, length);
  // Adding half the length rounds to the nearest position: with length 200 and range 0 to 100,
  // pixel 59 is 51 along, and (5100 + 100) / 200 = 26. With more positions than pixels, several
  // share a pixel and the way back cannot tell them apart.
  return t->min + static_cast<int>((along * (t->max - t->min) + length / 2) / length);
}

void local_Move(HWND window, Trackbar* t, int pos) {
  // The upper bound is raised to min because std::clamp requires ordered bounds, and
  // TBM_SETRANGEMIN can put min above max.
  t->pos = std::clamp(pos, t->min, std::max(t->min, t->max));
  InvalidateRect(window, nullptr, TRUE);
}

void local_Paint(HWND window, Trackbar* t) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, ctl_ParentBrush(window, dc, WM_CTLCOLORSTATIC));
  const bool vertical = local_Vertical(window);
  const LONG middle = (vertical ? client.right : client.bottom) / 2;
  const LONG end = kMargin + local_Length(window);
  RECT channel = vertical ? RECT{middle - 2, kMargin, middle + 2, end} : RECT{kMargin, middle - 2, end, middle + 2};
  ctl_Edge(dc, channel, true);
  // A frequency of 0 or less must not reach the loop, which would never advance past max.
  if ((usr_Style(window) & TBS_AUTOTICKS) != 0 && (usr_Style(window) & TBS_NOTICKS) == 0 && t->frequency > 0) {
    for (int v = t->min; v <= t->max; v += t->frequency) {
      const LONG at = local_PixelOf(window, t, v);
      RECT tick = vertical ? RECT{middle + 8, at, middle + 12, at + 1} : RECT{at, middle + 8, at + 1, middle + 12};
      FillRect(dc, &tick, GetSysColorBrush(COLOR_WINDOWTEXT));
      // For a range above 2000 the loop ends after the first tick.
      if (t->max - t->min > 2000) break;
    }
  }
  if ((usr_Style(window) & TBS_NOTHUMB) == 0) {
    const LONG at = local_PixelOf(window, t, t->pos);
    // The thumb reaches 5 pixels each way along the channel. TBM_GETTHUMBRECT and the hit test in
    // WM_LBUTTONDOWN use the same 5, so they must change together.
    RECT thumb = vertical ? RECT{middle - t->thumbLength / 2, at - 5, middle + t->thumbLength / 2, at + 5}
                          : RECT{at - 5, middle - t->thumbLength / 2, at + 5, middle + t->thumbLength / 2};
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    ctl_Edge(dc, thumb, false);
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK local_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* t = usr_ControlState<Trackbar>(window, message);
  if (t == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case TBM_GETPOS:
      return t->pos;
    case TBM_SETPOS:
      local_Move(window, t, static_cast<int>(lParam));
      return 0;
    case TBM_GETRANGEMIN:
      return t->min;
    case TBM_GETRANGEMAX:
      return t->max;
    case TBM_SETRANGE:
      // The ends are packed as signed 16-bit halves, so 0xFFF6 means -10. Wider values need
      // TBM_SETRANGEMIN and TBM_SETRANGEMAX.
      t->min = static_cast<SHORT>(LOWORD(lParam));
      t->max = static_cast<SHORT>(HIWORD(lParam));
      // Setting both ends also resets the page to a fifth of the range, at least 1, replacing an
      // earlier TBM_SETPAGESIZE. A range of 0 to 100 gives 20.
      t->page = std::max(1, (t->max - t->min) / 5);
      // The old position may lie outside the new range, and moving to it again clamps it.
      local_Move(window, t, t->pos);
      return 0;
    case TBM_SETRANGEMIN:
      t->min = static_cast<int>(lParam);
      local_Move(window, t, t->pos);
      return 0;
    case TBM_SETRANGEMAX:
      t->max = static_cast<int>(lParam);
      local_Move(window, t, t->pos);
      return 0;
    case TBM_SETTICFREQ:
      t->frequency = static_cast<int>(wParam);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case TBM_SETTIC:
      if (static_cast<int>(lParam) < t->min || static_cast<int>(lParam) > t->max) return FALSE;
      t->ticks.push_back(static_cast<int>(lParam));
      return TRUE;
    case TBM_GETTIC:
      return static_cast<size_t>(wParam) < t->ticks.size() ? t->ticks[wParam] : -1;
    case TBM_CLEARTICS:
      t->ticks.clear();
      return 0;
    case TBM_GETNUMTICS: {
      if ((usr_Style(window) & TBS_NOTICKS) != 0) return 0;
      int count = static_cast<int>(t->ticks.size()) + 2;
      // Automatic ticks replace the count of stored ones: a range of 0 to 100 every 10 has 100 /
      // 10 - 1 = 9 inner ticks, plus the 2 ends, 11 in all.
      if ((usr_Style(window) & TBS_AUTOTICKS) != 0 && t->frequency > 0)
        count = std::max(0, (t->max - t->min) / t->frequency - 1) + 2;
      return count;
    }
    case TBM_SETPAGESIZE: {
      const int previous = t->page;
      t->page = static_cast<int>(lParam);
      return previous;
    }
    case TBM_GETPAGESIZE:
      return t->page;
    case TBM_SETLINESIZE: {
      const int previous = t->line;
      t->line = static_cast<int>(lParam);
      return previous;
    }
    case TBM_GETLINESIZE:
      return t->line;
    case TBM_SETSEL:
      t->selStart = static_cast<SHORT>(LOWORD(lParam));
      t->selEnd = static_cast<SHORT>(HIWORD(lParam));
      return 0;
    case TBM_SETSELSTART:
      t->selStart = static_cast<int>(lParam);
      return 0;
    case TBM_SETSELEND:
      t->selEnd = static_cast<int>(lParam);
      return 0;
    case TBM_GETSELSTART:
      return t->selStart;
    case TBM_GETSELEND:
      return t->selEnd;
    case TBM_CLEARSEL:
      t->selStart = t->selEnd = 0;
      return 0;
    case TBM_SETTHUMBLENGTH:
      t->thumbLength = static_cast<LONG>(wParam);
      return 0;
    case TBM_GETTHUMBLENGTH:
      return t->thumbLength;
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT:
      if (lParam != 0) {
        const LONG at = local_PixelOf(window, t, t->pos);
        const SIZE size = usr_ClientSize(window);
        const LONG middle = (local_Vertical(window) ? size.cx : size.cy) / 2;
        RECT* out = reinterpret_cast<RECT*>(lParam);
        if (message == TBM_GETTHUMBRECT) {
          *out = local_Vertical(window) ? RECT{middle - t->thumbLength / 2, at - 5, middle + t->thumbLength / 2, at + 5}
                                        : RECT{at - 5, middle - t->thumbLength / 2, at + 5, middle + t->thumbLength / 2};
        } else {
          const LONG end = kMargin + local_Length(window);
          *out = local_Vertical(window) ? RECT{middle - 2, kMargin, middle + 2, end} : RECT{kMargin, middle - 2, end, middle + 2};
        }
      }
      return 0;
    case TBM_SETBUDDY: {
      // The reference ties the read and the write to one slot, so the handle returned is the one
      // replaced.
      HWND& slot = wParam != 0 ? t->buddyLeft : t->buddyRight;
      HWND previous = slot;
      slot = reinterpret_cast<HWND>(lParam);
      return reinterpret_cast<LRESULT>(previous);
    }
    case TBM_GETBUDDY:
      return reinterpret_cast<LRESULT>(wParam != 0 ? t->buddyLeft : t->buddyRight);
    case WM_LBUTTONDOWN: {
      const DWORD serial = usr_ModalSerial();
      SetFocus(window);
      // Focus handlers can take the focus away or change the modal serial. The press is then
      // dropped before anything is captured or moved.
      if (GetFocus() != window || usr_ModalSerial() != serial) return 0;
      const LONG along = local_Vertical(window) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
      const LONG thumb = local_PixelOf(window, t, t->pos);
      // Capture brings the release here even when the pointer has left the control. It is taken
      // for page clicks too, so that they also finish with TB_ENDTRACK.
      SetCapture(window);
      if (std::abs(along - thumb) <= 5) {
        t->dragging = true;
        return 0;
      }
      // A click beside the thumb pages toward the click.
      const bool before = along < thumb;
      // Clamping shortens the last page: 90 plus 20 stops at a max of 100. The parent is told even
      // when the position stays put.
      local_Move(window, t, t->pos + (before ? -t->page : t->page));
      local_Send(window, before ? TB_PAGEUP : TB_PAGEDOWN, t->pos);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (t->dragging) {
        const int pos = local_PosOf(window, t, local_Vertical(window) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam));
        // Neighbouring pixels can give the same position, and the parent hears only of real
        // changes.
        if (pos != t->pos) {
          local_Move(window, t, pos);
          local_Send(window, TB_THUMBTRACK, t->pos);
        }
      }
      return 0;
    case WM_LBUTTONUP: {
      // Capture is looked up before it is released, since the answer decides whether TB_ENDTRACK
      // follows. A drag reports TB_THUMBPOSITION first.
      const bool captured = GetCapture() == window;
      if (captured) ReleaseCapture();
      if (t->dragging) {
        t->dragging = false;
        local_Send(window, TB_THUMBPOSITION, t->pos);
      }
      if (captured) local_Send(window, TB_ENDTRACK, t->pos);
      return 0;
    }
    case WM_KEYDOWN: {
      // The mark for an unhandled key is -1 because TB_LINEUP is 0.
      int code = -1;
      int next = t->pos;
      switch (wParam) {
        case VK_LEFT:
        case VK_UP: code = TB_LINEUP; next -= t->line; break;
        case VK_RIGHT:
        case VK_DOWN: code = TB_LINEDOWN; next += t->line; break;
        case VK_PRIOR: code = TB_PAGEUP; next -= t->page; break;
        case VK_NEXT: code = TB_PAGEDOWN; next += t->page; break;
        case VK_HOME: code = TB_TOP; next = t->min; break;
        case VK_END: code = TB_BOTTOM; next = t->max; break;
        default: break;
      }
      if (code < 0) return 0;
      local_Move(window, t, next);
      // A held key repeats WM_KEYDOWN but comes up once, so this flag gives the whole run a single
      // TB_ENDTRACK.
      t->keyed = true;
      local_Send(window, code, t->pos);
      return 0;
    }
    case WM_KEYUP:
      if (t->keyed) {
        t->keyed = false;
        local_Send(window, TB_ENDTRACK, t->pos);
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      local_Paint(window, t);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

[[maybe_unused]] const bool g_registered = usr_AddBuiltinClass(UsrBuiltinClass{TRACKBAR_CLASSW, local_Proc, 0, 0});

}  // namespace

// True means the window is a trackbar with state, even if the press did not start a drag. The
// position is clamped to the range.
bool ctl_TrackbarDrag(HWND window, int position) {
  if (!ctl_IsClass(window, TRACKBAR_CLASSW)) return false;
  auto* t = usr_StateOf<Trackbar>(window);
  if (t == nullptr) return false;
  const bool vertical = local_Vertical(window);
  const SIZE size = usr_ClientSize(window);
  const LONG across = (vertical ? size.cx : size.cy) / 2;
  auto point = [&](LONG along) { return vertical ? MAKELPARAM(across, along) : MAKELPARAM(along, across); };
  const int from = t->pos;
  const int to = std::clamp(position, t->min, std::max(t->min, t->max));
  // Pressing on the thumb's own pixel falls within the 5-pixel test, so it starts a drag and not a
  // page step.
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point(local_PixelOf(window, t, from)));
  if (!t->dragging) return true;
  // The mouse passes every position between (at most 64 steps).
  const int steps = std::min(64, std::abs(to - from));
  for (int i = 1; i <= steps; ++i) {
    // Going from 0 to 200 takes 64 steps, the first to 3 and the last exactly to 200. With nothing
    // to move, steps is 0 and the loop, with its division, does not run.
    const int pos = from + (to - from) * i / steps;
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, point(local_PixelOf(window, t, pos)));
  }
  // The release handler does not read the point; it reports the position left by the last move.
  SendMessageW(window, WM_LBUTTONUP, 0, point(local_PixelOf(window, t, to)));
  return true;
}
