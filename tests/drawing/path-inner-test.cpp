// Paths and the device clip: the commands of ellipses, rectangles and
// general paths with their pen and brush attributes, the geometric stroke
// under the line's own transform, the declined and failed paths, and the
// clip sequence of one page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc-sides.h"
#include "draw-fixture.h"
#include "drw.h"
#include "platform/gdi-builders.h"
#include "pws.h"

namespace {

// Each coordinate goes out as a 16-bit whole number, so this suits commands with whole pixel
// edges; edges with a fraction need local_Floats.
std::string local_Rect(const char* op, LONG l, LONG t, LONG r, LONG b) {
  return op + draw_U16(l) + draw_U16(t) + draw_U16(r) + draw_U16(b);
}
// An empty op gives the bare values, as used for curve points that follow a count already written.
std::string local_Floats(const char* op, std::initializer_list<float> values) {
  std::string out = op;
  for (float v : values) out += draw_F(v);
  return out;
}
std::string local_Point(LONG x, LONG y) { return draw_U16(x) + draw_U16(y); }
// The bytes are appended one at a time because a string made from a plain char literal would end
// at its first zero, and the colour below holds zeros.
std::string local_Bytes(std::initializer_list<unsigned> bytes) {
  std::string out;
  for (unsigned b : bytes) out += static_cast<char>(b);
  return out;
}

// The constants below are built from one another at start-up, in the order they are written, so
// kRed and kCopy have to stay above the two that use them.
const std::string kRed = local_Bytes({4, 0xFF, 0, 0});
// The 13 is the low byte of the mix 0x0D0D that the drawing calls in these tests pass.
const std::string kCopy = "AL" + draw_B(1) + draw_U32(13);
// The byte after AM tells the two colours apart: 1 for the stroke, 2 for the fill in kFillRed.
const std::string kPenRed = kCopy + "AM" + draw_B(1) + kRed;
const std::string kFillRed = kCopy + "AM" + draw_B(2) + kRed;
const float kIdentity[6] = {1, 0, 0, 1, 0, 0};

// Points are in 28.4 fixed point, 16 units to a pixel. The local vector is gone on return, so this
// relies on the builder keeping its own copy of the points. The caller frees the path with
// plat_FreePath.
PATHOBJ* local_Polygon(std::initializer_list<POINTFIX> points, BOOL closed = TRUE) {
  std::vector<POINTFIX> list(points);
  return plat_BuildPolygonPath(list.data(), static_cast<ULONG>(list.size()), closed);
}

// FLOAT_LONG is a union: cosmetic lines carry width, styles and style state in the integer member,
// geometric lines in the float member, and nothing in the value tells which one was set. Use
// local_L and local_E to match the LA_GEOMETRIC flag.
FLOAT_LONG local_L(LONG l) {
  FLOAT_LONG v;
  v.l = l;
  return v;
}
FLOAT_LONG local_E(float e) {
  FLOAT_LONG v;
  v.e = e;
  return v;
}

// Holds the red brush and identity transform the cases share, and starts each test with the clip
// known to be open. The tests compare exact bytes, so what is already in the caches when a call is
// made decides what the call should send.
class PathTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    red_ = plat_BuildSolidBrush(plat_EngColor(255, 0, 0));
    const XFORML identity{1, 0, 0, 1, 0, 0};
    identity_ = plat_BuildXform(&identity);
    // Setting no clip sends AR and leaves the clip cache at DRW_CLIP_NONE. Without this step the
    // first drawing call of a test would put an AR in front of its expected bytes.
    ASSERT_EQ(drw_SetClip(context_, nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(taken(), "AR");
  }
  void TearDown() override {
    plat_FreeXform(identity_);
    plat_FreeBrush(red_);
    DrawingTest::TearDown();
  }
  // Each case starts from an empty filter cache and the identity transform.
  void fresh() {
    // With the cache emptied, the next call has to send its attributes again, so a case does not
    // depend on the one before it. The clip cache is not touched here and keeps its state across
    // cases.
    ASSERT_EQ(pws_ResetCache(context_->writer), 0);
    doc_SetPageTransform(context_, kIdentity);
    // The output and the engine log are read only to empty them, after the transform is set, so
    // that its bytes do not end up in the first comparison.
    taken();
    engineLines();
  }
  BRUSHOBJ* red_ = nullptr;
  XFORMOBJ* identity_ = nullptr;
};

}  // namespace

