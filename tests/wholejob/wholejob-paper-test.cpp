// The paper of the page: a job that never tells the paper of its pages
// (escape 0x5010) prints as one that does, and escape 0x5004 moves the
// page by exactly its offset.
#include <string>
#include <vector>

#include "wholejob.h"

namespace {

using WholeJobPaperTest = MachineTest;

// Six pages of a long-edge two-sided job, each marked by the left edge of
// its rectangle (100 to 600); with trayInfo each page first tells its paper.
std::string local_DuplexScript(bool trayInfo) {
  std::string script = wj_Begin("270=1 16=2");
  for (int page = 1; page <= 6; ++page) {
    script += "startpage\n";
    if (trayInfo) script += "escape 0x5010 01000000000000000000 out=0\n";
    script += "fill rect " + std::to_string(page * 100) + " 100 1100 500 black\nsendpage\n";
  }
  return script + wj_End();
}

// The pages in the order they went out, by their rectangle's left edge.
std::vector<std::string> local_Order(const WjParts& parts) {
  std::vector<std::string> order;
  for (const std::string& page : parts.pages) {
    const std::vector<std::string> rects = wj_Tails(page, "HBP HB_DrawRectangle ");
    order.push_back(rects.empty() ? "-" : wj_Field(rects[0], "x1"));
  }
  return order;
}

}  // namespace

TEST_F(WholeJobPaperTest, DuplexStoringKeepsItsPassesWithoutTheTrayInfo) {
  const std::string machine = rootPath("host");
  wj_Install(machine, "wholejob-models/duplexstore");
  if (HasFatalFailure()) return;
  WjJob told, untold;
  wj_Print(machine, local_DuplexScript(true), &told);
  if (HasFatalFailure()) return;
  wj_Print(machine, local_DuplexScript(false), &untold);
  if (HasFatalFailure()) return;
  for (const WjJob* job : {&told, &untold}) {
    const WjParts parts = wj_Split(job->bytes);
    // The backs in the first pass, the fronts in the second; the header
    // carries the patched start of the second side.
    EXPECT_EQ(local_Order(parts), (std::vector<std::string>{"200", "400", "600", "100", "300", "500"}));
    const std::vector<std::string> marker = wj_Tails(parts.header, "@PJL SET KLOSIDE2START=");
    ASSERT_EQ(marker.size(), 1u) << parts.header;
    EXPECT_NE(marker[0], "65535");
    for (size_t i = 0; i < parts.pages.size(); ++i)
      EXPECT_EQ(wj_Field(wj_Lines(parts.pages[i])[0], "paper"), "1") << i;
  }
  EXPECT_TRUE(untold.bytes == told.bytes) << "the jobs differ";
}
