// The copies the image queue keeps (a saved clip, a serialised path), the
// clip taken from a saved clip, long paths split into several commands, and
// the overlay that is drawn without a clip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw-fixture.h"
#include "drw.h"
#include "platform/gdi-builders.h"
#include "pws.h"

namespace {

// Takes whole device pixels. Path points are in 28.4 fixed point, so 1600 in a path is expected as
// 100 here.
std::string local_Point(LONG x, LONG y) { return draw_U16(x) + draw_U16(y); }

class ClipTest : public DrawingTest {
 protected:
  // Leaves the printer's clip reset and that command consumed, so the first clip of a test is
  // compared against a known state.
  void SetUp() override {
    DrawingTest::SetUp();
    ASSERT_EQ(drw_SetClip(context_, nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(taken(), "AR");
  }
};

}  // namespace

// Follows one path from its serialised copy through a saved clip to the printer, and shows that
// the clip cache treats the copy and the original clip object as the same area.
TEST_F(ClipTest, SavedClipsAndQueuedPathCopies) {
  const POINTFIX a[3] = {{0, 0}, {1600, 0}, {0, 1600}};
  const POINTFIX b[2] = {{16, 16}, {32, 48}};
  const PlatPathRecord records[2] = {{PD_BEGINSUBPATH, 3, a}, {PD_ENDSUBPATH | PD_CLOSEFIGURE, 2, b}};
  PATHOBJ* path = plat_BuildPath(records, 2, 0);
  SerializedPath copy{};
  DWORD size = 0, count = 0;
  ASSERT_EQ(drw_CopyPathForQueue(path, &copy, &size, &count), 0);
  // Five points of 8 bytes and two record headers of 12 bytes make 64 bytes.
  EXPECT_EQ(size, 8u * 5 + 12u * 2);
  EXPECT_EQ(count, 2u);
  SerializedSubPath second{};
  ASSERT_EQ(spath_GetSubPath(&copy, 1, &second), 0);
  EXPECT_EQ(second.flags, static_cast<DWORD>(PD_ENDSUBPATH | PD_CLOSEFIGURE));
  POINTFIX p{};
  // The copy keeps fixed-point values: 32 and 48 are pixels 2 and 3, and the division by 16 comes
  // only when the path is sent.
  ASSERT_EQ(spath_GetPoint(&second, 1, &p), 0);
  EXPECT_EQ(p.x, 32);
  EXPECT_EQ(p.y, 48);
  spath_Free(&copy);

  const RECTL destination{1, 2, 3, 4};
  SavedClip none{};
  // A null clip is saved as trivial, but the destination rectangle is still kept with it.
  ASSERT_EQ(drw_SaveClip(&none, nullptr, &destination), 0);
  EXPECT_EQ(none.dComplexity, DC_TRIVIAL);
  EXPECT_EQ(none.destination.right, 3);
  CLIPOBJ* region = plat_BuildRegionClip(path);
  SavedClip saved{};
  ASSERT_EQ(drw_SaveClip(&saved, region, &destination), 0);
  EXPECT_EQ(saved.dComplexity, DC_COMPLEX);
  EXPECT_EQ(saved.path.size, 8u * 5 + 12u * 2);
  EXPECT_EQ(plat_EngLivePathCount(), 1u);
  // Empties the log, so a path request made while saving is not mistaken for one made while
  // sending.
  engineLines();
  // A saved clip is sent from its own copy; the engine is not asked again.
  EXPECT_EQ(drw_SetClip(context_, nullptr, nullptr, &saved), 1);
  // The first point goes out as the start (BB) and the other two as a line command (BP). The
  // second record continues the figure, so both its points are line points, and its close flag
  // gives BC.
  EXPECT_EQ(draw_Hex(taken()), draw_Hex("BA" + std::string("BB") + local_Point(0, 0) + "BP" + draw_U16(2) +
                                        local_Point(100, 0) + local_Point(0, 100) + "BP" + draw_U16(2) +
                                        local_Point(1, 1) + local_Point(2, 3) + "BC" + "AK" + draw_B(2) + "AC"));
  EXPECT_EQ(engineLines().find("CLIPOBJ_ppoGetPath"), std::string::npos);
  // The same area from the clip object is the cached path: nothing is sent.
  EXPECT_EQ(drw_SetClip(context_, region, nullptr, nullptr), 1);
  EXPECT_EQ(taken(), "");
  // A saved trivial clip resets the printer's clip.
  EXPECT_EQ(drw_SetClip(context_, region, nullptr, &none), 1);
  EXPECT_EQ(taken(), "AR");
  // The saved clip owns its path copy and is released separately from the clip object it came
  // from.
  clip_FreeSavedClip(&saved);
  plat_FreeClip(region);
  plat_FreePath(path);
}

TEST_F(ClipTest, LongRecordsAreSplitIntoSeveralCommands) {
  // One start point and 65540 line points: five more than a 16-bit count can hold in one command.
  std::vector<POINTFIX> line(1 + 65535 + 5);
  for (size_t i = 0; i < line.size(); ++i) line[i] = POINTFIX{static_cast<FIX>(16 * (i % 1000)), 16};
  // 21846 curves of three points each. 65535 / 3 = 21845 curves fill one command, so one is left
  // for a second.
  std::vector<POINTFIX> curves(3 * 21846);
  for (size_t i = 0; i < curves.size(); ++i) curves[i] = POINTFIX{16, static_cast<FIX>(16 * (i % 1000))};
  const SubPathSource sources[2] = {{PD_BEGINSUBPATH, line.data(), static_cast<DWORD>(line.size())},
                                    {PD_BEZIERS | PD_ENDSUBPATH, curves.data(), static_cast<DWORD>(curves.size())}};
  SerializedPath path{};
  ASSERT_EQ(spath_Build(sources, &path), 0);
  BOOL sent = FALSE;
  ASSERT_EQ(drw_SendPath(context_->writer, nullptr, &path, path.count, &sent), 1);
  EXPECT_TRUE(sent);
  const std::string bytes = taken();
  size_t at = 0;
  // The first point has y 16 in fixed point, which is pixel 1.
  EXPECT_EQ(bytes.substr(at, 8), "BA" + std::string("BB") + local_Point(0, 1));
  at += 8;
  EXPECT_EQ(bytes.substr(at, 4), "BP" + draw_U16(65535));
  // Steps over the two-letter command, its 16-bit count and 4 bytes for each point.
  at += 4 + 4 * 65535;
  EXPECT_EQ(bytes.substr(at, 4), "BP" + draw_U16(5));
  at += 4 + 4 * 5;
  EXPECT_EQ(bytes.substr(at, 4), "Bu" + draw_U16(21845));
  // The count is in curves, not points, and each curve takes 24 bytes, 8 for each of its three
  // points.
  at += 4 + 24 * 21845;
  EXPECT_EQ(bytes.substr(at, 4), "Bu" + draw_U16(1));
  at += 4 + 24;
  EXPECT_EQ(bytes.size(), at);  // an open figure is not closed
  spath_Free(&path);
}

// Fills the same path twice with the same clip, so the stamp flag is the only difference between
// the two outputs.
TEST_F(ClipTest, AnUnclippedOverlayLeavesTheClipAlone) {
  const RECTL area{0, 0, 10, 10};
  CLIPOBJ* clip = plat_BuildRectClip(&area);
  const POINTFIX points[3] = {{0, 0}, {1600, 0}, {0, 1600}};
  PATHOBJ* path = plat_BuildPolygonPath(points, 3, TRUE);
  BRUSHOBJ* brush = plat_BuildSolidBrush(0);
  context_->pageState.stampDrawing = 1;
  EXPECT_EQ(ddi_FillPath(&surface_, path, clip, brush, nullptr, 0x0D0D, FP_ALTERNATEMODE), TRUE);
  const std::string bytes = taken();
  // No reset and no rectangle clip before the attributes.
  EXPECT_EQ(bytes.substr(0, 2), "AL") << draw_Hex(bytes);
  // The cache must not record a clip that was skipped, or a later drawing could rely on one the
  // printer never received.
  EXPECT_EQ(context_->clipCache.kind, DRW_CLIP_NONE);
  context_->pageState.stampDrawing = 0;
  EXPECT_EQ(ddi_FillPath(&surface_, path, clip, brush, nullptr, 0x0D0D, FP_ALTERNATEMODE), TRUE);
  // With the flag off, the rectangle clip comes first: two letters and four 16-bit values, 10
  // bytes.
  EXPECT_EQ(taken().substr(0, 10), "AB" + draw_U16(0) + draw_U16(0) + draw_U16(10) + draw_U16(10));
  plat_FreeBrush(brush);
  plat_FreePath(path);
  plat_FreeClip(clip);
}
