// The writer state of a real device context: the settings version is the
// effective value of setting 8205 of the context's settings, and the stream
// is the context's.
#include <cstring>

#include "machine-fixture.h"
#include "pws.h"
#include "sample-context.h"

namespace {

class FilterPdevTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_TRUE(test_OpenSampleDevice(root(), &printer_, &device_));
  }
  void TearDown() override {
    test_CloseSampleDevice(printer_, device_);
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
