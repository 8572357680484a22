// An ICC profile named by a devmode may be anything under its name: a FIFO
// inside the machine root, or a device through z:. Both the profile check
// and the loader refuse them at once, as a profile that cannot be opened.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "colour-fixture.h"
#include "common/clr.h"
#include "icc.h"

namespace {

using ProfileFiles = ColourFileTest;

TEST_F(ProfileFiles, AFifoOrADeviceIsRefusedAtOnce) {
  WriteProfile("x.icc", "");
  ASSERT_EQ(mkfifo(rootPath("c/icc/pipe.icc").c_str(), 0600), 0);
  for (const char* path : {"c:\\icc\\pipe.icc", "z:\\dev\\zero", "z:/dev/zero"}) {
    EXPECT_TRUE(test_RunsWithin(10, [&] { return clr_CheckIccProfile(path) == CLR_ICC_CANNOT_OPEN; })) << path;
    EXPECT_TRUE(test_RunsWithin(10, [&] {
      ColourTransform t{};
      const int result = icc_LoadProfile(&t, path);
      icc_FreeTransform(&t);
      return result == ICC_CANNOT_OPEN;
    })) << path;
  }
}

}  // namespace
