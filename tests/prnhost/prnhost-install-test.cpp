// prnhost install empties only a folder it made itself; the commands name
// the root, driver or model that is not as it should be; every tool answers
// --help with its usage.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host-print.h"
#include "machine-fixture.h"

namespace {

using PrnhostInstallTest = MachineTest;
namespace fs = std::filesystem;

// Runs a tool of the program folder; its exit code, -1 when it did not exit.
int local_RunTool(const std::string& command, const std::string& output) {
  const int status = std::system((test_ProgramFolder() + "/" + command + " > " + output + " 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PrnhostInstallTest, AFolderOfSomeoneElseIsNeverEmptied) {
  const std::string mine = rootPath("documents");
  ASSERT_TRUE(test_WriteHostFile(mine + "/letter.txt", "my letter"));
  const std::string out = rootPath("out.txt");
  EXPECT_EQ(test_RunHost("install --root " + mine, out), 2);
  EXPECT_NE(test_ReadHostFile(out).find("is not empty and is no machine root made by prnhost install"),
            std::string::npos);
  // No option is a way around it.
  for (const char* extra : {" --trace", " --force"}) EXPECT_EQ(test_RunHost("install --root " + mine + extra, out), 2);
  EXPECT_EQ(test_ReadHostFile(mine + "/letter.txt"), "my letter");
  EXPECT_FALSE(fs::exists(mine + "/c"));

  // A plain file and a link to the folder are refused too.
  ASSERT_TRUE(test_WriteHostFile(rootPath("file"), "x"));
  EXPECT_EQ(test_RunHost("install --root " + rootPath("file"), out), 2);
  EXPECT_EQ(test_ReadHostFile(rootPath("file")), "x");
  ASSERT_EQ(symlink(mine.c_str(), rootPath("link").c_str()), 0);
  EXPECT_EQ(test_RunHost("install --root " + rootPath("link"), out), 2);
  EXPECT_EQ(test_ReadHostFile(mine + "/letter.txt"), "my letter");
}

TEST_F(PrnhostInstallTest, ANewAnEmptyAndItsOwnFolderAreInstalled) {
  const std::string fresh = rootPath("fresh/machine");
  ASSERT_EQ(test_RunHost("install --root " + fresh), 0);
  EXPECT_TRUE(fs::exists(fresh + "/c/drv/gfxcore.dll"));
  EXPECT_TRUE(fs::is_regular_file(fresh + "/.prnhost-machine"));

  const std::string empty = rootPath("empty");
  ASSERT_TRUE(fs::create_directories(empty));
  EXPECT_EQ(test_RunHost("install --root " + empty), 0);
  EXPECT_TRUE(fs::exists(empty + "/c/drv/ORIMC5.DDD"));

  // Its own root is emptied and made again; a link inside is removed, not followed.
  const std::string outside = rootPath("outside");
  ASSERT_TRUE(test_WriteHostFile(outside + "/keep.txt", "kept"));
  ASSERT_TRUE(test_WriteHostFile(fresh + "/stray.txt", "stray"));
  ASSERT_EQ(symlink(outside.c_str(), (fresh + "/to-outside").c_str()), 0);
  EXPECT_EQ(test_RunHost("install --root " + fresh), 0);
  EXPECT_FALSE(fs::exists(fresh + "/stray.txt"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(fresh + "/to-outside")));
  EXPECT_EQ(test_ReadHostFile(outside + "/keep.txt"), "kept");
  EXPECT_TRUE(fs::exists(fresh + "/c/drv/gfxcore.dll"));
}

// A variant folder that cannot be read is refused before anything is
// touched: the machine installed before stays whole and prints.
TEST_F(PrnhostInstallTest, AVariantThatCannotBeReadLeavesTheMachineAsItWas) {
  const std::string machine = rootPath("machine");
  ASSERT_EQ(test_RunHost("install --root " + machine), 0);
  ASSERT_TRUE(test_WriteHostFile(rootPath("not-a-folder"), "x"));
  const std::string out = rootPath("out.txt");
  for (const std::string& variant : {rootPath("missing"), rootPath("not-a-folder")}) {
    EXPECT_EQ(test_RunHost("install --root " + machine + " --models " + variant, out), 2) << variant;
    EXPECT_NE(test_ReadHostFile(out).find("prnhost: cannot read the variant folder " + variant), std::string::npos)
        << test_ReadHostFile(out);
    EXPECT_EQ(test_ReadHostFile(out).find("installed "), std::string::npos) << test_ReadHostFile(out);
    ASSERT_TRUE(test_WriteHostFile(rootPath("doc.txt"), "enable\nstartdoc Doc\nstartpage\nsendpage\nenddoc\ndisable\n"));
    EXPECT_EQ(test_RunHost("print --root " + machine + " " + rootPath("doc.txt"), out), 0) << test_ReadHostFile(out);
  }
  EXPECT_TRUE(fs::exists(machine + "/c/drv/ORIMC5.DDD"));
}

TEST_F(PrnhostInstallTest, MessagesNameWhatIsMissingOrDamaged) {
  const struct {
    const char* what;
    const char* change;  // a file written under the machine root before printing ("" none)
    const char* bytes;   // null: the file is removed
    const char* arguments;
    int exit;
    const char* says;
  } kCases[] = {
      {"a driver not in the folder", "", "", "--direct --driver missing.dll", 1,
       "the driver c:\\drv\\missing.dll is not in the machine root"},
      {"a driver that is no library", "c/drv/gfxcore.dll", "not a library", "", 1,
       "c:\\drv\\gfxcore.dll does not load: it is not a library"},
      {"a damaged model", "c/drv/ORIMC5.DDD", "damaged model bytes", "", 1,
       "the model c:\\drv\\ORIMC5.DDD cannot be read: the file is damaged"},
      {"a missing model", "c/drv/ORIMC5.DDD", nullptr, "", 1,
       "the model c:\\drv\\ORIMC5.DDD cannot be read: the file is missing"},
      {"a driver name with a folder", "", "", "--direct --driver ../x.dll", 2, "must be a file name in the driver folder"},
      {"a damaged field map", "c/drv/fieldmap64.dll", "not a library", "", 1,
       "setting lines skipped: the field map c:\\drv\\fieldmap64.dll could not be loaded: it is not a library"},
  };
  for (const auto& c : kCases) {
    const std::string machine = rootPath("machine");
    ASSERT_EQ(test_RunHost("install --root " + machine), 0);
    if (*c.change && !c.bytes) {
      ASSERT_TRUE(fs::remove(machine + "/" + c.change));
    } else if (*c.change) {
      ASSERT_TRUE(test_WriteHostFile(machine + "/" + c.change, c.bytes));
    }
    ASSERT_TRUE(test_WriteHostFile(rootPath("doc.txt"), "setting 270=1\nenable\nsurface\ndisablesurface\ndisable\n"));
    const std::string out = rootPath("out.txt");
    EXPECT_EQ(test_RunHost("print --root " + machine + " " + c.arguments + " " + rootPath("doc.txt"), out), c.exit)
        << c.what;
    EXPECT_NE(test_ReadHostFile(out).find(c.says), std::string::npos) << c.what << "\n" << test_ReadHostFile(out);
  }
  // A folder prnhost did not make is no machine root to print on.
  ASSERT_TRUE(fs::create_directories(rootPath("plain/c/drv")));
  ASSERT_TRUE(test_WriteHostFile(rootPath("plain/c/drv/gfxcore.dll"), "x"));
  const std::string out = rootPath("out.txt");
  EXPECT_EQ(test_RunHost("print --root " + rootPath("plain") + " " + rootPath("doc.txt"), out), 2);
  EXPECT_NE(test_ReadHostFile(out).find("is no machine root made by prnhost install"), std::string::npos);
  // A folder is no script: it is not played as an empty one.
  const std::string machine = rootPath("machine");
  EXPECT_EQ(test_RunHost("print --root " + machine + " " + rootPath("plain"), out), 2);
  EXPECT_NE(test_ReadHostFile(out).find("prnhost: cannot read the script " + rootPath("plain")), std::string::npos)
      << test_ReadHostFile(out);
  EXPECT_EQ(test_ReadHostFile(out).find("job devmode"), std::string::npos) << test_ReadHostFile(out);
}

TEST_F(PrnhostInstallTest, EveryToolAnswersHelp) {
  const std::string out = rootPath("help.txt");
  for (const char* tool : {"prnhost", "rescomp", "dddc"}) {
    for (const char* option : {"--help", "-h"}) {
      EXPECT_EQ(local_RunTool(std::string(tool) + " " + option, out), 0) << tool << " " << option;
      EXPECT_EQ(test_ReadHostFile(out).rfind("usage: " + std::string(tool), 0), 0u) << test_ReadHostFile(out);
    }
    // Without arguments: the usage, as an error.
    EXPECT_EQ(local_RunTool(tool, out), 2) << tool;
  }
  // The host's help documents its script language from the verb table.
  ASSERT_EQ(local_RunTool("prnhost --help", out), 0);
  const std::string help = test_ReadHostFile(out);
  for (const char* line : {"  fill rect L T R B COLOUR\n", "  escape4210 TOTAL OFFSET LENGTH SEQ\n",
                           "DrvBitBlt, solid brush. L, T, R, B -2147483648..2147483647. Only on a page.\n", "  enddoc abort\n"})
    EXPECT_NE(help.find(line), std::string::npos) << line;
}

TEST_F(PrnhostInstallTest, FieldMapDemoRunsOnAnInstalledRoot) {
  const std::string machine = rootPath("machine");
  const std::string out = rootPath("out.txt");
  EXPECT_EQ(test_RunHost("fieldmap --root " + machine, out), 2);
  EXPECT_FALSE(fs::exists(machine + "/c"));
  ASSERT_EQ(test_RunHost("install --root " + machine), 0);
  EXPECT_EQ(test_RunHost("fieldmap --root " + machine, out), 0);
  EXPECT_NE(test_ReadHostFile(out).find("loaded c:\\drv\\fieldmap64.dll by name"), std::string::npos)
      << test_ReadHostFile(out);
}

}  // namespace
