// The filter over a real back-end session: the stand-in loaded by name from
// the machine root sees each setting once; a failed call leaves the cache
// as it was, so the same setting goes out again; in printer-and-file mode a
// failed call records nothing.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "hbif.h"
#include "machine-fixture.h"
#include "ost.h"
#include "pws.h"

namespace {

namespace fs = std::filesystem;

class FilterBackendTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::error_code ec;
    fs::create_directories(rootPath("c/drv"), ec);
    fs::create_directories(rootPath("log"), ec);
    fs::copy_file(test_ProgramFolder() + "/bandcodec.dll", rootPath("c/drv/bandcodec.dll"), ec);
  }
  void TearDown() override {
    pws_Destroy(state_);
    if (context_) context_->output = nullptr;
    ost_Free(stream_);  // ends the session
    MachineTest::TearDown();
  }

  // A stream in mode 1 over an initialised session of the stand-in, which
  // reads its control text first; a writer state on it.
  void start(const std::string& control) {
    ASSERT_TRUE(test_WriteHostFile(rootPath("log/bandcodec.ctl"), control));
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
    context_ = std::make_unique<PdevContext>();
    context_->output = stream_;
    state_ = pws_Create(context_.get(), 1);
    ASSERT_NE(state_, nullptr);
  }

  // How many calls of an entry the stand-in logged.
  int calls(const std::string& entry) const {
    std::ifstream in(rootPath("log/bandcodec.log"));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) n += line.find(" " + entry + " ") != std::string::npos;
    return n;
  }
  std::string hostFile(const WCHAR* path) const {
    char host[1024];
    return plat_ToHostPath(path, host, sizeof host) ? test_ReadHostFile(host) : "<no path>";
  }

  OutputStream* stream_ = nullptr;
  std::unique_ptr<PdevContext> context_;
  PdlWriterState* state_ = nullptr;
};

}  // namespace

TEST_F(FilterBackendTest, FailedCallIsSentAgainAndRepeatsAreDropped) {
  start("HB_SetLineCap 1 -1\nHB_SetLineWidth 1 -1\n");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(pws_SetLineCap(state_, 2), -1);
  EXPECT_EQ(pws_SetLineCap(state_, 2), 0);
  EXPECT_EQ(pws_SetLineCap(state_, 2), 0);
  EXPECT_EQ(calls("HB_SetLineCap"), 2);
  EXPECT_EQ(pws_SetLineWidth(state_, 2.0f), -1);
  EXPECT_EQ(pws_SetLineWidth(state_, 2.0f), 0);
  EXPECT_EQ(pws_SetLineWidth(state_, 2.0f), 0);
  EXPECT_EQ(calls("HB_SetLineWidth"), 2);
  // After a reset the setting goes out once more.
  EXPECT_EQ(pws_ResetCache(state_), 0);
  EXPECT_EQ(pws_SetLineCap(state_, 2), 0);
  EXPECT_EQ(calls("HB_SetLineCap"), 3);
}

TEST_F(FilterBackendTest, PrinterAndFileModeRecordsOnlyWhatTheBackEndTook) {
  start("HB_SetLineJoin 1 -1\n");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(ost_AddOutputFile(stream_, u"C:\\both.bin"), 0);
  EXPECT_EQ(stream_->mode, OST_MODE_PRINTER_FILE);
  EXPECT_EQ(pws_SetLineJoin(state_, 1), -1);
  EXPECT_EQ(pws_SetLineJoin(state_, 1), 0);
  EXPECT_EQ(pws_SetLineJoin(state_, 1), 0);
  ASSERT_EQ(ost_Flush(stream_), 0);
  EXPECT_EQ(calls("HB_SetLineJoin"), 2);
  EXPECT_EQ(hostFile(u"C:\\both.bin"), std::string("AF\x01", 3));
}
