// Painting: update areas (kept as one bounding rectangle per window),
// WM_PAINT and WM_ERASEBKGND, BeginPaint and EndPaint.
#include <algorithm>

#include "../gdidc/gdidc-private.h"
#include "user-private.h"

namespace {

RECT local_Client(const UsrWindow* window) {
  return RECT{0, 0, std::max<LONG>(0, window->rect.right - window->rect.left - window->frame.left - window->frame.right),
              std::max<LONG>(0, window->rect.bottom - window->rect.top - window->frame.top - window->frame.bottom)};
}

bool local_Visible(UsrWindow* window) {
  for (UsrWindow* at = window; at != nullptr;) {
    if ((static_cast<DWORD>(at->style) & WS_VISIBLE) == 0) return false;
    if ((static_cast<DWORD>(at->style) & WS_CHILD) == 0) return true;
    at = usr_Find(at->parent);
  }
  return false;
}

// Marks window's update area. Lock held.
void local_Mark(UsrWindow* window, const RECT* rect, bool erase, int childMode) {
  if (!window->redraw) return;
  RECT client = local_Client(window);
  RECT area = client;
  if (rect != nullptr && !IntersectRect(&area, rect, &client)) return;
  if (IsRectEmpty(&area)) return;
  if (window->needsPaint) {
    UnionRect(&window->update, &window->update, &area);
  } else {
    window->update = area;
    window->needsPaint = true;
  }
  if (erase) window->needsErase = true;
  // Children: always (1), never (-1), or unless the window clips them (0).
  const bool children = childMode > 0 || (childMode == 0 && (window->style & WS_CLIPCHILDREN) == 0);
  if (!children) return;
  for (HWND handle : window->children) {
    UsrWindow* child = usr_Find(handle);
    if (child == nullptr) continue;
    // Against the whole update area: it is one rectangle, grown by each
    // mark, and the window erases all of it.
    RECT inChild = usr_Mirrored(window) ? usr_Reflect(window->update, client.right) : window->update;
    const RECT placed = usr_PlacedRect(child);
    OffsetRect(&inChild, -placed.left, -placed.top);
    if (usr_Mirrored(child)) inChild = usr_Reflect(inChild, local_Client(child).right);
    local_Mark(child, &inChild, erase, childMode);
  }
}

void local_Clear(UsrWindow* window, int childMode) {
  window->needsPaint = false;
  window->needsErase = false;
  window->internalPaint = false;
  if (childMode <= 0) return;
  for (HWND handle : window->children) {
    if (UsrWindow* child = usr_Find(handle)) local_Clear(child, childMode);
  }
}

// The first window of the tree (parents first) that waits for WM_PAINT.
UsrWindow* local_FirstToPaint(UsrWindow* window) {
  if ((static_cast<DWORD>(window->style) & WS_VISIBLE) == 0) return nullptr;
  if ((window->needsPaint || window->internalPaint) && window->redraw) return window;
  for (HWND handle : window->children) {
    UsrWindow* child = usr_Find(handle);
    if (child == nullptr) continue;
    if (UsrWindow* found = local_FirstToPaint(child)) return found;
  }
  return nullptr;
}

// Sends WM_PAINT to window and then to its descendants that wait for it.
void local_PaintNow(HWND handle, bool children) {
  bool paint = false;
  std::vector<HWND> kids;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrWindow* window = usr_Find(handle);
    if (window == nullptr || !local_Visible(window)) return;
    paint = (window->needsPaint || window->internalPaint) && window->redraw;
    if (children) kids = window->children;
  }
  if (paint) {
    SendMessageW(handle, WM_PAINT, 0, 0);
    // A procedure that does not paint is painted empty, so the loop ends.
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    if (UsrWindow* window = usr_Find(handle)) local_Clear(window, -1);
  }
  for (HWND child : kids) local_PaintNow(child, true);
}

}  // namespace

void usr_Invalidate(HWND handle, const RECT* rect, bool erase, bool children) {
  DWORD thread = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrWindow* window = usr_Find(handle);
    if (window == nullptr) return;
    local_Mark(window, rect, erase, children ? 1 : 0);
    thread = window->thread;
  }
  usr_WakeThread(thread);
}

void usr_Validate(HWND handle) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  if (UsrWindow* window = usr_Find(handle)) local_Clear(window, -1);
}

HWND usr_NextPaint(HWND filter) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  const DWORD thread = GetCurrentThreadId();
  if (filter != nullptr) {
    UsrWindow* window = usr_Find(filter);
    if (window == nullptr || window->thread != thread || !local_Visible(window)) return nullptr;
    return (window->needsPaint || window->internalPaint) && window->redraw ? filter : nullptr;
  }
  for (HWND top : usr_TopLevels()) {
    UsrWindow* window = usr_Find(top);
    if (window == nullptr || window->thread != thread) continue;
    if (UsrWindow* found = local_FirstToPaint(window)) return found->self;
  }
  return nullptr;
}

