// Help on the installed sample printer: prnhost install names the sample's
// help file for the driver and puts the system's help viewer in place, so
// the pages' Help buttons and F1 on their controls (the paper page's and
// its paper-size combo first) reach the viewer with the page's and the
// control's help numbers, each a topic of the help file.
#include <cstdio>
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

  // Help and F1 through the real sheet, each as the viewer's topic
  // (command 15) from the help worker (no owner): the paper page's Help
  // (help number 9999) and F1 on its paper-size combo 1006 (1030), then
  // the pages of the paper-size sheet and F1 on a control of other pages.
  struct Case {
    const char* steps;
    unsigned topic;
  };
  const Case cases[] = {
      {"help\n", 9999},
      {"f1 1006\n", 1030},
      {"click 1354\nexpect sheet {\n  help\n  cancel\n}\n", 1630},
      {"click 1354\nexpect sheet {\n  tab \"Margins\"\n  help\n  cancel\n}\n", 9060},
      {"click 1354\nexpect sheet {\n  tab \"Margins\"\n  f1 1666\n  cancel\n}\n", 9070},
      {"tab \"Paper Source\"\nf1 1016\n", 1140},
      {"tab \"Details\"\nf1 3300\n", 98080},
  };
  std::string steps;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    steps += c.steps;
    char line[96];
    std::snprintf(line, sizeof line, "owner=0 path=c:\\drv\\orimc5.chm command=15 data=%x", c.topic);
    expected.push_back(line);
  }
  ASSERT_TRUE(test_WriteHostFile(rootPath("steps.txt"), steps + "cancel\n"));
  test_RunHost("sheet --root " + machine + " --host prefs --script " + rootPath("steps.txt"), rootPath("sheet.txt"));
  EXPECT_EQ(local_Lines(machine + "/log/hhctrl.log"), expected) << test_ReadHostFile(rootPath("sheet.txt"));
  // Each topic asked for is one of the installed help file's.
  const std::string help = test_ReadHostFile(machine + "/c/drv/orimc5.chm");
  for (const Case& c : cases)
    EXPECT_NE(help.find("id=\"" + std::to_string(c.topic) + "\""), std::string::npos) << c.topic;
}

}  // namespace
