// The paper of the page: a job that never tells the paper of its pages
// (escape 0x5010) prints as one that does, and escape 0x5004 moves the
// page by exactly its offset.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "wholejob.h"

namespace {

using WholeJobPaperTest = WholeJobTest;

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

// The six numbers of an "m=a,b,c,d,e,f" field.
std::vector<double> local_Matrix(const std::string& line) {
  std::vector<double> m(6, NAN);
  std::sscanf(wj_Field(line, "m").c_str(), "%lf,%lf,%lf,%lf,%lf,%lf", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]);
  return m;
}

// A 32-bit little-endian value as escape input.
std::string local_Hex32(int32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF,
                (value >> 24) & 0xFF);
  return text;
}

}  // namespace

TEST_F(WholeJobPaperTest, DuplexStoringKeepsItsPassesWithoutTheTrayInfo) {
  const std::string& machine = this->machine();
  wj_Install(machine, "wholejob-models/duplexstore");
  if (HasFatalFailure()) return;
  WjJob told, untold;
  wj_Print(machine, local_DuplexScript(true), &told);
  if (HasFatalFailure()) return;
  wj_Print(machine, local_DuplexScript(false), &untold);
  if (HasFatalFailure()) return;
  for (const WjJob* job : {&told, &untold}) {
    const WjParts parts = wj_Split(job->bytes);
    // The backs in the first pass, the fronts in the second, each pass
    // after the banner sheet of the printer's defaults ("-", nothing drawn);
    // the header carries the patched start of the second side.
    EXPECT_EQ(local_Order(parts), (std::vector<std::string>{"-", "200", "400", "600", "-", "100", "300", "500"}));
    ASSERT_EQ(parts.pages.size(), 8u);
    EXPECT_TRUE(wj_IsBannerPage(parts.pages[0])) << parts.pages[0];
    EXPECT_TRUE(wj_IsBannerPage(parts.pages[4])) << parts.pages[4];
    const std::vector<std::string> marker = wj_Tails(parts.header, "@PJL SET KLOSIDE2START=");
    ASSERT_EQ(marker.size(), 1u) << parts.header;
    EXPECT_NE(marker[0], "65535");
    for (size_t i = 0; i < parts.pages.size(); ++i)
      EXPECT_EQ(wj_Field(wj_Lines(parts.pages[i])[0], "paper"), "1") << i;
  }
  EXPECT_TRUE(untold.bytes == told.bytes) << "the jobs differ";
}

TEST_F(WholeJobPaperTest, DrawOffsetMovesThePageByTheOffset) {
  const std::string& machine = this->machine();
  const struct {
    int x, y;
  } kOffsets[] = {{100, 50}, {-30, 0}};
  for (const char* orientation : {"1", "2"}) {
    SCOPED_TRACE(std::string("orientation ") + orientation);
    // The page's own transform, then each offset with a drawing.
    std::string script = wj_Begin("270=1", std::string("orientation=") + orientation) + "startpage\n" +
                         "fill rect 100 100 600 600 black\n";
    for (const auto& offset : kOffsets) {
      script += "escape 0x5004 " + local_Hex32(offset.x) + local_Hex32(offset.y) + " out=0\n" +
                "fill rect 100 100 600 600 black\n";
    }
    script += std::string("sendpage\n") + wj_End();
    WjJob job;
    wj_Print(machine, script, &job);
    if (HasFatalFailure()) return;
    const WjParts parts = wj_Split(job.bytes);
    // The banner page of the printer's defaults, then the document's page.
    ASSERT_EQ(parts.pages.size(), 2u);
    EXPECT_TRUE(wj_IsBannerPage(parts.pages[0])) << parts.pages[0];
    const std::vector<std::string> axes = wj_Tails(parts.pages[1], "HBP HB_SetAxis ");
    ASSERT_EQ(axes.size(), 1 + std::size(kOffsets)) << parts.pages[1];
    const std::vector<double> page = local_Matrix(axes[0]);
    // Portrait keeps the axes, landscape turns them a quarter.
    if (std::string(orientation) == "1") {
      EXPECT_EQ(std::vector<double>(page.begin(), page.begin() + 4), (std::vector<double>{1, 0, 0, 1}));
    } else {
      EXPECT_EQ(std::vector<double>(page.begin(), page.begin() + 4), (std::vector<double>{0, -1, 1, 0}));
    }
    for (size_t i = 0; i < std::size(kOffsets); ++i) {
      const std::vector<double> moved = local_Matrix(axes[i + 1]);
      const double x = kOffsets[i].x, y = kOffsets[i].y;
      // The offset in the page's pixels, carried through the page's axes.
      const double want[6] = {page[0], page[1], page[2], page[3], page[4] + x * page[0] + y * page[2],
                              page[5] + x * page[1] + y * page[3]};
      for (int k = 0; k < 6; ++k) EXPECT_NEAR(moved[k], want[k], 0.01) << axes[i + 1] << " element " << k;
    }
  }
}
