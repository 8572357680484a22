// Opening field-map sessions of the sample printer and of test drivers of
// other versions, environments and field-map routes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ddm-fixture.h"

namespace {

namespace fs = std::filesystem;

class DdmOpenTest : public DdmTest {
 protected:
  // The record image of a session.
  DdmAccessRecord image(DDMHANDLE h) {
    DWORD size = 0;
    EXPECT_EQ(ddm_.extractData(h, &size, nullptr), DDM_ERR_MORE_DATA);
    EXPECT_EQ(size, sizeof(DdmAccessRecord));
    DdmAccessRecord r{};
    EXPECT_EQ(ddm_.extractData(h, &size, &r), 1);
    return r;
  }
  void copyFieldMap(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(machinePath("c/drv/" + folder), ec);
    fs::copy_file(machinePath("c/drv/fieldmap64.dll"), machinePath("c/drv/" + folder + "/fieldmap64.dll"),
                  fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec);
  }
};

// The sample printer opens in both modes; its record names the printer and
// the driver, carries the version words, sizes and driver version, and the
// entry points of the field map loaded from c:\drv\3.
TEST_F(DdmOpenTest, TheSamplePrinterOpensWithItsRecord) {
  for (WORD mode : {DDM_MODE_ADMINISTRATOR, DDM_MODE_CURRENT_USER}) {
    SCOPED_TRACE(mode);
    DDMHANDLE h = open(kPrinterA, mode);
    ASSERT_NE(h, nullptr);
    const DdmAccessRecord r = image(h);
    EXPECT_STREQ(r.printerName, "Orim Office");
    EXPECT_STREQ(r.driverName, "Orim C5 Driver");
    EXPECT_EQ(r.devmodeVersion, sampleVersion());
    EXPECT_EQ(r.printerDataVersion, sampleVersion());
    EXPECT_EQ(r.libraryVersion, DDM_LIBRARY_VERSION);
    EXPECT_EQ(r.recordSize, sizeof(DdmAccessRecord));
    EXPECT_EQ(r.openMode, mode);
    EXPECT_EQ(r.driverVersion, 3u);
    EXPECT_EQ(r.devmodeSize, DMA_DEVMODE_BYTES);
    EXPECT_EQ(r.printerDataSize, DMA_PRINTERDATA_BYTES);
    EXPECT_EQ(r.nDevSize, 24u + DMA_NONDEV_BYTES);
    EXPECT_EQ(r.tmbInfoSize, 30u);
    EXPECT_NE(r.fontTable, nullptr);
    EXPECT_EQ(r.spInfo, nullptr);
    HMODULE fieldMap = GetModuleHandleW(u"c:\\drv\\3\\fieldmap64.dll");
    ASSERT_NE(fieldMap, nullptr);
    EXPECT_EQ(r.fieldMap, fieldMap);
    EXPECT_EQ(r.getValue, GetProcAddress(fieldMap, "DMA_GetValue"));
    EXPECT_EQ(r.setLogFontData, GetProcAddress(fieldMap, "DMA_SetLogFontData"));
    EXPECT_EQ(r.setUserSettingInfo, GetProcAddress(fieldMap, "DMA_SetUserSettingInfo"));
    // The system's field map has none of the optional entries.
    EXPECT_EQ(r.queryStructSize, nullptr);
    EXPECT_EQ(r.extractOneTimeEx, nullptr);
    EXPECT_NE(r.userSettings, nullptr);
    close(h);
  }
  EXPECT_EQ(open(kPrinterA, 2), nullptr);
  EXPECT_EQ(open("No Such Printer"), nullptr);
}

}  // namespace
