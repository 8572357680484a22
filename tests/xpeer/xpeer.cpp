// The second process of the tests across processes: started on the test's
// machine root, it reads one command a line from its input and answers on
// its output, so a test can hold, set and look at objects from outside its
// own process (named objects, atoms, windows, the spooler's queue).
//
// Arguments are separated by single blanks; "%20" stands for a blank in one.
//   mutex NAME [everyone]      CreateMutexW: "created", "existed" or "error <code>"
//   event NAME MANUAL INITIAL [everyone]
//                              CreateEventW (0/1 flags), answers as mutex
//   open-event NAME            OpenEventW: "opened" or "error <code>"
//   set NAME / reset NAME      SetEvent / ResetEvent of a held event: "done"
//   wait NAME MS               WaitForSingleObject: "wait <result>"
//   close NAME                 closes the held handle: "closed"
//   release NAME               ReleaseMutex of a held mutex: "done" or "error <code>"
//   atom-add TEXT              GlobalAddAtomW: "atom <n>" (0 with the error)
//   atom-find TEXT             GlobalFindAtomW: "atom <n>"
//   atom-delete N              GlobalDeleteAtom: "deleted <answer>"
//   atom-name N                GlobalGetAtomNameW: "name <text>" or "error <code>"
//   window CLASS TITLE         a top-level window: "window <hwnd>"
//   pump MS                    runs the message loop for MS and prints each
//                              message of a window of ours as
//                              "message <msg> <wParam> <lParam> <hwnd>", then "pumped"
//   find-post CLASS TITLE MSG W L
//                              FindWindowW, then PostMessageW: "posted <hwnd>"
//                              or "missing"
//   job-start PRINTER DOC      starts and ends a job: "job <id>"
//   job-open PRINTER DOC       starts a job and keeps it open: "job <id>"
//   job-end                    ends the open job: "ended"
//   job-delete PRINTER ID      SetJobW JOB_CONTROL_DELETE: "done" or "error <code>"
//   job-printed ID             plat_SpoolerSetJobPrinted: "done" or "error <code>"
//   rename PRINTER NEWNAME     SetPrinterW level 2 with the new name: "done" or "error <code>"
//   set-printer PRINTER ATTRIBUTES
//                              SetPrinterW level 2 attributes: "done" or "error <code>"
//   sleep MS                   "slept"
//   exit CODE                  ends the process with CODE
// The input's end ends the process with 0.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

std::u16string local_Wide(const std::string& utf8) {
  int need = plat_Utf8ToWide(utf8.c_str(), -1, nullptr, 0);
  std::u16string out(static_cast<size_t>(need) + 1, u'\0');
  plat_Utf8ToWide(utf8.c_str(), -1, out.data(), need + 1);
  out.resize(static_cast<size_t>(need));
  return out;
}

std::string local_Utf8(const std::u16string& text) {
  int need = plat_WideToUtf8(text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  std::string out(static_cast<size_t>(need) + 1, '\0');
  plat_WideToUtf8(text.c_str(), static_cast<int>(text.size()), out.data(), need + 1);
  out.resize(static_cast<size_t>(need));
  return out;
}

std::vector<std::string> local_Split(const std::string& line) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    std::string part = line.substr(at, end - at);
    std::string plain;
    for (size_t i = 0; i < part.size(); ++i) {
      if (part.compare(i, 3, "%20") == 0) {
        plain += ' ';
        i += 2;
      } else {
        plain += part[i];
      }
    }
    parts.push_back(plain);
    at = end + 1;
  }
  return parts;
}

