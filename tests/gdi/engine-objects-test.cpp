// Colour translations, transforms, paths, clips and brush realization.
#include <gtest/gtest.h>

#include "gdi-test-support.h"

namespace {

class ObjectTest : public EngineTest {};

// Builds one translation per case, asks it about a single colour and frees it. The plain identity
// clears the top byte (0xFF112233 becomes 0x00112233), the alpha identity keeps it, and the swap
// exchanges the lowest and third bytes while also clearing the top one.
TEST_F(ObjectTest, TranslationKinds) {
  // Three entries, so index 3 is the first one past the end; the last case expects 0 for it.
  const ULONG table[3] = {0x00FFFFFF, 0x00123456, 0x00000000};
  struct Case {
    ULONG kind;
    ULONG in;
    ULONG out;
  } cases[] = {
      {PLAT_XLATE_IDENTITY, 0xFF112233, 0x00112233},       {PLAT_XLATE_IDENTITY, 0x000000FF, 0x000000FF},
      {PLAT_XLATE_SWAP_RB, 0x000000FF, 0x00FF0000},        {PLAT_XLATE_SWAP_RB, 0x0000FF00, 0x0000FF00},
      {PLAT_XLATE_SWAP_RB, 0xFF112233, 0x00332211},        {PLAT_XLATE_IDENTITY_ALPHA, 0xFF000000, 0xFF000000},
      {PLAT_XLATE_IDENTITY_ALPHA, 0x00FF0000, 0x00FF0000}, {PLAT_XLATE_TABLE, 0, 0x00FFFFFF},
      {PLAT_XLATE_TABLE, 1, 0x00123456},                   {PLAT_XLATE_TABLE, 3, 0},
  };
  for (const Case& c : cases) {
    // Only the table kind receives the table. The other kinds get a null pointer together with a
    // count of 3, so building them must not depend on the two agreeing.
    XLATEOBJ* xo = plat_BuildXlate(c.kind, c.kind == PLAT_XLATE_TABLE ? table : nullptr, 3);
    ASSERT_NE(xo, nullptr);
    EXPECT_EQ(XLATEOBJ_iXlate(xo, c.in), c.out) << "kind " << c.kind << " in " << std::hex << c.in;
    plat_FreeXlate(xo);
  }
  // The alpha identity changes no bit of a colour, so it is marked XO_TRIVIAL, the flag by which a
  // driver knows it can skip translating.
  XLATEOBJ* trivial = plat_BuildXlate(PLAT_XLATE_IDENTITY_ALPHA, nullptr, 0);
  EXPECT_EQ(trivial->flXlate, static_cast<FLONG>(XO_TRIVIAL));
  plat_FreeXlate(trivial);
  XLATEOBJ* indexed = plat_BuildXlate(PLAT_XLATE_TABLE, table, 3);
  EXPECT_EQ(indexed->flXlate, static_cast<FLONG>(XO_TABLE));
  EXPECT_EQ(indexed->cEntries, 3u);
  EXPECT_EQ(indexed->pulXlate[1], 0x00123456u);
  // The result is dropped because the call is made for its log line, which must show the flags,
  // the entry count, the index asked for and the colour found.
  XLATEOBJ_iXlate(indexed, 1);
  EXPECT_EQ(LastEngineLine(), "XLATEOBJ_iXlate(xlate{fl=0x2,src=1,dst=8,entries=3}, 0x00000001) = 0x00123456");
  plat_FreeXlate(indexed);
  // Without a translation object the colour comes back whole, top byte included, unlike the plain
  // identity kind, which would clear that byte.
  EXPECT_EQ(XLATEOBJ_iXlate(nullptr, 0xFF123456), 0xFF123456u);
  // A table translation needs a table, and a kind outside the known ones is refused; both answer
  // null instead of an object that would fail later.
  EXPECT_EQ(plat_BuildXlate(PLAT_XLATE_TABLE, nullptr, 0), nullptr);
  EXPECT_EQ(plat_BuildXlate(9, nullptr, 0), nullptr);
}

// Applies six matrices to one point each, in both output forms. Fixed-point results carry 16 units
// per pixel: offset (10,-2) moves (3,4) to (13,2), which is (208,32) in fixed point. In the
// general case x is fed by eM21 and y by eM12, so (4096,0) turns into (0,4096).
TEST_F(ObjectTest, TransformComplexityAndFixedPointResults) {
  struct Case {
    XFORML m;
    ULONG complexity;
    POINTL in;
    POINTFIX fx;  // XF_LTOFX
    POINTL l;     // XF_LTOL
  } cases[] = {
      {{1, 0, 0, 1, 0, 0}, GX_IDENTITY, {3, -4}, {48, -64}, {3, -4}},
      {{1, 0, 0, 1, 10, -2}, GX_OFFSET, {3, 4}, {208, 32}, {13, 2}},
      {{0.5f, 0, 0, 2, 0, 0}, GX_SCALE, {3, 5}, {24, 160}, {2, 10}},  // 1.5 rounds away from zero
      {{0, 1, -1, 0, 0, 0}, GX_GENERAL, {4096, 0}, {0, 65536}, {0, 4096}},
      {{0.02f, 0, 0, -0.02f, 0, 0}, GX_SCALE, {0, 4096}, {0, -1311}, {0, -82}},  // -81.92 / -1310.72
      {{-0.5f, 0, 0, 1, 0, 0}, GX_SCALE, {3, 0}, {-24, 0}, {-2, 0}},
  };
  for (const Case& c : cases) {
    XFORMOBJ* xo = plat_BuildXform(&c.m);
    ASSERT_NE(xo, nullptr);
    XFORML got{};
    // The return value is the complexity class, derived from the matrix alone, since the builder
    // is given nothing else; the matrix itself comes back through the second argument.
    EXPECT_EQ(XFORMOBJ_iGetXform(xo, &got), c.complexity);
    EXPECT_EQ(got.eM11, c.m.eM11);
    EXPECT_EQ(got.eDy, c.m.eDy);
    POINTL in = c.in;
    POINTFIX fx{};
    // Fixed-point output is rounded from the exact product, not from the rounded pixel. For -0.02
    // times 4096 the product is -81.92, and 16 times that is -1310.72, giving -1311; going through
    // the pixel value -82 would give -1312.
    ASSERT_TRUE(XFORMOBJ_bApplyXform(xo, XF_LTOFX, 1, &in, &fx));
    EXPECT_EQ(fx.x, c.fx.x) << c.complexity;
    EXPECT_EQ(fx.y, c.fx.y) << c.complexity;
    POINTL l{};
    // Whole-pixel output rounds to nearest with halves going away from zero, so 1.5 becomes 2 and
    // -1.5 becomes -2. A plain cast would truncate both towards zero.
    ASSERT_TRUE(XFORMOBJ_bApplyXform(xo, XF_LTOL, 1, &in, &l));
    EXPECT_EQ(l.x, c.l.x);
    EXPECT_EQ(l.y, c.l.y);
    plat_FreeXform(xo);
  }
  // A missing transform is reported by the error code, which callers must tell apart from the
  // complexity classes.
  EXPECT_EQ(XFORMOBJ_iGetXform(nullptr, nullptr), DDI_ERROR);
}

// The matrix maps x to 2x + 16 and y to 4y. The inverse therefore takes (20,8) to ((20 - 16) / 2,
// 8 / 4) = (2,2), and (16,0) to the origin.
TEST_F(ObjectTest, TransformInverseAndItsFailures) {
  const XFORML m{2, 0, 0, 4, 16, 0};
  XFORMOBJ* xo = plat_BuildXform(&m);
  POINTL points[2] = {{20, 8}, {16, 0}};
  // Input and output are the same array, so the conversion has to work in place: both coordinates
  // of a point must be read before either is overwritten.
  ASSERT_TRUE(XFORMOBJ_bApplyXform(xo, XF_INV_LTOL, 2, points, points));
  EXPECT_EQ(points[0].x, 2);
  EXPECT_EQ(points[0].y, 2);
  EXPECT_EQ(points[1].x, 0);
  POINTFIX fixed{320, 128};  // (20, 8) in pixels
  POINTL back{};
  // The same point in fixed point, 320 / 16 = 20 and 128 / 16 = 8, must lead back to the same
  // logical point as the whole-pixel mode did.
  ASSERT_TRUE(XFORMOBJ_bApplyXform(xo, XF_INV_FXTOL, 1, &fixed, &back));
  EXPECT_EQ(back.x, 2);
  EXPECT_EQ(back.y, 2);
  // An unknown mode and a missing input array both make the call fail.
  EXPECT_FALSE(XFORMOBJ_bApplyXform(xo, 7, 1, &fixed, &back));
  EXPECT_FALSE(XFORMOBJ_bApplyXform(xo, XF_LTOL, 1, nullptr, &back));
  plat_FreeXform(xo);
  // The determinant is 1 * 1 - 1 * 1 = 0, so no inverse exists and the inverse modes have nothing
  // to compute with. Building the object still has to work, because forward use of such a matrix
  // is legitimate.
  const XFORML singular{1, 1, 1, 1, 0, 0};
  XFORMOBJ* flat = plat_BuildXform(&singular);
  EXPECT_FALSE(XFORMOBJ_bApplyXform(flat, XF_INV_LTOL, 1, points, points));
  // 1e9 times 100 is 1e11, far outside a 32-bit coordinate even before the factor 16 of fixed
  // point, so the call must report failure instead of storing a wrapped value.
  const XFORML huge{1e9f, 0, 0, 1, 0, 0};
  XFORMOBJ* big = plat_BuildXform(&huge);
  POINTL far{100, 0};
  EXPECT_FALSE(XFORMOBJ_bApplyXform(big, XF_LTOFX, 1, &far, &fixed));
  plat_FreeXform(big);
  plat_FreeXform(flat);
}

// Builds a path from three records and reads it back. The first two records form one closed
// figure, because the first lacks PD_ENDSUBPATH and the second continues it with a curve; the
// third is a separate open line.
TEST_F(ObjectTest, PathEnumeratesItsRecordsAndBounds) {
  const POINTFIX a[] = {{16, 32}, {160, 32}, {160, -48}};
  const POINTFIX b[] = {{100, -100}, {0, -100}, {16, 0}};
  const POINTFIX c[] = {{400, 400}, {480, 420}};
  const PlatPathRecord records[] = {{PD_BEGINSUBPATH, 3, a},
                                    {PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE, 3, b},
                                    {PD_BEGINSUBPATH | PD_ENDSUBPATH, 2, c}};
  PATHOBJ* po = plat_BuildPath(records, 3, 0);
  ASSERT_NE(po, nullptr);
  // The path as a whole is marked as holding curves because its second record carries PD_BEZIERS.
  EXPECT_EQ(po->fl, static_cast<FLONG>(PO_BEZIERS));
  EXPECT_EQ(po->cCurves, 4u);  // two lines, one curve, one line
  RECTFX bounds;
  PATHOBJ_vGetBounds(po, &bounds);
  // The bounds cover the control points, not just the drawn curve. Left 0 and top -100 come from
  // the control points (100,-100) and (0,-100), which the curve itself doesn't reach.
  EXPECT_EQ(bounds.xLeft, 0);
  EXPECT_EQ(bounds.yTop, -100);
  EXPECT_EQ(bounds.xRight, 480);
  EXPECT_EQ(bounds.yBottom, 420);
  EXPECT_EQ(LastEngineLine(), "PATHOBJ_vGetBounds(path{fl=0x1,curves=4,records=3}) = (0,-100,480,420)");
  // The second pass shows that PATHOBJ_vEnumStart rewinds a path that has been read to its end.
  for (int pass = 0; pass < 2; ++pass) {
    PATHOBJ_vEnumStart(po);
    for (int i = 0; i < 3; ++i) {
      PATHDATA data{};
      const BOOL more = PATHOBJ_bEnum(po, &data);
      // The return value means that more records follow, not that this one is valid. The last
      // record arrives together with FALSE, so a loop that stops on FALSE before using the data
      // would lose it.
      EXPECT_EQ(more, i < 2 ? TRUE : FALSE) << i;
      EXPECT_EQ(data.flags, records[i].flags);
      ASSERT_EQ(data.count, records[i].count);
      for (ULONG k = 0; k < data.count; ++k) {
        EXPECT_EQ(data.pptfx[k].x, records[i].points[k].x);
        EXPECT_EQ(data.pptfx[k].y, records[i].points[k].y);
      }
    }
    // Reading on past the last record also returns FALSE, and only the count of 0 tells this apart
    // from the last real record.
    PATHDATA after{};
    EXPECT_FALSE(PATHOBJ_bEnum(po, &after));
    EXPECT_EQ(after.count, 0u);
  }
  EngDeletePath(po);
  PATHOBJ_vGetBounds(po, &bounds);  // a freed path is unknown: empty bounds
  EXPECT_EQ(bounds.xRight, 0);
}

// An ellipse is stored as curves but also marked PO_ELLIPSE, so a driver can recognise the shape
// without analysing its points. The bounds equal the rectangle it was built from.
TEST_F(ObjectTest, EllipsePathIsMarkedAndBoundedByItsRectangle) {
  const RECTFX rect{160, 320, 800, 640};
  PATHOBJ* po = plat_BuildEllipsePath(&rect);
  ASSERT_NE(po, nullptr);
  EXPECT_EQ(po->fl, static_cast<FLONG>(PO_ELLIPSE | PO_BEZIERS));
  RECTFX bounds;
  PATHOBJ_vGetBounds(po, &bounds);
  EXPECT_EQ(bounds.xLeft, 160);
  EXPECT_EQ(bounds.yTop, 320);
  EXPECT_EQ(bounds.xRight, 800);
  EXPECT_EQ(bounds.yBottom, 640);
  PATHOBJ_vEnumStart(po);
  PATHDATA data;
  // The first record holds just the starting point, in the middle of the right edge: x is 800 and
  // y is (320 + 640) / 2 = 480.
  EXPECT_TRUE(PATHOBJ_bEnum(po, &data));
  EXPECT_EQ(data.count, 1u);
  EXPECT_EQ(data.pptfx[0].x, 800);
  EXPECT_EQ(data.pptfx[0].y, 480);
  // The second and last record closes the figure with 12 points, which is four curves of three
  // points each; a curve's start is the end of the one before it.
  EXPECT_FALSE(PATHOBJ_bEnum(po, &data));
  EXPECT_EQ(data.flags, static_cast<FLONG>(PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE));
  EXPECT_EQ(data.count, 12u);
  plat_FreePath(po);
}

// Covers the three clip complexities: a region, a rectangle and a trivial clip. Pixel bounds are
// widened outwards to whole pixels, while the path handed back keeps the exact fixed-point
// outline.
TEST_F(ObjectTest, ClipsGiveTheirAreaAsAPath) {
  const POINTFIX triangle[] = {{17, 30}, {330, 30}, {100, 200}};
  PATHOBJ* region = plat_BuildPolygonPath(triangle, 3, TRUE);
  CLIPOBJ* complex = plat_BuildRegionClip(region);
  ASSERT_NE(complex, nullptr);
  EXPECT_EQ(complex->iDComplexity, DC_COMPLEX);
  EXPECT_EQ(complex->rclBounds.left, 1);     // 17 / 16 rounded down
  EXPECT_EQ(complex->rclBounds.top, 1);      // 30 / 16 rounded down
  EXPECT_EQ(complex->rclBounds.right, 21);   // 330 / 16 rounded up
  EXPECT_EQ(complex->rclBounds.bottom, 13);  // 200 / 16 rounded up
  plat_FreePath(region);                     // the clip keeps its own copy
  // The count of live paths shows ownership: CLIPOBJ_ppoGetPath creates a new path on request, and
  // the caller has to give it back with EngDeletePath, after which the count is where it started.
  const ULONG livePaths = plat_EngLivePathCount();
  PATHOBJ* path = CLIPOBJ_ppoGetPath(complex);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(plat_EngLivePathCount(), livePaths + 1);
  PATHOBJ_vEnumStart(path);
  PATHDATA data;
  // The outline is a single record, so the first read already returns FALSE while still delivering
  // the three points.
  EXPECT_FALSE(PATHOBJ_bEnum(path, &data));
  EXPECT_EQ(data.flags, static_cast<FLONG>(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE));
  ASSERT_EQ(data.count, 3u);
  EXPECT_EQ(data.pptfx[2].x, 100);
  EXPECT_EQ(data.pptfx[2].y, 200);
  EngDeletePath(path);
  EXPECT_EQ(plat_EngLivePathCount(), livePaths);

  // Given with its corners swapped, this rectangle must come out ordered as (2,4)-(10,20). Its
  // path is the same area times 16, from (32,64) to (160,320).
  const RECTL area{10, 20, 2, 4};
  CLIPOBJ* rect = plat_BuildRectClip(&area);
  EXPECT_EQ(rect->iDComplexity, DC_RECT);
  EXPECT_EQ(rect->rclBounds.left, 2);
  EXPECT_EQ(rect->rclBounds.bottom, 20);
  PATHOBJ* box = CLIPOBJ_ppoGetPath(rect);
  ASSERT_NE(box, nullptr);
  RECTFX bounds;
  PATHOBJ_vGetBounds(box, &bounds);
  EXPECT_EQ(bounds.xLeft, 32);
  EXPECT_EQ(bounds.yTop, 64);
  EXPECT_EQ(bounds.xRight, 160);
  EXPECT_EQ(bounds.yBottom, 320);
  EngDeletePath(box);

  // A rectangle beyond what 28.4 carries is held at the edge of the range.
  const RECTL huge{-0x7FFFFFFF, 0, 0x7FFFFFFF, 1};
  CLIPOBJ* wide = plat_BuildRectClip(&huge);
  PATHOBJ* edge = CLIPOBJ_ppoGetPath(wide);
  PATHOBJ_vGetBounds(edge, &bounds);
  EXPECT_EQ(bounds.xLeft, INT32_MIN);
  EXPECT_EQ(bounds.xRight, INT32_MAX);
  EngDeletePath(edge);
  plat_FreeClip(wide);
  // 0x7FFFFFFF / 16 rounded up is 0x8000000. Adding 15 before the shift in 32-bit arithmetic would
  // overflow for this value, so the rounding needs a way around that.
  const POINTFIX far[] = {{0x7FFFFFF0, 0}, {0x7FFFFFFF, 0x7FFFFFFF}};
  PATHOBJ* farPath = plat_BuildPolygonPath(far, 2, TRUE);
  CLIPOBJ* farClip = plat_BuildRegionClip(farPath);
  EXPECT_EQ(farClip->rclBounds.right, 0x8000000);
  plat_FreeClip(farClip);
  plat_FreePath(farPath);

  // A trivial clip restricts nothing, so there is no outline to return and null is the regular
  // answer. Built without a rectangle, it reports bounds from 0 to the largest 32-bit value.
  CLIPOBJ* trivial = plat_BuildTrivialClip(nullptr);
  EXPECT_EQ(trivial->iDComplexity, DC_TRIVIAL);
  EXPECT_EQ(CLIPOBJ_ppoGetPath(trivial), nullptr);
  EXPECT_EQ(LastEngineLine(), "CLIPOBJ_ppoGetPath(clip{dc=0,bounds=(0,0,2147483647,2147483647)}) = null");
  // Drivers use iUniq to recognise a clip they have already processed, so two clips must not share
  // a value. This is why both are kept alive up to here.
  EXPECT_NE(complex->iUniq, rect->iUniq);
  plat_FreeClip(trivial);
  plat_FreeClip(rect);
  plat_FreeClip(complex);
}

// A stand-in for a driver's realization, registered as its table's row 12.
int g_realizeCalls = 0;
// Written on each call of TestRealize and not reset between tests, so it is meaningful only after
// a call made in the same test.
ULONG g_lastHatch = 0;
// Set to false to make TestRealize refuse; the fixture turns it back on before the next test.
bool g_realizeSucceeds = true;
// Records what it was asked with, so a test can read the arguments back from the brush. The call
// is counted before the success switch is looked at, so refused realizations count as well.
BOOL TestRealize(BRUSHOBJ* bo, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* xlate, ULONG hatch) {
  ++g_realizeCalls;
  g_lastHatch = hatch;
  if (!g_realizeSucceeds) return FALSE;
  // The memory has to come from the engine's allocator for this brush, since that is how the
  // engine finds the record afterwards. 16 bytes hold the four ULONG values written below.
  auto* record = static_cast<ULONG*>(BRUSHOBJ_pvAllocRbrush(bo, 16));
  if (record == nullptr) return FALSE;
  record[0] = hatch;
  // Absent objects are stored as 0, which keeps the function usable for brushes built without a
  // target.
  record[1] = pattern != nullptr ? pattern->iBitmapFormat : 0;
  record[2] = xlate != nullptr ? xlate->cEntries : 0;
  record[3] = target != nullptr ? static_cast<ULONG>(target->sizlBitmap.cx) : 0;
  return TRUE;
}

class BrushTest : public EngineTest {
 protected:
  // The base fixture is set up first, then the counters are cleared and the driver registered, so
  // each brush test starts with a working TestRealize and no calls counted.
  void SetUp() override {
    EngineTest::SetUp();
    g_realizeCalls = 0;
    g_realizeSucceeds = true;
    // The cast goes through void (*)(void), a neutral type that GCC accepts between unrelated
    // function signatures without a warning. The pointer must be cast back to its real signature
    // before it is called.
    const DRVFN table[] = {{INDEX_DrvEnablePDEV, nullptr},
                           {INDEX_DrvRealizeBrush, reinterpret_cast<PFN>(reinterpret_cast<void (*)(void)>(TestRealize))}};
    plat_EngRegisterDriver(table, 2);
  }
  // Undoes SetUp in reverse: the driver table is withdrawn before the base fixture is taken down,
  // so later tests don't reach TestRealize.
  void TearDown() override {
    plat_EngRegisterDriver(nullptr, 0);
    EngineTest::TearDown();
  }
};

// Realizes a hatch brush and a pattern brush, and checks that the driver's record is built on
// first use and then handed out again.
TEST_F(BrushTest, RealizationIsAskedOncePerBrush) {
  // The width 77 serves as a marker: finding it in the record proves that this target reached the
  // driver.
  SURFOBJ* target = plat_BuildBitmap(BMF_24BPP, 77, 2, 0, 0);
  BRUSHOBJ* hatch = plat_BuildHatchBrush(HS_CROSS, 0x0000FF, 0xFFFFFF, target);
  SURFOBJ* pattern = plat_BuildBitmap(BMF_4BPP, 8, 8, 0, 0);
  const ULONG palette[16] = {};
  XLATEOBJ* xlate = plat_BuildXlate(PLAT_XLATE_TABLE, palette, 16);
  BRUSHOBJ* patterned = plat_BuildPatternBrush(pattern, xlate, nullptr, target);
  struct Case {
    BRUSHOBJ* brush;
    ULONG hatch, format, entries;
  } cases[] = {{hatch, HS_CROSS, BMF_1BPP, 2}, {patterned, HS_DDI_MAX, BMF_4BPP, 16}};
  // A hatch brush arrives as its hatch number with a one-bit pattern and two colours. A pattern
  // brush has no hatch number, so it passes HS_DDI_MAX and keeps its own format and 16-entry
  // translation.
  for (const Case& c : cases) {
    EXPECT_EQ(c.brush->iSolidColor, 0xFFFFFFFFu);
    const int before = g_realizeCalls;
    auto* first = static_cast<ULONG*>(BRUSHOBJ_pvGetRbrush(c.brush));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0], c.hatch);
    EXPECT_EQ(first[1], c.format);
    EXPECT_EQ(first[2], c.entries);
    EXPECT_EQ(first[3], 77u);
    // The record is kept in the brush itself, which is what lets the two calls below return the
    // same pointer without asking the driver; the counter must have grown by exactly 1.
    EXPECT_EQ(c.brush->pvRbrush, first);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(c.brush), first);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(c.brush), first);
    EXPECT_EQ(g_realizeCalls - before, 1);
    EXPECT_EQ(plat_BrushRealizeCount(c.brush), 1u);
  }
  EXPECT_EQ(LastEngineLine(), "BRUSHOBJ_pvGetRbrush(brush{solid=0xFFFFFFFF,hatch=6}) = ptr kept");
  // The hatch's own pattern: 8 × 8, one bit per pixel, lines 1 (HS_CROSS: top row and left column).
  plat_FreeBrush(patterned);
  // The translation and the pattern are released only after the brush that was built from them,
  // and the target only after both brushes.
  plat_FreeXlate(xlate);
  plat_FreeBitmap(pattern);
  plat_FreeBrush(hatch);
  plat_FreeBitmap(target);
}

