// Deferred images drawn through a real back-end session: a replay whose
// first image the back end refuses leaves the second to be discarded.
#include <fstream>
#include <string>

#include "drw-image.h"
#include "gcol.h"
#include "hbif.h"
#include "image-fixture.h"
#include "imq.h"
#include "ost.h"
#include "pws.h"

class ImageBackendTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    test_InstallBandCodec(root());
  }
  void TearDown() override {
    if (context_ && stream_) {
      // Ends the session and frees its blocks.
      ost_Free(stream_);
      context_->output = nullptr;
    }
    ImageTest::TearDown();
  }

  // Replaces the recording stream with a printer-mode stream over an
  // initialised session of the stand-in, which reads its control text first.
  void start(const std::string& control) {
    ASSERT_TRUE(test_WriteHostFile(rootPath("log/bandcodec.ctl"), control));
    context_->output->backend = nullptr;
    ost_Free(context_->output);
    context_->output = nullptr;
    stream_ = ost_Create(nullptr);
    ASSERT_NE(stream_, nullptr);
    ASSERT_TRUE(test_BuildBandSession(stream_, true));
    ASSERT_EQ(ost_SetMode(stream_, OST_MODE_PRINTER), 0);
    context_->output = stream_;
    pws_Destroy(context_->writer);
    context_->writer = pws_Create(context_, 1);
    ASSERT_NE(context_->writer, nullptr);
  }

  // How many calls of an entry the stand-in logged.
  int calls(const std::string& entry) const {
    std::ifstream in(rootPath("log/bandcodec.log"));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) n += line.find(" " + entry + " ") != std::string::npos;
    return n;
  }

  OutputStream* stream_ = nullptr;
};

TEST_F(ImageBackendTest, RefusedFirstImageDiscardsTheRest) {
  start("HB_DrawImage 1 -1\n");
  ASSERT_FALSE(HasFatalFailure());
  context_->colour->imageSteps |= GCOL_IMAGE_DEFERRING;
  BitmapPtr source = img_Bitmap(BMF_24BPP, 2, 1, {{1, 2, 3, 4, 5, 6}});
  ASSERT_EQ(copy(source.get(), nullptr, RECTL{0, 0, 2, 1}), TRUE);
  ASSERT_EQ(copy(source.get(), nullptr, RECTL{0, 1, 2, 2}), TRUE);
  EXPECT_EQ(context_->imageQueue->count, 2u);
  EXPECT_EQ(calls("HB_DrawImage"), 0);
  EXPECT_EQ(imq_Flush(context_, 0), -1);
  EXPECT_EQ(calls("HB_DrawImage"), 1);
  EXPECT_EQ(context_->imageQueue->count, 0u);
  EXPECT_EQ(context_->imageCounters[DRW_COUNT_DRAWN], 0u);

  // Drawn at once, the same image reaches the back end.
  context_->colour->imageSteps = 0;
  ASSERT_EQ(copy(source.get(), nullptr, RECTL{0, 2, 2, 3}), TRUE);
  EXPECT_EQ(calls("HB_DrawImage"), 2);
}
