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
      // A misspelt option names what the command takes.
      {"print --root " + machine + " --drect doc.txt",
       "prnhost: cannot use \"--drect\": it is no option of print (print takes --root, --direct or --driver)\n"},
      {"fieldmap --rot " + machine, "prnhost: cannot use \"--rot\": it is no option of fieldmap (fieldmap takes --root)\n"},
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

// The project's scripts as a person first meets them: --help says what
// each does, a misspelt option or an argument too many exits 2 with what
// is wrong, and run-main.sh refuses a machine root that install would
// refuse before it builds anything. None of these rows builds or installs.
TEST_F(PrnhostUsageTest, ScriptsAnswerHelpAndRefuseWrongCommandLines) {
  const std::string scripts = test_ProgramFolder() + "/../../../scripts";
  const std::string file = rootPath("file.txt");
  const std::string full = rootPath("full");
  ASSERT_TRUE(test_WriteHostFile(file, "a file"));
  ASSERT_TRUE(fs::create_directories(full));
  ASSERT_TRUE(test_WriteHostFile(full + "/mine.txt", "someone's"));
  std::error_code ec;
  fs::create_directory_symlink(full, rootPath("link"), ec);
  ASSERT_FALSE(ec) << ec.message();
  const struct {
    std::string arguments;
    int code;
    std::string said;  // at the start of the output
  } cases[] = {
      {"setup.sh --help", 0, "usage: bash scripts/setup.sh\ninstalls the Debian packages"},
      {"setup.sh --hepl", 2, "setup.sh: unknown option \"--hepl\"\nusage: bash scripts/setup.sh\n"},
      {"setup.sh now", 2, "setup.sh: takes no arguments, not \"now\""},
      {"run-main.sh --help", 0, "usage: bash scripts/run-main.sh [DIR]\n"},
      {"run-main.sh -x", 2, "run-main.sh: unknown option \"-x\""},
      {"run-main.sh a b", 2, "run-main.sh: one argument, not \"b\" too"},
      {"run-main.sh " + file, 2, "run-main.sh: " + file + " exists and is not a folder\n"},
      {"run-main.sh " + full, 2, "run-main.sh: " + full + " is not empty and is no machine root made by prnhost install"},
      {"run-main.sh " + rootPath("link"), 2, "run-main.sh: " + rootPath("link") + " is a link (a link is not followed)\n"},
      {"run-tests.sh --help", 0, "usage: bash scripts/run-tests.sh\n"},
      {"run-tests.sh --ci", 2, "run-tests.sh: unknown option \"--ci\""},
      {"run-tests.sh all", 2, "run-tests.sh: takes no arguments, not \"all\""},
      {"bench-smoke.sh --help", 0, "usage: bash scripts/bench-smoke.sh [JOBS]\n"},
      {"bench-smoke.sh five", 2, "bench-smoke.sh: JOBS is a number of jobs, not \"five\""},
      {"bench-smoke.sh 2 3", 2, "bench-smoke.sh: one argument, not \"3\" too"},
  };
  const std::string out = rootPath("out.txt");
  for (const auto& c : cases) {
    const int status = std::system(("bash " + scripts + "/" + c.arguments + " > " + out + " 2>&1").c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code) << c.arguments;
    const std::string said = test_ReadHostFile(out);
    EXPECT_EQ(said.rfind(c.said, 0), 0u) << c.arguments << "\n" << said;
  }
  EXPECT_EQ(test_ReadHostFile(file), "a file");
  EXPECT_EQ(test_ReadHostFile(full + "/mine.txt"), "someone's");
}

// A script or step file that cannot be read says why; a misspelt line
// names its file and line. Each exits 2 before anything is played.
TEST_F(PrnhostUsageTest, ScriptsThatCannotBeReadOrAreMisspeltSayWhereAndWhy) {
  const std::string machine = rootPath("machine");
  const std::string missing = rootPath("missing.txt");
  const std::string folder = rootPath("folder");
  const std::string doc = rootPath("doc.txt");
  const std::string steps = rootPath("steps.txt");
  ASSERT_TRUE(fs::create_directories(folder));
  ASSERT_TRUE(test_WriteHostFile(doc, "enable\nstartdoc X\nstartpgae\nsendpage\nenddoc\ndisable\n"));
  ASSERT_TRUE(test_WriteHostFile(steps, "tab 1\nclik 1000\nok\n"));
  const struct {
    std::string arguments;
    std::string said;
  } cases[] = {
      {"print --root " + machine + " " + missing, "prnhost: cannot read the script " + missing + ": no such file\n"},
      {"print --root " + machine + " " + folder, "prnhost: cannot read the script " + folder + ": it is a folder\n"},
      {"print --root " + machine + " " + doc, doc + ":3: unknown verb \"startpgae\"\n"},
      {"sheet --root " + machine + " --host app --script " + missing,
       "prnhost: cannot read the script " + missing + ": no such file\n"},
      {"sheet --root " + machine + " --host app --script " + folder,
       "prnhost: cannot read the script " + folder + ": it is a folder\n"},
      {"sheet --root " + machine + " --host app --script " + steps, steps + ":2: unknown step \"clik\"\n"},
  };
  const std::string out = rootPath("out.txt");
  for (const auto& c : cases) {
    EXPECT_EQ(test_RunHost(c.arguments, out), 2) << c.arguments;
    const std::string said = test_ReadHostFile(out);
    EXPECT_EQ(said.rfind(c.said, 0), 0u) << c.arguments << "\n" << said;
  }
  EXPECT_FALSE(fs::exists(machine));
}

