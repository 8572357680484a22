// The module loader: shared libraries and resource containers by file name.
//
// A module is a shared library (opened with the host's dynamic linker) or a
// resource container (recognised by its magic, kept in memory as a data
// module that runs no code). HMODULE values are handles of the platform's
// handle table (PLAT_HK_MODULE), shared by every module of the process.
//
// Name resolution: a bare file name (no '\' or '/') is looked for first in
// the folder of the module that calls the loader, then in the system folder
// c:\windows\system32 of the machine root. A name with a folder is a system
// path (c:\..., or z:\... for the whole host file system). File names match
// case-insensitively; a name without an extension gets ".dll", as the real
// loader appends it.
//
// A library may export:
//   BOOL DllMain(HINSTANCE, DWORD reason, LPVOID)  called with
//       DLL_PROCESS_ATTACH at its first load and DLL_PROCESS_DETACH at its
//       last FreeLibrary; an attach answering FALSE fails the load.
//   drv_ordinal_exports  a table of {ordinal, name} pairs (ended by ordinal 0)
//       through which GetProcAddress answers MAKEINTRESOURCE(ordinal) names.
// Modules still loaded when the process ends get no detach call; their
// attach routine runs under the loader lock, which may be taken again
// (an attach routine may load other modules).
#pragma once

#include "platform/wintypes.h"

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001u
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u
#define LOAD_IGNORE_CODE_AUTHZ_LEVEL 0x00000010u
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020u
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040u

#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001u
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002u
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004u

// One row of a library's ordinal table.
typedef struct DrvOrdinalExport {
  WORD ordinal;      // 1..65535; 0 ends the table
  const char* name;  // the export's name, also exported by name
} DrvOrdinalExport;

// The symbol under which a library exports its ordinal table, e.g.
//   DRV_EXPORT const DrvOrdinalExport drv_ordinal_exports[] = {{1, "Foo"}, {0, nullptr}};
#define DRV_ORDINAL_EXPORTS_SYMBOL "drv_ordinal_exports"

typedef BOOL (*PDLLMAIN)(HINSTANCE instance, DWORD reason, LPVOID reserved);

// plat_LoadLibraryFrom: the loader behind LoadLibraryW, LoadLibraryA and
// LoadLibraryExW. fileName: bare name or system path; file: must be null;
// flags: as LoadLibraryExW; callerModule: an address inside the module whose
// folder a bare name is looked for in first (null: only the system folder).
// Returns as LoadLibraryW.
PLATAPI HMODULE plat_LoadLibraryFrom(LPCWSTR fileName, HANDLE file, DWORD flags, const void* callerModule);

// plat_LoadLibraryFromA: plat_LoadLibraryFrom for an ANSI (ASCII) name; a
// null name answers ERROR_INVALID_PARAMETER.
PLATAPI HMODULE plat_LoadLibraryFromA(LPCSTR fileName, const void* callerModule);

// Every module has its own hidden __dso_handle, so its address names the
// module the call is compiled into. A return address would not: an
// optimised `return LoadLibraryW(name);` becomes a tail jump, and the
// caller's caller would be searched.
extern "C" __attribute__((visibility("hidden"))) void* __dso_handle;

// LoadLibraryW: loads a library or resource container, or counts another
// reference to one already loaded. fileName: bare name or system path.
// Returns the module handle; null with ERROR_MOD_NOT_FOUND (no such file),
// ERROR_BAD_FORMAT (neither a library nor a sound container) or
// ERROR_DLL_INIT_FAILED (its attach routine refused).
static inline HMODULE LoadLibraryW(LPCWSTR fileName) {
  return plat_LoadLibraryFrom(fileName, nullptr, 0, &__dso_handle);
}

// LoadLibraryA: LoadLibraryW for an ANSI (ASCII) name.
// fileName: as LoadLibraryW. Returns as LoadLibraryW; null name: ERROR_INVALID_PARAMETER.
static inline HMODULE LoadLibraryA(LPCSTR fileName) { return plat_LoadLibraryFromA(fileName, &__dso_handle); }

