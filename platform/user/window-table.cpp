// The window table: records, their parent and owner chains, creation and
// destruction, and their slots.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "../gdidc/gdidc-private.h"
#include "platform/gdi-engine.h"
#include "user-private.h"

namespace {

struct WindowTable {
  std::recursive_mutex lock;
  std::unordered_set<UsrWindow*> live;
  std::vector<HWND> topLevels;
};

WindowTable& local_Table() {
  static auto* table = new WindowTable;
  return *table;
}

void local_Destroy(void* pointer) {
  WindowTable& table = local_Table();
  std::lock_guard<std::recursive_mutex> guard(table.lock);
  auto* window = static_cast<UsrWindow*>(pointer);
  table.live.erase(window);
  delete window;
}

bool local_IsChild(const UsrWindow* window) { return (static_cast<DWORD>(window->style) & WS_CHILD) != 0; }

HWND local_ParentOf(const UsrWindow* window) {
  if (local_IsChild(window)) return window->parent;
  if ((static_cast<DWORD>(window->style) & WS_POPUP) != 0) return window->owner;
  return nullptr;
}

// The slot of index, or null for an index that names none.
LONG_PTR* local_NamedSlot(UsrWindow* window, int index) {
  switch (index) {
    case GWLP_WNDPROC:
      return &window->wndProc;
    case GWLP_ID:
      return &window->id;
    case GWLP_USERDATA:
      return &window->userData;
    default:
      return nullptr;
  }
}

// Reads the extra-byte slot of T at index into *previous and, with value,
// writes it. False with ERROR_INVALID_INDEX when the slot does not fit.
template <typename T>
bool local_ExtraSlot(UsrWindow* window, int index, const T* value, T* previous) {
  if (index < 0 || static_cast<size_t>(index) + sizeof(T) > window->extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return false;
  }
  std::memcpy(previous, window->extra.data() + index, sizeof(T));
  if (value != nullptr) std::memcpy(window->extra.data() + index, value, sizeof(T));
  return true;
}

// Largest surface side kept for a top-level window: bounds the memory a
// careless size could take.
constexpr LONG kMaxSurfaceSide = 8192;

// Links a new record into the table and the handle table. Lock held.
HWND local_Link(UsrWindow* window) {
  usr_EnsureQueue();
  WindowTable& table = local_Table();
  table.live.insert(window);
  HANDLE handle = plat_HandleAlloc(PLAT_HK_WINDOW, window, local_Destroy);
  if (handle == nullptr) {
    table.live.erase(window);
    delete window;
    return nullptr;
  }
  window->self = static_cast<HWND>(handle);
  if (local_IsChild(window)) {
    usr_Find(window->parent)->children.push_back(window->self);
  } else {
    table.topLevels.push_back(window->self);
  }
  if (window->cls != nullptr) ++window->cls->windows;
  return window->self;
}

// Takes a record out of its parent's list and the table. Lock held.
void local_Unlink(UsrWindow* window) {
  WindowTable& table = local_Table();
  std::vector<HWND>* siblings = &table.topLevels;
  if (local_IsChild(window)) {
    UsrWindow* parent = usr_Find(window->parent);
    siblings = parent != nullptr ? &parent->children : nullptr;
  }
  if (siblings != nullptr) siblings->erase(std::remove(siblings->begin(), siblings->end(), window->self), siblings->end());
  if (window->cls != nullptr) --window->cls->windows;
}

// Gives a top-level window a surface of its size (kept pixels where they
// overlap). Pixels not yet made stay unmade: they are made, all 0, when
// first drawn or read (usr_SurfaceBits), so a window never drawn (a tip
// window) costs no pixels.
void local_SizeSurface(UsrWindow* window) {
  if (local_IsChild(window)) return;
  const LONG width = std::clamp<LONG>(window->rect.right - window->rect.left, 0, kMaxSurfaceSide);
  const LONG height = std::clamp<LONG>(window->rect.bottom - window->rect.top, 0, kMaxSurfaceSide);
  if (width == window->surfaceWidth && height == window->surfaceHeight) return;
  if (window->surface.empty()) {
    window->surfaceWidth = width;
    window->surfaceHeight = height;
    return;
  }
  std::vector<BYTE> fresh(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  const LONG keepWidth = std::min(width, window->surfaceWidth);
  const LONG keepHeight = std::min(height, window->surfaceHeight);
  for (LONG y = 0; y < keepHeight; ++y) {
    std::memcpy(fresh.data() + static_cast<size_t>(y) * width * 4,
                window->surface.data() + static_cast<size_t>(y) * window->surfaceWidth * 4,
                static_cast<size_t>(keepWidth) * 4);
  }
  window->surface = std::move(fresh);
  window->surfaceWidth = width;
  window->surfaceHeight = height;
}

// Releases a record whose messages are done: state, timers, drawing, handle.
void local_Release(HWND handle) {
  void* state = nullptr;
  UsrStateFree stateFree = nullptr;
  bool published = false;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrWindow* window = usr_Find(handle);
    if (window == nullptr) return;
    published = window->published;
    local_Unlink(window);
    state = window->state;
    stateFree = window->stateFree;
    window->state = nullptr;
  }
  if (published) usr_UnpublishWindow(handle);
  usr_ForgetTimers(handle);
  ctl_ForgetBars(handle);
  gdc_ForgetWindow(handle);
  if (state != nullptr && stateFree != nullptr) stateFree(state);
  plat_HandleFree(handle, PLAT_HK_WINDOW);
}

std::vector<HWND> local_Children(HWND handle) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* window = usr_Find(handle);
  return window != nullptr ? window->children : std::vector<HWND>{};
}

