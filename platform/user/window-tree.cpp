// The window tree and geometry: text, rectangles, point mapping, moving,
// showing and enabling, walks and searches.
#include <algorithm>

#include "../gdidc/gdidc-private.h"
#include "user-private.h"

namespace {

bool local_IsChild(const UsrWindow* window) { return (static_cast<DWORD>(window->style) & WS_CHILD) != 0; }

// Where window's client area lies on the screen and whether its x runs
// from the right edge (the desktop: the screen, left to right).
struct ClientFrame {
  RECT screen{};
  bool mirrored = false;
};

bool local_Frame(HWND handle, ClientFrame* frame) {
  if (handle == nullptr || usr_IsDesktop(handle)) {
    *frame = ClientFrame{};
    return true;
  }
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* window = usr_Find(handle);
  if (window == nullptr) return false;
  frame->screen = usr_ScreenRect(window);
  frame->mirrored = usr_Mirrored(window);
  return true;
}

LONG local_ToScreenX(const ClientFrame& frame, LONG x) {
  return frame.mirrored ? frame.screen.right - x : frame.screen.left + x;
}

LONG local_FromScreenX(const ClientFrame& frame, LONG x) {
  return frame.mirrored ? frame.screen.right - x : x - frame.screen.left;
}

std::vector<HWND>* local_Siblings(UsrWindow* window) {
  if (!local_IsChild(window)) return &usr_TopLevels();
  UsrWindow* parent = usr_Find(window->parent);
  return parent != nullptr ? &parent->children : nullptr;
}

bool local_EnumTree(const std::vector<HWND>& windows, WNDENUMPROC proc, LPARAM data, bool deep, BOOL* last) {
  for (HWND handle : windows) {
    std::vector<HWND> children;
    {
      std::lock_guard<std::recursive_mutex> guard(usr_Lock());
      UsrWindow* window = usr_Find(handle);
      if (window == nullptr) continue;
      children = window->children;
    }
    *last = proc(handle, data);
    if (!*last) return false;
    if (deep && !local_EnumTree(children, proc, data, true, last)) return false;
  }
  return true;
}

bool local_NameMatches(const std::u16string& have, LPCWSTR wanted) {
  return wanted == nullptr || kern_WEqualNoCase(have, kern_WView(wanted));
}

void local_Show(HWND window, bool show, bool activate) {
  const bool wasVisible = (usr_Style(window) & WS_VISIBLE) != 0;
  if (wasVisible == show) return;
  SendMessageW(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  HWND parent = nullptr;
  RECT area{};
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrWindow* record = usr_Find(window);
    if (record == nullptr) return;
    record->style = static_cast<LONG>(show ? (static_cast<DWORD>(record->style) | WS_VISIBLE)
                                           : (static_cast<DWORD>(record->style) & ~WS_VISIBLE));
    if (local_IsChild(record)) {
      parent = record->parent;
      area = record->rect;
    }
  }
  if (parent == nullptr) usr_Journal(window, show ? "shown" : "hidden");
  if (show) {
    usr_Invalidate(window, nullptr, true, true);
    if (activate && parent == nullptr) SetActiveWindow(window);
  } else {
    usr_ForgetFocus(window);
    if (parent != nullptr) usr_Invalidate(parent, &area, true, false);
  }
}

}  // namespace

// SetWindowTextW: WM_SETTEXT to the window.
// FALSE for a non-window.
PLATAPI BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const WCHAR empty[1] = {0};
  return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : empty)) != 0 ? TRUE
                                                                                                          : FALSE;
}

// SetWindowTextA: SetWindowTextW of the ANSI text.
// FALSE for a non-window.
PLATAPI BOOL SetWindowTextA(HWND window, LPCSTR text) {
  std::u16string wide = text != nullptr ? kern_AnsiToUtf16(text) : std::u16string();
  return SetWindowTextW(window, wide.c_str());
}

// GetWindowTextW: WM_GETTEXT into buffer.
// 0 for a non-window or no room.
PLATAPI int GetWindowTextW(HWND window, LPWSTR buffer, int count) {
  if (buffer == nullptr || count < 1) return 0;
  buffer[0] = 0;
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buffer)));
}

