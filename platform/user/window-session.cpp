// Top-level windows across the processes of a logon session. Each process
// lists its top-level windows in <session>/windows/ (one file
// "<pid>.<hwnd>.win" each, with the thread, class and caption) and reads
// messages posted to them from its own FIFO "<pid>.fifo", on a thread that
// hands each to PostMessageW in this process. FindWindowW takes a window of
// another process from the list when none of its own fits, as a handle of
// this process (PLAT_HK_FOREIGN_WINDOW) that PostMessageW sends through the
// owner's FIFO. A process that ended without taking its windows off the
// list has no reader on its FIFO; its entries are removed when found.
// An entry's file stays in the folder for the next window of the same
// handle: a window is taken off the list by writing "gone" over its text in
// place, and listed again by writing its text in place, so neither changes
// the folder. A look-up takes a text only when it starts with "thread=" and
// reaches its "end" line, so a text read while it is being written over, or
// a tail an earlier longer text left, never counts; a new caption replaces
// the file at once.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "../kernel/kernel-objects.h"
#include "user-private.h"

namespace {

// One posted message as it travels: window, message, wParam, lParam.
constexpr size_t kRecordBytes = 32;

struct ForeignWindow {
  DWORD process = 0;
  DWORD thread = 0;
  uint64_t remote = 0;  // the window's handle in its own process
  std::string folder;
};

struct SessionWindows {
  std::mutex lock;
  std::string folder;  // where this process's receiver and entries are
  int receiver = -1;   // the FIFO, open for reading and writing
  KernThread* reader = nullptr;  // the thread that reads it
  bool hooked = false;
  // Handles of this process for windows of others, with what they name
  // (kept here for the process's life: handles are never closed by callers).
  std::map<std::pair<DWORD, uint64_t>, std::pair<HWND, std::unique_ptr<ForeignWindow>>> proxies;
};

SessionWindows& local_State() {
  static auto* state = new SessionWindows;
  return *state;
}

std::string local_Folder() {
  const std::string session = kern_ObjectFolder(false);
  if (session.empty()) return {};
  const std::string folder = session + "/windows";
  return kern_MakeFolder(folder, 0700) ? folder : std::string();
}

std::string local_FifoPath(const std::string& folder, DWORD process) {
  return folder + "/" + std::to_string(process) + ".fifo";
}

std::string local_EntryPath(const std::string& folder, DWORD process, uint64_t window) {
  char name[64];
  std::snprintf(name, sizeof name, "/%u.%llx.win", process, static_cast<unsigned long long>(window));
  return folder + name;
}

void local_Put(unsigned char* out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t local_Get(const unsigned char* in) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | in[i];
  return value;
}

bool local_WriteRecord(int fd, uint64_t window, uint64_t message, uint64_t wParam, uint64_t lParam) {
  unsigned char record[kRecordBytes];
  local_Put(record, window);
  local_Put(record + 8, message);
  local_Put(record + 16, wParam);
  local_Put(record + 24, lParam);
  // One record is below PIPE_BUF, so it arrives whole or not at all.
  return write(fd, record, sizeof record) == static_cast<ssize_t>(sizeof record);
}

// Reads records until the stop record (window and message 0).
void local_Receive(int fd) {
  unsigned char record[kRecordBytes];
  for (;;) {
    size_t have = 0;
    while (have < sizeof record) {
      const ssize_t n = read(fd, record + have, sizeof record - have);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(fd);
        return;
      }
      have += static_cast<size_t>(n);
    }
    const uint64_t window = local_Get(record), message = local_Get(record + 8);
    if (window == 0 && message == 0) break;
    HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
    if (IsWindow(target) && plat_HandleKind(target) == PLAT_HK_WINDOW)
      PostMessageW(target, static_cast<UINT>(message), static_cast<WPARAM>(local_Get(record + 16)),
                   static_cast<LPARAM>(local_Get(record + 24)));
  }
  close(fd);
}

// Stops the receiver (lock held); the thread closes its descriptor. The
// thread is returned for the caller to join once the lock is let go (or
// the next thread start joins it).
KernThread* local_StopLocked(SessionWindows& state) {
  if (state.receiver >= 0) local_WriteRecord(state.receiver, 0, 0, 0, 0);
  state.receiver = -1;
  state.folder.clear();
  KernThread* reader = state.reader;
  state.reader = nullptr;
  return reader;
}

