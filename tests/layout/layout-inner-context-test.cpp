// The layout operations of a real device context: the back-side turn from
// the printer's feed settings, the special transforms, and the frame and
// guide lines recorded through the filter into a work-file side.
#include <gtest/gtest.h>

#include <string>

#include "doc.h"
#include "layout-context.h"
#include "pws.h"

namespace {

constexpr DDMID kFeedOtherTrays = 1350;
constexpr DDMID kFeedTray4 = 438;

const PlMatrix kFront = {1, 0, 0, 1, 50, 50};
const PlMatrix kTurned = {-1, 0, 0, -1, 1950, 2750};

struct FeedCase {
  const char* name;
  SHORT tray;
  DWORD duplexStoring;
  DWORD duplexKind;
  DDMID option;
  long value;
  bool turned;
};

TEST_F(LayoutContextTest, BackSideTurnFollowsTheFeed) {
  const FeedCase cases[] = {
      // Trays other than 4 take option 1350: 0 not fed turned, 1 fed turned.
      {"Tray1LongEdge", 1, 0, 2, kFeedOtherTrays, 0, true},
      {"Tray1ShortEdge", 1, 0, 1, kFeedOtherTrays, 0, false},
      {"Tray1LongEdgeFedTurned", 1, 0, 2, kFeedOtherTrays, 1, false},
      {"Tray1ShortEdgeFedTurned", 1, 0, 1, kFeedOtherTrays, 1, true},
      {"Tray1StoringLongEdge", 1, 1, 2, kFeedOtherTrays, 0, true},
      // Tray 4: a paper without a feed code is fed turned unless option 438 is 1.
      {"Tray4StoringShortEdge", 4, 1, 1, kFeedTray4, 1, true},
      {"Tray4StoringLongEdge", 4, 1, 2, kFeedTray4, 1, false},
      {"Tray4StoringShortEdgeFedTurned", 4, 1, 1, kFeedTray4, 0, false},
      {"Tray4StoringLongEdgeFedTurned", 4, 1, 2, kFeedTray4, 0, true},
      {"Tray4LongEdgeFedTurned", 4, 0, 2, kFeedTray4, 0, false},
      {"Tray4ShortEdgeFedTurned", 4, 0, 1, kFeedTray4, 0, true},
  };
  for (const FeedCase& c : cases) {
    PageSetup s = layout_Setup();
    s.tray = c.tray;
    s.duplexKind = c.duplexKind;
    context_->page = s;
    context_->job.duplexStoring = c.duplexStoring;
    ASSERT_TRUE(set(c.option, c.value)) << c.name;
    PlMatrix got = {};
    ASSERT_EQ(pl_GetCellTransform(context_, &got, &s, 0, 1), 0) << c.name;
    EXPECT_TRUE(layout_Near(got, c.turned ? kTurned : kFront)) << c.name;
    // The front side is never turned.
    ASSERT_EQ(pl_GetCellTransform(context_, &got, &s, 0, 0), 0) << c.name;
    EXPECT_TRUE(layout_Near(got, kFront)) << c.name;
  }
}

TEST_F(LayoutContextTest, NoFeedMeansNoBackSideTransform) {
  PageSetup s = layout_Setup();
  s.duplexKind = 2;
  context_->page = s;
  // Without the printer the settings session cannot be opened.
  context_->printer = nullptr;
  PlMatrix got = kFront;
  EXPECT_EQ(pl_GetCellTransform(context_, &got, &s, 0, 1), -1);
  EXPECT_EQ(pl_GetFrameTransform(context_, &got), 0);  // side 0 needs no feed
  context_->pageState.sheetSide = 1;
  EXPECT_EQ(pl_GetSideCellTransform(context_, &got), -1);
  EXPECT_EQ(pl_GetFrameTransform(context_, &got), -1);
  EXPECT_EQ(pl_GetPosterGuideTransform(context_, &got), -1);
  EXPECT_EQ(pl_BuildShiftedTransform(context_, &got, 0, 0, 0), -1);
  // A one-sided job never turns a side, so it needs no feed.
  s.duplexKind = 0;
  EXPECT_EQ(pl_GetCellTransform(context_, &got, &s, 0, 1), 0);
  EXPECT_TRUE(layout_Near(got, kFront));
}

TEST_F(LayoutContextTest, FourUpFromTheSettings) {
  // The sample model's Letter at 600 dpi: 2159 x 2794 with borders of 42,
  // the printable area from 99.21 to 5000.79 and 6500.79 pixels.
  ASSERT_TRUE(set(295, 4));
  ASSERT_TRUE(set(264, 3));
  ASSERT_EQ(doc_SetupJobPage(context_, pdev_Devmode(context_), context_->printerData), 0);
  ASSERT_EQ(context_->page.pagesPerSheet, 4u);
  ASSERT_EQ(context_->page.outputPaper.centredLeft, 42);
  const float border = 42.0f * 600.0f / 254.0f;
  const PlMatrix want[4] = {
      {0.5f, 0, 0, 0.5f, border, border}, {0.5f, 0, 0, 0.5f, 2550, border},
      {0.5f, 0, 0, 0.5f, border, 3300}, {0.5f, 0, 0, 0.5f, 2550, 3300}};
  for (WORD cell = 0; cell < 4; ++cell) {
    context_->pageState.cellIndex = cell;
    PlMatrix got = {};
    ASSERT_EQ(pl_GetSideCellTransform(context_, &got), 0) << cell;
    EXPECT_TRUE(layout_Near(got, want[cell])) << cell;
  }
}

TEST_F(LayoutContextTest, SideCellTransformTakesTheCurrentCell) {
  PageSetup s = layout_Setup();
  layout_Nup(s, 4, 3);
  context_->page = s;
  context_->pageState.cellIndex = 3;
  PlMatrix got = {};
  ASSERT_EQ(pl_GetSideCellTransform(context_, &got), 0);
  EXPECT_TRUE(layout_Near(got, {0.5f, 0, 0, 0.5f, 1000, 1400}));
  EXPECT_EQ(pl_GetCellTransform(context_, &got, &s, 32, 0), -1);
  EXPECT_EQ(pl_GetCellTransform(nullptr, &got, &s, 0, 0), -1);
}

TEST_F(LayoutContextTest, FrameTransformIsTheSheetItself) {
  PageSetup s = layout_Setup();
  layout_Nup(s, 4, 5);
  s.bindingEdgeKind = 3;
  s.gutterSide = 1;
  s.gutterFront = 100;
  s.imageShiftKind = 1;
  s.imageShiftX = 30;
  s.formPaper = layout_Paper(2100, 2970, 60);
  context_->page = s;
  PlMatrix got = {};
  ASSERT_EQ(pl_GetFrameTransform(context_, &got), 0);
  EXPECT_TRUE(layout_Near(got, {1, 0, 0, 1, 0, 0}));
  // The back side of a long-edge job is turned with the sheet.
  context_->page.duplexKind = 2;
  context_->page.tray = 1;
  ASSERT_TRUE(set(kFeedOtherTrays, 0));
  context_->pageState.sheetSide = 1;
  ASSERT_EQ(pl_GetFrameTransform(context_, &got), 0);
  EXPECT_TRUE(layout_Near(got, {-1, 0, 0, -1, 2000, 2800}));
}

TEST_F(LayoutContextTest, PosterGuideTransformDropsZoomAndBinding) {
  PageSetup s = layout_Setup();
  s.zoom = 1;
  s.zoomPercent = 50;
  s.bindingEdgeKind = 3;
  s.gutterSide = 4;
  s.gutterFront = 100;
  s.formPaper = layout_Paper(2100, 2970, 60);
  context_->page = s;
  PlMatrix got = {};
  ASSERT_EQ(pl_GetPosterGuideTransform(context_, &got), 0);
  // The output paper's printable area, unscaled.
  EXPECT_TRUE(layout_Near(got, {1, 0, 0, 1, 50, 50}));
}

struct ShiftCase {
  const char* name;
  DWORD landscape;
  DWORD booklet;
  DWORD fold;
  DWORD binding;
  DWORD pages;
  PlMatrix unshifted;
};

TEST_F(LayoutContextTest, ShiftedTransform) {
  // The sheet's printable area as the page, turned with the page; an offset
  // (10, 20) in the page's pixels moves it by exactly that much in the
  // page's own directions: the sheet sees (10, 20) through the turn.
  const ShiftCase cases[] = {
      {"Portrait", 0, 0, 1, 0, 1, {1, 0, 0, 1, 50, 50}},
      {"Landscape", 1, 0, 1, 0, 1, {0, -1, 1, 0, 50, 2749}},
      {"PortraitBinding2", 0, 0, 1, 2, 1, {-1, 0, 0, -1, 1950, 2750}},
      {"PortraitBinding2FourUp", 0, 0, 1, 2, 4, {1, 0, 0, 1, 50, 50}},
      {"LandscapeBinding1", 1, 0, 1, 1, 1, {0, 1, -1, 0, 1950, 51}},
      {"BookletPortrait", 0, 1, 1, 0, 1, {-1, 0, 0, -1, 1950, 2750}},
      {"BookletPortraitFold2", 0, 1, 2, 0, 1, {1, 0, 0, 1, 50, 50}},
      {"BookletLandscape", 1, 1, 1, 0, 1, {0, -1, 1, 0, 50, 2749}},
      {"BookletLandscapeFold2", 1, 1, 2, 0, 1, {0, 1, -1, 0, 1950, 51}},
  };
  for (const ShiftCase& c : cases) {
    PageSetup s = layout_Setup();
    s.bindingEdgeKind = c.binding;
    s.bookletFoldKind = c.fold;
    layout_Nup(s, c.pages, 0);
    s.zoom = 1;
    s.zoomPercent = 200;
    context_->page = s;
    context_->job.booklet = c.booklet;
    PlMatrix got = {};
    ASSERT_EQ(pl_BuildShiftedTransform(context_, &got, 0, 0, c.landscape), 0) << c.name;
    EXPECT_TRUE(layout_Near(got, c.unshifted)) << c.name;
    ASSERT_EQ(pl_BuildShiftedTransform(context_, &got, 10, 20, c.landscape), 0) << c.name;
    const PlMatrix& u = c.unshifted;
    const PlMatrix want = {u.m11, u.m12, u.m21, u.m22, u.tx + 10 * u.m11 + 20 * u.m21, u.ty + 10 * u.m12 + 20 * u.m22};
    EXPECT_TRUE(layout_Near(got, want)) << c.name;
  }
  // Portrait moves by (10, 20) itself, landscape by (20, -10) on the sheet.
  context_->page = layout_Setup();
  context_->job.booklet = 0;
  PlMatrix moved = {};
  ASSERT_EQ(pl_BuildShiftedTransform(context_, &moved, 10, 20, 0), 0);
  EXPECT_TRUE(layout_Near(moved, {1, 0, 0, 1, 60, 70}));
  ASSERT_EQ(pl_BuildShiftedTransform(context_, &moved, 10, 20, 1), 0);
  EXPECT_TRUE(layout_Near(moved, {0, -1, 1, 0, 70, 2739}));
  // An offset that moves the paper beyond 16 bits is refused.
  PlMatrix got = {};
  EXPECT_EQ(pl_BuildShiftedTransform(context_, &got, 0x7FFFFFFF, 0, 0), -1);
  EXPECT_EQ(pl_BuildShiftedTransform(context_, &got, 0, 40000, 1), -1);
  EXPECT_EQ(pl_BuildShiftedTransform(nullptr, &got, 0, 0, 0), -1);
}

// ------------------------------------------------------------ frame lines

std::string local_Pen(unsigned width, const std::string& lineType) {
  return "AD" + layout_U16(width) + "AF" + layout_B(2) + "AE" + layout_B(2) + lineType + "AK" + layout_B(1) + "AL" +
         layout_B(1) + layout_U32(13) + "AM" + layout_B(1) + layout_B(4) + layout_B(0) + layout_B(0) + layout_B(0);
}

std::string local_Line(int x1, int y1, int x2, int y2) {
  return "BB" + layout_U16(static_cast<unsigned>(x1)) + layout_U16(static_cast<unsigned>(y1)) + "BP" + layout_U16(1) +
         layout_U16(static_cast<unsigned>(x2)) + layout_U16(static_cast<unsigned>(y2)) + "BD";
}

std::string local_Frame(int left, int top, int right, int bottom, int h) {
  const int l = left + h, t = top + h, r = right - h, b = bottom - h;
  return local_Line(l, t, l, b) + local_Line(l, b, r, b) + local_Line(r, b, r, t) + local_Line(r, t, l, t);
}

std::string local_End() {
  std::string bytes = "Aa";
  for (float v : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) bytes += layout_F(v);
  return bytes;
}

// 8 x 11 inch with half-inch borders: at 600 dpi 4800 x 6600 pixels, the
// printable area from 300 to 4500 and 6300.
PageSetup local_LetterSetup(WORD dpi) {
  PageSetup s = layout_Setup();
  s.formPaper = layout_Paper(2032, 2794, 127);
  s.outputPaper = s.formPaper;
  s.resolutionX = dpi;
  s.resolutionY = dpi;
  layout_Nup(s, 4, 3);
  return s;
}

TEST_F(LayoutContextTest, FramesOfFourCellsAt600Dpi) {
  openWriter();
  context_->page = local_LetterSetup(600);
  beginSide();
  // A width already sent with the cache on is sent again for the frames.
  ASSERT_EQ(pws_SetLineWidth(context_->writer, 2.0f), 0);
  ASSERT_EQ(drw_DrawPageFrames(context_, 4), 0);
  const std::string want = "AD" + layout_U16(2) + "AR" + local_Pen(2, "AH" + layout_B(1)) +
                           local_Frame(300, 300, 2400, 3300, 2) + local_Frame(2400, 300, 4500, 3300, 2) +
                           local_Frame(300, 3300, 2400, 6300, 2) + local_Frame(2400, 3300, 4500, 6300, 2) + local_End();
  EXPECT_EQ(endSide(), want);
  // The cache is on again and was reset: the width goes out once more.
  EXPECT_EQ(context_->writer->cache->enabled, 1u);
  beginSide();
  ASSERT_EQ(pws_SetLineWidth(context_->writer, 2.0f), 0);
  ASSERT_EQ(pws_SetLineWidth(context_->writer, 2.0f), 0);
  EXPECT_EQ(endSide(), "AD" + layout_U16(2));
}

TEST_F(LayoutContextTest, FramesOfThreeCellsAt600And1200Dpi) {
  openWriter();
  context_->page = local_LetterSetup(600);
  beginSide();
  ASSERT_EQ(drw_DrawPageFrames(context_, 3), 0);
  EXPECT_EQ(endSide(), "AR" + local_Pen(2, "AH" + layout_B(1)) + local_Frame(300, 300, 2400, 3300, 2) +
                           local_Frame(2400, 300, 4500, 3300, 2) + local_Frame(300, 3300, 2400, 6300, 2) +
                           local_End());
  // 1200 dpi: width 4.17 gives the pen 4 and the half width 3.
  context_->page = local_LetterSetup(1200);
  beginSide();
  ASSERT_EQ(drw_DrawPageFrames(context_, 3), 0);
  EXPECT_EQ(endSide(), "AR" + local_Pen(4, "AH" + layout_B(1)) + local_Frame(600, 600, 4800, 6600, 3) +
                           local_Frame(4800, 600, 9000, 6600, 3) + local_Frame(600, 6600, 4800, 12600, 3) +
                           local_End());
}

TEST_F(LayoutContextTest, FramesNeedAWriterAndValidCells) {
  context_->page = local_LetterSetup(600);
  EXPECT_EQ(drw_DrawPageFrames(context_, 4), -1);
  EXPECT_EQ(drw_DrawPosterGuides(context_), -1);
  EXPECT_EQ(drw_DrawLineSegment(context_, 0, 0, 1, 1), -1);
  openWriter();
  beginSide();
  // Cell 32 is beyond any layout: the frames still end cleanly.
  EXPECT_EQ(drw_DrawPageFrames(context_, 33), -1);
  const std::string bytes = endSide();
  EXPECT_EQ(bytes.substr(bytes.size() - 26), local_End());
  // A point beyond 28.4 is refused before anything is written.
  beginSide();
  EXPECT_EQ(drw_DrawLineSegment(context_, 0x8000000, 0, 0, 0), -1);
  EXPECT_EQ(endSide(), "");
}

// ------------------------------------------------------------ poster guides

std::string local_Guides(int w, int h, int l, int hw) {
  return local_Line(hw, h - hw, hw + l, h - hw) + local_Line(hw, h - hw, hw, h - hw - l) +
         local_Line(hw, hw, hw + l, hw) + local_Line(hw, hw, hw, hw + l) +
         local_Line(w - hw, h - hw, w - hw - l, h - hw) + local_Line(w - hw, h - hw, w - hw, h - hw - l) +
         local_Line(w - hw, hw, w - hw - l, hw) + local_Line(w - hw, hw, w - hw, hw + l) +
         local_Line(w / 2 - l / 2, h - hw, w / 2 + l / 2, h - hw) + local_Line(w / 2 - l / 2, hw, w / 2 + l / 2, hw) +
         local_Line(hw, h / 2 + l / 2, hw, h / 2 - l / 2) + local_Line(w - hw, h / 2 + l / 2, w - hw, h / 2 - l / 2);
}

std::string local_Dashes(unsigned on, unsigned off) {
  return "AH" + layout_B(6) + layout_U16(0) + layout_B(2) + layout_U16(on) + layout_U16(off);
}

TEST_F(LayoutContextTest, PosterGuidesOn200x280mmAt600Dpi) {
  openWriter();
  PageSetup s = layout_Setup();
  s.outputPaper = layout_Paper(2100, 2900, 50);  // printable 200 x 280 mm
  s.formPaper = s.outputPaper;
  s.resolutionX = 600;
  s.resolutionY = 600;
  context_->page = s;
  struct {
    SHORT quality;
    unsigned on;
    unsigned off;
  } const qualities[] = {{600, 40, 10}, {300, 20, 5}, {0, 0, 0}};
  for (const auto& q : qualities) {
    pdev_SetDmShort(context_, DMO_PRINT_QUALITY, q.quality);
    beginSide();
    ASSERT_EQ(drw_DrawPosterGuides(context_), 0) << q.quality;
    // 4724 x 6614 pixels, marks of 236 (100 x 600 / 254), half width 2.
    EXPECT_EQ(endSide(), "AR" + local_Pen(2, local_Dashes(q.on, q.off)) + local_Guides(4724, 6614, 236, 2) +
                             local_End())
        << q.quality;
  }
}

TEST_F(LayoutContextTest, PosterGuidesOnALandscapeForm) {
  openWriter();
  PageSetup s = layout_Setup();
  s.outputPaper = layout_Paper(2100, 2900, 50);
  s.resolutionX = 600;
  s.resolutionY = 600;
  s.landscape = 1;
  context_->page = s;
  pdev_SetDmShort(context_, DMO_PRINT_QUALITY, 600);
  beginSide();
  ASSERT_EQ(drw_DrawPosterGuides(context_), 0);
  EXPECT_EQ(endSide(), "AR" + local_Pen(2, local_Dashes(40, 10)) + local_Guides(6614, 4724, 236, 2) + local_End());
}

}  // namespace

namespace {

TEST_F(LayoutContextTest, PosterGuidesWithoutAResolutionDrawNoMarks) {
  openWriter();
  PageSetup s = layout_Setup();
  s.resolutionX = 0;
  s.resolutionY = 0;
  context_->page = s;
  pdev_SetDmShort(context_, DMO_PRINT_QUALITY, 600);
  beginSide();
  EXPECT_EQ(drw_DrawPosterGuides(context_), -1);
  // The pen takes 600 dpi; the marks need the sheet's size and are left out.
  EXPECT_EQ(endSide(), "AR" + local_Pen(2, local_Dashes(40, 10)) + local_End());
}

}  // namespace
