// Messages: synchronous sends (across threads too), a posted queue per
// thread, WM_QUIT, timers, and the retrieval that feeds every loop.
//
// One mutex guards every queue; each queue has its own condition variable,
// which is signalled for a sent or posted message, a reply to one of its own
// sends, an invalidated window and the end of a thread it waits for. The
// window lock may be held when the queue lock is taken, never the reverse.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <unordered_map>

#include "user-private.h"

namespace {

struct UsrQueue;

struct SentMessage {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<UsrQueue> sender;
};

struct Timer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  DWORD start = 0;
};

struct UsrQueue {
  DWORD thread = 0;
  bool alive = true;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  uint64_t wakes = 0;  // bumped for every event that is not in the lists
  std::condition_variable changed;
};

struct QueueTable {
  std::mutex lock;
  std::unordered_map<DWORD, std::shared_ptr<UsrQueue>> queues;
  UINT_PTR nextThreadTimer = 0x7FFF0000;
};

QueueTable& local_Queues() {
  static auto* table = new QueueTable;
  return *table;
}

std::shared_ptr<UsrQueue> local_QueueOf(DWORD thread) {
  QueueTable& table = local_Queues();
  auto found = table.queues.find(thread);
  return found != table.queues.end() ? found->second : nullptr;
}

// The calling thread's queue, made on first use; its end destroys the
// thread's windows and answers the sends that wait for it.
struct QueueHolder {
  std::shared_ptr<UsrQueue> queue;
  ~QueueHolder() {
    if (queue == nullptr) return;
    usr_DestroyThreadWindows(queue->thread);
    QueueTable& table = local_Queues();
    std::lock_guard<std::mutex> guard(table.lock);
    queue->alive = false;
    for (const std::shared_ptr<SentMessage>& message : queue->sent) {
      message->done = true;
      message->result = 0;
      if (message->sender != nullptr) message->sender->changed.notify_all();
    }
    queue->sent.clear();
    table.queues.erase(queue->thread);
  }
};

thread_local QueueHolder t_queue;
thread_local int t_sendDepth = 0;  // cross-thread sends being handled
thread_local MSG t_lastMessage{};
thread_local DWORD t_modalSerial = 0;

std::shared_ptr<UsrQueue> local_Own() {
  if (t_queue.queue == nullptr) {
    auto queue = std::make_shared<UsrQueue>();
    queue->thread = GetCurrentThreadId();
    QueueTable& table = local_Queues();
    std::lock_guard<std::mutex> guard(table.lock);
    table.queues[queue->thread] = queue;
    t_queue.queue = queue;
  }
  return t_queue.queue;
}

bool local_InRange(UINT message, UINT min, UINT max) {
  return (min == 0 && max == 0) || (message >= min && message <= max);
}

// Whether a queued message's window passes the filter: null takes all,
// (HWND)-1 only thread messages, a window only that window's.
bool local_WindowPasses(HWND target, HWND filter) {
  if (filter == nullptr) return true;
  if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) return target == nullptr;
  return target == filter;
}

DWORD local_Elapsed(DWORD since) { return GetTickCount() - since; }

// The due timer of the queue that passes the filter, or null. Queue lock held.
Timer* local_DueTimer(UsrQueue& queue, HWND filter) {
  for (Timer& timer : queue.timers) {
    if (local_Elapsed(timer.start) >= timer.elapse && (filter == nullptr || timer.window == filter)) return &timer;
  }
  return nullptr;
}

void local_Stamp(MSG* msg) {
  msg->time = GetTickCount();
  msg->pt = POINT{0, 0};
}

