// Global/local memory and private heaps.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace {

// Exercises global memory, private heaps, the interlocked calls and SecureZeroMemory, checking
// contents, sizes, return values and error codes. This helper backs the tests that expect
// zero-filled memory, both in new blocks and in the part a block gains when it grows. Two tests
// compare plat_GlobalLiveCount before and after, so a block leaked or counted twice shows up.
// Stale handles are passed in on purpose, since a freed handle must be recognised and refused.
bool local_AllZero(const void* data, size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < bytes; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

TEST(KernelMemory, GlobalAllocIsZeroFilledForEveryFlag) {
  struct Case {
    UINT flags;
    SIZE_T bytes;
  };
  static constexpr Case kCases[] = {
      {GMEM_FIXED, 1}, {GMEM_FIXED, 4096}, {GPTR, 33}, {GMEM_MOVEABLE, 100}, {GHND, 65536}, {LPTR, 7},
  };
  // Taken as a base and not assumed to be zero, so blocks left alive elsewhere in the process do
  // not disturb the check.
  DWORD before = plat_GlobalLiveCount();
  for (const Case& c : kCases) {
    // Dirty the allocator first so a reused block would show old bytes.
    HGLOBAL dirty = GlobalAlloc(c.flags, c.bytes);
    void* dirtyData = GlobalLock(dirty);
    ASSERT_NE(dirtyData, nullptr);
    // Fills the whole block with a non-zero byte, then frees it, so that an allocation of the same
    // size is likely to get the same memory back.
    memset(dirtyData, 0xAB, c.bytes);
    GlobalUnlock(dirty);
    EXPECT_EQ(GlobalFree(dirty), nullptr);

    HGLOBAL mem = GlobalAlloc(c.flags, c.bytes);
    ASSERT_NE(mem, nullptr) << c.flags;
    EXPECT_EQ(GlobalSize(mem), c.bytes);
    void* data = GlobalLock(mem);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(local_AllZero(data, c.bytes)) << "flags " << c.flags << " bytes " << c.bytes;
    // GMEM_FIXED is zero and cannot be tested as a bit, so a fixed block is known by the missing
    // GMEM_MOVEABLE.
    if (!(c.flags & GMEM_MOVEABLE)) {
      EXPECT_EQ(data, mem) << "a fixed block's handle is its address";
    }
    EXPECT_EQ(GlobalHandle(data), mem);
    GlobalUnlock(mem);
    EXPECT_EQ(GlobalFree(mem), nullptr);
  }
  EXPECT_EQ(plat_GlobalLiveCount(), before);
}

// The lock count goes 2, 1, 0. Unlocking to 1 returns TRUE, and reaching 0 returns FALSE with
// NO_ERROR. One unlock too many also returns FALSE, so only the error code tells the last two
// apart.
TEST(KernelMemory, MoveableLockCountsAndUnlockResults) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(mem, nullptr);
  EXPECT_LE(reinterpret_cast<uintptr_t>(mem), 0xFFFFFFFFu);
  void* first = GlobalLock(mem);
  void* second = GlobalLock(mem);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, mem);
  // The low byte of the flags is the lock count, here two after two locks.
  EXPECT_EQ(GlobalFlags(mem) & 0xFF, 2u);
  EXPECT_TRUE(GlobalUnlock(mem));  // still locked once
  // A marker value, so the NO_ERROR read below must have been written by GlobalUnlock.
  SetLastError(1234);
  EXPECT_FALSE(GlobalUnlock(mem));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_FALSE(GlobalUnlock(mem));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  EXPECT_EQ(GlobalFree(mem), nullptr);
  // A freed handle names nothing: GlobalFree hands it back.
  EXPECT_EQ(GlobalFree(mem), mem);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GlobalLock(mem), nullptr);
  EXPECT_EQ(GlobalSize(mem), 0u);
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

