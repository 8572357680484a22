// Tray selection per side with the banner rules, the duplex check of trays
// and media, and the feed direction of a paper in a tray.
#include "common/session.h"
#include "doc-sides.h"
#include "jobsettings-fixture.h"

namespace {

// Stands in for a tray that has not been chosen yet. No case expects it as a result, so a call
// that reports success without writing its output still fails the comparison.
constexpr SHORT kNone = -99;

class JobSettingsTrayTest : public JobSettingsTest {
 protected:
  // An ASSERT in the base SetUp returns from that function alone, so the failure state has to be
  // tested here before the context is used. Setting 266 and the paper flag get values that do not
  // refuse duplex: in DuplexFromTrayAndMedia, 266 = 1 refuses tray 3, and flag 0 refuses trays 4
  // and 7.
  void SetUp() override {
    JobSettingsTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(useDatabase("JSTRAYS"));
    ASSERT_TRUE(set(266, 0));
    context_->page.outputPaper.flag = 1;
  }
};

}  // namespace

// Runs one table of inputs and results through doc_SelectTray. The call returns the tray and also
// updates three job fields that later sides read, so each case states those fields both before and
// after. For example, a simplex banner job with ordinary tray 1 and banner tray 3 gets tray 3 on
// side 0, then tray 1 on side 1.
TEST_F(JobSettingsTrayTest, SelectionPerSide) {
  struct Case {
    const char* what;
    const char* database;
    long source13, source265, option4360;
    DWORD bannerMode;
    SHORT bannerTray;
    SHORT sides;
    WORD pages;
    DWORD booklet;
    WORD side;
    // Cases for side 0 start with kNone, which proves that the first side stores its own tray;
    // cases for later sides give the tray that side 0 would have left.
    SHORT firstSideTray;  // as a previous side left it
    DWORD separateCover;  // as a previous side left it
    SHORT tray;
    // Banner mode 1 stays set while the banner tray is delivered and becomes 0 once a side takes
    // another tray. In the duplex cases with tray 3 it is still 1 after sides 0 and 1, and 0 after
    // side 2.
    DWORD bannerAfter;
    // Side 0 stores the ordinary tray here even when the banner tray is delivered: 265 = 1 with
    // banner tray 3 returns 3 but stores 1. Later sides leave the field as it was.
    SHORT firstAfter;
    // With banner mode 1, side 0 sets this to 1 for the one-sided tray 2 and leaves it 0 for tray
    // 3. That holds for the booklet too, although its banner tray is not used.
    DWORD coverAfter;
  } cases[] = {
      // Feature bit 4 set: dmDefaultSource decides, 15 passes to 265.
      {"bit 4: dmDefaultSource", "JSBIT4", 2, 3, 1, 0, 0, 1, 1, 0, 0, kNone, 0, 2, 0, 2, 0},
      {"bit 4: not the form source drops banner 1", "JSBIT4", 2, 3, 1, 1, 3, 1, 1, 0, 0, kNone, 0, 2, 0, 2, 0},
      {"bit 4: form source takes 265", "JSBIT4", 15, 3, 1, 0, 0, 1, 1, 0, 0, kNone, 0, 3, 0, 3, 0},
      {"bit 4: banner tray on the first side", "JSBIT4", 15, 3, 1, 1, 2, 1, 1, 0, 0, kNone, 0, 2, 1, 3, 1},
      {"bit 4: tray 7 without 4360", "JSBIT4", 7, 3, 0, 0, 0, 1, 1, 0, 0, kNone, 0, 4, 0, 4, 0},
      // Feature bit 4 clear: 265 decides, 258 passes to dmDefaultSource.
      {"265", "JSTRAYS", 2, 3, 1, 0, 0, 1, 1, 0, 0, kNone, 0, 3, 0, 3, 0},
      {"258 takes dmDefaultSource", "JSTRAYS", 2, 258, 1, 0, 0, 1, 1, 0, 0, kNone, 0, 2, 0, 2, 0},
      {"258 drops banner 1", "JSTRAYS", 2, 258, 1, 1, 3, 1, 1, 0, 0, kNone, 0, 2, 0, 2, 0},
      {"tray 7 without 4360 is tray 4", "JSTRAYS", 2, 7, 0, 0, 0, 2, 1, 0, 1, 7, 0, 4, 0, 7, 0},
      {"tray 7 with 4360", "JSTRAYS", 2, 7, 1, 0, 0, 1, 1, 0, 0, kNone, 0, 7, 0, 7, 0},
      // Banner mode 1 in simplex: only the first side.
      {"simplex banner, side 0", "JSTRAYS", 2, 1, 1, 1, 3, 1, 1, 0, 0, kNone, 0, 3, 1, 1, 0},
      {"simplex banner, side 1", "JSTRAYS", 2, 1, 1, 1, 3, 1, 1, 0, 1, 1, 0, 1, 0, 1, 0},
      // Banner mode 1 in duplex: the banner tray duplexes (tray 3).
      {"duplex banner, side 0", "JSTRAYS", 2, 1, 1, 1, 3, 2, 1, 0, 0, kNone, 0, 3, 1, 1, 0},
      {"duplex banner, side 1", "JSTRAYS", 2, 1, 1, 1, 3, 2, 1, 0, 1, 1, 0, 3, 1, 1, 0},
      {"duplex banner, side 1 with a separate cover", "JSTRAYS", 2, 1, 1, 1, 2, 2, 1, 0, 1, 1, 1, 1, 0, 1, 1},
      {"duplex banner, side 2", "JSTRAYS", 2, 1, 1, 1, 3, 2, 1, 0, 2, 1, 0, 1, 0, 1, 0},
      // A one-sided banner tray makes a separate cover on side 0.
      {"duplex banner from a one-sided tray", "JSTRAYS", 2, 1, 1, 1, 2, 2, 1, 0, 0, kNone, 0, 2, 1, 1, 1},
      // More than one page per sheet: the first side's tray.
      {"4-up, side 1", "JSTRAYS", 2, 3, 1, 0, 0, 1, 4, 0, 1, 5, 0, 5, 0, 5, 0},
      {"4-up, side 0", "JSTRAYS", 2, 3, 1, 0, 0, 1, 4, 0, 0, kNone, 0, 3, 0, 3, 0},
      {"4-up duplex banner, side 1", "JSTRAYS", 2, 3, 1, 1, 3, 2, 4, 0, 1, 5, 0, 3, 1, 5, 0},
      // Booklets: always the first side's tray, never the banner tray.
      {"booklet, side 2", "JSTRAYS", 2, 3, 1, 0, 0, 2, 1, 1, 2, 5, 0, 5, 0, 5, 0},
      {"booklet with banner 1, side 0", "JSTRAYS", 2, 3, 1, 1, 2, 2, 1, 1, 0, kNone, 0, 3, 0, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(useDatabase(c.database));
    ASSERT_TRUE(set(13, c.source13));
    ASSERT_TRUE(set(265, c.source265));
    ASSERT_TRUE(set(4360, c.option4360));
    JobSettings& job = context_->job;
    // All job inputs are written again for each case, because the call changes bannerMode,
    // firstSideTray and separateCover in the shared context and the next case would otherwise
    // inherit those results.
    job.bannerMode = c.bannerMode;
    job.bannerTray = c.bannerTray;
    job.sidesPerSheet = c.sides;
    job.pagesPerSheet = c.pages;
    job.booklet = c.booklet;
    job.firstSideTray = c.firstSideTray;
    job.separateCover = c.separateCover;
    context_->pageState.sideIndex = c.side;
    SHORT tray = kNone;
    ASSERT_EQ(doc_SelectTray(context_, devmode(), &tray), 0);
    EXPECT_EQ(tray, c.tray);
    EXPECT_EQ(job.bannerMode, c.bannerAfter);
    EXPECT_EQ(job.firstSideTray, c.firstAfter);
    EXPECT_EQ(job.separateCover, c.coverAfter);
  }
  SHORT tray = 0;
  EXPECT_EQ(doc_SelectTray(nullptr, devmode(), &tray), -1);
  EXPECT_EQ(doc_SelectTray(context_, nullptr, &tray), -1);
  EXPECT_EQ(doc_SelectTray(context_, devmode(), nullptr), -1);
}

// Unlike the table above, the sides run in sequence without resetting the job, so each side works
// with the state the one before it left.
TEST_F(JobSettingsTrayTest, TrayFourForTraySevenOnEverySide) {
  // A 1-up duplex job on tray 7 of a printer whose option 4360 is 0.
  ASSERT_TRUE(set(265, 7));
  ASSERT_TRUE(set(4360, 0));
  ASSERT_TRUE(set(16, 2));
  JobSettings& job = context_->job;
  job.sidesPerSheet = 2;
  job.pagesPerSheet = 1;
  for (WORD side = 0; side < 4; ++side) {
    context_->pageState.sideIndex = side;
    SHORT tray = 0;
    ASSERT_EQ(doc_SelectTray(context_, devmode(), &tray), 0);
    EXPECT_EQ(tray, 4) << side;
  }
  // Side 0 stores the tray after 7 has been replaced by 4. The table case that starts side 1 with
  // a stored 7 keeps that 7, so this check covers the value side 0 writes itself.
  EXPECT_EQ(job.firstSideTray, 4);
}

TEST_F(JobSettingsTrayTest, NoSideChangeForTraySevenAsFour) {
  // The side check selects the tray again at every side: it must find the
  // tray that the page set-up chose.
  setForm(&context_->logicalForm, 152390, 215521, 3072, 3072, 149318, 212449, paperRecord(9));
  // The logical and physical forms are identical, so no difference between them can affect the
  // result. The last two measures are the size less 3072: 152390 - 3072 = 149318 and 215521 - 3072
  // = 212449.
  setForm(&context_->physicalForm, 152390, 215521, 3072, 3072, 149318, 212449, paperRecord(9));
  ASSERT_TRUE(set(265, 7));
  ASSERT_TRUE(set(4360, 0));
  ASSERT_TRUE(set(16, 2));
  ASSERT_TRUE(set(262, 9));
  // The page set-up has to come first, since it puts tray 4 into page.tray, the value that the
  // side check below is expected to keep.
  ASSERT_EQ(doc_SetupJobPage(context_, devmode(), printerData()), 0);
  EXPECT_EQ(context_->page.tray, 4);
  for (WORD side = 0; side < 4; ++side) {
    context_->pageState.sideIndex = side;
    context_->pageState.cellIndex = 0;
    // Starts as TRUE so that the check has to write FALSE itself to pass.
    BOOL changed = TRUE;
    ASSERT_EQ(doc_CheckSideChange(context_, &changed), 0);
    EXPECT_FALSE(changed) << side;
    EXPECT_EQ(context_->page.tray, 4) << side;
  }
}

// Checks which of paper range, tray, media and output tray can refuse duplex. Range flag 0 refuses
// trays 4 and 7, while tray 3 passes with it. Media 388 matters for tray 4: value 2 refuses and 3
// allows, yet tray 3 still passes with 388 = 2. Unknown trays and media are allowed. Under format
// 511 the one-sided tray, output tray and media cases pass, but flag 0 still refuses.
TEST_F(JobSettingsTrayTest, DuplexFromTrayAndMedia) {
  struct Case {
    const char* what;
    const char* database;
    SHORT tray;
    DWORD flag;
    long media388, media266;
    int result;
  } cases[] = {
      {"tray 7, in range", "JSTRAYS", 7, 1, 1, 0, 1},
      {"tray 7, out of range", "JSTRAYS", 7, 0, 1, 0, 0},
      {"tray 4, out of range", "JSTRAYS", 4, 0, 1, 0, 0},
      {"tray 4, plain media", "JSTRAYS", 4, 1, 1, 0, 1},
      {"tray 4, media for a one-sided tray", "JSTRAYS", 4, 1, 2, 0, 0},
      {"tray 4, media for a duplex tray", "JSTRAYS", 4, 1, 3, 0, 1},
      {"tray 4, unknown media", "JSTRAYS", 4, 1, 9, 0, 1},
      {"one-sided tray", "JSTRAYS", 2, 1, 2, 0, 0},
      {"duplex tray, media 388 not asked", "JSTRAYS", 3, 0, 2, 0, 1},
      {"unknown tray", "JSTRAYS", 99, 1, 1, 0, 1},
      {"no tray", "JSTRAYS", 0, 0, 1, 0, 1},
      {"one-sided output tray", "JSTRAYS", 3, 1, 1, 1, 0},
      {"duplex output tray", "JSTRAYS", 3, 1, 1, 2, 1},
      {"unknown output tray", "JSTRAYS", 3, 1, 1, 5, 1},
      // Before format version 512 only the range flag refuses.
      {"511: one-sided tray", "JS511", 2, 1, 1, 0, 1},
      {"511: output tray", "JS511", 3, 1, 1, 1, 1},
      {"511: tray 4 media", "JS511", 4, 1, 2, 0, 1},
      {"511: tray 7, out of range", "JS511", 7, 0, 1, 0, 0},
      {"511: tray 4, out of range", "JS511", 4, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(useDatabase(c.database));
    ASSERT_TRUE(set(388, c.media388));
    ASSERT_TRUE(set(266, c.media266));
    // A zeroed block with just the flag set shows that the answer needs no paper size or margins.
    PaperBlock paper{};
    paper.flag = c.flag;
    EXPECT_EQ(doc_CanDuplexFrom(context_, &paper, c.tray), c.result);
  }
  // Tray 3 with flag 1 would be allowed, so the null argument is what gives 0. A caller cannot
  // tell that 0 from an ordinary refusal; doc_SelectTray and doc_GetFeedTurned return -1 instead.
  PaperBlock paper{};
  paper.flag = 1;
  EXPECT_EQ(doc_CanDuplexFrom(nullptr, &paper, 3), 0);
  EXPECT_EQ(doc_CanDuplexFrom(context_, nullptr, 3), 0);
}

// The code belongs to the pair of tray and paper: paper 9 has code 0 in tray 4 but 2 in tray 7. An
// unknown tray, a paper the tray lacks and a null session give 0 as well, so 0 does not prove that
// the paper was found.
TEST_F(JobSettingsTrayTest, TrayPaperCodes) {
  DdmSession* session = ddm_OpenSession(trayPrinter_);
  ASSERT_NE(session, nullptr);
  const struct {
    SHORT tray, paper;
    int code;
  } cases[] = {{4, 9, 0},  {4, 1, 1},  {4, 11, 2}, {4, 70, 3}, {7, 9, 2},
               {7, 1, 0},  {4, 262, 0}, {99, 9, 0}, {0, 9, 0}, {4, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(doc_LookupTrayPaperCode(c.tray, session, c.paper), c.code) << c.tray << " " << c.paper;
  }
  EXPECT_EQ(doc_LookupTrayPaperCode(4, nullptr, 1), 0);
  ddm_CloseSession(session);
}

// For tray 4 the paper code decides: 1 is not turned, 2 is turned even with option 438 set, and 0
// and 3 are turned unless 438 is set. Tray 7 follows option 1350 and not its code. Paper 267 uses
// the form's paper 11, code 2, and so is turned with 438 set; code 0 would have given 0 there.
TEST_F(JobSettingsTrayTest, FeedTurned) {
  useTrayPrinter();
  const struct {
    const char* what;
    SHORT tray;
    SHORT paper;
    SHORT formPaper;
    long option438, option1350;
    int turned;
  } cases[] = {
      {"feed 0", 4, 9, 0, 0, 0, 1},
      {"feed 0 with 438", 4, 9, 0, 1, 0, 0},
      {"feed 1", 4, 1, 0, 0, 1, 0},
      {"feed 2", 4, 11, 0, 1, 0, 1},
      {"feed 3", 4, 70, 0, 0, 0, 1},
      {"feed 3 with 438", 4, 70, 0, 1, 0, 0},
      {"paper 267 takes the form's", 4, 267, 11, 1, 0, 1},
      {"paper not in the tray", 4, 262, 0, 0, 0, 1},
      {"other trays: 1350", 7, 9, 0, 0, 1, 1},
      {"other trays: 1350 clear", 7, 9, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(set(438, c.option438));
    ASSERT_TRUE(set(1350, c.option1350));
    context_->page.tray = c.tray;
    context_->page.outputPaper.paperCode = c.paper;
    context_->page.formPaper.paperCode = c.formPaper;
    EXPECT_EQ(doc_GetFeedTurned(context_), c.turned);
  }
  EXPECT_EQ(doc_GetFeedTurned(nullptr), -1);
}

// The printer added here names a data file that is not there, and the lookup for tray 4 then ends
// in -1, distinct from the answers 0 and 1.
TEST_F(JobSettingsTrayTest, FeedTurnedWithoutASession) {
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"Gone", u"Gone Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                                     u"c:\\drv\\MISSING.DDD"));
  HANDLE gone = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Gone"), &gone, &defaults));
  context_->printer = gone;
  context_->page.tray = 4;
  context_->page.outputPaper.paperCode = 9;
  EXPECT_EQ(doc_GetFeedTurned(context_), -1);
  // The fixture's printer goes back into the context before the temporary handle is closed, so
  // that the context does not keep a closed handle. The check above is an EXPECT, so a failure
  // there still reaches these two lines.
  context_->printer = printer_;
  ClosePrinter(gone);
}
