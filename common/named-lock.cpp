// Named locks over a printer's stored data, shared across processes.
#include <string>

#include "common/lock.h"
#include "common/spl.h"
#include "common/text.h"
#include "common/trace.h"
#include "platform/platform.h"
#include "platform/sddl.h"

namespace {

struct LockKindNames {
  const WCHAR* prefix;
  bool everyone;  // machine-wide: every user's processes open it
};

constexpr LockKindNames kLockKinds[] = {
    {u"Global\\PrnDrvData.", true},
    {u"Local\\PrnDrvFavorites.", false},
};

// Every user may open a machine-wide lock: a DACL granting Everyone the
// mutex, as the system asks of objects shared between users.
constexpr WCHAR kEveryoneDescriptor[] = u"D:(A;;GA;;;WD)";

}  // namespace

BOOL cmn_PrinterLockName(HANDLE printer, DWORD kind, WCHAR* out, DWORD outChars) {
  if (!printer || !out || outChars == 0 || kind >= sizeof kLockKinds / sizeof kLockKinds[0]) return FALSE;
  out[0] = 0;
  auto* info = static_cast<PRINTER_INFO_4W*>(spl_GetPrinterInfo(printer, 4));
  if (!info) return FALSE;
  std::u16string name = kLockKinds[kind].prefix;
  for (const WCHAR* c = info->pPrinterName ? info->pPrinterName : u""; *c; ++c) name += *c == u'\\' ? u'/' : *c;
  cmn_SafeGlobalFree(info);
  if (name.size() + 1 > outChars) return FALSE;
  name.copy(out, name.size());
  out[name.size()] = 0;
  return TRUE;
}

HANDLE cmn_LockPrinter(HANDLE printer, DWORD kind, DWORD waitMs) {
  WCHAR name[CMN_LOCK_NAME_CHARS];
  if (!cmn_PrinterLockName(printer, kind, name, CMN_LOCK_NAME_CHARS)) return nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (kLockKinds[kind].everyone) {
    ConvertStringSecurityDescriptorToSecurityDescriptorW(kEveryoneDescriptor, SDDL_REVISION_1, &descriptor, nullptr);
  }
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
  HANDLE mutex = CreateMutexW(descriptor ? &attributes : nullptr, FALSE, name);
  if (descriptor) LocalFree(descriptor);
  if (!mutex) {
    trc_Print(u"cmn_LockPrinter: no lock %s (%u)", name, GetLastError());
    return nullptr;
  }
  // An owner that ended while it held the lock has left it abandoned: what
  // it was writing is as incomplete as a failed write, and the lock is ours.
  const DWORD waited = WaitForSingleObject(mutex, waitMs);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return mutex;
  CloseHandle(mutex);
  trc_Print(u"cmn_LockPrinter: %s not had in %u ms", name, waitMs);
  SetLastError(WAIT_TIMEOUT);
  return nullptr;
}

void cmn_UnlockPrinter(HANDLE lock) {
  if (!lock) return;
  ReleaseMutex(lock);
  CloseHandle(lock);
}
