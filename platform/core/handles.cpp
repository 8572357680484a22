// Process-wide handle table and last-error value.
#include "platform/handles.h"

#include <mutex>
#include <vector>

namespace {

struct HandleSlot {
  PlatHandleKind kind = PLAT_HK_NONE;
  void* object = nullptr;
  PlatHandleDestroy destroy = nullptr;
};

// Slot 0 is never used, so no handle is null.
constexpr size_t kMaxHandles = 1u << 20;

std::mutex& local_TableLock() {
  static std::mutex lock;
  return lock;
}

std::vector<HandleSlot>& local_Table() {
  static std::vector<HandleSlot> table(1);
  return table;
}

size_t local_IndexOf(HANDLE handle) {
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  if (value == 0 || (value & 3) != 0 || value > (kMaxHandles << 2)) return 0;
  return static_cast<size_t>(value >> 2);
}

thread_local DWORD t_lastError = 0;

}  // namespace

PLATAPI DWORD GetLastError(void) { return t_lastError; }
PLATAPI void SetLastError(DWORD error) { t_lastError = error; }

PLATAPI HANDLE plat_HandleAlloc(PlatHandleKind kind, void* object, PlatHandleDestroy destroy) {
  std::lock_guard<std::mutex> guard(local_TableLock());
  auto& table = local_Table();
  size_t index = 0;
  for (size_t i = 1; i < table.size(); ++i) {
    if (table[i].kind == PLAT_HK_NONE) {
      index = i;
      break;
    }
  }
  if (index == 0) {
    if (table.size() >= kMaxHandles) {
      SetLastError(ERROR_TOO_MANY_OPEN_FILES);
      return nullptr;
    }
    index = table.size();
    table.emplace_back();
  }
  table[index] = HandleSlot{kind, object, destroy};
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(index) << 2);
}

PLATAPI void* plat_HandleGet(HANDLE handle, PlatHandleKind kind) {
  size_t index = local_IndexOf(handle);
  std::lock_guard<std::mutex> guard(local_TableLock());
  auto& table = local_Table();
  if (index == 0 || index >= table.size()) return nullptr;
  const HandleSlot& slot = table[index];
  if (slot.kind == PLAT_HK_NONE) return nullptr;
  if (kind != PLAT_HK_NONE && slot.kind != kind) return nullptr;
  return slot.object;
}

PLATAPI PlatHandleKind plat_HandleKind(HANDLE handle) {
  size_t index = local_IndexOf(handle);
  std::lock_guard<std::mutex> guard(local_TableLock());
  auto& table = local_Table();
  if (index == 0 || index >= table.size()) return PLAT_HK_NONE;
  return table[index].kind;
}

PLATAPI BOOL plat_HandleFree(HANDLE handle, PlatHandleKind kind) {
  size_t index = local_IndexOf(handle);
  HandleSlot slot;
  {
    std::lock_guard<std::mutex> guard(local_TableLock());
    auto& table = local_Table();
    if (index == 0 || index >= table.size() || table[index].kind == PLAT_HK_NONE ||
        (kind != PLAT_HK_NONE && table[index].kind != kind)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    slot = table[index];
    table[index] = HandleSlot{};
  }
  // Destroy outside the lock: a destroy routine may close other handles.
  if (slot.destroy) slot.destroy(slot.object);
  return TRUE;
}

PLATAPI DWORD plat_HandleCount(PlatHandleKind kind) {
  std::lock_guard<std::mutex> guard(local_TableLock());
  DWORD count = 0;
  for (const HandleSlot& slot : local_Table()) {
    if (slot.kind != PLAT_HK_NONE && (kind == PLAT_HK_NONE || slot.kind == kind)) ++count;
  }
  return count;
}

PLATAPI BOOL CloseHandle(HANDLE handle) {
  switch (plat_HandleKind(handle)) {
    case PLAT_HK_FILE:
    case PLAT_HK_EVENT:
    case PLAT_HK_MUTEX:
    case PLAT_HK_THREAD:
    case PLAT_HK_MAPPING:
    case PLAT_HK_SEMAPHORE:
    case PLAT_HK_OTHER:
    case PLAT_HK_PRINTER:
    case PLAT_HK_PROCESS:
      return plat_HandleFree(handle, PLAT_HK_NONE);
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
  }
}