// Takes (or looks at) the next message; false when there is none now.
bool local_Next(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  std::shared_ptr<UsrQueue> queue = local_Own();
  while (usr_HandleSent()) {
  }
  QueueTable& table = local_Queues();
  {
    std::unique_lock<std::mutex> guard(table.lock);
    for (auto it = queue->posted.begin(); it != queue->posted.end(); ++it) {
      if (!local_InRange(it->message, min, max) || !local_WindowPasses(it->hwnd, filter)) continue;
      *msg = *it;
      if (remove) queue->posted.erase(it);
      guard.unlock();
      if (remove && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP)) {
        usr_SetKeyDown(static_cast<int>(msg->wParam & 0xFF), msg->message == WM_KEYDOWN);
      }
      return true;
    }
    if (queue->quit && local_InRange(WM_QUIT, min, max)) {
      *msg = MSG{};
      msg->message = WM_QUIT;
      msg->wParam = static_cast<WPARAM>(queue->quitCode);
      local_Stamp(msg);
      if (remove) queue->quit = false;
      return true;
    }
  }
  if (local_InRange(WM_PAINT, min, max)) {
    HWND painted = usr_NextPaint(filter);
    if (painted != nullptr) {
      *msg = MSG{};
      msg->hwnd = painted;
      msg->message = WM_PAINT;
      local_Stamp(msg);
      return true;
    }
  }
  if (local_InRange(WM_TIMER, min, max)) {
    std::lock_guard<std::mutex> guard(table.lock);
    Timer* timer = local_DueTimer(*queue, filter);
    if (timer != nullptr) {
      *msg = MSG{};
      msg->hwnd = timer->window;
      msg->message = WM_TIMER;
      msg->wParam = timer->id;
      msg->lParam = reinterpret_cast<LPARAM>(timer->proc);
      local_Stamp(msg);
      if (remove) timer->start = GetTickCount();
      return true;
    }
  }
  return false;
}

bool local_Post(const std::shared_ptr<UsrQueue>& queue, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  QueueTable& table = local_Queues();
  std::lock_guard<std::mutex> guard(table.lock);
  if (queue == nullptr || !queue->alive) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return false;
  }
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  local_Stamp(&msg);
  queue->posted.push_back(msg);
  queue->changed.notify_all();
  return true;
}

// How long a waiting thread sleeps at most while it has timers: the clock
// may be moved by another thread (plat_SetTickCount) without a signal.
constexpr uint64_t kTimerPollMs = 10;

