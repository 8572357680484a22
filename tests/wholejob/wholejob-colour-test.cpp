// The page colour of automatic-colour jobs: every colour the module draws
// (solid fills, pens, text, hatches) decides whether a page is a colour
// page, in its page start and in the job information alike.
#include <string>
#include <vector>

#include "wholejob.h"

namespace {

using WholeJobColourTest = WholeJobTest;

struct ColourPage {
  const char* name;
  const char* drawing;
  bool colourExact;  // with the exact gray test
  bool colourNear;   // with the near-gray test
};

// One page per drawing; only the last two pages hold no plain colour.
const ColourPage kPages[] = {
    {"red fill", "fill rect 100 100 600 600 red", true, true},
    {"red pen", "stroke dashed 100 2000 1300 2000 red", true, true},
    {"red text", "text 200 400 Hi red plain", true, true},
    {"red hatch", "fill triangle 200 700 900 700 550 1300 4 red", true, true},
    {"near gray fill", "fill rect 100 100 600 600 #646860", true, false},
    {"black only",
     "fill rect 100 100 600 600 black\nstroke dashed 100 2000 1300 2000 black\ntext 200 400 Hi black plain", false,
     false},
};

std::string local_Script(const std::string& settings) {
  std::string script = wj_Begin(settings);
  for (const ColourPage& page : kPages) script += std::string("startpage\n") + page.drawing + "\nsendpage\n";
  return script + wj_End();
}

}  // namespace

TEST_F(WholeJobColourTest, EveryDrawnColourMarksItsPage) {
  const std::string& machine = this->machine();
  const struct {
    const char* name;
    const char* settings;
    bool near;
  } kModes[] = {
      {"automatic colour", "270=0 1289=0", false},
      {"near-gray detection", "270=3 1289=1", true},
  };
  for (const auto& mode : kModes) {
    SCOPED_TRACE(mode.name);
    WjJob job;
    wj_Print(machine, local_Script(mode.settings), &job);
    if (HasFatalFailure()) return;
    const WjParts parts = wj_Split(job.bytes);
    const std::vector<std::string> items = wj_PageItems(parts.trailer);
    const std::vector<std::string> backEndStarts = wj_Calls(job.log, "HB_StartPage");
    // The banner page of the printer's defaults first, a page without
    // colour, then one page per drawing.
    ASSERT_EQ(parts.pages.size(), 1 + std::size(kPages)) << job.bytes;
    ASSERT_EQ(items.size(), 1 + std::size(kPages)) << parts.trailer;
    ASSERT_EQ(backEndStarts.size(), 1 + std::size(kPages)) << job.log;
    EXPECT_TRUE(wj_IsBannerPage(parts.pages[0])) << parts.pages[0];
    EXPECT_EQ(wj_Field(wj_Lines(parts.pages[0])[0], "colour"), "1") << parts.pages[0];
    EXPECT_NE(backEndStarts[0].find("B={colour=1 "), std::string::npos) << backEndStarts[0];
    EXPECT_EQ(items[0], kWjBannerItem);
    for (size_t i = 0; i < std::size(kPages); ++i) {
      const ColourPage& page = kPages[i];
      const bool colour = mode.near ? page.colourNear : page.colourExact;
      const std::string begin = wj_Lines(parts.pages[i + 1])[0];
      EXPECT_EQ(wj_Field(begin, "colour"), colour ? "2" : "1") << page.name << ": " << begin;
      EXPECT_NE(backEndStarts[i + 1].find(colour ? "B={colour=2 " : "B={colour=1 "), std::string::npos)
          << page.name << ": " << backEndStarts[i + 1];
      const std::string want = colour ? "MODE[COLOR]:COLORS[" : "MODE[MONOCHROME]:INTRAY[";
      EXPECT_NE(items[i + 1].find(want), std::string::npos) << page.name << ": " << items[i + 1];
    }
    // The red pages send their colour as red to the back end: the page
    // start and the colours agree.
    EXPECT_NE(parts.pages[1].find("HB_SetSolidColor target=2 colour=4:255,0,0"), std::string::npos) << parts.pages[1];
    EXPECT_NE(parts.pages[2].find("HB_SetSolidColor target=1 colour=4:255,0,0"), std::string::npos) << parts.pages[2];
    EXPECT_NE(parts.pages[3].find("HB_SetSolidColor target=2 colour=4:255,0,0"), std::string::npos) << parts.pages[3];
  }
}
