// Deferred images: while the colour pipeline defers them, true-colour
// images wait in the queue with their clip and are drawn in order at the
// next flush; a replay that fails leaves the rest to be discarded.
#include <string>

#include "drw-image.h"
#include "gcol.h"
#include "image-fixture.h"
#include "imq.h"
#include "pws.h"
#include "hba.h"

// Tests in this fixture start with the deferring bit set, so a true-colour copy writes only its
// raster operation and joins the queue. The image bytes appear in the output after imq_Flush, or
// when a later operation has to draw the queue first.
class ImageQueueTest : public ImageTest {
 protected:
  // The base set-up has to run first, because the colour state is changed through context_ right
  // after it.
  void SetUp() override {
    ImageTest::SetUp();
    // The band test's decision for a further band of one picture.
    context_->colour->imageSteps |= GCOL_IMAGE_DEFERRING;
  }
};

TEST_F(ImageQueueTest, QueuedImagesAreDrawnInOrderAtTheFlush) {
  BitmapPtr first = img_Bitmap(BMF_24BPP, 2, 1, {{1, 2, 3, 4, 5, 6}});
  BitmapPtr second = img_Bitmap(BMF_24BPP, 2, 1, {{7, 8, 9, 10, 11, 12}});
  const RECTL clipRect{1, 0, 2, 1};
  ClipPtr clip(plat_BuildRectClip(&clipRect));
  // The clip leaves only the right one of the two pixels, x from 1 to 2. It has to come back at
  // the flush as the rectangle 1, 0, 2, 1.
  ASSERT_EQ(copy(first.get(), nullptr, RECTL{0, 0, 2, 1}, POINTL{0, 0}, clip.get()), TRUE);
  // No clip object: kept as a trivial clip.
  ASSERT_EQ(copy(second.get(), nullptr, RECTL{0, 1, 2, 2}), TRUE);
  // Two copies give a single raster operation command, since the second one uses the same
  // operation. No pixel data is written yet.
  EXPECT_EQ(taken(), "AL" + img_B(2) + img_U32(0xCC));
  EXPECT_EQ(context_->imageQueue->count, 2u);
  EXPECT_EQ(context_->imageCounters[DRW_COUNT_QUEUED], 2u);
  EXPECT_EQ(context_->imageCounters[DRW_COUNT_DRAWN], 0u);

  ASSERT_EQ(imq_Flush(context_, 0), 0);
  // Only the first image brings a clip rectangle. The second starts with its own "AR", so the
  // first one's clip does not carry over to it. Each image has 2 pixels of 3 bytes, hence the
  // length 6.
  const std::string expected = "AR" + std::string("AB") + img_U16(1) + img_U16(0) + img_U16(2) + img_U16(1) +
                               img_Cq(0, 0, img_Transform(1, 1), 2, 1, 4, "", 0, 8, 6) + img_Bytes({1, 2, 3, 4, 5, 6}) +
                               "AR" + img_Cq(0, 1, img_Transform(1, 1), 2, 1, 4, "", 0, 8, 6) +
                               img_Bytes({7, 8, 9, 10, 11, 12});
  EXPECT_EQ(img_Hex(taken()), img_Hex(expected));
  EXPECT_EQ(context_->imageQueue->count, 0u);
  EXPECT_EQ(context_->imageCounters[DRW_COUNT_DRAWN], 2u);
}

TEST_F(ImageQueueTest, AFailedReplayDiscardsTheRest) {
  BitmapPtr source = img_Bitmap(BMF_24BPP, 2, 1, {{1, 2, 3, 4, 5, 6}});
  ASSERT_EQ(copy(source.get(), nullptr, RECTL{0, 0, 2, 1}), TRUE);
  ASSERT_EQ(copy(source.get(), nullptr, RECTL{0, 1, 2, 2}), TRUE);
  // Drops the raster operation command, so that the empty output at the end shows that neither
  // image was written.
  taken();
  // The first image claims more rows than its pixel block holds.
  ImageQueueNode* head = nullptr;
  ASSERT_EQ(imq_GetEnd(context_->imageQueue, IMQ_HEAD, &head), 0);
  // One row of two 24-bit pixels needs only 6 bytes.
  imq_GetDescriptor(head)->imageBytes = 600;
  // The 0 does not mean that images were drawn: both nodes are still queued. It is imq_Flush that
  // reports the failure with -1 and empties the queue.
  EXPECT_EQ(imq_Replay(context_), 0);
  EXPECT_EQ(context_->imageQueue->count, 2u);
  EXPECT_EQ(imq_Flush(context_, 0), -1);
  EXPECT_EQ(context_->imageQueue->count, 0u);
  EXPECT_EQ(taken(), "");
}

