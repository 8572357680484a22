// Global/local memory and private heaps. Every global block is zero-filled
// (the driver relies on it even where it forgets GMEM_ZEROINIT); a fixed
// block's handle is its address, a moveable block's a table handle.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/handles.h"
#include "platform/kernel.h"

namespace {

// Implements the Win32 global, local and private heap calls on top of the C allocator. Global
// calls turn a handle into its record through local_Find, which tries the set of fixed addresses
// first and the handle table second; the Local calls forward to them. Heap calls instead look a
// block up in its own heap's table of addresses and sizes. Shared counts and tables sit in two
// lazily built singletons, each with a non-recursive mutex. That mutex must be released before a
// handle is freed, because the destroy callbacks registered with the handles lock it again.
struct GlobalBlock {
  void* data = nullptr;  // null for a moveable block of 0 bytes (discarded)
  // The size the caller asked for; a 0-byte fixed block records 0 although one byte is allocated
  // behind it.
  size_t size = 0;
  bool moveable = false;
  // Used by moveable blocks only; GlobalLock stops raising it at 255, so it fits the low byte
  // GlobalFlags returns.
  DWORD locks = 0;
  HANDLE handle = nullptr;  // moveable: its table handle
};

// A fixed block is one allocation: its record, then its bytes, so the
// address a caller holds finds the record without a look-up.
constexpr size_t kFixedHeader = (sizeof(GlobalBlock) + 15) & ~size_t{15};

// Steps back over the header, so the address must be one that FixedSet contains; for any other
// pointer the result points at unrelated memory.
GlobalBlock* local_FixedRecord(const void* address) {
  return reinterpret_cast<GlobalBlock*>(const_cast<char*>(static_cast<const char*>(address)) - kFixedHeader);
}

// The addresses of the live fixed blocks: open addressing with linear
// probing, so telling a fixed handle from any other pointer costs no node
// allocation and no chain walk. Null marks a free slot.
class FixedSet {
 public:
  ~FixedSet() { free(slots_); }
  // Key must not be null: local_Slot would stop at a free slot, whose null would compare equal.
  // The callers turn null away first.
  bool contains(const void* key) const { return slots_ && slots_[local_Slot(key)] == key; }
  // False when out of memory.
  bool insert(const void* key) {
    // Keeps the table at most half full, which also guarantees the free slot that ends every
    // probe. With 256 slots the 128th key still fits (128 * 2 = 256), while the 129th (258)
    // doubles the table first.
    if ((count_ + 1) * 2 > capacity_ && !grow()) return false;
    slots_[local_Slot(key)] = key;
    // Counts without checking for a duplicate, so a key must not be inserted while it is already
    // present.
    ++count_;
    return true;
  }
  void erase(const void* key) {
    if (!slots_) return;
    size_t hole = local_Slot(key);
    if (slots_[hole] != key) return;
    --count_;
    // Backward shift: later entries of the run move into the hole, so a
    // probe never stops early at a slot freed out of its run.
    for (size_t next = (hole + 1) & mask_; slots_[next]; next = (next + 1) & mask_) {
      const size_t home = local_Home(slots_[next]);
      // Moves an entry only if the hole lies on its probe path, that is, if it sits at least as
      // far from its home as from the hole. With the hole at 6, an entry at 7 whose home is 5
      // moves (2 >= 1), but one whose home is 7 stays (0 < 1), since a probe starting at 7 would
      // never look at 6. The mask keeps the distances right when a run wraps past the end.
      if (((next - home) & mask_) >= ((next - hole) & mask_)) {
        slots_[hole] = slots_[next];
        hole = next;
      }
    }
    slots_[hole] = nullptr;
  }

