// Inner operations of the graphics module, linked from its static build:
// the halftone size, the unit conversions and the job owner's name.
#include "machine-fixture.h"
#include "sample-context.h"
#include "pdev.h"

namespace {

using GfxInnerTest = MachineTest;

std::u16string local_Text(const WCHAR* text) { return std::u16string(text); }

bool local_SetWinlogon(const char16_t* value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  DWORD bytes = 0;
  while (value[bytes / 2]) bytes += 2;
  LSTATUS s = RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), bytes + 2);
  RegCloseKey(key);
  return s == ERROR_SUCCESS;
}

}  // namespace

TEST_F(GfxInnerTest, HalftoneSizeByResolution) {
  const struct {
    ULONG x, y;
    BOOL reduce;
    ULONG size;
  } cases[] = {{600, 600, FALSE, 7},   {150, 150, FALSE, 3},  {2400, 1200, FALSE, 11}, {2400, 2400, FALSE, 15},
               {1800, 1800, FALSE, 13}, {900, 900, FALSE, 9}, {399, 399, FALSE, 5},    {180, 180, FALSE, 5},
               {179, 179, FALSE, 3},    {600, 600, TRUE, 5}};
  for (const auto& c : cases) EXPECT_EQ(pdev_HalftoneSize(c.x, c.y, c.reduce), c.size) << c.x << "x" << c.y;
}

TEST_F(GfxInnerTest, UnitConversions) {
  EXPECT_EQ(len_UnitsToPixels(18432, 600), 600u);
  EXPECT_EQ(len_UnitsToPixels(9216, 300), 150u);
  EXPECT_EQ(len_MicronsToUnits(25400), 18432);
  EXPECT_EQ(len_MicronsToUnits(210000), 152390);  // 210 mm, truncated
  EXPECT_EQ(len_UnitsToMicrons(18432), 25400);
  // Lengths are taken as unsigned.
  EXPECT_GT(len_UnitsToPixels(static_cast<ULONG>(-1), 600), 600u);
}

TEST_F(GfxInnerTest, JobOwnerName) {
  WCHAR name[65];
  plat_SetUserName(u"alice");
  EXPECT_EQ(pdev_GetJobOwnerName(nullptr, nullptr, name), 0);
  EXPECT_EQ(local_Text(name), u"alice");

  plat_SetUserName(u"SYSTEM");
  name[0] = u'x';
  EXPECT_EQ(pdev_GetJobOwnerName(nullptr, nullptr, name), -1);  // no Winlogon value yet
  EXPECT_EQ(name[0], 0);
  ASSERT_TRUE(local_SetWinlogon(u"PrintUser"));
  EXPECT_EQ(pdev_GetJobOwnerName(nullptr, nullptr, name), 0);
  EXPECT_EQ(local_Text(name), u"PrintUser");

  plat_SetUserName(u"system");
  EXPECT_EQ(pdev_GetJobOwnerName(nullptr, nullptr, name), 0);
  EXPECT_EQ(local_Text(name), u"system");

  // Names are cut at 64 characters.
  std::u16string longName(70, u'n');
  plat_SetUserName(u"SYSTEM");
  ASSERT_TRUE(local_SetWinlogon(longName.c_str()));
  EXPECT_EQ(pdev_GetJobOwnerName(nullptr, nullptr, name), 0);
  EXPECT_EQ(local_Text(name), std::u16string(64, u'n'));
  plat_SetUserName(nullptr);
}

// Device contexts made by the module's own operations in this program (the
// program carries the module strings, so the field map loads from its
// folder): every failure of the creation leaves the field map unloaded.
#include <filesystem>

#include "common/fmap.h"

namespace {

class GfxInnerPdevTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_TRUE(test_OpenSampleDevice(root(), &printer_, &device_));
  }
  void TearDown() override {
    test_CloseSampleDevice(printer_, device_);
    MachineTest::TearDown();
  }
  DHPDEV enable(HANDLE printer, bool withGdiInfo = true) {
    GDIINFO gdi{};
    DEVINFO dev{};
    return pdev_EnablePdev(nullptr, nullptr, 0, nullptr, sizeof gdi, withGdiInfo ? reinterpret_cast<ULONG*>(&gdi) : nullptr,
                           sizeof dev, &dev, device_, nullptr, printer);
  }
  HANDLE printer_ = nullptr;
  HDEV device_ = nullptr;
};

}  // namespace

TEST_F(GfxInnerPdevTest, FailuresLeaveTheFieldMapAsItWas) {
  DHPDEV pdev = enable(printer_);
  ASSERT_NE(pdev, nullptr);
  EXPECT_TRUE(fmap_IsLoaded());
  pdev_DisablePdev(pdev);
  EXPECT_FALSE(fmap_IsLoaded());

  EXPECT_EQ(enable(printer_, false), nullptr);
  EXPECT_EQ(enable(nullptr), nullptr);
  EXPECT_FALSE(fmap_IsLoaded());

  // A damaged database, then none.
  const std::string model = test_ReadHostFile(rootPath("c/drv/ORIMC5.DDD"));
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/drv/ORIMC5.DDD"), model.substr(0, model.size() / 3)));
  EXPECT_EQ(enable(printer_), nullptr);
  EXPECT_FALSE(fmap_IsLoaded());
  std::filesystem::remove(rootPath("c/drv/ORIMC5.DDD"));
  EXPECT_EQ(enable(printer_), nullptr);
  EXPECT_FALSE(fmap_IsLoaded());

  // A printer without driver data.
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"Bare", u"Orim C5 Driver", u"FILE:", nullptr, nullptr));
  HANDLE bare = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Bare"), &bare, &defaults));
  EXPECT_EQ(enable(bare), nullptr);
  EXPECT_FALSE(fmap_IsLoaded());
  ClosePrinter(bare);

  // Failed driver information: the printer went away behind its handle.
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"Gone", u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                                     u"c:\\drv\\ORIMC5.DDD"));
  HANDLE gone = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Gone"), &gone, &defaults));
  ASSERT_TRUE(plat_SpoolerDeletePrinter(u"Gone"));
  EXPECT_EQ(enable(gone), nullptr);
  EXPECT_FALSE(fmap_IsLoaded());
  ClosePrinter(gone);
}