TEST_F(ImageQueueTest, IndexedImagesDrawTheQueueFirst) {
  BitmapPtr rgb = img_Bitmap(BMF_24BPP, 1, 1, {{1, 2, 3}});
  ASSERT_EQ(copy(rgb.get(), nullptr, RECTL{0, 0, 1, 1}), TRUE);
  BitmapPtr indexed = img_Bitmap(BMF_8BPP, 1, 1, {{0}});
  XlatePtr xlate = img_Table({0x102030});
  const RECTL dest{4, 4, 5, 5};
  const float transform[6] = {1, 0, 0, 1, 0, 0};
  const POINTL origin{0, 0};
  ASSERT_EQ(drw_SendImage(context_, indexed.get(), nullptr, 1, 1, &origin, nullptr, &dest, xlate.get(), transform,
                          nullptr),
            TRUE);
  // The queued image comes out before the indexed one, which is written at once. The table entry
  // 0x102030 becomes the palette bytes 0x30, 0x20, 0x10, lowest byte first.
  EXPECT_EQ(img_Hex(taken()),
            img_Hex("AL" + img_B(2) + img_U32(0xCC) + "AR" + img_Cq(0, 0, img_Transform(1, 1), 1, 1, 4, "", 0, 8, 3) +
                    img_Bytes({1, 2, 3}) +
                    img_Cq(4, 4, img_Transform(1, 1), 1, 1, 11, img_Bytes({0x30, 0x20, 0x10}), 1, 8, 1) +
                    img_Bytes({0})));
}

TEST_F(ImageQueueTest, ReplayTurnsImagesOnATurnedPage) {
  context_->pageState.pageRotation = 1;
  ASSERT_EQ(ras_CreateRotateBuffer(&context_->rotate), 0);
  // A width of 65 is just enough for turning; an image 64 wide stays upright.
  std::vector<std::vector<BYTE>> rows(65, std::vector<BYTE>(65 * 3, 0x11));
  BitmapPtr source = img_Bitmap(BMF_24BPP, 65, 65, rows);
  const RECTL dest{0, 0, 65, 130};
  POINTL origin{0, 0};
  ASSERT_EQ(drw_TransferImage(context_, nullptr, source.get(), nullptr, 65, 65, &origin, nullptr, &dest, &dest,
                              nullptr, nullptr, nullptr, 2, 0xCC),
            TRUE);
  taken();
  ASSERT_EQ(imq_Flush(context_, 0), 0);
  // The 65 rows fill a height of 130, and 65 / 130 gives the factor 0.5. The turn makes it
  // negative and moves the start point to the bottom edge, y = 130.
  const std::string turned = img_F(0) + img_F(1) + img_F(-0.5f) + img_F(0) + img_F(0) + img_F(0);
  EXPECT_EQ(taken(), "AR" + img_Cq(0, 130, turned, 65, 65, 4, "", 0, 8, 65 * 65 * 3) +
                         std::string(65 * 65 * 3, '\x11'));
  ras_FreeRotateBuffer(context_->rotate);
  // Cleared so that the teardown cannot reach the freed buffer.
  context_->rotate = nullptr;
}

TEST_F(ImageQueueTest, AMaskImageDrawsTheQueueBeforeItsOwnState) {
  BitmapPtr rgb = img_Bitmap(BMF_24BPP, 1, 1, {{1, 2, 3}});
  ASSERT_EQ(copy(rgb.get(), nullptr, RECTL{0, 0, 1, 1}), TRUE);
  // Checking the output also empties it, so the sequence expected below starts with the queued
  // image.
  EXPECT_EQ(taken(), "AL" + img_B(2) + img_U32(0xCC));
  BitmapPtr mono = img_Bitmap(BMF_1BPP, 8, 1, {{0x81}});
  XlatePtr xlate = img_Table({0, 0xFFFFFF});
  BrushPtr brush(plat_BuildSolidBrush(plat_EngColor(0xFF, 0, 0)));
  const RECTL dest{0, 4, 8, 5};
  POINTL origin{0, 0};
  ASSERT_EQ(drw_TransferImage(context_, nullptr, mono.get(), nullptr, 8, 1, &origin, nullptr, &dest, &dest,
                              xlate.get(), brush.get(), nullptr, 2, 0xB8),
            TRUE);
  // The queued picture must precede the mask's raster operation and colour. Written after them, it
  // would be drawn with the mask's state instead of the source copy it was queued under.
  const std::string expected = "AR" + img_Cq(0, 0, img_Transform(1, 1), 1, 1, 4, "", 0, 8, 3) + img_Bytes({1, 2, 3}) +
                               "AL" + img_B(1) + img_U32(13) + "AM" + img_B(2) + img_B(4) + img_Bytes({0xFF, 0, 0}) +
                               "Cp" + img_F(0) + img_F(4) + img_U16(8) + img_U16(1) + img_B(1) + img_Transform(1, 1) +
                               img_U32(1) + img_Bytes({0x81});
  EXPECT_EQ(img_Hex(taken()), img_Hex(expected));
  EXPECT_EQ(context_->imageQueue->count, 0u);
}
