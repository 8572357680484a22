// The writer state of a real device context: the settings version is the
// effective value of setting 8205 of the context's settings, and the stream
// is the context's.
#include <cstring>

#include "common/fmap.h"
#include "common/module.h"
#include "common/trace.h"
#include "machine-fixture.h"
#include "pws.h"
#include "sample-context.h"

namespace {

class FilterPdevTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    test_ResetGfxModule();
    printer_ = test_AddSamplePrinter(root());
    ASSERT_NE(printer_, nullptr);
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
  PdevContext* enable() { return test_EnableSampleContext(printer_, device_); }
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
