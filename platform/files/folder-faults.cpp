// Scripted failures of the folder getters, so that callers' fallbacks can
// be exercised.
#include <atomic>

#include "files-private.h"
#include "platform/machine.h"

namespace {

std::atomic<DWORD> local_failing{0};

void local_Reset() { local_failing = 0; }

}  // namespace

PLATAPI void plat_FailFolderGetters(DWORD mask) {
  static const bool hooked = (plat_AddResetHook(local_Reset), true);
  (void)hooked;
  local_failing = mask;
}

bool files_FolderGetterFails(DWORD bit) {
  if (!(local_failing.load() & bit)) return false;
  SetLastError(ERROR_PATH_NOT_FOUND);
  return true;
}