// Converts the text of the string messages of SendMessageA; returns true
// and the answer when the message was one of them.
bool local_SendAnsiText(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
  switch (message) {
    case WM_SETTEXT:
    case 0x0180:  // LB_ADDSTRING
    case 0x0181:  // LB_INSERTSTRING
    case 0x018C:  // LB_SELECTSTRING
    case 0x018F:  // LB_FINDSTRING
    case 0x01A2:  // LB_FINDSTRINGEXACT
    case 0x0143:  // CB_ADDSTRING
    case 0x014A:  // CB_INSERTSTRING
    case 0x014C:  // CB_FINDSTRING
    case 0x014D:  // CB_SELECTSTRING
    case 0x0158:  // CB_FINDSTRINGEXACT
    case 0x00C2: {  // EM_REPLACESEL
      // Owner-drawn lists without strings keep the pointer as item data.
      if (message != WM_SETTEXT && message != 0x00C2) {
        const DWORD style = usr_Style(window);
        const bool isCombo = message >= 0x0140 && message < 0x0170;
        const DWORD ownerDraw = isCombo ? 0x0030u : 0x0030u;   // CBS_/LBS_OWNERDRAW*
        const DWORD hasStrings = isCombo ? 0x0200u : 0x0040u;  // CBS_/LBS_HASSTRINGS
        if ((style & ownerDraw) != 0 && (style & hasStrings) == 0) return false;
      }
      if (lParam == 0) return false;
      std::u16string wide = kern_AnsiToUtf16(reinterpret_cast<const char*>(lParam));
      *answer = SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(wide.c_str()));
      return true;
    }
    case 0x0189:    // LB_GETTEXT
    case 0x018A:    // LB_GETTEXTLEN
    case 0x0148:    // CB_GETLBTEXT
    case 0x0149: {  // CB_GETLBTEXTLEN
      // A row read in the ANSI code page: the caller's buffer takes the
      // converted text (it was sized by the A length), lengths count bytes.
      const bool isCombo = message == 0x0148 || message == 0x0149;
      const DWORD style = usr_Style(window);
      const DWORD hasStrings = isCombo ? 0x0200u : 0x0040u;
      if ((style & 0x0030u) != 0 && (style & hasStrings) == 0) return false;
      const UINT lengthMessage = isCombo ? 0x0149 : 0x018A;
      const LRESULT chars = SendMessageW(window, lengthMessage, wParam, 0);
      if (chars < 0) {
        *answer = chars;
        return true;
      }
      std::u16string wide(static_cast<size_t>(chars) + 1, u'\0');
      const LRESULT got = SendMessageW(window, isCombo ? 0x0148 : 0x0189, wParam, reinterpret_cast<LPARAM>(wide.data()));
      wide.resize(static_cast<size_t>(std::max<LRESULT>(0, std::min<LRESULT>(got, chars))));
      const std::string ansi = kern_Utf16ToAnsi(wide);
      if (message == 0x0189 || message == 0x0148) {
        if (lParam == 0) return false;
        char* out = reinterpret_cast<char*>(lParam);
        std::copy(ansi.begin(), ansi.end(), out);
        out[ansi.size()] = 0;
      }
      *answer = static_cast<LRESULT>(ansi.size());
      return true;
    }
    case WM_GETTEXT: {
      if (lParam == 0 || wParam == 0) return false;
      std::u16string wide(static_cast<size_t>(wParam) * 2 + 1, u'\0');
      const LRESULT length = SendMessageW(window, message, wide.size(), reinterpret_cast<LPARAM>(wide.data()));
      wide.resize(static_cast<size_t>(std::max<LRESULT>(0, std::min<LRESULT>(length, static_cast<LRESULT>(wide.size())))));
      std::string ansi = kern_Utf16ToAnsi(wide);
      char* out = reinterpret_cast<char*>(lParam);
      const size_t n = std::min(ansi.size(), static_cast<size_t>(wParam) - 1);
      std::copy(ansi.begin(), ansi.begin() + static_cast<ptrdiff_t>(n), out);
      out[n] = 0;
      *answer = static_cast<LRESULT>(n);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

uint64_t usr_SteadyMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// usr_EnsureQueue: the calling thread gets its queue (windows are made on it).
void usr_EnsureQueue() { local_Own(); }

bool usr_HandleSent() {
  std::shared_ptr<UsrQueue> queue = local_Own();
  std::shared_ptr<SentMessage> message;
  {
    std::lock_guard<std::mutex> guard(local_Queues().lock);
    if (queue->sent.empty()) return false;
    message = queue->sent.front();
    queue->sent.pop_front();
  }
  ++t_sendDepth;
  const LRESULT result = usr_CallProc(message->window, message->message, message->wParam, message->lParam);
  --t_sendDepth;
  std::lock_guard<std::mutex> guard(local_Queues().lock);
  message->result = result;
  message->done = true;
  if (message->sender != nullptr) message->sender->changed.notify_all();
  return true;
}

bool usr_HasInput() {
  std::shared_ptr<UsrQueue> queue = local_Own();
  {
    std::lock_guard<std::mutex> guard(local_Queues().lock);
    if (!queue->sent.empty() || !queue->posted.empty() || queue->quit || local_DueTimer(*queue, nullptr) != nullptr)
      return true;
  }
  return usr_NextPaint(nullptr) != nullptr;
}

bool usr_WaitInput(uint64_t deadline) {
  std::shared_ptr<UsrQueue> queue = local_Own();
  QueueTable& table = local_Queues();
  for (;;) {
    uint64_t seen = 0;
    {
      std::lock_guard<std::mutex> guard(table.lock);
      seen = queue->wakes;
    }
    if (usr_HasInput()) return true;
    const uint64_t now = usr_SteadyMs();
    if (deadline != 0 && now >= deadline) return false;
    std::unique_lock<std::mutex> guard(table.lock);
    const bool timers = !queue->timers.empty();
    auto ready = [&] {
      return queue->wakes != seen || !queue->sent.empty() || !queue->posted.empty() || queue->quit;
    };
    if (ready()) continue;
    uint64_t wait = deadline != 0 ? deadline - now : 0;
    if (timers) wait = wait == 0 ? kTimerPollMs : std::min(wait, kTimerPollMs);
    if (wait == 0) {
      queue->changed.wait(guard, ready);
    } else {
      queue->changed.wait_for(guard, std::chrono::milliseconds(wait), ready);
    }
  }
}

// usr_WakeThread: a thread that waits for input looks again (a window of it
// was invalidated).
void usr_WakeThread(DWORD thread) {
  QueueTable& table = local_Queues();
  std::lock_guard<std::mutex> guard(table.lock);
  std::shared_ptr<UsrQueue> queue = local_QueueOf(thread);
  if (queue == nullptr) return;
  ++queue->wakes;
  queue->changed.notify_all();
}

DWORD usr_ModalSerial() { return t_modalSerial; }
void usr_CountModal() { ++t_modalSerial; }

void usr_ForgetTimers(HWND window) {
  QueueTable& table = local_Queues();
  std::lock_guard<std::mutex> guard(table.lock);
  for (auto& entry : table.queues) {
    auto& timers = entry.second->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [window](const Timer& t) { return t.window == window; }),
                 timers.end());
  }
}

