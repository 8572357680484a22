// Context help of the pages. The help file's extension decides the viewer;
// a control is found among the page's help pairs by its window. The HTML
// Help viewer runs on a worker thread of its own that the sheet waits for
// a bounded time.
#include "sheet-help.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>

#include "sheet-host.h"

namespace {

enum class HelpKind { none, html, winhelp };

constexpr char kViewerKey[] = "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32";
constexpr WCHAR kViewerFile[] = u"hhctrl.ocx";
constexpr WORD kViewerOrdinal = 15;
constexpr DWORD kViewerPathBytes = 260;

using HtmlHelpProc = HWND(WINAPI*)(HWND owner, LPCWSTR path, UINT command, DWORD_PTR data);

// The viewer binding of the module: made by the first call that needs it;
// a failure stays.
struct HelpBinding {
  std::mutex lock;
  bool tried = false;
  bool failed = false;
  HtmlHelpProc proc = nullptr;
};

HelpBinding& local_Binding() {
  static HelpBinding binding;
  return binding;
}

HelpKind local_KindOf(const WCHAR* path) {
  if (!path) return HelpKind::none;
  std::u16string_view text(path);
  size_t dot = text.rfind(u'.');
  if (dot == std::u16string_view::npos) return HelpKind::none;
  std::u16string_view extension = text.substr(dot);
  if (extension == u".chm") return HelpKind::html;
  if (extension == u".hlp") return HelpKind::winhelp;
  return HelpKind::none;
}

// The control under the pointer: transparent children are found by the
// second search, which skips only hidden ones.
HWND local_ControlAt(HWND page, LPARAM lParam) {
  POINT point{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  ScreenToClient(page, &point);
  HWND found = ChildWindowFromPointEx(page, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
  if (!found || found == page) found = ChildWindowFromPointEx(page, point, CWP_SKIPINVISIBLE);
  return found;
}

const HelpPair* local_FindPair(HWND page, const HelpPair* pairs, HWND control) {
  for (const HelpPair* pair = pairs; pair && pair->controlId != 0; ++pair) {
    if (control && GetDlgItem(page, pair->controlId) == control) return pair;
  }
  return nullptr;
}

// The viewer named by the class registration, else the one of the system.
HMODULE local_LoadViewer() {
  HKEY key = nullptr;
  char path[kViewerPathBytes + 1] = {};
  DWORD bytes = kViewerPathBytes;
  DWORD type = 0;
  HMODULE module = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kViewerKey, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
    if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &bytes) == ERROR_SUCCESS &&
        path[0])
      module = LoadLibraryA(path);
    RegCloseKey(key);
  }
  return module ? module : LoadLibraryW(kViewerFile);
}

// The record a help call shares with its worker; the last of the two frees
// it.
struct HelpCall {
  std::atomic<int> users{2};
  HWND owner = nullptr;
  WCHAR* path = nullptr;
  UINT command = 0;
  DWORD_PTR data = 0;
  LONG_PTR result = 0;
};

void local_Release(HelpCall* call) {
  if (--call->users > 0) return;
  if (call->path) GlobalFree(call->path);
  delete call;
}

DWORD WINAPI local_Worker(LPVOID parameter) {
  // The worker holds the module that runs it, so that it may outlive the
  // sheet's wait and the host's release of the module.
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&local_Worker), &self);
  auto* call = static_cast<HelpCall*>(parameter);
  CoInitialize(nullptr);
  call->result = ui_HtmlHelp(call->owner, call->path, call->command, call->data);
  CoUninitialize();
  local_Release(call);
  if (self) FreeLibraryAndExitThread(self, 0);
  return 0;
}

}  // namespace

// ui_HtmlHelp: see the header.
LONG_PTR ui_HtmlHelp(HWND owner, const WCHAR* path, UINT command, DWORD_PTR data) {
  HelpBinding& binding = local_Binding();
  HtmlHelpProc proc = nullptr;
  {
    std::lock_guard<std::mutex> guard(binding.lock);
    if (!binding.tried) {
      binding.tried = true;
      HMODULE viewer = local_LoadViewer();
      binding.proc = viewer ? reinterpret_cast<HtmlHelpProc>(reinterpret_cast<void (*)()>(
                                  GetProcAddress(viewer, MAKEINTRESOURCEA(kViewerOrdinal))))
                            : nullptr;
      binding.failed = binding.proc == nullptr;
    }
    if (binding.failed) return 0;
    proc = binding.proc;
  }
  return reinterpret_cast<LONG_PTR>(proc(owner, path, command, data));
}

