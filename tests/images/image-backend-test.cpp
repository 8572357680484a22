// Deferred images drawn through a real back-end session: a replay whose
// first image the back end refuses leaves the second to be discarded.
#include <filesystem>
#include <fstream>
#include <string>

#include "drw-image.h"
#include "gcol.h"
#include "hbif.h"
#include "image-fixture.h"
#include "imq.h"
#include "ost.h"
#include "pws.h"

namespace fs = std::filesystem;

class ImageBackendTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    std::error_code ec;
    fs::create_directories(rootPath("log"), ec);
    fs::copy_file(test_ProgramFolder() + "/bandcodec.dll", rootPath("c/drv/bandcodec.dll"),
                  fs::copy_options::overwrite_existing, ec);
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
    DWORD* counter = &stream_->liveAllocations;
    auto* block = static_cast<BackendJobBlock*>(CD_MALLOC(stream_, counter, sizeof(BackendJobBlock)));
    ASSERT_NE(block, nullptr);
    stream_->backend = block;
    block->workAreaSize = HBIF_WORK_AREA_BYTES;
    block->workArea = static_cast<BYTE*>(CD_MALLOC(stream_, counter, HBIF_WORK_AREA_BYTES));
    block->workDescriptor = static_cast<HbWorkArea*>(CD_MALLOC(stream_, counter, sizeof(HbWorkArea)));
    block->workDescriptor->list = static_cast<HbWorkList*>(CD_MALLOC(stream_, counter, sizeof(HbWorkList)));
    block->workDescriptor->node = static_cast<HbWorkNode*>(CD_MALLOC(stream_, counter, sizeof(HbWorkNode)));
    const HbifSettingSource none{nullptr, nullptr};
    block->settings = static_cast<BYTE*>(CD_MALLOC(stream_, counter, HBIF_SETTINGS_BYTES));
    hbif_FillSettingsRecord(block->settings, none, 0);
    block->printerInfo = static_cast<BYTE*>(CD_MALLOC(stream_, counter, HBIF_PRINTER_INFO_BYTES));
    ASSERT_EQ(hbif_FillPrinterInfo(block->printerInfo, nullptr, u"c:\\drv\\bandcodeI.dll"), 0);
    block->colour = static_cast<BYTE*>(CD_MALLOC(stream_, counter, HBIF_COLOUR_BYTES));
    ASSERT_EQ(hbif_FillColourRecord(block->colour, none), 0);
    block->raster = static_cast<BYTE*>(CD_MALLOC(stream_, counter, HBIF_RASTER_BYTES));
    ASSERT_EQ(hbif_FillRasterFormat(block->raster, none, u"c:\\temp\\VTP1.tmp"), 0);
    block->debug = static_cast<BYTE*>(CD_MALLOC(stream_, counter, HBIF_DEBUG_BYTES));
    ASSERT_EQ(hbif_FillDebugRecord(block->debug, u"c:\\windows\\system32"), 0);
    block->jobHeader = static_cast<BYTE*>(CD_MALLOC(stream_, counter, 16));
    std::u16string path = u"c:\\drv\\bandcodec.dll";
    ASSERT_EQ(hbif_LoadBackendFromPath(stream_, counter, path.data(), &block->functions), 0);
    BYTE resource[HBIF_RESOURCE_BYTES] = {};
    ASSERT_EQ(hbif_FillResourceRecord(resource, u"c:\\drv\\VTRES.DAT"), 0);
    block->handle = block->functions->pHB_Initialize(block->raster, block->printerInfo, block->settings,
                                                     block->colour, block->debug, resource);
    ASSERT_NE(block->handle, nullptr);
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
