// Sheets the flow puts between the document's pages: the banner sheet, the
// insert sheets and the back cover, each an empty side from its own tray;
// and the watermark overlay, which never starts page handling.
#include <string>
#include <vector>

#include "doc-sides.h"
#include "docflow-inner-fixture.h"

namespace {

using DocFlowSheetsTest = DocFlowInnerTest;

// The device tray code of every page start of the log, in order.
std::vector<int> local_Trays(const std::string& log) {
  std::vector<int> trays;
  for (const std::string& line : docflow_Lines(log, "HB_StartPage")) {
    const size_t at = line.find(" tray=");
    trays.push_back(at == std::string::npos ? -1 : std::stoi(line.substr(at + 6)));
  }
  return trays;
}

// Trays by their device codes in the sample model: the manual feed (the
// job's tray) 4, tray 2 (key 264) 2.
constexpr int kJobTray = 4;
constexpr int kTray2 = 2;
constexpr long kTray2Key = 264;

}  // namespace

TEST_F(DocFlowSheetsTest, BannerSheetComesFirstFromTheBannerTray) {
  open();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(set(332, 2));
  ASSERT_TRUE(set(333, kTray2Key));
  startDoc();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(blankPage());
  ASSERT_TRUE(blankPage());
  ASSERT_TRUE(endDoc());
  EXPECT_EQ(local_Trays(log()), (std::vector<int>{kTray2, kJobTray, kJobTray})) << log();
  EXPECT_EQ(count("HB_ShowPage"), 3u);
}

TEST_F(DocFlowSheetsTest, InsertSheetsFireOnceBeforeTheirSheets) {
  open(u"FILE:", "docflow-models/covers");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(set(406, 1));
  ASSERT_TRUE(set(409, kTray2Key));
  ASSERT_TRUE(set(1834, 2));
  ASSERT_TRUE(set(1835, 3));
  startDoc();
  if (HasFatalFailure()) return;
  for (int page = 0; page < 4; ++page) ASSERT_TRUE(blankPage()) << page;
  ASSERT_TRUE(endDoc());
  EXPECT_EQ(local_Trays(log()), (std::vector<int>{kJobTray, kTray2, kJobTray, kTray2, kJobTray, kJobTray})) << log();
}

TEST_F(DocFlowSheetsTest, BackCoverComesAtTheEndBeforeTheTrailer) {
  open(u"FILE:", "docflow-models/covers");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(set(405, 1));
  ASSERT_TRUE(set(408, kTray2Key));
  startDoc();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(blankPage());
  ASSERT_TRUE(blankPage());
  ASSERT_TRUE(endDoc());
  EXPECT_EQ(local_Trays(log()), (std::vector<int>{kJobTray, kJobTray, kTray2})) << log();
  const auto names = docflow_Entries(log());
  const std::vector<std::string> tail(names.end() - 5, names.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"HB_ShowPage", "HB_EndPage", "HB_SendJobTrailer", "HB_EndJob",
                                            "HB_Finalize"}))
      << log();
}

TEST_F(DocFlowSheetsTest, WatermarkDrawingNeverStartsPageHandling) {
  // Two pages a side: after the first page the side is open without a
  // page body.
  open();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(set(295, 2));
  startDoc();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pdev_StartPage(&surface_));
  // Overlays are refused before the side is set up.
  EXPECT_EQ(doc_SetOverlayDrawing(ctx(), 0, 1), -1);
  ASSERT_EQ(doc_EnsurePageBody(ctx()), 0);
  ASSERT_TRUE(pdev_SendPage(&surface_));
  ASSERT_EQ(ctx()->pageState.pageFlags & DOC_PAGE_BODY_BEGUN, 0u);
  // The job has no watermark: turning it on fails but sets the flag.
  EXPECT_EQ(doc_SetOverlayDrawing(ctx(), 1, 0), -1);
  EXPECT_EQ(ctx()->pageState.watermarkDrawing, 1u);
  EXPECT_EQ(doc_IsUnclippedOverlay(ctx()), 0);
  EXPECT_EQ(doc_EnsurePageBody(ctx()), 0);
  EXPECT_EQ(ctx()->pageState.pageFlags & DOC_PAGE_BODY_BEGUN, 0u);  // no page body
  EXPECT_EQ(doc_SetOverlayDrawing(ctx(), 0, 1), 0);
  EXPECT_EQ(ctx()->pageState.watermarkDrawing, 0u);
  EXPECT_EQ(ctx()->pageState.stampDrawing, 1u);
  EXPECT_EQ(doc_IsUnclippedOverlay(ctx()), 1);  // the stamp ignores the clip
  EXPECT_EQ(doc_SetOverlayDrawing(ctx(), 0, 0), 0);
  ASSERT_TRUE(endDoc());
  EXPECT_EQ(count("HB_StartPage"), 1u) << log();
}

TEST_F(DocFlowSheetsTest, TrayChangeOnADuplexBackClosesTheSheetFirst) {
  struct Case {
    bool change;
    std::vector<std::string> sides;  // duplex side and tray of each page start
  } cases[] = {
      {false, {"duplex=1 tray=4", "duplex=2 tray=4", "duplex=1 tray=4"}},
      {true, {"duplex=1 tray=4", "duplex=1 tray=2", "duplex=2 tray=2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    open();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(set(16, 2));
    startDoc();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(blankPage());
    // The application picks another tray for the back side.
    if (c.change) {
      ASSERT_TRUE(set(13, kTray2Key));
    }
    ASSERT_TRUE(blankPage());
    ASSERT_TRUE(blankPage());
    ASSERT_TRUE(endDoc());
    const auto starts = docflow_Lines(log(), "HB_StartPage");
    ASSERT_EQ(starts.size(), c.sides.size()) << log();
    for (size_t i = 0; i < starts.size(); ++i) {
      const size_t at = starts[i].find(" duplex=");
      const size_t tray = starts[i].find(" tray=");
      ASSERT_NE(at, std::string::npos);
      ASSERT_NE(tray, std::string::npos);
      const std::string got = starts[i].substr(at + 1, starts[i].find(' ', at + 1) - at - 1) + " " +
                              starts[i].substr(tray + 1, starts[i].find(' ', tray + 1) - tray - 1);
      EXPECT_EQ(got, c.sides[i]) << i;
    }
    close();
  }
}
