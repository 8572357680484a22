// The booklet arithmetic: sides per booklet, the page on each half of each
// side, and the split of a booklet into sub-booklets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc-replay.h"
#include "jh.h"

namespace {

constexpr int B = DOC_BOOKLET_BLANK;

struct SidesRow {
  WORD first;
  WORD last;
  DWORD cover;
  WORD sides;
};

TEST(BookletTables, SidesPerBooklet) {
  const SidesRow rows[] = {
      {0, 0, 0, 2},  {0, 3, 0, 2},  {0, 4, 0, 4}, {0, 7, 0, 4}, {0, 8, 0, 6}, {8, 9, 0, 2},
      {0, 0, 1, 1},  {0, 1, 1, 1},  {0, 4, 1, 3}, {0, 5, 1, 3}, {2, 4, 1, 2}, {4, 11, 1, 4},
  };
  for (const SidesRow& r : rows) {
    EXPECT_EQ(doc_BookletSides(r.first, r.last, r.cover), r.sides) << r.first << ".." << r.last << " cover " << r.cover;
  }
}

struct PageRow {
  WORD first;
  WORD last;
  DWORD fold;
  DWORD variant;
  DWORD cover;
  std::vector<std::pair<int, int>> sides;  // {left, right} of each side
};

TEST(BookletTables, PagesOnTheHalves) {
  const PageRow rows[] = {
      // Four pages, fold 1, variant 1: the outer sheet first.
      {0, 3, 1, 1, 0, {{3, 0}, {1, 2}}},
      // The same in variant 0: the inner side first.
      {0, 3, 1, 0, 0, {{1, 2}, {3, 0}}},
      // Fold 2 swaps the halves.
      {0, 3, 2, 1, 0, {{0, 3}, {2, 1}}},
      {0, 3, 2, 0, 0, {{2, 1}, {0, 3}}},
      // Five pages: 4 sides, pages 5 to 7 blank.
      {0, 4, 1, 1, 0, {{B, 0}, {1, B}, {B, 2}, {3, 4}}},
      {0, 4, 1, 0, 0, {{3, 4}, {B, 2}, {1, B}, {B, 0}}},
      // One page in variant 0: the first side has two blank halves.
      {0, 0, 1, 0, 0, {{B, B}, {B, 0}}},
      {0, 0, 1, 1, 0, {{B, 0}, {B, B}}},
      // A sub-booklet not starting at 0.
      {8, 9, 1, 1, 0, {{B, 8}, {9, B}}},
      // Separate cover, pages 0 to 4: 3 sides.
      {0, 4, 1, 1, 1, {{B, 0}, {4, 1}, {2, 3}}},
      {0, 4, 1, 0, 1, {{2, 3}, {4, 1}, {B, 0}}},
  };
  for (const PageRow& r : rows) {
    const WORD sides = doc_BookletSides(r.first, r.last, r.cover);
    ASSERT_EQ(sides, r.sides.size()) << r.first << ".." << r.last;
    for (WORD c = 0; c < sides; ++c) {
      const int left = doc_BookletPage(r.first, r.last, c, 0, r.fold, r.variant, r.cover);
      const int right = doc_BookletPage(r.first, r.last, c, 1, r.fold, r.variant, r.cover);
      EXPECT_EQ(left, r.sides[c].first) << "pages " << r.first << ".." << r.last << " fold " << r.fold << " variant "
                                        << r.variant << " cover " << r.cover << " side " << c;
      EXPECT_EQ(right, r.sides[c].second) << "pages " << r.first << ".." << r.last << " fold " << r.fold
                                          << " variant " << r.variant << " cover " << r.cover << " side " << c;
    }
  }
}

std::string local_Ranges(WORD count, BOOL reversed, DWORD sheets) {
  BookletRangeList list{};
  if (doc_SplitBooklet(count, reversed, sheets, &list) != 0) return "fail";
  std::string text;
  for (DWORD i = 0; i < list.count; ++i) {
    if (!text.empty()) text += " ";
    text += std::to_string(list.ranges[i].first) + "-" + std::to_string(list.ranges[i].last);
  }
  doc_FreeBookletRanges(&list);
  return text;
}

TEST(BookletTables, SubBookletSplit) {
  EXPECT_EQ(local_Ranges(10, FALSE, 2), "0-7 8-9");
  EXPECT_EQ(local_Ranges(10, TRUE, 2), "8-9 0-7");
  EXPECT_EQ(local_Ranges(10, FALSE, 5), "0-9");
  // Five sheets in sub-booklets of two: three booklets of 2, 2 and 1 sheets.
  EXPECT_EQ(local_Ranges(20, FALSE, 2), "0-7 8-15 16-19");
  // Seven sheets, at most three a booklet: 3, 2 and 2 sheets.
  EXPECT_EQ(local_Ranges(26, FALSE, 3), "0-11 12-19 20-25");
  EXPECT_EQ(local_Ranges(3, FALSE, 0), "0-2");
  EXPECT_EQ(local_Ranges(0, FALSE, 2), "fail");
  EXPECT_EQ(doc_SplitBooklet(4, FALSE, 1, nullptr), -1);
}

}  // namespace
