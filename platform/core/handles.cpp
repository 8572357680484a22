// Process-wide handle table and last-error value.
#include "platform/handles.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace {

// Slot 0 is never used, so no handle is null.
constexpr size_t kMaxHandles = 1u << 20;
// Slots live in chunks that never move once made, so that a look-up reads
// its slot without the table's lock: every window, context and object call
// looks its handle up, many times over. A writer (under the lock) makes
// the slot's sequence odd while it changes the slot; a reader takes the
// kind and object only from an even sequence that did not change meanwhile.
constexpr size_t kChunkSlots = 4096;
constexpr size_t kChunks = kMaxHandles / kChunkSlots;

struct HandleSlot {
  std::atomic<uint32_t> sequence{0};
  std::atomic<int> kind{PLAT_HK_NONE};
  std::atomic<void*> object{nullptr};
  PlatHandleDestroy destroy = nullptr;  // under the lock
};

struct HandleTable {
  std::mutex lock;
  std::atomic<HandleSlot*> chunks[kChunks] = {};
  size_t size = 1;       // slots handed out so far, slot 0 included; under the lock
  size_t firstFree = 1;  // no slot below it is free; under the lock
};

HandleTable& local_Table() {
  static HandleTable* table = new HandleTable();
  return *table;
}

size_t local_IndexOf(HANDLE handle) {
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  if (value == 0 || (value & 3) != 0 || value > (kMaxHandles << 2)) return 0;
  return static_cast<size_t>(value >> 2);
}

HandleSlot* local_SlotAt(size_t index) {
  if (index == 0 || index >= kMaxHandles) return nullptr;
  HandleSlot* chunk = local_Table().chunks[index / kChunkSlots].load(std::memory_order_acquire);
  return chunk != nullptr ? &chunk[index % kChunkSlots] : nullptr;
}

// The slot's kind and object as one writer left them.
PlatHandleKind local_Read(size_t index, void** object) {
  const HandleSlot* slot = local_SlotAt(index);
  if (slot == nullptr) return PLAT_HK_NONE;
  for (;;) {
    const uint32_t before = slot->sequence.load(std::memory_order_acquire);
    if ((before & 1) != 0) continue;
    const int kind = slot->kind.load(std::memory_order_relaxed);
    void* const value = slot->object.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (slot->sequence.load(std::memory_order_relaxed) != before) continue;
    if (object != nullptr) *object = value;
    return static_cast<PlatHandleKind>(kind);
  }
}

// Changes a slot. Lock held.
void local_Write(HandleSlot* slot, PlatHandleKind kind, void* object, PlatHandleDestroy destroy) {
  const uint32_t before = slot->sequence.load(std::memory_order_relaxed);
  slot->sequence.store(before + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  slot->kind.store(kind, std::memory_order_relaxed);
  slot->object.store(object, std::memory_order_relaxed);
  slot->destroy = destroy;
  slot->sequence.store(before + 2, std::memory_order_release);
}

thread_local DWORD t_lastError = 0;

}  // namespace

PLATAPI DWORD GetLastError(void) { return t_lastError; }
PLATAPI void SetLastError(DWORD error) { t_lastError = error; }

PLATAPI HANDLE plat_HandleAlloc(PlatHandleKind kind, void* object, PlatHandleDestroy destroy) {
  HandleTable& table = local_Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // The lowest free slot, as before any slot was freed.
  size_t index = 0;
  for (size_t i = table.firstFree; i < table.size; ++i) {
    if (local_SlotAt(i)->kind.load(std::memory_order_relaxed) == PLAT_HK_NONE) {
      index = i;
      break;
    }
  }
  if (index == 0) {
    if (table.size >= kMaxHandles) {
      table.firstFree = table.size;
      SetLastError(ERROR_TOO_MANY_OPEN_FILES);
      return nullptr;
    }
    index = table.size;
    std::atomic<HandleSlot*>& chunk = table.chunks[index / kChunkSlots];
    if (chunk.load(std::memory_order_relaxed) == nullptr) chunk.store(new HandleSlot[kChunkSlots], std::memory_order_release);
    ++table.size;
  }
  HandleSlot* chunk = table.chunks[index / kChunkSlots].load(std::memory_order_relaxed);
  local_Write(&chunk[index % kChunkSlots], kind, object, destroy);
  table.firstFree = index + 1;
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(index) << 2);
}

PLATAPI void* plat_HandleGet(HANDLE handle, PlatHandleKind kind) {
  void* object = nullptr;
  const PlatHandleKind found = local_Read(local_IndexOf(handle), &object);
  if (found == PLAT_HK_NONE) return nullptr;
  if (kind != PLAT_HK_NONE && found != kind) return nullptr;
  return object;
}

PLATAPI PlatHandleKind plat_HandleKind(HANDLE handle) { return local_Read(local_IndexOf(handle), nullptr); }

PLATAPI BOOL plat_HandleFree(HANDLE handle, PlatHandleKind kind) {
  const size_t index = local_IndexOf(handle);
  HandleTable& table = local_Table();
  void* object = nullptr;
  PlatHandleDestroy destroy = nullptr;
  {
    std::lock_guard<std::mutex> guard(table.lock);
    HandleSlot* slot = index < table.size ? local_SlotAt(index) : nullptr;
    const int held = slot != nullptr ? slot->kind.load(std::memory_order_relaxed) : PLAT_HK_NONE;
    if (held == PLAT_HK_NONE || (kind != PLAT_HK_NONE && held != kind)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    object = slot->object.load(std::memory_order_relaxed);
    destroy = slot->destroy;
    local_Write(slot, PLAT_HK_NONE, nullptr, nullptr);
    table.firstFree = std::min(table.firstFree, index);
  }
  // Destroy outside the lock: a destroy routine may close other handles.
  if (destroy) destroy(object);
  return TRUE;
}

PLATAPI DWORD plat_HandleCount(PlatHandleKind kind) {
  HandleTable& table = local_Table();
  std::lock_guard<std::mutex> guard(table.lock);
  DWORD count = 0;
  for (size_t i = 1; i < table.size; ++i) {
    const int held = local_SlotAt(i)->kind.load(std::memory_order_relaxed);
    if (held != PLAT_HK_NONE && (kind == PLAT_HK_NONE || held == kind)) ++count;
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
