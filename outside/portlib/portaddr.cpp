// Stand-in of the outside port library: the network address behind a
// printer port. It answers from portlib.ini beside it:
//   [Ports]    <port>=<answer>,<address>   (a port not listed answers 9)
//   [Settings] DelayMs=<n>                 every call takes n ms at least
// and logs each call to <root>/log/portlib.log, one line
// "<entry> port=\"<port>\" -> <answer> \"<address>\"", with a line
// "WARN overlap <entry>" when a call begins while another one runs. Each
// call leaves a short-lived helper thread behind; WaitForRunningThreads
// joins them ("WaitForRunningThreads joined=<n>"), and the detach joins any
// left ("detach joined=<n>"). The basic build (PORTLIB_BASIC) lacks
// WaitForRunningThreads and GetIPAddressFromPort.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr size_t kAddressBytes = 48;
constexpr DWORD kHelperMs = 20;
constexpr int kNotListed = 9;

std::mutex g_logLock;
std::mutex g_helperLock;
std::vector<HANDLE> g_helpers;
std::atomic<int> g_running{0};

void local_Log(const std::string& line) {
  std::lock_guard<std::mutex> hold(g_logLock);
  const std::string folder = std::string(plat_GetMachineRoot()) + "/log";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  if (FILE* file = std::fopen((folder + "/portlib.log").c_str(), "ab")) {
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
    std::fclose(file);
  }
}

std::string local_Quote(const char* text) {
  if (text == nullptr) return "null";
  std::string out = "\"";
  for (const char* p = text; *p; ++p) {
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x20 || b >= 0x7F || *p == '"' || *p == '\\') {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += *p;
    }
  }
  return out + "\"";
}

// The settings file beside this library.
std::string local_SettingsPath() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&local_SettingsPath)), &self);
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
  std::string text(path, length < MAX_PATH ? length : 0);
  const size_t slash = text.find_last_of('\\');
  return slash == std::string::npos ? std::string("portlib.ini") : text.substr(0, slash + 1) + "portlib.ini";
}

DWORD CALLBACK local_Helper(LPVOID) {
  Sleep(kHelperMs);
  return 0;
}

// Joins every helper thread left so far; answers how many there were.
size_t local_JoinHelpers() {
  std::vector<HANDLE> helpers;
  {
    std::lock_guard<std::mutex> hold(g_helperLock);
    helpers.swap(g_helpers);
  }
  for (HANDLE h : helpers) {
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
  }
  return helpers.size();
}

// One lookup: the delay, the answer for the port, the log lines.
int local_Lookup(const char* entry, const char* port, char* address) {
  if (g_running.fetch_add(1) > 0) local_Log(std::string("WARN overlap ") + entry);
  const std::string settings = local_SettingsPath();
  const UINT delay = GetPrivateProfileIntA("Settings", "DelayMs", 0, settings.c_str());
  if (delay > 0) Sleep(delay);
  int answer = kNotListed;
  std::string found;
  if (port != nullptr && address != nullptr && port[0] != 0) {
    char value[256] = {};
    GetPrivateProfileStringA("Ports", port, "", value, sizeof value, settings.c_str());
    char* comma = std::strchr(value, ',');
    if (comma != nullptr) {
      *comma = 0;
      answer = std::atoi(value);
      found.assign(comma + 1, std::min<size_t>(std::strlen(comma + 1), kAddressBytes - 1));
    }
  }
  if (address != nullptr) {
    std::memcpy(address, found.c_str(), found.size() + 1);
  }
  HANDLE helper = CreateThread(nullptr, 0, local_Helper, nullptr, 0, nullptr);
  if (helper != nullptr) {
    std::lock_guard<std::mutex> hold(g_helperLock);
    g_helpers.push_back(helper);
  }
  local_Log(std::string(entry) + " port=" + local_Quote(port) + " -> " + std::to_string(answer) + " " +
            local_Quote(found.c_str()));
  g_running.fetch_sub(1);
  return answer;
}

}  // namespace

DRV_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) {
    const size_t joined = local_JoinHelpers();
    if (joined > 0) local_Log("detach joined=" + std::to_string(joined));
  }
  return TRUE;
}

// GetAddressFromPort: the address behind a port.
// port: the port name; address: 48 bytes for the address text. Returns the
// listed answer (0-3 for an address found), 9 for a port not listed.
DRV_EXPORT int GetAddressFromPort(const char* port, char* address) {
  return local_Lookup("GetAddressFromPort", port, address);
}

#ifndef PORTLIB_BASIC
// GetIPAddressFromPort: the same, for the IPv4 address of the port.
DRV_EXPORT int GetIPAddressFromPort(const char* port, char* address) {
  return local_Lookup("GetIPAddressFromPort", port, address);
}

// WaitForRunningThreads: returns once every helper thread has ended.
DRV_EXPORT void WaitForRunningThreads(void) {
  if (g_running.load() > 0) local_Log("WARN overlap WaitForRunningThreads");
  local_Log("WaitForRunningThreads joined=" + std::to_string(local_JoinHelpers()));
}
#endif
