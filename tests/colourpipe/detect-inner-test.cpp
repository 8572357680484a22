// Colour detection: the near-gray tolerance by brightness quarter, the
// scans of RGB and indexed images, the detection of one drawing against
// the page state, and the page-state queries it asks.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "gcol.h"

namespace {

// One row of the gray table: three channel bytes and the return values expected from the exact and
// the near test. A row with exact 1 must also have near 1, since equal bytes lie at distance 0
// from their mean.
struct GrayRow {
  BYTE b0, b1, b2;
  int exact;
  int near;
};

// Means 63/64 and 191/192 sit on the quarter borders; the last quarter's
// tolerance is 2, the others' 5.
constexpr std::array<GrayRow, 17> kGrayRows = {{
    {128, 128, 128, 1, 1},
    {0, 0, 0, 1, 1},
    {255, 255, 255, 1, 1},
    {200, 203, 197, 0, 0},  // mean 200, tolerance 2: 197 < 198
    {100, 104, 96, 0, 1},   // mean 100, tolerance 5
    {58, 63, 68, 0, 1},     // mean 63: 58 = 63 - 5
    {57, 63, 69, 0, 0},
    {59, 64, 69, 0, 1},     // mean 64, second quarter
    {58, 64, 70, 0, 0},
    {186, 191, 196, 0, 1},  // mean 191, third quarter, tolerance 5
    {187, 192, 197, 0, 0},  // mean 192, last quarter, tolerance 2
    {190, 192, 194, 0, 1},
    {189, 192, 195, 0, 0},
    {0, 0, 6, 0, 1},        // mean 2: 6 <= 7
    {0, 0, 8, 0, 0},        // mean 2.67: 8 > 7.67
    {255, 255, 252, 0, 1},  // mean 254, tolerance 2
    {255, 255, 250, 0, 0},  // mean 253.33: 250 < 251.33
}};

// Runs both predicates over kGrayRows. The tolerances are compared first because the near column
// was worked out from them: a changed tolerance then shows up as itself and not just as scattered
// row failures.
TEST(GrayTests, ExactAndNearGrayFollowTheToleranceTable) {
  // Indexed by the quarter of 0..255 that the mean falls in, so means from 192 upwards use the
  // last entry, 2.
  EXPECT_EQ(GrayToleranceTable, (std::array<int, 4>{5, 5, 5, 2}));
  for (const GrayRow& row : kGrayRows) {
    // The casts make the bytes print as numbers; a BYTE streamed as it is would come out as a
    // character.
    SCOPED_TRACE(testing::Message() << int(row.b0) << "," << int(row.b1) << "," << int(row.b2));
    EXPECT_EQ(gcol_IsEqualGray(row.b0, row.b1, row.b2), row.exact);
    EXPECT_EQ(gcol_IsNearGray(row.b0, row.b1, row.b2), row.near);
    // The order of the bytes does not matter.
    EXPECT_EQ(gcol_IsNearGray(row.b2, row.b0, row.b1), row.near);
  }
}

// Scans one 18-byte image in three variants. The pixels differ in brightness from one another, so
// a pass shows that the channels are compared within a pixel and not between neighbours.
TEST(GrayTests, RgbScanGivesTheFirstFailureOrTheGrayCode) {
  const std::vector<BYTE> gray = {10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40, 50, 50, 50, 60, 60, 60};
  std::vector<BYTE> near = gray;
  // Byte 13 is 4 * 3 + 1, the middle channel of pixel 4. The mean becomes 50.67, and 52 is well
  // within the tolerance of 5, so the pixel fails just the exact test.
  near[13] = 52;  // pixel 4 becomes (50, 52, 50)
  std::vector<BYTE> colour = near;
  // Byte 17 is the last channel of the last pixel, which becomes (60, 60, 90). Its mean is 70, and
  // 60 < 65 fails the near test too. Being last, it is found only if the scan runs to the end of
  // row 2.
  colour[17] = 90;
  // Width 3, height 2: rows of 9 bytes, unpadded.
  EXPECT_EQ(gcol_ScanRgb(gray.data(), 3, 2, GCOL_TEST_EXACT), GCOL_GRAY);
  // The passing code names the test that was run, not the pixels: exactly gray data still gives
  // GCOL_NEAR_GRAY under the near test.
  EXPECT_EQ(gcol_ScanRgb(gray.data(), 3, 2, GCOL_TEST_NEAR), GCOL_NEAR_GRAY);
  EXPECT_EQ(gcol_ScanRgb(near.data(), 3, 2, GCOL_TEST_EXACT), GCOL_COLOUR);
  EXPECT_EQ(gcol_ScanRgb(near.data(), 3, 2, GCOL_TEST_NEAR), GCOL_NEAR_GRAY);
  EXPECT_EQ(gcol_ScanRgb(colour.data(), 3, 2, GCOL_TEST_NEAR), GCOL_COLOUR);
  // Only the first row is looked at for height 1.
  EXPECT_EQ(gcol_ScanRgb(colour.data(), 3, 1, GCOL_TEST_EXACT), GCOL_GRAY);
  // A test number that is neither exact nor near gives GCOL_NOT_TESTED, even for gray data.
  EXPECT_EQ(gcol_ScanRgb(gray.data(), 3, 2, 3), GCOL_NOT_TESTED);
  // With height 0 there are no pixels to fail, so the scan passes and the null pointer is not
  // read.
  EXPECT_EQ(gcol_ScanRgb(nullptr, 3, 0, GCOL_TEST_EXACT), GCOL_GRAY);
  EXPECT_EQ(gcol_ScanRgb(nullptr, 3, 0, GCOL_TEST_NEAR), GCOL_NEAR_GRAY);
}

// Palette: 0 red, 1 gray, 2 near gray, 3 blue.
const std::vector<BYTE> kMixedPalette = {0, 0, 255, 90, 90, 90, 100, 102, 100, 255, 0, 0};

// One indexed image, scanned against kMixedPalette, with the result expected from each test. Rows
// start on a byte boundary, so a row takes width * bits / 8 bytes, rounded up.
struct IndexedRow {
  const char* name;
  DWORD bits;
  DWORD width;
  DWORD height;
  std::vector<BYTE> pixels;
  int exact;
  int near;
};

// The palette holds red and blue, so it cannot answer by itself and the pixels must be read. The
// rows are built so that reading a padding bit, or swapping the nibbles of a byte, changes the
// result.
TEST(GrayTests, IndexedScanReadsMostSignificantBitsFirstWithinEachRow) {
  const std::vector<IndexedRow> rows = {
      // 1 bit, width 9 (2 bytes a row): index 1 everywhere, the padding bits 0 (red) are not pixels.
      {"1-bit gray", 1, 9, 2, {0xFF, 0x80, 0xFF, 0x80}, GCOL_GRAY, GCOL_NEAR_GRAY},
      {"1-bit red in the ninth pixel", 1, 9, 2, {0xFF, 0x80, 0xFF, 0x00}, GCOL_COLOUR, GCOL_COLOUR},
      // 4 bits, width 3 (2 bytes a row): low nibble of the second byte is padding.
      {"4-bit gray and near gray", 4, 3, 2, {0x12, 0x10, 0x21, 0x20}, GCOL_COLOUR, GCOL_NEAR_GRAY},
      {"4-bit gray", 4, 3, 1, {0x11, 0x10}, GCOL_GRAY, GCOL_NEAR_GRAY},
      {"4-bit blue, high nibble", 4, 3, 1, {0x11, 0x30}, GCOL_COLOUR, GCOL_COLOUR},
      // 8 bits, width 3.
      {"8-bit near gray", 8, 3, 2, {1, 1, 2, 2, 1, 1}, GCOL_COLOUR, GCOL_NEAR_GRAY},
      {"8-bit red", 8, 3, 2, {1, 1, 2, 2, 1, 0}, GCOL_COLOUR, GCOL_COLOUR},
      // Indices past the palette name no colour.
      {"8-bit past the palette", 8, 3, 1, {1, 200, 9}, GCOL_GRAY, GCOL_NEAR_GRAY},
  };
  for (const IndexedRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The palette count of 4 is what puts indices 200 and 9 out of range. Example: 0x12 0x10 at 4
    // bits and width 3 gives indices 1, 2, 1; entry 2 is (100, 102, 100), so this exact scan
    // reports colour while the near scan below passes.
    EXPECT_EQ(gcol_ScanIndexed(row.pixels.data(), row.width, row.height, kMixedPalette.data(), 4, row.bits,
                               GCOL_TEST_EXACT),
              row.exact);
    EXPECT_EQ(gcol_ScanIndexed(row.pixels.data(), row.width, row.height, kMixedPalette.data(), 4, row.bits,
                               GCOL_TEST_NEAR),
              row.near);
  }
}

// When the whole palette passes the requested test, no index can name a failing colour. The null
// pixel pointers with a 100 by 100 size show that the answer comes without reading the image.
TEST(GrayTests, AGrayPaletteAnswersWithoutThePixels) {
  const std::vector<BYTE> grayPalette = {0, 0, 0, 128, 128, 128, 255, 255, 255};
  const std::vector<BYTE> nearPalette = {0, 0, 0, 128, 130, 128};
  EXPECT_EQ(gcol_ScanIndexed(nullptr, 100, 100, grayPalette.data(), 3, 8, GCOL_TEST_EXACT), GCOL_GRAY);
  EXPECT_EQ(gcol_ScanIndexed(nullptr, 100, 100, nearPalette.data(), 2, 4, GCOL_TEST_NEAR), GCOL_NEAR_GRAY);
  // The exact test fails the near palette, so the pixels are needed.
  const std::vector<BYTE> pixels = {0x00};
  // The byte 0x00 holds two 4-bit indices, both 0, which is black. The result is gray although the
  // unused entry 1, (128, 130, 128), is not exactly gray.
  EXPECT_EQ(gcol_ScanIndexed(pixels.data(), 2, 1, nearPalette.data(), 2, 4, GCOL_TEST_EXACT), GCOL_GRAY);
  // An unsupported depth, here 2 and then 16 bits, gives GCOL_NOT_TESTED although the palette is
  // gray throughout, so the palette shortcut does not override the depth check. Test number 0 is
  // turned down in the same way.
  EXPECT_EQ(gcol_ScanIndexed(pixels.data(), 2, 1, grayPalette.data(), 3, 2, GCOL_TEST_EXACT), GCOL_NOT_TESTED);
  EXPECT_EQ(gcol_ScanIndexed(pixels.data(), 2, 1, grayPalette.data(), 3, 16, GCOL_TEST_EXACT), GCOL_NOT_TESTED);
  EXPECT_EQ(gcol_ScanIndexed(pixels.data(), 2, 1, grayPalette.data(), 3, 8, 0), GCOL_NOT_TESTED);
}

// ------------------------------------------------------------- page state

std::unique_ptr<PdevContext> local_Context(DWORD pageFlags, DWORD colourMode, DWORD nearGray) {
  // make_unique value-initialises the context, so the tests set just the fields they depend on.
  auto context = std::make_unique<PdevContext>();
  context->pageState.pageFlags = pageFlags;
  context->pageState.pageColourMode = colourMode;
  context->job.nearGray = nearGray;
  return context;
}

// Page state and job setting on the left, expected answers of the three page queries on the right.
struct QueryRow {
  DWORD pageFlags;
  DWORD colourMode;
  DWORD nearGray;
  int settled;
  int exact;
  int mark;
};

// A page is undecided while its colour mode is 0 and the low flag bits are set: 0x3 and 0x6 each
// lack one of them and count as settled, while the extra bit in 0x000F changes nothing. The exact
// test is chosen for an undecided page whose job has nearGray 0.
constexpr std::array<QueryRow, 7> kQueries = {{
    {0x0007, 0, 0, 0, 1, 0},
    {0x0007, 0, 1, 0, 0, 0},
    {0x000F, 0, 0, 0, 1, 0},
    {0x0007, 1, 0, 1, 0, -1},
    {0x0007, 2, 0, 1, 0, -1},
    {0x0003, 0, 0, 1, 0, -1},
    {0x0006, 0, 0, 1, 0, -1},
}};

TEST(PageColourQueries, FollowThePageFlagsAndColourMode) {
  for (const QueryRow& row : kQueries) {
    SCOPED_TRACE(testing::Message() << row.pageFlags << " mode " << row.colourMode << " near " << row.nearGray);
    auto context = local_Context(row.pageFlags, row.colourMode, row.nearGray);
    EXPECT_EQ(doc_IsPageColourSettled(context.get()), row.settled);
    EXPECT_EQ(doc_UseExactGrayTest(context.get()), row.exact);
    // Taken before the call below, which may change the mode. The two queries above also have to
    // come first, because marking settles the page and would change their answers.
    const DWORD before = context->pageState.pageColourMode;
    EXPECT_EQ(doc_MarkPageColour(context.get()), row.mark);
    // A successful mark stores mode 2; a refused one (-1) leaves the mode as it was.
    EXPECT_EQ(context->pageState.pageColourMode, row.mark == 0 ? 2u : before);
  }
  // A null context counts as settled, so there is neither a test to choose nor a page to mark.
  EXPECT_EQ(doc_IsPageColourSettled(nullptr), 1);
  EXPECT_EQ(doc_UseExactGrayTest(nullptr), 0);
  EXPECT_EQ(doc_MarkPageColour(nullptr), -1);
}

// The answer is 1 when the page's drawing flag is set together with at least one of the job's two
// watermark fields. The steps switch one field at a time to show that neither side is enough
// alone.
TEST(PageColourQueries, WatermarkCountsOnlyWhenTheJobHasOne) {
  auto context = local_Context(0x7, 0, 0);
  EXPECT_EQ(doc_IsWatermarkDrawing(context.get()), 0);
  context->pageState.watermarkDrawing = 1;
  EXPECT_EQ(doc_IsWatermarkDrawing(context.get()), 0);
  context->job.watermarkClipped = 1;
  EXPECT_EQ(doc_IsWatermarkDrawing(context.get()), 1);
  context->job.watermarkClipped = 0;
  // Any non-zero field will do, and the answer is still 1 rather than the stored 2.
  context->job.watermarkUnclipped = 2;
  EXPECT_EQ(doc_IsWatermarkDrawing(context.get()), 1);
  context->pageState.watermarkDrawing = 0;
  EXPECT_EQ(doc_IsWatermarkDrawing(context.get()), 0);
  EXPECT_EQ(doc_IsWatermarkDrawing(nullptr), 0);
}

// ------------------------------------------------------------- detection

TEST(DetectColour, ColourMarksTheUndecidedPageAndLaterDrawingsSkipTheTest) {
  // Three drawings run against one context, one cell and one colour set, so their order matters:
  // gray leaves the page open, colour settles it, and the third finds it settled.
  auto context = local_Context(0x7, 0, 0);
  ColourResultCell* cell = nullptr;
  ASSERT_EQ(gcol_CreateResultCell(&cell), 0);
  PageColorSet set{};
  ASSERT_EQ(pcs_Init(&set, 1, 5, 0), 0);

  const std::vector<BYTE> gray = {7, 7, 7, 9, 9, 9};
  EXPECT_EQ(gcol_DetectColour(cell, &set, context.get(), gray.data(), 2, 1, nullptr, 0, 4, 24), 0);
  // Result codes seen in these tests: 1 colour, 2 gray, 3 near gray, 4 not tested.
  EXPECT_EQ(cell->result, 2u);
  EXPECT_EQ(context->pageState.pageColourMode, 0u);

  const std::vector<BYTE> colour = {0, 0, 255, 9, 9, 9};  // blue, green, red: red first
  EXPECT_EQ(gcol_DetectColour(cell, &set, context.get(), colour.data(), 2, 1, nullptr, 0, 4, 24), 0);
  EXPECT_EQ(cell->result, 1u);
  EXPECT_EQ(context->pageState.pageColourMode, 2u);

  // Settled: not tested, but the colours still count.
  const std::vector<BYTE> other = {1, 2, 3};
  EXPECT_EQ(gcol_DetectColour(cell, &set, context.get(), other.data(), 1, 1, nullptr, 0, 4, 24), 0);
  EXPECT_EQ(cell->result, 4u);
  // Two grays come from the first drawing, red from the second and one colour from the third. The
  // second drawing's (9, 9, 9) is already in the set and is not added again.
  EXPECT_EQ(set.count, 4);
  EXPECT_EQ(set.slots[0], 0x070707u);
  EXPECT_EQ(set.slots[1], 0x090909u);
  // The first byte of a pixel lands in the highest of the three colour bytes, so 0, 0, 255 becomes
  // 0x0000FF.
  EXPECT_EQ(set.slots[2], 0x0000FFu);
  EXPECT_EQ(set.slots[3], 0x010203u);
  EXPECT_EQ(gcol_FreeResultCell(&cell), 0);
  EXPECT_EQ(cell, nullptr);
}

TEST(DetectColour, TheJobChoosesExactOrNearGrayAndIndexedImagesUseTheirPalette) {
  const std::vector<BYTE> near = {100, 104, 96};
  ColourResultCell cell{};
  auto exactJob = local_Context(0x7, 0, 0);
  // The bytes (100, 104, 96) have mean 100 and stay within 5 of it, so the job's nearGray setting
  // alone decides between colour here and near gray below. The null set shows that collecting
  // colours is optional.
  EXPECT_EQ(gcol_DetectColour(&cell, nullptr, exactJob.get(), near.data(), 1, 1, nullptr, 0, 4, 24), 0);
  EXPECT_EQ(cell.result, 1u);
  auto nearJob = local_Context(0x7, 0, 1);
  EXPECT_EQ(gcol_DetectColour(&cell, nullptr, nearJob.get(), near.data(), 1, 1, nullptr, 0, 4, 24), 0);
  EXPECT_EQ(cell.result, 3u);
  EXPECT_EQ(nearJob->pageState.pageColourMode, 0u);

  // The colour found settled the first page.
  EXPECT_EQ(exactJob->pageState.pageColourMode, 2u);

  // A colour palette whose used entries are gray.
  auto indexedJob = local_Context(0x7, 0, 0);
  const std::vector<BYTE> pixels = {0x11, 0x10};
  // The bytes 0x11 0x10 at width 3 hold index 1 three times, and entry 1 is (90, 90, 90). The red
  // and blue entries go unused and do not count.
  EXPECT_EQ(
      gcol_DetectColour(&cell, nullptr, indexedJob.get(), pixels.data(), 3, 1, kMixedPalette.data(), 4, 11, 4), 0);
  EXPECT_EQ(cell.result, 2u);
}

TEST(DetectColour, UnknownFormatsFailWhileThePageIsUndecided) {
  auto context = local_Context(0x7, 0, 0);
  // The 7 is none of the result codes, so the check after the failing calls can tell that they
  // left the cell alone.
  ColourResultCell cell{7};
  const std::vector<BYTE> pixels = {1, 2, 3, 4};
  EXPECT_EQ(gcol_DetectColour(&cell, nullptr, context.get(), pixels.data(), 1, 1, nullptr, 0, 3, 8), -1);
  EXPECT_EQ(gcol_DetectColour(&cell, nullptr, context.get(), pixels.data(), 1, 1, nullptr, 0, 4, 32), -1);
  EXPECT_EQ(gcol_DetectColour(&cell, nullptr, context.get(), pixels.data(), 4, 1, kMixedPalette.data(), 4, 11, 2), -1);
  // A palette count of 4 does not make up for the null palette pointer.
  EXPECT_EQ(gcol_DetectColour(&cell, nullptr, context.get(), pixels.data(), 4, 1, nullptr, 4, 11, 8), -1);
  EXPECT_EQ(cell.result, 7u);
  EXPECT_EQ(gcol_DetectColour(nullptr, nullptr, context.get(), pixels.data(), 1, 1, nullptr, 0, 4, 24), -1);
  // No page: nothing to decide.
  EXPECT_EQ(gcol_DetectColour(&cell, nullptr, nullptr, pixels.data(), 1, 1, nullptr, 0, 3, 8), 0);
  // The same format and depth failed above with a page. Without one the drawing counts as settled,
  // so the format is not judged and the cell gets 4.
  EXPECT_EQ(cell.result, 4u);
  EXPECT_EQ(gcol_CreateResultCell(nullptr), -1);
  EXPECT_EQ(gcol_FreeResultCell(nullptr), 0);
}

}  // namespace
