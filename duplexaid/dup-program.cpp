// The program: one instance per logon session. The first start owns the
// main window and the watchers; a later one finds its window, posts it the
// atom of its argument text and ends.
#include <vector>

#include "dup.h"

DupProcess g_dup;

namespace {

// Looks for the running instance's window this often, 100 ms apart.
constexpr int kWindowLooks = 10;
constexpr DWORD kLookPauseMs = 100;
// An atom holds at most 255 characters; its text is read into this many.
constexpr int kAtomTextChars = 512;

// Hands the argument text to the running instance; false when its window
// was not found in time.
bool local_HandOver(ATOM atom) {
  for (int look = 0; look < kWindowLooks; ++look) {
    HWND running = FindWindowW(DUP_CLASS_NAME, DUP_WINDOW_TITLE);
    if (running) {
      PostMessageW(running, WM_DUP_COMMANDLINE, atom, 0);
      return true;
    }
    Sleep(kLookPauseMs);
  }
  return false;
}

// The text an atom carries (atom 0, or one that cannot be read: empty); the
// atom is deleted.
std::u16string local_TakeAtom(ATOM atom) {
  if (atom == 0) return {};
  WCHAR text[kAtomTextChars] = {};
  const UINT length = GlobalGetAtomNameW(atom, text, kAtomTextChars);
  GlobalDeleteAtom(atom);
  return std::u16string(text, length);
}

bool local_ListEmpty() {
  dup_Lock();
  const bool empty = g_dup.printers == nullptr;
  dup_Unlock();
  return empty;
}

// WM_DUP_COMMANDLINE.
void local_CommandLine(ATOM atom) {
  KillTimer(g_dup.mainWindow, DUP_EXIT_TIMER);
  const std::u16string text = local_TakeAtom(atom);
  if (text.empty()) {
    if (local_ListEmpty()) dup_StartExitTimer();
    return;
  }
  std::u16string printer;
  DupJobNode* job = dup_JobCreate(dup_ParseCommandLine(text), &printer);
  if (!job) {
    // A line without an ID is dropped.
    if (local_ListEmpty()) dup_StartExitTimer();
    return;
  }
  dup_Admit(job, printer);
}

// WM_CLOSE, WM_ENDSESSION, WM_TIMER: watchers end first; with none the
// program ends.
void local_Quit(HWND window) {
  KillTimer(window, DUP_EXIT_TIMER);
  if (!local_ListEmpty()) {
    // Never reset: watchers started later end at once too.
    SetEvent(g_dup.quitEvent);
  } else {
    DestroyWindow(window);
  }
}

// Offers a message to the printer guides in list order; true when one
// took it. Only this thread changes the list and makes or ends windows, so
// the guides seen under the lock are still the same windows here.
bool local_OfferToGuides(MSG* msg) {
  std::vector<HWND> guides;
  dup_Lock();
  for (DupPrinterEntry* entry = g_dup.printers; entry; entry = entry->next)
    if (entry->printerGuide) guides.push_back(entry->printerGuide);
  dup_Unlock();
  for (HWND guide : guides)
    if (IsWindow(guide) && IsDialogMessageW(guide, msg)) return true;
  return false;
}

void local_CloseHandles() {
  for (HANDLE* handle : {&g_dup.mutex, &g_dup.listLock, &g_dup.quitEvent}) {
    if (*handle) CloseHandle(*handle);
    *handle = nullptr;
  }
}

}  // namespace

void dup_Lock() { WaitForSingleObject(g_dup.listLock, INFINITE); }

void dup_Unlock() { ReleaseMutex(g_dup.listLock); }

void dup_StartExitTimer() { SetTimer(g_dup.mainWindow, DUP_EXIT_TIMER, DUP_EXIT_DELAY_MS, nullptr); }

LRESULT CALLBACK dup_MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      g_dup.mainWindow = window;
      PostMessageW(window, WM_DUP_COMMANDLINE, g_dup.atom, 0);
      return 0;
    case WM_DUP_COMMANDLINE:
      // Only the hand-over form: a guide's close request sent here by a
      // stale handle carries its owner.
      if (lParam == 0) local_CommandLine(static_cast<ATOM>(LOWORD(wParam)));
      return 0;
    case WM_DUP_THREADDONE:
      dup_RemoveEntry(reinterpret_cast<DupPrinterEntry*>(lParam));
      return 0;
    case WM_DUP_PRINTERGUIDE:
      dup_ShowPrinterGuide(reinterpret_cast<DupPrinterEntry*>(lParam));
      return 0;
    case WM_DUP_JOBGUIDE:
      dup_ShowJobGuide(reinterpret_cast<DupJobNode*>(lParam));
      return 0;
    case WM_CLOSE:
    case WM_ENDSESSION:
    case WM_TIMER:
      local_Quit(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

int dup_Main(HINSTANCE instance, std::u16string_view argumentText) {
  if (argumentText.empty()) return 0;
  // More than 255 characters give atom 0: the line is lost on the way.
  const std::u16string text(argumentText);
  const ATOM atom = GlobalAddAtomW(text.c_str());

  DupObjectAttributes attributes;
  const bool described = dup_MakeObjectAttributes(&attributes);
  HANDLE mutex = CreateMutexW(described ? &attributes.attributes : nullptr, FALSE, DUP_MUTEX_NAME);
  const DWORD mutexError = GetLastError();
  if (described) dup_FreeObjectAttributes(&attributes);
  if (!mutex) {
    if (atom) GlobalDeleteAtom(atom);
    return 0;
  }
  if (mutexError == ERROR_ALREADY_EXISTS) {
    // Another instance runs: it gets the line, or nobody does.
    if (!local_HandOver(atom) && atom) GlobalDeleteAtom(atom);
    CloseHandle(mutex);
    return 0;
  }

  // The running instance.
  g_dup = DupProcess{};
  g_dup.instance = instance;
  g_dup.atom = atom;
  g_dup.mutex = mutex;
  InitCommonControls();
  g_dup.listLock = CreateMutexW(nullptr, FALSE, nullptr);
  g_dup.quitEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = dup_MainWindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = DUP_CLASS_NAME;
  const bool registered = g_dup.listLock && g_dup.quitEvent && RegisterClassW(&wc) != 0;
  HWND window = registered ? CreateWindowExW(0, DUP_CLASS_NAME, DUP_WINDOW_TITLE,
                                             WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance,
                                             nullptr)
                           : nullptr;
  if (!window) {
    if (g_dup.atom) GlobalDeleteAtom(g_dup.atom);
    if (registered) UnregisterClassW(DUP_CLASS_NAME, instance);
    local_CloseHandles();
    return 0;
  }
  ShowWindow(window, SW_HIDE);
  UpdateWindow(window);

  MSG msg;
  int result = 0;
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      result = got == 0 ? static_cast<int>(msg.wParam) : 0;
      break;
    }
    // The per-job guides of event-watched printers are not offered messages.
    if (local_OfferToGuides(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }

  if (g_dup.headingFont) DeleteObject(g_dup.headingFont);
  g_dup.headingFont = nullptr;
  UnregisterClassW(DUP_CLASS_NAME, instance);
  local_CloseHandles();
  g_dup.mainWindow = nullptr;
  return result;
}
