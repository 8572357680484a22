// The colour pipeline's pieces that need no settings: the band test over a
// sequence of bands, the step selection of text and graphics colours, the
// steps themselves, image conversion and the enhancement run without a
// colour library.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gcol.h"
#include "hba.h"
#include "imq.h"

namespace {

struct BandRow {
  DWORD bits;
  DWORD ropKind;
  DWORD operation;
  WORD sourceKind;
  DWORD width;
  DWORD height;
  // 6 starts a new picture, 7 continues the one on record, 8 is an image that takes no part in
  // banding.
  int result;
};

TEST(BandTest, BandsOfOnePictureContinueAndOthersStartANewOne) {
  ImageQueue* queue = imq_CreateList();
  ASSERT_NE(queue, nullptr);
  // Row order matters, since each band is judged against the record the one before left. After two
  // bands of width 1000 the picture is tied to its width, so 800 × 50 starts anew though the
  // heights agree; 800 × 30 then continues by width.
  const std::vector<BandRow> rows = {
      {24, 2, 0xCC, 2, 1000, 50, 6},
      {24, 2, 0xCC, 2, 1000, 50, 7},
      {24, 2, 0xCC, 2, 800, 50, 6},   // another picture
      {24, 2, 0xCC, 2, 800, 30, 7},   // same width, new height
      {24, 2, 0xCC, 2, 700, 30, 6},
      {32, 2, 0xCC, 2, 700, 30, 6},   // another depth
      {32, 2, 0xCC, 1, 700, 30, 6},   // another source kind
      {16, 2, 0xCC, 1, 600, 30, 6},   // another depth, same height
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const BandRow& r = rows[i];
    EXPECT_EQ(gcol_BandTest(queue, r.bits, r.ropKind, r.operation, r.sourceKind, r.width, r.height), r.result)
        << "band " << i;
  }
  EXPECT_EQ(queue->band.kind, 1);
  EXPECT_EQ(queue->band.depth, 16);
  EXPECT_EQ(queue->band.width, 600u);
  EXPECT_EQ(queue->band.widthCopy, 600u);
  EXPECT_EQ(queue->band.heightCopy, 30u);

  // Side by side: equal heights continue, and then only the height counts.
  EXPECT_EQ(gcol_BandTest(queue, 16, 2, 0xCC, 1, 500, 30), 7);
  EXPECT_EQ(queue->band.width, 0u);
  EXPECT_EQ(gcol_BandTest(queue, 16, 2, 0xCC, 1, 90, 30), 7);
  EXPECT_EQ(gcol_BandTest(queue, 16, 2, 0xCC, 1, 90, 31), 6);

  // Anything but a true-colour source copy clears the record.
  for (const BandRow& r : std::vector<BandRow>{{24, 2, 0x88, 2, 90, 31, 8}, {24, 1, 0xCC, 2, 90, 31, 8},
                                               {8, 2, 0xCC, 2, 90, 31, 8}, {1, 2, 0xCC, 2, 90, 31, 8}}) {
    EXPECT_EQ(gcol_BandTest(queue, r.bits, r.ropKind, r.operation, r.sourceKind, r.width, r.height), 8);
    EXPECT_EQ(queue->band.width, 0u);
    EXPECT_EQ(queue->band.kind, 0);
  }
  // With the record cleared, the next true-colour source copy starts a picture; without a queue
  // there is no record to compare with, and the answer is 8.
  EXPECT_EQ(gcol_BandTest(queue, 24, 2, 0xCC, 2, 90, 31), 6);
  EXPECT_EQ(gcol_BandTest(nullptr, 24, 2, 0xCC, 2, 90, 31), 8);
  imq_FreeList(queue);
}

TEST(ImageDisposition, FollowsTheDeferBit) {
  ColourContext context{};
  EXPECT_EQ(gcol_GetImageDisposition(&context), 3);
  context.imageSteps = GCOL_IMAGE_DEFERRING | GCOL_STEP_MATRIX;
  EXPECT_EQ(gcol_GetImageDisposition(&context), 4);
  EXPECT_EQ(gcol_GetImageDisposition(nullptr), -1);
}

// A context with a text matrix, a graphics gray adjustment and table A.
struct StepFixture {
  // The pointers set below lead into this member, so a fixture must stay where it was built: a
  // copy's pointers would still lead into the first one's context.
  ColourContext context{};
  StepFixture(bool textMatrix, bool graphicsGray, bool table) {
    if (textMatrix) {
      clr_BuildAdjustMatrix(&context.matrices[0], 10, 0, 0);
      context.textMatrix = &context.matrices[0];
    }
    if (graphicsGray) {
      clr_BuildGrayAdjust(&context.grays[1], 10, 0);
      context.graphicsGray = &context.grays[1];
    }
    if (table) context.tableA = &context.transforms[0];
  }
};

struct SelectRow {
  const char* name;
  bool textMatrix, graphicsGray, table;
  ColourStepInputs inputs;
  WORD steps;
};

TEST(SelectSteps, FollowColourModeGrayCheckAndBlackSetting) {
  // 0x02 comes with the matrix, 0x08 with the table, 0x01 with a gray check that applies, and 0x04
  // beside it with the graphics adjustment. In colour mode the gray step takes the place of matrix
  // and table, as in the check 3 row; in mono with black 0 they join it, 0x01 + 0x02 + 0x08 =
  // 0x0B. Black 1 adds 0x20, which stands alone in mono.
  const std::vector<SelectRow> rows = {
      {"text colour, matrix", true, false, false, {GCOL_KIND_TEXT, 2, 0, 0, FALSE, FALSE}, 0x02},
      {"text gray without check", true, false, false, {GCOL_KIND_TEXT, 2, 0, 2, TRUE, FALSE}, 0x02},
      {"text gray, check 1", true, false, false, {GCOL_KIND_TEXT, 2, 0, 1, TRUE, FALSE}, 0x01},
      {"text gray, check 3", true, false, true, {GCOL_KIND_TEXT, 2, 0, 3, TRUE, FALSE}, 0x01},
      {"graphics gray, check 2, adjustment", false, true, false, {GCOL_KIND_GRAPHICS, 2, 0, 2, TRUE, FALSE}, 0x05},
      {"graphics gray, check 1 is for text", false, true, true, {GCOL_KIND_GRAPHICS, 2, 0, 1, TRUE, FALSE}, 0x08},
      {"mono, black 0: colour steps too", true, false, true, {GCOL_KIND_TEXT, 1, 0, 3, TRUE, FALSE}, 0x0B},
      {"mono, black 1", true, false, true, {GCOL_KIND_TEXT, 1, 1, 0, FALSE, FALSE}, 0x20},
      {"colour, black 1", true, false, true, {GCOL_KIND_TEXT, 2, 1, 0, FALSE, FALSE}, 0x2A},
      {"watermark", true, true, true, {GCOL_KIND_TEXT, 2, 1, 3, TRUE, TRUE}, 0x00},
  };
  for (const SelectRow& row : rows) {
    SCOPED_TRACE(row.name);
    StepFixture f(row.textMatrix, row.graphicsGray, row.table);
    EXPECT_EQ(gcol_SelectSteps(&f.context, &row.inputs), row.steps);
  }
  EXPECT_EQ(gcol_SelectSteps(nullptr, &rows[0].inputs), 0);
}

TEST(ColourSteps, GrayBecomesInvertedGrayAndBlackKeepsOnlyWhite) {
  StepFixture f(false, false, false);
  const std::vector<BYTE> gray = {100, 100, 100, 0, 0, 0};
  std::vector<BYTE> out(6, 0xEE);
  // The return value tells the output's layout: 2 for one byte per pixel, 1 for three. Equal
  // channels keep their value, as the weights 85 + 86 + 85 make 256, so 100 becomes 255 - 100 =
  // 155.
  EXPECT_EQ(gcol_ApplyColourSteps(&f.context, GCOL_KIND_TEXT, GCOL_STEP_GRAY, gray.data(), out.data(), 2), 2);
  EXPECT_EQ(out[0], 155);
  EXPECT_EQ(out[1], 255);

  // Blue 30, green 20, red 10: ((10 + 30) × 85 + 20 × 86) >> 8 = 20, inverted 235.
  const std::vector<BYTE> colour = {30, 20, 10};
  EXPECT_EQ(gcol_ApplyColourSteps(&f.context, GCOL_KIND_TEXT, GCOL_STEP_GRAY, colour.data(), out.data(), 1), 2);
  EXPECT_EQ(out[0], 235);

  // Only exact white survives: 255, 255, 254 turns black like any other colour.
  const std::vector<BYTE> mixed = {255, 255, 255, 30, 20, 10, 255, 255, 254};
  std::vector<BYTE> black(9, 0xEE);
  EXPECT_EQ(gcol_ApplyColourSteps(&f.context, GCOL_KIND_GRAPHICS, GCOL_STEP_BLACK_OR_INVERT, mixed.data(),
                                  black.data(), 3),
            1);
  EXPECT_EQ(black, (std::vector<BYTE>{255, 255, 255, 0, 0, 0, 0, 0, 0}));
}

TEST(ColourSteps, TextMatrixStepMatchesTheAdjustment) {
  StepFixture f(true, false, false);
  const std::vector<BYTE> colour = {30, 20, 10, 200, 100, 50};
  std::vector<BYTE> expected(6), out(6);
  // The expected pixels come from the adjustment itself, so this checks that the step applies the
  // text matrix, not the matrix arithmetic.
  clr_ApplyAdjustMatrix(f.context.textMatrix, colour.data(), expected.data(), 2);
  EXPECT_EQ(gcol_ApplyColourSteps(&f.context, GCOL_KIND_TEXT, GCOL_STEP_MATRIX, colour.data(), out.data(), 2), 1);
  EXPECT_EQ(out, expected);
  // The graphics kind has no matrix here: a copy.
  EXPECT_EQ(gcol_ApplyColourSteps(&f.context, GCOL_KIND_GRAPHICS, GCOL_STEP_MATRIX, colour.data(), out.data(), 2),
            1);
  EXPECT_EQ(out, colour);
}

TEST(ConvertImage, IndexedImagesConvertTheirPaletteOnly) {
  ColourContext context{};
  // A black-and-white palette gets the inverted-gray step.
  const std::vector<BYTE> palette = {0, 0, 0, 255, 255, 255};
  std::vector<BYTE> converted(6, 0xEE);
  // With no pixel buffers only the two palette entries are converted, to one byte each: black to
  // 255, white to 0. The call also sets the black-or-invert bit in the context, and the RGB
  // conversion below relies on it still being set.
  EXPECT_EQ(gcol_ConvertImage(&context, nullptr, nullptr, 5, 5, palette.data(), converted.data(), 2, 11, 1, TRUE), 2);
  EXPECT_EQ(converted[0], 255);
  EXPECT_EQ(converted[1], 0);
  EXPECT_TRUE(context.imageSteps & GCOL_STEP_BLACK_OR_INVERT);

  // 255 - ((B × 28 + G × 151 + R × 77) >> 8) for an RGB image.
  const std::vector<BYTE> pixels = {10, 20, 30, 255, 255, 255};
  std::vector<BYTE> out(6, 0xEE);
  EXPECT_EQ(gcol_ConvertImage(&context, pixels.data(), out.data(), 2, 1, nullptr, nullptr, 0, 4, 24, FALSE), 2);
  // 280 + 3020 + 2310 = 5610, shifted to 21, so 234. These weights differ from the 85, 86, 85 of
  // the text step.
  EXPECT_EQ(out[0], 255 - ((10 * 28 + 20 * 151 + 30 * 77) >> 8));
  EXPECT_EQ(out[1], 0);

  // Without the bit the same call copies the pixels and returns 1.
  context.imageSteps = 0;
  EXPECT_EQ(gcol_ConvertImage(&context, pixels.data(), out.data(), 2, 1, nullptr, nullptr, 0, 4, 24, FALSE), 1);
  EXPECT_EQ(out, pixels);
  // The buffers hold two pixels, so a width of 65536 has to be refused before the pixels are
  // walked.
  EXPECT_EQ(gcol_ConvertImage(&context, pixels.data(), out.data(), 65536, 1, nullptr, nullptr, 0, 4, 24, FALSE), -5);
  EXPECT_EQ(gcol_ConvertImage(&context, pixels.data(), out.data(), 2, 1, nullptr, nullptr, 0, 3, 8, FALSE), -1);
  EXPECT_EQ(gcol_ConvertImage(nullptr, pixels.data(), out.data(), 2, 1, nullptr, nullptr, 0, 4, 24, FALSE), -1);
}

TEST(QueuedEnhancement, WithoutALibraryOnlyTheImageStepsRun) {
  ImageQueue* queue = imq_CreateList();
  ColourContext context{};
  EXPECT_EQ(gcol_RunQueuedEnhancement(&context, queue, 1), 0);
  ImageDescriptor descriptor{};
  descriptor.width = 2;
  descriptor.height = 1;
  HGLOBAL pixels = GlobalAlloc(GMEM_MOVEABLE, 6);
  auto* bytes = static_cast<BYTE*>(GlobalLock(pixels));
  const std::vector<BYTE> original = {30, 20, 10, 200, 100, 50};
  std::copy(original.begin(), original.end(), bytes);
  GlobalUnlock(pixels);
  SavedClip clip{};
  // From here the queue holds the pixels: the test frees the queue alone and reads them through
  // the node.
  ASSERT_EQ(imq_AddImage(queue, &descriptor, &clip, nullptr, pixels), 0);

  // No steps: the pixels stay.
  EXPECT_EQ(gcol_RunQueuedEnhancement(&context, queue, 1), 0);
  ImageQueueNode* node = nullptr;
  imq_GetEnd(queue, IMQ_HEAD, &node);
  EXPECT_EQ(std::vector<BYTE>(imq_LockPixels(node), imq_LockPixels(node) + 6), original);

  clr_BuildAdjustMatrix(&context.matrices[2], 0, 40, 20);
  context.imageMatrix = &context.matrices[2];
  context.imageSteps = GCOL_STEP_MATRIX | GCOL_IMAGE_DEFERRING;
  std::vector<BYTE> expected(6);
  // Worked out from the original bytes, because the run below rewrites the queued pixels in place.
  clr_ApplyAdjustMatrix(context.imageMatrix, original.data(), expected.data(), 2);
  EXPECT_EQ(gcol_RunQueuedEnhancement(&context, queue, 0), 0);
  EXPECT_EQ(std::vector<BYTE>(imq_LockPixels(node), imq_LockPixels(node) + 6), expected);
  // The run takes away the deferring bit and leaves the chosen step.
  EXPECT_EQ(context.imageSteps, GCOL_STEP_MATRIX);

  // Pixels shorter than the descriptor says are refused.
  imq_GetDescriptor(node)->width = 3;
  EXPECT_EQ(gcol_RunQueuedEnhancement(&context, queue, 0), -1);
  EXPECT_EQ(gcol_RunQueuedEnhancement(nullptr, queue, 0), -1);
  imq_FreeList(queue);
}

}  // namespace
