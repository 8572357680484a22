// The job contexts of the document events: one per printer handle that has
// a device context, newest first, in one list behind one lock. The lock is
// made when the module attaches and deleted when it detaches, so every
// thread that can reach the list finds it ready; a context itself is used
// without the lock by the events of its own handle, which come in order.
#include <cstring>

#include "common/module.h"
#include "common/text.h"
#include "docev.h"

namespace {

CRITICAL_SECTION local_lock;
bool local_lockMade = false;
JobEventContext* local_head = nullptr;

// Holds the list lock for a scope.
struct ListGuard {
  ListGuard() { EnterCriticalSection(&local_lock); }
  ~ListGuard() { LeaveCriticalSection(&local_lock); }
  ListGuard(const ListGuard&) = delete;
  ListGuard& operator=(const ListGuard&) = delete;
};

void local_Free(JobEventContext* context) {
  docev_ClearJobData(context);
  if (context->module) FreeLibrary(context->module);
  GlobalFree(context);
}

}  // namespace

// docev_InitLock: makes the list lock (once).
void docev_InitLock(void) {
  if (local_lockMade) return;
  InitializeCriticalSection(&local_lock);
  local_lockMade = true;
}

// docev_DeleteLock: frees every context left and deletes the lock.
void docev_DeleteLock(void) {
  if (!local_lockMade) return;
  {
    ListGuard guard;
    while (local_head) {
      JobEventContext* context = local_head;
      local_head = context->next;
      local_Free(context);
    }
  }
  DeleteCriticalSection(&local_lock);
  local_lockMade = false;
}

// docev_CreateContext: a zero-filled context for printer, pushed at the
// head of the list. Returns it, or null without memory or lock.
JobEventContext* docev_CreateContext(HANDLE printer) {
  if (!local_lockMade) return nullptr;
  auto* context = static_cast<JobEventContext*>(GlobalAlloc(GPTR, sizeof(JobEventContext)));
  if (!context) return nullptr;
  context->printer = printer;
  // The module stays loaded while a context exists.
  const WCHAR* path = mod_GetModulePath();
  if (path && path[0] && cmn_WideLengthMax(path, DOCEV_NAME_CHARS) < static_cast<int>(DOCEV_NAME_CHARS))
    context->module = LoadLibraryW(path);
  ListGuard guard;
  context->next = local_head;
  local_head = context;
  return context;
}

// docev_FindContext: the first context of printer from the head.
JobEventContext* docev_FindContext(HANDLE printer) {
  if (!local_lockMade) return nullptr;
  ListGuard guard;
  for (JobEventContext* context = local_head; context; context = context->next)
    if (context->printer == printer) return context;
  return nullptr;
}

// docev_DeleteContext: unlinks the first context of printer and frees it.
// Always 1.
int docev_DeleteContext(HANDLE printer) {
  if (!local_lockMade) return DOCEV_OK;
  JobEventContext* found = nullptr;
  {
    ListGuard guard;
    for (JobEventContext** slot = &local_head; *slot; slot = &(*slot)->next) {
      if ((*slot)->printer == printer) {
        found = *slot;
        *slot = found->next;
        break;
      }
    }
  }
  // Freeing the module reference may unload code; never under the lock.
  if (found) local_Free(found);
  return DOCEV_OK;
}

// docev_ClearJobData: frees the header block and the fax data. Always 1.
int docev_ClearJobData(JobEventContext* context) {
  if (!context) return DOCEV_OK;
  if (context->headerBlock) {
    GlobalFree(context->headerBlock->bytes);
    GlobalFree(context->headerBlock);
    context->headerBlock = nullptr;
  }
  if (context->faxData) GlobalFree(context->faxData);
  context->faxData = nullptr;
  context->faxDataSize = 0;
  return DOCEV_OK;
}

// docev_ContextCount: the contexts in the list.
DWORD docev_ContextCount(void) {
  if (!local_lockMade) return 0;
  ListGuard guard;
  DWORD n = 0;
  for (JobEventContext* context = local_head; context; context = context->next) ++n;
  return n;
}
