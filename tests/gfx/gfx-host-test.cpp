// The print host with the real gfxcore: install a machine root, print the
// sample document, and compare the engine log of the lifecycle steps with
// the golden file.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>
#include <sstream>

#include "gfx-fixture.h"
#include "host-print.h"

namespace {

using GfxHostTest = MachineTest;

int local_Run(const std::string& arguments, const std::string& output = "/dev/null") {
  const std::string command = test_ProgramFolder() + "/prnhost " + arguments + " > " + output + " 2>&1";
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
  EXPECT_TRUE(std::filesystem::exists(machine + "/c/drv/texbank.rsb"));
  EXPECT_TRUE(std::filesystem::exists(machine + "/c/drv/prnkit.cfg"));
  // The printer's driver information names the driver file, the model and
  // the configuration file.
  ASSERT_TRUE(plat_SetMachineRoot(machine.c_str()));
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &printer, nullptr));
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed));
  DRIVER_INFO_2W info{};
  memcpy(&info, buffer.data(), sizeof info);
  EXPECT_EQ(std::u16string(info.pDriverPath), u"c:\\drv\\gfxcore.dll");
  EXPECT_EQ(std::u16string(info.pDataFile), u"c:\\drv\\ORIMC5.DDD");
  EXPECT_EQ(std::u16string(info.pConfigFile), u"c:\\drv\\uicore.dll");
  ClosePrinter(printer);
  ASSERT_TRUE(plat_SetMachineRoot(root().c_str()));
  ASSERT_EQ(local_Run("print --direct --root " + machine + " " + TEST_GFX_SCRIPTS "/sample.txt", machine + "/out.txt"), 0);
  // The job's devmode is the printer's default devmode of 1,568 bytes,
  // and every call's result is printed.
  const std::string out = test_ReadHostFile(machine + "/out.txt");
  EXPECT_NE(out.find("job devmode: the printer's default devmode (220 bytes, and 1348 bytes of the driver's own "
                     "settings)\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("DrvEnablePDEV                            -> 1"), std::string::npos) << out;
  EXPECT_NE(out.find("DrvEndDoc                                -> 1"), std::string::npos) << out;
  const std::string log = test_ReadHostFile(machine + "/log/engine.log");
  EXPECT_EQ(local_Lifecycle(log), test_ReadHostFile(TEST_GFX_DATA "/sample-lifecycle.golden"));
  const std::string trace = test_ReadHostFile(machine + "/c/DEBUG_LOG/WIN2000/DDI_UM_TRACE_LOG.txt");
  EXPECT_NE(trace.find("IN <<DrvEnablePDEV"), std::string::npos);
  EXPECT_NE(trace.find("OUT>>DrvEndDoc RetValue = 1"), std::string::npos);
  // No address goes into the log: a context is only said to be there.
  EXPECT_NE(trace.find("OUT>>DrvEnablePDEV RetValue = (not null)\n"), std::string::npos) << trace;
}

TEST_F(GfxHostTest, TwoRunsUnderAFixedClockGiveTheSameTraceLog) {
  std::string traces[2];
  for (int run = 0; run < 2; ++run) {
    const std::string machine = rootPath("host" + std::to_string(run));
    ASSERT_EQ(test_RunHost("install --root " + machine + " --trace"), 0);
    ASSERT_EQ(test_RunHost("print --direct --root " + machine + " " + TEST_GFX_SCRIPTS "/sample.txt"), 0);
    traces[run] = test_ReadHostFile(machine + "/c/DEBUG_LOG/WIN2000/DDI_UM_TRACE_LOG.txt");
  }
  ASSERT_FALSE(traces[0].empty());
  EXPECT_EQ(traces[0], traces[1]);
}

TEST_F(GfxHostTest, ResetAndAbortVariantsRun) {
  const std::string machine = rootPath("host");
  ASSERT_EQ(local_Run("install --root " + machine), 0);
  EXPECT_EQ(local_Run("print --direct --root " + machine + " " + TEST_GFX_SCRIPTS "/reset.txt"), 0);
  EXPECT_EQ(local_Run("print --direct --root " + machine + " " + TEST_GFX_SCRIPTS "/abort.txt"), 0);
  // A script line the host cannot read is a script fault.
  ASSERT_TRUE(test_WriteHostFile(machine + "/bad.txt", "enable\nwobble 1 2\n"));
  EXPECT_EQ(local_Run("print --direct --root " + machine + " " + machine + "/bad.txt"), 2);
}

TEST_F(GfxHostTest, SampleDocumentThroughTheRecordingDriver) {
  const std::string machine = rootPath("host");
  ASSERT_EQ(local_Run("install --root " + machine), 0);
  std::error_code ec;
  std::filesystem::copy_file(test_ProgramFolder() + "/recdriver.dll", machine + "/c/drv/recdriver.dll", ec);
  ASSERT_FALSE(ec);
  ASSERT_EQ(local_Run("print --direct --root " + machine + " --driver recdriver.dll " + TEST_GFX_SCRIPTS "/sample.txt"), 0);
  const std::string log = test_ReadHostFile(machine + "/log/recdriver.log");
  std::vector<std::string> kinds;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) kinds.push_back(line.substr(0, line.find(' ')));
  // Every call of the script reached the entry point of its index, in order.
  std::vector<std::string> expected = {"EnableDriver", "EnablePDEV", "CompletePDEV", "EnableSurface", "Escape",
                                       "StartDoc", "Escape"};
  expected.insert(expected.end(), 11, "Escape");  // the job data transfer
  for (const char* kind : {"StartPage", "Escape", "BitBlt", "RealizeBrush", "FillPath", "StrokePath", "StrokePath",
                           "FillPath", "SendPage", "StartPage", "Escape", "StretchBlt", "CopyBits", "BitBlt",
                           "TextOut", "Escape", "Escape", "Escape", "SendPage", "EndDoc", "DisableSurface",
                           "DisablePDEV", "DisableDriver"}) {
    expected.push_back(kind);
  }
  EXPECT_EQ(kinds, expected) << log;
  // The escapes: document events on, the protocol, the transfer of the
  // document events in its order (the test driver builds no header block),
  // the page's paper per page, then the query and the picture's two chunks.
  std::vector<std::string> escapes;
  std::istringstream again(log);
  for (std::string line; std::getline(again, line);) {
    if (line.rfind("Escape ", 0) == 0) escapes.push_back(line);
  }
  const std::vector<std::string> expectedEscapes = {
      "Escape code=20512 in=0 out=0",    "Escape code=4209 in=8 out=64",    "Escape code=20482 in=0 out=5456",
      "Escape code=20513 in=2 out=0",    "Escape code=20736 in=2 out=0",    "Escape code=20515 in=14 out=0",
      "Escape code=20485 in=5456 out=0", "Escape code=20491 in=5312 out=0", "Escape code=20487 in=768 out=0",
      "Escape code=20521 in=12 out=0",   "Escape code=20523 in=4 out=0",    "Escape code=20517 in=0 out=0",
      "Escape code=20513 in=2 out=0",    "Escape code=20496 in=10 out=0",   "Escape code=20496 in=10 out=0",
      "Escape code=4209 in=8 out=64",    "Escape code=4210 in=168 out=64",  "Escape code=4210 in=168 out=64"};
  EXPECT_EQ(escapes, expectedEscapes) << log;
  // The string enumerated in pieces of two arrives whole.
  EXPECT_NE(log.find("TextOut text=Hello"), std::string::npos) << log;
  EXPECT_NE(log.find("pieces=3"), std::string::npos) << log;
}
