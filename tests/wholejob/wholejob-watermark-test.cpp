// The watermark drawn with a drawing mode: every solid fill and pen of the
// overlay becomes a screen of the watermark colour whose background is
// transparent, whatever pattern background came before it.
#include <string>
#include <vector>

#include "wholejob.h"

namespace {

using WholeJobWatermarkTest = WholeJobTest;

// A job with a watermark ("Mark", drawing mode 1) in red (COLORREF 0xFF).
const char kSettings[] = "270=2 297=\"Mark\" 299=\"Mark\" 1287=1 301=255";
const char kOn[] = "escape 0x5003 01000000 out=0\n";
const char kOff[] = "escape 0x5003 00000000 out=0\n";

}  // namespace

TEST_F(WholeJobWatermarkTest, ScreensHaveATransparentBackground) {
  const std::string& machine = this->machine();
  // The overlay's fill is the job's first drawing; then, after an opaque
  // hatch of the page, a fill and a pen of the overlay again.
  std::string script = wj_Begin(kSettings) + "startpage\n" + "escape 0x5004 0000000000000000 out=0\n" + kOn +
                       "fill rect 100 100 600 600 blue\n" + kOff +
                       "fill triangle 200 700 900 700 550 1300 4 green\n" + kOn +
                       "fill rect 100 100 600 600 blue\n" + "stroke dashed 100 2000 1300 2000 blue\n" + kOff +
                       "sendpage\n" + wj_End();
  WjJob job;
  wj_Print(machine, script, &job);
  if (HasFatalFailure()) return;
  const WjParts parts = wj_Split(job.bytes);
  // The banner page of the printer's defaults, then the document's page.
  ASSERT_EQ(parts.pages.size(), 2u) << job.bytes;
  EXPECT_TRUE(wj_IsBannerPage(parts.pages[0])) << parts.pages[0];
  const std::string& page = parts.pages[1];
  const std::vector<std::string> screens = wj_Tails(page, "HBP HB_SetMaskPattern ");
  ASSERT_EQ(screens.size(), 3u) << page;
  const char* kTargets[] = {"2", "2", "1"};
  for (size_t i = 0; i < screens.size(); ++i) {
    EXPECT_EQ(wj_Field(screens[i], "target"), kTargets[i]) << screens[i];
    EXPECT_EQ(wj_Field(screens[i], "fg"), "4:255,0,0") << screens[i];
    EXPECT_EQ(wj_Field(screens[i], "bgmode"), "2") << screens[i];
    EXPECT_EQ(wj_Field(screens[i], "width") + "x" + wj_Field(screens[i], "height"), "8x8") << screens[i];
  }
  // The hatch between them keeps its own opaque white background.
  const std::vector<std::string> hatches = wj_Tails(page, "HBP HB_SetHatchPattern ");
  ASSERT_EQ(hatches.size(), 1u);
  EXPECT_EQ(wj_Field(hatches[0], "bg"), "4:255,255,255");
  EXPECT_EQ(wj_Field(hatches[0], "bgmode"), "1");
  // Each screen is followed by the overlay's own drawing.
  EXPECT_EQ(wj_Tails(page, "HBP HB_DrawRectangle ").size(), 2u);
}