TEST_F(PathTest, FillsOfEllipsesAndRectangles) {
  // In pixels this is 10, 20 to 30, 40. The expected arc is therefore centred at 20, 30 with both
  // radii 10, running from 0 to 360 degrees.
  const RECTFX oval{160, 320, 480, 640};
  // Top and bottom are equal, so the ellipse has no height and is expected as the rectangle 10,
  // 20, 30, 20 instead of an arc.
  const RECTFX flat{160, 320, 480, 320};
  struct Case {
    const char* name;
    // The paths are built with the table and freed one by one at the end of the loop body.
    PATHOBJ* path;
    FLONG options;
    std::string bytes;
  };
  // AJ carries the fill mode, 1 for alternate and 2 for winding. The form of a rectangle depends
  // on its edges: 16 / 16 = 1 is whole and gives CG with 16-bit values, while 24 / 16 = 1.5 and
  // 328 / 16 = 20.5 turn all four values into floats under Cg.
  const Case cases[] = {
      {"ellipse", plat_BuildEllipsePath(&oval), FP_ALTERNATEMODE,
       kFillRed + "AJ" + draw_B(1) + "AK" + draw_B(2) + local_Floats("Cc", {20, 30, 10, 10, 0, 360})},
      {"flat ellipse", plat_BuildEllipsePath(&flat), FP_WINDINGMODE,
       kFillRed + "AJ" + draw_B(2) + "AK" + draw_B(2) + local_Rect("CG", 10, 20, 30, 20)},
      {"whole rectangle", local_Polygon({{16, 32}, {160, 32}, {160, 320}, {16, 320}}), FP_ALTERNATEMODE,
       kFillRed + "AJ" + draw_B(1) + "AK" + draw_B(2) + local_Rect("CG", 1, 2, 10, 20)},
      {"fractional rectangle", local_Polygon({{24, 32}, {160, 32}, {160, 328}, {24, 328}}), FP_ALTERNATEMODE,
       kFillRed + "AJ" + draw_B(1) + "AK" + draw_B(2) + local_Floats("Cg", {1.5f, 2, 10, 20.5f})},
      // Not a rectangle in the engine's order: a general path.
      {"triangle", local_Polygon({{0, 0}, {160, 0}, {0, 160}}), FP_WINDINGMODE,
       kFillRed + "AJ" + draw_B(2) + "BA" + "BB" + local_Point(0, 0) + "BP" + draw_U16(2) + local_Point(10, 0) +
           local_Point(0, 10) + "BC" + "AK" + draw_B(2) + "BD"},
  };
  for (const Case& c : cases) {
    fresh();
    ASSERT_NE(c.path, nullptr) << c.name;
    EXPECT_EQ(ddi_FillPath(&surface_, c.path, nullptr, red_, nullptr, 0x0D0D, c.options), TRUE) << c.name;
    EXPECT_EQ(draw_Hex(taken()), draw_Hex(c.bytes)) << c.name;
    plat_FreePath(c.path);
  }
}

