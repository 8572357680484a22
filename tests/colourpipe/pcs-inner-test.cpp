// The page colour set: its 76 bytes after sequences of colours, merges and
// image scans, the page code, and sets read back corrupt from a work file.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

#include "gcol.h"

namespace {

constexpr DWORD kRed = 0x0000FF;  // blue, green, red pixel order
constexpr DWORD kGreen = 0x00FF00;
constexpr DWORD kBlue = 0xFF0000;
constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kBlack = 0x000000;

using Bytes = std::vector<std::byte>;

// The expected 76 bytes: header fields, then the stored colours, then white.
Bytes local_Expected(DWORD valid, WORD count, WORD limit, DWORD whiteMode, const std::vector<DWORD>& stored) {
  // Written out by hand, so pcs_ToBytes is checked against fixed positions: 4 + 2 + 2 + 4 header
  // bytes and 16 slots of 4 make 76.
  Bytes out;
  auto put = [&out](DWORD value, int bytes) {
    // Least significant byte first: kRed goes out as FF 00 00 00 and a limit of 3 as 03 00.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xFF));
  };
  put(valid, 4);
  put(count, 2);
  put(limit, 2);
  put(whiteMode, 4);
  for (size_t i = 0; i < 16; ++i) put(i < stored.size() ? stored[i] : kWhite, 4);
  return out;
}

// The check inside must be an EXPECT, since an ASSERT needs a function returning void; after a
// failure the caller still gets 76 bytes to compare.
Bytes local_Bytes(const PageColorSet& set) {
  Bytes out(PCS_BYTES);
  EXPECT_EQ(pcs_ToBytes(&set, out), 0);
  return out;
}

struct SequenceRow {
  const char* name;
  WORD limit;
  DWORD whiteMode;
  std::vector<DWORD> colours;
  Bytes expected;
};

TEST(PageColourSet, SequencesGiveTheExactBytes) {
  // Overflow traced at limit 3: red is stored, white and the second red are passed over, green and
  // blue fill the set, and black makes the count 4, clears valid and is not stored. The count then
  // rests at limit + 1, so 0x123456 changes nothing. With limit 0, red already overflows.
  const std::vector<SequenceRow> rows = {
      {"duplicates and white skipped", 3, 0, {kRed, kWhite, kRed, kGreen, kBlue},
       local_Expected(1, 3, 3, 0, {kRed, kGreen, kBlue})},
      {"overflow", 3, 0, {kRed, kWhite, kRed, kGreen, kBlue, kBlack},
       local_Expected(0, 4, 3, 0, {kRed, kGreen, kBlue})},
      {"nothing after overflow", 3, 0, {kRed, kWhite, kRed, kGreen, kBlue, kBlack, 0x123456},
       local_Expected(0, 4, 3, 0, {kRed, kGreen, kBlue})},
      {"white counted", 2, 1, {kWhite, kRed, kWhite}, local_Expected(1, 2, 2, 1, {kWhite, kRed})},
      {"limit 0", 0, 0, {kWhite, kRed}, local_Expected(0, 1, 0, 0, {})},
      {"limit 15 full", 15, 0,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       local_Expected(1, 15, 15, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},
      {"limit 15 overflow", 15, 0,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       local_Expected(0, 16, 15, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},
  };
  for (const SequenceRow& row : rows) {
    SCOPED_TRACE(row.name);
    PageColorSet set{};
    ASSERT_EQ(pcs_Init(&set, 1, row.limit, row.whiteMode), 0);
    // Overflow is no error to the caller: the add that breaks the limit returns 0 too, and only
    // valid and count tell of it.
    for (DWORD colour : row.colours) EXPECT_EQ(pcs_AddColor(&set, colour), 0);
    EXPECT_EQ(local_Bytes(set), row.expected);
  }
}

TEST(PageColourSet, InitRefusesALimitOverFifteenAndBadWhiteModesRefuseColours) {
  PageColorSet set{};
  ASSERT_EQ(pcs_Init(&set, 1, 15, 0), 0);
  const Bytes before = local_Bytes(set);
  EXPECT_EQ(pcs_Init(&set, 1, 16, 0), -1);
  EXPECT_EQ(local_Bytes(set), before);
  EXPECT_EQ(pcs_Init(nullptr, 1, 3, 0), -1);

  // Init takes white mode 2 without complaint; the refusal comes when the valid set is given a
  // colour, and the count stays 0.
  ASSERT_EQ(pcs_Init(&set, 1, 3, 2), 0);
  EXPECT_EQ(pcs_AddColor(&set, kRed), -1);
  EXPECT_EQ(set.count, 0);
  const std::vector<BYTE> pixels = {1, 2, 3};
  EXPECT_EQ(pcs_ScanBitmap(&set, pixels.data(), 1, 1, 24, TRUE, nullptr, 0), -1);
  // An invalid set takes nothing and does not mind its white mode.
  pcs_Invalidate(&set);
  EXPECT_EQ(pcs_AddColor(&set, kRed), 0);
  EXPECT_EQ(local_Bytes(set), local_Expected(0, 0, 3, 2, {}));
  pcs_Invalidate(nullptr);
  EXPECT_EQ(pcs_AddColor(nullptr, kRed), -1);
}

TEST(PageColourSet, MergeAddsTheSourceColoursWhileTheTargetStaysExact) {
  PageColorSet target{}, source{};
  ASSERT_EQ(pcs_Init(&target, 1, 3, 0), 0);
  ASSERT_EQ(pcs_Init(&source, 1, 3, 0), 0);
  pcs_AddColor(&target, kRed);
  pcs_AddColor(&source, kGreen);
  pcs_AddColor(&source, kRed);
  EXPECT_EQ(pcs_Merge(&target, &source), 0);
  EXPECT_EQ(local_Bytes(target), local_Expected(1, 2, 3, 0, {kRed, kGreen}));

  // The source now holds green, red and blue, and the copy is filled to its limit with red, green
  // and black. Green and red are already there, so blue is the colour that overflows: count 4,
  // valid 0, slots unchanged.
  pcs_AddColor(&source, kBlue);
  PageColorSet full = target;
  pcs_AddColor(&full, kBlack);
  EXPECT_EQ(pcs_Merge(&full, &source), 0);
  EXPECT_EQ(local_Bytes(full), local_Expected(0, 4, 3, 0, {kRed, kGreen, kBlack}));

  // An inexact source leaves an inexact sheet.
  PageColorSet merged = target;
  pcs_Invalidate(&source);
  EXPECT_EQ(pcs_Merge(&merged, &source), 0);
  EXPECT_EQ(merged.valid, 0u);
  EXPECT_EQ(merged.count, 2);

  EXPECT_EQ(pcs_Merge(nullptr, &source), -1);
  EXPECT_EQ(pcs_Merge(&target, nullptr), -1);
}

struct CodeRow {
  DWORD valid;
  WORD count;
  WORD limit;
  DWORD mode;
  DWORD code;
};

// An exact set in mode 2 gives 2 + 16 × count: 3 colours give 50, 15 give 242. An inexact or
// corrupt set gives the bare 2, and modes 1 and 3 come back as they are.
constexpr std::array<CodeRow, 8> kCodes = {{
    {1, 3, 5, 2, 50},
    {1, 0, 5, 2, 2},
    {1, 15, 15, 2, 242},
    {0, 3, 5, 2, 2},
    {1, 3, 5, 1, 1},
    {1, 3, 5, 3, 3},
    {1, 6, 5, 2, 2},    // count past the limit: corrupt
    {1, 3, 16, 2, 2},   // limit past 15: corrupt
}};

TEST(PageColourSet, PageCodeIsTwoPlusSixteenPerColourForAnExactColourPage) {
  for (const CodeRow& row : kCodes) {
    SCOPED_TRACE(testing::Message() << row.valid << " " << row.count << "/" << row.limit << " mode " << row.mode);
    // The rows go in through pcs_FromBytes because pcs_Init would refuse a limit of 16. No colours
    // are stored, so every slot is white and the code has to come from the count field.
    Bytes bytes = local_Expected(row.valid, row.count, row.limit, 0, {});
    PageColorSet set{};
    ASSERT_EQ(pcs_FromBytes(bytes, &set), 0);
    DWORD code = 0;
    EXPECT_EQ(pcs_GetPageModeCode(&set, row.mode, &code), 0);
    EXPECT_EQ(code, row.code);
  }
  PageColorSet set{};
  DWORD code = 0;
  EXPECT_EQ(pcs_GetPageModeCode(nullptr, 2, &code), -1);
  EXPECT_EQ(pcs_GetPageModeCode(&set, 2, nullptr), -1);
}

TEST(PageColourSet, CorruptSetsFromAWorkFileAreTreatedAsInvalid) {
  // count 200 of limit 15, marked valid.
  Bytes bytes = local_Expected(1, 200, 15, 0, {1, 2, 3});
  PageColorSet corrupt{};
  // Reading accepts bytes of the right length and keeps the count of 200 as found, so the
  // functions that use the set have to check it, or they would walk past the 16 slots.
  ASSERT_EQ(pcs_FromBytes(bytes, &corrupt), 0);
  EXPECT_EQ(corrupt.count, 200);

  PageColorSet target{};
  ASSERT_EQ(pcs_Init(&target, 1, 5, 0), 0);
  pcs_AddColor(&target, kRed);
  EXPECT_EQ(pcs_Merge(&target, &corrupt), 0);
  EXPECT_EQ(local_Bytes(target), local_Expected(0, 1, 5, 0, {kRed}));

  // A corrupt target takes nothing and becomes invalid.
  PageColorSet source{};
  ASSERT_EQ(pcs_Init(&source, 1, 5, 0), 0);
  pcs_AddColor(&source, kGreen);
  EXPECT_EQ(pcs_Merge(&corrupt, &source), 0);
  EXPECT_EQ(corrupt.valid, 0u);
  EXPECT_EQ(corrupt.count, 200);
  // The merge has made this set invalid, so the add is ignored with 0; the set below is still
  // marked valid, with limit 40, and answers -1.
  EXPECT_EQ(pcs_AddColor(&corrupt, kBlue), 0);

  PageColorSet limitCorrupt{};
  ASSERT_EQ(pcs_FromBytes(local_Expected(1, 0, 40, 0, {}), &limitCorrupt), 0);
  EXPECT_EQ(pcs_AddColor(&limitCorrupt, kBlue), -1);
  EXPECT_EQ(limitCorrupt.count, 0);

  EXPECT_EQ(pcs_FromBytes(Bytes(75), &target), -1);
  EXPECT_EQ(pcs_ToBytes(&target, std::span<std::byte>()), -1);
}

struct ScanRow {
  const char* name;
  DWORD bits;
  // TRUE means three bytes per palette entry or 24-bit pixel, blue first. FALSE means one gray
  // byte, which is repeated in all three channels.
  BOOL rgb;
  DWORD width;
  DWORD height;
  std::vector<BYTE> pixels;
  std::vector<BYTE> palette;
  DWORD paletteCount;
  std::vector<DWORD> stored;
};

TEST(PageColourSet, ScanBitmapReadsEachDepthThroughThePalette) {
  const std::vector<BYTE> rgbPalette = {0, 0, 255, 0, 255, 0, 255, 0, 0, 1, 2, 3};
  // In the first row 0x80 sets only the leftmost pixel, so entry 1, green, is met before red; the
  // other bit order would swap them. The gray 1-bit image starts its second row on a new byte. In
  // the 4-bit row 0x21 gives entries 2 and 1, and 0x03 gives entry 0. Index 9 of a four-entry
  // palette is skipped and the scan still succeeds.
  const std::vector<ScanRow> rows = {
      {"1-bit, most significant bit first", 1, TRUE, 10, 1, {0x80, 0x00}, rgbPalette, 2, {kGreen, kRed}},
      {"1-bit gray entries", 1, FALSE, 3, 2, {0x00, 0xE0}, {0x10, 0x20}, 2, {0x101010, 0x202020}},
      // Width 3: the low nibble of the second byte is padding.
      {"4-bit odd width", 4, TRUE, 3, 1, {0x21, 0x03}, rgbPalette, 4, {kBlue, kGreen, kRed}},
      {"8-bit", 8, TRUE, 3, 1, {3, 3, 0}, rgbPalette, 4, {0x010203, kRed}},
      {"8-bit gray entries", 8, FALSE, 2, 1, {1, 0}, {0x40, 0x80}, 2, {0x808080, 0x404040}},
      {"8-bit past the palette", 8, TRUE, 2, 1, {9, 1}, rgbPalette, 4, {kGreen}},
      {"24-bit", 24, TRUE, 2, 1, {1, 2, 3, 255, 255, 255}, {}, 0, {0x010203}},
      {"24-bit gray rows", 24, FALSE, 3, 1, {5, 6, 5}, {}, 0, {0x050505, 0x060606}},
  };
  for (const ScanRow& row : rows) {
    SCOPED_TRACE(row.name);
    PageColorSet set{};
    ASSERT_EQ(pcs_Init(&set, 1, 15, 0), 0);
    EXPECT_EQ(pcs_ScanBitmap(&set, row.pixels.data(), row.width, row.height, row.bits, row.rgb,
                             row.palette.empty() ? nullptr : row.palette.data(), row.paletteCount),
              0);
    EXPECT_EQ(local_Bytes(set), local_Expected(1, static_cast<WORD>(row.stored.size()), 15, 0, row.stored));
  }
  PageColorSet set{};
  ASSERT_EQ(pcs_Init(&set, 1, 15, 0), 0);
  const std::vector<BYTE> pixels = {1, 2};
  EXPECT_EQ(pcs_ScanBitmap(&set, pixels.data(), 1, 1, 16, TRUE, nullptr, 0), -1);
  EXPECT_EQ(pcs_ScanBitmap(&set, pixels.data(), 2, 1, 8, TRUE, nullptr, 0), -1);
  EXPECT_EQ(pcs_ScanBitmap(&set, nullptr, 2, 1, 24, TRUE, nullptr, 0), -1);
  EXPECT_EQ(pcs_ScanBitmap(nullptr, pixels.data(), 2, 1, 8, TRUE, rgbPalette.data(), 4), -1);
}

}  // namespace
