// Focus, activation, capture and the key state, per thread.
#include <array>
#include <unordered_map>

#include "user-private.h"

namespace {

// One record per thread. The setters below create it on first use, while the getters only look it
// up, so asking for the focus never adds an entry. A stored handle may outlive its window, so
// readers check it with usr_Find before handing it out.
struct ThreadUi {
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
};

// Under usr_Lock().
std::unordered_map<DWORD, ThreadUi>& local_Ui() {
  // Allocated once and never freed, so it stays usable during process shutdown. References into
  // the map survive later insertions.
  static auto* ui = new std::unordered_map<DWORD, ThreadUi>;
  return *ui;
}

// One for all threads, unlike the fields of ThreadUi.
HWND g_foreground = nullptr;  // under usr_Lock()
// Filled when WM_KEYDOWN or WM_KEYUP is removed from the queue, not when it is posted, so it
// matches the messages the thread has already retrieved.
thread_local std::array<bool, 256> t_keys{};
// A count rather than a flag, because WM_ACTIVATE handlers can call SetFocus again before the
// outer call has finished.
thread_local int t_activatingForFocus = 0;

bool local_InTree(HWND root, HWND window) { return window != nullptr && (window == root || IsChild(root, window)); }

// Whether window or one of its parents is disabled. Lock held.
bool local_Disabled(UsrWindow* window) {
  // The walk climbs only through WS_CHILD windows. An edit in a disabled dialog counts as
  // disabled, but a window without WS_CHILD ends the walk whatever the state of its parent.
  for (UsrWindow* at = window; at != nullptr;) {
    if ((static_cast<DWORD>(at->style) & WS_DISABLED) != 0) return true;
    if ((static_cast<DWORD>(at->style) & WS_CHILD) == 0) return false;
    at = usr_Find(at->parent);
  }
  return false;
}

}  // namespace

// Clears the slots of the window's own thread, whichever thread calls, and sends no messages. It
// needs the record and the parent links still in place: without the record it returns early, and
// focus or capture on a descendant is found through IsChild.
void usr_ForgetFocus(HWND window) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_Find(window);
  if (record == nullptr) return;
  auto found = local_Ui().find(record->thread);
  if (found == local_Ui().end()) return;
  ThreadUi& ui = found->second;
  if (local_InTree(window, ui.focus)) ui.focus = nullptr;
  if (local_InTree(window, ui.capture)) ui.capture = nullptr;
  if (ui.active == window) ui.active = nullptr;
  if (g_foreground == window) g_foreground = nullptr;
}

void usr_SetKeyDown(int key, bool down) {
  if (key >= 0 && key < 256) t_keys[static_cast<size_t>(key)] = down;
}

// SetActiveWindow: makes a top-level window of this thread active.
// Returns the window active before; null for another thread's window.
PLATAPI HWND SetActiveWindow(HWND window) {
  HWND previous = nullptr;
  {
    // The lock covers only the state change. The messages go out after it is released, so window
    // procedures do not run under it.
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    ThreadUi& ui = local_Ui()[GetCurrentThreadId()];
    previous = ui.active != nullptr && usr_Find(ui.active) != nullptr ? ui.active : nullptr;
    if (window != nullptr) {
      UsrWindow* record = usr_Find(window);
      if (record == nullptr || record->thread != GetCurrentThreadId()) return nullptr;
      // A child stands for its top-level window, so the active slot holds roots only.
      window = usr_Root(record)->self;
    }
    if (previous == window) return previous;
    ui.active = window;
    if (window != nullptr) g_foreground = window;
  }
  // The new state is already stored, so a handler that calls GetActiveWindow sees the new window.
  // The old window hears first.
  if (previous != nullptr) SendMessageW(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
  if (window != nullptr) SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
  return previous;
}

bool usr_ActivatingForFocus() { return t_activatingForFocus > 0; }

// GetActiveWindow: the calling thread's active window.
// A print process has none: null.
PLATAPI HWND GetActiveWindow(void) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  auto found = local_Ui().find(GetCurrentThreadId());
  if (found == local_Ui().end() || usr_Find(found->second.active) == nullptr) return nullptr;
  return found->second.active;
}