// GetWindowTextA: GetWindowTextW as ANSI.
// 0 for a non-window or no room.
PLATAPI int GetWindowTextA(HWND window, LPSTR buffer, int count) {
  if (buffer == nullptr || count < 1) return 0;
  return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buffer)));
}

// GetWindowTextLengthW: WM_GETTEXTLENGTH.
// 0 for a non-window.
PLATAPI int GetWindowTextLengthW(HWND window) {
  if (!IsWindow(window)) return 0;
  return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

// GetWindowRect: the window's rectangle on the screen.
// FALSE for a non-window or null rect.
PLATAPI BOOL GetWindowRect(HWND window, LPRECT rect) {
  if (rect == nullptr) return FALSE;
  if (usr_IsDesktop(window)) {
    SIZE screen = gdc_ScreenSize();
    *rect = RECT{0, 0, screen.cx, screen.cy};
    return TRUE;
  }
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_FindOrFail(window);
  if (record == nullptr) return FALSE;
  *rect = usr_ScreenRect(record);
  return TRUE;
}

// GetClientRect: (0, 0, width, height).
// FALSE for a non-window or null rect.
PLATAPI BOOL GetClientRect(HWND window, LPRECT rect) {
  if (rect == nullptr) return FALSE;
  if (usr_IsDesktop(window)) return GetWindowRect(window, rect);
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  SIZE size = usr_ClientSize(window);
  *rect = RECT{0, 0, size.cx, size.cy};
  return TRUE;
}

// MapWindowPoints: client coordinates of from into those of to. Between a
// mirrored and an unmirrored window x is reflected; two points are then a
// rectangle and keep left < right (their x swapped).
// Returns the offsets (x low word, y high word); 0 for a non-window.
PLATAPI int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  ClientFrame a{}, b{};
  if (!local_Frame(from, &a) || !local_Frame(to, &b)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const LONG dx = local_FromScreenX(b, local_ToScreenX(a, 0));
  const LONG dy = a.screen.top - b.screen.top;
  for (UINT i = 0; points != nullptr && i < count; ++i) {
    points[i].x = local_FromScreenX(b, local_ToScreenX(a, points[i].x));
    points[i].y += dy;
  }
  if (points != nullptr && count == 2 && a.mirrored != b.mirrored) std::swap(points[0].x, points[1].x);
  return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

PLATAPI BOOL ClientToScreen(HWND window, LPPOINT point) {
  ClientFrame frame{};
  if (point == nullptr || !local_Frame(window, &frame)) return FALSE;
  point->x = local_ToScreenX(frame, point->x);
  point->y += frame.screen.top;
  return TRUE;
}

PLATAPI BOOL ScreenToClient(HWND window, LPPOINT point) {
  ClientFrame frame{};
  if (point == nullptr || !local_Frame(window, &frame)) return FALSE;
  point->x = local_FromScreenX(frame, point->x);
  point->y -= frame.screen.top;
  return TRUE;
}

// SetWindowPos: moves, sizes, orders and shows a window.
// FALSE for a non-window.
PLATAPI BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  bool moved = false, sized = false;
  RECT before{}, after{};
  HWND parent = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrWindow* record = usr_FindOrFail(window);
    if (record == nullptr) return FALSE;
    before = record->rect;
    RECT rect = record->rect;
    if ((flags & SWP_NOMOVE) == 0) {
      rect.right = x + (rect.right - rect.left);
      rect.bottom = y + (rect.bottom - rect.top);
      rect.left = x;
      rect.top = y;
    }
    if ((flags & SWP_NOSIZE) == 0) {
      rect.right = rect.left + std::max(0, width);
      rect.bottom = rect.top + std::max(0, height);
    }
    moved = rect.left != before.left || rect.top != before.top;
    sized = (rect.right - rect.left) != (before.right - before.left) ||
            (rect.bottom - rect.top) != (before.bottom - before.top);
    record->rect = rect;
    after = rect;
    if (sized) usr_ResizeSurface(record);
    if ((flags & SWP_NOZORDER) == 0) {
      if (std::vector<HWND>* siblings = local_Siblings(record)) {
        siblings->erase(std::remove(siblings->begin(), siblings->end(), window), siblings->end());
        auto at = siblings->begin();
        if (insertAfter == HWND_BOTTOM) {
          at = siblings->end();
        } else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
          auto found = std::find(siblings->begin(), siblings->end(), insertAfter);
          at = found != siblings->end() ? found + 1 : siblings->end();
        }
        siblings->insert(at, window);
      }
    }
    if (local_IsChild(record)) parent = record->parent;
  }
  if ((moved || sized) && (flags & SWP_NOREDRAW) == 0) {
    if (parent != nullptr) {
      usr_Invalidate(parent, &before, true, false);
      usr_Invalidate(parent, &after, true, false);
    }
    usr_Invalidate(window, nullptr, true, true);
  }
  if (sized) {
    SIZE size = usr_ClientSize(window);
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.cx, size.cy));
  }
  if (moved) SendMessageW(window, WM_MOVE, 0, MAKELPARAM(after.left, after.top));
  if ((flags & SWP_SHOWWINDOW) != 0) local_Show(window, true, (flags & SWP_NOACTIVATE) == 0);
  if ((flags & SWP_HIDEWINDOW) != 0) local_Show(window, false, false);
  return TRUE;
}

