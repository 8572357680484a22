// Stored copies and duplex passes: the order in which the stored sides
// reach the back end, with the banner and back-cover sheets around them.
#include <vector>

#include "jh.h"
#include "replay-fixture.h"

namespace {

using Order = std::vector<int>;

TEST_F(ReplayFlowTest, DirectJobPrintsEachSideOnce) {
  startDocument();
  page(1);
  page(2);
  EXPECT_TRUE(endDocument());
  EXPECT_EQ(markers(), (Order{1, 2}));
}

TEST_F(ReplayFlowTest, DriverCollationReplaysTheRangeOncePerCopy) {
  startDocument([](JobSettings& job, PageSetup&) {
    job.storePages = 1;
    job.driverCollation = 1;
    job.copies = 3;
  });
  page(1);
  page(2);
  EXPECT_TRUE(endDocument());
  EXPECT_EQ(markers(), (Order{1, 2, 1, 2, 1, 2}));
  EXPECT_EQ(callsOf("HB_StartPage").size(), 6u);
  EXPECT_EQ(callsOf("HB_ShowPage").size(), 6u);
  EXPECT_EQ(callsOf("HB_EndPage").size(), 6u);
  EXPECT_EQ(callsOf("HB_SendJobHeader").size(), 1u);
  EXPECT_EQ(callsOf("HB_SendJobTrailer").size(), 1u);
  // Every replayed page start is a page of the job information.
  const std::string bytes = jobBytes(job_);
  size_t items = 0;
  for (size_t at = bytes.find("PAGEINFO="); at != std::string::npos; at = bytes.find("PAGEINFO=", at + 1)) ++items;
  EXPECT_EQ(items, 6u);
}

TEST_F(ReplayFlowTest, WithoutDriverCollationOneCopyIsReplayed) {
  startDocument([](JobSettings& job, PageSetup&) {
    job.storePages = 1;
    job.copies = 3;
  });
  page(1);
  page(2);
  page(3);
  EXPECT_TRUE(endDocument());
  EXPECT_EQ(markers(), (Order{1, 2, 3}));
}

}  // namespace

namespace {

// The tray codes of the sample model's trays: manual feed 4, tray 1 (7)
// and tray 2 (264).
constexpr const char* kManual = "tray=4 ";
constexpr const char* kTray1 = "tray=1 ";
constexpr const char* kTray2 = "tray=2 ";

std::vector<std::string> local_Trays(const std::vector<std::string>& begins) {
  std::vector<std::string> out;
  for (const std::string& line : begins) {
    size_t at = line.find("tray=");
    out.push_back(at == std::string::npos ? "?" : line.substr(at, line.find(' ', at) - at + 1));
  }
  return out;
}

// The trays of one copy, as many times as there are copies.
std::vector<std::string> local_Repeat(const std::vector<std::string>& copy, int copies) {
  std::vector<std::string> all;
  for (int i = 0; i < copies; ++i) all.insert(all.end(), copy.begin(), copy.end());
  return all;
}

// Stored pages collated by the driver, with a back cover from tray 7 and
// a banner from tray 264 around pages from the manual feed (tray 4).
ReplayFlowTest::JobKind local_CoveredCopies(SHORT copies, bool reversed) {
  return [copies, reversed](JobSettings& job, PageSetup& page) {
    job.storePages = 1;
    job.driverCollation = 1;
    if (reversed) job.reversedCollation = 1;
    job.copies = copies;
    job.backCover = 1;
    job.backCoverTray = 7;
    job.bannerMode = 2;
    job.bannerTray = 264;
    page.tray = 4;
  };
}

TEST_F(ReplayFlowTest, ReversedCollationPutsTheBackCoverFirstAndTheBannerLast) {
  startDocument(local_CoveredCopies(3, true));
  page(1);
  page(2);
  page(3);
  EXPECT_TRUE(endDocument());
  EXPECT_EQ(markers(), (Order{3, 2, 1, 3, 2, 1, 3, 2, 1}));
  EXPECT_EQ(local_Trays(pageLines(job_)), local_Repeat({kTray1, kManual, kManual, kManual, kTray2}, 3));
}

TEST_F(ReplayFlowTest, ForwardCollationPutsTheBannerFirstAndTheBackCoverLast) {
  startDocument(local_CoveredCopies(2, false));
  page(1);
  page(2);
  EXPECT_TRUE(endDocument());
  EXPECT_EQ(markers(), (Order{1, 2, 1, 2}));
  EXPECT_EQ(local_Trays(pageLines(job_)), local_Repeat({kTray2, kManual, kManual, kTray1}, 2));
}

struct DuplexRow {
  const char* name;
  SHORT tray;
  SHORT copies;
  Order order;
  WORD sideCounter;
};

// The row's own name, so the parameter shows as it in test listings.
void PrintTo(const DuplexRow& row, std::ostream* os) { *os << row.name; }

class ReplayDuplexTest : public ReplayFlowTest, public ::testing::WithParamInterface<DuplexRow> {};

TEST_P(ReplayDuplexTest, BacksFirstThenFronts) {
  const DuplexRow row = GetParam();
  startDocument([&](JobSettings& job, PageSetup& page) {
    job.storePages = 1;
    job.duplexStoring = 1;
    job.sidesPerSheet = 2;
    job.samePaper = 0;
    job.perPagePaper = 0;
    job.copies = row.copies;
    job.driverCollation = row.copies > 1 ? 1 : 0;
    page.tray = row.tray;
  });
  for (int side = 0; side < 6; ++side) page(10 + side);
  // The counting pass the header asks for: copies x sheets, nothing printed.
  EXPECT_EQ(doc_CountDuplexSheets(ctx()), -1);
  EXPECT_EQ(ctx()->pageState.sideCounter, row.sideCounter);
  EXPECT_EQ(ctx()->pageState.replayPass, 0u);
  EXPECT_TRUE(markers().empty());
  EXPECT_TRUE(endDocument());
  EXPECT_EQ(markers(), row.order);
  // The header went out at the end, once, with the counted sheets.
  EXPECT_EQ(callsOf("HB_SendJobHeader").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Passes, ReplayDuplexTest,
    ::testing::Values(DuplexRow{"Tray7OneCopy", 7, 1, {15, 13, 11, 10, 12, 14}, 3},
                      DuplexRow{"Tray4OneCopy", 4, 1, {11, 13, 15, 10, 12, 14}, 3},
                      DuplexRow{"Tray7TwoCopies", 7, 2, {15, 13, 11, 15, 13, 11, 10, 12, 14, 10, 12, 14}, 6}),
    [](const ::testing::TestParamInfo<DuplexRow>& info) { return std::string(info.param.name); });

TEST_F(ReplayFlowTest, PaperChangeWhileStoringDuplexGivesOneForwardPass) {
  startDocument([](JobSettings& job, PageSetup& page) {
    job.storePages = 1;
    job.duplexStoring = 1;
    job.sidesPerSheet = 2;
    job.samePaper = 0;
    job.perPagePaper = 0;
    page.tray = 7;
  });
  page(10);
  page(11);
  // A paper change found at a side's setup ends the duplex storing.
  ctx()->job.duplexStoring = 0;
  ctx()->pageState.replayPass |= 0x100;
  page(12);
  page(13);
  EXPECT_TRUE(endDocument());
  EXPECT_EQ(markers(), (Order{10, 11, 12, 13}));
  EXPECT_EQ(doc_CountDuplexSheets(ctx()), -1);  // nothing to count any more
}

}  // namespace
