// The job information of pages that drew nothing: a blank application page
// is an EMPTY item and no physical page, whether its side goes out at once,
// after its colour is known or from the page store.
#include <string>
#include <vector>

#include "wholejob.h"

namespace {

using WholeJobInfoTest = WholeJobTest;

}  // namespace

TEST_F(WholeJobInfoTest, BlankPagesAreEmptyItems) {
  const std::string& machine = this->machine();
  const struct {
    const char* name;
    const char* settings;
    std::vector<std::string> modes;  // of the items, in the order the pages went out
    size_t banner;                   // the item and page of the banner page
  } kCases[] = {
      // The printer's defaults put a banner page before the document's:
      // an EMPTY item too, and no physical page.
      {"monochrome job, sides sent at once", "270=1", {"EMPTY", "MONOCHROME", "EMPTY"}, 0},
      {"automatic colour, sides held for their colour", "270=0", {"EMPTY", "COLOR", "EMPTY"}, 0},
      {"reversed collation, sides replayed from the store", "270=1 1312=1", {"EMPTY", "MONOCHROME", "EMPTY"}, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string script = wj_Begin(c.settings) + "startpage\nfill rect 100 100 600 600 red\nsendpage\n" +
                               "startpage\nsendpage\n" + wj_End();
    WjJob job;
    wj_Print(machine, script, &job);
    if (HasFatalFailure()) return;
    const WjParts parts = wj_Split(job.bytes);
    // Both sides still go to the printer, with the banner page.
    ASSERT_EQ(parts.pages.size(), 3u);
    EXPECT_TRUE(wj_IsBannerPage(parts.pages[c.banner])) << parts.pages[c.banner];
    EXPECT_EQ(wj_JobInfoValue(parts.trailer, "PHYSICALPAGES"), "1") << parts.trailer;
    EXPECT_EQ(wj_JobInfoValue(parts.trailer, "LOGICALPAGES"), "2") << parts.trailer;
    const std::vector<std::string> items = wj_PageItems(parts.trailer);
    ASSERT_EQ(items.size(), c.modes.size()) << parts.trailer;
    EXPECT_EQ(items[c.banner], kWjBannerItem) << parts.trailer;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_NE(items[i].find(":MODE[" + c.modes[i] + "]:"), std::string::npos) << items[i];
      // An empty page names no colours.
      if (c.modes[i] == "EMPTY") {
        EXPECT_EQ(items[i].find("COLORS["), std::string::npos) << items[i];
      }
    }
  }
}
