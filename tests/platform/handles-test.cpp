#include <gtest/gtest.h>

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

}  // namespace