std::vector<HWND> local_Owned(HWND handle) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  std::vector<HWND> owned;
  for (HWND top : local_Table().topLevels) {
    UsrWindow* other = usr_Find(top);
    if (other != nullptr && other->owner == handle && !other->destroying) owned.push_back(top);
  }
  return owned;
}

// WM_DESTROY to the window, then to its children (parents first, as the
// real system sends them).
void local_SendDestroy(HWND handle, bool messages) {
  if (messages) usr_CallProc(handle, WM_DESTROY, 0, 0);
  for (HWND child : local_Children(handle)) {
    {
      std::lock_guard<std::recursive_mutex> guard(usr_Lock());
      UsrWindow* record = usr_Find(child);
      if (record == nullptr || record->destroying) continue;
      record->destroying = true;
    }
    local_SendDestroy(child, messages);
  }
}

// WM_NCDESTROY children first, then the record goes.
void local_Free(HWND handle, bool messages) {
  for (HWND child : local_Children(handle)) local_Free(child, messages);
  if (messages) usr_CallProc(handle, WM_NCDESTROY, 0, 0);
  local_Release(handle);
}

void local_DestroyTree(HWND handle, bool messages) {
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrWindow* window = usr_Find(handle);
    if (window == nullptr || window->destroying) return;
    window->destroying = true;
  }
  usr_Journal(handle, "destroyed");
  for (HWND owned : local_Owned(handle)) local_DestroyTree(owned, messages);
  {
    // A window that goes leaves a hole its parent paints again.
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrWindow* window = usr_Find(handle);
    if (window != nullptr && local_IsChild(window) && (static_cast<DWORD>(window->style) & WS_VISIBLE) != 0) {
      RECT area = window->rect;
      usr_Invalidate(window->parent, &area, true, false);
    }
  }
  usr_ForgetFocus(handle);
  local_SendDestroy(handle, messages);
  local_Free(handle, messages);
}

}  // namespace

std::recursive_mutex& usr_Lock() { return local_Table().lock; }

// A window's record is deleted only by its handle's destroy routine, after
// the handle table let go of it and under the lock: what the handle table
// gives, with the lock held, is a record not yet deleted.
UsrWindow* usr_Find(HWND handle) {
  if (handle == nullptr) return nullptr;
  return static_cast<UsrWindow*>(plat_HandleGet(handle, PLAT_HK_WINDOW));
}

