// The printer's data lock, the same named mutex the driver's settings core
// takes around its chunked values ("Global\PrnDrvData.<printer>", each '\'
// of the printer's name as '/', open to every user), so that the back end
// and the driver never mix their chunks in one value.
#include <string>

#include "platform/sddl.h"
#include "tq-internal.h"

namespace {

constexpr char16_t kLockPrefix[] = u"Global\\PrnDrvData.";
constexpr DWORD kLockWaitMs = 5000;

// The name of the printer's lock; empty when the printer is unknown.
std::u16string local_LockName(HANDLE printer) {
  DWORD needed = 0;
  if (GetPrinterW(printer, 4, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
  BYTE* info = static_cast<BYTE*>(ddm_Alloc(needed));
  if (!info) return {};
  std::u16string name;
  if (GetPrinterW(printer, 4, info, needed, &needed)) {
    PRINTER_INFO_4W four;
    memcpy(&four, info, sizeof four);
    name = kLockPrefix;
    for (const WCHAR* c = four.pPrinterName ? four.pPrinterName : u""; *c; ++c) name += *c == u'\\' ? u'/' : *c;
  }
  ddm_Free(info);
  return name;
}

// The descriptor of the lock: a DACL granting Everyone the mutex.
constexpr char16_t kEveryoneDescriptor[] = u"D:(A;;GA;;;WD)";

// The lock this thread holds now: a take inside a take of the same printer
// (the open holds it around all its chunked reads, each of which takes it
// too) is a count, not a second look-up of the named mutex.
struct HeldLock {
  HANDLE printer = nullptr;
  HANDLE mutex = nullptr;
  unsigned inner = 0;
};
thread_local HeldLock t_held;

}  // namespace

HANDLE ddm_LockPrinterData(HANDLE printer) {
  if (t_held.mutex && t_held.printer == printer) {
    ++t_held.inner;
    return t_held.mutex;
  }
  const std::u16string name = local_LockName(printer);
  if (name.empty()) return nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ConvertStringSecurityDescriptorToSecurityDescriptorW(kEveryoneDescriptor, SDDL_REVISION_1, &descriptor, nullptr);
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
  HANDLE mutex = CreateMutexW(descriptor ? &attributes : nullptr, FALSE, name.c_str());
  if (descriptor) LocalFree(descriptor);
  if (!mutex) return nullptr;
  // An owner that ended holding it leaves it abandoned: it is ours then.
  const DWORD waited = WaitForSingleObject(mutex, kLockWaitMs);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
    if (!t_held.mutex) t_held = HeldLock{printer, mutex, 0};
    return mutex;
  }
  CloseHandle(mutex);
  return nullptr;
}

void ddm_UnlockPrinterData(HANDLE lock) {
  if (!lock) return;
  if (lock == t_held.mutex) {
    if (t_held.inner > 0) {
      --t_held.inner;
      return;
    }
    t_held = HeldLock{};
  }
  ReleaseMutex(lock);
  CloseHandle(lock);
}
