// Activation contexts: recorded calls that change nothing, since this
// platform has a single version of every system library.
#include <algorithm>
#include <mutex>
#include <vector>

#include "kernel-private.h"
#include "platform/actctx.h"
#include "platform/handles.h"
#include "platform/machine.h"

namespace {

struct ActCtxLog {
  std::mutex lock;
  std::vector<PlatActCtxCall> calls;
  ULONG_PTR nextCookie = 1;
};

ActCtxLog& local_Log() {
  static auto* log = new ActCtxLog;
  return *log;
}

// The cookies each thread has activated and not yet deactivated.
thread_local std::vector<ULONG_PTR> t_active;

void local_Record(DWORD call, HANDLE context, ULONG_PTR cookie, BOOL result, LPCWSTR source) {
  PlatActCtxCall entry{};
  entry.call = call;
  entry.context = context;
  entry.cookie = cookie;
  entry.result = result;
  if (source != nullptr) {
    const std::u16string_view text = kern_WView(source).substr(0, 259);
    std::copy(text.begin(), text.end(), entry.source);
  }
  ActCtxLog& log = local_Log();
  std::lock_guard<std::mutex> guard(log.lock);
  log.calls.push_back(entry);
}

void local_Reset() {
  ActCtxLog& log = local_Log();
  std::lock_guard<std::mutex> guard(log.lock);
  log.calls.clear();
}

[[maybe_unused]] const bool g_actCtxHooked = (plat_AddResetHook(local_Reset), true);

// The object behind a context handle: nothing to keep but that it exists.
struct ActCtxObject {
  std::u16string source;
};

}  // namespace

PLATAPI HANDLE CreateActCtxW(PCACTCTXW context) {
  if (context == nullptr || context->cbSize != sizeof(ACTCTXW)) {
    local_Record(PLAT_ACTCTX_CREATE, INVALID_HANDLE_VALUE, 0, FALSE, nullptr);
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto* object = new ActCtxObject{std::u16string(kern_WView(context->lpSource))};
  HANDLE handle = plat_HandleAlloc(PLAT_HK_ACTCTX, object, [](void* p) { delete static_cast<ActCtxObject*>(p); });
  if (handle == nullptr) {
    delete object;
    local_Record(PLAT_ACTCTX_CREATE, INVALID_HANDLE_VALUE, 0, FALSE, context->lpSource);
    return INVALID_HANDLE_VALUE;
  }
  local_Record(PLAT_ACTCTX_CREATE, handle, 0, TRUE, context->lpSource);
  return handle;
}

PLATAPI BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie) {
  if (cookie == nullptr) {
    local_Record(PLAT_ACTCTX_ACTIVATE, context, 0, FALSE, nullptr);
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (context != nullptr && context != INVALID_HANDLE_VALUE && plat_HandleGet(context, PLAT_HK_ACTCTX) == nullptr) {
    local_Record(PLAT_ACTCTX_ACTIVATE, context, 0, FALSE, nullptr);
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    ActCtxLog& log = local_Log();
    std::lock_guard<std::mutex> guard(log.lock);
    *cookie = log.nextCookie++;
  }
  t_active.push_back(*cookie);
  local_Record(PLAT_ACTCTX_ACTIVATE, context, *cookie, TRUE, nullptr);
  return TRUE;
}

PLATAPI BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie) {
  (void)flags;
  auto found = std::find(t_active.begin(), t_active.end(), cookie);
  const BOOL ok = found != t_active.end() ? TRUE : FALSE;
  if (ok) t_active.erase(found);
  local_Record(PLAT_ACTCTX_DEACTIVATE, nullptr, cookie, ok, nullptr);
  if (!ok) SetLastError(ERROR_INVALID_PARAMETER);
  return ok;
}

PLATAPI void ReleaseActCtx(HANDLE context) {
  const BOOL ok = context != nullptr && plat_HandleFree(context, PLAT_HK_ACTCTX) ? TRUE : FALSE;
  local_Record(PLAT_ACTCTX_RELEASE, context, 0, ok, nullptr);
}

PLATAPI DWORD plat_ActCtxCallCount(void) {
  ActCtxLog& log = local_Log();
  std::lock_guard<std::mutex> guard(log.lock);
  return static_cast<DWORD>(log.calls.size());
}

PLATAPI BOOL plat_ActCtxCallGet(DWORD index, PlatActCtxCall* call) {
  ActCtxLog& log = local_Log();
  std::lock_guard<std::mutex> guard(log.lock);
  if (call == nullptr || index >= log.calls.size()) return FALSE;
  *call = log.calls[index];
  return TRUE;
}

PLATAPI void plat_ActCtxCallClear(void) { local_Reset(); }
