// The window table: records, their parent and owner chains, and their slots.
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/gdi-engine.h"
#include "platform/user.h"

namespace {

struct UserWindow {
  HWND self = nullptr;
  HWND parent = nullptr;  // null for a top-level window: its parent is the desktop
  HWND owner = nullptr;   // top-level windows only
  HINSTANCE instance = nullptr;
  std::u16string className;
  LONG_PTR wndProc = 0;
  LONG_PTR id = 0;
  LONG style = 0;
  LONG exStyle = 0;
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;
};

struct WindowTable {
  std::recursive_mutex lock;
  std::unordered_set<UserWindow*> live;
};

WindowTable& local_Table() {
  static auto* table = new WindowTable;
  return *table;
}

void local_Destroy(void* pointer) {
  WindowTable& table = local_Table();
  std::lock_guard<std::recursive_mutex> guard(table.lock);
  auto* window = static_cast<UserWindow*>(pointer);
  table.live.erase(window);
  delete window;
}

// The record of a live window, or null. Call with the lock held.
UserWindow* local_Find(HWND handle) {
  if (handle == nullptr) return nullptr;
  auto* window = static_cast<UserWindow*>(plat_HandleGet(handle, PLAT_HK_WINDOW));
  if (window == nullptr || local_Table().live.count(window) == 0) return nullptr;
  return window;
}

bool local_IsDesktop(HWND handle) { return handle != nullptr && handle == GetDesktopWindow(); }

bool local_IsChild(const UserWindow* window) { return (static_cast<DWORD>(window->style) & WS_CHILD) != 0; }

// The top-level window above window (itself when it is top-level).
UserWindow* local_Root(UserWindow* window) {
  while (local_IsChild(window)) {
    UserWindow* parent = local_Find(window->parent);
    if (parent == nullptr) break;
    window = parent;
  }
  return window;
}

HWND local_ParentOf(const UserWindow* window) {
  if (local_IsChild(window)) return window->parent;
  if ((static_cast<DWORD>(window->style) & WS_POPUP) != 0) return window->owner;
  return nullptr;
}

// Destroys the children and owned windows of handle, then handle itself.
void local_DestroyTree(HWND handle) {
  WindowTable& table = local_Table();
  std::vector<HWND> dependents;
  for (const UserWindow* other : table.live) {
    if (other->self != handle && (other->parent == handle || other->owner == handle)) {
      dependents.push_back(other->self);
    }
  }
  for (HWND dependent : dependents) {
    if (local_Find(dependent) != nullptr) local_DestroyTree(dependent);
  }
  plat_HandleFree(handle, PLAT_HK_WINDOW);
}

// The slot of index, or null for an index that names none.
LONG_PTR* local_NamedSlot(UserWindow* window, int index) {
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

bool local_ExtraFits(const UserWindow* window, int index) {
  return index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= window->extra.size();
}

}  // namespace

// plat_CreateTestWindow: a window record with the given parent and owner.
// Null with ERROR_INVALID_WINDOW_HANDLE for a parent or owner that is not a window.
PLATAPI HWND plat_CreateTestWindow(HWND parent, HWND owner, HINSTANCE instance, LPCWSTR className) {
  HWND desktop = GetDesktopWindow();
  WindowTable& table = local_Table();
  std::lock_guard<std::recursive_mutex> guard(table.lock);
  bool topLevel = parent == nullptr || parent == desktop;
  if (!topLevel && local_Find(parent) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  UserWindow* ownerRecord = nullptr;
  if (topLevel && owner != nullptr && owner != desktop) {
    ownerRecord = local_Find(owner);
    if (ownerRecord == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  auto* window = new UserWindow();
  window->instance = instance;
  if (className != nullptr) {
    for (const WCHAR* p = className; *p; ++p) window->className.push_back(*p);
  }
  window->extra.assign(DLGWINDOWEXTRA, 0);
  if (topLevel) {
    window->owner = ownerRecord != nullptr ? local_Root(ownerRecord)->self : nullptr;
    window->style = static_cast<LONG>(window->owner != nullptr ? WS_POPUP : WS_OVERLAPPED);
  } else {
    window->parent = parent;
    window->style = static_cast<LONG>(WS_CHILD);
  }
  table.live.insert(window);
  HANDLE handle = plat_HandleAlloc(PLAT_HK_WINDOW, window, local_Destroy);
  if (handle == nullptr) {
    table.live.erase(window);
    delete window;
    return nullptr;
  }
  window->self = static_cast<HWND>(handle);
  return window->self;
}

// plat_WindowClassName: the class name of a window of the table.
// Null for anything else.
PLATAPI LPCWSTR plat_WindowClassName(HWND window) {
  std::lock_guard<std::recursive_mutex> guard(local_Table().lock);
  UserWindow* record = local_Find(window);
  return record != nullptr ? record->className.c_str() : nullptr;
}

// plat_WindowCount: the live windows of the table.
// The desktop is not counted.
PLATAPI DWORD plat_WindowCount(void) {
  std::lock_guard<std::recursive_mutex> guard(local_Table().lock);
  return static_cast<DWORD>(local_Table().live.size());
}

// DestroyWindow: destroys a window, its children and its owned windows.
// FALSE for the desktop (ERROR_ACCESS_DENIED) and for non-windows.
PLATAPI BOOL DestroyWindow(HWND window) {
  if (local_IsDesktop(window)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::lock_guard<std::recursive_mutex> guard(local_Table().lock);
  if (local_Find(window) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  local_DestroyTree(window);
  return TRUE;
}

// IsWindow: whether window names a live window.
// FALSE for null and stale handles.
PLATAPI BOOL IsWindow(HWND window) {
  if (local_IsDesktop(window)) return TRUE;
  std::lock_guard<std::recursive_mutex> guard(local_Table().lock);
  return local_Find(window) != nullptr ? TRUE : FALSE;
}

// GetParent: the parent of a child, the owner of a popup window.
// Null otherwise; ERROR_INVALID_WINDOW_HANDLE for non-windows.
PLATAPI HWND GetParent(HWND window) {
  if (local_IsDesktop(window)) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(local_Table().lock);
  UserWindow* record = local_Find(window);
  if (record == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return local_ParentOf(record);
}

// GetAncestor: the parent, the root or the root owner of a window.
// Null for the desktop, an unknown flag or a non-window.
PLATAPI HWND GetAncestor(HWND window, UINT flags) {
  if (local_IsDesktop(window)) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(local_Table().lock);
  UserWindow* record = local_Find(window);
  if (record == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  switch (flags) {
    case GA_PARENT:
      return local_IsChild(record) ? record->parent : GetDesktopWindow();
    case GA_ROOT:
      return local_Root(record)->self;
    case GA_ROOTOWNER: {
      UserWindow* root = local_Root(record);
      // Owners are top-level windows and a new window cannot own an older
      // one, so the chain ends; the bound guards against a damaged table.
      for (size_t steps = 0; steps <= local_Table().live.size(); ++steps) {
        UserWindow* next = local_Find(local_ParentOf(root));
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
  if (local_IsDesktop(window)) {
    if (index < 0 && index >= GWLP_USERDATA) return 0;
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> guard(local_Table().lock);
  UserWindow* record = local_Find(window);
  if (record == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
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
  if (!local_ExtraFits(record, index)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  LONG_PTR value = 0;
  std::memcpy(&value, record->extra.data() + index, sizeof(value));
  return value;
}

// SetWindowLongPtrW: sets a slot of a window, returning its previous value.
// 0 with ERROR_INVALID_WINDOW_HANDLE or ERROR_INVALID_INDEX on failure.
PLATAPI LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  if (local_IsDesktop(window)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> guard(local_Table().lock);
  UserWindow* record = local_Find(window);
  if (record == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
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
      return previous;
    default:
      break;
  }
  if (LONG_PTR* slot = local_NamedSlot(record, index)) {
    previous = *slot;
    *slot = value;
    return previous;
  }
  if (!local_ExtraFits(record, index)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  std::memcpy(&previous, record->extra.data() + index, sizeof(previous));
  std::memcpy(record->extra.data() + index, &value, sizeof(value));
  return previous;
}

PLATAPI HWND GetActiveWindow(void) { return nullptr; }
