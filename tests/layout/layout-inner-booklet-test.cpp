// Booklet halves and poster tiles, worked out by hand at 254 dpi.
#include <gtest/gtest.h>

#include "layout-fixture.h"

namespace {

// A 2000 x 2800 portrait page on a 2800 x 4000 sheet turned for the fold,
// with a booklet margin of 20.
PageSetup booklet_Setup() {
  // Half of the 2800 x 4000 sheet is 2800 x 2000, exactly the page turned by a quarter, so the
  // expected matrices have a scale of 1.
  PageSetup s = layout_Setup();
  s.outputPaper = layout_Paper(2800, 4000, 50);
  s.bookletCoverValue = 20;
  s.bookletFoldKind = 1;
  return s;
}

struct BookletCase {
  const char* name;
  DWORD cell;
  DWORD fold;
  PlMatrix want;
};

// The sheet's printable length is 3900, so each half has 1950, and the margin of 20 moves both
// pages away from the fold. For fold kind 1 the left cell starts at 50 + 3900 - 1 + 20 = 3969 and
// the right cell at 50 + 1950 - 1 - 20 = 1979. For kind 2 they start at 50 - 20 = 30 and 50 + 1950
// + 20 = 2020.
TEST(Booklet, HalvesForBothCellsAndFolds) {
  const BookletCase cases[] = {
      // The page's top edge runs up the sheet's left edge; the left cell is
      // the lower half of the sheet as printed.
      {"LeftCell", 0, 1, {0, -1, 1, 0, 50, 3969}},
      {"RightCell", 1, 1, {0, -1, 1, 0, 50, 1979}},
      // Fold kind 2 turns the half sheet once more.
      {"LeftCellFold2", 0, 2, {0, 1, -1, 0, 2749, 30}},
      {"RightCellFold2", 1, 2, {0, 1, -1, 0, 2749, 2020}},
  };
  for (const BookletCase& c : cases) {
    PageSetup s = booklet_Setup();
    s.bookletFoldKind = c.fold;
    BookletPlacement placement = {};
    ASSERT_EQ(pl_BookletPlacement(&s, &placement, c.cell, 2), 0) << c.name;
    EXPECT_EQ(placement.foldTurned, c.fold == 2 ? 1u : 0u);
    EXPECT_EQ(placement.bookletMargin, 20);
    PlMatrix got = {};
    ASSERT_EQ(pl_BookletTransform(&placement, &got), 0) << c.name;
    EXPECT_TRUE(layout_Near(got, c.want)) << c.name;
  }
}

// Position 1 depends on the page number: page 2 keeps 1, page 3 gets 0 and page 0 gets 4.
// Landscape page 5 gets 2, while a set position of 4 passes through unchanged. The set-up is
// shared, so the landscape flag stays on for the later calls.
TEST(Booklet, PagePositionByPageNumber) {
  PageSetup s = booklet_Setup();
  s.pagePosition = 1;
  BookletPlacement p = {};
  ASSERT_EQ(pl_BookletPlacement(&s, &p, 0, 2), 0);
  EXPECT_EQ(p.pagePosition, 1u);
  ASSERT_EQ(pl_BookletPlacement(&s, &p, 0, 3), 0);
  EXPECT_EQ(p.pagePosition, 0u);
  ASSERT_EQ(pl_BookletPlacement(&s, &p, 0, 0), 0);
  EXPECT_EQ(p.pagePosition, 4u);
  s.pageLandscape = 1;
  ASSERT_EQ(pl_BookletPlacement(&s, &p, 1, 5), 0);
  EXPECT_EQ(p.pagePosition, 2u);
  s.pagePosition = 4;
  ASSERT_EQ(pl_BookletPlacement(&s, &p, 1, 5), 0);
  EXPECT_EQ(p.pagePosition, 4u);
  // Cells are 0 and 1, the two halves of the sheet, so 2 is refused.
  EXPECT_EQ(pl_BookletPlacement(&s, &p, 2, 1), -1);
  EXPECT_EQ(pl_BookletPlacement(nullptr, &p, 0, 1), -1);
  EXPECT_EQ(pl_BookletTransform(nullptr, nullptr), -1);
}

struct TileCase {
  int tile;
  float tx;
  float ty;
};

struct PosterCase {
  const char* name;
  bool landscape;
  SHORT size;
  PlMatrix base;
  DWORD order;
  // Each case has to fill all four entries. A missing one would be zeroed and read as tile 0 at
  // offset 0, 0, which fails. The 3x3 cases sample four of their nine tiles.
  TileCase tiles[4];
};

// A tile is the printable area, 1900 x 2700, and each step shifts the base by that much. By row,
// tile 5 of 3x3 is column 2, row 1: 50 - 3800 = -3750 and 50 - 2700 = -2650. By column, tile 0 of
// the turned 3x3 is the last row: 8149 - 5400 = 2749.
TEST(Poster, TilesInBothOrders) {
  const PosterCase cases[] = {
      {"Portrait2x2", false, 2, {2, 0, 0, 2, 50, 50}, PL_TILES_BY_ROW,
       {{0, 50, 50}, {1, -1850, 50}, {2, 50, -2650}, {3, -1850, -2650}}},
      {"Portrait3x3", false, 3, {3, 0, 0, 3, 50, 50}, PL_TILES_BY_ROW,
       {{2, -3750, 50}, {4, -1850, -2650}, {5, -3750, -2650}, {8, -3750, -5350}}},
      // Turned pages run column by column from the last row.
      {"Landscape2x2", true, 2, {0, -2, 2, 0, 50, 5449}, PL_TILES_BY_COLUMN,
       {{0, 50, 2749}, {1, 50, 5449}, {2, -1850, 2749}, {3, -1850, 5449}}},
      {"Landscape3x3", true, 3, {0, -3, 3, 0, 50, 8149}, PL_TILES_BY_COLUMN,
       {{0, 50, 2749}, {2, 50, 8149}, {3, -1850, 2749}, {8, -3750, 8149}}},
  };
  for (const PosterCase& c : cases) {
    PageSetup s = layout_Setup();
    if (c.landscape) layout_Landscape(s);
    s.posterColumns = c.size;
    s.posterRows = c.size;
    PosterGeometry g = {};
    ASSERT_EQ(pl_PosterGeometry(&s, &g), 0) << c.name;
    EXPECT_TRUE(layout_Near(g.base, c.base)) << c.name;
    EXPECT_EQ(g.order, c.order) << c.name;
    EXPECT_EQ(g.tileWidth, 1900) << c.name;
    EXPECT_EQ(g.tileHeight, 2700) << c.name;
    for (const TileCase& t : c.tiles) {
      PlMatrix got = {};
      ASSERT_EQ(pl_PosterTileTransform(&g, t.tile, &got), 0) << c.name << " " << t.tile;
      // Only the offsets differ between tiles; scale and rotation have to stay those of the base.
      PlMatrix want = c.base;
      want.tx = t.tx;
      want.ty = t.ty;
      EXPECT_TRUE(layout_Near(got, want)) << c.name << " " << t.tile;
    }
    PlMatrix got = {};
    EXPECT_EQ(pl_PosterTileTransform(&g, c.size * c.size, &got), -1) << c.name;
    EXPECT_EQ(pl_PosterTileTransform(&g, -1, &got), -1) << c.name;
  }
}

TEST(Poster, RefusesMatricesThatAreNeitherStraightNorTurned) {
  PageSetup s = layout_Setup();
  s.posterColumns = 2;
  s.posterRows = 2;
  PosterGeometry g = {};
  // Valid geometry comes first, so the base matrix replaced below is the only reason for a
  // refusal.
  ASSERT_EQ(pl_PosterGeometry(&s, &g), 0);
  PlMatrix got = {};
  g.base = {1, 1, 0, 1, 0, 0};  // m11 and m12 both non-zero
  EXPECT_EQ(pl_PosterTileTransform(&g, 0, &got), -1);
  g.base = {1, 0, 1, 1, 0, 0};  // m21 and m22 both non-zero
  EXPECT_EQ(pl_PosterTileTransform(&g, 0, &got), -1);
  g.base = {0, 0, 0, 1, 0, 0};  // m11 and m12 both zero
  EXPECT_EQ(pl_PosterTileTransform(&g, 0, &got), -1);
}

TEST(Poster, RefusesBadSetups) {
  PageSetup s = layout_Setup();
  PosterGeometry g = {};
  s.posterColumns = 0;
  s.posterRows = 2;
  EXPECT_EQ(pl_PosterGeometry(&s, &g), -1);
  // A virtual page beyond 16 bits.
  s.outputPaper = layout_Paper(12000, 12000, 50);
  // The printable side is 12000 - 100 = 11900, and four of them make 47600, above the signed
  // 16-bit limit of 32767. Columns and rows are both valid again here, so the size alone is
  // refused.
  s.posterColumns = 4;
  s.posterRows = 4;
  EXPECT_EQ(pl_PosterGeometry(&s, &g), -1);
  EXPECT_EQ(pl_PosterGeometry(nullptr, &g), -1);
  EXPECT_EQ(pl_PosterTileTransform(nullptr, 0, nullptr), -1);
}

}  // namespace
