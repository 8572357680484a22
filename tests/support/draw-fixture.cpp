/*
 * Gives drawing tests an enabled sample context with a recording back end and a device surface
 * bound to it. SetUp builds from the device up to the surface and TearDown goes back down. Tests
 * change settings, draw, then collect only the output or engine log lines that are new since the
 * last call.
 */
#include "draw-fixture.h"

#include <cctype>
#include <cstdio>

#include "gfx-bodies.h"
#include "sample-context.h"

namespace {

constexpr const WCHAR* kOutputPath = u"C:\\drawing.bin";

}  // namespace

void DrawingTest::SetUp() {
  MachineTest::SetUp();
  ASSERT_TRUE(test_OpenSampleDevice(root(), &printer_, &device_));
  context_ = test_EnableSampleContext(printer_, device_);
  ASSERT_NE(context_, nullptr);
  const DRVFN table[] = {
      {INDEX_DrvRealizeBrush, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&ddi_RealizeBrush))}};
  plat_EngRegisterDriver(table, 1);

  // The recorded hatch and mask patterns carry the session's background.
  backend_.backgroundTarget = 2;
  backend_.backgroundKind = 4;
  backend_.backgroundMode = 1;
  backend_.backgroundColour = 0xFFFFFF;
  ASSERT_TRUE(test_OpenDrawingObjects(context_, kOutputPath, &backend_));
  surface_.dhpdev = reinterpret_cast<DHPDEV>(context_);
  surface_.iType = STYPE_DEVICE;
  surface_.iBitmapFormat = BMF_24BPP;
  surface_.sizlBitmap = SIZEL{5100, 6600};
  // Drops the lines logged during set-up, so a test's first call returns only its own.
  engineLines();
}

void DrawingTest::TearDown() {
  plat_EngRegisterDriver(nullptr, 0);
  // Null when SetUp stopped before the context was enabled.
  if (context_) {
    test_CloseDrawingObjects(context_);
    pdev_DisablePdev(reinterpret_cast<DHPDEV>(context_));
  }
  test_CloseSampleDevice(printer_, device_);
  MachineTest::TearDown();
}

bool DrawingTest::set(DDMID id, long value) { return test_SetSetting(context_, id, value); }

std::string DrawingTest::taken() { return test_TakeOutput(context_, kOutputPath, &seen_); }

std::string DrawingTest::engineLines() {
  const std::string all = test_ReadHostFile(plat_EngLogPath());
  // A log shorter than before was started anew, so it is read from its beginning.
  if (all.size() < logSeen_) logSeen_ = 0;
  std::string fresh = all.substr(logSeen_);
  logSeen_ = all.size();
  return fresh;
}

std::string draw_Hex(const std::string& bytes) {
  std::string out;
  char piece[4];
  for (unsigned char c : bytes) {
    // The range also spans the signs between Z and a, which isalpha sends to the hex branch.
    if (c >= 'A' && c <= 'z' && std::isalpha(c)) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(piece, sizeof piece, " %02X", c);
      out += piece;
    }
    out += ' ';
  }
  return out;
}
