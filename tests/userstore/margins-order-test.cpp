// Per-user margins read back in either caller order: the stored value is
// the paper code and the rectangle in the store's own order.
#include <cstring>

#include "common/margins.h"
#include "common/usr.h"
#include "userstore-fixture.h"

namespace {

class UserMarginOrderTest : public UserStoreTest {};

// Gives all four fields as one text, so a failed comparison shows the whole rectangle.
std::string local_Rect(const MarginRect& m) {
  return std::to_string(m.m1) + "," + std::to_string(m.m2) + "," + std::to_string(m.m3) + "," +
         std::to_string(m.m4);
}

}  // namespace

TEST_F(UserMarginOrderTest, ValueWrittenInOneOrderReadsInEither) {
  const MarginRect mine{10, 20, 30, 40};
  ASSERT_EQ(mrg_PutUserMargin(printer_, session_, kMachinePrefix, 262, &mine, MRG_KIND_SWAP_LAST), MRG_OK);

  // The stored value: u32 paper code, then (c1, c2, c4, c3).
  WCHAR path[USR_KEY_PATH_CHARS];
  ASSERT_TRUE(usr_GetMarginKeyPath(printer_, session_, path, USR_KEY_PATH_CHARS));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS);
  BYTE bytes[32] = {};
  // On input size is the buffer's room. It is larger than the expected value, so a value a little
  // too long shows up in the size check below.
  DWORD type = 0, size = sizeof bytes;
  ASSERT_EQ(RegQueryValueExW(key, u"262", nullptr, &type, bytes, &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  ASSERT_EQ(size, MRG_USER_VALUE_BYTES);
  // Paper 262 is 0x0106, stored low byte first as 06 01 00 00. The caller's (10, 20, 30, 40) has
  // its last two fields exchanged, which gives 0A, 14, 28, 1E.
  EXPECT_EQ(test_Hex(bytes, size), "06010000" "0A000000" "14000000" "28000000" "1E000000");

  // Both cases read the same stored (10, 20, 40, 30). Exchanging the last two gives the caller's
  // order back; exchanging the pairs puts (40, 30) before (10, 20).
  const struct {
    int kind;
    const char* expected;
  } cases[] = {
      {MRG_KIND_SWAP_LAST, "10,20,30,40"},
      {MRG_KIND_SWAP_PAIRS, "40,30,10,20"},
  };
  for (const auto& c : cases) {
    // No expected text contains -1, so a field the read leaves unset is noticed.
    MarginRect got{-1, -1, -1, -1};
    ASSERT_EQ(mrg_GetUserMarginAs(printer_, session_, kMachinePrefix, 262, &got, c.kind), MRG_OK) << c.kind;
    EXPECT_EQ(local_Rect(got), c.expected) << c.kind;
  }
}

TEST_F(UserMarginOrderTest, MissingValueAndBadKindAreRefused) {
  // The sevens show that a read of a missing value leaves the caller's rectangle alone.
  MarginRect got{7, 7, 7, 7};
  EXPECT_EQ(mrg_GetUserMarginAs(printer_, session_, kMachinePrefix, 9, &got, MRG_KIND_SWAP_LAST), MRG_ERR_MISSING);
  EXPECT_EQ(local_Rect(got), "7,7,7,7");
  // Paper 9 has no value here either, so this also fixes the precedence: a bad kind is reported as
  // an argument error, not as a missing value.
  EXPECT_EQ(mrg_GetUserMarginAs(printer_, session_, kMachinePrefix, 9, &got, 3), MRG_ERR_ARGUMENT);
  EXPECT_EQ(mrg_GetUserMarginAs(printer_, session_, kMachinePrefix, 9, nullptr, MRG_KIND_SWAP_LAST),
            MRG_ERR_ARGUMENT);
  const MarginRect mine{1, 2, 3, 4};
  EXPECT_EQ(mrg_PutUserMargin(printer_, session_, kMachinePrefix, 9, &mine, 0), MRG_ERR_ARGUMENT);
  // The refused write must not have left a value behind, so paper 9 is still missing.
  EXPECT_EQ(mrg_GetUserMarginAs(printer_, session_, kMachinePrefix, 9, &got, MRG_KIND_SWAP_LAST), MRG_ERR_MISSING);
}
