// Activation contexts: the calls that choose which side-by-side versions of
// the system's libraries a module binds. This platform has one version of
// everything, so they do nothing but answer as the real calls do and
// record each call (plat_ActCtxCall*) for tests.
#pragma once

#include "platform/wintypes.h"

typedef struct tagACTCTXW {
  ULONG cbSize;
  DWORD dwFlags;
  LPCWSTR lpSource;
  USHORT wProcessorArchitecture;
  LANGID wLangId;
  LPCWSTR lpAssemblyDirectory;
  LPCWSTR lpResourceName;
  LPCWSTR lpApplicationName;
  HMODULE hModule;
} ACTCTXW, *PACTCTXW;
typedef const ACTCTXW* PCACTCTXW;

static_assert(sizeof(void*) != 8 || sizeof(ACTCTXW) == 56);

#define ACTCTX_FLAG_PROCESSOR_ARCHITECTURE_VALID 0x00000001u
#define ACTCTX_FLAG_LANGID_VALID 0x00000002u
#define ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID 0x00000004u
#define ACTCTX_FLAG_RESOURCE_NAME_VALID 0x00000008u
#define ACTCTX_FLAG_SET_PROCESS_DEFAULT 0x00000010u
#define ACTCTX_FLAG_APPLICATION_NAME_VALID 0x00000020u
#define ACTCTX_FLAG_HMODULE_VALID 0x00000080u

// CreateActCtxW: a context handle (PLAT_HK_ACTCTX) that ReleaseActCtx
// frees. INVALID_HANDLE_VALUE with ERROR_INVALID_PARAMETER for a null
// record or a cbSize other than sizeof(ACTCTXW).
PLATAPI HANDLE CreateActCtxW(PCACTCTXW context);
// ActivateActCtx: *cookie gets a number that DeactivateActCtx takes (a null
// context activates the process default). FALSE with ERROR_INVALID_PARAMETER
// for a null cookie, ERROR_INVALID_HANDLE for a handle of another kind.
PLATAPI BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie);
// DeactivateActCtx: TRUE for a cookie ActivateActCtx gave on this thread
// and not yet deactivated; FALSE with ERROR_INVALID_PARAMETER otherwise.
PLATAPI BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie);
// ReleaseActCtx: frees a context handle (null and unknown handles: nothing).
PLATAPI void ReleaseActCtx(HANDLE context);

// The records of the calls, in order, since the last clear
// (plat_ResetMachineFacts clears them too).
#define PLAT_ACTCTX_CREATE 1
#define PLAT_ACTCTX_ACTIVATE 2
#define PLAT_ACTCTX_DEACTIVATE 3
#define PLAT_ACTCTX_RELEASE 4
typedef struct PlatActCtxCall {
  DWORD call;         // PLAT_ACTCTX_*
  HANDLE context;     // the context (null for a deactivation)
  ULONG_PTR cookie;   // activations and deactivations
  BOOL result;
  WCHAR source[260];  // a creation's lpSource (cut), else empty
} PlatActCtxCall;
PLATAPI DWORD plat_ActCtxCallCount(void);
PLATAPI BOOL plat_ActCtxCallGet(DWORD index, PlatActCtxCall* call);
PLATAPI void plat_ActCtxCallClear(void);
