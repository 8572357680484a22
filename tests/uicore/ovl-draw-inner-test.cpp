// Overlay texts drawn on a memory device context and read back from its
// display list: the scaled font, the measured and framed size, the anchored
// place, the frame corners, the italic widening, and every GDI object and
// saved state given back; the frame geometry by itself; the paths that draw
// nothing or fail without the graphics module's escapes.
#include <bit>
#include <cmath>
#include <span>

#include "common/layout.h"
#include "uicore-inner.h"

namespace {

constexpr LONG kDpi = 144;
constexpr float kSide = 400;
constexpr COLORREF kRed = RGB(200, 10, 20);

LONG near(double v) { return static_cast<LONG>(std::lround(v)); }

void expectRect(const RECT& got, const RECT& want) {
  EXPECT_TRUE(EqualRect(&got, &want)) << got.left << "," << got.top << "," << got.right << "," << got.bottom
                                      << " wanted " << want.left << "," << want.top << "," << want.right << ","
                                      << want.bottom;
}

class OverlayDrawTest : public UiInnerTest {
 protected:
  void SetUp() override {
    UiInnerTest::SetUp();
    if (HasFatalFailure()) return;
    screen_ = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen_);
    bitmap_ = CreateCompatibleBitmap(screen_, static_cast<int>(kSide), static_cast<int>(kSide));
    old_ = SelectObject(dc_, bitmap_);
    plat_DrawClear(dc_);
    fonts_ = plat_GdiLiveCount(PLAT_GDI_FONT);
    pens_ = plat_GdiLiveCount(PLAT_GDI_PEN);
  }
  void TearDown() override {
    if (dc_) {
      SelectObject(dc_, old_);
      DeleteObject(bitmap_);
      DeleteDC(dc_);
      ReleaseDC(nullptr, screen_);
    }
    UiInnerTest::TearDown();
  }
  // The printable area is the whole bitmap; the page area is unused here.
  OverlayInfo info() const {
    OverlayInfo i{};
    i.printable[2] = i.printable[3] = kSide;
    i.page[2] = i.page[3] = kSide;
    return i;
  }
  static LOGFONTW font(LONG points, LONG weight, BYTE italic, LONG escapement = 0) {
    LOGFONTW f{};
    f.lfHeight = points;
    f.lfWeight = weight;
    f.lfItalic = italic;
    f.lfEscapement = escapement;
    std::char_traits<char16_t>::copy(f.lfFaceName, u"Arial", 6);
    return f;
  }
  // The text's size as the device context measures it with the font scaled
  // to the resolution, made here on its own.
  SIZE measure(const LOGFONTW& points, const char16_t* text) {
    LOGFONTW f = points;
    f.lfHeight = -MulDiv(points.lfHeight, kDpi, 72);
    HFONT made = CreateFontIndirectW(&f);
    HGDIOBJ old = SelectObject(dc_, made);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc_, text, -1, &r, DT_CALCRECT | DT_NOCLIP);
    SelectObject(dc_, old);
    DeleteObject(made);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  std::vector<PlatDrawItem> items() {
    std::vector<PlatDrawItem> out(plat_DrawCount(dc_));
    for (DWORD i = 0; i < out.size(); ++i) EXPECT_TRUE(plat_DrawGet(dc_, i, &out[i]));
    return out;
  }
  void expectGivenBack() {
    EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_FONT), fonts_);
    EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_PEN), pens_);
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_BITMAP), bitmap_);
    EXPECT_EQ(SaveDC(dc_), 1) << "the saved state was restored";
    RestoreDC(dc_, 1);
  }

  HDC screen_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  DWORD fonts_ = 0;
  DWORD pens_ = 0;
};

TEST_F(OverlayDrawTest, CentredTextWithoutFrame) {
  const LOGFONTW f = font(20, 400, 0);
  const SIZE size = measure(f, u"DRAFT");
  const OverlayInfo i = info();
  ASSERT_EQ(ovl_DrawOverlayText(dc_, &i, kDpi, LAY_ANCHOR_HCENTRE | LAY_ANCHOR_VMIDDLE, &f, u"DRAFT", kRed,
                                OVL_FRAME_NONE, TRUE),
            DOCEV_OK);
  const auto drawn = items();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].kind, DWORD{PLAT_DRAW_TEXT});
  EXPECT_EQ(std::u16string(drawn[0].text), u"DRAFT");
  EXPECT_EQ(drawn[0].colour, kRed);
  // The list names the characters' height the scaled font asks; its box is
  // the measured cell.
  EXPECT_EQ(drawn[0].height, MulDiv(f.lfHeight, kDpi, 72));
  EXPECT_EQ(drawn[0].rect.bottom - drawn[0].rect.top, size.cy);
  EXPECT_EQ(drawn[0].rect.left, near(kSide / 2 - size.cx / 2.0));
  EXPECT_EQ(drawn[0].rect.top, near(kSide / 2 - size.cy / 2.0));
  expectGivenBack();
}

