// The end of a back-end session: the back end finalised once, unloaded,
// every block of the session freed, and a leak reported.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "doc.h"
#include "hbif.h"
#include "machine-fixture.h"
#include "ost.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::pair<std::u16string, std::u16string>> g_texts;
void local_Observe(const WCHAR* text, const WCHAR* caption) { g_texts.emplace_back(text, caption); }

class HbifSessionInnerTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::error_code ec;
    fs::create_directories(rootPath("c/drv"), ec);
    fs::create_directories(rootPath("log"), ec);
    fs::copy_file(test_ProgramFolder() + "/bandcodec.dll", rootPath("c/drv/bandcodec.dll"), ec);
    g_texts.clear();
    hbif_SetErrorObserverForTests(local_Observe);
  }
  void TearDown() override {
    hbif_SetErrorObserverForTests(nullptr);
    MachineTest::TearDown();
  }

  // A session block as the start builds it, with the back end bound and
  // initialised when initialise is set.
  void build(OutputStream* stream, bool initialise) {
    DWORD* counter = &stream->liveAllocations;
    auto* block = static_cast<BackendJobBlock*>(CD_MALLOC(stream, counter, sizeof(BackendJobBlock)));
    ASSERT_NE(block, nullptr);
    stream->backend = block;
    block->workAreaSize = HBIF_WORK_AREA_BYTES;
    block->workArea = static_cast<BYTE*>(CD_MALLOC(stream, counter, HBIF_WORK_AREA_BYTES));
    block->workDescriptor = static_cast<HbWorkArea*>(CD_MALLOC(stream, counter, sizeof(HbWorkArea)));
    block->workDescriptor->list = static_cast<HbWorkList*>(CD_MALLOC(stream, counter, sizeof(HbWorkList)));
    block->workDescriptor->node = static_cast<HbWorkNode*>(CD_MALLOC(stream, counter, sizeof(HbWorkNode)));
    HbifSettingSource none{nullptr, nullptr};
    block->settings = static_cast<BYTE*>(CD_MALLOC(stream, counter, HBIF_SETTINGS_BYTES));
    hbif_FillSettingsRecord(block->settings, none, 0);
    block->printerInfo = static_cast<BYTE*>(CD_MALLOC(stream, counter, HBIF_PRINTER_INFO_BYTES));
    ASSERT_EQ(hbif_FillPrinterInfo(block->printerInfo, nullptr, u"c:\\drv\\bandcodeI.dll"), 0);
    block->colour = static_cast<BYTE*>(CD_MALLOC(stream, counter, HBIF_COLOUR_BYTES));
    ASSERT_EQ(hbif_FillColourRecord(block->colour, none), 0);
    block->raster = static_cast<BYTE*>(CD_MALLOC(stream, counter, HBIF_RASTER_BYTES));
    ASSERT_EQ(hbif_FillRasterFormat(block->raster, none, u"c:\\temp\\VTP1.tmp"), 0);
    block->debug = static_cast<BYTE*>(CD_MALLOC(stream, counter, HBIF_DEBUG_BYTES));
    ASSERT_EQ(hbif_FillDebugRecord(block->debug, u"c:\\windows\\system32"), 0);
    block->jobHeader = static_cast<BYTE*>(CD_MALLOC(stream, counter, 16));
    std::u16string path = u"c:\\drv\\bandcodec.dll";
    ASSERT_EQ(hbif_LoadBackendFromPath(stream, counter, path.data(), &block->functions), 0);
    if (initialise) {
      BYTE resource[HBIF_RESOURCE_BYTES] = {};
      ASSERT_EQ(hbif_FillResourceRecord(resource, u"c:\\drv\\VTRES.DAT"), 0);
      block->handle = block->functions->pHB_Initialize(block->raster, block->printerInfo, block->settings,
                                                       block->colour, block->debug, resource);
      ASSERT_NE(block->handle, nullptr);
    }
  }

  int finalizeLines() {
    std::ifstream in(rootPath("log/bandcodec.log"));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) n += line.find(" HB_Finalize") != std::string::npos;
    return n;
  }
};

}  // namespace

TEST_F(HbifSessionInnerTest, EndFinalisesOnceAndFreesEverything) {
  for (bool initialise : {true, false}) {
    OutputStream stream{};
    build(&stream, initialise);
    ASSERT_FALSE(HasFatalFailure());
    const int before = finalizeLines();
    EXPECT_EQ(hbif_EndSession(&stream), 0);
    EXPECT_EQ(finalizeLines() - before, initialise ? 1 : 0);
    EXPECT_EQ(stream.backend, nullptr);
    EXPECT_EQ(stream.liveAllocations, 0u);
    EXPECT_TRUE(g_texts.empty());
    // A second end has nothing to do.
    EXPECT_EQ(hbif_EndSession(&stream), 0);
    EXPECT_EQ(finalizeLines() - before, initialise ? 1 : 0);
  }
  EXPECT_EQ(hbif_EndSession(nullptr), 0);
}

TEST_F(HbifSessionInnerTest, LeakedBlockIsReported) {
  OutputStream stream{};
  build(&stream, true);
  ASSERT_FALSE(HasFatalFailure());
  void* leaked = CD_MALLOC(&stream, &stream.liveAllocations, 32);
  ASSERT_NE(leaked, nullptr);
  EXPECT_EQ(hbif_EndSession(&stream), 0);
  EXPECT_EQ(stream.liveAllocations, 1u);
  ASSERT_EQ(g_texts.size(), 1u);
  EXPECT_EQ(g_texts[0].first, u"Memory Error");
  CD_FREE(&stream, &stream.liveAllocations, leaked);
  EXPECT_EQ(stream.liveAllocations, 0u);
}