UsrWindow* usr_FindOrFail(HWND handle) {
  UsrWindow* window = usr_Find(handle);
  if (window == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

std::vector<HWND>& usr_TopLevels() { return local_Table().topLevels; }

bool usr_IsDesktop(HWND handle) { return handle != nullptr && handle == GetDesktopWindow(); }

UsrWindow* usr_Root(UsrWindow* window) {
  while (local_IsChild(window)) {
    UsrWindow* parent = usr_Find(window->parent);
    if (parent == nullptr) break;
    window = parent;
  }
  return window;
}

bool usr_Mirrored(const UsrWindow* window) { return (window->exStyle & WS_EX_LAYOUTRTL) != 0; }

RECT usr_Reflect(const RECT& rect, LONG width) { return RECT{width - rect.right, rect.top, width - rect.left, rect.bottom}; }

RECT usr_PlacedRect(const UsrWindow* window) {
  if (!local_IsChild(window)) return window->rect;
  const UsrWindow* parent = usr_Find(window->parent);
  if (parent == nullptr || !usr_Mirrored(parent)) return window->rect;
  return usr_Reflect(window->rect, std::max<LONG>(0, parent->rect.right - parent->rect.left));
}

void usr_MirrorTree(HWND handle) {
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    std::vector<HWND> pending{handle};
    while (!pending.empty()) {
      UsrWindow* window = usr_Find(pending.back());
      pending.pop_back();
      if (window == nullptr) continue;
      window->exStyle |= WS_EX_LAYOUTRTL;
      if ((window->exStyle & WS_EX_NOINHERITLAYOUT) == 0)
        pending.insert(pending.end(), window->children.begin(), window->children.end());
    }
  }
  usr_Invalidate(handle, nullptr, true, true);
}

RECT usr_ScreenRect(const UsrWindow* window) {
  RECT rect = usr_PlacedRect(window);
  const UsrWindow* at = window;
  while (local_IsChild(at)) {
    const UsrWindow* parent = usr_Find(at->parent);
    if (parent == nullptr) break;
    const RECT placed = usr_PlacedRect(parent);
    OffsetRect(&rect, placed.left, placed.top);
    at = parent;
  }
  return rect;
}

DWORD usr_WindowThread(HWND handle) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* window = usr_Find(handle);
  return window != nullptr ? window->thread : 0;
}

void usr_SetState(HWND handle, void* state, UsrStateFree free) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* window = usr_Find(handle);
  if (window == nullptr) {
    if (state != nullptr && free != nullptr) free(state);
    return;
  }
  window->state = state;
  window->stateFree = free;
}

void* usr_State(HWND handle) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* window = usr_Find(handle);
  return window != nullptr ? window->state : nullptr;
}

std::u16string usr_Text(HWND handle) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* window = usr_Find(handle);
  return window != nullptr ? window->text : std::u16string();
}

void usr_SetText(HWND handle, std::u16string_view text) {
  DWORD thread = 0;
  std::u16string className;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrWindow* window = usr_Find(handle);
    if (window == nullptr) return;
    window->text = std::u16string(text);
    if (!window->published) return;
    thread = window->thread;
    className = window->className;
  }
  // Other processes find the window by its new caption.
  usr_PublishWindow(handle, thread, className, text, true);
}

std::u16string usr_ClassNameOf(HWND handle) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* window = usr_Find(handle);
  return window != nullptr ? window->className : std::u16string();
}

DWORD usr_Style(HWND handle) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* window = usr_Find(handle);
  return window != nullptr ? static_cast<DWORD>(window->style) : 0;
}

DWORD usr_ExStyle(HWND handle) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* window = usr_Find(handle);
  return window != nullptr ? static_cast<DWORD>(window->exStyle) : 0;
}

void usr_SetStyleBits(HWND handle, DWORD set, DWORD clear) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* window = usr_Find(handle);
  if (window != nullptr) window->style = static_cast<LONG>((static_cast<DWORD>(window->style) & ~clear) | set);
}

SIZE usr_ClientSize(HWND handle) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* window = usr_Find(handle);
  if (window == nullptr) return SIZE{0, 0};
  // The scroll bars' strips are not the client's.
  return SIZE{std::max<LONG>(0, window->rect.right - window->rect.left - window->frame.left - window->frame.right),
              std::max<LONG>(0, window->rect.bottom - window->rect.top - window->frame.top - window->frame.bottom)};
}

std::u16string usr_Copy(LPCWSTR text) { return std::u16string(kern_WView(text)); }

