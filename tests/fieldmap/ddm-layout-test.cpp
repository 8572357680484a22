// The driver-data library's session records at this word size: the field
// map reads the access record by offset, and both records are the images
// that the library hands out. The headers assert every offset; this checks
// the sizes the library's callers see.
#include <gtest/gtest.h>

#include <cstddef>

#include "ddmbridge/ddmbridge.h"

namespace {

TEST(DdmLayoutTest, RecordsHaveTheSizesOfTheirWordSize) {
  const bool narrow = sizeof(void*) == 4;
  EXPECT_EQ(sizeof(DdmAccessRecord), narrow ? 780u : 976u);
  EXPECT_EQ(sizeof(DdmTargetList), narrow ? 16u : 24u);
  EXPECT_EQ(sizeof(DdmLumoHandle), narrow ? 288u : 304u);
  EXPECT_EQ(offsetof(DdmAccessRecord, driverName), 264u);
  EXPECT_EQ(offsetof(DdmAccessRecord, devmode), narrow ? 524u : 528u);
  EXPECT_EQ(offsetof(DdmAccessRecord, printerData), narrow ? 528u : 536u);
  EXPECT_EQ(offsetof(DdmLumoHandle, values), narrow ? 280u : 296u);
}

}  // namespace