PLATAPI BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// ShowWindow: shows or hides a window.
// Returns whether it was visible before; FALSE for a non-window.
PLATAPI BOOL ShowWindow(HWND window, int command) {
  if (!IsWindow(window) || usr_IsDesktop(window)) return FALSE;
  const bool wasVisible = (usr_Style(window) & WS_VISIBLE) != 0;
  switch (command) {
    case SW_HIDE:
      local_Show(window, false, false);
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
    case SW_SHOWMINNOACTIVE:
      local_Show(window, true, false);
      break;
    default:
      local_Show(window, true, true);
      break;
  }
  return wasVisible ? TRUE : FALSE;
}

// IsWindowVisible: the window and its parents have WS_VISIBLE.
// FALSE for a non-window.
PLATAPI BOOL IsWindowVisible(HWND window) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  for (UsrWindow* at = usr_Find(window); at != nullptr;) {
    if ((static_cast<DWORD>(at->style) & WS_VISIBLE) == 0) return FALSE;
    if (!local_IsChild(at)) return TRUE;
    at = usr_Find(at->parent);
  }
  return FALSE;
}

// EnableWindow: sets or clears WS_DISABLED.
// Returns TRUE when the window was disabled before.
PLATAPI BOOL EnableWindow(HWND window, BOOL enable) {
  if (!IsWindow(window)) return FALSE;
  const bool wasDisabled = (usr_Style(window) & WS_DISABLED) != 0;
  if (wasDisabled == (enable == FALSE)) return wasDisabled ? TRUE : FALSE;
  usr_SetStyleBits(window, enable ? 0 : WS_DISABLED, enable ? WS_DISABLED : 0);
  if (!enable) {
    HWND focus = GetFocus();
    if (focus != nullptr && (focus == window || IsChild(window, focus))) SetFocus(nullptr);
  }
  SendMessageW(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  usr_Invalidate(window, nullptr, true, true);
  return wasDisabled ? TRUE : FALSE;
}

// IsWindowEnabled: the window lacks WS_DISABLED.
// FALSE for a non-window.
PLATAPI BOOL IsWindowEnabled(HWND window) {
  if (!IsWindow(window)) return FALSE;
  return (usr_Style(window) & WS_DISABLED) == 0 ? TRUE : FALSE;
}

// GetWindowThreadProcessId: the thread that made the window.
// 0 for a non-window.
PLATAPI DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  if (usr_IsForeignWindow(window)) {
    DWORD process = 0, thread = 0;
    if (!usr_ForeignAlive(window, &process, &thread)) return 0;
    if (processId != nullptr) *processId = process;
    return thread;
  }
  const DWORD thread = usr_WindowThread(window);
  if (thread != 0 && processId != nullptr) *processId = GetCurrentProcessId();
  return thread;
}

