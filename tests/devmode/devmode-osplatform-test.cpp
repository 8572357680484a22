// The operating system's class on the 9x family and on platforms of neither
// family, with the platform id the machine answers set per case.
#include <gtest/gtest.h>

#include "common/devmode.h"
#include "devmode-fixture.h"

namespace {

using DevmodePlatform = DevmodeTest;

// Both out values start at 0xABCD, so a function that writes nothing fails the comparison. The
// rows tie the two answers together: for 4.0, dm_IsOsClassOld answers 0 and leaves the class
// itself, 0x101; from 4.10 on, with class 0x102, it answers 1 and leaves 512 (0x200) instead.
TEST_F(DevmodePlatform, NinetyFamilyClassFollowsTheVersion) {
  const struct {
    DWORD major, minor;
    WORD osClass;
    WORD old;       // dm_IsOsClassOld's answer
    WORD oldValue;  // what it leaves in its out value
  } cases[] = {
      {3, 95, 0x100, 0, 0x100}, {4, 0, 0x101, 0, 0x101}, {4, 10, 0x102, 1, 512},
      {4, 90, 0x102, 1, 512},   {5, 0, 0x102, 1, 512},
  };
  plat_SetOsPlatform(VER_PLATFORM_WIN32_WINDOWS);
  for (const auto& c : cases) {
    plat_SetOsVersion(c.major, c.minor, 1998);
    WORD osClass = 0xABCD;
    EXPECT_EQ(dm_GetOsClass(&osClass), 1) << c.major << "." << c.minor;
    EXPECT_EQ(osClass, c.osClass) << c.major << "." << c.minor;
    WORD value = 0xABCD;
    EXPECT_EQ(dm_IsOsClassOld(&value), c.old) << c.major << "." << c.minor;
    EXPECT_EQ(value, c.oldValue) << c.major << "." << c.minor;
  }
}

// Version 4.0 would be class 0x101 on the 9x platform, but under platform ids 0 and 3 it counts
// for nothing. Class 0 is still a success (1), and dm_IsOsClassOld treats it like 0x102: answer 1,
// value 512.
TEST_F(DevmodePlatform, OtherPlatformsHaveClassZero) {
  plat_SetOsVersion(4, 0, 950);
  for (DWORD platform : {0u, 3u}) {
    plat_SetOsPlatform(platform);
    WORD osClass = 0xABCD;
    EXPECT_EQ(dm_GetOsClass(&osClass), 1) << platform;
    EXPECT_EQ(osClass, 0) << platform;
    WORD value = 0xABCD;
    EXPECT_EQ(dm_IsOsClassOld(&value), 1) << platform;
    EXPECT_EQ(value, 512) << platform;
  }
}

TEST_F(DevmodePlatform, ResetGivesTheNtFamilyBack) {
  plat_SetOsPlatform(VER_PLATFORM_WIN32_WINDOWS);
  plat_SetOsVersion(4, 0, 950);
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  // This first query proves the 9x setting took hold, so the NT answer after the reset is a real
  // change.
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);
  plat_ResetMachineFacts();
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(info.dwMajorVersion, 10u);
  WORD osClass = 0;
  EXPECT_EQ(dm_GetOsClass(&osClass), 1);
  EXPECT_EQ(osClass, 0x202);
}

}  // namespace
