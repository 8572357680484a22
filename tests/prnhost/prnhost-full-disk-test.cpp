// A job whose work file cannot grow (the host's file size limited, as a
// full disk stops a write): the driver asks whether to try again, the
// person at the print host presses Enter twice and then cancels, and the
// job ends failed (its page fails, no job file is kept) with its work file
// gone; never a retry without end.
#include <string>

#include "host-print.h"
#include "machine-fixture.h"

namespace {

using PrnhostFullDiskTest = MachineTest;

// Collated copies: every page is stored in the work file before any goes
// to the spooler, so the work file is the first to reach the limit.
std::string local_Script() {
  std::string script = "devmode copies=2\nsetting 18=1\nenable\nstartdoc Full disk\n";
  for (int page = 1; page <= 30; ++page) {
    script += "startpage\nstretch24 64 64 100 100 3000 3000\n";
    for (int line = 1; line <= 20; ++line)
      script += "text 200 " + std::to_string(100 + line * 60) + " \"line " + std::to_string(line) + " of page " +
                std::to_string(page) + " with much text on it\"\n";
    script += "sendpage\n";
  }
  return script + "enddoc\ndisable\n";
}

TEST_F(PrnhostFullDiskTest, TheWorkFileBoxIsCancelledAtItsThirdShowAndTheJobFails) {
  const std::string machine = rootPath("m");
  ASSERT_EQ(test_InstallDriver(machine), 0);
  const std::string script = rootPath("full.txt");
  ASSERT_TRUE(test_WriteHostFile(script, local_Script()));
  const std::string out = rootPath("out.txt");
  // 1,024 blocks of 512 bytes; the limit's signal ignored, so a write past
  // it fails as on a full disk. The time limit only ends a run that would
  // retry for ever.
  const std::string command = "trap '' XFSZ; ulimit -f 1024; DRV_FIXED_TIME='2024-01-02 03:04:05' "
                              "DRV_FIXED_TICKS=1000 exec timeout 120 " +
                              test_ProgramFolder() + "/prnhost print --root " + machine + " " + script + " > " + out +
                              " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  const std::string text = test_ReadHostFile(out);
  EXPECT_EQ(WEXITSTATUS(status), 1) << text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
  // The driver's box about the work file, OK twice (each retries the
  // write), then Cancel (2), which ends the job.
  EXPECT_EQ(test_Count(text, "message box "), 3u) << text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
  EXPECT_EQ(test_Count(text, " (answer 1)\n"), 2u);
  EXPECT_EQ(test_Count(text, " (answer 2)\n"), 1u);
  // The cancelled write aborted the job: its page fails, and the host
  // plays nothing more on the context.
  const size_t endPage = text.rfind("EndPage ");
  ASSERT_NE(endPage, std::string::npos);
  EXPECT_EQ(text.substr(endPage, text.find('\n', endPage) - endPage).find("-> 0 (failed)") != std::string::npos, true)
      << text.substr(endPage, 200);
  EXPECT_NE(text.find("job 1: no job file (the spooler deleted the job)"), std::string::npos);
  // The work file went with the job.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(machine + "/c/temp", ec))
    EXPECT_NE(entry.path().filename().string().rfind("VTP", 0), 0u) << entry.path();
}

}  // namespace
