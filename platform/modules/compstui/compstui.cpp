// Stand-in of the common property-sheet library: CommonPropertySheetUIW
// and its callback protocol (platform/compstui.h) over the platform's
// PropertySheetW. Each call appends its lines to <root>/log/compstui.log:
//   "CommonPropertySheetUIW" at the start,
//   "cb<N> <REASON>" when callback N is called and "cb<N> <REASON> -> <answer>"
//   when it returns (cb0 is the top callback, children are numbered as
//   they are added),
//   "cb<N> <FUNCTION> <arguments> -> <answer>" for each pfnComPropSheet call
//   (pages are p1, p2, ... in the order added),
//   "sheet caption=\"...\" pages=<n> apply=<yes|no> -> <answer>" for the frame,
//   "answer <a> result=<r>" at the end.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/compstui.h"
#include "platform/platform.h"

namespace {

struct CpsNode {
  PFNPROPSHEETUI callback = nullptr;
  PROPSHEETUI_INFO info{};
  int number = 0;
  CpsNode* parent = nullptr;
  std::vector<CpsNode*> children;
  bool alive = true;  // false after a failed INIT
};

struct CpsPage {
  HPROPSHEETPAGE handle = nullptr;
  CpsNode* owner = nullptr;
  int number = 0;
};

struct CpsCall {
  std::vector<std::unique_ptr<CpsNode>> nodes;
  std::vector<CpsPage> pages;
  int addCalls = 0;
  int failAdd = 0;  // the ADD_HPROPSHEETPAGE call that answers 0 (0: none)
  int pageNumbers = 0;
  int log = -1;  // the log, open from the first line of a thread's outermost call to its end
};

// The calls running on each thread (a sheet may open another one), by
// thread id. The module keeps no thread-local storage: it is loaded and
// freed while threads run, and would leave its blocks behind in them.
std::mutex g_callsLock;
std::map<DWORD, std::vector<CpsCall*>> g_calls;

// The calls of this thread, innermost last.
std::vector<CpsCall*> local_ThreadCalls() {
  std::lock_guard<std::mutex> guard(g_callsLock);
  const auto found = g_calls.find(GetCurrentThreadId());
  return found == g_calls.end() ? std::vector<CpsCall*>() : found->second;
}

std::string local_LogFolder() { return std::string(plat_GetMachineRoot()) + "/log"; }

// The log opened for appending; its folder is made only when it is missing.
int local_OpenLog() {
  const std::string path = local_LogFolder() + "/compstui.log";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0 && errno == ENOENT) {
    std::error_code ignored;
    std::filesystem::create_directories(local_LogFolder(), ignored);
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  }
  return fd;
}

// Each line is one write, so it is in the file before the library calls
// out again; a thread's outermost call keeps the file open until it ends.
void local_Log(const std::string& line) {
  CpsCall* outer = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_callsLock);
    const auto found = g_calls.find(GetCurrentThreadId());
    if (found != g_calls.end() && !found->second.empty()) outer = found->second.front();
  }
  int fd = outer != nullptr ? outer->log : -1;
  if (fd < 0) fd = local_OpenLog();
  if (fd < 0) return;
  const std::string text = line + "\n";
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (outer != nullptr) {
    outer->log = fd;
  } else {
    close(fd);
  }
}

// The control file: "ADD_HPROPSHEETPAGE <n> 0" makes the n-th addition of
// a call fail. Other lines are ignored.
int local_FailingAdd() {
  FILE* file = fopen((local_LogFolder() + "/compstui.ctl").c_str(), "rb");
  if (file == nullptr) return 0;
  int failing = 0;
  char line[256];
  while (fgets(line, sizeof line, file) != nullptr) {
    char name[64];
    int n = 0, answer = 1;
    if (sscanf(line, "%63s %d %d", name, &n, &answer) == 3 && std::string(name) == "ADD_HPROPSHEETPAGE" &&
        answer == 0 && n > 0) {
      failing = n;
    }
  }
  fclose(file);
  return failing;
}

std::string local_Narrow(LPCWSTR text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  return out;
}

const char* local_ReasonName(WORD reason) {
  switch (reason) {
    case PROPSHEETUI_REASON_INIT: return "INIT";
    case PROPSHEETUI_REASON_GET_INFO_HEADER: return "GET_INFO_HEADER";
    case PROPSHEETUI_REASON_DESTROY: return "DESTROY";
    case PROPSHEETUI_REASON_SET_RESULT: return "SET_RESULT";
    default: return "REASON";
  }
}

std::string local_Cb(const CpsNode* node) { return "cb" + std::to_string(node->number); }

std::string local_PageName(const CpsCall* call, LPARAM handle) {
  for (const CpsPage& page : call->pages)
    if (reinterpret_cast<LPARAM>(page.handle) == handle) return "p" + std::to_string(page.number);
  return handle == 0 ? "0" : "unknown";
}

