// Page transforms of cells, worked out by hand on a 2000 x 2800 sheet with a
// border of 50 at 254 dpi (one unit, one pixel).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "layout-fixture.h"

namespace {

// A 1900 x 2700 printable page turned a quarter has to fit the 1900 x 1350 half of the sheet. The
// long side limits the scale: 1900 / 2700 = 0.7037 is below 1350 / 1900 = 0.7105, so the turned
// page fills the width and leaves about 13 pixels over in the height.
constexpr float kF2Up = 1900.0f / 2700.0f;   // a portrait page into a turned half sheet
// The border already covers 50 of the 100 gutter pixels, so only the other 50 are taken from the
// printable width of 1900, which leaves 1850.
constexpr float kFitLeft = 1850.0f / 1900.0f;  // a 100-pixel gutter on a side edge, fit on
// The same sum on the height: 2700 - (100 - 50) = 2650.
constexpr float kFitBottom = 2650.0f / 2700.0f;

// One row of the front-side table. The members are filled by position, so their order has to match
// the rows of kPageCases.
struct PageCase {
  const char* name;
  // Applied to a fresh layout_Setup(), so a row states only what differs from a plain portrait
  // one-up page, and no row can affect another.
  std::function<void(PageSetup&)> change;
  int cell;
  // In the order m11, m12, m21, m22, tx, ty, where x' = m11 x + m21 y + tx and y' = m12 x + m22 y
  // + ty, in device pixels.
  PlMatrix want;
};

// The row's own name, so the parameter shows as it in test listings.
void PrintTo(const PageCase& row, std::ostream* os) { *os << row.name; }

class PageTransformTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageTransformTest, FrontSide) {
  const PageCase& c = GetParam();
  PageSetup s = layout_Setup();
  c.change(s);
  PlMatrix got = {};
  // Here side 0 is the front and side 1 the back. pl_ComputeLayoutTransform, used further down,
  // counts the sides from 1.
  ASSERT_EQ(pl_GetPageTransform(&got, &s, c.cell, 0), 0);
  EXPECT_TRUE(layout_Near(got, c.want));
}

void portrait4(PageSetup& s, DWORD order) { layout_Nup(s, 4, order); }
// The form and the page carry separate orientation flags. Both are set here, since a setup with
// only one of them describes a different layout (see the 4-up rows of the PageRotated cases).
void landscape4(PageSetup& s, DWORD order) {
  s.landscape = 1;
  s.pageLandscape = 1;
  layout_Nup(s, 4, order);
}
// At 50 % the page takes 950 x 1350 of the 1900 x 2700 area. Positions 0 to 3 are the corners, so
// position 2 starts at 50 + 950 = 1000 and 50 + 1350 = 1400. Position 4 centres the page: 50 + 475
// = 525 and 50 + 675 = 725.
void zoom50(PageSetup& s, DWORD position) {
  s.zoom = 1;
  s.zoomPercent = 50;
  s.pagePosition = position;
}
// Sets the front width only; GutterBackSide covers the back. With fit off the page keeps its size
// and moves by the gutter less the border, 100 - 50 = 50 pixels: tx goes to 100 for side 1 and to
// 0 for side 2, ty to 100 for side 3 and to 0 for side 4.
void gutter(PageSetup& s, DWORD side, DWORD fit) {
  s.gutterSide = side;
  s.gutterFront = 100;
  s.fitToPaper = fit;
}
// The two amounts differ so that exchanged axes show in the result. A straight shift adds 30 to tx
// and takes 20 from ty: (50, 50) becomes (80, 30).
void shift(PageSetup& s) {
  s.imageShiftKind = 1;
  s.imageShiftX = 30;
  s.imageShiftY = 20;
}

