// The print host's documents through printer device contexts, as an
// application prints them: the job file, the back end's call log and the
// log of document events and escapes equal their golden files (written
// again with DRV_UPDATE_GOLDEN=1).
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

#include "host-print.h"
#include "machine-fixture.h"

#include <vector>

namespace {

class HostDocumentTest : public MachineTest, public testing::WithParamInterface<const char*> {};

// The host's numbered call lines that answered 0 or -1 (a result may be
// followed by what it means: "-> 0 (failed)").
std::vector<std::string> local_FailedCalls(const std::string& out) {
  std::vector<std::string> failed;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[first]))) continue;
    const size_t arrow = line.rfind(" -> ");
    if (arrow == std::string::npos) continue;
    const std::string result = line.substr(arrow + 4, line.find(' ', arrow + 4) - (arrow + 4));
    if (result == "0" || result == "-1") failed.push_back(line);
  }
  return failed;
}

TEST_P(HostDocumentTest, JobBackEndAndEventsEqualTheirGoldenFiles) {
  const std::string name = GetParam();
  // An aborted document leaves no bytes in the spooler.
  const bool aborted = name == "document-abort";
  const std::string machine = rootPath("host");
  ASSERT_EQ(test_RunHost("install --root " + machine), 0);
  ASSERT_EQ(test_RunHost("print --root " + machine + " " TEST_HOST_SCRIPTS "/" + name + ".txt", machine + "/out.txt"),
            0)
      << test_ReadHostFile(machine + "/out.txt");
  const std::string out = test_ReadHostFile(machine + "/out.txt");
  // Every call of the document succeeded.
  EXPECT_TRUE(local_FailedCalls(out).empty()) << out;
  const auto jobs = test_HostJobFiles(machine, ".prn");
  ASSERT_EQ(jobs.size(), aborted ? 0u : 1u) << out;
  const auto logs = test_HostJobFiles(machine, ".log");
  ASSERT_EQ(logs.size(), 1u) << out;
  const std::string golden = std::string(TEST_UICORE_DATA) + "/" + name;
  if (!aborted) test_CompareGolden(test_ReadHostFile(jobs[0].string()), golden + ".prn");
  test_CompareGolden(test_ReadHostFile(logs[0].string()), golden + ".log");
  test_CompareGolden(test_ReadHostFile(machine + "/log/docevents.log"), golden + ".events");
  // The installed manual-duplex guide is started for the job, and the host
  // only records the start: nobody would close its guide.
  EXPECT_FALSE(test_ReadHostFile(machine + "/c/drv/duplexaid.exe").empty());
  EXPECT_NE(test_ReadHostFile(machine + "/log/process.log")
                .find("CreateProcessW program=c:\\drv\\duplexaid.exe line=\"c:\\drv\\duplexaid.exe\" /ID:1 "),
            std::string::npos);
  EXPECT_NE(test_ReadHostFile(machine + "/log/process.log").find(" -> recorded\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Scripts, HostDocumentTest, testing::Values("document", "document-reset", "document-abort"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

}  // namespace