// Many fixed blocks live at once, freed out of order and some moved: each
// live address still answers as its own block, each freed one as nothing,
// and a pointer inside a block or just past it is no handle.
TEST(KernelMemory, ManyFixedBlocksFreedOutOfOrderStayTellable) {
  constexpr int kBlocks = 3000;
  const DWORD before = plat_GlobalLiveCount();
  std::vector<HGLOBAL> blocks(kBlocks);
  for (int i = 0; i < kBlocks; ++i) {
    // Sizes run from 0 to 96. Zero-byte blocks are included, and each still needs a handle of its
    // own and counts as live.
    blocks[i] = GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(i % 97));
    ASSERT_NE(blocks[i], nullptr) << i;
    // Marks the first byte with the index modulo 256, to show later that the contents stayed with
    // the block. A zero-byte block has no byte to mark.
    if (i % 97 > 0) static_cast<unsigned char*>(blocks[i])[0] = static_cast<unsigned char>(i);
  }
  EXPECT_EQ(plat_GlobalLiveCount(), before + kBlocks);
  // Every third one freed, then every fifth of the rest moved larger.
  std::vector<bool> freed(kBlocks, false);
  for (int i = 0; i < kBlocks; i += 3) {
    EXPECT_EQ(GlobalFree(blocks[i]), nullptr) << i;
    freed[i] = true;
  }
  // Visits indices 1, 6, 11 and so on, skipping those already freed: 1 and 11 are moved, 6 is not.
  // The size check below finds the moved blocks again by i % 5 == 1.
  for (int i = 1; i < kBlocks; i += 5) {
    if (freed[i]) continue;
    HGLOBAL moved = GlobalReAlloc(blocks[i], 4096, GMEM_MOVEABLE);
    ASSERT_NE(moved, nullptr) << i;
    // The block may grow in place, and then its old address is still its handle, so the stale
    // check applies only when the address changed.
    if (moved != blocks[i]) {
      SetLastError(NO_ERROR);
      EXPECT_EQ(GlobalSize(blocks[i]), 0u) << "the old address of a moved block names nothing";
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    blocks[i] = moved;
    // Bytes from the old size up to 4096 are the growth. For block 1 that is bytes 1 to 4095.
    EXPECT_TRUE(local_AllZero(static_cast<unsigned char*>(moved) + i % 97, 4096 - i % 97)) << i;
  }
  for (int i = 0; i < kBlocks; ++i) {
    if (freed[i]) continue;
    const SIZE_T expected = (i % 5 == 1) ? 4096 : static_cast<SIZE_T>(i % 97);
    EXPECT_EQ(GlobalSize(blocks[i]), expected) << i;
    EXPECT_EQ(GlobalHandle(blocks[i]), blocks[i]) << i;
    EXPECT_EQ(GlobalLock(blocks[i]), blocks[i]) << i;
    if (i % 97 > 0) {
      EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[0], static_cast<unsigned char>(i)) << i;
    }
    // Adding 1 lands inside the block only when it holds at least two bytes.
    if (expected > 1) {
      SetLastError(NO_ERROR);
      EXPECT_EQ(GlobalHandle(static_cast<unsigned char*>(blocks[i]) + 1), nullptr) << i;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
  }
  for (int i = kBlocks - 1; i >= 0; --i) {
    if (freed[i]) continue;
    EXPECT_EQ(GlobalFree(blocks[i]), nullptr) << i;
    // GlobalFree returns null on success and the handle itself on failure, so getting the block
    // back means the second free was refused.
    EXPECT_EQ(GlobalFree(blocks[i]), blocks[i]) << "freed twice: " << i;
  }
  EXPECT_EQ(plat_GlobalLiveCount(), before);
  // A pointer that was never a block's, on the heap or the stack, is no handle.
  int local = 0;
  auto* other = new int(5);
  EXPECT_EQ(GlobalFree(&local), static_cast<HGLOBAL>(&local));
  EXPECT_EQ(GlobalFree(other), static_cast<HGLOBAL>(other));
  EXPECT_EQ(GlobalSize(other), 0u);
  // The refused GlobalFree left this object alone, so it is still owned here and must be deleted.
  delete other;
}