PLATAPI HWND GetForegroundWindow(void) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  return usr_Find(g_foreground) != nullptr ? g_foreground : nullptr;
}

PLATAPI BOOL SetForegroundWindow(HWND window) {
  if (!IsWindow(window)) return FALSE;
  if (usr_WindowThread(window) == GetCurrentThreadId()) {
    SetActiveWindow(window);
  } else {
    // Only the foreground handle changes here: the other thread's active window stays as it was
    // and no WM_ACTIVATE is sent.
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    g_foreground = window;
  }
  return TRUE;
}

// SetFocus: moves the focus, then WM_KILLFOCUS and WM_SETFOCUS.
// Returns the window that had it; null (focus unchanged) for a refused window.
PLATAPI HWND SetFocus(HWND window) {
  HWND previous = nullptr;
  HWND root = nullptr;
  bool activate = false;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    ThreadUi& ui = local_Ui()[GetCurrentThreadId()];
    previous = usr_Find(ui.focus) != nullptr ? ui.focus : nullptr;
    if (window != nullptr) {
      UsrWindow* record = usr_Find(window);
      if (record == nullptr || record->thread != GetCurrentThreadId() || local_Disabled(record)) {
        SetLastError(record == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_ACCESS_DENIED);
        return nullptr;
      }
      root = usr_Root(record)->self;
      activate = ui.active != root;
    }
    if (previous == window) return previous;
  }
  if (activate) {
    // Keeps DefWindowProcW from focusing the root during WM_ACTIVATE. Without it, focusing a child
    // of an inactive dialog would first send the dialog its own WM_SETFOCUS.
    ++t_activatingForFocus;
    SetActiveWindow(root);
    --t_activatingForFocus;
  }
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    // Stored before WM_KILLFOCUS, so GetFocus inside that handler already gives the new window.
    local_Ui()[GetCurrentThreadId()].focus = window;
  }
  // Activation handlers may have destroyed the old window by now.
  if (previous != nullptr && IsWindow(previous)) {
    SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  }
  // A handler of WM_KILLFOCUS may have moved the focus on; then the window
  // set here hears nothing.
  if (window != nullptr && GetFocus() == window) {
    SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  }
  return previous;
}

// GetFocus: the calling thread's focus window.
// Null when it has none.
PLATAPI HWND GetFocus(void) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  auto found = local_Ui().find(GetCurrentThreadId());
  if (found == local_Ui().end() || usr_Find(found->second.focus) == nullptr) return nullptr;
  return found->second.focus;
}

PLATAPI HWND SetCapture(HWND window) {
  HWND previous = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    ThreadUi& ui = local_Ui()[GetCurrentThreadId()];
    previous = usr_Find(ui.capture) != nullptr ? ui.capture : nullptr;
    // Null or a handle that is not a window leaves the thread without capture.
    ui.capture = usr_Find(window) != nullptr ? window : nullptr;
  }
  if (previous != nullptr && previous != window) {
    SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  }
  return previous;
}

PLATAPI BOOL ReleaseCapture(void) {
  HWND previous = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    ThreadUi& ui = local_Ui()[GetCurrentThreadId()];
    previous = usr_Find(ui.capture) != nullptr ? ui.capture : nullptr;
    // Cleared before the message, so GetCapture in the WM_CAPTURECHANGED handler gives null.
    ui.capture = nullptr;
  }
  if (previous != nullptr) SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

PLATAPI HWND GetCapture(void) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  auto found = local_Ui().find(GetCurrentThreadId());
  if (found == local_Ui().end() || usr_Find(found->second.capture) == nullptr) return nullptr;
  return found->second.capture;
}

// GetKeyState: bit 15 for a key that is down on this thread.
PLATAPI SHORT GetKeyState(int key) {
  if (key < 0 || key >= 256) return 0;
  // As a SHORT, 0x8000 is -32768, so both a sign test and a mask with 0x8000 detect a held key.
  // The toggle bit is not reported.
  return t_keys[static_cast<size_t>(key)] ? static_cast<SHORT>(0x8000) : 0;
}

// Reads the same per-thread state, so it too changes only as key messages are retrieved.
PLATAPI SHORT GetAsyncKeyState(int key) { return GetKeyState(key); }
