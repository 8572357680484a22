// The writer state of a real device context: the settings version is the
// effective value of setting 8205 of the context's settings, and the stream
// is the context's.
#include <cstring>
#include <filesystem>

#include "common/fmap.h"
#include "common/module.h"
#include "common/trace.h"
#include "machine-fixture.h"
#include "pws.h"

namespace {

class FilterPdevTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    fmap_ResetForTests();
    mod_Shutdown();
    mod_ResetForTests();
    trc_ResetForTests();
    mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
    std::error_code ec;
    std::filesystem::create_directories(rootPath("c/drv"), ec);
    for (const auto& entry : std::filesystem::directory_iterator(test_ProgramFolder() + "/models")) {
      if (entry.is_regular_file())
        std::filesystem::copy_file(entry.path(), rootPath("c/drv/" + entry.path().filename().string()), ec);
    }
    ASSERT_TRUE(plat_SpoolerAddPrinter(u"Orim Office", u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                                       u"c:\\drv\\ORIMC5.DDD"));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &printer_, &defaults));
    InitializeCriticalSection(gfx_DriverDataLock());
    device_ = plat_EngCreateDevice();
  }
  void TearDown() override {
    plat_EngDeleteDevice(device_);
    DeleteCriticalSection(gfx_DriverDataLock());
    ClosePrinter(printer_);
    fmap_ResetForTests();
    mod_Shutdown();
    mod_ResetForTests();
    MachineTest::TearDown();
  }
  PdevContext* enable() {
    GDIINFO gdi{};
    DEVINFO dev{};
    return reinterpret_cast<PdevContext*>(pdev_EnablePdev(nullptr, nullptr, 0, nullptr, sizeof gdi,
                                                     reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev, device_,
                                                     nullptr, printer_));
  }
  HANDLE printer_ = nullptr;
  HDEV device_ = nullptr;
};

}  // namespace

TEST_F(FilterPdevTest, SettingsVersionIsTheEffectiveValue) {
  PdevContext* context = enable();
  ASSERT_NE(context, nullptr);
  // Setting 8205 is the printer data's little-endian DWORD at byte 1124.
  BYTE* printerData = reinterpret_cast<BYTE*>(context->printerData);
  const DWORD version = 0x3000100;
  std::memcpy(printerData + 1124, &version, sizeof version);
  PdlWriterState* state = pws_Create(context, 3);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->settingsVersion, version);
  EXPECT_EQ(state->output, context->output);
  EXPECT_EQ(state->osClass, PWS_OS_LATER);  // the default machine is 10.0
  pws_Destroy(state);
  pdev_DisablePdev(reinterpret_cast<DHPDEV>(context));
}
