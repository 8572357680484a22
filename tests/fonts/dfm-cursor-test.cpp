// The metrics block reader over a block laid out byte by byte: the width
// tables in their order, the limit and the identifier.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dfm.h"

namespace {

// A metrics block under construction; offsets count from its start + 6.
struct Block {
  std::vector<BYTE> bytes = std::vector<BYTE>(DFM_SKIPPED + 400, 0);
  BYTE* h() { return bytes.data() + DFM_SKIPPED; }
  void u8(DWORD at, BYTE v) { h()[at] = v; }
  void u16(DWORD at, WORD v) {
    h()[at] = static_cast<BYTE>(v);
    h()[at + 1] = static_cast<BYTE>(v >> 8);
  }
  void u32(DWORD at, DWORD v) {
    for (int i = 0; i < 4; ++i) h()[at + i] = static_cast<BYTE>(v >> (8 * i));
  }
  void text(DWORD at, const char* s) { std::memcpy(h() + at, s, std::strlen(s) + 1); }
};

// Codes 0x20-0x22 in the width table (0x22 with bit 15: 0); the extension
// has a code map {0x100: 50, 0x102: 0x8000 | 7, 0x104: 70}, a range
// {0x102-0x110: 33} and a block {0x200-0x203: 10, 11, 12, 13}.
Block local_Fixture(bool withWidths = true) {
  Block b;
  b.u8(DFM_PITCH_FAMILY, 0x31);
  b.u16(DFM_AVERAGE_WIDTH, 0x1234);
  b.u8(DFM_FIRST_CODE, 0x20);
  b.u8(DFM_LAST_CODE, 0x22);
  b.u32(DFM_NAMES, 100);
  b.text(100, "Face");
  b.text(105, "Family");
  if (withWidths) {
    b.u32(DFM_WIDTHS, 120);
    b.u16(120, 20);
    b.u16(122, 21);
    b.u16(124, 0x8016);
  }
  b.u32(DFM_IDENTIFIER, 130);
  b.text(130, "1A");
  b.u16(DFM_EXTENSION, 140);
  b.u32(140, 0xABCD);
  b.u32(146, 200);  // ranges
  b.u32(150, 220);  // blocks
  b.u32(154, 260);  // code map
  b.u16(200, 1);
  b.u16(202, 0x102);
  b.u16(204, 0x110);
  b.u16(206, 33);
  b.u32(220, 0x77);
  b.u16(224, 1);
  b.u16(226, 0x200);
  b.u16(228, 0x203);
  b.u32(230, 240);
  for (WORD i = 0; i < 4; ++i) b.u16(240 + 2 * i, static_cast<WORD>(10 + i));
  b.u16(260, 3);
  const WORD map[][2] = {{0x100, 50}, {0x102, 0x8007}, {0x104, 70}};
  for (int i = 0; i < 3; ++i) {
    b.u16(262 + 4 * i, map[i][0]);
    b.u16(264 + 4 * i, map[i][1]);
  }
  return b;
}

TEST(FontMetricsCursorTest, HeaderFields) {
  Block b = local_Fixture();
  FontMetricsCursor c;
  ASSERT_EQ(dfm_InitCursor(b.h(), &c, 400), 0);
  EXPECT_STREQ(c.faceName, "Face");
  EXPECT_STREQ(c.familyName, "Family");
  EXPECT_EQ(c.identifier, 26);
  EXPECT_EQ(c.flag, 1);
  EXPECT_EQ(c.reserved3, 0x1234);
  EXPECT_EQ(c.reserved4, 81);  // 0 at +53 reads as 81
  EXPECT_EQ(c.extensionValue, 0xABCDu);
  EXPECT_EQ(c.rangeBase, 202);
  EXPECT_EQ(c.rangeCount, 1);
  EXPECT_EQ(c.blockBase, 226);
  EXPECT_EQ(c.blockValue, 0x77u);
  EXPECT_EQ(c.blockCount, 1);
  EXPECT_EQ(c.codeMapBase, 262);
  EXPECT_EQ(c.codeMapCount, 3);
  EXPECT_EQ(c.ok, 1u);
  EXPECT_EQ(dfm_InitCursor(nullptr, &c, 0), -1);
  EXPECT_EQ(dfm_InitCursor(b.h(), nullptr, 0), -1);
}

TEST(FontMetricsCursorTest, WidthsFromEachTable) {
  Block b = local_Fixture();
  FontMetricsCursor c;
  ASSERT_EQ(dfm_InitCursor(b.h(), &c, 400), 0);
  const struct {
    WORD code;
    LONG width;
  } cases[] = {
      {0x20, 20},  {0x21, 21},  {0x22, 0},                   // the width table; bit 15 reads as 0
      {0x100, 50}, {0x104, 70},                              // the code map's first and last rows
      {0x102, 33},                                           // a code-map width with bit 15: the range
      {0x105, 33}, {0x110, 33},                              // the range table
      {0x200, 10}, {0x203, 13},                              // the block table
      {0x1F, -1},  {0x101, -1}, {0x111, -1}, {0x204, -1},    // nowhere
  };
  for (const auto& t : cases) EXPECT_EQ(dfm_GetGlyphWidth(&c, t.code), t.width) << std::hex << t.code;
}

TEST(FontMetricsCursorTest, RangeWithoutWidthTableHasNoWidth) {
  Block b = local_Fixture(false);
  b.u16(262, 0x21);  // the extension knows 0x21, which lies inside first..last
  FontMetricsCursor c;
  ASSERT_EQ(dfm_InitCursor(b.h(), &c, 400), 0);
  EXPECT_EQ(dfm_GetGlyphWidth(&c, 0x21), -1);
}

TEST(FontMetricsCursorTest, OneRowCodeMapMatches) {
  Block b = local_Fixture();
  b.u16(260, 1);
  b.u16(262, 0x300);
  b.u16(264, 99);
  FontMetricsCursor c;
  ASSERT_EQ(dfm_InitCursor(b.h(), &c, 400), 0);
  EXPECT_EQ(dfm_GetGlyphWidth(&c, 0x300), 99);
}

TEST(FontMetricsCursorTest, LimitStopsReadsAndClearsOk) {
  Block b = local_Fixture();
  FontMetricsCursor c;
  ASSERT_EQ(dfm_InitCursor(b.h(), &c, 400), 0);
  c.limit = 100;
  EXPECT_EQ(dfm_ReadU16(&c, 100), 0);
  EXPECT_EQ(c.ok, 0u);
  c.ok = 1;
  EXPECT_EQ(dfm_ReadU32(&c, 150), 0u);
  EXPECT_EQ(c.ok, 0u);
  c.ok = 1;
  EXPECT_EQ(dfm_ReadByte(&c, DFM_FIRST_CODE), 0x20);
  EXPECT_EQ(c.ok, 1u);
  // Every table lies beyond the limit: no width, nothing read past it.
  EXPECT_EQ(dfm_GetGlyphWidth(&c, 0x20), 0);
  EXPECT_EQ(c.ok, 0u);
  EXPECT_EQ(dfm_GetGlyphWidth(&c, 0x200), -1);
}

TEST(FontMetricsCursorTest, Identifiers) {
  Block b = local_Fixture();
  FontMetricsCursor c;
  ASSERT_EQ(dfm_InitCursor(b.h(), &c, 400), 0);
  const struct {
    const char* text;
    WORD value;
  } cases[] = {{"1A", 26}, {"1a", 26}, {"ff", 255}, {"", 0}, {"1G", 0xFFFF}, {"-1", 0xFFFF}};
  for (const auto& t : cases) {
    b.text(300, t.text);
    EXPECT_EQ(dfm_ReadIdentifier(&c, 300), t.value) << t.text;
  }
  // An identifier that runs into the limit without its 0 byte.
  std::memset(b.h() + 390, '1', 10);
  EXPECT_EQ(dfm_ReadIdentifier(&c, 390), 0xFFFF);
}

}  // namespace