TEST(KernelMemory, ReAllocKeepsBytesAndZeroFillsGrowth) {
  HGLOBAL mem = GlobalAlloc(GHND, 8);
  auto* data = static_cast<unsigned char*>(GlobalLock(mem));
  memset(data, 0x5A, 8);
  GlobalUnlock(mem);
  HGLOBAL grown = GlobalReAlloc(mem, 4096, GMEM_MOVEABLE);
  ASSERT_EQ(grown, mem) << "a moveable block keeps its handle";
  // The handle stays the same but the memory behind it may have moved, so the address has to be
  // fetched again with a new lock.
  data = static_cast<unsigned char*>(GlobalLock(grown));
  EXPECT_EQ(data[7], 0x5A);
  EXPECT_TRUE(local_AllZero(data + 8, 4096 - 8));
  GlobalUnlock(grown);
  EXPECT_EQ(GlobalSize(grown), 4096u);
  EXPECT_EQ(GlobalFree(grown), nullptr);

  HGLOBAL fixed = GlobalAlloc(GPTR, 4);
  // A fixed block may not move without GMEM_MOVEABLE.
  EXPECT_EQ(GlobalReAlloc(fixed, 1 << 20, 0), nullptr);
  // The refused call above left the block valid under its old handle, so it can be tried again
  // with the flag that allows a move.
  HGLOBAL moved = GlobalReAlloc(fixed, 1 << 20, GMEM_MOVEABLE);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(GlobalLock(moved), moved);
  EXPECT_TRUE(local_AllZero(moved, 1 << 20));
  // LocalFree releases a block from GlobalAlloc, so both families share the same blocks.
  EXPECT_EQ(LocalFree(moved), nullptr);
}

TEST(KernelMemory, PrivateHeapsFreeTheirBlocksOnDestroy) {
  HANDLE heap = HeapCreate(0, 0, 0);
  ASSERT_NE(heap, nullptr);
  auto* a = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 64));
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(local_AllZero(a, 64));
  EXPECT_EQ(HeapSize(heap, 0, a), 64u);
  memset(a, 1, 64);
  // HEAP_ZERO_MEMORY clears only the added bytes 64 to 127; the first 64 keep their ones.
  a = static_cast<unsigned char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, a, 128));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a[63], 1);
  EXPECT_TRUE(local_AllZero(a + 64, 64));
  void* b = HeapAlloc(heap, 0, 10);
  EXPECT_EQ(plat_HeapLiveCount(heap), 2u);
  EXPECT_TRUE(HeapFree(heap, 0, b));
  EXPECT_FALSE(HeapFree(heap, 0, b));
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
  EXPECT_TRUE(HeapDestroy(heap));  // frees a, as the system does
  EXPECT_EQ(HeapAlloc(heap, 0, 1), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // The third argument caps the heap at 100 bytes. One block of 60 fits, a second would need 120.
  // The first is never freed by itself, as HeapDestroy reclaims it.
  HANDLE limited = HeapCreate(0, 0, 100);
  EXPECT_NE(HeapAlloc(limited, 0, 60), nullptr);
  EXPECT_EQ(HeapAlloc(limited, 0, 60), nullptr);
  EXPECT_TRUE(HeapDestroy(limited));

  HANDLE process = GetProcessHeap();
  EXPECT_EQ(process, GetProcessHeap());
  void* c = HeapAlloc(process, 0, 5);
  EXPECT_TRUE(HeapFree(process, 0, c));
  EXPECT_FALSE(HeapDestroy(process));
}

// Increment and decrement return the new value, while the exchange calls return the old one.
// InterlockedCompareExchange takes the new value before the comparand, so with 9 stored, (1, 8)
// changes nothing and (1, 9) stores 1.
TEST(KernelMemory, Interlocked) {
  LONG value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, 9), 5);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 8), 9);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 9), 9);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(InterlockedExchangeAdd(&value, 10), 1);
  EXPECT_EQ(value, 11);
}

}  // namespace

// Bytes 2 to 5 are cleared and their neighbours kept. The pointer passed in is returned, also for
// a count of 0, and a null pointer comes back as null without a write.
TEST(KernelMemory, SecureZeroMemoryClearsExactlyTheCountedBytes) {
  unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(SecureZeroMemory(bytes + 2, 4), bytes + 2);
  const unsigned char expected[8] = {1, 2, 0, 0, 0, 0, 7, 8};
  EXPECT_EQ(memcmp(bytes, expected, sizeof bytes), 0);
  EXPECT_EQ(SecureZeroMemory(bytes, 0), bytes);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(SecureZeroMemory(nullptr, 4), nullptr);
}