TEST_F(PathTest, RectangleFillCutByARectangleClipIsIntersected) {
  PATHOBJ* path = local_Polygon({{16, 32}, {160, 32}, {160, 320}, {16, 320}});
  // Clip rectangles are in whole pixels, unlike the path, which spans 1, 2 to 10, 20 after
  // dividing by 16. The cut is the larger of the left and top edges and the smaller of the right
  // and bottom ones: 5, 2, 8, 10.
  const RECTL cut{5, 0, 8, 10}, around{0, 0, 100, 100};
  CLIPOBJ* cutting = plat_BuildRectClip(&cut);
  CLIPOBJ* holding = plat_BuildRectClip(&around);
  fresh();
  // No device clip: the rectangle is cut to the clip's bounds instead.
  EXPECT_EQ(ddi_FillPath(&surface_, path, cutting, red_, nullptr, 0x0D0D, FP_ALTERNATEMODE), TRUE);
  EXPECT_EQ(draw_Hex(taken()),
            draw_Hex(kFillRed + "AJ" + draw_B(1) + "AK" + draw_B(2) + local_Rect("CG", 5, 2, 8, 10)));
  // The cache still says no clip because none was sent, which is why the stroke below has to send
  // its own.
  EXPECT_EQ(context_->clipCache.kind, DRW_CLIP_NONE);
  // A stroke of the same rectangle sends the clip.
  LINEATTRS* line = plat_BuildLineAttrs(0, JOIN_ROUND, ENDCAP_ROUND, local_L(1), 10, nullptr, 0, local_L(0));
  EXPECT_EQ(ddi_StrokePath(&surface_, path, cutting, nullptr, red_, nullptr, line, 0x0D0D), TRUE);
  // Ten bytes are the two letters and four 16-bit edges. No AR comes first, since a rectangle can
  // be set directly on an open clip.
  EXPECT_EQ(taken().substr(0, 10), local_Rect("AB", 5, 0, 8, 10));
  // A fill inside its clip resets the printer's clip and sends none.
  EXPECT_EQ(ddi_FillPath(&surface_, path, holding, red_, nullptr, 0x0D0D, FP_ALTERNATEMODE), TRUE);
  // The stroke left the printer clipped to 5, 0, 8, 10. Without the AR this fill would be cut to
  // that rectangle although its own clip holds all of it.
  EXPECT_EQ(taken().substr(0, 2), "AR");
  EXPECT_EQ(context_->clipCache.kind, DRW_CLIP_NONE);
  plat_FreeLineAttrs(line);
  plat_FreeClip(holding);
  plat_FreeClip(cutting);
  plat_FreePath(path);
}

// A clip from the engine may reach past what 28.4 holds: the cut of a
// rectangle fill stays at its edge instead of overflowing; so do the pixel
// bounds of a path that reaches the edge of 28.4.
TEST_F(PathTest, FillsOfExtremeBoundsAndClips) {
  PATHOBJ* path = local_Polygon({{16, 32}, {160, 32}, {160, 320}, {16, 320}});
  // The path's top is at 2, so the edge at 5 keeps this from being a clip that simply holds the
  // path. The other edges would overflow 32 bits if multiplied by 16.
  const RECTL huge{INT32_MIN, 5, INT32_MAX, INT32_MAX};  // cuts the top off
  CLIPOBJ* clip = plat_BuildRectClip(&huge);
  fresh();
  EXPECT_EQ(ddi_FillPath(&surface_, path, clip, red_, nullptr, 0x0D0D, FP_ALTERNATEMODE), TRUE);
  EXPECT_NE(taken(), "");
  // A path out to the edge of 28.4: its pixel bounds are rounded up in 64 bits.
  PATHOBJ* far = local_Polygon({{0, 0}, {INT32_MAX - 4, 0}, {INT32_MAX - 4, INT32_MAX - 4}});
  fresh();
  EXPECT_EQ(ddi_FillPath(&surface_, far, nullptr, red_, nullptr, 0x0D0D, FP_ALTERNATEMODE), TRUE);
  plat_FreePath(far);
  plat_FreeClip(clip);
  plat_FreePath(path);
}

