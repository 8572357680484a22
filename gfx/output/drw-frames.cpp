// The lines the driver draws itself at the end of a sheet side: a frame
// round every N-up cell and the trim and join marks of poster sheets. Both
// go through the graphics-state filter in whole device pixels, a quarter
// point wide.
#include <cstdint>

#include "pl.h"
#include "pws.h"

namespace {

constexpr WORD kDefaultResolution = 600;
constexpr BYTE kJoin = 2;
constexpr BYTE kCap = 2;
constexpr BYTE kSolid = 1;
constexpr BYTE kDrawMode = 1;
constexpr BYTE kRopSelector = 1;
constexpr DWORD kRopValue = 13;
constexpr BYTE kPenTarget = 1;
constexpr BYTE kColourKindRgb = 4;
constexpr BYTE kBlack[3] = {0, 0, 0};
// The length of the guide marks in 1/254 inch (10 mm).
constexpr float kGuideLength = 100.0f;

struct LineWidths {
  LONG pen;
  LONG halfX;
  LONG halfY;
};

// A quarter point at the page set-up's resolution, 600 when it is unset.
LineWidths local_Widths(const PageSetup& page) {
  const double resX = page.resolutionX ? page.resolutionX : kDefaultResolution;
  const double resY = page.resolutionY ? page.resolutionY : kDefaultResolution;
  const double wx = resX * 0.25 / 72.0;
  const double wy = resY * 0.25 / 72.0;
  LineWidths w;
  w.pen = (static_cast<LONG>(wx) + static_cast<LONG>(wy) + 1) / 2;
  w.halfX = static_cast<LONG>((wx + 1.999) * 0.5);
  w.halfY = static_cast<LONG>((wy + 1.999) * 0.5);
  return w;
}

// The pen shared by frames and guides; the line type goes out between the
// cap and the draw mode. Returns -1 when any setting failed.
int local_SetPen(PdlWriterState* writer, LONG width, BYTE lineType, const LONG* dashes) {
  int result = 0;
  result |= pws_SetLineWidth(writer, static_cast<float>(width));
  result |= pws_SetLineJoin(writer, kJoin);
  result |= pws_SetLineCap(writer, kCap);
  if (lineType == PWS_LINE_TYPE_DASH) {
    result |= pws_SetLineTypeInt(writer, lineType, 0, 2, dashes);
  } else {
    result |= pws_SetLineType(writer, lineType, 0.0f, 0, nullptr);
  }
  result |= pws_SetDrawMode(writer, kDrawMode);
  result |= pws_SetRopMode(writer, kRopSelector, kRopValue);
  result |= pws_SetSolidColor(writer, kPenTarget, kColourKindRgb, kBlack, 0);
  return result != 0 ? -1 : 0;
}

// A pixel value in 28.4; false when it does not fit 32 bits.
bool local_ToFix(LONG pixels, FIX* out) {
  const int64_t fix = static_cast<int64_t>(pixels) * 16;
  if (fix < INT32_MIN || fix > INT32_MAX) return false;
  *out = static_cast<FIX>(fix);
  return true;
}

struct Segment {
  LONG x1;
  LONG y1;
  LONG x2;
  LONG y2;
};

}  // namespace

// drw_BeginLines: the filter's cache off, the clip reset and the frame pen set.
// context (null or no writer: -1), previous cache state, half widths x and y (any null: -1).
// Returns -1 when the clip reset failed, else the pen result.
int drw_BeginLines(PdevContext* context, DWORD* previousCache, LONG* halfWidthX, LONG* halfWidthY) {
  if (!context || !context->writer || !previousCache || !halfWidthX || !halfWidthY) return -1;
  PdlWriterState* writer = context->writer;
  // Repeats must go out: the lines follow whatever the page drew last.
  *previousCache = pws_EnableCache(writer, 0);
  const int clip = pws_InitClip(writer);
  const LineWidths w = local_Widths(context->page);
  *halfWidthX = w.halfX;
  *halfWidthY = w.halfY;
  const int pen = local_SetPen(writer, w.pen, kSolid, nullptr);
  return clip != 0 ? -1 : pen;
}

