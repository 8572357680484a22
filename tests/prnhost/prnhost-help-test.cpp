// Help on the installed sample printer: prnhost install names the sample's
// help file for the driver and puts the system's help viewer in place, so
// the paper page's Help button and F1 on its paper-size combo reach the
// viewer with the page's and the control's help numbers.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host-print.h"
#include "machine-fixture.h"

namespace {

using PrnhostHelpTest = MachineTest;
namespace fs = std::filesystem;

std::vector<std::string> local_Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(PrnhostHelpTest, HelpAndF1OnThePaperPageReachTheViewer) {
  const std::string machine = rootPath("machine");
  ASSERT_EQ(test_RunHost("install --root " + machine, rootPath("install.txt")), 0) << test_ReadHostFile(rootPath("install.txt"));
  EXPECT_TRUE(fs::is_regular_file(machine + "/c/drv/orimc5.chm"));
  EXPECT_NE(test_ReadHostFile(rootPath("install.txt")).find("help file c:\\drv\\orimc5.chm"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(machine + "/c/windows/system32/hhctrl.ocx"));

  // The sheet's Help button on the paper page, then F1 on the paper-size
  // combo 1006; the run's own answer does not matter here, the viewer's
  // log does.
  ASSERT_TRUE(test_WriteHostFile(rootPath("steps.txt"), "help\nf1 1006\ncancel\n"));
  test_RunHost("sheet --root " + machine + " --host prefs --script " + rootPath("steps.txt"), rootPath("sheet.txt"));
  // The paper page's help number 9999 and the combo's 1030, as topics of
  // the HTML Help viewer (command 15), from the help worker (no owner).
  const std::vector<std::string> expected = {
      "owner=0 path=c:\\drv\\orimc5.chm command=15 data=270f",
      "owner=0 path=c:\\drv\\orimc5.chm command=15 data=406",
  };
  EXPECT_EQ(local_Lines(machine + "/log/hhctrl.log"), expected) << test_ReadHostFile(rootPath("sheet.txt"));
}

}  // namespace