// A new machine root is another machine: its sessions know none of ours.
void local_Reset() {
  SessionWindows& state = local_State();
  KernThread* reader = nullptr;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    reader = local_StopLocked(state);
    for (auto& [key, proxy] : state.proxies) plat_HandleFree(proxy.first, PLAT_HK_FOREIGN_WINDOW);
    state.proxies.clear();
  }
  kern_JoinThread(reader);
}

// A machine reset stops the receiver and forgets the foreign windows (lock held).
void local_HookLocked(SessionWindows& state) {
  if (state.hooked) return;
  plat_AddResetHook(local_Reset);
  state.hooked = true;
}

// Removes every entry and the FIFO of a process from folder.
void local_RemoveProcess(const std::string& folder, DWORD process) {
  const std::string prefix = std::to_string(process) + ".";
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> doomed;
  while (dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) doomed.push_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& name : doomed) unlink((folder + "/" + name).c_str());
}

// The receiver of this process for folder runs (lock held); false when it
// cannot be made.
bool local_EnsureReceiverLocked(SessionWindows& state, const std::string& folder) {
  if (state.receiver >= 0 && state.folder == folder) return true;
  local_StopLocked(state);
  local_HookLocked(state);
  const DWORD self = GetCurrentProcessId();
  // Whatever an ended process of the same id left is not ours.
  local_RemoveProcess(folder, self);
  const std::string fifo = local_FifoPath(folder, self);
  if (mkfifo(fifo.c_str(), 0600) != 0 && errno != EEXIST) return false;
  const int fd = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  KernThread* reader = kern_StartThread([](void* fifo) { local_Receive(static_cast<int>(reinterpret_cast<intptr_t>(fifo))); },
                                        reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
  if (!reader) {
    close(fd);
    return false;
  }
  state.reader = reader;
  state.receiver = fd;
  state.folder = folder;
  return true;
}

// Whether the process behind folder's FIFO still reads it.
bool local_Alive(const std::string& folder, DWORD process) {
  const int fd = open(local_FifoPath(folder, process).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

struct Entry {
  DWORD process = 0;
  uint64_t window = 0;
  DWORD thread = 0;
  std::u16string className, caption;
};

bool local_ReadEntry(const std::string& folder, const std::string& name, Entry* out) {
  unsigned process = 0;
  unsigned long long window = 0;
  int used = 0;
  if (std::sscanf(name.c_str(), "%u.%llx.win%n", &process, &window, &used) != 2 ||
      static_cast<size_t>(used) != name.size())
    return false;
  std::string text;
  if (!kern_ReadFile(folder + "/" + name, &text) || text.rfind("thread=", 0) != 0) return false;
  out->process = process;
  out->window = window;
  bool ended = false;
  for (const std::string& line : kern_Lines(text)) {
    if (line == "end") {
      ended = true;
      break;
    }
    if (line.rfind("thread=", 0) == 0) out->thread = static_cast<DWORD>(std::strtoul(line.c_str() + 7, nullptr, 10));
    else if (line.rfind("class=", 0) == 0) out->className = kern_FromHex(line.substr(6));
    else if (line.rfind("caption=", 0) == 0) out->caption = kern_FromHex(line.substr(8));
  }
  return ended;
}

// Writes text over the start of fd's file (the rest, if any, stays behind
// the text). False when not all of it went.
bool local_WriteOver(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done == text.size();
}

bool local_Matches(const std::u16string& have, LPCWSTR wanted) {
  return wanted == nullptr || kern_WEqualNoCase(have, kern_WView(wanted));
}

ForeignWindow* local_Foreign(HWND window) {
  return static_cast<ForeignWindow*>(plat_HandleGet(window, PLAT_HK_FOREIGN_WINDOW));
}

}  // namespace

void usr_PublishWindow(HWND window, DWORD thread, std::u16string_view className, std::u16string_view caption,
                       bool listed) {
  SessionWindows& state = local_State();
  std::unique_lock<std::mutex> guard(state.lock);
  // The folder the receiver runs for is made already: while the root and
  // the session stay, no look at the folders is needed.
  std::string folder = state.folder;
  const std::string expected = std::string(plat_GetMachineRoot()) + "/objects/Session" +
                               std::to_string(plat_GetSessionId()) + "/windows";
  if (state.receiver < 0 || folder != expected) {
    guard.unlock();
    folder = local_Folder();
    if (folder.empty()) return;
    guard.lock();
    if (!local_EnsureReceiverLocked(state, folder)) return;
  }
  const std::string text = "thread=" + std::to_string(thread) + "\nclass=" + kern_HexOf(className) +
                           "\ncaption=" + kern_HexOf(caption) + "\nend\n";
  const std::string entry = local_EntryPath(folder, GetCurrentProcessId(), reinterpret_cast<uintptr_t>(window));
  // A listed window's new caption: the whole text at once.
  if (listed) {
    kern_ReplaceFile(entry, text, 0600);
    return;
  }
  // A handle is used again and again: its file (or a new one) is written in place.
  int fd = open(entry.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0 && errno == ENOENT && !local_Folder().empty())  // the folder was taken away
    fd = open(entry.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  const bool written = fd >= 0 && local_WriteOver(fd, text);
  const bool closed = fd >= 0 && close(fd) == 0;
  if (!written || !closed) kern_ReplaceFile(entry, text, 0600);
}

void usr_UnpublishWindow(HWND window) {
  SessionWindows& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.folder.empty()) return;
  // Off the list at once: "gone" and blank lines over the whole text, so a
  // later text written over it leaves nothing of this one behind.
  const std::string entry = local_EntryPath(state.folder, GetCurrentProcessId(), reinterpret_cast<uintptr_t>(window));
  const int fd = open(entry.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    unlink(entry.c_str());
    return;
  }
  struct stat info {};
  std::string gone = "gone\n";
  if (fstat(fd, &info) == 0 && static_cast<size_t>(info.st_size) > gone.size())
    gone.resize(static_cast<size_t>(info.st_size), '\n');
  const bool written = local_WriteOver(fd, gone);
  if (close(fd) != 0 || !written) unlink(entry.c_str());
}

HWND usr_FindForeignWindow(LPCWSTR className, LPCWSTR caption) {
  if (className != nullptr && IS_INTRESOURCE(className)) return nullptr;  // atoms are this process's
  const std::string folder = local_Folder();
  if (folder.empty()) return nullptr;
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const size_t length = std::strlen(entry->d_name);
      if (length > 4 && std::strcmp(entry->d_name + length - 4, ".win") == 0) names.push_back(entry->d_name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  const DWORD self = GetCurrentProcessId();
  for (const std::string& name : names) {
    Entry entry;
    if (!local_ReadEntry(folder, name, &entry) || entry.process == self) continue;
    if (!local_Matches(entry.className, className) || !local_Matches(entry.caption, caption)) continue;
    if (!local_Alive(folder, entry.process)) {
      local_RemoveProcess(folder, entry.process);
      continue;
    }
    SessionWindows& state = local_State();
    std::lock_guard<std::mutex> guard(state.lock);
    auto key = std::make_pair(entry.process, entry.window);
    auto found = state.proxies.find(key);
    if (found != state.proxies.end() && local_Foreign(found->second.first)) return found->second.first;
    local_HookLocked(state);
    auto foreign = std::make_unique<ForeignWindow>(ForeignWindow{entry.process, entry.thread, entry.window, folder});
    HWND proxy = static_cast<HWND>(plat_HandleAlloc(PLAT_HK_FOREIGN_WINDOW, foreign.get(), nullptr));
    if (!proxy) return nullptr;
    state.proxies[key] = std::make_pair(proxy, std::move(foreign));
    return proxy;
  }
  return nullptr;
}

bool usr_IsForeignWindow(HWND window) { return plat_HandleKind(window) == PLAT_HK_FOREIGN_WINDOW; }

bool usr_ForeignAlive(HWND window, DWORD* process, DWORD* thread) {
  const ForeignWindow* foreign = local_Foreign(window);
  if (!foreign) return false;
  char name[64];
  std::snprintf(name, sizeof name, "%u.%llx.win", foreign->process, static_cast<unsigned long long>(foreign->remote));
  Entry listed;
  if (!local_ReadEntry(foreign->folder, name, &listed) || !local_Alive(foreign->folder, foreign->process))
    return false;
  if (process) *process = foreign->process;
  if (thread) *thread = foreign->thread;
  return true;
}

bool usr_PostForeign(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const ForeignWindow* foreign = local_Foreign(window);
  if (!foreign || !usr_ForeignAlive(window, nullptr, nullptr)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  const int fd = open(local_FifoPath(foreign->folder, foreign->process).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  const bool sent = local_WriteRecord(fd, foreign->remote, message, static_cast<uint64_t>(wParam),
                                      static_cast<uint64_t>(lParam));
  close(fd);
  if (!sent) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return sent;
}
