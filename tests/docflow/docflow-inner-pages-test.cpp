// Pages into sides: blank pages dropped or printed, N-up sides and their
// frames, as the back-end stand-in's log shows them.
#include <string>
#include <vector>

#include "doc-sides.h"
#include "docflow-inner-fixture.h"

namespace {

class DocFlowPagesTest : public DocFlowInnerTest {
 protected:
  // Six blank pages four-up, with the frame option (1337) as given; the
  // document is left open.
  void printSixPagesFourUp(long frames) {
    open();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(set(295, 4));
    ASSERT_TRUE(set(1337, frames));
    startDoc();
    if (HasFatalFailure()) return;
    for (int page = 0; page < 6; ++page) ASSERT_TRUE(blankPage()) << page;
  }
};

// The entries of the log between each HB_StartPage and its HB_EndPage.
std::vector<std::vector<std::string>> local_Sides(const std::string& log) {
  std::vector<std::vector<std::string>> sides;
  bool inSide = false;
  for (const std::string& name : docflow_Entries(log)) {
    if (name == "HB_StartPage") {
      // The list is added before inSide is set, so back() below has a side to refer to. The start
      // and end entries themselves are not stored, and entries outside a side, such as the job
      // header, are skipped.
      sides.emplace_back();
      inSide = true;
    } else if (name == "HB_EndPage") {
      inSide = false;
    } else if (inSide) {
      sides.back().push_back(name);
    }
  }
  return sides;
}

size_t local_Count(const std::vector<std::string>& names, const std::string& name) {
  size_t n = 0;
  for (const std::string& s : names) n += s == name ? 1 : 0;
  return n;
}

}  // namespace

TEST_F(DocFlowPagesTest, BlankPagesPrintWithoutTheDropOption) {
  open();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(set(1334, 0));
  startDoc();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(blankPage());
  ASSERT_TRUE(blankPage());
  ASSERT_TRUE(endDoc());
  EXPECT_EQ(count("HB_StartPage"), 2u) << log();
  EXPECT_EQ(count("HB_ShowPage"), 2u) << log();
  // The trailer belongs to the job, so two sides still give one.
  EXPECT_EQ(count("HB_SendJobTrailer"), 1u) << log();
}

TEST_F(DocFlowPagesTest, BlankPagesAreDroppedWithTheDropOption) {
  open();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(set(1334, 1));
  startDoc();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(blankPage());
  ASSERT_TRUE(blankPage());
  // A dropped page advances neither the page count nor the cell, so it leaves no gap in the
  // layout. Both are read before endDoc(), while the document is still open.
  EXPECT_EQ(ctx()->pageState.logicalPageCount, 0u);
  EXPECT_EQ(ctx()->pageState.cellIndex, 0u);
  ASSERT_TRUE(endDoc());
  // Nothing was drawn: the document is empty.
  EXPECT_EQ(docflow_Entries(log()), (std::vector<std::string>{"HB_Initialize", "HB_Finalize"})) << log();
  // An empty string here means that the job file was found but holds nothing, since a missing one
  // reads as "<no job file>".
  EXPECT_EQ(jobBytes(), "");
}

TEST_F(DocFlowPagesTest, OnlyTheDrawnPageOfThreePrintsWithTheDropOption) {
  open();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(set(1334, 1));
  startDoc();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(blankPage());
  // The second page is drawn on: the drawing gate begins its body.
  ASSERT_TRUE(pdev_StartPage(&surface_));
  ASSERT_EQ(doc_EnsurePageBody(ctx()), 0);
  ASSERT_TRUE(pdev_SendPage(&surface_));
  ASSERT_TRUE(blankPage());
  // The blank pages before and after the drawn one leave the count at 1.
  EXPECT_EQ(ctx()->pageState.logicalPageCount, 1u);
  ASSERT_TRUE(endDoc());
  EXPECT_EQ(count("HB_StartPage"), 1u) << log();
  // Dropping the first page neither loses the job header nor sends it twice.
  EXPECT_EQ(count("HB_SendJobHeader"), 1u) << log();
  EXPECT_EQ(count("HB_SendJobTrailer"), 1u) << log();
}

