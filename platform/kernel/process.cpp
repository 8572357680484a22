// Processes: CreateProcessW over posix_spawn, its log under the machine
// root, and the command line the child reads back.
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

#include "kernel-private.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/machine.h"

extern char** environ;

namespace {

constexpr char kCommandLineVariable[] = "DRV_COMMAND_LINE";
constexpr char kRecordOnlyVariable[] = "DRV_PROCESS_RECORD_ONLY";

std::mutex& local_Lock() {
  static auto* lock = new std::mutex;
  return *lock;
}

int& local_RecordOnly() {
  // -1: not set by a call; the environment decides.
  static int recordOnly = -1;
  return recordOnly;
}

bool local_IsRecordOnly() {
  std::lock_guard<std::mutex> guard(local_Lock());
  if (local_RecordOnly() >= 0) return local_RecordOnly() != 0;
  const char* value = std::getenv(kRecordOnlyVariable);
  return value && std::strcmp(value, "1") == 0;
}

// A started child: reaped when its handle closes (by a thread of its own
// while it still runs, so no zombie stays behind).
struct ChildProcess {
  pid_t pid;
};

void local_CloseChild(void* object) {
  auto* child = static_cast<ChildProcess*>(object);
  if (child->pid > 0 && waitpid(child->pid, nullptr, WNOHANG) == 0) {
    const pid_t pid = child->pid;
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  }
  delete child;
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
    return std::u16string(line.substr(start + 1, end == std::u16string_view::npos ? end : end - start - 1));
  }
  size_t end = start;
  while (end < line.size() && line[end] != u' ' && line[end] != u'\t') ++end;
  return std::u16string(line.substr(start, end - start));
}

bool local_HasDrive(const std::u16string& path) {
  return path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
}

}  // namespace

// kern_AppendLogLine: one line (LF added) to <root>/log/<fileName>.
void kern_AppendLogLine(const char* fileName, std::string_view line) {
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

void local_ForgetRecordOnly() {
  std::lock_guard<std::mutex> guard(local_Lock());
  local_RecordOnly() = -1;
}

PLATAPI void plat_SetProcessRecordOnly(BOOL recordOnly) {
  // A machine reset lets the environment decide again.
  plat_AddResetHook(local_ForgetRecordOnly);
  std::lock_guard<std::mutex> guard(local_Lock());
  local_RecordOnly() = recordOnly ? 1 : 0;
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
  auto* child = new ChildProcess{0};
  if (local_IsRecordOnly()) {
    local_Log(program, given, "recorded");
  } else {
    // The child's environment: ours, with its command line.
    std::vector<std::string> variables;
    for (char** e = environ; e && *e; ++e)
      if (std::strncmp(*e, kCommandLineVariable, sizeof kCommandLineVariable - 1) != 0 ||
          (*e)[sizeof kCommandLineVariable - 1] != '=')
        variables.emplace_back(*e);
    variables.push_back(std::string(kCommandLineVariable) + "=" + kern_Utf16ToUtf8(given));
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    char* argv[] = {host, nullptr};
    pid_t pid = 0;
    const int error = posix_spawn(&pid, host, nullptr, nullptr, argv, envp.data());
    if (error != 0) {
      delete child;
      const DWORD code = error == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
      local_Log(program, given, "failed " + std::to_string(code));
      SetLastError(code);
      return FALSE;
    }
    child->pid = pid;
    local_Log(program, given, "started");
  }
  HANDLE process = plat_HandleAlloc(PLAT_HK_OTHER, child, local_CloseChild);
  if (!process) {
    local_CloseChild(child);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  HANDLE thread = plat_HandleAlloc(PLAT_HK_OTHER, nullptr, nullptr);
  if (!thread) {
    plat_HandleFree(process, PLAT_HK_NONE);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  processInformation->hProcess = process;
  processInformation->hThread = thread;
  processInformation->dwProcessId = static_cast<DWORD>(child->pid);
  processInformation->dwThreadId = static_cast<DWORD>(child->pid);
  return TRUE;
}

PLATAPI LPWSTR GetCommandLineW(void) {
  static std::u16string* line = nullptr;
  std::lock_guard<std::mutex> guard(local_Lock());
  if (!line) {
    line = new std::u16string;
    if (const char* given = std::getenv(kCommandLineVariable)) {
      *line = kern_Utf8ToUtf16(given);
    } else {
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