 private:
  size_t local_Home(const void* key) const {
    // Allocator addresses share zero low bits through alignment. The multiplication carries their
    // differences upwards, and the home slot is taken from the upper half of the product.
    const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(bits >> 32) & mask_;
  }
  // The slot holding key, or the free slot that ends its run.
  size_t local_Slot(const void* key) const {
    // Needs an allocated table; contains and erase check slots_ for null, and insert grows an
    // empty table before probing.
    size_t at = local_Home(key);
    while (slots_[at] && slots_[at] != key) at = (at + 1) & mask_;
    return at;
  }
  bool grow() {
    // Capacity stays a power of two, which lets mask_ = capacity - 1 replace a modulo.
    const size_t capacity = capacity_ ? capacity_ * 2 : 256;
    auto* grown = static_cast<const void**>(calloc(capacity, sizeof(void*)));
    // Nothing has been changed yet, so on failure the old table remains in use.
    if (!grown) return false;
    const void** old = slots_;
    const size_t oldCapacity = capacity_;
    // The new table and mask must be in place before the loop, because local_Slot probes through
    // them to rehash the old keys.
    slots_ = grown;
    capacity_ = capacity;
    mask_ = capacity - 1;
    for (size_t i = 0; i < oldCapacity; ++i)
      if (old[i]) slots_[local_Slot(old[i])] = old[i];
    free(old);
    return true;
  }
  const void** slots_ = nullptr;
  size_t capacity_ = 0;
  size_t mask_ = 0;
  size_t count_ = 0;
};

// The mutex guards both address indexes and the live count, and it is also held while a block's
// lock count, size or data is read or changed after look-up.
struct GlobalState {
  std::mutex lock;
  FixedSet fixed;                                          // by address
  std::unordered_map<const void*, GlobalBlock*> moveable;  // by address, for GlobalHandle
  // Blocks of both kinds not yet freed; a moveable block discarded to 0 bytes still counts.
  DWORD live = 0;
};

GlobalState& local_Globals() {
  static GlobalState* state = new GlobalState;  // outlives every static destructor
  return *state;
}

// Zero-filled storage of at least one byte, so a 0-byte fixed block has an address.
void* local_Zeroed(size_t bytes) { return calloc(bytes ? bytes : 1, 1); }

// Destroy callback of a moveable handle, also called directly by GlobalAlloc when no handle could
// be made. It takes the state lock itself, so the caller must not hold it.
void local_DestroyMoveable(void* object) {
  auto* block = static_cast<GlobalBlock*>(object);
  GlobalState& state = local_Globals();
  {
    std::lock_guard<std::mutex> guard(state.lock);
    // The address leaves the index before the storage is freed; afterwards the allocator may give
    // the same address to another block, whose entry would be lost.
    if (block->data) state.moveable.erase(block->data);
    --state.live;
  }
  free(block->data);
  delete block;
}

// The block a handle names, or null. A fixed handle is looked up by address.
GlobalBlock* local_Find(HGLOBAL mem) {
  if (!mem) return nullptr;
  GlobalState& state = local_Globals();
  {
    std::lock_guard<std::mutex> guard(state.lock);
    // The fixed set must be asked first: a fixed handle is a plain address and has no entry of its
    // own in the handle table.
    if (state.fixed.contains(mem)) return local_FixedRecord(mem);
  }
  return static_cast<GlobalBlock*>(plat_HandleGet(mem, PLAT_HK_GLOBAL));
}

// Resizes storage to bytes, zero-filling what is new; false when out of memory.
bool local_Resize(GlobalBlock* block, size_t bytes) {
  void* grown = realloc(block->data, bytes ? bytes : 1);
  // A failed realloc leaves the old storage valid, so data and size stay as they were.
  if (!grown) return false;
  // Clears from the recorded size, not from the largest size the block ever had: shrinking 100 to
  // 40 and then growing to 60 zeroes bytes 40 to 59, so old contents do not reappear.
  if (bytes > block->size) memset(static_cast<char*>(grown) + block->size, 0, bytes - block->size);
  block->data = grown;
  block->size = bytes;
  return true;
}

}  // namespace

// The test hook of plat_FailGlobalAlloc: the calls still to come before the
// one that fails (0: none fails). Counted on every thread.
static std::atomic<long> g_failCountdown{0};

PLATAPI void plat_FailGlobalAlloc(DWORD n) { g_failCountdown.store(static_cast<long>(n)); }