LONG local_CallBack(CpsNode* node, WORD reason, LPARAM lParam) {
  node->info.Reason = reason;
  local_Log(local_Cb(node) + " " + local_ReasonName(reason));
  const LONG answer = node->callback(&node->info, lParam);
  local_Log(local_Cb(node) + " " + local_ReasonName(reason) + " -> " + std::to_string(answer));
  return answer;
}

// The call and node behind a hComPropSheet, searched among the running calls.
bool local_Resolve(HANDLE handle, CpsCall** call, CpsNode** node) {
  const std::vector<CpsCall*> calls = local_ThreadCalls();
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
    for (const auto& candidate : (*it)->nodes) {
      if (reinterpret_cast<HANDLE>(candidate.get()) == handle && candidate->alive) {
        *call = *it;
        *node = candidate.get();
        return true;
      }
    }
  }
  return false;
}

// Destroys the pages a node (and its children) added.
void local_DropPages(CpsCall* call, const CpsNode* node) {
  std::vector<CpsPage> kept;
  for (const CpsPage& page : call->pages) {
    bool owned = false;
    for (const CpsNode* n = page.owner; n != nullptr; n = n->parent)
      if (n == node) owned = true;
    if (owned) {
      DestroyPropertySheetPage(page.handle);
    } else {
      kept.push_back(page);
    }
  }
  call->pages = std::move(kept);
}

LONG_PTR CALLBACK local_ComPropSheet(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2);

CpsNode* local_NewNode(CpsCall* call, PFNPROPSHEETUI callback, LPARAM lParamInit, CpsNode* parent) {
  auto node = std::make_unique<CpsNode>();
  node->callback = callback;
  node->number = static_cast<int>(call->nodes.size());
  node->parent = parent;
  node->info.cbSize = sizeof(PROPSHEETUI_INFO);
  node->info.Version = 0x0100;
  node->info.hComPropSheet = reinterpret_cast<HANDLE>(node.get());
  node->info.pfnComPropSheet = local_ComPropSheet;
  node->info.lParamInit = lParamInit;
  if (parent != nullptr) parent->children.push_back(node.get());
  call->nodes.push_back(std::move(node));
  return call->nodes.back().get();
}

LONG_PTR local_AddPage(CpsCall* call, CpsNode* node, LPARAM lParam1) {
  ++call->addCalls;
  const auto handle = reinterpret_cast<HPROPSHEETPAGE>(lParam1);
  LONG_PTR answer = 0;
  std::string name = "0";
  if (handle != nullptr && call->addCalls != call->failAdd) {
    CpsPage page{handle, node, ++call->pageNumbers};
    call->pages.push_back(page);
    name = "p" + std::to_string(page.number);
    answer = lParam1;
  }
  local_Log(local_Cb(node) + " ADD_HPROPSHEETPAGE " + name + " -> " + (answer != 0 ? name : std::string("0")));
  return answer;
}

LONG_PTR local_AddChild(CpsCall* call, CpsNode* node, LPARAM lParam1, LPARAM lParam2) {
  LONG_PTR answer = 0;
  CpsNode* child = nullptr;
  if (lParam1 != 0) {
    child = local_NewNode(call, reinterpret_cast<PFNPROPSHEETUI>(lParam1), lParam2, node);
    if (local_CallBack(child, PROPSHEETUI_REASON_INIT, lParam2) > 0) {
      answer = reinterpret_cast<LONG_PTR>(child->info.hComPropSheet);
    } else {
      local_DropPages(call, child);
      child->alive = false;
      node->children.pop_back();
    }
  }
  local_Log(local_Cb(node) + " ADD_PFNPROPSHEETUIW " + (child != nullptr ? local_Cb(child) : std::string("0")) +
            " -> " + (answer != 0 ? local_Cb(child) : std::string("0")));
  return answer;
}

LONG_PTR local_SetResult(CpsCall* call, CpsNode* node, LPARAM lParam1, LPARAM lParam2) {
  CpsNode* owner = nullptr;
  for (const CpsPage& page : call->pages)
    if (reinterpret_cast<LPARAM>(page.handle) == lParam1) owner = page.owner;
  LONG_PTR answer = 0;
  if (owner != nullptr) {
    SETRESULT_INFO result{};
    result.cbSize = sizeof result;
    result.hSetResult = reinterpret_cast<HANDLE>(lParam1);
    result.Result = lParam2;
    local_CallBack(owner, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&result));
    answer = 1;
  }
  local_Log(local_Cb(node) + " SET_RESULT " + local_PageName(call, lParam1) + " " + std::to_string(lParam2) + " -> " +
            std::to_string(answer));
  return answer;
}