TEST_F(PathTest, StrokesWithTheirLineAttributes) {
  const XFORML scale{2, 0, 0, 2, 0, 0};
  XFORMOBJ* scaling = plat_BuildXform(&scale);
  // Cosmetic styles are sent times 24, the state as it is. With a start gap the last style moves
  // to the front, giving 72, 24, 48, because the sent list begins with a dash. The offset then
  // skips that entry: 72 + 5 = 77, which lands in the 24 that has to be a gap.
  const FLOAT_LONG dashes[3] = {local_L(1), local_L(2), local_L(3)};
  // Geometric dashes are not scaled by 24; they go out as floats under Ah, with their offset also
  // a float.
  const FLOAT_LONG geometricDashes[2] = {local_E(4.5f), local_E(1.5f)};
  // The first corner follows BB, so the count after BP is 3 for four corners, and BC closes the
  // figure. Only the solid rectangles avoid this general form.
  const std::string rectPath = "BA" + std::string("BB") + local_Point(1, 2) + "BP" + draw_U16(3) + local_Point(10, 2) +
                               local_Point(10, 20) + local_Point(1, 20) + "BC";
  struct Case {
    const char* name;
    std::vector<POINTFIX> points;
    FLONG flags;
    // Join and cap reach the printer as AF and AE for geometric lines only; the cosmetic cases
    // give them too and expect neither.
    ULONG join;
    ULONG cap;
    // A whole geometric width such as 3 is sent as a 16-bit AD, and 2.5 as a float under Ad.
    FLOAT_LONG width;
    // The limit goes out as one byte under AG, and 0.5 is expected as 1.
    float miter;
    std::vector<FLOAT_LONG> style;
    FLOAT_LONG state;
    // Null for the cosmetic cases. Under the identity no Aa is sent. Under scaling the points go
    // out unchanged, then Aa sets the composed transform for the BD, and a second Aa puts the
    // page's transform back for later drawing.
    XFORMOBJ* xform;
    std::string bytes;
  };
  const std::vector<POINTFIX> rect = {{16, 32}, {160, 32}, {160, 320}, {16, 320}};
  const Case cases[] = {
      {"cosmetic rectangle",
       rect,
       0,
       JOIN_MITER,
       ENDCAP_BUTT,
       local_L(1),
       10,
       {},
       local_L(0),
       nullptr,
       "AD" + draw_U16(1) + "AH" + draw_B(1) + kPenRed + "AK" + draw_B(1) + local_Rect("CG", 1, 2, 10, 20)},
      // A rectangle that is one point: round join, one fixed-point unit wide.
      {"degenerate",
       {{160, 160}, {160, 160}, {160, 160}, {160, 160}},
       LA_GEOMETRIC,
       JOIN_MITER,
       ENDCAP_BUTT,
       local_E(3),
       10,
       {},
       local_E(0),
       identity_,
       "AF" + draw_B(2) + "AE" + draw_B(1) + "AG" + draw_B(10) + "AD" + draw_U16(3) + "AH" + draw_B(1) + kPenRed +
           "AK" + draw_B(1) + local_Floats("Cg", {10, 10, 10.0625f, 10.0625f})},
      // Styles scaled by 600 / 25 = 24.
      {"dashed rectangle",
       rect,
       0,
       JOIN_MITER,
       ENDCAP_BUTT,
       local_L(3),
       10,
       {dashes[0], dashes[1]},
       local_L(5),
       nullptr,
       "AD" + draw_U16(3) + "AH" + draw_B(6) + draw_U16(5) + draw_B(2) + draw_U16(24) + draw_U16(48) + kPenRed +
           rectPath + "AK" + draw_B(1) + "BD"},
      {"start gap",
       rect,
       LA_STARTGAP,
       JOIN_MITER,
       ENDCAP_BUTT,
       local_L(1),
       10,
       {dashes[0], dashes[1], dashes[2]},
       local_L(5),
       nullptr,
       "AD" + draw_U16(1) + "AH" + draw_B(6) + draw_U16(77) + draw_B(3) + draw_U16(72) + draw_U16(24) + draw_U16(48) +
           kPenRed + rectPath + "AK" + draw_B(1) + "BD"},
      {"alternate",
       rect,
       LA_ALTERNATE,
       JOIN_MITER,
       ENDCAP_BUTT,
       local_L(1),
       10,
       {},
       local_L(2),
       nullptr,
       "AD" + draw_U16(1) + "AH" + draw_B(6) + draw_U16(2) + draw_B(2) + draw_U16(1) + draw_U16(1) + kPenRed +
           rectPath + "AK" + draw_B(1) + "BD"},
      // A geometric rectangle under scaling is a general path drawn under the composed transform.
      {"geometric scaled",
       rect,
       LA_GEOMETRIC,
       JOIN_ROUND,
       ENDCAP_ROUND,
       local_E(2.5f),
       0.5f,
       {},
       local_E(0),
       scaling,
       "AF" + draw_B(2) + "AE" + draw_B(2) + "AG" + draw_B(1) + "Ad" + draw_F(2.5f) + "AH" + draw_B(1) + kPenRed +
           rectPath + local_Floats("Aa", {2, 0, 0, 2, 0, 0}) + "AK" + draw_B(1) + "BD" +
           local_Floats("Aa", {1, 0, 0, 1, 0, 0})},
      {"geometric dashes",
       rect,
       LA_GEOMETRIC,
       JOIN_BEVEL,
       ENDCAP_SQUARE,
       local_E(1),
       4,
       {geometricDashes[0], geometricDashes[1]},
       local_E(0.5f),
       identity_,
       "AF" + draw_B(3) + "AE" + draw_B(3) + "AG" + draw_B(4) + "AD" + draw_U16(1) + "Ah" + draw_B(6) + draw_F(0.5f) +
           draw_B(2) + draw_F(4.5f) + draw_F(1.5f) + kPenRed + rectPath + "AK" + draw_B(1) + "BD"},
  };
  for (const Case& c : cases) {
    fresh();
    // The path and the line are built afresh for each case, so the table holds plain values and
    // nothing in it but the shared transforms needs freeing.
    PATHOBJ* path = plat_BuildPolygonPath(c.points.data(), static_cast<ULONG>(c.points.size()), TRUE);
    LINEATTRS* line = plat_BuildLineAttrs(c.flags, c.join, c.cap, c.width, c.miter, c.style.data(),
                                          static_cast<ULONG>(c.style.size()), c.state);
    ASSERT_NE(path, nullptr);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(ddi_StrokePath(&surface_, path, nullptr, c.xform, red_, nullptr, line, 0x0D0D), TRUE) << c.name;
    EXPECT_EQ(draw_Hex(taken()), draw_Hex(c.bytes)) << c.name;
    plat_FreeLineAttrs(line);
    plat_FreePath(path);
  }
  plat_FreeXform(scaling);
}

