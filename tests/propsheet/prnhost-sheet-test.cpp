// prnhost sheet on an installed machine with the test printer: the changed
// settings and stored values it prints, its exit codes and pictures.
#include <gtest/gtest.h>

#include <filesystem>

#include "host-print.h"
#include "propsheet-fixture.h"

namespace {

// Each test goes through the host's command line, so what it can judge is the exit status and the
// printed text. The tests expect 0 for a run that went as scripted, 1 for a run that failed, and 2
// for a command line or script that could not be used.
class PrnhostSheetTest : public InstalledSheetTest {
 protected:
  // Runs prnhost sheet with the script (none when empty); *output its output.
  int Sheet(const std::string& arguments, const std::string& script, std::string* output) {
    std::string command = "sheet --root " + root() + " " + arguments;
    // An empty script leaves --script out altogether, which lets a case test the host without one
    // or put its own --script into arguments.
    if (!script.empty()) {
      EXPECT_TRUE(test_WriteHostFile(root() + "-steps.txt", script));
      command += " --script " + root() + "-steps.txt";
    }
    // The output is read back before the removal below, and status is kept apart so that the
    // cleanup cannot change it.
    const int status = test_RunHost(command, root() + "-out.txt");
    *output = test_ReadHostFile(root() + "-out.txt");
    // The error_code overload of remove does not throw, and a run without a script has no steps
    // file to remove.
    std::error_code ignored;
    std::filesystem::remove(root() + "-out.txt", ignored);
    std::filesystem::remove(root() + "-steps.txt", ignored);
    return status;
  }
};

TEST_F(PrnhostSheetTest, ChangedSettingsOfPrintingPreferences) {
  std::string output;
  ASSERT_EQ(Sheet("--printer 'Sheet Test' --host prefs", "settext 1101 \"5\"\nchoose 1102 \"Landscape\"\nok\n", &output),
            0)
      << output;
  EXPECT_NE(output.find("sheet \"Sheet Test Printing Preferences\" owned by \"Printers\": OK (answer 1)\n"),
            std::string::npos)
      << output;
  // Choosing "Landscape" in 1102 moves setting 7 from 1 to 2, and the text "5" in 1101 moves
  // setting 12 from 1 to 5. The ids are printed in ascending order, not in the order of the steps.
  EXPECT_NE(output.find("changed DDMIDs: 7 12\n  7 = 2 (was 1)\n  12 = 5 (was 1)\n"), std::string::npos) << output;
  EXPECT_NE(output.find("the sheet closed as the script said"), std::string::npos);
}

TEST_F(PrnhostSheetTest, StoredValuesOfPrinterProperties) {
  std::string output;
  ASSERT_EQ(Sheet("--printer 'Sheet Test' --host device", "click 1401\nok\n", &output), 0) << output;
  // This host returns no devmode, so the click on 1401 has to be looked for in the printer data
  // instead.
  EXPECT_NE(output.find("changed DDMIDs: none (no devmode came back)"), std::string::npos) << output;
  EXPECT_NE(output.find("printer data:\n"), std::string::npos);
  // The four bytes are the DWORD 1 with its lowest byte first, hence 01000000.
  EXPECT_NE(output.find("  SheetUiDuplex REG_DWORD 4 01000000\n"), std::string::npos) << output;
  // Without a script the sheet closes with OK.
  ASSERT_EQ(Sheet("--printer 'Sheet Test' --host app", "", &output), 0) << output;
  EXPECT_NE(output.find(": OK (answer 1)"), std::string::npos) << output;
}

TEST_F(PrnhostSheetTest, AMissingMessageBoxFailsTheRun) {
  std::string output;
  // The expect is the second line of the script, which gives the ":2:" in the failure text below.
  EXPECT_EQ(Sheet("--printer 'Sheet Test' --host app",
                  "tab 2\nexpect message caption \"Warning\" answer ok\nok\n", &output),
            1);
  // Each failure names the step file and its line.
  EXPECT_NE(output.find("failures:\n  " + root() + "-steps.txt:2: expect: the expected message box caption \"Warning\" "
                        "was not shown\n"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("the sheet did not close as the script said"), std::string::npos);
}

TEST_F(PrnhostSheetTest, PicturesOfThePages) {
  std::string output;
  const std::string dir = rootPath("pictures");
  // A cancelled sheet still exits with 0, because closing by cancel is what the script asked for.
  // The file names join a page's template number and its tab title.
  ASSERT_EQ(Sheet("--printer 'Sheet Test' --host prefs --png " + dir, "cancel\n", &output), 0) << output;
  for (const char* name : {"1001-Layout.png", "1002-Paper.png", "1003-Extra.png"})
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + name)) << name << "\n" << output;
}

TEST_F(PrnhostSheetTest, CommandLineAndScriptErrors) {
  struct Case {
    std::string arguments;
    std::string script;
    std::string message;
  };
  // Messages are searched for within the output, so other text may surround them. The case with
  // root() as its script names an existing directory, which must be refused like a missing file.
  const Case cases[] = {
      {"--printer 'Sheet Test'", "", "prnhost: --host app|prefs|device is required"},
      {"--host window", "", "prnhost: unknown host \"window\" (app, prefs or device)"},
      {"--host app --script /nowhere/steps.txt", "", "prnhost: cannot read the script /nowhere/steps.txt"},
      {"--host app --script " + root(), "", "prnhost: cannot read the script " + root()},
      {"--printer 'Sheet Test' --printer Other --host app", "", "prnhost: \"--printer\" is given twice"},
      {"--host app", "click\n", root() + "-steps.txt:1: click takes 1 arguments"},
      {"--host app --bogus", "", "prnhost: cannot use \"--bogus\""},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(Sheet(c.arguments, c.script, &output), 2) << c.arguments;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.arguments << "\n" << output;
  }
  // A printer that is not there runs and fails.
  std::string output;
  // The command line itself is well formed here, so the status is 1 and not the 2 of the cases
  // above.
  EXPECT_EQ(Sheet("--printer Nobody --host app", "", &output), 1);
  EXPECT_NE(output.find("no printer \"Nobody\" is installed"), std::string::npos) << output;
  // Not an installed machine.
  EXPECT_EQ(test_RunHost("sheet --root " + root() + "-none --host app", root() + "-out.txt"), 2);
  EXPECT_NE(test_ReadHostFile(root() + "-out.txt").find("was not made by prnhost install"), std::string::npos);
  std::error_code ignored;
  std::filesystem::remove(root() + "-out.txt", ignored);
}

}  // namespace
