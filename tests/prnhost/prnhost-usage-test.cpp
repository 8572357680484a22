// The print host's command line as a person meets it: each wrong command
// line says what is wrong with it (a value missing, a script too many or
// too few), exits 2 and touches nothing; a picture folder that cannot be
// made is said before the sheet opens.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host-print.h"
#include "machine-fixture.h"

namespace {

namespace fs = std::filesystem;
using PrnhostUsageTest = MachineTest;

TEST_F(PrnhostUsageTest, WrongCommandLinesSayWhatIsWrong) {
  const std::string machine = rootPath("machine");
  const std::string fresh = rootPath("fresh");
  const struct {
    std::string arguments;
    std::string said;
  } cases[] = {
      {"install --root", "prnhost: \"--root\" needs a value\nusage: prnhost"},
      {"install --root " + fresh + " --models", "prnhost: \"--models\" needs a value"},
      {"install --root " + fresh + " extra.txt", "prnhost: install takes no SCRIPT (\"extra.txt\")"},
      {"print --root " + machine, "prnhost: print needs a SCRIPT"},
      {"print --root " + machine + " a.txt b.txt", "prnhost: print takes one SCRIPT, not \"b.txt\" too"},
      {"print --root " + machine + " --direct --driver", "prnhost: \"--driver\" needs a value"},
      {"sheet --root " + machine + " --host", "prnhost: \"--host\" needs a value"},
      {"sheet --root " + machine + " --host app steps.txt",
       "prnhost: sheet takes no SCRIPT (\"steps.txt\"): its step file is given with --script FILE"},
      {"sheet --root " + machine + " --host app --bogus", "prnhost: cannot use \"--bogus\": it is no option of sheet"},
      {"fieldmap --root " + machine + " x.txt", "prnhost: fieldmap takes no SCRIPT (\"x.txt\")"},
  };
  const std::string out = rootPath("out.txt");
  for (const auto& c : cases) {
    EXPECT_EQ(test_RunHost(c.arguments, out), 2) << c.arguments;
    EXPECT_NE(test_ReadHostFile(out).find(c.said), std::string::npos) << c.arguments << "\n" << test_ReadHostFile(out);
  }
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_FALSE(fs::exists(machine));
}

// pvgen, which the build runs before rescomp: a wrong command line exits 2
// with what is wrong, a folder it cannot write exits 1 naming the file,
// and a run that fails leaves no previews.rc for the build to take.
TEST_F(PrnhostUsageTest, PreviewPicturesCommandLines) {
  const std::string file = rootPath("file.txt");
  ASSERT_TRUE(test_WriteHostFile(file, "a file"));
  const struct {
    std::string arguments;
    int code;
    std::string said;
  } cases[] = {
      {"--skip", 2, "pvgen: --skip needs a bitmap id\nusage: pvgen"},
      {"--skip 373", 2, "pvgen: no OUTDIR to write into\nusage: pvgen"},
      {file, 1, "pvgen: cannot write " + file + "/bitmap-"},
  };
  const std::string out = rootPath("out.txt");
  for (const auto& c : cases) {
    const int status = std::system((test_ProgramFolder() + "/pvgen " + c.arguments + " > " + out + " 2>&1").c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code) << c.arguments;
    EXPECT_NE(test_ReadHostFile(out).find(c.said), std::string::npos) << c.arguments << "\n" << test_ReadHostFile(out);
  }
  EXPECT_EQ(test_ReadHostFile(file), "a file");
  // A whole run writes its source last.
  const std::string dir = rootPath("previews");
  ASSERT_TRUE(fs::create_directories(dir));
  ASSERT_EQ(std::system((test_ProgramFolder() + "/pvgen " + dir + " > " + out + " 2>&1").c_str()), 0);
  EXPECT_NE(test_ReadHostFile(dir + "/previews.rc").find("BITMAP 373 \"bitmap-373.bmp\"\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir + "/previews.rc.tmp"));
}

TEST_F(PrnhostUsageTest, APictureFolderThatCannotBeMadeIsSaidBeforeTheSheetOpens) {
  const std::string machine = rootPath("machine");
  ASSERT_EQ(test_InstallDriver(machine), 0);
  ASSERT_TRUE(test_WriteHostFile(rootPath("file.txt"), "a file"));
  const std::string out = rootPath("out.txt");
  for (const std::string& folder : {rootPath("file.txt"), rootPath("file.txt/below")}) {
    EXPECT_EQ(test_RunHost("sheet --root " + machine + " --host app --png " + folder, out), 1) << folder;
    const std::string said = test_ReadHostFile(out);
    EXPECT_EQ(said.rfind("prnhost: cannot make the picture folder " + folder + ": ", 0), 0u) << said;
    EXPECT_EQ(said.find("host: the "), std::string::npos) << said;
  }
  EXPECT_EQ(test_ReadHostFile(rootPath("file.txt")), "a file");
  // A folder that can be made is.
  EXPECT_EQ(test_RunHost("sheet --root " + machine + " --host app --png " + rootPath("new/pictures"), out), 0)
      << test_ReadHostFile(out);
  EXPECT_TRUE(fs::is_directory(rootPath("new/pictures")));
}

}  // namespace