TEST_F(PathTest, GeometricStrokeAndFillUnderARotatedLineTransform) {
  const XFORML turn{0, 1, -1, 0, 0, 0};
  XFORMOBJ* rotated = plat_BuildXform(&turn);
  const POINTFIX line[2] = {{0, 0}, {320, 0}};
  // In pixels the points are 20, 10, then 10, 20, then 0.5, 20. The single fraction makes the
  // whole curve go out as floats, while the straight line before it stays in 16-bit values.
  const POINTFIX curve[3] = {{320, 160}, {160, 320}, {8, 320}};
  // The second record continues from the last point of the first, so its three points make exactly
  // one curve, and its flags end and close the figure.
  const PlatPathRecord records[2] = {{PD_BEGINSUBPATH, 2, line},
                                     {PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE, 3, curve}};
  PATHOBJ* path = plat_BuildPath(records, 2, 0);
  LINEATTRS* attrs =
      plat_BuildLineAttrs(LA_GEOMETRIC, JOIN_ROUND, ENDCAP_ROUND, local_E(4), 10, nullptr, 0, local_E(0));
  // The page transform the stroke composes with.
  fresh();
  // This has to come after fresh(), which sets the identity.
  const float page[6] = {0.5f, 0, 0, 0.5f, 100, 200};
  doc_SetPageTransform(context_, page);
  taken();
  EXPECT_EQ(
      ddi_StrokeAndFillPath(&surface_, path, nullptr, rotated, red_, attrs, red_, nullptr, 0x0D0D, FP_WINDINGMODE),
      TRUE);
  // The copy mix appears once, ahead of the pen colour, because the fill uses the same mix and
  // finds it already sent. AK 3 is stroke (1) and fill (2) together. The line's transform is
  // applied before the page's, which gives 0, 0.5, -0.5, 0, 100, 200.
  const std::string expected = "AF" + draw_B(2) + "AE" + draw_B(2) + "AG" + draw_B(10) + "AD" + draw_U16(4) + "AH" +
                               draw_B(1) + kPenRed + "AM" + draw_B(2) + kRed + "AJ" + draw_B(2) + "BA" + "BB" +
                               local_Point(0, 0) + "BP" + draw_U16(1) + local_Point(20, 0) + "Bu" + draw_U16(1) +
                               local_Floats("", {20, 10, 10, 20, 0.5f, 20}) + "BC" +
                               local_Floats("Aa", {0, 0.5f, -0.5f, 0, 100, 200}) + "AK" + draw_B(3) + "BD" +
                               local_Floats("Aa", {0.5f, 0, 0, 0.5f, 100, 200});
  EXPECT_EQ(draw_Hex(taken()), draw_Hex(expected));
  float composed[6];
  // The first transform is applied first: x becomes 2x + 1 and y becomes 3y + 1, and the second
  // then gives -3y + 4 and 2x + 7. In the other order the offsets would be 11 and 19, so a swap of
  // the arguments shows.
  const float first[6] = {2, 0, 0, 3, 1, 1};
  const float second[6] = {0, 1, -1, 0, 5, 6};
  drw_ComposeTransform(composed, first, second);
  const float want[6] = {0, 2, -3, 0, 4, 7};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(composed[i], want[i]) << i;
  plat_FreeLineAttrs(attrs);
  plat_FreePath(path);
  plat_FreeXform(rotated);
}