// A bold box at the top left: pen 0.07 of the font height, the frame 1.2
// times the text plus the pen, the text centred in it, the corners inset by
// half the pen.
TEST_F(OverlayDrawTest, BoldBoxAtTopLeft) {
  const LOGFONTW f = font(20, 700, 0);
  const SIZE size = measure(f, u"COPY");
  const double pen = 40 * 0.07;  // 20 points at 144 dpi: 40 pixels
  const double w = size.cx * 1.2 + pen, h = size.cy * 1.2 + pen;
  const OverlayInfo i = info();
  ASSERT_EQ(ovl_DrawOverlayText(dc_, &i, kDpi, LAY_ANCHOR_LEFT | LAY_ANCHOR_TOP, &f, u"COPY", kRed, OVL_FRAME_BOX, TRUE),
            DOCEV_OK);
  const auto drawn = items();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].kind, DWORD{PLAT_DRAW_TEXT});
  EXPECT_EQ(drawn[0].weight, 700);
  EXPECT_EQ(drawn[0].rect.left, near((w - size.cx) / 2));
  EXPECT_EQ(drawn[0].rect.top, near((h - size.cy) / 2));
  EXPECT_EQ(drawn[1].kind, DWORD{PLAT_DRAW_FILL});
  const RECT frame{near(pen / 2), near(pen / 2), near(w - pen / 2) + 1, near(h - pen / 2) + 1};
  expectRect(drawn[1].rect, frame);
  expectGivenBack();
}

// An italic circle at the bottom right: the width widened by the slant, the
// diameter the diagonal plus two pens (0.06 of the height).
TEST_F(OverlayDrawTest, ItalicCircleAtBottomRight) {
  const LOGFONTW f = font(10, 400, 1);
  const SIZE size = measure(f, u"Secret");
  const double tw = size.cx + size.cy * 0.2679492;
  const double pen = 20 * 0.06;
  const double d = std::sqrt(tw * tw + double(size.cy) * size.cy) + 2 * pen;
  const OverlayInfo i = info();
  ASSERT_EQ(ovl_DrawOverlayText(dc_, &i, kDpi, LAY_ANCHOR_RIGHT | LAY_ANCHOR_BOTTOM, &f, u"Secret", kRed,
                                OVL_FRAME_CIRCLE, TRUE),
            DOCEV_OK);
  const auto drawn = items();
  ASSERT_EQ(drawn.size(), 2u);
  const double left = kSide - d, top = kSide - d;
  EXPECT_EQ(drawn[0].rect.left, near(left + (d - tw) / 2));
  EXPECT_EQ(drawn[0].rect.top, near(top + (d - size.cy) / 2));
  const RECT circle{near(left + pen / 2), near(top + pen / 2), near(left + d - pen / 2), near(top + d - pen / 2)};
  expectRect(drawn[1].rect, circle);
  expectGivenBack();
}

TEST_F(OverlayDrawTest, EscapementTurnsTheText) {
  const LOGFONTW f = font(20, 400, 0, 900);
  const SIZE size = measure(f, u"UP");
  const OverlayInfo i = info();
  ASSERT_EQ(ovl_DrawOverlayText(dc_, &i, kDpi, LAY_ANCHOR_LEFT | LAY_ANCHOR_TOP, &f, u"UP", kRed, OVL_FRAME_NONE, TRUE),
            DOCEV_OK);
  const auto drawn = items();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].escapement, 900);
  EXPECT_EQ(drawn[0].height, MulDiv(f.lfHeight, kDpi, 72));
  EXPECT_EQ(drawn[0].rect.bottom - drawn[0].rect.top, size.cy);
  expectGivenBack();
}

