// Placement geometry and the finishing-edge tables.
#include <gtest/gtest.h>

#include <cmath>

#include "common/layout.h"

namespace {

// Checks the layout library in two halves. The placement tests pass a page, an object, an angle, a
// mode and an anchor code to lay_BuildPlacement, then read the filled LayPlacement or hand it to
// lay_MapPoint to carry object points onto the page. The edge tests put an orientation, a feed
// class and an edge code into a LayBindingRecord and compare the position written back. Each test
// builds its own inputs and outputs, so none depends on another having run.
constexpr float kTolerance = 1e-3f;

struct AnchorCase {
  WORD anchor;
  float dx;
  float dy;
};

// Page 200 x 100, object 40 x 20, angle 0: the nine anchored positions.
TEST(LayoutPlacement, AnchorsPlaceTheObjectInThePage) {
  // The high byte of the anchor sets the horizontal place and the low byte the vertical one: 1
  // takes none of the free space, 2 half, 3 all. Free space is 200 - 40 = 160 across and 100 - 20
  // = 80 down, so 0x203 expects dx = 80 and dy = 80.
  const AnchorCase cases[] = {
      {0x101, 0, 0},   {0x102, 0, 40},   {0x103, 0, 80},
      {0x201, 80, 0},  {0x202, 80, 40},  {0x203, 80, 80},
      {0x301, 160, 0}, {0x302, 160, 40}, {0x303, 160, 80},
  };
  LaySize page{200, 100};
  LaySize object{40, 20};
  for (const AnchorCase& c : cases) {
    LayPlacement p{};
    ASSERT_EQ(lay_BuildPlacement(&page, &object, 0, 0, c.anchor, &p), 1) << c.anchor;
    EXPECT_NEAR(p.dx, c.dx, kTolerance) << c.anchor;
    EXPECT_NEAR(p.dy, c.dy, kTolerance) << c.anchor;
    // An anchored placement reports one copy but leaves the grid counts at 0.
    EXPECT_EQ(p.columns, 0);
    EXPECT_EQ(p.rows, 0);
    EXPECT_NEAR(p.m11, 1, kTolerance);
    EXPECT_NEAR(p.m12, 0, kTolerance);
  }
}

// Turned objects: extent and offset by the three rules, then the anchor.
TEST(LayoutPlacement, TurnedObjectsKeepTheirExtentInsideThePage) {
  LaySize page{300, 300};
  LaySize object{100, 50};
  const double r = 3.1415926536 / 180;
  struct Case {
    SHORT angle;
    int mode;
    float dx;
    float dy;
  } cases[] = {
      // 90 degrees: W = 50, H = 100; dy = sin * w = 100; top-left.
      {90, 0, 0, 100},
      // 30 degrees: dy = sin(30) * 100 = 50.
      {30, 0, 0, static_cast<float>(std::sin(30 * r) * 100)},
      // -30 degrees: dx = sin(30) * h = 25, dy = 0.
      {-30, 0, static_cast<float>(std::sin(30 * r) * 50), 0},
      // Turned about the centre by 180: dx = w, dy = h.
      {180, 2, 100, 50},
  };
  for (const Case& c : cases) {
    LayPlacement p{};
    // Anchor 0x101 adds no free space, so dx and dy show only the shift that brings the turned
    // object back into the page.
    ASSERT_EQ(lay_BuildPlacement(&page, &object, c.angle, c.mode, 0x101, &p), 1);
    EXPECT_NEAR(p.dx, c.dx, kTolerance) << c.angle;
    EXPECT_NEAR(p.dy, c.dy, kTolerance) << c.angle;
    // The rotation always follows the angle of the call.
    EXPECT_NEAR(p.m12, std::sin(c.angle * r), kTolerance) << c.angle;
    EXPECT_NEAR(p.m21, -std::sin(c.angle * r), kTolerance) << c.angle;
  }
}

TEST(LayoutPlacement, CentredAnchorMapsTheCornersIntoTheMiddle) {
  LaySize page{100, 100};
  LaySize object{30, 50};
  LayPlacement p{};
  ASSERT_EQ(lay_BuildPlacement(&page, &object, 0, 0, 0x202, &p), 1);
  LayPoint in{0, 0};
  LayPoint out{};
  ASSERT_EQ(lay_MapPoint(&p, &in, 0, &out), 0);
  // The free space is 70 by 50 and half of it goes before the object, so (0, 0) lands on (35, 25)
  // and the far corner on (35 + 30, 25 + 50) = (65, 75).
  EXPECT_NEAR(out.x, 35, kTolerance);
  EXPECT_NEAR(out.y, 25, kTolerance);
  in = {30, 50};
  ASSERT_EQ(lay_MapPoint(&p, &in, 0, &out), 0);
  EXPECT_NEAR(out.x, 65, kTolerance);
  EXPECT_NEAR(out.y, 75, kTolerance);
  // A single placement has only index 0; index 1 is refused.
  EXPECT_EQ(lay_MapPoint(&p, &in, 1, &out), -1);
}

TEST(LayoutPlacement, TilesCoverThePage) {
  LaySize page{100, 100};
  LaySize object{30, 50};
  LayPlacement p{};
  // Anchor 0 asks for tiling. The counts round up so that the page is covered: 100 / 30 needs 4
  // columns, the last one overhanging, and 100 / 50 needs 2 rows, which makes 8 tiles.
  ASSERT_EQ(lay_BuildPlacement(&page, &object, 0, 0, 0, &p), 8);
  EXPECT_EQ(p.columns, 4);
  EXPECT_EQ(p.rows, 2);
  EXPECT_NEAR(p.tileWidth, 30, kTolerance);
  EXPECT_NEAR(p.tileHeight, 50, kTolerance);
  LayPoint in{1, 2};
  LayPoint out{};
  // Tiles are numbered along the rows: 7 = 1 * 4 + 3 is row 1, column 3. The point (1, 2)
  // therefore moves by 90 and 50 to (91, 52).
  ASSERT_EQ(lay_MapPoint(&p, &in, 7, &out), 0);
  EXPECT_NEAR(out.x, 1 + 3 * 30, kTolerance);
  EXPECT_NEAR(out.y, 2 + 1 * 50, kTolerance);
  // With 8 tiles the last valid index is 7.
  EXPECT_EQ(lay_MapPoint(&p, &in, 8, &out), -1);
}

TEST(LayoutPlacement, TilingRefusesEmptyAndOversizedGrids) {
  LaySize page{100, 100};
  struct Case {
    LaySize object;
    LaySize page;
    int expected;
  } cases[] = {
      {{0, 50}, page, -1},
      {{30, 0}, page, -1},
      {{-5, 10}, page, -1},
      // 65536 columns do not fit the 16-bit count.
      {{1, 1}, {65536, 1}, -1},
      // 65535 x 65535 tiles answer the cap.
      {{1, 1}, {65535, 65535}, LAY_MAX_TILES},
  };
  for (const Case& c : cases) {
    LayPlacement p{};
    // Start values other than 0 make the later check meaningful: a refused build has to clear both
    // counts itself.
    p.columns = 7;
    p.rows = 7;
    // The product 65535 * 65535 = 4294836225 is more than a 32-bit int holds, so the largest grid
    // answers LAY_MAX_TILES instead of the product.
    EXPECT_EQ(lay_BuildPlacement(&c.page, &c.object, 0, 0, 0, &p), c.expected);
    if (c.expected == -1) {
      EXPECT_EQ(p.columns, 0);
      EXPECT_EQ(p.rows, 0);
    }
  }
}

TEST(LayoutPlacement, MissingArgumentsAreRefused) {
  LaySize size{10, 10};
  LayPlacement p{};
  LayPoint point{};
  EXPECT_EQ(lay_BuildPlacement(nullptr, &size, 0, 0, 0x101, &p), -1);
  EXPECT_EQ(lay_BuildPlacement(&size, nullptr, 0, 0, 0x101, &p), -1);
  EXPECT_EQ(lay_BuildPlacement(&size, &size, 0, 0, 0x101, nullptr), -1);
  EXPECT_EQ(lay_MapPoint(nullptr, &point, 0, &point), -1);
  EXPECT_EQ(lay_MapPoint(&p, nullptr, 0, &point), -1);
  // A negative index is refused just like one past the end.
  EXPECT_EQ(lay_MapPoint(&p, &point, -1, &point), -1);
}

// Staple and punch positions for every edge-table row, both orientations and
// both feed classes, worked out from the two tables and the candidate rows.
TEST(LayoutEdges, EveryEdgeRowConvertsToItsPosition) {
  // The columns are orientation 1 or 2 combined with feed class group A or B. Each row reads x, y,
  // y, x: changing either one switches the position, changing both restores it. For 0x101 the
  // staple goes 3, 5, 5, 3.
  struct Case {
    WORD edge;
    WORD staple[4];  // 1A, 1B, 2A, 2B
    WORD punch[4];   // 0xFFFF: refused
  } cases[] = {
      {0x000, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {0x101, {3, 5, 5, 3}, {2, 3, 3, 2}},
      {0x202, {7, 1, 1, 7}, {4, 1, 1, 4}},
      {0x303, {1, 3, 3, 1}, {1, 2, 2, 1}},
      {0x404, {5, 7, 7, 5}, {3, 4, 4, 3}},
      {0x103, {2, 4, 4, 2}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
      {0x104, {4, 6, 6, 4}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
      {0x204, {6, 8, 8, 6}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
      {0x203, {8, 2, 2, 8}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
      {0x606, {9, 9, 9, 9}, {5, 5, 5, 5}},
      {0x707, {10, 10, 10, 10}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
  };
  // The order must match the four columns of Case. Classes 4 and 16 belong to group A, 8 and 2 to
  // group B.
  const LayBindingRecord shapes[4] = {{1, 4, 0, 0}, {1, 8, 0, 0}, {2, 16, 0, 0}, {2, 2, 0, 0}};
  for (const Case& c : cases) {
    for (int k = 0; k < 4; ++k) {
      LayBindingRecord record = shapes[k];
      record.edge = c.edge;
      // 0xABCD is no position in the table, so a value that survives shows that nothing was
      // written.
      WORD position = 0xABCD;
      ASSERT_EQ(lay_TranslateEdgeToPos(LAY_ID_STAPLE, &record, &position), 0) << c.edge << " " << k;
      EXPECT_EQ(position, c.staple[k]) << c.edge << " " << k;
      position = 0xABCD;
      int result = lay_TranslateEdgeToPos(LAY_ID_PUNCH, &record, &position);
      // Edges without a punch position answer 1 and must leave the caller's variable as it was.
      if (c.punch[k] == 0xFFFF) {
        EXPECT_EQ(result, 1) << c.edge << " " << k;
        EXPECT_EQ(position, 0xABCD);
      } else {
        ASSERT_EQ(result, 0) << c.edge << " " << k;
        EXPECT_EQ(position, c.punch[k]) << c.edge << " " << k;
      }
    }
  }
}

TEST(LayoutEdges, RefusesUnknownIdsCodesAndFeedClasses) {
  LayBindingRecord record{1, 4, 0, 0x101};
  WORD position = 0;
  // The same record converts under LAY_ID_STAPLE, so the id alone causes this refusal.
  EXPECT_EQ(lay_TranslateEdgeToPos(267, &record, &position), 1);
  record.edge = 0x505;
  EXPECT_EQ(lay_TranslateEdgeToPos(LAY_ID_STAPLE, &record, &position), 1);
  record.edge = 0xFFFF;
  EXPECT_EQ(lay_TranslateEdgeToPos(LAY_ID_PUNCH, &record, &position), 1);
  // Class 64 is in neither group, and below it orientation 3 has no column; edge 0x101 needs both
  // to pick a position.
  record = {1, 64, 0, 0x101};
  EXPECT_EQ(lay_TranslateEdgeToPos(LAY_ID_STAPLE, &record, &position), 1);
  record = {3, 4, 0, 0x101};
  EXPECT_EQ(lay_TranslateEdgeToPos(LAY_ID_STAPLE, &record, &position), 1);
  // Rows 0, 9 and 10 need no candidate row.
  record = {1, 64, 0, 0x606};
  EXPECT_EQ(lay_TranslateEdgeToPos(LAY_ID_PUNCH, &record, &position), 0);
  EXPECT_EQ(position, 5);
  // This record would convert, which leaves the null pointer as the only reason to refuse.
  EXPECT_EQ(lay_TranslateEdgeToPos(LAY_ID_STAPLE, nullptr, &position), 1);
  EXPECT_EQ(lay_TranslateEdgeToPos(LAY_ID_STAPLE, &record, nullptr), 1);
}

TEST(LayoutEdges, BindingEdgesFollowOrientationAndClass) {
  // Binding edges use the plain codes 0 to 4, not the two-byte codes of the staple and punch
  // edges.
  struct Case {
    WORD edge;
    WORD expected[4];  // 1A, 1B, 2A, 2B
  } cases[] = {
      {0, {0, 0, 0, 0}}, {1, {6, 5, 5, 6}}, {2, {8, 4, 4, 8}},
      {3, {1, 3, 3, 1}}, {4, {2, 7, 7, 2}},
  };
  // Classes 1 and 32 join the ones used above: group A is 1, 4 and 16, group B is 2, 8 and 32.
  const LayBindingRecord shapes[4] = {{1, 1, 0, 0}, {1, 32, 0, 0}, {2, 4, 0, 0}, {2, 8, 0, 0}};
  for (const Case& c : cases) {
    for (int k = 0; k < 4; ++k) {
      LayBindingRecord record = shapes[k];
      record.edge = c.edge;
      WORD position = 0xABCD;
      ASSERT_EQ(lay_TranslateBindingEdge(&record, &position), 0);
      EXPECT_EQ(position, c.expected[k]) << c.edge << " " << k;
    }
  }
  for (WORD edge = 1; edge <= 4; ++edge) {
    LayBindingRecord record{1, 64, 0, edge};
    WORD position = 0;
    EXPECT_EQ(lay_TranslateBindingEdge(&record, &position), 1);
  }
  // 5 is the first code past the table, tried with a valid orientation and class.
  LayBindingRecord record{1, 4, 0, 5};
  WORD position = 0;
  EXPECT_EQ(lay_TranslateBindingEdge(&record, &position), 1);
  EXPECT_EQ(lay_TranslateBindingEdge(nullptr, &position), 1);
}

}  // namespace