PLATAPI HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  GlobalState& state = local_Globals();
  // With a countdown of 3, two calls pass and the third sees fetch_sub return 1 and fails, leaving
  // 0, which turns the hook off. LocalAlloc calls are counted too, as they arrive here.
  if (g_failCountdown.load() > 0 && g_failCountdown.fetch_sub(1) == 1) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (!(flags & GMEM_MOVEABLE)) {
    // The bound keeps header plus size from wrapping round to a small allocation. calloc supplies
    // the zero fill.
    void* storage = bytes < SIZE_MAX - kFixedHeader ? calloc(kFixedHeader + (bytes ? bytes : 1), 1) : nullptr;
    if (!storage) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    // Constructs the record in the header of the same allocation, so freeing the record frees the
    // bytes with it.
    auto* block = new (storage) GlobalBlock;
    block->data = static_cast<char*>(storage) + kFixedHeader;
    block->size = bytes;
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.fixed.insert(block->data)) {
      free(storage);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    ++state.live;
    return block->data;
  }
  auto* block = new (std::nothrow) GlobalBlock;
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  block->moveable = true;
  block->size = bytes;
  if (bytes > 0) {
    block->data = local_Zeroed(bytes);
    if (!block->data) {
      delete block;
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  {
    std::lock_guard<std::mutex> guard(state.lock);
    // Counted before the handle is requested, so that local_DestroyMoveable, which subtracts one,
    // balances the count on the failure path as well.
    ++state.live;
  }
  block->handle = plat_HandleAlloc(PLAT_HK_GLOBAL, block, local_DestroyMoveable);
  if (!block->handle) {
    local_DestroyMoveable(block);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(state.lock);
  if (block->data) state.moveable[block->data] = block;
  return block->handle;
}

PLATAPI LPVOID GlobalLock(HGLOBAL mem) {
  GlobalBlock* block = local_Find(mem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A fixed block is never counted as locked; its address is its handle and does not depend on a
  // lock.
  if (!block->moveable) return block->data;
  std::lock_guard<std::mutex> guard(local_Globals().lock);
  // A discarded (0-byte) block has no address to give.
  if (!block->data) return nullptr;
  if (block->locks < 0xFF) ++block->locks;
  return block->data;
}

// For a moveable block locked twice, the first call returns TRUE, the second FALSE with NO_ERROR,
// as the last lock is gone, and a third FALSE with ERROR_NOT_LOCKED. Callers need the last error
// to tell the two FALSE results apart.
PLATAPI BOOL GlobalUnlock(HGLOBAL mem) {
  GlobalBlock* block = local_Find(mem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!block->moveable) return TRUE;
  std::lock_guard<std::mutex> guard(local_Globals().lock);
  if (block->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  --block->locks;
  if (block->locks == 0) {
    SetLastError(NO_ERROR);
    return FALSE;
  }
  return TRUE;
}

// Returns null on success and the handle itself on failure.
PLATAPI HGLOBAL GlobalFree(HGLOBAL mem) {
  if (!mem) return nullptr;
  GlobalState& state = local_Globals();
  bool fixed = false;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.fixed.contains(mem)) {
      // Erased under the lock and before the free below; otherwise another thread could be given
      // the same address and have its new entry removed.
      state.fixed.erase(mem);
      --state.live;
      fixed = true;
    }
  }
  if (fixed) {
    free(local_FixedRecord(mem));
    return nullptr;
  }
  // Runs with the state lock released, since local_DestroyMoveable locks it.
  if (plat_HandleFree(mem, PLAT_HK_GLOBAL)) return nullptr;
  SetLastError(ERROR_INVALID_HANDLE);
  return mem;
}

// A result of 0 is ambiguous: it stands for an unknown handle, which also sets the last error, or
// for a block of 0 bytes.
PLATAPI SIZE_T GlobalSize(HGLOBAL mem) {
  GlobalBlock* block = local_Find(mem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::lock_guard<std::mutex> guard(local_Globals().lock);
  return block->size;
}

PLATAPI UINT GlobalFlags(HGLOBAL mem) {
  GlobalBlock* block = local_Find(mem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GMEM_INVALID_HANDLE;
  }
  std::lock_guard<std::mutex> guard(local_Globals().lock);
  // The low byte holds the lock count; bit 0x4000 marks a moveable block without storage.
  return (block->locks & 0xFF) | ((block->moveable && !block->data) ? 0x4000u : 0u);
}

// Finds only the exact start address of a block; a pointer into its middle is reported as invalid.
PLATAPI HGLOBAL GlobalHandle(LPCVOID address) {
  if (!address) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  GlobalState& state = local_Globals();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.fixed.contains(address)) return const_cast<LPVOID>(address);
  auto moveable = state.moveable.find(address);
  if (moveable != state.moveable.end()) return moveable->second->handle;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// Callers must go on with the returned handle: a fixed block that moved has a new one, while a
// moveable block keeps its own. On failure the result is null and the old block remains valid.
PLATAPI HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
  GlobalBlock* block = local_Find(mem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (flags & GMEM_MODIFY) return mem;
  GlobalState& state = local_Globals();
  std::lock_guard<std::mutex> guard(state.lock);
  if (!block->moveable) {
    // A fixed block's handle is its address: it may move only when allowed.
    if (bytes > block->size && !(flags & GMEM_MOVEABLE)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    // Saved now because realloc may release the record that block points to.
    const size_t before = block->size;
    void* grown = bytes < SIZE_MAX - kFixedHeader ? realloc(block, kFixedHeader + (bytes ? bytes : 1)) : nullptr;
    if (!grown) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    block = static_cast<GlobalBlock*>(grown);
    char* data = static_cast<char*>(grown) + kFixedHeader;
    if (bytes > before) memset(data + before, 0, bytes - before);
    block->data = data;
    block->size = bytes;
    // The count is unchanged, so putting the new address back never grows the set.
    state.fixed.erase(mem);
    state.fixed.insert(data);
    return data;
  }
  // A locked moveable block keeps its address unless moving is allowed.
  if (block->locks > 0 && bytes > block->size && !(flags & GMEM_MOVEABLE)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The index is keyed by address, so the old key goes before the storage can move. The entry is
  // put back below even when resizing failed, as the block then still owns its old storage.
  if (block->data) state.moveable.erase(block->data);
  bool ok = true;
  if (bytes == 0) {
    free(block->data);
    block->data = nullptr;
    block->size = 0;
  } else if (!block->data) {
    block->data = local_Zeroed(bytes);
    ok = block->data != nullptr;
    block->size = ok ? bytes : 0;
  } else {
    ok = local_Resize(block, bytes);
  }
  if (block->data) state.moveable[block->data] = block;
  if (!ok) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return mem;
}

// SecureZeroMemory: each byte written through a volatile pointer, so the
// stores survive a free that follows.
PLATAPI PVOID SecureZeroMemory(PVOID ptr, SIZE_T count) {
  volatile unsigned char* p = static_cast<volatile unsigned char*>(ptr);
  // A null pointer is accepted and nothing is written.
  for (SIZE_T i = 0; p != nullptr && i < count; ++i) p[i] = 0;
  return ptr;
}

PLATAPI DWORD plat_GlobalLiveCount(void) {
  GlobalState& state = local_Globals();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.live;
}

// The Local calls share handles, live count and failure hook with the Global ones, so a block may
// be allocated by one family and freed by the other.
PLATAPI HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
PLATAPI LPVOID LocalLock(HLOCAL mem) { return GlobalLock(mem); }
PLATAPI BOOL LocalUnlock(HLOCAL mem) { return GlobalUnlock(mem); }
PLATAPI HLOCAL LocalFree(HLOCAL mem) { return GlobalFree(mem); }
PLATAPI SIZE_T LocalSize(HLOCAL mem) { return GlobalSize(mem); }
PLATAPI HLOCAL LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags) { return GlobalReAlloc(mem, bytes, flags); }

// ---------------------------------------------------------------------------
// Private heaps.

namespace {

struct PrivateHeap {
  std::mutex lock;
  // Maps each live block's address to its requested size; HeapFree, HeapReAlloc and HeapSize
  // reject addresses not found here.
  std::unordered_map<const void*, size_t> blocks;
  size_t maximum = 0;  // 0: growable
  // Sum of the sizes in blocks, without allocator overhead; a 0-byte block adds nothing.
  size_t used = 0;
};

struct HeapState {
  std::mutex lock;
  HANDLE processHeap = nullptr;
  PrivateHeap* processHeapObject = nullptr;  // lives as long as the process
  // Blocks live in all heaps together, guarded by this struct's lock rather than by the heaps'
  // own.
  DWORD liveOnAll = 0;
};

HeapState& local_Heaps() {
  static HeapState* state = new HeapState;
  return *state;
}

// Blocks still allocated are freed along with their heap, so their number is first taken off the
// shared count.
void local_DestroyHeap(void* object) {
  auto* heap = static_cast<PrivateHeap*>(object);
  HeapState& state = local_Heaps();
  {
    std::lock_guard<std::mutex> guard(state.lock);
    state.liveOnAll -= static_cast<DWORD>(heap->blocks.size());
  }
  for (auto& entry : heap->blocks) free(const_cast<void*>(entry.first));
  delete heap;
}

PrivateHeap* local_Heap(HANDLE heap) { return static_cast<PrivateHeap*>(plat_HandleGet(heap, PLAT_HK_HEAP)); }

}  // namespace

PLATAPI HANDLE HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize) {
  (void)options;
  (void)initialSize;
  auto* heap = new (std::nothrow) PrivateHeap;
  if (!heap) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  heap->maximum = maximumSize;
  HANDLE handle = plat_HandleAlloc(PLAT_HK_HEAP, heap, local_DestroyHeap);
  if (!handle) {
    delete heap;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  return handle;
}

PLATAPI HANDLE GetProcessHeap(void) {
  HeapState& state = local_Heaps();
  std::lock_guard<std::mutex> guard(state.lock);
  if (!state.processHeap) {
    state.processHeapObject = new PrivateHeap;
    // Registered without a destroy callback; HeapDestroy refuses this handle.
    state.processHeap = plat_HandleAlloc(PLAT_HK_HEAP, state.processHeapObject, nullptr);
  }
  return state.processHeap;
}

PLATAPI BOOL HeapDestroy(HANDLE heap) {
  {
    HeapState& state = local_Heaps();
    std::lock_guard<std::mutex> guard(state.lock);
    // The check sits in its own scope so that the lock is released before plat_HandleFree, as
    // local_DestroyHeap takes it too.
    if (heap && heap == state.processHeap) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  return plat_HandleFree(heap, PLAT_HK_HEAP);
}

PLATAPI LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  PrivateHeap* owner = local_Heap(heap);
  if (!owner) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(owner->lock);
  // With a maximum of 100 and 60 bytes used, a request for 40 passes and one for 41 is refused.
  if (owner->maximum && owner->used + bytes > owner->maximum) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Asks for at least one byte because malloc(0) may return null, which would look like a failure.
  void* block = (flags & HEAP_ZERO_MEMORY) ? calloc(bytes ? bytes : 1, 1) : malloc(bytes ? bytes : 1);
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  owner->blocks[block] = bytes;
  owner->used += bytes;
  // Taken while the heap's lock is held, so the order is heap first, shared state second; code
  // that locks them the other way round could deadlock.
  std::lock_guard<std::mutex> count(local_Heaps().lock);
  ++local_Heaps().liveOnAll;
  return block;
}

PLATAPI LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes) {
  PrivateHeap* owner = local_Heap(heap);
  if (!owner) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(owner->lock);
  auto found = owner->blocks.find(block);
  if (!block || found == owner->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  size_t old = found->second;
  // The old size is taken out before the new one is added: with a maximum of 100 and 80 used,
  // growing a block from 30 to 50 gives exactly 100 and passes.
  if (owner->maximum && owner->used - old + bytes > owner->maximum) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // realloc cannot promise to keep the address, so growing in place is always refused.
  if ((flags & HEAP_REALLOC_IN_PLACE_ONLY) && bytes > old) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* moved = block;
  // An in-place shrink skips realloc: the address stays and only the recorded size drops.
  if (bytes > old || !(flags & HEAP_REALLOC_IN_PLACE_ONLY)) moved = realloc(block, bytes ? bytes : 1);
  if (!moved) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if ((flags & HEAP_ZERO_MEMORY) && bytes > old) memset(static_cast<char*>(moved) + old, 0, bytes - old);
  // Erase comes before insert: if the block did not move, the reverse order would delete the entry
  // just written, and an insert could also invalidate the iterator.
  owner->blocks.erase(found);
  owner->blocks[moved] = bytes;
  owner->used = owner->used - old + bytes;
  return moved;
}

PLATAPI BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block) {
  (void)flags;
  PrivateHeap* owner = local_Heap(heap);
  if (!owner) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Freeing null succeeds, but only after the heap handle has proved valid.
  if (!block) return TRUE;
  {
    std::lock_guard<std::mutex> guard(owner->lock);
    auto found = owner->blocks.find(block);
    if (found == owner->blocks.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    owner->used -= found->second;
    owner->blocks.erase(found);
  }
  free(block);
  std::lock_guard<std::mutex> count(local_Heaps().lock);
  --local_Heaps().liveOnAll;
  return TRUE;
}

PLATAPI SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID block) {
  (void)flags;
  PrivateHeap* owner = local_Heap(heap);
  if (!owner) {
    SetLastError(ERROR_INVALID_HANDLE);
    // The largest SIZE_T signals failure, since 0 is a valid block size.
    return static_cast<SIZE_T>(-1);
  }
  std::lock_guard<std::mutex> guard(owner->lock);
  auto found = owner->blocks.find(block);
  if (found == owner->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<SIZE_T>(-1);
  }
  return found->second;
}

// A null heap asks for the total over all heaps, the process heap included; an unknown handle
// yields 0.
PLATAPI DWORD plat_HeapLiveCount(HANDLE heap) {
  if (!heap) {
    std::lock_guard<std::mutex> guard(local_Heaps().lock);
    return local_Heaps().liveOnAll;
  }
  PrivateHeap* owner = local_Heap(heap);
  if (!owner) return 0;
  std::lock_guard<std::mutex> guard(owner->lock);
  return static_cast<DWORD>(owner->blocks.size());
}