// GetWindow: a relative of a window (GW_*).
// Null when there is none.
PLATAPI HWND GetWindow(HWND window, UINT relation) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  if (usr_IsDesktop(window) && relation == GW_CHILD) return usr_TopLevels().empty() ? nullptr : usr_TopLevels().front();
  UsrWindow* record = usr_FindOrFail(window);
  if (record == nullptr) return nullptr;
  if (relation == GW_CHILD) return record->children.empty() ? nullptr : record->children.front();
  if (relation == GW_OWNER) return local_IsChild(record) ? nullptr : record->owner;
  std::vector<HWND>* siblings = local_Siblings(record);
  if (siblings == nullptr || siblings->empty()) return nullptr;
  auto at = std::find(siblings->begin(), siblings->end(), window);
  switch (relation) {
    case GW_HWNDFIRST:
      return siblings->front();
    case GW_HWNDLAST:
      return siblings->back();
    case GW_HWNDNEXT:
      return at == siblings->end() || at + 1 == siblings->end() ? nullptr : *(at + 1);
    case GW_HWNDPREV:
      return at == siblings->begin() || at == siblings->end() ? nullptr : *(at - 1);
    default:
      return nullptr;
  }
}

PLATAPI HWND GetTopWindow(HWND window) { return GetWindow(window != nullptr ? window : GetDesktopWindow(), GW_CHILD); }

// IsChild: window is a descendant of parent.
// FALSE for non-windows.
PLATAPI BOOL IsChild(HWND parent, HWND window) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* at = usr_Find(window);
  while (at != nullptr && local_IsChild(at)) {
    if (at->parent == parent) return TRUE;
    at = usr_Find(at->parent);
  }
  return FALSE;
}

// GetDlgItem: the child of dialog with the id.
// Null when there is none (ERROR_CONTROL_ID_NOT_FOUND).
PLATAPI HWND GetDlgItem(HWND dialog, int id) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_FindOrFail(dialog);
  if (record == nullptr) return nullptr;
  for (HWND handle : record->children) {
    UsrWindow* child = usr_Find(handle);
    if (child != nullptr && static_cast<int>(child->id) == id) return handle;
  }
  SetLastError(1421);  // ERROR_CONTROL_ID_NOT_FOUND
  return nullptr;
}

// GetDlgCtrlID: a child's id.
// 0 for a top-level window or a non-window.
PLATAPI int GetDlgCtrlID(HWND window) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_Find(window);
  if (record == nullptr || !local_IsChild(record)) return 0;
  return static_cast<int>(record->id);
}

// SetParent: moves a child to another parent (its position stays in the
// new parent's client coordinates). Returns the old parent; null when
// window is no child or parent is no window.
PLATAPI HWND SetParent(HWND window, HWND parent) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_Find(window);
  UsrWindow* newParent = usr_Find(parent);
  if (record == nullptr || newParent == nullptr || !local_IsChild(record) || IsChild(window, parent) ||
      window == parent) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND old = record->parent;
  if (UsrWindow* oldParent = usr_Find(old)) {
    auto& list = oldParent->children;
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
  }
  record->parent = parent;
  newParent->children.insert(newParent->children.begin(), window);
  return old;
}

// EnumChildWindows: every descendant of parent (null: every top-level window).
// Returns the last answer of proc.
PLATAPI BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM data) {
  if (proc == nullptr) return FALSE;
  std::vector<HWND> start;
  bool deep = true;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    if (parent == nullptr || usr_IsDesktop(parent)) {
      start = usr_TopLevels();
      deep = false;
    } else if (UsrWindow* record = usr_Find(parent)) {
      start = record->children;
    } else {
      return FALSE;
    }
  }
  BOOL last = TRUE;
  local_EnumTree(start, proc, data, deep, &last);
  return last;
}

PLATAPI BOOL EnumWindows(WNDENUMPROC proc, LPARAM data) { return EnumChildWindows(nullptr, proc, data); }