std::u16string usr_Copy(LPCWSTR text, size_t max) {
  std::u16string out;
  for (size_t i = 0; text != nullptr && i < max && text[i] != 0; ++i) out.push_back(text[i]);
  return out;
}

int usr_CopyOut(std::u16string_view text, LPWSTR buffer, int count) {
  if (buffer == nullptr || count < 1) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(count) - 1);
  std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(n), buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

// plat_CreateTestWindow: a window record with the given parent and owner.
// Null with ERROR_INVALID_WINDOW_HANDLE for a parent or owner that is not a window.
PLATAPI HWND plat_CreateTestWindow(HWND parent, HWND owner, HINSTANCE instance, LPCWSTR className) {
  HWND desktop = GetDesktopWindow();
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  bool topLevel = parent == nullptr || parent == desktop;
  if (!topLevel && usr_Find(parent) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  UsrWindow* ownerRecord = nullptr;
  if (topLevel && owner != nullptr && owner != desktop) {
    ownerRecord = usr_Find(owner);
    if (ownerRecord == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  auto* window = new UsrWindow();
  window->instance = instance;
  window->className = usr_Copy(className);
  window->extra.assign(DLGWINDOWEXTRA, 0);
  window->thread = GetCurrentThreadId();
  if (topLevel) {
    window->owner = ownerRecord != nullptr ? usr_Root(ownerRecord)->self : nullptr;
    window->style = static_cast<LONG>(window->owner != nullptr ? WS_POPUP : WS_OVERLAPPED);
  } else {
    window->parent = parent;
    window->style = static_cast<LONG>(WS_CHILD);
  }
  return local_Link(window);
}

// CreateWindowExW: a window of a class, made by the calling thread.
// Null with the errors of the header when the class, parent or window refuses.
PLATAPI HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                             int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  HWND desktop = GetDesktopWindow();
  HWND created = nullptr;
  HWND ownerHandle = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrClass* cls = usr_FindClass(className, instance);
    if (cls == nullptr) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    UsrWindow* parentRecord = nullptr;
    if (parent != nullptr && parent != desktop && parent != HWND_MESSAGE) {
      parentRecord = usr_Find(parent);
      if (parentRecord == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
    }
    if (child && parentRecord == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    auto* window = new UsrWindow();
    window->instance = instance;
    window->cls = cls;
    window->className = cls->name;
    window->wndProc = reinterpret_cast<LONG_PTR>(cls->proc);
    window->extra.assign(std::max<size_t>(DLGWINDOWEXTRA, static_cast<size_t>(std::max(0, cls->wndExtra))), 0);
    window->thread = GetCurrentThreadId();
    window->text = usr_Copy(windowName);
    window->style = static_cast<LONG>(style & ~static_cast<DWORD>(WS_VISIBLE));
    window->exStyle = static_cast<LONG>(exStyle);
    if (child) {
      window->parent = parent;
      window->id = reinterpret_cast<LONG_PTR>(menu);
      // A child of a right-to-left window lays out right to left too.
      if ((parentRecord->exStyle & WS_EX_LAYOUTRTL) != 0 && (parentRecord->exStyle & WS_EX_NOINHERITLAYOUT) == 0)
        window->exStyle |= WS_EX_LAYOUTRTL;
    } else if (parentRecord != nullptr) {
      window->owner = usr_Root(parentRecord)->self;
      ownerHandle = window->owner;
    }
    if (!child && x == CW_USEDEFAULT) x = y = 0;
    if (!child && width == CW_USEDEFAULT) {
      width = 640;
      height = 480;
    }
    if (child && x == CW_USEDEFAULT) x = y = 0;
    if (child && width == CW_USEDEFAULT) width = height = 0;
    window->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    local_SizeSurface(window);
    if (!child) usr_TakeNextTemplate(&window->templateId, &window->templateLanguage);
    // Message-only windows are nobody else's to find.
    window->published = !child && parent != HWND_MESSAGE;
    created = local_Link(window);
    if (created == nullptr) return nullptr;
  }
  if ((style & WS_CHILD) == 0 && parent != HWND_MESSAGE)
    usr_PublishWindow(created, GetCurrentThreadId(), usr_ClassNameOf(created), usr_Text(created), false);
  CREATESTRUCTW create{};
  create.lpCreateParams = param;
  create.hInstance = instance;
  create.hMenu = menu;
  create.hwndParent = (style & WS_CHILD) != 0 ? parent : ownerHandle;
  create.cx = width;
  create.cy = height;
  create.x = x;
  create.y = y;
  create.style = static_cast<LONG>(style);
  create.lpszName = windowName;
  create.lpszClass = className;
  create.dwExStyle = exStyle;
  if (usr_CallProc(created, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == 0) {
    local_DestroyTree(created, false);
    SetLastError(ERROR_CANCELLED);
    return nullptr;
  }
  if (!IsWindow(created)) return nullptr;
  if (usr_CallProc(created, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(created);
    SetLastError(ERROR_CANCELLED);
    return nullptr;
  }
  if (!IsWindow(created)) return nullptr;
  SIZE size = usr_ClientSize(created);
  usr_CallProc(created, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.cx, size.cy));
  RECT rect{};
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    if (UsrWindow* window = usr_Find(created)) rect = window->rect;
  }
  usr_CallProc(created, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
  usr_Journal(created, "created");
  if ((style & WS_VISIBLE) != 0 && IsWindow(created)) ShowWindow(created, SW_SHOW);
  return IsWindow(created) ? created : nullptr;
}

// plat_WindowClassName: the class name of a window of the table.
// Null for anything else.
PLATAPI LPCWSTR plat_WindowClassName(HWND window) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_Find(window);
  return record != nullptr ? record->className.c_str() : nullptr;
}

// plat_WindowCount: the live windows of the table.
// The desktop is not counted.
PLATAPI DWORD plat_WindowCount(void) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  return static_cast<DWORD>(local_Table().live.size());
}

// DestroyWindow: destroys a window, its children and its owned windows.
// FALSE for the desktop (ERROR_ACCESS_DENIED) and for non-windows.
PLATAPI BOOL DestroyWindow(HWND window) {
  if (usr_IsDesktop(window)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    if (usr_Find(window) == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
  }
  local_DestroyTree(window, true);
  return TRUE;
}

// usr_DestroyThreadWindows: the windows of an ended thread go without messages.
void usr_DestroyThreadWindows(DWORD thread) {
  std::vector<HWND> doomed;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    for (HWND top : local_Table().topLevels) {
      UsrWindow* window = usr_Find(top);
      if (window != nullptr && window->thread == thread) doomed.push_back(top);
    }
  }
  for (HWND window : doomed) local_DestroyTree(window, false);
}

// IsWindow: whether window names a live window.
// FALSE for null and stale handles.
PLATAPI BOOL IsWindow(HWND window) {
  if (usr_IsDesktop(window)) return TRUE;
  if (usr_IsForeignWindow(window)) return usr_ForeignAlive(window, nullptr, nullptr) ? TRUE : FALSE;
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  return usr_Find(window) != nullptr ? TRUE : FALSE;
}

// GetParent: the parent of a child, the owner of a popup window.
// Null otherwise; ERROR_INVALID_WINDOW_HANDLE for non-windows.
PLATAPI HWND GetParent(HWND window) {
  if (usr_IsDesktop(window)) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_FindOrFail(window);
  if (record == nullptr) return nullptr;
  return local_ParentOf(record);
}

// GetAncestor: the parent, the root or the root owner of a window.
// Null for the desktop, an unknown flag or a non-window.
PLATAPI HWND GetAncestor(HWND window, UINT flags) {
  if (usr_IsDesktop(window)) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_FindOrFail(window);
  if (record == nullptr) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return local_IsChild(record) ? record->parent : GetDesktopWindow();
    case GA_ROOT:
      return usr_Root(record)->self;
    case GA_ROOTOWNER: {
      UsrWindow* root = usr_Root(record);
      // Owners are top-level windows and a new window cannot own an older
      // one, so the chain ends; the bound guards against a damaged table.
      for (size_t steps = 0; steps <= local_Table().live.size(); ++steps) {
        UsrWindow* next = usr_Find(local_ParentOf(root));
        if (next == nullptr) break;
        root = next;
      }
      return root->self;
    }
    default:
      return nullptr;
  }
}

// GetWindowLongPtrW: a named slot or extra-byte slot of a window.
// 0 with ERROR_INVALID_WINDOW_HANDLE or ERROR_INVALID_INDEX on failure.
PLATAPI LONG_PTR GetWindowLongPtrW(HWND window, int index) {
  if (usr_IsDesktop(window)) {
    if (index < 0 && index >= GWLP_USERDATA) return 0;
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_FindOrFail(window);
  if (record == nullptr) return 0;
  switch (index) {
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(record->instance);
    case GWL_STYLE:
      return record->style;
    case GWL_EXSTYLE:
      return record->exStyle;
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(local_IsChild(record) ? record->parent : record->owner);
    default:
      break;
  }
  if (LONG_PTR* slot = local_NamedSlot(record, index)) return *slot;
  LONG_PTR value = 0;
  return local_ExtraSlot<LONG_PTR>(record, index, nullptr, &value) ? value : 0;
}

// SetWindowLongPtrW: sets a slot of a window, returning its previous value.
// 0 with ERROR_INVALID_WINDOW_HANDLE or ERROR_INVALID_INDEX on failure.
PLATAPI LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  if (usr_IsDesktop(window)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_FindOrFail(window);
  if (record == nullptr) return 0;
  LONG_PTR previous = 0;
  switch (index) {
    case GWLP_HINSTANCE:
      previous = reinterpret_cast<LONG_PTR>(record->instance);
      record->instance = reinterpret_cast<HINSTANCE>(value);
      return previous;
    case GWL_STYLE:
      // The child and popup bits stay: they decide the parent chains.
      previous = record->style;
      record->style = static_cast<LONG>((static_cast<DWORD>(value) & ~(WS_CHILD | WS_POPUP)) |
                                        (static_cast<DWORD>(record->style) & (WS_CHILD | WS_POPUP)));
      return previous;
    case GWL_EXSTYLE:
      previous = record->exStyle;
      record->exStyle = static_cast<LONG>(value);
      // A new layout puts the children and the drawing elsewhere.
      if (((previous ^ record->exStyle) & WS_EX_LAYOUTRTL) != 0) usr_Invalidate(window, nullptr, true, true);
      return previous;
    default:
      break;
  }
  if (LONG_PTR* slot = local_NamedSlot(record, index)) {
    previous = *slot;
    *slot = value;
    return previous;
  }
  return local_ExtraSlot(record, index, &value, &previous) ? previous : 0;
}

// GetWindowLongW: the 32-bit form of GetWindowLongPtrW (extra-byte slots of
// 4 bytes). Same failures.
PLATAPI LONG GetWindowLongW(HWND window, int index) {
  if (index >= 0) {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrWindow* record = usr_FindOrFail(window);
    if (record == nullptr) return 0;
    LONG value = 0;
    return local_ExtraSlot<LONG>(record, index, nullptr, &value) ? value : 0;
  }
  return static_cast<LONG>(GetWindowLongPtrW(window, index));
}

// SetWindowLongW: the 32-bit form of SetWindowLongPtrW.
// Same failures.
PLATAPI LONG SetWindowLongW(HWND window, int index, LONG value) {
  if (index >= 0) {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrWindow* record = usr_FindOrFail(window);
    if (record == nullptr) return 0;
    LONG previous = 0;
    return local_ExtraSlot(record, index, &value, &previous) ? previous : 0;
  }
  return static_cast<LONG>(SetWindowLongPtrW(window, index, value));
}

// usr_ResizeSurface: a top-level window's surface follows its rectangle.
void usr_ResizeSurface(UsrWindow* window) { local_SizeSurface(window); }

// usr_SurfaceBits: a top-level window's pixels, made all 0 at their first use.
BYTE* usr_SurfaceBits(UsrWindow* root) {
  if (root->surface.empty()) {
    const size_t bytes = static_cast<size_t>(root->surfaceWidth) * static_cast<size_t>(root->surfaceHeight) * 4;
    if (bytes == 0) return nullptr;
    root->surface.assign(bytes, 0);
  }
  return root->surface.data();
}