// Goes through the cases that yield no record: a solid brush, a driver that refuses, no driver,
// and brushes the engine didn't build.
TEST_F(BrushTest, SolidFailedAndDriverlessBrushesGiveNoRecord) {
  BRUSHOBJ* solid = plat_BuildSolidBrush(0x123456);
  EXPECT_EQ(solid->iSolidColor, 0x123456u);
  // A solid brush is fully described by its colour, so the driver isn't even asked and the counter
  // stays at 0.
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(solid), nullptr);
  EXPECT_EQ(g_realizeCalls, 0);

  BRUSHOBJ* hatch = plat_BuildHatchBrush(HS_HORIZONTAL, 0, 0xFFFFFF, nullptr);
  g_realizeSucceeds = false;
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(hatch), nullptr);
  EXPECT_EQ(g_realizeCalls, 1);
  EXPECT_EQ(g_lastHatch, static_cast<ULONG>(HS_HORIZONTAL));
  g_realizeSucceeds = true;
  EXPECT_NE(BRUSHOBJ_pvGetRbrush(hatch), nullptr);  // a failed realization is asked again
  EXPECT_EQ(g_realizeCalls, 2);

  BRUSHOBJ* other = plat_BuildHatchBrush(HS_VERTICAL, 0, 0xFFFFFF, nullptr);
  // With the driver withdrawn there is nobody to ask. The log line tells this apart from a refusal
  // by its ending, and hatch=1 is HS_VERTICAL.
  plat_EngRegisterDriver(nullptr, 0);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(other), nullptr);
  EXPECT_EQ(LastEngineLine(), "BRUSHOBJ_pvGetRbrush(brush{solid=0xFFFFFFFF,hatch=1}) = null realized=0 no-driver");
  EXPECT_EQ(plat_BuildHatchBrush(HS_DDI_MAX, 0, 0, nullptr), nullptr);
  // This object has the right type but wasn't made by the brush builders. Both services must
  // notice that and return null instead of relying on data that isn't there.
  BRUSHOBJ foreign{0xFFFFFFFF, nullptr, 0};
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&foreign), nullptr);
  EXPECT_EQ(BRUSHOBJ_pvAllocRbrush(&foreign, 8), nullptr);
  EXPECT_EQ(BRUSHOBJ_pvAllocRbrush(nullptr, 8), nullptr);
  plat_FreeBrush(other);
  plat_FreeBrush(hatch);
  plat_FreeBrush(solid);
}

