#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

int g_destroyed = 0;
void local_CountDestroy(void*) { ++g_destroyed; }

TEST(Handles, AllocGetFreeAndKinds) {
  int object = 7;
  g_destroyed = 0;
  HANDLE h = plat_HandleAlloc(PLAT_HK_OTHER, &object, local_CountDestroy);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_LE(reinterpret_cast<uintptr_t>(h), 0xFFFFFFFFu);
  EXPECT_EQ(plat_HandleGet(h, PLAT_HK_OTHER), &object);
  EXPECT_EQ(plat_HandleGet(h, PLAT_HK_FILE), nullptr);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(plat_HandleGet(h, PLAT_HK_NONE), nullptr);
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

// A freed slot is the next one handed out, the lowest first, and the
// slots beyond the first chunk of the table work alike.
TEST(Handles, TheLowestFreeSlotIsUsedAgainAcrossChunks) {
  int objects[5000];
  std::vector<HANDLE> handles;
  for (int& object : objects) {
    handles.push_back(plat_HandleAlloc(PLAT_HK_OTHER, &object, nullptr));
    ASSERT_NE(handles.back(), nullptr);
  }
  for (size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(plat_HandleGet(handles[i], PLAT_HK_OTHER), &objects[i]) << i;
  const DWORD before = plat_HandleCount(PLAT_HK_OTHER);
  EXPECT_TRUE(plat_HandleFree(handles[4500], PLAT_HK_OTHER));
  EXPECT_TRUE(plat_HandleFree(handles[10], PLAT_HK_OTHER));
  EXPECT_EQ(plat_HandleCount(PLAT_HK_OTHER), before - 2);
  int again = 0;
  HANDLE low = plat_HandleAlloc(PLAT_HK_FILE, &again, nullptr);
  HANDLE high = plat_HandleAlloc(PLAT_HK_FILE, &again, nullptr);
  EXPECT_EQ(low, handles[10]);
  EXPECT_EQ(high, handles[4500]);
  EXPECT_EQ(plat_HandleKind(high), PLAT_HK_FILE);
  EXPECT_EQ(plat_HandleGet(high, PLAT_HK_OTHER), nullptr);
  handles[10] = low;
  handles[4500] = high;
  for (HANDLE h : handles) EXPECT_TRUE(plat_HandleFree(h, PLAT_HK_NONE));
  EXPECT_EQ(plat_HandleKind(high), PLAT_HK_NONE);
}

// Look-ups on one thread while another hands out and frees the same slots
// under two kinds: each look-up sees a kind with its own object, never the
// object of the other kind.
TEST(Handles, ALookUpDuringAnotherThreadsChangesSeesOneWholeSlot) {
  int fileObject = 1, otherObject = 2;
  HANDLE first = plat_HandleAlloc(PLAT_HK_FILE, &fileObject, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(plat_HandleFree(first, PLAT_HK_FILE));
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 200000; ++i) {
      const bool file = i % 2 == 0;
      HANDLE h = plat_HandleAlloc(file ? PLAT_HK_FILE : PLAT_HK_OTHER, file ? &fileObject : &otherObject, nullptr);
      if (h != first) {
        // Another thread took the slot first: give this one back.
        plat_HandleFree(h, PLAT_HK_NONE);
        continue;
      }
      plat_HandleFree(h, PLAT_HK_NONE);
    }
    done = true;
  });
  long mixed = 0;
  while (!done) {
    void* asFile = plat_HandleGet(first, PLAT_HK_FILE);
    void* asOther = plat_HandleGet(first, PLAT_HK_OTHER);
    if (asFile != nullptr && asFile != &fileObject) ++mixed;
    if (asOther != nullptr && asOther != &otherObject) ++mixed;
  }
  writer.join();
  EXPECT_EQ(mixed, 0);
}

}  // namespace
