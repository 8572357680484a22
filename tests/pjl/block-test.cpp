// The block of prepared headers: layout, length words, patch tables, one
// header per fax recipient, and a failing header.
#include <gtest/gtest.h>

#include <cstring>

#include "common/pjl.h"
#include "common/text.h"
#include "fax-data.h"
#include "pjl-fixture.h"

namespace {

// Least significant byte first. The top byte is cast to DWORD before its shift, because as a
// promoted int a value of 128 or more would be shifted into the sign bit.
DWORD local_U32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }

// The receiver's size rule: at least 20 bytes, and the size its two counts
// name.
bool local_ReceiverAccepts(const BYTE* block, DWORD size) {
  if (size < 20) return false;
  // Worked out in 64 bits, since 32 bits would wrap for large counts. One slot of 3036 bytes needs
  // 20 + 3044 = 3064.
  uint64_t need = 20 + static_cast<uint64_t>(local_U32(block)) * (local_U32(block + 4) + 8ull);
  return size >= need;
}

class BlockTest : public PjlTest {};

TEST_F(BlockTest, OneHeader) {
  ASSERT_TRUE(open("PJLA.DDD"));
  ASSERT_TRUE(set(16, 2));
  // The header built on its own gives the expected text. It gets its own context because a build
  // stores offsets there.
  PjlJobContext single = context();
  std::string alone = build(&single);
  PjlJobContext ctx = context();
  DWORD size = 0;
  int result = 1;
  BYTE* block = pjl_BuildHeaderBlock(mainFile(), linkedFile(), &ctx, 1, nullptr, &size, &result);
  ASSERT_NE(block, nullptr);
  // 3036, the sum SizeBoundFollowsItsTable expects for this model. The slot's length word lies
  // inside these bytes.
  const DWORD s = 2000 + 9 + 84 + 47 + 178 + 718;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(size, 20 + (s + 8));
  EXPECT_EQ(local_U32(block), 1u);
  EXPECT_EQ(local_U32(block + 4), s);
  EXPECT_EQ(local_U32(block + 8), 20u);
  // The two patch tables follow the slot with one word per header in each: here at 3056 and 3060,
  // ending at 3064, the whole size.
  EXPECT_EQ(local_U32(block + 12), 20 + s);
  EXPECT_EQ(local_U32(block + 16), 20 + s + 4);
  EXPECT_EQ(local_U32(block + 20), alone.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + 24), alone.size()), alone);
  // The first table matches bookletOffset, 0 for this model, the second side2Offset: duplex 2 puts
  // the marker line at 9 + 29 + 27 + 26 = 91, counted from behind the length word.
  EXPECT_EQ(local_U32(block + 20 + s), 0u);
  EXPECT_EQ(local_U32(block + 20 + s + 4), 91u);
  // The rest of the slot stays zero.
  for (DWORD i = 24 + static_cast<DWORD>(alone.size()); i < 20 + s; ++i) ASSERT_EQ(block[i], 0) << i;
  EXPECT_TRUE(local_ReceiverAccepts(block, size));
  EXPECT_FALSE(local_ReceiverAccepts(block, size - 1));
  cmn_SafeGlobalFree(reinterpret_cast<HGLOBAL>(block));
}

TEST_F(BlockTest, OneHeaderPerRecipient) {
  ASSERT_TRUE(open("PJLP.DDD"));
  ASSERT_TRUE(set(16, 1));
  // Has to equal the number of destinations in the data; HeaderFaxLines shows that a mismatch
  // drops the fax lines.
  ASSERT_TRUE(set(380, 3));
  std::vector<TestFaxDestination> recipients(3);
  const char16_t* numbers[] = {u"a@b", u"c@d", u"e@f"};
  for (int i = 0; i < 3; ++i) {
    recipients[i].addressKind = 1;
    recipients[i].number = numbers[i];
  }
  std::vector<BYTE> data = test_FaxData(recipients);
  PjlFaxRange ranges[3];
  // First and last are the same, so a range picks one destination. The three ranges share the
  // bytes of data, which must outlive the call.
  for (WORD i = 0; i < 3; ++i) ranges[i] = {i, i, data.data(), static_cast<DWORD>(data.size())};
  PjlJobContext ctx = context();
  DWORD size = 0;
  int result = 1;
  BYTE* block = pjl_BuildHeaderBlock(mainFile(), linkedFile(), &ctx, 3, ranges, &size, &result);
  ASSERT_NE(block, nullptr);
  // 3657 here, so the block takes 20 + 3 * 3665 = 11015 bytes, with its tables at 10991 and 11003.
  const DWORD s = static_cast<DWORD>(bound());
  EXPECT_EQ(size, 20 + 3 * (s + 8));
  EXPECT_EQ(local_U32(block), 3u);
  EXPECT_EQ(local_U32(block + 12), 20 + 3 * s);
  EXPECT_EQ(local_U32(block + 16), 20 + 3 * s + 12);
  const std::string head = std::string("\x1b%-12345X") + "@PJL COMMENT DATE=03/05/2026\n" +
                           "@PJL COMMENT TIME=14:07:09\n" + "@PJL COMMENT DNAME=Report\n";
  const char* lines[] = {"@FANU='a@b'{20}{30}\r\n", "@FANU='c@d'{20}{30}\r\n", "@FANU='e@f'{20}{30}\r\n"};
  for (DWORD i = 0; i < 3; ++i) {
    const BYTE* slot = block + 20 + i * s;
    std::string expected = head + lines[i];
    EXPECT_EQ(local_U32(slot), expected.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot + 4), local_U32(slot)), expected);
    EXPECT_EQ(local_U32(block + 20 + 3 * s + 4 * i), 0u);
    EXPECT_EQ(local_U32(block + 20 + 3 * s + 12 + 4 * i), 0u);
  }
  EXPECT_TRUE(local_ReceiverAccepts(block, size));
  // The builder must not leave the caller's context pointing at one of the ranges.
  EXPECT_EQ(ctx.fax, nullptr);
  cmn_SafeGlobalFree(reinterpret_cast<HGLOBAL>(block));
}

TEST_F(BlockTest, FailingHeaderGivesNoBlock) {
  DWORD live = plat_GlobalLiveCount();
  ASSERT_TRUE(open("PJLE1.DDD"));
  // Counted again after open, so that what the opened model holds is not taken for a leak.
  live = plat_GlobalLiveCount();
  PjlJobContext ctx = context();
  // Size and result start with values that the failing call has to overwrite.
  DWORD size = 5;
  int result = 0;
  EXPECT_EQ(pjl_BuildHeaderBlock(mainFile(), linkedFile(), &ctx, 2, nullptr, &size, &result), nullptr);
  EXPECT_EQ(result, PJL_ERR_NO_COMMAND);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(plat_GlobalLiveCount(), live);
}

}  // namespace