// Captures the pattern surface that the engine passes to the driver and compares its bits. The
// highest bit is the leftmost pixel: HS_DIAGCROSS starts with 0x81, the union of the two
// diagonals' first rows, 0x80 and 0x01.
TEST_F(BrushTest, HatchPatternsHaveTheirLines) {
  // Rows of the 8 × 8 pattern, top row first.
  struct Case {
    ULONG hatch;
    BYTE rows[8];
  } cases[] = {
      {HS_HORIZONTAL, {0xFF, 0, 0, 0, 0, 0, 0, 0}},
      {HS_VERTICAL, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
      {HS_FDIAGONAL, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
      {HS_BDIAGONAL, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
      {HS_CROSS, {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
      {HS_DIAGCROSS, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
  };
  for (const Case& c : cases) {
    SURFOBJ* seen = nullptr;
    // Static storage lets the lambda below use this variable without capturing it. Only a lambda
    // without captures converts to the plain function pointer that the driver table needs.
    static SURFOBJ* s_pattern;
    // Cleared for each hatch, so a pattern left from the previous round can't pass for a new one.
    s_pattern = nullptr;
    const DRVFN table[] = {{INDEX_DrvRealizeBrush, reinterpret_cast<PFN>(reinterpret_cast<void (*)(void)>(
                                                       +[](BRUSHOBJ*, SURFOBJ*, SURFOBJ* p, SURFOBJ*, XLATEOBJ*,
                                                           ULONG) -> BOOL {
                                                         s_pattern = p;
                                                         return FALSE;
                                                       }))}};
    // Replaces the table registered by SetUp; TearDown withdraws whichever one is in force.
    plat_EngRegisterDriver(table, 1);
    BRUSHOBJ* brush = plat_BuildHatchBrush(c.hatch, 0x0000FF, 0xFFFFFF, nullptr);
    // The call is made only to reach the lambda. That refuses the realization after noting the
    // pattern, so null is expected here and ignored.
    BRUSHOBJ_pvGetRbrush(brush);
    seen = s_pattern;
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->iBitmapFormat, static_cast<ULONG>(BMF_1BPP));
    // Eight pixels at one bit each fill one byte, so the first byte of a row holds all of it. The
    // rows are read before the brush is freed.
    for (int row = 0; row < 8; ++row) EXPECT_EQ(plat_BitmapRow(seen, row)[0], c.rows[row]) << c.hatch << "/" << row;
    plat_FreeBrush(brush);
  }
}

}  // namespace

namespace {

// One call of a service and the line it must leave in the engine log.
struct LogCase {
  const char* name;
  // A plain function pointer, so the lambdas can't capture anything and reach their objects
  // through the globals below.
  void (*call)();
  const char* line;
};

// These four are filled in by EveryServiceWritesItsLine before the table is run; the lambdas must
// not be called earlier.
XFORMOBJ* g_xform;
PATHOBJ* g_path;
STROBJ* g_string;
FONTOBJ* g_font;

// The order matters, since the entries share one path: enumeration is started before it is read,
// and the path is deleted before the entry that expects it to be unknown. New entries that use the
// path belong ahead of the deletion.
const LogCase kLogCases[] = {
    {"iGetXform", [] { XFORMOBJ_iGetXform(g_xform, nullptr); }, "XFORMOBJ_iGetXform(xform{gx=2,m=(2,0,0,3,0,0)}) = 2"},
    {"bApplyXform",
     [] {
       // Scaled by 2 and 3 this is (10,-21), and times 16 it gives the (160,-336) of the log line.
       POINTL in{5, -7};
       POINTFIX out;
       XFORMOBJ_bApplyXform(g_xform, XF_LTOFX, 1, &in, &out);
     },
     "XFORMOBJ_bApplyXform(xform{gx=2,m=(2,0,0,3,0,0)}, mode=2, count=1) = 1 (5,-7)->(160,-336)"},
    {"vEnumStart", [] { PATHOBJ_vEnumStart(g_path); }, "PATHOBJ_vEnumStart(path{fl=0x0,curves=1,records=1})"},
    {"bEnum",
     [] {
       PATHDATA data;
       PATHOBJ_bEnum(g_path, &data);
     },
     "PATHOBJ_bEnum(path{fl=0x0,curves=1,records=1}) = 0 {flags=0x3,count=2}"},
    {"strEnumStart", [] { STROBJ_vEnumStart(g_string); }, "STROBJ_vEnumStart(str{glyphs=1})"},
    {"pifi", [] { FONTOBJ_pifi(g_font); }, "FONTOBJ_pifi(font{uniq=9}) = ptr"},
    {"pxoGetXform", [] { FONTOBJ_pxoGetXform(g_font); }, "FONTOBJ_pxoGetXform(font{uniq=9}) = ptr"},
    {"unknownFont", [] { FONTOBJ_pifi(nullptr); }, "FONTOBJ_pifi(font{uniq=0}) = null"},
    {"deletePath", [] { EngDeletePath(g_path); }, "EngDeletePath(path{fl=0x0,curves=1,records=1})"},
    {"deleteUnknown", [] { EngDeletePath(g_path); }, "EngDeletePath(path{unknown}) unknown"},
    {"unknownGlyphSet", [] { EngComputeGlyphSet(932, 0, 0); }, "EngComputeGlyphSet(codePage=932, first=0, count=0) = null"},
};

// Builds one object of each sort, runs the table above and compares the newest log line after each
// call. The numbers in the expected lines come from the values chosen here.
TEST_F(ObjectTest, EveryServiceWritesItsLine) {
  const XFORML m{2, 0, 0, 3, 0, 0};
  g_xform = plat_BuildXform(&m);
  // Two points left open make one line in one record, hence curves=1 and records=1, and flags 0x3
  // for a subpath that begins and ends in it without closing.
  const POINTFIX line[] = {{0, 0}, {16, 16}};
  g_path = plat_BuildPolygonPath(line, 2, FALSE);
  HGLYPH glyph = 65;
  POINTL at{0, 0};
  PlatStringSpec spec{};
  spec.count = 1;
  spec.glyphs = &glyph;
  spec.positions = &at;
  g_string = plat_BuildString(&spec);
  PlatFontSpec fontSpec{};
  fontSpec.iUniq = 9;
  fontSpec.xform = XFORML{1, 0, 0, 1, 0, 0};
  g_font = plat_BuildFont(&fontSpec);
  for (const LogCase& c : kLogCases) {
    c.call();
    EXPECT_EQ(LastEngineLine(), c.line) << c.name;
  }
  EXPECT_EQ(std::string(plat_EngLogPath()), rootPath("log/engine.log"));
  // The path is missing from this cleanup because the table has already deleted it.
  plat_FreeFont(g_font);
  plat_FreeString(g_string);
  plat_FreeXform(g_xform);
}

}  // namespace