TEST_F(PathTest, DeclinedAndFailedPaths) {
  PATHOBJ* triangle = local_Polygon({{0, 0}, {160, 0}, {0, 160}});
  fresh();
  // A fill option that is neither mode is declined for the engine to break up.
  EXPECT_EQ(ddi_FillPath(&surface_, triangle, nullptr, red_, nullptr, 0x0D0D, 0), FALSE);
  // A curve record that is not whole curves.
  const POINTFIX start[1] = {{0, 0}};
  // A curve takes three points, so four leave one over.
  const POINTFIX four[4] = {{16, 0}, {32, 0}, {48, 0}, {64, 0}};
  const PlatPathRecord records[2] = {{PD_BEGINSUBPATH, 1, start}, {PD_BEZIERS | PD_ENDSUBPATH, 4, four}};
  PATHOBJ* broken = plat_BuildPath(records, 2, 0);
  // Cleared so that the error read after the call cannot be one left by an earlier call.
  SetLastError(0);
  EXPECT_EQ(ddi_FillPath(&surface_, broken, nullptr, red_, nullptr, 0x0D0D, FP_ALTERNATEMODE), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // More than 255 dashes: declined.
  std::vector<FLOAT_LONG> many(256, local_L(1));
  LINEATTRS* dashed = plat_BuildLineAttrs(0, JOIN_ROUND, ENDCAP_ROUND, local_L(1), 10, many.data(), 256, local_L(0));
  EXPECT_EQ(ddi_StrokePath(&surface_, triangle, nullptr, nullptr, red_, nullptr, dashed, 0x0D0D), FALSE);
  // Drops whatever the declined calls may have written, so the check for empty output further down
  // speaks for the hard errors alone.
  taken();
  // Hard errors: a broken context, a failed document.
  context_->tailTag = 0;
  // DDI_ERROR differs from FALSE: FALSE leaves the engine to try the drawing another way,
  // DDI_ERROR tells it that the call failed.
  EXPECT_EQ(ddi_FillPath(&surface_, triangle, nullptr, red_, nullptr, 0x0D0D, FP_ALTERNATEMODE),
            static_cast<BOOL>(DDI_ERROR));
  context_->tailTag = PDEV_TAG;
  context_->entryFlags |= PDEV_DOC_FAILED;
  EXPECT_EQ(ddi_FillPath(&surface_, triangle, nullptr, red_, nullptr, 0x0D0D, FP_ALTERNATEMODE),
            static_cast<BOOL>(DDI_ERROR));
  // The tag and this flag are put back so that the calls below get as far as their argument
  // checks.
  context_->entryFlags &= ~PDEV_DOC_FAILED;
  EXPECT_EQ(taken(), "");
  // Missing arguments.
  SetLastError(0);
  // The missing argument is the line attributes.
  EXPECT_EQ(ddi_StrokePath(&surface_, triangle, nullptr, nullptr, red_, nullptr, nullptr, 0x0D0D), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  LINEATTRS* geometric =
      plat_BuildLineAttrs(LA_GEOMETRIC, JOIN_ROUND, ENDCAP_ROUND, local_E(1), 10, nullptr, 0, local_E(0));
  SetLastError(0);
  // Here the line is geometric but has no transform. Cosmetic lines are accepted without one, as
  // the stroke cases show.
  EXPECT_EQ(ddi_StrokeAndFillPath(&surface_, triangle, nullptr, nullptr, red_, geometric, red_, nullptr, 0x0D0D,
                                  FP_ALTERNATEMODE),
            FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  plat_FreeLineAttrs(geometric);
  plat_FreeLineAttrs(dashed);
  plat_FreePath(broken);
  plat_FreePath(triangle);
}

TEST_F(PathTest, ClipSequenceOfOnePage) {
  // Undoes the open clip set in SetUp, so the first step meets an unknown clip as at the start of
  // a page and has to send AR.
  drw_ResetClipCache(context_);
  taken();
  PATHOBJ* triangle = local_Polygon({{0, 0}, {1600, 0}, {0, 1600}});
  CLIPOBJ* region = plat_BuildRegionClip(triangle);
  const RECTL a{0, 0, 1000, 1000}, b{100, 100, 500, 500}, c{0, 0, 3000, 3000}, d{0, 0, 100, 100};
  CLIPOBJ* clipA = plat_BuildRectClip(&a);
  CLIPOBJ* clipB = plat_BuildRectClip(&b);
  CLIPOBJ* clipC = plat_BuildRectClip(&c);
  CLIPOBJ* clipD = plat_BuildRectClip(&d);
  CLIPOBJ* trivial = plat_BuildTrivialClip(nullptr);
  // The wide bounds reach past every clip rectangle here, so the clip matters; the small ones lie
  // inside clipD, so no clip is needed for them.
  const RECTL wide{0, 0, 5000, 5000}, small{10, 10, 20, 20};
  const std::string regionPath = "BA" + std::string("BB") + local_Point(0, 0) + "BP" + draw_U16(2) +
                                 local_Point(100, 0) + local_Point(0, 100) + "BC" + "AK" + draw_B(2) + "AC";
  // The steps run in order without fresh() between them: the bytes expected of one depend on the
  // clip and attributes the one before left behind.
  struct Step {
    const char* name;
    CLIPOBJ* clip;
    const RECTL* bounds;
    std::string bytes;
    DWORD kind;
  };
  // AB alone is enough when the new rectangle lies inside the current one; a larger one or a
  // region needs AR first. For the repeated region, the five bytes cut off are AK, its value and
  // AC, and AC is then put back, which leaves out just the draw mode.
  const Step steps[] = {
      {"first clip of the page", clipA, &wide, "AR" + local_Rect("AB", 0, 0, 1000, 1000), DRW_CLIP_RECT},
      {"unchanged rectangle", clipA, &wide, "", DRW_CLIP_RECT},
      {"smaller rectangle", clipB, &wide, local_Rect("AB", 100, 100, 500, 500), DRW_CLIP_RECT},
      {"larger rectangle", clipC, &wide, "AR" + local_Rect("AB", 0, 0, 3000, 3000), DRW_CLIP_RECT},
      {"region", region, &wide, "AR" + regionPath, DRW_CLIP_PATH},
      {"same region", region, &wide, "", DRW_CLIP_PATH},
      {"drawing inside a rectangle", clipD, &small, "AR", DRW_CLIP_NONE},
      {"trivial", trivial, &wide, "", DRW_CLIP_NONE},
      // The draw mode of the clip path is still the current one.
      {"region again", region, &wide, regionPath.substr(0, regionPath.size() - 5) + "AC", DRW_CLIP_PATH},
      {"no clip", nullptr, nullptr, "AR", DRW_CLIP_NONE},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(drw_SetClipForBounds(context_, s.clip, s.bounds), 1) << s.name;
    EXPECT_EQ(draw_Hex(taken()), draw_Hex(s.bytes)) << s.name;
    EXPECT_EQ(context_->clipCache.kind, s.kind) << s.name;
    const std::string log = engineLines();
    // The path taken from the engine for a region has to be given back even in the step that finds
    // the region unchanged and sends nothing.
    if (s.clip == region) {
      EXPECT_NE(log.find("EngDeletePath(path{"), std::string::npos) << s.name << log;
    }
  }
  EXPECT_EQ(plat_EngLivePathCount(), 1u);  // only the triangle itself
  // The next page forgets the cached clip.
  drw_ResetClipCache(context_);
  EXPECT_EQ(context_->clipCache.kind, DRW_CLIP_UNKNOWN);
  EXPECT_EQ(context_->clipCache.path, nullptr);
  plat_FreeClip(trivial);
  plat_FreeClip(clipD);
  plat_FreeClip(clipC);
  plat_FreeClip(clipB);
  plat_FreeClip(clipA);
  plat_FreeClip(region);
  plat_FreePath(triangle);
}

TEST_F(PathTest, TwoFillsUnderOneRegionClipSendItOnce) {
  PATHOBJ* triangle = local_Polygon({{0, 0}, {1600, 0}, {0, 1600}});
  CLIPOBJ* region = plat_BuildRegionClip(triangle);
  fresh();
  EXPECT_EQ(ddi_FillPath(&surface_, triangle, region, red_, nullptr, 0x0D0D, FP_ALTERNATEMODE), TRUE);
  const std::string first = taken();
  // fresh() leaves the clip open, so this first fill has to send the region, which ends in AC.
  EXPECT_NE(first.find("AC"), std::string::npos);
  EXPECT_EQ(ddi_FillPath(&surface_, triangle, region, red_, nullptr, 0x0D0D, FP_ALTERNATEMODE), TRUE);
  const std::string second = taken();
  EXPECT_EQ(second.find("AC"), std::string::npos);
  // Mix, colour, fill mode and draw mode are unchanged too, so nothing but the path and its BD is
  // left to send.
  EXPECT_EQ(draw_Hex(second), draw_Hex("BA" + std::string("BB") + local_Point(0, 0) + "BP" + draw_U16(2) +
                                       local_Point(100, 0) + local_Point(0, 100) + "BC" + "BD"));
  plat_FreeClip(region);
  plat_FreePath(triangle);
}