// Upright rows have whole cell corners as their translation. In quarter-turned rows the page's
// origin lies at the lower end of its cell and ty is one pixel less, as pl_RoundFlip does for that
// turn: the upper half of the sheet ends at 1400, so two-up cell 0 has 1399, and the lower half
// ends at 2750, which gives 2749.
const PageCase kPageCases[] = {
    {"OneUpPortrait", [](PageSetup&) {}, 0, {1, 0, 0, 1, 50, 50}},
    {"OneUpLandscape", [](PageSetup& s) { layout_Landscape(s); }, 0, {0, -1, 1, 0, 50, 2749}},
    {"TwoUpPortraitCell0", [](PageSetup& s) { layout_Nup(s, 2, 0); }, 0, {0, -kF2Up, kF2Up, 0, 50, 1399}},
    {"TwoUpPortraitCell1", [](PageSetup& s) { layout_Nup(s, 2, 0); }, 1, {0, -kF2Up, kF2Up, 0, 50, 2749}},
    {"TwoUpLandscapeCell0",
     [](PageSetup& s) {
       // A landscape page lies upright in a half of the portrait-fed sheet, so this matrix has no
       // turn. Cell 0 is the lower half, starting at 50 + 1350 = 1400.
       s.landscape = 1;
       s.pageLandscape = 1;
       layout_Nup(s, 2, 0);
     },
     0,
     {kF2Up, 0, 0, kF2Up, 50, 1400}},
    {"TwoUpLandscapeCell1",
     [](PageSetup& s) {
       // The second page takes the upper half, so the vertical order is the reverse of the
       // portrait two-up rows above.
       s.landscape = 1;
       s.pageLandscape = 1;
       layout_Nup(s, 2, 0);
     },
     1,
     {kF2Up, 0, 0, kF2Up, 50, 50}},
    // 4-up on a portrait sheet: order 3 runs left to right from the top.
    {"FourUpOrder3Cell0", [](PageSetup& s) { portrait4(s, 3); }, 0, {0.5f, 0, 0, 0.5f, 50, 50}},
    {"FourUpOrder3Cell1", [](PageSetup& s) { portrait4(s, 3); }, 1, {0.5f, 0, 0, 0.5f, 1000, 50}},
    {"FourUpOrder3Cell2", [](PageSetup& s) { portrait4(s, 3); }, 2, {0.5f, 0, 0, 0.5f, 50, 1400}},
    {"FourUpOrder3Cell3", [](PageSetup& s) { portrait4(s, 3); }, 3, {0.5f, 0, 0, 0.5f, 1000, 1400}},
    {"FourUpOrder4Cell1", [](PageSetup& s) { portrait4(s, 4); }, 1, {0.5f, 0, 0, 0.5f, 50, 1400}},
    {"FourUpOrder4Cell2", [](PageSetup& s) { portrait4(s, 4); }, 2, {0.5f, 0, 0, 0.5f, 1000, 50}},
    {"FourUpOrder5Cell0", [](PageSetup& s) { portrait4(s, 5); }, 0, {0.5f, 0, 0, 0.5f, 1000, 50}},
    {"FourUpOrder5Cell3", [](PageSetup& s) { portrait4(s, 5); }, 3, {0.5f, 0, 0, 0.5f, 50, 1400}},
    {"FourUpOrder6Cell0", [](PageSetup& s) { portrait4(s, 6); }, 0, {0.5f, 0, 0, 0.5f, 1000, 50}},
    {"FourUpOrder6Cell1", [](PageSetup& s) { portrait4(s, 6); }, 1, {0.5f, 0, 0, 0.5f, 1000, 1400}},
    {"FourUpOrder6Cell2", [](PageSetup& s) { portrait4(s, 6); }, 2, {0.5f, 0, 0, 0.5f, 50, 50}},
    // Orders 0 to 2 place like order 3.
    {"FourUpOrder0Cell1", [](PageSetup& s) { portrait4(s, 0); }, 1, {0.5f, 0, 0, 0.5f, 1000, 50}},
    {"FourUpOrder1Cell2", [](PageSetup& s) { portrait4(s, 1); }, 2, {0.5f, 0, 0, 0.5f, 50, 1400}},
    {"FourUpOrder2Cell3", [](PageSetup& s) { portrait4(s, 2); }, 3, {0.5f, 0, 0, 0.5f, 1000, 1400}},
    // 4-up on a landscape sheet: quarter-turned pages, the first at the
    // bottom left of the sheet (top left once the sheet is turned to read).
    {"FourUpLandscapeOrder3Cell0", [](PageSetup& s) { landscape4(s, 3); }, 0, {0, -0.5f, 0.5f, 0, 50, 2749}},
    {"FourUpLandscapeOrder3Cell1", [](PageSetup& s) { landscape4(s, 3); }, 1, {0, -0.5f, 0.5f, 0, 50, 1399}},
    {"FourUpLandscapeOrder3Cell2", [](PageSetup& s) { landscape4(s, 3); }, 2, {0, -0.5f, 0.5f, 0, 1000, 2749}},
    {"FourUpLandscapeOrder4Cell1", [](PageSetup& s) { landscape4(s, 4); }, 1, {0, -0.5f, 0.5f, 0, 1000, 2749}},
    {"FourUpLandscapeOrder4Cell2", [](PageSetup& s) { landscape4(s, 4); }, 2, {0, -0.5f, 0.5f, 0, 50, 1399}},
    {"FourUpLandscapeOrder5Cell0", [](PageSetup& s) { landscape4(s, 5); }, 0, {0, -0.5f, 0.5f, 0, 50, 1399}},
    {"FourUpLandscapeOrder5Cell3", [](PageSetup& s) { landscape4(s, 5); }, 3, {0, -0.5f, 0.5f, 0, 1000, 2749}},
    {"FourUpLandscapeOrder6Cell0", [](PageSetup& s) { landscape4(s, 6); }, 0, {0, -0.5f, 0.5f, 0, 50, 1399}},
    {"FourUpLandscapeOrder6Cell1", [](PageSetup& s) { landscape4(s, 6); }, 1, {0, -0.5f, 0.5f, 0, 1000, 1399}},
    {"FourUpLandscapeOrder0Cell1", [](PageSetup& s) { landscape4(s, 0); }, 1, {0, -0.5f, 0.5f, 0, 50, 1399}},
    {"FourUpLandscapeOrder2Cell2", [](PageSetup& s) { landscape4(s, 2); }, 2, {0, -0.5f, 0.5f, 0, 1000, 2749}},
    // Zoom 50 % placed by the page position inside the printable area.
    {"Zoom50Position0", [](PageSetup& s) { zoom50(s, 0); }, 0, {0.5f, 0, 0, 0.5f, 50, 50}},
    {"Zoom50Position1", [](PageSetup& s) { zoom50(s, 1); }, 0, {0.5f, 0, 0, 0.5f, 1000, 50}},
    {"Zoom50Position2", [](PageSetup& s) { zoom50(s, 2); }, 0, {0.5f, 0, 0, 0.5f, 1000, 1400}},
    {"Zoom50Position3", [](PageSetup& s) { zoom50(s, 3); }, 0, {0.5f, 0, 0, 0.5f, 50, 1400}},
    {"Zoom50Position4", [](PageSetup& s) { zoom50(s, 4); }, 0, {0.5f, 0, 0, 0.5f, 525, 725}},
    // A 100-pixel gutter: fit off moves the whole area, fit on one edge.
    {"GutterLeft", [](PageSetup& s) { gutter(s, 1, 0); }, 0, {1, 0, 0, 1, 100, 50}},
    {"GutterLeftFit", [](PageSetup& s) { gutter(s, 1, 1); }, 0, {kFitLeft, 0, 0, kFitLeft, 100, 50}},
    {"GutterRight", [](PageSetup& s) { gutter(s, 2, 0); }, 0, {1, 0, 0, 1, 0, 50}},
    {"GutterRightFit", [](PageSetup& s) { gutter(s, 2, 1); }, 0, {kFitLeft, 0, 0, kFitLeft, 50, 50}},
    {"GutterBottom", [](PageSetup& s) { gutter(s, 3, 0); }, 0, {1, 0, 0, 1, 50, 100}},
    {"GutterBottomFit", [](PageSetup& s) { gutter(s, 3, 1); }, 0, {kFitBottom, 0, 0, kFitBottom, 50, 100}},
    {"GutterTop", [](PageSetup& s) { gutter(s, 4, 0); }, 0, {1, 0, 0, 1, 50, 0}},
    {"GutterTopFit", [](PageSetup& s) { gutter(s, 4, 1); }, 0, {kFitBottom, 0, 0, kFitBottom, 50, 50}},
    // Image shift: straight for portrait 1-up and landscape 2-up, turned otherwise.
    {"ShiftPortraitOneUp", [](PageSetup& s) { shift(s); }, 0, {1, 0, 0, 1, 80, 30}},
    {"ShiftPortraitTwoUp",
     [](PageSetup& s) {
       // On a turned page the shift turns too: X takes 30 from ty and Y takes 20 from tx, so the
       // unshifted (50, 1399) becomes (30, 1369).
       layout_Nup(s, 2, 0);
       shift(s);
     },
     0,
     {0, -kF2Up, kF2Up, 0, 30, 1369}},
    {"ShiftLandscapeTwoUp",
     [](PageSetup& s) {
       // Landscape two-up pages are upright, so the shift applies straight: (50, 1400) becomes
       // (80, 1380).
       s.landscape = 1;
       s.pageLandscape = 1;
       layout_Nup(s, 2, 0);
       shift(s);
     },
     0,
     {kF2Up, 0, 0, kF2Up, 80, 1380}},
    {"ShiftLandscapeOneUp",
     [](PageSetup& s) {
       // Turned like the portrait two-up row: (50, 2749) becomes (50 - 20, 2749 - 30) = (30,
       // 2719).
       layout_Landscape(s);
       shift(s);
     },
     0,
     {0, -1, 1, 0, 30, 2719}},
    // Binding-edge turns of the printable area.
    {"BindingPortrait1", [](PageSetup& s) { s.bindingEdgeKind = 1; }, 0, {1, 0, 0, 1, 50, 50}},
    {"BindingPortrait2", [](PageSetup& s) { s.bindingEdgeKind = 2; }, 0, {-1, 0, 0, -1, 1949, 2749}},
    {"BindingPortrait3", [](PageSetup& s) { s.bindingEdgeKind = 3; }, 0, {-1, 0, 0, -1, 1949, 2749}},
    {"BindingLandscape1",
     [](PageSetup& s) {
       // Kind 1 turns a landscape page the other way round from the unbound one. The origin moves
       // to the right edge at 1950, less the one pixel for the flipped axis.
       layout_Landscape(s);
       s.bindingEdgeKind = 1;
     },
     0,
     {0, 1, -1, 0, 1949, 50}},
    {"BindingLandscape2",
     [](PageSetup& s) {
       // Kind 2 gives the same matrix as OneUpLandscape, while on a portrait page it makes a half
       // turn. The effect of a kind therefore has to be looked up per orientation.
       layout_Landscape(s);
       s.bindingEdgeKind = 2;
     },
     0,
     {0, -1, 1, 0, 50, 2749}},
    {"BindingLandscape3",
     [](PageSetup& s) {
       // Kind 3 turns the page in both orientations; for landscape the result equals that of kind
       // 1.
       layout_Landscape(s);
       s.bindingEdgeKind = 3;
     },
     0,
     {0, 1, -1, 0, 1949, 50}},
};