LRESULT usr_SendToParent(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND parent = GetParent(child);
  return parent != nullptr ? SendMessageW(parent, message, wParam, lParam) : 0;
}

void usr_NotifyParent(HWND control, UINT code) {
  const int id = GetDlgCtrlID(control);
  usr_SendToParent(control, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

// SendMessageW: the window's procedure, on its own thread.
// 0 for non-windows and windows of ended threads.
PLATAPI LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const DWORD thread = usr_WindowThread(window);
  if (thread == 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (thread == GetCurrentThreadId()) return usr_CallProc(window, message, wParam, lParam);
  std::shared_ptr<UsrQueue> own = local_Own();
  auto sent = std::make_shared<SentMessage>();
  sent->window = window;
  sent->message = message;
  sent->wParam = wParam;
  sent->lParam = lParam;
  sent->sender = own;
  QueueTable& table = local_Queues();
  {
    std::lock_guard<std::mutex> guard(table.lock);
    std::shared_ptr<UsrQueue> target = local_QueueOf(thread);
    if (target == nullptr || !target->alive) return 0;
    target->sent.push_back(sent);
    target->changed.notify_all();
  }
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(table.lock);
      own->changed.wait(guard, [&] { return sent->done || !own->sent.empty(); });
      if (sent->done) {
        sent->sender = nullptr;
        return sent->result;
      }
    }
    // Sends to this thread are handled while it waits, so two threads that
    // send to each other do not wait for ever.
    usr_HandleSent();
  }
}

// SendMessageA: SendMessageW with the ANSI texts of string messages converted.
// Same answers.
PLATAPI LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT answer = 0;
  if (local_SendAnsiText(window, message, wParam, lParam, &answer)) return answer;
  return SendMessageW(window, message, wParam, lParam);
}

// PostMessageW: queues a message for the window's thread (null: this thread).
// FALSE for non-windows and ended threads.
PLATAPI BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == nullptr) return local_Post(local_Own(), nullptr, message, wParam, lParam) ? TRUE : FALSE;
  if (usr_IsForeignWindow(window)) return usr_PostForeign(window, message, wParam, lParam) ? TRUE : FALSE;
  const DWORD thread = usr_WindowThread(window);
  if (thread == 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::shared_ptr<UsrQueue> target;
  {
    std::lock_guard<std::mutex> guard(local_Queues().lock);
    target = local_QueueOf(thread);
  }
  return local_Post(target, window, message, wParam, lParam) ? TRUE : FALSE;
}

// PostMessageA: PostMessageW (posted messages carry no texts to convert).
// Same answers.
PLATAPI BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageW(window, message, wParam, lParam);
}

// PostThreadMessageW: a thread message for another thread's queue.
// FALSE with ERROR_INVALID_THREAD_ID for a thread without a queue.
PLATAPI BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  if (threadId == GetCurrentThreadId()) local_Own();
  std::shared_ptr<UsrQueue> target;
  {
    std::lock_guard<std::mutex> guard(local_Queues().lock);
    target = local_QueueOf(threadId);
  }
  return local_Post(target, nullptr, message, wParam, lParam) ? TRUE : FALSE;
}

// PostQuitMessage: WM_QUIT comes after the posted messages.
PLATAPI void PostQuitMessage(int exitCode) {
  std::shared_ptr<UsrQueue> queue = local_Own();
  std::lock_guard<std::mutex> guard(local_Queues().lock);
  queue->quit = true;
  queue->quitCode = exitCode;
  queue->changed.notify_all();
}

// GetMessageW: waits for the next message; FALSE for WM_QUIT.
// A null msg answers -1 (ERROR_INVALID_PARAMETER).
PLATAPI BOOL GetMessageW(LPMSG msg, HWND window, UINT min, UINT max) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  while (!local_Next(msg, window, min, max, true)) usr_WaitInput(0);
  t_lastMessage = *msg;
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

// PeekMessageW: the next message if there is one now.
// FALSE when there is none or msg is null.
PLATAPI BOOL PeekMessageW(LPMSG msg, HWND window, UINT min, UINT max, UINT flags) {
  if (msg == nullptr) return FALSE;
  if (!local_Next(msg, window, min, max, (flags & PM_REMOVE) != 0)) return FALSE;
  t_lastMessage = *msg;
  return TRUE;
}

