// Overlay texts drawn with ordinary text calls on the job's device context:
// the font scaled from points, the text measured, an optional box or circle
// frame, and the copies placed in the printable area or tiled over the page
// area. For the page area the graphics module shifts its page transform by
// the offset sent before each copy, so the copy is drawn relative to it.
#include <bit>
#include <cmath>
#include <span>
#include <string>

#include "common/layout.h"
#include "docev.h"

namespace {

// Pen widths are fractions of the font's pixel height. At a height of 100 pixels a frame line is 6
// pixels wide, or 7 when the weight is exactly 700; heavier weights take the regular width.
constexpr double kBoldPen = 0.07;
constexpr double kRegularPen = 0.06;
constexpr double kBoxMargin = 1.2;
constexpr LONG kBoldWeight = 700;

LONG local_Round(float v) { return static_cast<LONG>(std::lround(v)); }

// The signed offsets travel as 32-bit patterns, x at byte 0 and y at byte 4, so negative shifts
// keep their bits.
bool local_SendOffset(HDC dc, LONG x, LONG y) {
  BYTE bytes[PESC_DRAW_OFFSET_BYTES];
  auto span = std::as_writable_bytes(std::span(bytes));
  pesc_Put32(span, 0, static_cast<DWORD>(x));
  pesc_Put32(span, 4, static_cast<DWORD>(y));
  return docev_Escape(dc, PESC_SET_DRAW_OFFSET, sizeof bytes, bytes, 0, nullptr) > 0;
}

// The objects selected for the drawing, given back and deleted on every
// path, then the saved state restored.
struct LocalDcGuard {
  HDC dc;
  int saved;
  HFONT font = nullptr;
  HPEN pen = nullptr;
  HGDIOBJ oldFont = nullptr;
  HGDIOBJ oldPen = nullptr;
  HGDIOBJ oldBrush = nullptr;
  ~LocalDcGuard() {
    // The old objects go back first because a pen or font must not be deleted while it is
    // selected. The hollow brush is a stock object, so it is only deselected.
    if (oldBrush) SelectObject(dc, oldBrush);
    if (oldPen) SelectObject(dc, oldPen);
    if (oldFont) SelectObject(dc, oldFont);
    if (pen) DeleteObject(pen);
    if (font) DeleteObject(font);
    if (saved) RestoreDC(dc, saved);
  }
};

}  // namespace

// ovl_ReadOverlayInfo: the fields of the 44 bytes in their order.
void ovl_ReadOverlayInfo(const BYTE* bytes, OverlayInfo* info) {
  // bytes must hold the whole record; neither pointer is checked here.
  const auto b = std::as_bytes(std::span(bytes, PESC_OVERLAY_INFO_BYTES));
  info->watermarkAddedPage = static_cast<LONG>(pesc_Get32(b, PESC_OVERLAY_ADDED_PAGE));
  info->watermarkCurrentPage = static_cast<LONG>(pesc_Get32(b, PESC_OVERLAY_CURRENT_PAGE));
  info->stamp = static_cast<LONG>(pesc_Get32(b, PESC_OVERLAY_STAMP));
  for (DWORD i = 0; i < 4; ++i) {
    // The floats arrive as raw bits. A numeric conversion would turn 1.0, stored as 0x3F800000,
    // into 1065353216.
    info->printable[i] = std::bit_cast<float>(pesc_Get32(b, PESC_OVERLAY_PRINTABLE + 4 * i));
    info->page[i] = std::bit_cast<float>(pesc_Get32(b, PESC_OVERLAY_PAGE_AREA + 4 * i));
  }
}

// ovl_FrameBox: the frame around a text, the text centred in it. 1, or 0.
int ovl_FrameBox(WORD frameKind, const LaySize* text, float penWidth, LaySize* box, LayPoint* textOrigin) {
  if (!text || !box || !textOrigin) return 0;
  const double w = text->width;
  const double h = text->height;
  switch (frameKind) {
    case OVL_FRAME_NONE:
      *box = *text;
      break;
    // The text grows by a tenth of its size on each side, plus half a pen. A text of 100 by 20
    // with a pen of 6 gives a box of 126 by 30 and a text origin of (13, 5).
    case OVL_FRAME_BOX:
      *box = LaySize{static_cast<float>(w * kBoxMargin + penWidth), static_cast<float>(h * kBoxMargin + penWidth)};
      break;
    // The diameter is the text's diagonal plus two pens, so the line's inner edge just reaches the
    // text's corners once the path is inset by half a pen. A text of 80 by 60 with a pen of 6
    // gives 100 + 12 = 112.
    case OVL_FRAME_CIRCLE: {
      const float diameter = static_cast<float>(std::sqrt(w * w + h * h) + 2 * penWidth);
      *box = LaySize{diameter, diameter};
      break;
    }
    default:
      return 0;
  }
  *textOrigin = LayPoint{static_cast<float>((box->width - w) / 2), static_cast<float>((box->height - h) / 2)};
  return 1;
}

