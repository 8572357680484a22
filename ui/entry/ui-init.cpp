// The module entry of the user-interface module. The loader calls DllMain,
// which hands over to DllInitialize: at process attach the module's paths,
// the field map and the job-context lock; at detach the reverse.
#include "common/fmap.h"
#include "common/module.h"
#include "common/trace.h"
#include "docev.h"
#include "ui-actctx.h"

// DllInitialize: the module's initialisation. module: this module; reason:
// DLL_PROCESS_ATTACH or DLL_PROCESS_DETACH (others do nothing). Always 1.
DRV_EXPORT BOOL WINAPI DllInitialize(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    mod_InitPaths(static_cast<HMODULE>(module), nullptr);
    trc_Init();
    trc_Print(u"DllInitialize_ATTACH");
    fmap_Load(static_cast<HMODULE>(module));
    docev_InitLock();
  } else if (reason == DLL_PROCESS_DETACH) {
    trc_Print(u"DllInitialize_DETACH");
    docev_DeleteLock();
    ui_ReleaseModuleActCtx();
    mod_Shutdown();
    fmap_Release();
  }
  return TRUE;
}

// DllMain: the loader's entry; everything happens in DllInitialize.
DRV_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  return DllInitialize(module, reason, reserved);
}