LONG_PTR CALLBACK local_ComPropSheet(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2) {
  CpsCall* call = nullptr;
  CpsNode* node = nullptr;
  if (!local_Resolve(hComPropSheet, &call, &node)) {
    local_Log("unknown hComPropSheet function " + std::to_string(function) + " -> 0");
    return 0;
  }
  switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE: return local_AddPage(call, node, lParam1);
    case CPSFUNC_ADD_PFNPROPSHEETUIW: return local_AddChild(call, node, lParam1, lParam2);
    case CPSFUNC_SET_RESULT: return local_SetResult(call, node, lParam1, lParam2);
    default:
      local_Log(local_Cb(node) + " function " + std::to_string(function) + " -> 0");
      return 0;
  }
}

// DESTROY to a node's children first, then to it.
void local_Destroy(CpsNode* node) {
  for (CpsNode* child : node->children) local_Destroy(child);
  local_CallBack(node, PROPSHEETUI_REASON_DESTROY, 0);
}

// Pops the call from the thread's stack when the call ends.
struct CallScope {
  CpsCall* call;
  explicit CallScope(CpsCall* c) : call(c) {
    std::lock_guard<std::mutex> guard(g_callsLock);
    g_calls[GetCurrentThreadId()].push_back(c);
  }
  ~CallScope() {
    if (call->log >= 0) close(call->log);
    std::lock_guard<std::mutex> guard(g_callsLock);
    const auto found = g_calls.find(GetCurrentThreadId());
    if (found == g_calls.end()) return;
    found->second.pop_back();
    if (found->second.empty()) g_calls.erase(found);
  }
};

}  // namespace

// CommonPropertySheetUIW: builds and runs a sheet through callbacks.
// owner: the sheet's owner; callback: the top callback (null: -1); lParam:
// its lParamInit; result: receives the top callback's Result (may be null).
// Returns CPSUI_OK, CPSUI_CANCEL or -1 (see platform/compstui.h).
DRV_EXPORT LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI callback, LPARAM lParam, LPDWORD result) {
  CpsCall call;
  CallScope scope(&call);
  local_Log("CommonPropertySheetUIW");
  if (callback == nullptr) {
    local_Log("answer -1");
    return -1;
  }
  call.failAdd = local_FailingAdd();
  CpsNode* top = local_NewNode(&call, callback, lParam, nullptr);
  if (local_CallBack(top, PROPSHEETUI_REASON_INIT, lParam) <= 0) {
    local_DropPages(&call, top);
    local_Log("answer -1");
    return -1;
  }
  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof header;
  header.hWndParent = owner;
  local_CallBack(top, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));
  std::u16string caption;
  for (LPCWSTR p = header.pTitle; p != nullptr && *p != 0; ++p) caption.push_back(*p);
  if ((header.Flags & PSUIHDRF_PROPTITLE) != 0) caption += u" Properties";
  LONG answer = -1;
  if (!call.pages.empty()) {
    std::vector<HPROPSHEETPAGE> handles;
    for (const CpsPage& page : call.pages) handles.push_back(page.handle);
    PROPSHEETHEADERW sheet{};
    sheet.dwSize = sizeof sheet;
    sheet.dwFlags = PSH_DEFAULT;
    if ((header.Flags & PSUIHDRF_NOAPPLYNOW) != 0) sheet.dwFlags |= PSH_NOAPPLYNOW;
    sheet.hwndParent = owner;
    sheet.hInstance = header.hInst;
    if ((header.Flags & PSUIHDRF_USEHICON) != 0) {
      sheet.dwFlags |= PSH_USEHICON;
      sheet.hIcon = header.hIcon;
    } else if (header.IconID != 0 && header.hInst != nullptr) {
      sheet.dwFlags |= PSH_USEICONID;
      sheet.pszIcon = MAKEINTRESOURCEW(header.IconID);
    }
    sheet.pszCaption = caption.c_str();
    sheet.nPages = static_cast<UINT>(handles.size());
    sheet.phpage = handles.data();
    const INT_PTR shown = PropertySheetW(&sheet);
    // The sheet destroyed the page handles it was given.
    call.pages.clear();
    answer = shown == 1 ? CPSUI_OK : shown == 0 ? CPSUI_CANCEL : -1;
    local_Log("sheet caption=\"" + local_Narrow(caption.c_str()) + "\" pages=" + std::to_string(handles.size()) +
              " apply=" + ((sheet.dwFlags & PSH_NOAPPLYNOW) != 0 ? "no" : "yes") + " -> " + std::to_string(shown));
  }
  local_Destroy(top);
  if (result != nullptr) *result = static_cast<DWORD>(top->info.Result);
  local_Log("answer " + std::to_string(answer) + " result=" + std::to_string(static_cast<LONG>(top->info.Result)));
  return answer;
}