// EnumThreadWindows: the top-level windows of a thread.
// Returns the last answer of proc.
PLATAPI BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM data) {
  if (proc == nullptr) return FALSE;
  std::vector<HWND> windows;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    for (HWND top : usr_TopLevels()) {
      UsrWindow* record = usr_Find(top);
      if (record != nullptr && record->thread == threadId) windows.push_back(top);
    }
  }
  BOOL last = TRUE;
  local_EnumTree(windows, proc, data, false, &last);
  return last;
}

// FindWindowExW: the next child of parent (null: top-level windows) after
// after with the class and text. Null when none.
PLATAPI HWND FindWindowExW(HWND parent, HWND after, LPCWSTR className, LPCWSTR windowName) {
  std::unique_lock<std::recursive_mutex> guard(usr_Lock());
  std::vector<HWND> candidates;
  if (parent == nullptr || usr_IsDesktop(parent)) {
    candidates = usr_TopLevels();
  } else if (UsrWindow* record = usr_Find(parent)) {
    candidates = record->children;
  }
  auto start = candidates.begin();
  if (after != nullptr) {
    start = std::find(candidates.begin(), candidates.end(), after);
    if (start != candidates.end()) ++start;
  }
  for (auto it = start; it != candidates.end(); ++it) {
    UsrWindow* window = usr_Find(*it);
    if (window == nullptr || window->destroying) continue;
    if (className != nullptr && IS_INTRESOURCE(className)) {
      if (window->cls == nullptr || window->cls->atom != LOWORD(className)) continue;
    } else if (!local_NameMatches(window->className, className)) {
      continue;
    }
    if (!local_NameMatches(window->text, windowName)) continue;
    return *it;
  }
  // None of ours: a top-level window of another process of the session.
  guard.unlock();
  if ((parent == nullptr || usr_IsDesktop(parent)) && after == nullptr)
    return usr_FindForeignWindow(className, windowName);
  return nullptr;
}

PLATAPI HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  return FindWindowExW(nullptr, nullptr, className, windowName);
}

// ChildWindowFromPointEx: the first child at point that the flags keep.
// parent itself when none is, null outside parent.
PLATAPI HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_Find(parent);
  if (record == nullptr) return nullptr;
  // A mirrored client's point (x from the right edge) names the pixel on
  // its left, so a rect holds it from left (exclusive) to right.
  const POINT pixel{usr_Mirrored(record) ? point.x - 1 : point.x, point.y};
  RECT client{0, 0, record->rect.right - record->rect.left, record->rect.bottom - record->rect.top};
  if (!PtInRect(&client, pixel)) return nullptr;
  for (HWND handle : record->children) {
    UsrWindow* child = usr_Find(handle);
    if (child == nullptr || !PtInRect(&child->rect, pixel)) continue;
    const DWORD style = static_cast<DWORD>(child->style);
    if ((flags & CWP_SKIPINVISIBLE) != 0 && (style & WS_VISIBLE) == 0) continue;
    if ((flags & CWP_SKIPDISABLED) != 0 && (style & WS_DISABLED) != 0) continue;
    if ((flags & CWP_SKIPTRANSPARENT) != 0 && (child->exStyle & WS_EX_TRANSPARENT) != 0) continue;
    return handle;
  }
  return parent;
}

PLATAPI HWND ChildWindowFromPoint(HWND parent, POINT point) { return ChildWindowFromPointEx(parent, point, CWP_ALL); }

// WindowFromPoint: the deepest visible window at a screen point.
// Null when none.
PLATAPI HWND WindowFromPoint(POINT point) {
  HWND found = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    for (HWND top : usr_TopLevels()) {
      UsrWindow* window = usr_Find(top);
      if (window != nullptr && (window->style & WS_VISIBLE) != 0 && PtInRect(&window->rect, point)) {
        found = top;
        break;
      }
    }
  }
  for (int depth = 0; found != nullptr && depth < 64; ++depth) {
    POINT local = point;
    ScreenToClient(found, &local);
    HWND child = ChildWindowFromPointEx(found, local, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (child == nullptr || child == found) break;
    found = child;
  }
  return found;
}