// WaitMessage: waits until the thread has something to handle.
PLATAPI BOOL WaitMessage(void) { return usr_WaitInput(0) ? TRUE : FALSE; }

// TranslateMessage: WM_CHAR for a character key.
// FALSE for other messages and keys.
PLATAPI BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr || msg->message != WM_KEYDOWN) return FALSE;
  const UINT key = static_cast<UINT>(msg->wParam);
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  WCHAR c = 0;
  if (key >= 'A' && key <= 'Z') {
    c = static_cast<WCHAR>(shift ? key : key - 'A' + 'a');
  } else if (key >= '0' && key <= '9') {
    c = static_cast<WCHAR>(key);
  } else {
    switch (key) {
      case VK_SPACE: c = u' '; break;
      case VK_RETURN: c = u'\r'; break;
      case VK_ESCAPE: c = 0x1B; break;
      case VK_BACK: c = 0x08; break;
      case VK_TAB: c = u'\t'; break;
      default: return FALSE;
    }
  }
  return PostMessageW(msg->hwnd, WM_CHAR, c, msg->lParam);
}

// DispatchMessageW: the procedure of the message's window (or its timer procedure).
// 0 for thread messages.
PLATAPI LRESULT DispatchMessageW(const MSG* msg) {
  if (msg == nullptr) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (msg->hwnd == nullptr) return 0;
  const LRESULT result = usr_CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // A procedure that does not paint is taken as painted, so WM_PAINT does
  // not come back for ever.
  if (msg->message == WM_PAINT) usr_Validate(msg->hwnd);
  return result;
}

PLATAPI LONG GetMessageTime(void) { return static_cast<LONG>(t_lastMessage.time); }

PLATAPI DWORD GetMessagePos(void) {
  return static_cast<DWORD>(MAKELONG(t_lastMessage.pt.x, t_lastMessage.pt.y));
}

PLATAPI BOOL InSendMessage(void) { return t_sendDepth > 0 ? TRUE : FALSE; }

// SetTimer: a timer of a window (or of the thread) on the window's thread.
// 0 for a non-window.
PLATAPI UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  DWORD thread = GetCurrentThreadId();
  if (window != nullptr) {
    thread = usr_WindowThread(window);
    if (thread == 0) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  }
  if (thread == GetCurrentThreadId()) local_Own();
  QueueTable& table = local_Queues();
  std::lock_guard<std::mutex> guard(table.lock);
  std::shared_ptr<UsrQueue> queue = local_QueueOf(thread);
  if (queue == nullptr || !queue->alive) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return 0;
  }
  if (window == nullptr) id = table.nextThreadTimer++;
  for (Timer& timer : queue->timers) {
    if (timer.window == window && timer.id == id) {
      timer.elapse = std::max<UINT>(elapse, 1);
      timer.proc = proc;
      timer.start = GetTickCount();
      return id;
    }
  }
  queue->timers.push_back(Timer{window, id, std::max<UINT>(elapse, 1), proc, GetTickCount()});
  queue->changed.notify_all();
  return window != nullptr ? (id != 0 ? id : 1) : id;
}

// KillTimer: stops a timer of a window or the thread.
// FALSE when there is no such timer.
PLATAPI BOOL KillTimer(HWND window, UINT_PTR id) {
  QueueTable& table = local_Queues();
  std::lock_guard<std::mutex> guard(table.lock);
  for (auto& entry : table.queues) {
    auto& timers = entry.second->timers;
    auto found = std::find_if(timers.begin(), timers.end(),
                              [&](const Timer& t) { return t.window == window && t.id == id; });
    if (found != timers.end()) {
      timers.erase(found);
      return TRUE;
    }
  }
  return FALSE;
}

// plat_WindowThreadAlive: whether the window's thread runs.
// FALSE for non-windows.
PLATAPI BOOL plat_WindowThreadAlive(HWND window) {
  const DWORD thread = usr_WindowThread(window);
  if (thread == 0) return FALSE;
  std::lock_guard<std::mutex> guard(local_Queues().lock);
  std::shared_ptr<UsrQueue> queue = local_QueueOf(thread);
  return queue != nullptr && queue->alive ? TRUE : FALSE;
}
