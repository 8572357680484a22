// The small host plays the sample document through the recording driver,
// loaded by file name; the driver's log must say what the host sent.
#include <gtest/gtest.h>

#include <algorithm>

#include "gdi-test-support.h"
#include "test-host.h"

namespace {

class HostTest : public EngineTest {
 protected:
  std::vector<std::string> DriverLog() const {
    return test_Lines(test_ReadHostFile(rootPath("log/recdriver.log")));
  }
};

TEST_F(HostTest, TableIsUnsortedAndFoundByIndex) {
  TestHost host;
  ASSERT_TRUE(host_Load(&host, u"recdriver.dll"));
  EXPECT_EQ(host.driverVersion, static_cast<ULONG>(DDI_DRIVER_VERSION_NT4));
  EXPECT_FALSE(std::is_sorted(host.tableOrder.begin(), host.tableOrder.end()));
  EXPECT_EQ(host.tableOrder.size(), 19u);
  // The engine finds the same rows by index.
  for (const auto& [index, pfn] : host.functions) EXPECT_EQ(plat_EngDriverFunction(index), pfn) << index;
  EXPECT_EQ(plat_EngDriverFunction(INDEX_DrvRealizeBrush),
            reinterpret_cast<PFN>(GetProcAddress(host.module, "DrvRealizeBrush")));
  EXPECT_EQ(plat_EngDriverFunction(INDEX_DrvPaint), nullptr);
  host_Unload(&host);
  EXPECT_EQ(plat_EngDriverFunction(INDEX_DrvRealizeBrush), nullptr);
}

TEST_F(HostTest, DriverLogMatchesTheSampleDocument) {
  const DWORD handlesBefore = plat_HandleCount(PLAT_HK_GDI);
  const ULONG pathsBefore = plat_EngLivePathCount();
  for (ULONG piece : {0u, 2u}) {
    std::remove(rootPath("log/recdriver.log").c_str());
    TestHost host;
    ASSERT_TRUE(host_Load(&host, u"recdriver.dll"));
    ASSERT_TRUE(host_PrintSample(&host, piece));
    host_Unload(&host);
    EXPECT_TRUE(host.failures.empty()) << host.failures.front();
    const std::vector<std::string> log = DriverLog();
    ASSERT_EQ(log.size(), host.expected.size()) << "piece " << piece;
    for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i], host.expected[i]) << "line " << i << " piece " << piece;
    // One realization for the hatch brush used on both pages, one for the pattern brush used twice.
    EXPECT_EQ(host.hatchRealizeCount, 1u);
    EXPECT_EQ(host.patternRealizeCount, 1u);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.rfind("RealizeBrush", 0) == 0; }),
              2);
  }
  EXPECT_EQ(plat_LoaderModuleCount(), 0u);
  // Every surface, palette and device of the run was given back.
  EXPECT_EQ(plat_HandleCount(PLAT_HK_GDI), handlesBefore);
  // The driver deleted every clip path it took; the font's last glyph path went with the font.
  EXPECT_EQ(plat_EngLivePathCount(), pathsBefore);
}

TEST_F(HostTest, EngineLogShowsTheDriversEngineCalls) {
  TestHost host;
  ASSERT_TRUE(host_Load(&host, u"recdriver.dll"));
  ASSERT_TRUE(host_PrintSample(&host, 3));
  host_Unload(&host);
  const std::vector<std::string> log = EngineLog();
  auto has = [&](const std::string& prefix) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
  };
  EXPECT_TRUE(has("EngCreatePalette(mode=PAL_BGR, colours=0, table=null, red=0x0, green=0x0, blue=0x0) = 0x"));
  EXPECT_TRUE(has("EngCreateDeviceSurface(dhsurf=ptr, size=(2000,3000), format=5) = 0x"));
  EXPECT_TRUE(has("EngAssociateSurface(hsurf="));
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.rfind("EngAssociateSurface(", 0) == 0 && line.find("hooks=0x000024EB) = 1") != std::string::npos;
  }));
  EXPECT_TRUE(has("EngBitBlt(target=surf{"));
  EXPECT_TRUE(has("EngStretchBltROP(target=surf{"));
  EXPECT_TRUE(has("CLIPOBJ_ppoGetPath(clip{dc=3,"));
  EXPECT_TRUE(has("STROBJ_bEnum(str{glyphs=5}) = 1 {first=0,count=3}"));
  EXPECT_TRUE(has("STROBJ_bEnum(str{glyphs=5}) = 0 {first=3,count=2}"));
  EXPECT_TRUE(has("EngDeleteSurface(0x"));
  EXPECT_TRUE(has("EngDeletePalette(0x"));
}

}  // namespace