void ui_ResetHelpBinding(void) {
  HelpBinding& binding = local_Binding();
  std::lock_guard<std::mutex> guard(binding.lock);
  binding.tried = false;
  binding.failed = false;
  binding.proc = nullptr;
}

// ui_RunHelpThread: see the header.
LONG_PTR ui_RunHelpThread(HWND owner, const WCHAR* path, UINT command, DWORD_PTR data) {
  auto* call = new (std::nothrow) HelpCall;
  if (!call) return 0;
  call->owner = owner;
  call->command = command;
  call->data = data;
  if (path) {
    size_t bytes = (std::char_traits<WCHAR>::length(path) + 1) * sizeof(WCHAR);
    call->path = static_cast<WCHAR*>(GlobalAlloc(GPTR, bytes));
    if (call->path) memcpy(call->path, path, bytes);
  }
  HANDLE thread = (!path || call->path) ? CreateThread(nullptr, 0, local_Worker, call, 0, nullptr) : nullptr;
  if (!thread) {
    if (call->path) GlobalFree(call->path);
    delete call;
    return 0;
  }
  LONG_PTR result = 0;
  if (WaitForSingleObject(thread, UI_HELP_WAIT_MS) == WAIT_OBJECT_0) result = call->result;
  CloseHandle(thread);
  local_Release(call);
  return result;
}

// ui_LoadHelpFilePath: the driver's help file (level 3 driver information)
// into the UiState. 1, 0 when it cannot be read.
BOOL ui_LoadHelpFilePath(UiState* state) {
  if (!state) return FALSE;
  DWORD needed = 0;
  GetPrinterDriverW(state->printer, nullptr, 3, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_3W)) return FALSE;
  auto* buffer = static_cast<BYTE*>(GlobalAlloc(GPTR, needed));
  if (!buffer) return FALSE;
  BOOL ok = GetPrinterDriverW(state->printer, nullptr, 3, buffer, needed, &needed);
  if (ok) {
    DRIVER_INFO_3W info{};
    memcpy(&info, buffer, sizeof info);
    state->helpPath[0] = 0;
    std::u16string_view help(info.pHelpFile ? info.pHelpFile : u"");
    size_t n = help.size() < static_cast<size_t>(UI_HELP_PATH_CHARS - 1) ? help.size() : UI_HELP_PATH_CHARS - 1;
    help.copy(state->helpPath, n);
    state->helpPath[n] = 0;
  }
  GlobalFree(buffer);
  return ok;
}

// ui_ShowHelp: see the header.
LONG ui_ShowHelp(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex) {
  const ControlList* list = window && pageIndex != UI_NO_PAGE ? ui_GetPageControlList(window, pageIndex) : nullptr;
  if (!list) return 1;
  const WCHAR* path = ui_GetHelpFilePath(ui_GetUiState(window));
  HelpKind kind = local_KindOf(path);
  if (kind == HelpKind::none) return 1;
  HWND owner = window;
  UINT command = 0;
  ULONG_PTR data = 0;
  if (message == WM_NOTIFY) {
    command = HELP_CONTEXT;
    data = static_cast<ULONG_PTR>(list->helpId);
  } else {
    HWND control = nullptr;
    if (message == WM_HELP) {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      control = info ? static_cast<HWND>(info->hItemHandle) : nullptr;
      owner = control;
      command = HELP_WM_HELP;
    } else {
      control = local_ControlAt(window, lParam);
      owner = reinterpret_cast<HWND>(wParam);
      command = HELP_CONTEXTMENU;
    }
    const HelpPair* pair = local_FindPair(window, list->helpPairs, control);
    if (!pair) return 1;
    // The viewer takes the pair's topic; WinHelp the whole pairs list.
    data = kind == HelpKind::html ? static_cast<ULONG_PTR>(pair->helpId) : reinterpret_cast<ULONG_PTR>(list->helpPairs);
  }
  if (data == 0) return 1;
  if (kind == HelpKind::winhelp) {
    WinHelpW(owner, path, command, data);
  } else {
    ui_RunHelpThread(nullptr, path, UI_HH_HELP_CONTEXT, data);
  }
  return 1;
}