// The row name becomes part of the test name, and GoogleTest accepts only unique names of letters,
// digits and underscores there. A new row has to keep to that.
INSTANTIATE_TEST_SUITE_P(Layout, PageTransformTest, ::testing::ValuesIn(kPageCases),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST(PageTransform, A4At600DpiWithinAThousandthOfAPixel) {
  PageSetup s = layout_Setup();
  // Paper sizes are in tenths of a millimetre, 254 to the inch, so pixels are units x dpi / 254.
  // At 600 dpi the border no longer falls on a whole pixel, unlike in the table above.
  s.formPaper = layout_Paper(2100, 2970, 50);
  s.outputPaper = s.formPaper;
  s.resolutionX = 600;
  s.resolutionY = 600;
  PlMatrix got = {};
  ASSERT_EQ(pl_GetPageTransform(&got, &s, 0, 0), 0);
  const float border = 50.0f * 600.0f / 254.0f;  // 118.11 pixels
  EXPECT_TRUE(layout_Near(got, {1, 0, 0, 1, border, border}));
}

TEST(PageTransform, BackSideTurnedForLongEdgeOnly) {
  PageSetup s = layout_Setup();
  s.duplexKind = 2;
  PlMatrix got = {};
  ASSERT_EQ(pl_GetPageTransform(&got, &s, 0, 1), 0);
  // The half turn goes about the whole sheet: 2000 - 50 = 1950 and 2800 - 50 = 2750. It lacks the
  // one-pixel step of the binding turns, which end at 1949 and 2749.
  EXPECT_TRUE(layout_Near(got, {-1, 0, 0, -1, 1950, 2750}));
  s.duplexKind = 1;
  ASSERT_EQ(pl_GetPageTransform(&got, &s, 0, 1), 0);
  EXPECT_TRUE(layout_Near(got, {1, 0, 0, 1, 50, 50}));
}

TEST(PageTransform, RefusesBadArguments) {
  PageSetup s = layout_Setup();
  PlMatrix got = {};
  EXPECT_EQ(pl_GetPageTransform(nullptr, &s, 0, 0), -1);
  EXPECT_EQ(pl_GetPageTransform(&got, nullptr, 0, 0), -1);
  EXPECT_EQ(pl_GetPageTransform(&got, &s, 32, 0), -1);
  EXPECT_EQ(pl_GetPageTransform(&got, &s, -1, 0), -1);
  // Sides are 0 and 1 for this call, so 2 is refused, though it is the back side for
  // pl_ComputeLayoutTransform.
  EXPECT_EQ(pl_GetPageTransform(&got, &s, 0, 2), -1);
  LayoutRecord record = {};
  // The null last argument is not what fails here: the tests below pass it too and succeed.
  EXPECT_EQ(pl_ComputeLayoutTransform(&got, nullptr, 1, 1, nullptr), -1);
  EXPECT_EQ(pl_ComputeLayoutTransform(nullptr, &record, 1, 1, nullptr), -1);
}

// The layout transform before the device conversion (y-up frame) shows the
// page position and the gutter edge as mirrored on back sides.
struct BackSideCase {
  const char* name;
  DWORD duplexKind;
  bool landscape;
  DWORD position;
  // 1 is the front and 2 the back.
  int side;
  // Worked out with y growing upwards and the border still inside the page. Position 0 puts the
  // half-size page's printable corner at (50, 1400); that corner is (50, 50) on the page, or (25,
  // 25) after scaling, so the translation is (25, 1375).
  float tx;
  float ty;
};

// The row's own name, so the parameter shows as it in test listings.
void PrintTo(const BackSideCase& row, std::ostream* os) { *os << row.name; }

class BackSidePositionTest : public ::testing::TestWithParam<BackSideCase> {};

TEST_P(BackSidePositionTest, LayoutTranslation) {
  const BackSideCase& c = GetParam();
  PageSetup s = layout_Setup();
  if (c.landscape) layout_Landscape(s);
  s.duplexKind = c.duplexKind;
  zoom50(s, c.position);
  LayoutRecord record = {};
  ASSERT_EQ(pl_BuildLayoutRecord(&record, &s), 0);
  PlMatrix got = {};
  ASSERT_EQ(pl_ComputeLayoutTransform(&got, &record, 1, c.side, nullptr), 0);
  // A landscape page is turned a quarter in this frame, so its position moves along the other
  // sheet axis. The short-edge back of position 0 differs from the front in ty, by 1350, and the
  // long-edge back in tx, by 950.
  PlMatrix want = c.landscape ? PlMatrix{0, 0.5f, -0.5f, 0, c.tx, c.ty} : PlMatrix{0.5f, 0, 0, 0.5f, c.tx, c.ty};
  EXPECT_TRUE(layout_Near(got, want));
}

// Position 4 is the centre and has no mirror image, so it stays put on the back. A one-sided job
// mirrors nothing, even when side 2 is asked for.
const BackSideCase kBackSideCases[] = {
    // Portrait sheet, long edge: 0 <-> 1, 2 <-> 3.
    {"LongEdgeFront0", 2, false, 0, 1, 25, 1375},
    {"LongEdgeBack0", 2, false, 0, 2, 975, 1375},
    {"LongEdgeBack2", 2, false, 2, 2, 25, 25},
    {"LongEdgeBack4", 2, false, 4, 2, 500, 700},
    // Portrait sheet, short edge: 0 <-> 3, 1 <-> 2.
    {"ShortEdgeBack0", 1, false, 0, 2, 25, 25},
    {"ShortEdgeBack1", 1, false, 1, 2, 975, 25},
    {"SimplexSide2", 0, false, 0, 2, 25, 1375},
    // Landscape sheet: short edge 0 <-> 1, long edge 0 <-> 3.
    {"LandscapeFront0", 1, true, 0, 1, 1025, 25},
    {"LandscapeShortEdgeBack0", 1, true, 0, 2, 1025, 1375},
    {"LandscapeLongEdgeBack0", 2, true, 0, 2, 1975, 25},
    {"LandscapeLongEdgeBack1", 2, true, 1, 2, 1975, 1375},
};

INSTANTIATE_TEST_SUITE_P(Layout, BackSidePositionTest, ::testing::ValuesIn(kBackSideCases),
                         [](const ::testing::TestParamInfo<BackSideCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(GutterBackSide, EdgeMirroredAndBackWidthTaken) {
  PageSetup s = layout_Setup();
  // Different widths for the two sides show which one was taken. Less the border of 50 they move
  // the page by 100 - 50 = 50 on the front and 150 - 50 = 100 on the back.
  s.gutterFront = 100;
  s.gutterBack = 150;
  LayoutRecord record = {};
  PlMatrix got = {};
  // Long edge: the left gutter is on the right of the back side.
  s.duplexKind = 2;
  s.gutterSide = 1;
  ASSERT_EQ(pl_BuildLayoutRecord(&record, &s), 0);
  ASSERT_EQ(pl_ComputeLayoutTransform(&got, &record, 1, 2, nullptr), 0);
  EXPECT_TRUE(layout_Near(got, {1, 0, 0, 1, -100, 0}));
  ASSERT_EQ(pl_ComputeLayoutTransform(&got, &record, 1, 1, nullptr), 0);
  EXPECT_TRUE(layout_Near(got, {1, 0, 0, 1, 50, 0}));
  // Short edge: the bottom gutter is at the top of the back side.
  s.duplexKind = 1;
  s.gutterSide = 3;
  ASSERT_EQ(pl_BuildLayoutRecord(&record, &s), 0);
  ASSERT_EQ(pl_ComputeLayoutTransform(&got, &record, 1, 2, nullptr), 0);
  EXPECT_TRUE(layout_Near(got, {1, 0, 0, 1, 0, 100}));
}

TEST(LayoutRecord, LandscapeFormExchangesSides) {
  PageSetup s = layout_Setup();
  s.formPaper = layout_Paper(2000, 2800, 50);
  // Each value from here on is different, so a field filled from the wrong source cannot pass by
  // chance.
  s.formPaper.centredLeft = 40;
  s.formPaper.centredTop = 60;
  s.formPaper.printableWidth = 1910;
  s.formPaper.printableHeight = 2680;
  s.formPaper.marginLeft = 41;
  s.formPaper.marginRight = 42;
  s.formPaper.marginTop = 43;
  s.formPaper.marginBottom = 44;
  s.gutterFront = 7;
  s.imageShiftY = 9;
  s.landscape = 1;
  LayoutRecord r = {};
  ASSERT_EQ(pl_BuildLayoutRecord(&r, &s), 0);
  EXPECT_EQ(r.sheetWidth, 2800);
  EXPECT_EQ(r.sheetHeight, 2000);
  // The landscape left edge comes from centredTop, 60, and the right edge is 60 + 2680 = 2740. Top
  // and bottom come from the horizontal values: 40 and 40 + 1910 = 1950.
  EXPECT_EQ(r.left, 60);
  EXPECT_EQ(r.bottom, 1950);
  EXPECT_EQ(r.right, 2740);
  EXPECT_EQ(r.top, 40);
  // The margins exchange in pairs: left and right take the paper's top and bottom, top and bottom
  // take its left and right.
  EXPECT_EQ(r.marginLeft, 43);
  EXPECT_EQ(r.marginRight, 44);
  EXPECT_EQ(r.marginTop, 41);
  EXPECT_EQ(r.marginBottom, 42);
  // The output paper is not exchanged: it keeps its portrait width, and its bottom is 50 + 2700 =
  // 2750.
  EXPECT_EQ(r.outputWidth, 2000);
  EXPECT_EQ(r.outputBottom, 2750);
  EXPECT_EQ(r.gutterFront, 7);
  EXPECT_EQ(r.imageShiftY, 9);
  s.landscape = 0;
  // Writes into the record still holding the landscape values, so the checks below also prove that
  // these four edges are overwritten.
  ASSERT_EQ(pl_GetLayoutParams(&r, &s), 0);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.bottom, 2740);
  EXPECT_EQ(r.right, 1950);
  EXPECT_EQ(r.top, 60);
  EXPECT_EQ(pl_GetLayoutParams(nullptr, &s), -1);
}

TEST(Conversion, ToDeviceByAxis) {
  PageSetup s = layout_Setup();
  s.resolutionX = 600;
  s.resolutionY = 300;
  float value = -5;
  // 254 units are one inch, so the result is the resolution of the chosen axis itself. The two
  // resolutions differ to show that the axis is respected.
  ASSERT_EQ(pl_ToDevice(&s, 254, PL_AXIS_X, &value), 0);
  EXPECT_EQ(value, 600);
  ASSERT_EQ(pl_ToDevice(&s, 254, PL_AXIS_Y, &value), 0);
  EXPECT_EQ(value, 300);
  LONG whole = 0;
  ASSERT_EQ(pl_ToDeviceInt(&s, 100, PL_AXIS_X, &whole), 0);
  EXPECT_EQ(whole, 236);  // 236.22
  s.resolutionY = 0;
  // A marker value: on a resolution of 0 the call has to fail and leave the caller's variable as
  // it was.
  value = -5;
  EXPECT_EQ(pl_ToDevice(&s, 254, PL_AXIS_Y, &value), -1);
  EXPECT_EQ(value, -5);
  EXPECT_EQ(pl_ToDevice(nullptr, 254, PL_AXIS_X, &value), -1);
}

TEST(Matrix, ProductAppliesTheFirstFirst) {
  const PlMatrix turn = {0, 1, -1, 0, 0, 0};  // (x, y) -> (-y, x)
  const PlMatrix move = {1, 0, 0, 1, 10, 20};
  PlMatrix out = {};
  // Following the origin shows the order: the move takes it to (10, 20), the turn then to (-20,
  // 10), which is the translation of the product.
  pl_Multiply(&out, &move, &turn);  // move, then turn: (x, y) -> (-(y + 20), x + 10)
  EXPECT_TRUE(layout_Near(out, {0, 1, -1, 0, -20, 10}));
  PlMatrix a = turn;
  // The result replaces the first operand. The origin stays put under the turn and is then moved
  // to (10, 20); the turning part is the same in both products, so only the translation tells the
  // order.
  pl_MultiplyInto(&a, &move);  // turn, then move
  EXPECT_TRUE(layout_Near(a, {0, 1, -1, 0, 10, 20}));
}

struct RoundFlipCase {
  PlMatrix in;
  PlMatrix want;
};

// pl_RoundFlip changes the translation only, by whole pixels and in place. The half turn and the
// two quarter turns here are the source of the 1949, 2749 and 1399 in the page table.
TEST(Matrix, RoundFlipCases) {
  const RoundFlipCase cases[] = {
      {{-1, 0, 0, -1, 10, 20}, {-1, 0, 0, -1, 9, 19}},
      {{1, 0, 0, -1, 10, 20}, {1, 0, 0, -1, 9, 20}},
      {{-1, 0, 0, 1, 10, 20}, {-1, 0, 0, 1, 10, 19}},
      {{0, 1, -1, 0, 10, 20}, {0, 1, -1, 0, 9, 20}},
      {{0, -1, 1, 0, 10, 20}, {0, -1, 1, 0, 10, 19}},
      {{0, 1, 1, 0, 10, 20}, {0, 1, 1, 0, 9, 19}},
      // Unchanged: straight, both-negative quarter turn, a general matrix.
      {{1, 0, 0, 1, 10, 20}, {1, 0, 0, 1, 10, 20}},
      {{0, -1, -1, 0, 10, 20}, {0, -1, -1, 0, 10, 20}},
      {{1, 1, 0, 1, 10, 20}, {1, 1, 0, 1, 10, 20}},
  };
  for (const RoundFlipCase& c : cases) {
    PlMatrix m = c.in;
    pl_RoundFlip(&m);
    EXPECT_TRUE(layout_Near(m, c.want, 0));
  }
}

TEST(CellOrder, TypeTable) {
  // The arguments are the pages per sheet, the order setting and the landscape flag. The type
  // returned is what pl_CellPosition takes as its first argument.
  EXPECT_EQ(pl_OrderType(1, 5, 1), 4);
  EXPECT_EQ(pl_OrderType(2, 1, 0), 5);
  EXPECT_EQ(pl_OrderType(2, 0, 0), 1);
  EXPECT_EQ(pl_OrderType(2, 4, 1), 1);
  EXPECT_EQ(pl_OrderType(2, 2, 1), 5);
  // Indexed by the order setting. Orders 0 to 3 share one type in each orientation, which is why
  // the 4-up rows for orders 0 to 2 match those of order 3.
  const int portrait[7] = {4, 4, 4, 4, 5, 6, 7};
  const int landscape[7] = {1, 1, 1, 1, 0, 5, 4};
  for (DWORD order = 0; order < 7; ++order) {
    EXPECT_EQ(pl_OrderType(16, order, 0), portrait[order]);
    EXPECT_EQ(pl_OrderType(8, order, 1), landscape[order]);
  }
  // An order past the end of the tables gives -1, not a default type.
  EXPECT_EQ(pl_OrderType(4, 7, 0), -1);
}

TEST(CellOrder, PositionsOnA4x2Grid) {
  // Cell 5 of 4 columns x 2 rows, and cell 13 taken modulo 8.
  const int want[8][2] = {{1, 1}, {2, 1}, {2, 1}, {1, 1}, {1, 0}, {2, 0}, {2, 0}, {1, 0}};
  for (int type = 0; type < 8; ++type) {
    int c = -1, r = -1;
    pl_CellPosition(type, 5, 4, 2, &c, &r);
    EXPECT_EQ(c, want[type][0]) << type;
    EXPECT_EQ(r, want[type][1]) << type;
    // 13 modulo the 8 cells of the grid is 5, so the same table row applies.
    pl_CellPosition(type, 13, 4, 2, &c, &r);
    EXPECT_EQ(c, want[type][0]) << type;
  }
  int c = -1, r = -1;
  // For type -1, which pl_OrderType returns for an unknown order, column and row both come back as
  // the index itself. Here that is 3, outside the 2 x 2 grid, so a caller has to check the type
  // first.
  pl_CellPosition(-1, 3, 2, 2, &c, &r);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(r, 3);
}

TEST(CellRect, FourUpCellsOnTheCurrentSide) {
  PageSetup s = layout_Setup();
  portrait4(s, 3);
  auto context = layout_Context(s);
  LONG rect[4] = {};
  ASSERT_EQ(pl_GetCellRect(context.get(), rect, 0), 0);
  // The rectangle is left, top, right, bottom in device pixels. A cell is 950 x 1350, and its
  // right and bottom edges are the left and top of its neighbours, as cell 3 below shows.
  EXPECT_EQ(rect[0], 50);
  EXPECT_EQ(rect[1], 50);
  EXPECT_EQ(rect[2], 1000);
  EXPECT_EQ(rect[3], 1400);
  ASSERT_EQ(pl_GetCellRect(context.get(), rect, 3), 0);
  EXPECT_EQ(rect[0], 1000);
  EXPECT_EQ(rect[1], 1400);
  EXPECT_EQ(rect[2], 1950);
  EXPECT_EQ(rect[3], 2750);
  EXPECT_EQ(pl_GetCellRect(context.get(), rect, 32), -1);
  EXPECT_EQ(pl_GetCellRect(nullptr, rect, 0), -1);
}

TEST(CellRect, TruncatesFractions) {
  PageSetup s = layout_Setup();
  s.outputPaper = layout_Paper(2001, 2801, 50);
  layout_Nup(s, 4, 3);
  auto context = layout_Context(s);
  LONG rect[4] = {};
  // Columns split 1901 pixels: 50 .. 1000.5 .. 1951; rows 2701: 50 .. 1400.5 .. 2751.
  ASSERT_EQ(pl_GetCellRect(context.get(), rect, 3), 0);
  // Half of 1901 is 950.5, so the edge lies at 1000.5 and is cut to 1000; rounding up would give
  // 1001.
  EXPECT_EQ(rect[0], 1000);
  EXPECT_EQ(rect[1], 1400);
  EXPECT_EQ(rect[2], 1951);
  EXPECT_EQ(rect[3], 2751);
}

struct RotatedCase {
  DWORD booklet;
  DWORD landscape;
  DWORD pageLandscape;
  DWORD pages;
  int want;
};

TEST(PageRotated, Cases) {
  // One-up pages are turned when landscape, two-up pages when portrait. In the 4-up rows the two
  // flags disagree and the result follows pageLandscape; in the booklet rows it follows landscape.
  const RotatedCase cases[] = {
      {0, 0, 0, 1, 0}, {0, 1, 1, 1, 1}, {0, 0, 0, 2, 1}, {0, 1, 1, 2, 0},
      {0, 0, 1, 4, 1}, {0, 1, 0, 4, 0}, {1, 1, 0, 1, 1}, {1, 0, 1, 1, 0},
  };
  for (const RotatedCase& c : cases) {
    PageSetup s = layout_Setup();
    s.landscape = c.landscape;
    s.pageLandscape = c.pageLandscape;
    layout_Nup(s, c.pages, 0);
    auto context = layout_Context(s);
    // The booklet flag belongs to the job and not to the PageSetup, so it is set on the finished
    // context.
    context->job.booklet = c.booklet;
    EXPECT_EQ(pl_IsPageRotated(context.get()), c.want)
        << c.booklet << " " << c.landscape << " " << c.pageLandscape << " " << c.pages;
  }
  // Without a context the answer is 1, not the -1 of the other calls, so a caller cannot tell it
  // from a page that really is turned.
  EXPECT_EQ(pl_IsPageRotated(nullptr), 1);
}

}  // namespace