// LoadLibraryExW: LoadLibraryW with flags. file must be null.
// DONT_RESOLVE_DLL_REFERENCES or an AS_DATAFILE/AS_IMAGE_RESOURCE flag loads a
// library without running its attach routine; a resource container loads as
// a data module whatever the flags. Returns as LoadLibraryW.
static inline HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags) {
  return plat_LoadLibraryFrom(fileName, file, flags, &__dso_handle);
}

// LoadLibraryExA: LoadLibraryExW for an ANSI name. Same arguments and
// results; a null name answers ERROR_INVALID_PARAMETER. LOAD_WITH_ALTERED_
// SEARCH_PATH needs nothing more: a bare name that a module loads is looked
// for in that module's folder first anyway.
PLATAPI HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE file, DWORD flags);

// FreeLibrary: drops one reference; the last one detaches and unloads.
// module: a loaded module. Returns TRUE, or FALSE with ERROR_MOD_NOT_FOUND.
PLATAPI BOOL FreeLibrary(HMODULE module);

// GetProcAddress: the address of an export of the library itself (never one
// of the libraries it links). name: a name, or MAKEINTRESOURCE(ordinal).
// Returns the address, or null with ERROR_PROC_NOT_FOUND (ERROR_MOD_NOT_FOUND
// for an unknown module).
PLATAPI FARPROC GetProcAddress(HMODULE module, LPCSTR name);

// GetModuleFileNameW: the module's full system path (c:\... or z:\...).
// module: null for the program. Copies at most size-1 characters and a NUL;
// returns the length, or size with ERROR_INSUFFICIENT_BUFFER when cut, or 0
// with ERROR_MOD_NOT_FOUND for an unknown module.
PLATAPI DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

// GetModuleFileNameA: GetModuleFileNameW in ASCII (other characters as '?').
// Same arguments and results.
PLATAPI DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

// GetModuleHandleW: the handle of a module already in the process, counting
// no reference. moduleName: file name (or path) of it; null for the program.
// Returns the handle, or null with ERROR_MOD_NOT_FOUND.
PLATAPI HMODULE GetModuleHandleW(LPCWSTR moduleName);

// GetModuleHandleA: GetModuleHandleW for an ANSI name.
//
// The name "KERNEL32" (any case, with or without ".dll") answers the system
// library's pseudo-module: GetProcAddress on it gives the loader's own
// LoadLibraryExA, FreeLibrary and GetProcAddress (null for other names), and
// FreeLibrary on it does nothing. GetModuleHandleW knows the name too.
PLATAPI HMODULE GetModuleHandleA(LPCSTR moduleName);

// GetModuleHandleExW: GetModuleHandleW with flags. FROM_ADDRESS: name is an
// address inside the module; UNCHANGED_REFCOUNT: no reference is counted
// (otherwise the caller frees one with FreeLibrary). Returns TRUE with
// *module set, or FALSE with *module null and ERROR_MOD_NOT_FOUND
// (ERROR_INVALID_PARAMETER when module is null).
PLATAPI BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module);

// DisableThreadLibraryCalls: thread attach calls are never made here.
// module: ignored. Returns TRUE.
PLATAPI BOOL DisableThreadLibraryCalls(HMODULE module);

// plat_LoaderModuleCount: modules currently loaded through LoadLibrary (for
// leak checks in tests). Returns the count of records with references.
PLATAPI DWORD plat_LoaderModuleCount(void);

// plat_LoaderModuleRefs: the reference count of a loaded module (what its
// FreeLibrary calls still have to drop), for tests that follow a module's
// lifetime. 0 for an unknown or unloaded module and for the modules that
// were in the process before (pinned, never counted).
PLATAPI DWORD plat_LoaderModuleRefs(HMODULE module);
