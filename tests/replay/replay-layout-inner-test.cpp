// Booklets and posters from stored pages: which pages share a side, in
// which order and with which replay steps, and the poster's tiles.
#include <set>
#include <string>
#include <vector>

#include "replay-fixture.h"

namespace {

using Order = std::vector<int>;

ReplayFlowTest::JobKind local_Booklet(DWORD binding, DWORD sheets) {
  return [=](JobSettings& job, PageSetup& page) {
    job.booklet = 1;
    job.bookletBinding = binding;
    job.sheetsPerSubBooklet = sheets;
    job.storePages = 0;
    job.perPagePaper = 0;
    job.samePaper = 0;
    job.firstSideTray = 264;
    page.pagesPerSheet = 1;
    page.bookletFoldKind = 1;
  };
}

// The calls from each page start to the next, one string per side.
std::vector<std::vector<std::string>> local_Sides(const std::vector<std::string>& calls) {
  std::vector<std::vector<std::string>> sides;
  for (const std::string& line : calls) {
    const std::string name = line.substr(0, line.find(' '));
    if (name == "HB_StartPage") sides.emplace_back();
    if (sides.empty()) continue;
    if (name == "HB_StartPage" || name == "HB_ShowPage" || name == "HB_EndPage" || name == "HB_SetLineWidth" ||
        name == "HB_SetAxis")
      sides.back().push_back(name == "HB_SetLineWidth" ? line.substr(0, line.find(" ->")) : name);
  }
  return sides;
}

TEST_F(ReplayFlowTest, FivePageBookletTakesFourSides) {
  startDocument(local_Booklet(0, 0));
  for (int p = 0; p < 5; ++p) page(100 + p);
  ctx()->job.bookletOrderVariant = 1;
  EXPECT_TRUE(endDocument());
  // Sides {blank, 0}, {1, blank}, {blank, 2} and {3, 4}: the pair's larger
  // page first.
  EXPECT_EQ(markers(), (Order{100, 101, 102, 104, 103}));
  const auto sides = local_Sides(calls());
  ASSERT_EQ(sides.size(), 4u);
  // A page alone on its side: everything replayed.
  EXPECT_EQ(sides[0], (std::vector<std::string>{"HB_StartPage", "HB_SetAxis", "HB_SetLineWidth width=100",
                                                 "HB_ShowPage", "HB_EndPage"}));
  // Two pages: the page start from the first, show and end page from the
  // second; each page gets its own transform.
  EXPECT_EQ(sides[3], (std::vector<std::string>{"HB_StartPage", "HB_SetAxis", "HB_SetLineWidth width=104",
                                                 "HB_SetAxis", "HB_SetLineWidth width=103", "HB_ShowPage",
                                                 "HB_EndPage"}));
  // The halves differ in their placement.
  const auto axes = callsOf("HB_SetAxis");
  std::set<std::string> distinct;
  for (const auto& a : axes) distinct.insert(field(a, "m"));
  EXPECT_GE(distinct.size(), 2u);
}

TEST_F(ReplayFlowTest, ReversedCollationInvertsTheOrderVariant) {
  startDocument(local_Booklet(0, 0));
  for (int p = 0; p < 4; ++p) page(100 + p);
  ctx()->job.bookletOrderVariant = 1;
  ctx()->job.reversedCollation = 1;
  EXPECT_TRUE(endDocument());
  // Variant 0: the inner side {1, 2} first, then {3, 0}.
  EXPECT_EQ(markers(), (Order{102, 101, 103, 100}));
}

TEST_F(ReplayFlowTest, BannerTrayFeedsTheCoverSides) {
  startDocument(local_Booklet(0, 0));
  for (int p = 0; p < 5; ++p) page(100 + p);
  ctx()->job.bookletOrderVariant = 1;
  ctx()->job.bannerMode = 1;
  ctx()->job.bannerTray = 264;
  EXPECT_TRUE(endDocument());
  // Pages 0 and 1 are on the first two sides; tray 2 has code 2, the
  // recorded tray (manual feed) code 4.
  std::vector<std::string> trays;
  for (const std::string& line : pageLines(job_)) trays.push_back(line.substr(line.find("tray="), 6));
  EXPECT_EQ(trays, (std::vector<std::string>{"tray=2", "tray=2", "tray=4", "tray=4"}));
}

TEST_F(ReplayFlowTest, TwoBlankHalvesInVariantZeroInsertAnEmptySide) {
  startDocument(local_Booklet(0, 0));
  page(100);
  ctx()->job.bookletOrderVariant = 0;
  EXPECT_TRUE(endDocument());
  EXPECT_EQ(markers(), (Order{100}));
  const auto begins = pageLines(job_);
  ASSERT_EQ(begins.size(), 2u);
  // The empty side comes from the first-side tray (tray 2, code 2).
  EXPECT_NE(begins[0].find("tray=2 "), std::string::npos) << begins[0];
  const auto sides = local_Sides(calls());
  ASSERT_EQ(sides.size(), 2u);
  std::vector<std::string> empty;
  for (const std::string& call : sides[0]) {
    if (call != "HB_SetAxis") empty.push_back(call);
  }
  EXPECT_EQ(empty, (std::vector<std::string>{"HB_StartPage", "HB_ShowPage", "HB_EndPage"}));
}

TEST_F(ReplayFlowTest, BindingOneSplitsIntoSubBooklets) {
  startDocument(local_Booklet(1, 2));
  for (int p = 0; p < 10; ++p) page(100 + p);
  ctx()->job.bookletOrderVariant = 1;
  EXPECT_TRUE(endDocument());
  // Sides 0-7 as one booklet of two sheets, then 8-9.
  EXPECT_EQ(markers(), (Order{107, 100, 106, 101, 105, 102, 104, 103, 108, 109}));
}

TEST_F(ReplayFlowTest, BindingTwoReplaysEachFullSubBookletAtOnce) {
  startDocument(local_Booklet(2, 1));
  for (int p = 0; p < 4; ++p) page(100 + p);
  ctx()->job.bookletOrderVariant = 1;
  // The first sub-booklet of four pages is out before the next page.
  EXPECT_EQ(markers(), (Order{103, 100, 102, 101}));
  page(104);
  page(105);
  EXPECT_TRUE(endDocument());
  EXPECT_EQ(markers(), (Order{103, 100, 102, 101, 104, 105}));
}

TEST_F(ReplayFlowTest, BindingTwoWithSeparateCoverHasAShorterFirstSubBooklet) {
  startDocument([](JobSettings& job, PageSetup& page) {
    local_Booklet(2, 1)(job, page);
    job.separateCover = 1;
    job.bookletOrderVariant = 1;
  });
  page(100);
  page(101);
  // Two pages fill the first sub-booklet: the cover sheet's one side.
  EXPECT_EQ(markers(), (Order{101, 100}));
  for (int p = 2; p < 6; ++p) page(100 + p);
  EXPECT_EQ(markers(), (Order{101, 100, 105, 102, 104, 103}));
  EXPECT_TRUE(endDocument());
  EXPECT_EQ(markers().size(), 6u);
}

ReplayFlowTest::JobKind local_Poster(bool reversed) {
  return [=](JobSettings& job, PageSetup& page) {
    job.poster = 1;
    job.posterColumns = job.posterRows = 3;
    job.posterGuides = 0;
    job.storePages = 0;
    job.reversedCollation = reversed ? 1 : 0;
    job.perPagePaper = 0;
    job.samePaper = 0;
    page.posterColumns = page.posterRows = 3;
    page.pagesPerSheet = 1;
  };
}

// The first transform of each side: the tile's placement.
std::vector<std::string> local_TileAxes(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  bool fresh = false;
  for (const std::string& line : calls) {
    if (line.rfind("HB_StartPage ", 0) == 0) fresh = true;
    if (fresh && line.rfind("HB_SetAxis ", 0) == 0) {
      out.push_back(ReplayFlowTest::field(line, "m"));
      fresh = false;
    }
  }
  return out;
}

TEST_F(ReplayFlowTest, PosterTilesReplayTheSideNineTimes) {
  startDocument(local_Poster(false));
  page(7);
  EXPECT_TRUE(endDocument());
  EXPECT_EQ(markers(), (Order(9, 7)));
  EXPECT_EQ(callsOf("HB_ShowPage").size(), 9u);
  const auto tiles = local_TileAxes(calls());
  ASSERT_EQ(tiles.size(), 9u);
  std::set<std::string> distinct(tiles.begin(), tiles.end());
  EXPECT_EQ(distinct.size(), 9u);
  // Three columns and three rows of translations.
  std::set<std::string> xs, ys;
  for (const std::string& m : tiles) {
    size_t fourth = 0;
    for (int i = 0; i < 4; ++i) fourth = m.find(',', fourth) + 1;
    const size_t fifth = m.find(',', fourth);
    xs.insert(m.substr(fourth, fifth - fourth));
    ys.insert(m.substr(fifth + 1));
  }
  EXPECT_EQ(xs.size(), 3u);
  EXPECT_EQ(ys.size(), 3u);
}

TEST_F(ReplayFlowTest, ReversedPosterTilesRunBackwards) {
  startDocument(local_Poster(false));
  page(7);
  EXPECT_TRUE(endDocument());
  const auto forward = local_TileAxes(calls());
  ASSERT_EQ(forward.size(), 9u);

  const size_t seen = calls().size();
  startDocument(local_Poster(true));
  page(7);
  EXPECT_TRUE(endDocument());
  const auto all = calls();
  const auto reversed = local_TileAxes(std::vector<std::string>(all.begin() + static_cast<long>(seen), all.end()));
  EXPECT_EQ(reversed, std::vector<std::string>(forward.rbegin(), forward.rend()));
}

}  // namespace
