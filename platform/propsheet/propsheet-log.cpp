// The frames' log of notifications and pages made, for tests.
#include <mutex>
#include <vector>

#include "platform/machine.h"
#include "propsheet-private.h"

namespace {

// Records page notifications and page creations in one process-wide list that tests read by index.
// psp_LogInit builds a WM_INITDIALOG entry and hands it to psp_LogAdd. Readers and writers take
// the same lock, and the reset hook or plat_PropSheetLogClear empties the list.
struct SheetLog {
  std::mutex lock;
  std::vector<PlatSheetLogEntry> entries;
};

SheetLog& local_Log() {
  static auto* log = new SheetLog;
  return *log;
}

void local_Reset() {
  SheetLog& log = local_Log();
  std::lock_guard<std::mutex> guard(log.lock);
  log.entries.clear();
}

// The comma expression registers local_Reset while static objects are initialised and yields true;
// the constant exists only for that side effect.
[[maybe_unused]] const bool g_sheetLogHooked = (plat_AddResetHook(local_Reset), true);

}  // namespace

void psp_LogAdd(const PlatSheetLogEntry& entry) {
  SheetLog& log = local_Log();
  std::lock_guard<std::mutex> guard(log.lock);
  log.entries.push_back(entry);
}

void psp_LogInit(HWND frame, int index, const PROPSHEETPAGEW* record) {
  psp_LogAdd(PlatSheetLogEntry{frame, index, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(record), 0});
}

PLATAPI DWORD plat_PropSheetLogCount(void) {
  SheetLog& log = local_Log();
  std::lock_guard<std::mutex> guard(log.lock);
  return static_cast<DWORD>(log.entries.size());
}

PLATAPI BOOL plat_PropSheetLogGet(DWORD index, PlatSheetLogEntry* entry) {
  SheetLog& log = local_Log();
  std::lock_guard<std::mutex> guard(log.lock);
  if (entry == nullptr || index >= log.entries.size()) return FALSE;
  *entry = log.entries[index];
  return TRUE;
}

PLATAPI void plat_PropSheetLogClear(void) { local_Reset(); }