void local_Say(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

// The descriptor every user may use: Everyone GENERIC_ALL.
struct EveryoneDescriptor {
  SECURITY_DESCRIPTOR absolute{};
  BYTE acl[64] = {};
  PSID everyone = nullptr;
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  EveryoneDescriptor() {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    AllocateAndInitializeSid(&world, 1, 0, 0, 0, 0, 0, 0, 0, 0, &everyone);
    InitializeSecurityDescriptor(&absolute, SECURITY_DESCRIPTOR_REVISION);
    InitializeAcl(reinterpret_cast<PACL>(acl), sizeof acl, ACL_REVISION);
    AddAccessAllowedAce(reinterpret_cast<PACL>(acl), ACL_REVISION, GENERIC_ALL, everyone);
    SetSecurityDescriptorDacl(&absolute, TRUE, reinterpret_cast<PACL>(acl), FALSE);
    attributes.lpSecurityDescriptor = &absolute;
  }
  ~EveryoneDescriptor() { FreeSid(everyone); }
};

std::map<std::string, HANDLE> g_held;
HANDLE g_openJobPrinter = nullptr;

LRESULT CALLBACK local_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

void local_Created(const std::string& name, HANDLE handle) {
  if (!handle) {
    local_Say("error " + std::to_string(GetLastError()));
    return;
  }
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  g_held[name] = handle;
  local_Say(existed ? "existed" : "created");
}

HANDLE local_Printer(const std::string& name, ACCESS_MASK access) {
  std::u16string wide = local_Wide(name);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  HANDLE printer = nullptr;
  OpenPrinterW(wide.data(), &printer, &defaults);
  return printer;
}

void local_Answer(BOOL ok) { local_Say(ok ? "done" : "error " + std::to_string(GetLastError())); }

bool local_Command(const std::vector<std::string>& a) {
  const std::string& c = a[0];
  auto arg = [&a](size_t i) { return i < a.size() ? a[i] : std::string(); };
  if (c == "mutex") {
    EveryoneDescriptor everyone;
    std::u16string name = local_Wide(arg(1));
    local_Created(arg(1), CreateMutexW(arg(2) == "everyone" ? &everyone.attributes : nullptr, FALSE, name.c_str()));
  } else if (c == "event") {
    EveryoneDescriptor everyone;
    std::u16string name = local_Wide(arg(1));
    local_Created(arg(1), CreateEventW(arg(4) == "everyone" ? &everyone.attributes : nullptr, arg(2) == "1",
                                       arg(3) == "1", name.c_str()));
  } else if (c == "open-event") {
    std::u16string name = local_Wide(arg(1));
    HANDLE event = OpenEventW(EVENT_ALL_ACCESS, FALSE, name.c_str());
    if (event) g_held[arg(1)] = event;
    local_Say(event ? "opened" : "error " + std::to_string(GetLastError()));
  } else if (c == "set" || c == "reset") {
    local_Answer(c == "set" ? SetEvent(g_held[arg(1)]) : ResetEvent(g_held[arg(1)]));
  } else if (c == "wait") {
    local_Say("wait " + std::to_string(WaitForSingleObject(g_held[arg(1)], static_cast<DWORD>(atol(arg(2).c_str())))));
  } else if (c == "release") {
    local_Answer(ReleaseMutex(g_held[arg(1)]));
  } else if (c == "close") {
    CloseHandle(g_held[arg(1)]);
    g_held.erase(arg(1));
    local_Say("closed");
  } else if (c == "atom-add" || c == "atom-find") {
    std::u16string text = local_Wide(arg(1));
    ATOM atom = c == "atom-add" ? GlobalAddAtomW(text.c_str()) : GlobalFindAtomW(text.c_str());
    local_Say("atom " + std::to_string(atom));
  } else if (c == "atom-delete") {
    local_Say("deleted " + std::to_string(GlobalDeleteAtom(static_cast<ATOM>(atol(arg(1).c_str())))));
  } else if (c == "atom-name") {
    WCHAR name[300] = {};
    UINT length = GlobalGetAtomNameW(static_cast<ATOM>(atol(arg(1).c_str())), name, 300);
    local_Say(length ? "name " + local_Utf8(std::u16string(name, length)) : "error " + std::to_string(GetLastError()));
  } else if (c == "window") {
    std::u16string className = local_Wide(arg(1)), title = local_Wide(arg(2));
    WNDCLASSW wc{};
    wc.lpfnWndProc = local_WindowProc;
    wc.lpszClassName = className.c_str();
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, className.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    local_Say("window " + std::to_string(reinterpret_cast<uintptr_t>(window)));
  } else if (c == "pump") {
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(atol(arg(1).c_str()));
    while (GetTickCount64() < until) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message < WM_USER) continue;
        local_Say("message " + std::to_string(msg.message) + " " + std::to_string(msg.wParam) + " " +
                  std::to_string(msg.lParam) + " " + std::to_string(reinterpret_cast<uintptr_t>(msg.hwnd)));
      }
      Sleep(5);
    }
    local_Say("pumped");
  } else if (c == "find-post") {
    std::u16string className = local_Wide(arg(1)), title = local_Wide(arg(2));
    HWND window = FindWindowW(className.c_str(), title.c_str());
    if (window && PostMessageW(window, static_cast<UINT>(atol(arg(3).c_str())),
                               static_cast<WPARAM>(strtoull(arg(4).c_str(), nullptr, 10)),
                               static_cast<LPARAM>(strtoll(arg(5).c_str(), nullptr, 10))))
      local_Say("posted " + std::to_string(reinterpret_cast<uintptr_t>(window)));
    else
      local_Say("missing");
  } else if (c == "job-start" || c == "job-open") {
    HANDLE printer = local_Printer(arg(1), PRINTER_ACCESS_USE);
    std::u16string doc = local_Wide(arg(2));
    DOC_INFO_1W info{doc.data(), nullptr, nullptr};
    DWORD id = printer ? StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info)) : 0;
    if (c == "job-start") {
      if (id) EndDocPrinter(printer);
      if (printer) ClosePrinter(printer);
    } else {
      g_openJobPrinter = printer;
    }
    local_Say("job " + std::to_string(id));
  } else if (c == "job-end") {
    EndDocPrinter(g_openJobPrinter);
    ClosePrinter(g_openJobPrinter);
    g_openJobPrinter = nullptr;
    local_Say("ended");
  } else if (c == "job-delete") {
    HANDLE printer = local_Printer(arg(1), PRINTER_ACCESS_USE);
    BOOL ok = printer && SetJobW(printer, static_cast<DWORD>(atol(arg(2).c_str())), 0, nullptr, JOB_CONTROL_DELETE);
    local_Answer(ok);
    if (printer) ClosePrinter(printer);
  } else if (c == "job-printed") {
    local_Answer(plat_SpoolerSetJobPrinted(static_cast<DWORD>(atol(arg(1).c_str()))));
  } else if (c == "rename" || c == "set-printer") {
    HANDLE printer = local_Printer(arg(1), PRINTER_ALL_ACCESS);
    BOOL ok = FALSE;
    if (printer) {
      DWORD needed = 0;
      GetPrinterW(printer, 2, nullptr, 0, &needed);
      std::vector<BYTE> buffer(needed);
      if (GetPrinterW(printer, 2, buffer.data(), needed, &needed)) {
        PRINTER_INFO_2W info;
        std::memcpy(&info, buffer.data(), sizeof info);
        std::u16string newName = local_Wide(arg(2));
        if (c == "rename") info.pPrinterName = newName.data();
        else info.Attributes = static_cast<DWORD>(strtoul(arg(2).c_str(), nullptr, 0));
        ok = SetPrinterW(printer, 2, reinterpret_cast<BYTE*>(&info), 0);
      }
      ClosePrinter(printer);
    }
    local_Answer(ok);
  } else if (c == "sleep") {
    Sleep(static_cast<DWORD>(atol(arg(1).c_str())));
    local_Say("slept");
  } else if (c == "exit") {
    std::exit(atoi(arg(1).c_str()));
  } else {
    local_Say("unknown " + c);
  }
  return true;
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    local_Command(local_Split(line));
  }
  return 0;
}
