// Many copies, collated by the driver and not, as a person prints them:
// the driver-collated job is the uncollated job's sheet sides once per
// copy (each copy on sheets of its own, its banner sheet a front), and the
// job-information lines count the copies as the devmode asked them.
#include <string>
#include <vector>

#include "host-print.h"
#include "machine-fixture.h"

namespace {

using PrnhostCopiesTest = MachineTest;

// The script: copies, collation (DDMID 18) and pages, each page marked by
// the width of its rectangle.
std::string local_Script(int copies, int collate, int pages) {
  std::string script = "devmode copies=" + std::to_string(copies) + "\nsetting 18=" + std::to_string(collate) +
                       "\nenable\nstartdoc Copies\n";
  for (int page = 1; page <= pages; ++page)
    script += "startpage\nfill rect 100 100 " + std::to_string(200 + page) + " 500 red\nsendpage\n";
  return script + "enddoc\ndisable\n";
}

// Each sheet side of a job: its tray and side (from "HBP BEGIN") and the
// page drawn on it ("-" for an empty side).
std::vector<std::string> local_Sides(const std::string& job) {
  std::vector<std::string> sides;
  for (size_t at = job.find("HBP BEGIN "); at != std::string::npos; at = job.find("HBP BEGIN ", at + 1)) {
    const size_t end = job.find("HBP END\n", at);
    const std::string side = job.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t tray = side.find(" tray=");
    const size_t duplex = side.find(" duplex=");
    const size_t x2 = side.find(" x2=");
    std::string text = side.substr(tray + 1, side.find(' ', tray + 1) - tray - 1) + " " +
                       side.substr(duplex + 1, side.find(' ', duplex + 1) - duplex - 1) + " " +
                       (x2 == std::string::npos ? "-" : side.substr(x2 + 4, side.find(' ', x2 + 4) - x2 - 4));
    sides.push_back(text);
  }
  return sides;
}

std::string local_Line(const std::string& job, const std::string& key) {
  const std::string head = "@PJL COMMENT VTJOBINFO " + key + "=";
  const size_t at = job.find(head);
  return at == std::string::npos ? "" : job.substr(at + head.size(), job.find('\n', at) - at - head.size());
}

TEST_F(PrnhostCopiesTest, DriverCollatedCopiesRepeatTheSidesOfOneCopy) {
  const std::string machine = rootPath("m");
  ASSERT_EQ(test_InstallDriver(machine), 0);
  constexpr int kCopies = 3;
  for (int pages : {1, 2, 3, 4}) {
    SCOPED_TRACE(std::to_string(pages) + " pages");
    std::string jobs[2];
    for (int collate = 0; collate <= 1; ++collate) {
      const std::string script = rootPath("copies.txt");
      ASSERT_TRUE(test_WriteHostFile(script, local_Script(kCopies, collate, pages)));
      std::error_code ec;
      std::filesystem::remove_all(machine + "/out", ec);
      ASSERT_EQ(test_RunHost("print --root " + machine + " " + script, machine + "/print.txt"), 0)
          << test_ReadHostFile(machine + "/print.txt");
      const auto files = test_HostJobFiles(machine, ".prn");
      ASSERT_EQ(files.size(), 1u);
      jobs[collate] = test_ReadHostFile(files[0].string());
    }
    // The printer makes the uncollated copies: one set of sides, the
    // banner sheet first; the driver makes the collated ones.
    const std::vector<std::string> one = local_Sides(jobs[0]);
    ASSERT_EQ(one.size(), static_cast<size_t>(pages) + 1) << jobs[0];
    EXPECT_EQ(one[0], "tray=1 duplex=1 -");
    std::vector<std::string> expected;
    for (int copy = 0; copy < kCopies; ++copy) expected.insert(expected.end(), one.begin(), one.end());
    EXPECT_EQ(local_Sides(jobs[1]), expected) << jobs[1];
    EXPECT_EQ(local_Line(jobs[0], "PAGECOPIES"), std::to_string(kCopies));
    EXPECT_EQ(local_Line(jobs[0], "JOBCOPIES"), "1");
    EXPECT_EQ(local_Line(jobs[1], "PAGECOPIES"), "1");
    EXPECT_EQ(local_Line(jobs[1], "JOBCOPIES"), "1");
    EXPECT_EQ(local_Line(jobs[0], "PHYSICALPAGES"), std::to_string(pages));
    EXPECT_EQ(local_Line(jobs[1], "PHYSICALPAGES"), std::to_string(pages * kCopies));
    for (const std::string& job : jobs) {
      EXPECT_EQ(local_Line(job, "LOGICALPAGES"), std::to_string(pages));
      EXPECT_EQ(job.substr(job.size() - 9), "@PJL EOJ\n");
    }
  }
}

}  // namespace
