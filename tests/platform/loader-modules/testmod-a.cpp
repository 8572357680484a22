// Test module a: opens files, sets last-error values, loads other
// modules by bare name from its own folder and knows its own handle.
#include "testmod-common.h"

DRV_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  testmod_Report("testmod_a", reason);
  return TRUE;
}

// tma_CreateFile: creates a file for reading and writing, shared with no one.
// path: a system path. Returns the handle, or INVALID_HANDLE_VALUE with the
// last error of CreateFileW.
DRV_EXPORT HANDLE tma_CreateFile(LPCWSTR path) {
  return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// tma_Fail: fails the way a service does, with error as the last error.
// Returns FALSE.
DRV_EXPORT BOOL tma_Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// tma_LoadBare: LoadLibraryW called from inside this module.
DRV_EXPORT HMODULE tma_LoadBare(LPCWSTR name) { return LoadLibraryW(name); }

// tma_OwnHandle: this module's handle, found from an address of its code.
DRV_EXPORT HMODULE tma_OwnHandle(void) {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&tma_OwnHandle)), &self);
  return self;
}

DRV_EXPORT int tma_Seven(void) { return 7; }
DRV_EXPORT int tma_Nine(void) { return 9; }

DRV_EXPORT const DrvOrdinalExport drv_ordinal_exports[] = {{7, "tma_Seven"}, {9, "tma_Nine"}, {0, nullptr}};

// tma_OwnString: string id of this module's own resources.
DRV_EXPORT int tma_OwnString(UINT id, WCHAR* out, int cch) { return LoadStringW(tma_OwnHandle(), id, out, cch); }

namespace {

DWORD CALLBACK local_UnloadSelf(LPVOID parameter) {
  FreeLibraryAndExitThread(static_cast<HMODULE>(parameter), 42);
}

}  // namespace

// tma_StartUnloadThread: takes one more reference to this module and starts
// a thread that drops it with FreeLibraryAndExitThread (exit code 42).
// Returns the thread's handle, or null when either step fails.
DRV_EXPORT HANDLE tma_StartUnloadThread(void) {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&tma_StartUnloadThread)), &self))
    return nullptr;
  HANDLE thread = CreateThread(nullptr, 0, local_UnloadSelf, self, 0, nullptr);
  if (thread == nullptr) FreeLibrary(self);
  return thread;
}