// InvalidateRect: adds to a window's update area (children unless it clips them).
// FALSE for a non-window.
PLATAPI BOOL InvalidateRect(HWND window, LPCRECT rect, BOOL erase) {
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    if (usr_Find(window) == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
  }
  usr_Invalidate(window, rect, erase != FALSE, false);
  return TRUE;
}

// ValidateRect: the window no longer waits for a paint (any rectangle clears it all).
// FALSE for a non-window.
PLATAPI BOOL ValidateRect(HWND window, LPCRECT rect) {
  (void)rect;
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_Find(window);
  if (record == nullptr) return FALSE;
  local_Clear(record, -1);
  return TRUE;
}

// GetUpdateRect: the bounding rectangle of the update area.
// FALSE when the window does not wait for a paint.
PLATAPI BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase) {
  (void)erase;
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_Find(window);
  if (record == nullptr || !record->needsPaint) {
    if (rect != nullptr) *rect = RECT{0, 0, 0, 0};
    return FALSE;
  }
  if (rect != nullptr) *rect = record->update;
  return TRUE;
}

// UpdateWindow: paints the window and its children now.
// FALSE for a non-window.
PLATAPI BOOL UpdateWindow(HWND window) { return RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

// RedrawWindow: invalidates, validates and paints by RDW_* flags.
// FALSE for a non-window.
PLATAPI BOOL RedrawWindow(HWND window, LPCRECT rect, HRGN region, UINT flags) {
  RECT area{};
  if (rect == nullptr && region != nullptr && GetRgnBox(region, &area) != ERROR) rect = &area;
  const int childMode = (flags & RDW_ALLCHILDREN) != 0 ? 1 : (flags & RDW_NOCHILDREN) != 0 ? -1 : 0;
  DWORD thread = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrWindow* record = usr_FindOrFail(window);
    if (record == nullptr) return FALSE;
    if ((flags & RDW_INVALIDATE) != 0) local_Mark(record, rect, (flags & RDW_ERASE) != 0, childMode);
    if ((flags & RDW_INTERNALPAINT) != 0) record->internalPaint = true;
    if ((flags & RDW_VALIDATE) != 0) local_Clear(record, childMode);
    if ((flags & RDW_NOINTERNALPAINT) != 0) record->internalPaint = false;
    thread = record->thread;
  }
  usr_WakeThread(thread);
  if ((flags & (RDW_UPDATENOW | RDW_ERASENOW)) != 0) local_PaintNow(window, childMode >= 0);
  return TRUE;
}

// BeginPaint: a context clipped to the update area, after WM_ERASEBKGND.
// Null for a non-window.
PLATAPI HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  RECT update{};
  RECT clip{};  // the update area on the pixels (reflected when mirrored)
  bool erase = false;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrWindow* record = usr_Find(window);
    if (record == nullptr || paint == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    if (record->needsPaint) update = record->update;
    clip = usr_Mirrored(record) ? usr_Reflect(update, local_Client(record).right) : update;
    erase = record->needsErase;
    record->needsPaint = false;
    record->needsErase = false;
    record->internalPaint = false;
  }
  HDC dc = gdc_OpenWindowDc(window, false, &clip);
  *paint = PAINTSTRUCT{};
  paint->hdc = dc;
  paint->rcPaint = update;
  if (dc == nullptr) return nullptr;
  if (erase) paint->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0 ? TRUE : FALSE;
  return dc;
}

// EndPaint: releases the context of BeginPaint.
// FALSE for a null record.
PLATAPI BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  gdc_CloseWindowDc(paint->hdc);
  // The scroll bars are the window's own non-client part: drawn with it.
  usr_DrawBars(window);
  return TRUE;
}

// plat_WindowNeedsPaint: whether the window (or a descendant) waits for WM_PAINT.
// FALSE for a non-window.
PLATAPI BOOL plat_WindowNeedsPaint(HWND window, BOOL children) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_Find(window);
  if (record == nullptr) return FALSE;
  if (record->needsPaint || record->internalPaint) return TRUE;
  if (!children) return FALSE;
  std::vector<HWND> pending = record->children;
  while (!pending.empty()) {
    UsrWindow* child = usr_Find(pending.back());
    pending.pop_back();
    if (child == nullptr) continue;
    if (child->needsPaint || child->internalPaint) return TRUE;
    pending.insert(pending.end(), child->children.begin(), child->children.end());
  }
  return FALSE;
}

// plat_WindowSurface: the surface of the window's top-level window.
// FALSE for a non-window or a null info.
PLATAPI BOOL plat_WindowSurface(HWND window, PlatSurfaceInfo* info) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_Find(window);
  if (record == nullptr || info == nullptr) return FALSE;
  UsrWindow* root = usr_Root(record);
  info->width = static_cast<DWORD>(root->surfaceWidth);
  info->height = static_cast<DWORD>(root->surfaceHeight);
  info->rowBytes = root->surfaceWidth * 4;
  info->bits = usr_SurfaceBits(root);
  RECT screen = usr_ScreenRect(record);
  OffsetRect(&screen, -root->rect.left, -root->rect.top);
  info->window = screen;
  return TRUE;
}
