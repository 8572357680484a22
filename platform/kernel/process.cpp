// Processes: CreateProcessW over posix_spawn, its log under the machine
// root, the command line the child reads back, and the process handle that
// waits see signalled when the child has ended.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel-objects.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/machine.h"

// Programs are started as real host processes, or only logged in record-only mode, and handles let
// callers wait for them, read their exit code or kill them. CreateProcessW checks the program,
// passes the command line in an environment variable and starts a reaper thread. The reaper stores
// the exit code and wakes the waits. Handle and reaper share one counted ChildProcess, whose lock
// guards its end and exit code. In the child, GetCommandLineW reads the variable back.
extern char** environ;

namespace {

constexpr char kCommandLineVariable[] = "DRV_COMMAND_LINE";

std::mutex& local_Lock() {
  static auto* lock = new std::mutex;
  return *lock;
}

KernSwitch g_recordOnly{"DRV_PROCESS_RECORD_ONLY"};

// A started child: a thread of its own waits for its end (so no zombie
// stays behind) and wakes the waits on its handle, which may be closed
// before or after.
struct ChildProcess {
  std::mutex lock;
  pid_t pid = 0;
  bool ended = false;
  DWORD exitCode = STILL_ACTIVE;
  int holders = 1;  // the handle, and the reaper while it runs
};

// The delete waits until the guard's block has ended, since deleting inside it would destroy a
// mutex that is still locked.
void local_Drop(ChildProcess* child) {
  bool last = false;
  {
    std::lock_guard<std::mutex> guard(child->lock);
    last = --child->holders == 0;
  }
  if (last) delete child;
}

void local_Reap(ChildProcess* child) {
  int status = 0;
  pid_t done = -1;
  do {
    done = waitpid(child->pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  {
    std::lock_guard<std::mutex> guard(child->lock);
    // A child that exits by itself reports its own code, even over one TerminateProcess stored.
    // One killed by signal 9 without a stored code reads 128 + 9 = 137, and a failed waitpid gives
    // 1.
    child->ended = true;
    // A signal's end reads as the signal's number, as a killed process's
    // code is the one TerminateProcess gave.
    if (done == child->pid && WIFEXITED(status)) child->exitCode = static_cast<DWORD>(WEXITSTATUS(status));
    else if (child->exitCode == STILL_ACTIVE) child->exitCode = done == child->pid && WIFSIGNALED(status) ? 128u + static_cast<DWORD>(WTERMSIG(status)) : 1u;
  }
  // Called after ended is set and the lock let go: the woken waits ask local_ChildEnded, which
  // takes the same lock. Waking them earlier could let them miss the end.
  kern_WaitsLookAgain();
  local_Drop(child);
}

// The flag is ignored because a wait takes nothing away: an ended process stays signalled for
// every later wait.
bool local_ChildEnded(void* object, bool) {
  auto* child = static_cast<ChildProcess*>(object);
  std::lock_guard<std::mutex> guard(child->lock);
  return child->ended;
}

std::string local_NoWatch(void*) { return {}; }

void local_CloseChild(void* object) { local_Drop(static_cast<ChildProcess*>(object)); }

constexpr KernWaitOps kChildOps = {local_ChildEnded, local_NoWatch, local_CloseChild};

ChildProcess* local_Child(HANDLE process) {
  return static_cast<ChildProcess*>(kern_WaitableObject(process, PLAT_HK_PROCESS));
}

// The environment a child starts with: ours with its command line, this
// machine root and this session, so it lives on the same machine.
std::vector<std::string> local_ChildEnvironment(const std::u16string& line) {
  const std::string own[] = {std::string(kCommandLineVariable) + "=" + kern_Utf16ToUtf8(line),
                             std::string("DRV_MACHINE_ROOT=") + plat_GetMachineRoot(),
                             "DRV_SESSION_ID=" + std::to_string(kern_SessionId())};
  std::vector<std::string> variables;
  for (char** e = environ; e && *e; ++e) {
    bool replaced = false;
    for (const std::string& mine : own) {
      const size_t eq = mine.find('=');
      // The comparison includes the '=', so a variable whose name merely begins the same is kept.
      // Our old values must go, as getenv could otherwise find them before the new ones at the
      // end.
      if (std::strncmp(*e, mine.c_str(), eq + 1) == 0) replaced = true;
    }
    if (!replaced) variables.emplace_back(*e);
  }
  variables.insert(variables.end(), std::begin(own), std::end(own));
  return variables;
}

void local_Log(const std::u16string& program, const std::u16string& line, const std::string& outcome) {
  kern_AppendLogLine("process.log", "CreateProcessW program=" + kern_Utf16ToUtf8(program) +
                                        " line=" + kern_Utf16ToUtf8(line) + " -> " + outcome);
}

// The program of a command line: the quoted first token, or up to the
// first blank.
std::u16string local_FirstToken(std::u16string_view line) {
  size_t start = 0;
  while (start < line.size() && (line[start] == u' ' || line[start] == u'\t')) ++start;
  if (start < line.size() && line[start] == u'"') {
    const size_t end = line.find(u'"', start + 1);
    // "C:\a b\x.exe" in quotes keeps its blank and loses the quotes. Without a closing quote, the
    // rest of the line is the program.
    return std::u16string(line.substr(start + 1, end == std::u16string_view::npos ? end : end - start - 1));
  }
  size_t end = start;
  while (end < line.size() && line[end] != u' ' && line[end] != u'\t') ++end;
  return std::u16string(line.substr(start, end - start));
}

// Bare names and drive-relative ones such as "C:x.exe" do not pass, so CreateProcessW searches no
// path for a program.
bool local_HasDrive(const std::u16string& path) {
  return path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
}

}  // namespace

// kern_AppendLogLine: one line (LF added) to <root>/log/<fileName>.
void kern_AppendLogLine(const char* fileName, std::string_view line) {
  // Keeps the lines of several threads whole. The file is opened for each line, so a changed
  // machine root takes effect at once; a log that cannot be opened loses the line and stops
  // nothing.
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  const std::string folder = std::string(plat_GetMachineRoot()) + "/log";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  FILE* file = std::fopen((folder + "/" + fileName).c_str(), "ab");
  if (!file) return;
  std::fwrite(line.data(), 1, line.size(), file);
  std::fputc('\n', file);
  std::fclose(file);
}

void local_ForgetRecordOnly() { kern_SwitchForget(&g_recordOnly); }

PLATAPI void plat_SetProcessRecordOnly(BOOL recordOnly) {
  // A machine reset lets the environment decide again.
  plat_AddResetHook(local_ForgetRecordOnly);
  kern_SwitchSet(&g_recordOnly, recordOnly != FALSE);
}

PLATAPI BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                            BOOL, DWORD, LPVOID, LPCWSTR, LPSTARTUPINFOW startupInfo,
                            LPPROCESS_INFORMATION processInformation) {
  if (!startupInfo || !processInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *processInformation = PROCESS_INFORMATION{};
  const std::u16string line(kern_WView(commandLine));
  const std::u16string program = applicationName ? std::u16string(kern_WView(applicationName)) : local_FirstToken(line);
  // Without a command line the program's name stands in, so the child still finds a line to read.
  const std::u16string given = commandLine ? line : program;
  if (program.empty()) {
    local_Log(program, given, "failed 87");
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char host[4096] = {};
  std::error_code ec;
  if (!local_HasDrive(program) || !plat_ToHostPath(program.c_str(), host, sizeof host) ||
      !std::filesystem::is_regular_file(host, ec)) {
    local_Log(program, given, "failed 2");
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  auto* child = new ChildProcess;
  if (kern_SwitchOn(&g_recordOnly)) {
    // Nothing runs: the handle is signalled at once, as a program that ended.
    child->ended = true;
    child->exitCode = 0;
    local_Log(program, given, "recorded");
  } else {
    std::vector<std::string> variables = local_ChildEnvironment(given);
    std::vector<char*> envp;
    // These pointers reach into the strings of variables, which must stay unchanged until
    // posix_spawn returns.
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    // The arguments are not split here: the child gets the whole line through its environment,
    // with quotes and blanks as given.
    char* argv[] = {host, nullptr};
    pid_t pid = 0;
    const int error = posix_spawn(&pid, host, nullptr, nullptr, argv, envp.data());
    // posix_spawn returns its error instead of setting errno.
    if (error != 0) {
      delete child;
      const DWORD code = error == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
      local_Log(program, given, "failed " + std::to_string(code));
      SetLastError(code);
      return FALSE;
    }
    child->pid = pid;
    // Set before the thread starts: a short-lived child may be reaped before the handle exists,
    // and with a count of 1 the reaper's drop would delete the object still in use here.
    child->holders = 2;
    if (!kern_StartThread([](void* process) { local_Reap(static_cast<ChildProcess*>(process)); }, child)) {
      // Without a reaper the child is waited for here.
      waitpid(pid, nullptr, 0);
      child->holders = 1;
      child->ended = true;
      child->exitCode = 1;
    }
    local_Log(program, given, "started");
  }
  // In record-only mode no pid was set, so the caller gets process id 0.
  const DWORD processId = static_cast<DWORD>(child->pid);
  HANDLE process = kern_WaitableCreate(PLAT_HK_PROCESS, &kChildOps, child);
  if (!process) return FALSE;
  // There is no thread object behind this handle; it gives the caller something to close, and the
  // thread id repeats the process id.
  HANDLE thread = plat_HandleAlloc(PLAT_HK_OTHER, nullptr, nullptr);
  if (!thread) {
    // Closed before the error is set, so that closing cannot change what the caller reads. The
    // program itself runs on, and its reaper still collects it.
    CloseHandle(process);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  processInformation->hProcess = process;
  processInformation->hThread = thread;
  processInformation->dwProcessId = processId;
  processInformation->dwThreadId = processId;
  return TRUE;
}

PLATAPI BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The current process is no child of ours and has no ChildProcess to look up.
  if (process == GetCurrentProcess()) {
    *exitCode = STILL_ACTIVE;
    return TRUE;
  }
  ChildProcess* child = local_Child(process);
  if (!child) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(child->lock);
  *exitCode = child->exitCode;
  return TRUE;
}

PLATAPI BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  ChildProcess* child = local_Child(process);
  if (!child) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(child->lock);
  // A recorded process counts as ended and is refused too. The pid test matters because kill with
  // pid 0 would signal our whole process group.
  if (child->ended || child->pid <= 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Stored before the kill, under the lock the reaper needs: it then finds a code other than
  // STILL_ACTIVE and keeps it instead of 137.
  child->exitCode = exitCode;
  kill(child->pid, SIGKILL);
  return TRUE;
}

// The line is built once and never freed, so the pointer stays valid and every call returns the
// same buffer. Later changes to the environment are not seen.
PLATAPI LPWSTR GetCommandLineW(void) {
  static std::u16string* line = nullptr;
  std::lock_guard<std::mutex> guard(local_Lock());
  if (!line) {
    line = new std::u16string;
    if (const char* given = std::getenv(kCommandLineVariable)) {
      *line = kern_Utf8ToUtf16(given);
    } else {
      // For a process started some other way. The system ends each argument with a zero byte;
      // these become blanks and the last ones are cut, so "x", "-a" reads as "x -a". Quotes around
      // arguments with blanks are not put back.
      std::ifstream arguments("/proc/self/cmdline", std::ios::binary);
      std::string all((std::istreambuf_iterator<char>(arguments)), std::istreambuf_iterator<char>());
      for (char& c : all)
        if (c == 0) c = ' ';
      while (!all.empty() && all.back() == ' ') all.pop_back();
      *line = kern_Utf8ToUtf16(all);
    }
  }
  return line->data();
}