// drw_EndLines: the identity transform, the cache state restored and reset.
// context (null or no writer: -1), the cache state drw_BeginLines kept. Returns 0, -1 when any step failed.
int drw_EndLines(PdevContext* context, DWORD previousCache) {
  if (!context || !context->writer) return -1;
  PdlWriterState* writer = context->writer;
  const float identity[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  int result = pws_SetTransform(writer, identity);
  pws_EnableCache(writer, previousCache);
  result |= pws_ResetCache(writer);
  return result != 0 ? -1 : 0;
}

// drw_DrawLineSegment: one line from (x1, y1) to (x2, y2): a move, a one-segment line path and a draw.
// context (null or no writer: -1), the two points in pixels (beyond 28.4: -1). Returns 0, -1 at the first failure.
int drw_DrawLineSegment(PdevContext* context, LONG x1, LONG y1, LONG x2, LONG y2) {
  if (!context || !context->writer) return -1;
  PdlWriterState* writer = context->writer;
  FIX fx1 = 0, fy1 = 0;
  POINTFIX end = {};
  if (!local_ToFix(x1, &fx1) || !local_ToFix(y1, &fy1) || !local_ToFix(x2, &end.x) || !local_ToFix(y2, &end.y)) {
    return -1;
  }
  if (pws_MovePoint(writer, fx1, fy1) != 0) return -1;
  if (pws_AddLinePath(writer, 1, &end) != 0) return -1;
  return pws_DrawPath(writer) != 0 ? -1 : 0;
}

// drw_DrawPageFrames: a frame inside every used cell of the current side, in the frame transform the caller set.
// context (null or no writer: -1), cell count (0 or less: only the pen and the end). Returns 0, -1 when any step failed.
int drw_DrawPageFrames(PdevContext* context, int cellCount) {
  if (!context || !context->writer) return -1;
  DWORD previous = 0;
  LONG hx = 0, hy = 0;
  int result = drw_BeginLines(context, &previous, &hx, &hy);
  for (int cell = 0; cell < cellCount; ++cell) {
    LONG rect[4] = {};
    if (pl_GetCellRect(context, rect, cell) != 0) {
      result = -1;
      continue;
    }
    const LONG left = rect[0] + hx;
    const LONG top = rect[1] + hy;
    const LONG right = rect[2] - hx;
    const LONG bottom = rect[3] - hy;
    const Segment frame[4] = {
        {left, top, left, bottom}, {left, bottom, right, bottom}, {right, bottom, right, top}, {right, top, left, top}};
    for (const Segment& s : frame) result |= drw_DrawLineSegment(context, s.x1, s.y1, s.x2, s.y2);
  }
  result |= drw_EndLines(context, previous);
  return result != 0 ? -1 : 0;
}

// drw_DrawPosterGuides: the corner and edge-centre marks of a poster sheet, in the guide transform the caller set.
// context (null or no writer: -1; no resolution: no marks, -1). Returns 0, -1 when any step failed.
int drw_DrawPosterGuides(PdevContext* context) {
  if (!context || !context->writer) return -1;
  PdlWriterState* writer = context->writer;
  const PageSetup& page = context->page;
  const DWORD previous = pws_EnableCache(writer, 0);
  int result = pws_InitClip(writer) != 0 ? -1 : 0;

  // The printable area of the sheet and the mark length, in pixels.
  LONG w = 0, h = 0, lx = 0, ly = 0;
  const PaperBlock& output = page.outputPaper;
  const float across = page.landscape ? output.printableHeight : output.printableWidth;
  const float down = page.landscape ? output.printableWidth : output.printableHeight;
  const bool measured = pl_ToDeviceInt(&page, across, PL_AXIS_X, &w) == 0 &&
                        pl_ToDeviceInt(&page, down, PL_AXIS_Y, &h) == 0 &&
                        pl_ToDeviceInt(&page, kGuideLength, PL_AXIS_X, &lx) == 0 &&
                        pl_ToDeviceInt(&page, kGuideLength, PL_AXIS_Y, &ly) == 0;
  if (!measured) result = -1;
  const LineWidths widths = local_Widths(page);
  const LONG hx = widths.halfX;
  const LONG hy = widths.halfY;

  // The dashes follow the devmode's own print quality, unset or not.
  const LONG quality = pdev_GetDmShort(context, DMO_PRINT_QUALITY);
  const LONG dashes[2] = {quality * 40 / 600, quality * 10 / 600};
  result |= local_SetPen(writer, widths.pen, PWS_LINE_TYPE_DASH, dashes);

  const Segment marks[12] = {
      {hx, h - hy, hx + lx, h - hy},                      // bottom left, to the right
      {hx, h - hy, hx, h - hy - ly},                      // and upwards
      {hx, hy, hx + lx, hy},                              // top left, to the right
      {hx, hy, hx, hy + ly},                              // and downwards
      {w - hx, h - hy, w - hx - lx, h - hy},              // bottom right, to the left
      {w - hx, h - hy, w - hx, h - hy - ly},              // and upwards
      {w - hx, hy, w - hx - lx, hy},                      // top right, to the left
      {w - hx, hy, w - hx, hy + ly},                      // and downwards
      {w / 2 - lx / 2, h - hy, w / 2 + lx / 2, h - hy},   // bottom edge centre
      {w / 2 - lx / 2, hy, w / 2 + lx / 2, hy},           // top edge centre
      {hx, h / 2 + ly / 2, hx, h / 2 - ly / 2},           // left edge centre
      {w - hx, h / 2 + ly / 2, w - hx, h / 2 - ly / 2},   // right edge centre
  };
  // Without a resolution there is no sheet to mark.
  if (measured) {
    for (const Segment& s : marks) result |= drw_DrawLineSegment(context, s.x1, s.y1, s.x2, s.y2);
  }
  result |= drw_EndLines(context, previous);
  return result != 0 ? -1 : 0;
}
