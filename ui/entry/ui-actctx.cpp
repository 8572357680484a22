// The module's activation context: made once from the module's own
// manifest resource and kept until the module is unloaded. Without one the
// calls run in the process's default context.
#include "ui-actctx.h"

#include <mutex>

#include "common/module.h"

namespace {

constexpr WORD kManifestResource = 2;

std::mutex g_lock;
HANDLE g_context = INVALID_HANDLE_VALUE;
bool g_made = false;

HANDLE local_ModuleContext() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (!g_made) {
    ACTCTXW context{};
    context.cbSize = sizeof(ACTCTXW);
    context.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.hModule = mod_GetInstance();
    context.lpResourceName = MAKEINTRESOURCEW(kManifestResource);
    g_context = CreateActCtxW(&context);
    g_made = true;
  }
  return g_context == INVALID_HANDLE_VALUE ? nullptr : g_context;
}

// Runs call with the module's context active; a context that cannot be
// activated leaves the call in the current one.
template <typename Call>
auto local_WithContext(Call call) {
  ULONG_PTR cookie = 0;
  const bool active = ActivateActCtx(local_ModuleContext(), &cookie) != FALSE;
  auto result = call();
  if (active) DeactivateActCtx(0, cookie);
  return result;
}

}  // namespace

HMODULE ui_LoadLibraryActCtx(LPCWSTR name) {
  return local_WithContext([name] { return LoadLibraryW(name); });
}

HPROPSHEETPAGE ui_CreatePageActCtx(LPCPROPSHEETPAGEW page) {
  return local_WithContext([page] { return CreatePropertySheetPageW(page); });
}

INT_PTR ui_DialogBoxActCtx(HINSTANCE instance, LPCWSTR dialog, HWND owner, DLGPROC procedure, LPARAM param) {
  return local_WithContext([=] { return DialogBoxParamW(instance, dialog, owner, procedure, param); });
}

void ui_ReleaseModuleActCtx(void) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_made && g_context != INVALID_HANDLE_VALUE) ReleaseActCtx(g_context);
  g_context = INVALID_HANDLE_VALUE;
  g_made = false;
}
