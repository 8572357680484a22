// The print host with the real gfxcore: install a machine root, print the
// sample document, and compare the engine log of the lifecycle steps with
// the golden file.
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>
#include <sstream>

#include "gfx-fixture.h"

namespace {

using GfxHostTest = MachineTest;

int local_Run(const std::string& arguments) {
  const std::string command = test_ProgramFolder() + "/prnhost " + arguments + " > /dev/null 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The engine log's lines of the device context's own lifecycle: the glyph
// set, the table, the device, the palette and the device surface.
std::string local_Lifecycle(const std::string& log) {
  static const std::set<std::string> kNames = {
      "EngComputeGlyphSet", "plat_EngRegisterDriver", "plat_EngCreateDevice", "EngCreatePalette",
      "plat_EngSetDevicePdev", "EngCreateDeviceSurface", "EngAssociateSurface", "EngDeletePalette", "EngFreeMem",
      "plat_EngDeleteDevice"};
  std::istringstream in(log);
  std::string out, deviceSurface;
  for (std::string line; std::getline(in, line);) {
    const std::string name = line.substr(0, line.find('('));
    if (name == "EngCreateDeviceSurface") deviceSurface = line.substr(line.rfind(' ') + 1);
    if (kNames.count(name) || (name == "EngDeleteSurface" && !deviceSurface.empty() &&
                               line.rfind("EngDeleteSurface(" + deviceSurface + ")", 0) == 0)) {
      out += line + "\n";
    }
  }
  return out;
}

}  // namespace

TEST_F(GfxHostTest, InstallAndPrintTheSampleDocument) {
  const std::string machine = rootPath("host");
  ASSERT_EQ(local_Run("install --root " + machine + " --trace"), 0);
  EXPECT_TRUE(std::filesystem::exists(machine + "/c/drv/gfxcore.dll"));
  EXPECT_TRUE(std::filesystem::exists(machine + "/c/drv/ORIMC5.DDD"));
  ASSERT_EQ(local_Run("print --root " + machine + " " + TEST_GFX_SCRIPTS "/sample.txt"), 0);
  const std::string log = test_ReadHostFile(machine + "/log/engine.log");
  EXPECT_EQ(local_Lifecycle(log), test_ReadHostFile(TEST_GFX_DATA "/sample-lifecycle.golden"));
  const std::string trace = test_ReadHostFile(machine + "/c/DEBUG_LOG/WIN2000/DDI_UM_TRACE_LOG.txt");
  EXPECT_NE(trace.find("IN <<DrvEnablePDEV"), std::string::npos);
  EXPECT_NE(trace.find("OUT>>DrvEndDoc RetValue = 1"), std::string::npos);
}

TEST_F(GfxHostTest, ResetAndAbortVariantsRun) {
  const std::string machine = rootPath("host");
  ASSERT_EQ(local_Run("install --root " + machine), 0);
  EXPECT_EQ(local_Run("print --root " + machine + " " + TEST_GFX_SCRIPTS "/reset.txt"), 0);
  EXPECT_EQ(local_Run("print --root " + machine + " " + TEST_GFX_SCRIPTS "/abort.txt"), 0);
  // A script line the host cannot read fails the run.
  ASSERT_TRUE(test_WriteHostFile(machine + "/bad.txt", "enable\nwobble 1 2\n"));
  EXPECT_EQ(local_Run("print --root " + machine + " " + machine + "/bad.txt"), 1);
}

TEST_F(GfxHostTest, SampleDocumentThroughTheRecordingDriver) {
  const std::string machine = rootPath("host");
  ASSERT_EQ(local_Run("install --root " + machine), 0);
  std::error_code ec;
  std::filesystem::copy_file(test_ProgramFolder() + "/recdriver.dll", machine + "/c/drv/recdriver.dll", ec);
  ASSERT_FALSE(ec);
  ASSERT_EQ(local_Run("print --root " + machine + " --driver recdriver.dll " + TEST_GFX_SCRIPTS "/sample.txt"), 0);
  const std::string log = test_ReadHostFile(machine + "/log/recdriver.log");
  std::vector<std::string> kinds;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) kinds.push_back(line.substr(0, line.find(' ')));
  // Every call of the script reached the entry point of its index, in order.
  const std::vector<std::string> expected = {
      "EnableDriver", "EnablePDEV", "CompletePDEV", "EnableSurface", "StartDoc", "Escape", "StartPage",
      "BitBlt", "RealizeBrush", "FillPath", "StrokePath", "StrokePath", "FillPath", "SendPage", "StartPage",
      "StretchBlt", "CopyBits", "BitBlt", "TextOut", "Escape", "Escape", "Escape", "SendPage", "EndDoc",
      "DisableSurface", "DisablePDEV", "DisableDriver"};
  EXPECT_EQ(kinds, expected) << log;
  // The string enumerated in pieces of two arrives whole.
  EXPECT_NE(log.find("TextOut text=Hello"), std::string::npos) << log;
  EXPECT_NE(log.find("pieces=3"), std::string::npos) << log;
}