TEST_F(DocFlowPagesTest, FourUpWithSixPagesGivesTwoSides) {
  printSixPagesFourUp(0);
  if (HasFatalFailure()) return;
  EXPECT_EQ(ctx()->pageState.sideIndex, 1u);  // the second side is half full
  // Four of the six pages fill side 0 and the other two take cells 0 and 1 of side 1, so the next
  // cell is 2.
  EXPECT_EQ(ctx()->pageState.cellIndex, 2u);
  ASSERT_TRUE(endDoc());
  const auto sides = local_Sides(log());
  ASSERT_EQ(sides.size(), 2u) << log();
  for (const auto& side : sides) EXPECT_EQ(local_Count(side, "HB_DrawPath"), 0u);
  // The second side is shown although two of its cells are empty; endDoc() completes it.
  EXPECT_EQ(count("HB_ShowPage"), 2u) << log();
}

TEST_F(DocFlowPagesTest, FramesAreDrawnForFourAndTwoCells) {
  printSixPagesFourUp(1);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(endDoc());
  const auto sides = local_Sides(log());
  ASSERT_EQ(sides.size(), 2u) << log();
  // Four edges a cell, each a line of its own, before the side is shown.
  EXPECT_EQ(local_Count(sides[0], "HB_DrawPath"), 16u) << log();
  // Only the two used cells are framed: 2 cells of 4 edges make 8 paths, against 4 × 4 = 16 on the
  // full side.
  EXPECT_EQ(local_Count(sides[1], "HB_DrawPath"), 8u) << log();
  for (const auto& side : sides) ASSERT_EQ(side.back(), "HB_ShowPage");
}

TEST_F(DocFlowPagesTest, DuplexSidesAlternateFrontAndBack) {
  open();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(set(16, 2));
  startDoc();
  if (HasFatalFailure()) return;
  for (int page = 0; page < 3; ++page) ASSERT_TRUE(blankPage()) << page;
  // Three pages fill one sheet and the front of the next, hence one sheet counted and one side
  // used on the current one.
  EXPECT_EQ(ctx()->pageState.sheetCount, 1u);
  EXPECT_EQ(ctx()->pageState.sheetSide, 1u);
  ASSERT_TRUE(endDoc());
  const auto starts = docflow_Lines(log(), "HB_StartPage");
  ASSERT_EQ(starts.size(), 3u) << log();
  const char* sides[] = {" duplex=1 ", " duplex=2 ", " duplex=1 "};
  // The spaces around each marker make the whole value match, so "duplex=1" cannot match a longer
  // number that begins with 1.
  for (size_t i = 0; i < 3; ++i) EXPECT_NE(starts[i].find(sides[i]), std::string::npos) << starts[i];
  // Without duplex storing the header's second-side marker stays blank.
  const std::string job = jobBytes();
  // Only the text before "HBP BEGIN" is searched, which keeps the page data out of the comparison.
  EXPECT_NE(job.substr(0, job.find("HBP BEGIN")).find("@PJL SET KLOSIDE2START=    0\n"), std::string::npos);
}

TEST_F(DocFlowPagesTest, EverySideSendsItsTransformAndGraphicsModeAgain) {
  open();
  if (HasFatalFailure()) return;
  startDoc();
  if (HasFatalFailure()) return;
  for (int page = 0; page < 3; ++page) ASSERT_TRUE(blankPage()) << page;
  ASSERT_TRUE(endDoc());
  const auto sides = local_Sides(log());
  ASSERT_EQ(sides.size(), 3u) << log();
  const std::vector<std::string> expected = {"HB_SetColorParameter", "HB_SetAxis", "HB_SetGraphicsMode",
                                             "HB_AdjustStroke", "HB_ShowPage"};
  // Whole lists are compared, so a missing, extra or reordered entry on any side fails. The first
  // side must match the later ones, which shows that nothing is left out because an earlier side
  // already sent it.
  for (const auto& side : sides) EXPECT_EQ(side, expected) << log();
  // The job start sequence before the first side.
  const auto names = docflow_Entries(log());
  // The sixth name is the start of the first side, so the comparison also proves that nothing
  // comes between the job's set-up and that side.
  const std::vector<std::string> head(names.begin(), names.begin() + 6);
  EXPECT_EQ(head, (std::vector<std::string>{"HB_Initialize", "HB_StartJob", "HB_SetRasterSmoothingMode",
                                            "HB_SendJobHeader", "HB_SetPatternResolution", "HB_StartPage"}))
      << log();
  // at(0) throws if the entry was never logged, which fails the test instead of reading past the
  // end.
  EXPECT_NE(docflow_Lines(log(), "HB_StartJob").at(0).find(" mode=2 -> 0"), std::string::npos);
  EXPECT_NE(docflow_Lines(log(), "HB_SetPatternResolution").at(0).find(" resolution=200 "), std::string::npos);
}