// Nothing to draw: an empty text (also tiled, which could not be placed);
// without the graphics module's offset escape a tiled or page-area text
// fails, with everything given back.
TEST_F(OverlayDrawTest, EmptyTextAndMissingEscapes) {
  const LOGFONTW f = font(20, 400, 0);
  const OverlayInfo i = info();
  EXPECT_EQ(ovl_DrawOverlayText(dc_, &i, kDpi, LAY_ANCHOR_TILES, &f, u"", kRed, OVL_FRAME_BOX, FALSE), DOCEV_OK);
  EXPECT_EQ(plat_DrawCount(dc_), 0u);
  EXPECT_EQ(ovl_DrawOverlayText(dc_, &i, kDpi, LAY_ANCHOR_TILES, &f, u"X", kRed, OVL_FRAME_BOX, FALSE), DOCEV_FAIL);
  EXPECT_EQ(ovl_DrawOverlayText(dc_, &i, kDpi, LAY_ANCHOR_LEFT | LAY_ANCHOR_TOP, &f, u"X", kRed, OVL_FRAME_NONE, FALSE),
            DOCEV_FAIL);
  EXPECT_EQ(plat_DrawCount(dc_), 0u);
  EXPECT_EQ(ovl_DrawOverlayText(dc_, nullptr, kDpi, 0, &f, u"X", kRed, 0, TRUE), DOCEV_FAIL);
  expectGivenBack();
  // No overlay information: the page is finished without overlay.
  EXPECT_EQ(docev_DrawOverlays(dc_, 0), DOCEV_OK);
  EXPECT_EQ(docev_DrawOverlays(dc_, 1), DOCEV_OK);
  EXPECT_EQ(plat_DrawCount(dc_), 0u);
}

// The frame of a tile through a turned placement, worked out by hand:
// (x, y) -> (y + 100, 50 - x), tiles 30 wide and 20 high in two columns.
TEST(OverlayFrameTest, CornersOfBoxAndCircle) {
  LayPlacement p{};
  p.m11 = 0, p.m12 = 1, p.m21 = -1, p.m22 = 0, p.dx = 100, p.dy = 50;
  p.tileWidth = 30, p.tileHeight = 20, p.columns = 2, p.rows = 2;
  const LayPoint origin{0, 0};
  const LaySize frame{40, 10};
  POINT c[4] = {};
  // Tile 3: column 1, row 1, shifted by (30, 20). Inset corners (1, 1),
  // (39, 1), (39, 9), (1, 9).
  ASSERT_EQ(ovl_GetFrameCorners(&p, OVL_FRAME_BOX, &origin, &frame, 2, 3, c), 1);
  const POINT box[4] = {{131, 69}, {131, 31}, {139, 31}, {139, 69}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(c[i].x == box[i].x && c[i].y == box[i].y) << i << ": " << c[i].x << "," << c[i].y;
  // Circle of tile 0: centre (20, 5) maps to (105, 30); half size (20, 5)
  // less half the pen (1).
  ASSERT_EQ(ovl_GetFrameCorners(&p, OVL_FRAME_CIRCLE, &origin, &frame, 2, 0, c), 1);
  EXPECT_TRUE(c[0].x == 86 && c[0].y == 26 && c[1].x == 124 && c[1].y == 34) << c[0].x << "," << c[0].y;
  EXPECT_EQ(ovl_GetFrameCorners(&p, OVL_FRAME_NONE, &origin, &frame, 2, 0, c), 0);
  EXPECT_EQ(ovl_GetFrameCorners(&p, 3, &origin, &frame, 2, 0, c), 0);
  EXPECT_EQ(ovl_GetFrameCorners(&p, OVL_FRAME_BOX, &origin, &frame, 2, 4, c), 0) << "beyond the grid";
}

TEST(OverlayFrameTest, InfoFieldsInOrder) {
  BYTE bytes[PESC_OVERLAY_INFO_BYTES] = {};
  auto b = std::as_writable_bytes(std::span(bytes));
  pesc_Put32(b, 0, 1);
  pesc_Put32(b, 4, 0);
  pesc_Put32(b, 8, 1);
  for (DWORD i = 0; i < 8; ++i) pesc_Put32(b, 12 + 4 * i, std::bit_cast<DWORD>(10.5f * static_cast<float>(i + 1)));
  OverlayInfo info{};
  ovl_ReadOverlayInfo(bytes, &info);
  EXPECT_EQ(info.watermarkAddedPage, 1);
  EXPECT_EQ(info.watermarkCurrentPage, 0);
  EXPECT_EQ(info.stamp, 1);
  EXPECT_EQ(info.printable[0], 10.5f);
  EXPECT_EQ(info.printable[3], 42.0f);
  EXPECT_EQ(info.page[0], 52.5f);
  EXPECT_EQ(info.page[3], 84.0f);
}

}  // namespace
