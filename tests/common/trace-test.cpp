// The trace log of this build.
#include <gtest/gtest.h>

#include "common-fixture.h"
#include "common/trace.h"

namespace {

class TraceLog : public CommonTest {};

TEST_F(TraceLog, OffWithoutASwitchFile) {
  EXPECT_EQ(trc_IsOn(), 0);
}

}  // namespace