// What the main job prints, for someone who has not read the code: one
// line for the model's files no part of the build makes, where the job's
// devmode comes from, each setting line's value with the one before it,
// the pages of the job against the script's, and where the job file, the
// back end's log and the trace logs are.
TEST_F(PrnhostUsageTest, TheSampleDocumentsSummarySaysWhatWasPrinted) {
  const std::string machine = rootPath("machine");
  const std::string out = rootPath("out.txt");
  ASSERT_EQ(test_RunHost("install --trace --root " + machine, out), 0) << test_ReadHostFile(out);
  const std::string installed = test_ReadHostFile(out);
  EXPECT_NE(installed.find("\nnot installed, as no part of this build makes them: absent.rsb, lib5.dat, "), std::string::npos)
      << installed;
  EXPECT_EQ(installed.find("not in this build"), std::string::npos) << installed;
  const std::string document = test_ProgramFolder() + "/../../../tools/prnhost/scripts/document.txt";
  ASSERT_EQ(test_RunHost("print --root " + machine + " " + document, out), 0) << test_ReadHostFile(out);
  const std::string printed = test_ReadHostFile(out);
  const std::string job = machine + "/out/job-1.prn";
  // The job file's pages counted here, as the back end starts them.
  const std::string bytes = test_ReadHostFile(job);
  int pages = 0;
  for (size_t at = bytes.find("HBP BEGIN"); at != std::string::npos; at = bytes.find("HBP BEGIN", at + 1))
    if (at == 0 || bytes[at - 1] == '\n') ++pages;
  ASSERT_EQ(pages, 3) << "the banner page and the document's two";
  for (const std::string& line : {
           std::string("job devmode: the printer's default devmode (220 bytes, and 1348 bytes of the driver's own "
                       "settings)\n"),
           // The configuration file enforces grey, so the printer's default holds 1 already.
           std::string("\nsetting 270 = 1 (was 1)\n"),
           "\ntrace logs: " + machine + "/c/DEBUG_LOG/WIN2000 (DDI_UM_TRACE_LOG.txt the graphics module's calls, ",
           std::string("\njob 1: 3 pages for the script's 2 (the job's settings add pages, such as a banner page"),
           "\njob file: " + job + "\n",
           "\nback end's call log: " + machine + "/out/job-1.log\n",
       }) {
    EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
  }
  EXPECT_TRUE(fs::exists(machine + "/out/job-1.log"));
  // Without the banner page the job holds the script's pages alone; without
  // the trace switch there are no trace logs to name.
  ASSERT_EQ(test_RunHost("install --root " + machine, out), 0) << test_ReadHostFile(out);
  ASSERT_TRUE(test_WriteHostFile(rootPath("one.txt"), "setting 332=0\nenable\nstartdoc One\nstartpage\n"
                                                      "fill rect 100 100 200 200 red\nsendpage\nenddoc\ndisable\n"));
  ASSERT_EQ(test_RunHost("print --root " + machine + " " + rootPath("one.txt"), out), 0) << test_ReadHostFile(out);
  const std::string one = test_ReadHostFile(out);
  EXPECT_NE(one.find("\nsetting 332 = 0 (was "), std::string::npos) << one;
  EXPECT_NE(one.find("\njob 1: 1 page\njob file: "), std::string::npos) << one;
  EXPECT_EQ(one.find("trace logs: "), std::string::npos) << one;
  // Bytes that cannot be kept fail the run, and say why: no job file is
  // named, and the job is not said to be deleted.
  fs::remove_all(machine + "/out");
  ASSERT_TRUE(test_WriteHostFile(machine + "/out", "a file"));
  EXPECT_EQ(test_RunHost("print --root " + machine + " " + rootPath("one.txt"), out), 1);
  const std::string kept = test_ReadHostFile(out);
  EXPECT_NE(kept.find("prnhost: cannot keep job 2's bytes as " + machine + "/out/job-2.prn: " + machine +
                      "/out is not a folder\n"),
            std::string::npos)
      << kept;
  EXPECT_EQ(kept.find("job file: "), std::string::npos) << kept;
  EXPECT_EQ(kept.find("deleted"), std::string::npos) << kept;
}

}  // namespace
