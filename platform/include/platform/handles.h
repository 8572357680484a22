// The platform's handle table: every object a handle names (a file, an event,
// a registry key, a module, a window, a printer) sits in one process-wide
// table, so a handle opened in one module is valid in every other.
//
// Handles are small indices (1..) shifted left by 2, as the real system keeps
// its handles multiples of four; they fit in 32 bits and are never 0 or -1.
#pragma once

#include "platform/wintypes.h"

enum PlatHandleKind : uint16_t {
  PLAT_HK_NONE = 0,
  PLAT_HK_FILE = 1,
  PLAT_HK_EVENT = 2,
  PLAT_HK_MUTEX = 3,
  PLAT_HK_THREAD = 4,
  PLAT_HK_FIND = 5,
  PLAT_HK_MAPPING = 6,
  PLAT_HK_REGKEY = 7,
  PLAT_HK_MODULE = 8,
  PLAT_HK_GLOBAL = 9,
  PLAT_HK_HEAP = 10,
  PLAT_HK_PRINTER = 11,
  PLAT_HK_WINDOW = 12,
  PLAT_HK_GDI = 13,
  PLAT_HK_SEMAPHORE = 14,
  PLAT_HK_OTHER = 15,
  PLAT_HK_PROPPAGE = 16,  // a property-sheet page (propsheet.h)
  PLAT_HK_ACTCTX = 17,    // an activation context (actctx.h)
  PLAT_HK_CHANGE = 18,          // a printer change notification
  PLAT_HK_PROCESS = 19,         // a process started by CreateProcessW
  PLAT_HK_FOREIGN_WINDOW = 20,  // a window of another process
};

// Called once when the handle is closed and its last reference is gone.
typedef void (*PlatHandleDestroy)(void* object);

// plat_HandleAlloc: puts object into the table.
// kind: what it is; destroy: frees it on close (may be null).
// Returns the new handle, or null when the table is full.
PLATAPI HANDLE plat_HandleAlloc(PlatHandleKind kind, void* object, PlatHandleDestroy destroy);

// plat_HandleGet: the object of a live handle of the given kind (or of any
// kind for PLAT_HK_NONE); null when the handle is not live or of another kind.
PLATAPI void* plat_HandleGet(HANDLE handle, PlatHandleKind kind);

// plat_HandleKind: the kind of a live handle; PLAT_HK_NONE otherwise.
PLATAPI PlatHandleKind plat_HandleKind(HANDLE handle);

// plat_HandleFree: removes a handle of the given kind (PLAT_HK_NONE: any) and
// runs its destroy routine. Returns TRUE, or FALSE with ERROR_INVALID_HANDLE.
PLATAPI BOOL plat_HandleFree(HANDLE handle, PlatHandleKind kind);

// plat_HandleCount: live handles of a kind (PLAT_HK_NONE: all); for leak checks.
PLATAPI DWORD plat_HandleCount(PlatHandleKind kind);

// CloseHandle: closes a kernel object handle (file, event, mutex, thread,
// process, mapping, semaphore). Returns FALSE with ERROR_INVALID_HANDLE otherwise.
PLATAPI BOOL CloseHandle(HANDLE handle);
