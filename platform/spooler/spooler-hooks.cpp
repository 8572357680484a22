// Set-up and test hooks of the spooler: a printer's access settings, printer
// data calls that fail on purpose, and the printer-data dump that tests
// compare with golden text.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/kernel.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "spooler-internal.h"

namespace {

// Calls left before the failing one, per kind; 0 is disarmed.
std::mutex g_failLock;
DWORD g_failIn[4] = {0, 0, 0, 0};

void local_ResetFailures() {
  std::lock_guard<std::mutex> guard(g_failLock);
  g_failIn[PLAT_SPL_FAIL_WRITE] = 0;
  g_failIn[PLAT_SPL_FAIL_READ] = 0;
  g_failIn[PLAT_SPL_FAIL_DELETE] = 0;
}

const char* local_TypeName(DWORD type) {
  switch (type) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_QWORD: return "REG_QWORD";
    default: return nullptr;
  }
}

}  // namespace

bool splint_ShouldFail(DWORD kind) {
  // The range check keeps kind a valid index into g_failIn; a kind outside it is not counted.
  if (kind < PLAT_SPL_FAIL_WRITE || kind > PLAT_SPL_FAIL_DELETE) return false;
  std::lock_guard<std::mutex> guard(g_failLock);
  if (g_failIn[kind] == 0) return false;
  // The failing call is counted too: armed with 3, the count goes 2, 1, 0 and the third call
  // returns true. Reaching 0 also disarms the kind.
  return --g_failIn[kind] == 0;
}

PLATAPI void plat_SpoolerFailPrinterData(DWORD kind, DWORD n) {
  if (kind < PLAT_SPL_FAIL_WRITE || kind > PLAT_SPL_FAIL_DELETE) return;
  // Added before g_failLock is taken, because local_ResetFailures locks the same non-recursive
  // mutex. Running the hook more than once changes nothing further, as it only writes zeros.
  plat_AddResetHook(local_ResetFailures);
  std::lock_guard<std::mutex> guard(g_failLock);
  g_failIn[kind] = n;
}

PLATAPI BOOL plat_SpoolerSetPrinterAccess(LPCWSTR name, DWORD denyFlags) {
  // Held from load to store, so no other writer's change to the record can fall in between and be
  // overwritten.
  SplWriteLock lock;
  SplPrinterRecord record;
  if (!name || !splint_LoadPrinter(name, &record)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  // The flags replace the old ones: 0 lifts both denials, and bits other than these two are
  // dropped.
  record.accessFlags = denyFlags & (PLAT_SPL_DENY_FULL_ACCESS | PLAT_SPL_DENY_DATA_WRITE);
  if (!splint_StorePrinter(record)) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

PLATAPI DWORD plat_SpoolerDumpPrinterData(LPCWSTR name, char* out, DWORD size) {
  SplPrinterRecord record;
  if (!name || !splint_LoadPrinter(name, &record)) return 0;
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (const SplValue& v : splint_LoadData(record.name)) {
    if (!v.key.empty()) text += splint_Utf8(v.key) + '\\';
    text += splint_Utf8(v.name);
    text += ' ';
    const char* type = local_TypeName(v.type);
    // A type that local_TypeName does not know prints its number, so type 8 gives TYPE8.
    text += type ? std::string(type) : "TYPE" + std::to_string(v.type);
    text += ' ';
    text += std::to_string(v.data.size());
    text += ' ';
    for (BYTE b : v.data) {
      text += digits[b >> 4];
      text += digits[b & 15];
    }
    text += '\n';
  }
  DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (out && size) {
    // Leaves room for the NUL: size 10 takes at most 9 bytes of text. The return value still
    // counts the whole text, so the caller can see that it was cut.
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    memcpy(out, text.data(), n);
    out[n] = '\0';
  }
  return needed;
}