// ovl_GetFrameCorners: box or circle of copy tile. Returns 1, or 0.
int ovl_GetFrameCorners(const LayPlacement* placement, WORD frameKind, const LayPoint* origin, const LaySize* frame,
                        float penWidth, int tile, POINT corners[4]) {
  if (!placement || !origin || !frame || !corners) return 0;
  const float half = penWidth / 2;
  // Only the centre is mapped, since Ellipse takes an upright rectangle and a circle looks the
  // same at every angle. With a diameter of 112, a pen of 6 and a centre at (200, 200), the
  // corners are (147, 147) and (253, 253). The last two entries stay untouched.
  if (frameKind == OVL_FRAME_CIRCLE) {
    const LayPoint centre{origin->x + frame->width / 2, origin->y + frame->height / 2};
    LayPoint mapped{};
    if (lay_MapPoint(placement, &centre, tile, &mapped) != 0) return 0;
    corners[0] = POINT{local_Round(mapped.x - frame->width / 2 + half), local_Round(mapped.y - frame->height / 2 + half)};
    corners[1] = POINT{local_Round(mapped.x + frame->width / 2 - half), local_Round(mapped.y + frame->height / 2 - half)};
    return 1;
  }
  if (frameKind != OVL_FRAME_BOX) return 0;
  // GDI centres the line on its path, so half a pen comes off each side to keep the line inside
  // the frame. A frame of 126 by 30 at (0, 0) with a pen of 6 runs from (3, 3) to (123, 27).
  const float w = frame->width - penWidth;
  const float h = frame->height - penWidth;
  const float x = origin->x + half;
  const float y = origin->y + half;
  const LayPoint path[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  for (int i = 0; i < 4; ++i) {
    LayPoint mapped{};
    // A failure here can leave some corners already written, so they count only when the result is
    // 1.
    if (lay_MapPoint(placement, &path[i], tile, &mapped) != 0) return 0;
    corners[i] = POINT{local_Round(mapped.x), local_Round(mapped.y)};
  }
  return 1;
}

// ovl_DrawOverlayText: one overlay text and its copies. Returns 1, or -1.
int ovl_DrawOverlayText(HDC dc, const OverlayInfo* info, LONG resolution, WORD positionCode, const LOGFONTW* font,
                        const WCHAR* text, COLORREF colour, WORD frameKind, BOOL printableArea) {
  if (!dc || !info || !font || !text) return DOCEV_FAIL;
  if (!text[0]) return DOCEV_OK;  // an empty text has no extent to place
  LocalDcGuard guard{dc, SaveDC(dc)};
  if (!guard.saved) return DOCEV_FAIL;
  // One unit is one device pixel with y downwards, matching the areas in info. The guard's
  // RestoreDC undoes these settings on return.
  SetMapMode(dc, MM_TEXT);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetBkMode(dc, TRANSPARENT);
  SelectClipRgn(dc, nullptr);

  LOGFONTW scaled = *font;
  // A negative lfHeight asks for a character height rather than a cell height. 12 points at 600
  // dots per inch become -100.
  scaled.lfHeight = -MulDiv(scaled.lfHeight, resolution, 72);
  scaled.lfWidth = -MulDiv(scaled.lfWidth, resolution, 72);
  guard.font = CreateFontIndirectW(&scaled);
  if (!guard.font) return DOCEV_FAIL;
  guard.oldFont = SelectObject(dc, guard.font);

  RECT measured{0, 0, 0, 0};
  DrawTextW(dc, text, -1, &measured, DT_CALCRECT | DT_NOCLIP);
  double textWidth = measured.right - measured.left;
  const double textHeight = measured.bottom - measured.top;
  // The slant is added as extra width: a height of 100 adds about 27 pixels.
  if (scaled.lfItalic) textWidth += textHeight * OVL_ITALIC_SLANT;
  if (!(textWidth > 0) || !(textHeight > 0)) return DOCEV_OK;

  const float* area = printableArea ? info->printable : info->page;
  const LaySize box{area[2] - area[0], area[3] - area[1]};

  float penWidth = 0;
  if (frameKind == OVL_FRAME_BOX || frameKind == OVL_FRAME_CIRCLE) {
    const double height = std::abs(scaled.lfHeight);
    penWidth = static_cast<float>(height * (scaled.lfWeight == kBoldWeight ? kBoldPen : kRegularPen));
    guard.pen = CreatePen(PS_SOLID, static_cast<int>(penWidth), colour);
    if (!guard.pen) return DOCEV_FAIL;
    guard.oldPen = SelectObject(dc, guard.pen);
    guard.oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
  } else {
    // An unknown kind is drawn without a frame, so ovl_FrameBox below always gets a kind it knows.
    frameKind = OVL_FRAME_NONE;
  }
  // The text centred in its frame (without one, the frame is the text).
  const LaySize textSize{static_cast<float>(textWidth), static_cast<float>(textHeight)};
  LaySize item{};
  LayPoint textOrigin{};
  ovl_FrameBox(frameKind, &textSize, penWidth, &item, &textOrigin);
  const LayPoint frameOrigin{0, 0};

  LayPlacement placement{};
  // lfEscapement counts tenths of a degree and the layout takes whole degrees: 450 becomes 45, and
  // a remainder is dropped.
  const int copies = lay_BuildPlacement(&box, &item, static_cast<SHORT>(scaled.lfEscapement / 10), frameKind,
                                        positionCode, &placement);
  if (copies == -1) return DOCEV_FAIL;
  POINT windowOrigin{0, 0};
  GetWindowOrgEx(dc, &windowOrigin);
  // GDI subtracts the window origin from each coordinate, so it is added here beforehand.
  placement.dx += static_cast<float>(windowOrigin.x);
  placement.dy += static_cast<float>(windowOrigin.y);

  SetROP2(dc, R2_COPYPEN);
  SetTextColor(dc, colour);
  if (copies <= 0) return DOCEV_OK;

  LayPoint first{};
  if (lay_MapPoint(&placement, &textOrigin, 0, &first) != 0) return DOCEV_FAIL;
  const int length = static_cast<int>(std::char_traits<char16_t>::length(text));
  for (int i = 0; i < copies; ++i) {
    LayPoint at{};
    if (lay_MapPoint(&placement, &textOrigin, i, &at) != 0) return DOCEV_FAIL;
    LONG offsetX = 0;
    LONG offsetY = 0;
    bool shifted = false;
    // Tile offsets are relative to the first copy, whose own offset is 0. With the first at x 100
    // and a copy at x 400, the offset is 300 and the text is drawn at 100 again. A single text on
    // the page area carries its whole position in the offset and is drawn at (0, 0).
    if (positionCode == LAY_ANCHOR_TILES) {
      offsetX = static_cast<LONG>(at.x - first.x);
      offsetY = static_cast<LONG>(at.y - first.y);
      shifted = true;
    } else if (!printableArea) {
      offsetX = local_Round(first.x);
      offsetY = local_Round(first.y);
      shifted = true;
    }
    // The offset must be sent before the text and frame of its copy, as both are drawn relative to
    // it. A failure ends the loop, but copies already drawn remain.
    if (shifted && !local_SendOffset(dc, offsetX, offsetY)) return DOCEV_FAIL;
    if (!TextOutW(dc, local_Round(at.x) - offsetX, local_Round(at.y) - offsetY, text, length)) return DOCEV_FAIL;
    if (frameKind == OVL_FRAME_NONE) continue;
    POINT corners[4] = {};
    if (!ovl_GetFrameCorners(&placement, frameKind, &frameOrigin, &item, penWidth, i, corners)) return DOCEV_FAIL;
    // The corners were mapped without the shift, so they lose the same offset as the text to stay
    // around it.
    for (POINT& p : corners) p = POINT{p.x - offsetX, p.y - offsetY};
    const BOOL drawn = frameKind == OVL_FRAME_BOX
                           ? Polygon(dc, corners, 4)
                           : Ellipse(dc, corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    if (!drawn) return DOCEV_FAIL;
  }
  return DOCEV_OK;
}
