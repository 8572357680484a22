// The drawing calls: each checks its context and hands the work to the
// drawing handlers of the context's kind.
#include <algorithm>

#include "gdidc-private.h"

namespace {

// A one-pixel frame of rect from four fills.
void local_Frame(GdcContext* dc, const RECT& rect, GdcBrush* brush) {
  // An empty or inverted rect stops here: with left and right both 5, the left strip below would
  // still paint column 5, which lies outside the rect.
  if (IsRectEmpty(&rect)) return;
  // Right and bottom are exclusive, hence the - 1 on the far sides: {0, 0, 10, 5} gets rows 0 and
  // 4 and columns 0 and 9. The strips overlap in the corners.
  dc->draw->fillRect(dc, RECT{rect.left, rect.top, rect.right, rect.top + 1}, brush);
  dc->draw->fillRect(dc, RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom}, brush);
  dc->draw->fillRect(dc, RECT{rect.left, rect.top, rect.left + 1, rect.bottom}, brush);
  dc->draw->fillRect(dc, RECT{rect.right - 1, rect.top, rect.right, rect.bottom}, brush);
}

// Draws one ring of DrawEdge's frame: the sides named in flags, top and left in the first system
// colour, bottom and right in the second. The dark sides come last, so the two corners shared with
// a light side (top right, bottom left) end up dark; swapping the order would change those pixels.
void local_Edge(GdcContext* dc, const RECT& rect, int topLeft, int bottomRight, UINT flags) {
  GdcBrush* light = gdc_Lookup<GdcBrush>(GetSysColorBrush(topLeft), GDC_TAG_BRUSH);
  GdcBrush* dark = gdc_Lookup<GdcBrush>(GetSysColorBrush(bottomRight), GDC_TAG_BRUSH);
  if ((flags & BF_TOP) != 0) dc->draw->fillRect(dc, RECT{rect.left, rect.top, rect.right, rect.top + 1}, light);
  if ((flags & BF_LEFT) != 0) dc->draw->fillRect(dc, RECT{rect.left, rect.top, rect.left + 1, rect.bottom}, light);
  if ((flags & BF_BOTTOM) != 0) dc->draw->fillRect(dc, RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom}, dark);
  if ((flags & BF_RIGHT) != 0) dc->draw->fillRect(dc, RECT{rect.right - 1, rect.top, rect.right, rect.bottom}, dark);
}

// Null comes back both for no source and for a handle that is not a context, so BitBlt and
// StretchBlt test the handle itself as well to tell the two apart.
GdcContext* local_Source(HDC source) { return source != nullptr ? gdc_Lookup<GdcContext>(source, GDC_TAG_DC) : nullptr; }

}  // namespace

PLATAPI BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
  return gdc_WithDc(dc, FALSE, [&](GdcContext* context) {
    // The old position is handed out before it is overwritten; previous may be null when the
    // caller does not want it.
    if (previous != nullptr) *previous = context->state.position;
    context->state.position = POINT{x, y};
    return TRUE;
  });
}

PLATAPI BOOL LineTo(HDC dc, int x, int y) {
  return gdc_WithDc(dc, FALSE, [&](GdcContext* context) {
    // The start point is copied out of the state before the next line overwrites it. The position
    // then stands at the end point whatever the handler returns, so a run of LineTo calls
    // continues from there.
    const POINT points[2] = {context->state.position, POINT{x, y}};
    context->state.position = POINT{x, y};
    return context->draw->polyline(context, points, 2, false);
  });
}

// The line starts at points[0], not at the context's current position, and that position is not
// updated here as LineTo does.
PLATAPI BOOL Polyline(HDC dc, const POINT* points, int count) {
  return gdc_WithDc(dc, FALSE, [&](GdcContext* context) { return context->draw->polyline(context, points, count, false); });
}

PLATAPI BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  return gdc_WithDc(dc, FALSE, [&](GdcContext* context) {
    // Rectangle and RoundRect share this handler; the corner size 0, 0 marks the plain rectangle.
    return context->draw->rectangle(context, RECT{left, top, right, bottom}, 0, 0);
  });
}

PLATAPI BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  return gdc_WithDc(dc, FALSE, [&](GdcContext* context) {
    // Corner sizes are raised to at least 1, so that a RoundRect with 0 or negative sizes does not
    // reach the handler as the 0, 0 that Rectangle passes.
    return context->draw->rectangle(context, RECT{left, top, right, bottom}, std::max(width, 1), std::max(height, 1));
  });
}

PLATAPI BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  return gdc_WithDc(dc, FALSE, [&](GdcContext* context) { return context->draw->ellipse(context, left, top, right, bottom); });
}

PLATAPI BOOL Polygon(HDC dc, const POINT* points, int count) {
  return gdc_WithDc(dc, FALSE, [&](GdcContext* context) { return context->draw->polygon(context, points, count); });
}

// FillRect: the rectangle (right and bottom excluded) with a brush, which
// may be a system colour index + 1. 0 for bad arguments.
PLATAPI int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (rect == nullptr) return 0;
  // Turns a system colour index + 1 into a brush handle, which must happen before the lookup
  // below, as that knows handles and not indices.
  brush = gdc_BrushArgument(brush);
  return gdc_WithDc(dc, 0, [&](GdcContext* context) {
    GdcBrush* record = gdc_Lookup<GdcBrush>(brush, GDC_TAG_BRUSH);
    if (record == nullptr) return 0;
    return context->draw->fillRect(context, *rect, record) ? 1 : 0;
  });
}

// FrameRect: a one-pixel frame inside the rectangle with a brush.
// 0 for bad arguments.
PLATAPI int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (rect == nullptr) return 0;
  brush = gdc_BrushArgument(brush);
  return gdc_WithDc(dc, 0, [&](GdcContext* context) {
    GdcBrush* record = gdc_Lookup<GdcBrush>(brush, GDC_TAG_BRUSH);
    if (record == nullptr) return 0;
    // Made once the brush is known to be good and kept to the end of the lambda, so it spans all
    // four fills of the frame.
    const GdcSharedSurface sides(context);
    local_Frame(context, *rect, record);
    // An empty rectangle draws nothing and still counts as success.
    return 1;
  });
}

// PatBlt takes a size rather than edges: {2, 3, 10, 8} becomes 8 by 5 pixels at 2, 3. It also does
// the context check, so its result is passed on as it is.
PLATAPI BOOL InvertRect(HDC dc, const RECT* rect) {
  if (rect == nullptr) return FALSE;
  return PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

PLATAPI BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  return gdc_WithDc(dc, FALSE, [&](GdcContext* context) {
    // The handle is looked up as given, without gdc_BrushArgument, so the index + 1 form that
    // FillRect takes is not translated here.
    GdcBrush* record = gdc_Lookup<GdcBrush>(brush, GDC_TAG_BRUSH);
    if (record == nullptr || gdc_TagOf(region) != GDC_TAG_REGION) return FALSE;
    // The region is painted as its list of rectangles. Its tag has been checked first, as
    // gdc_RegionRects is meant for a region; one without rectangles draws nothing and returns
    // TRUE.
    for (const RECT& rect : gdc_RegionRects(region)) context->draw->fillRect(context, rect, record);
    return TRUE;
  });
}

PLATAPI BOOL PaintRgn(HDC dc, HRGN region) {
  return gdc_WithDc(dc, FALSE, [&](GdcContext* context) {
    if (gdc_TagOf(region) != GDC_TAG_REGION) return FALSE;
    // Works as FillRgn does, but with the context's own brush in place of an argument.
    GdcBrush* brush = gdc_BrushOf(context);
    for (const RECT& rect : gdc_RegionRects(region)) context->draw->fillRect(context, rect, brush);
    return TRUE;
  });
}

PLATAPI BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  return gdc_WithDc(dc, FALSE, [&](GdcContext* context) { return context->draw->patBlt(context, x, y, width, height, rop); });
}

// BitBlt: a block transfer of width × height pixels.
// FALSE for an unknown context, or a source the operation needs and lacks.
PLATAPI BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
  return gdc_WithDc(target, FALSE, [&](GdcContext* context) {
    GdcContext* from = local_Source(source);
    // A null source passes, since operations such as DSTINVERT need none; a handle that is given
    // but unknown is refused here, before the handler could take it for no source.
    if (source != nullptr && from == nullptr) return FALSE;
    // Source and target sizes are the same, so nothing scales. The last argument tells the shared
    // handler which call it serves: false here, true from StretchBlt.
    return context->draw->stretchBlt(context, x, y, width, height, from, sourceX, sourceY, width, height, rop, false);
  });
}

// StretchBlt: a block transfer that scales (nearest pixel) and mirrors.
// FALSE for an unknown context, or a source the operation needs and lacks.
PLATAPI BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                        int sourceWidth, int sourceHeight, DWORD rop) {
  return gdc_WithDc(target, FALSE, [&](GdcContext* context) {
    GdcContext* from = local_Source(source);
    if (source != nullptr && from == nullptr) return FALSE;
    return context->draw->stretchBlt(context, x, y, width, height, from, sourceX, sourceY, sourceWidth, sourceHeight,
                                     rop, true);
  });
}

PLATAPI COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  // An unknown context gives CLR_INVALID rather than FALSE, because 0 is also the colour black.
  return gdc_WithDc(dc, CLR_INVALID, [&](GdcContext* context) { return context->draw->setPixel(context, x, y, colour); });
}

PLATAPI COLORREF GetPixel(HDC dc, int x, int y) {
  return gdc_WithDc(dc, CLR_INVALID, [&](GdcContext* context) { return context->draw->getPixel(context, x, y); });
}

// DrawFocusRect: the rectangle's frame inverted.
PLATAPI BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  if (rect == nullptr || IsRectEmpty(rect)) return FALSE;
  const LONG w = rect->right - rect->left, h = rect->bottom - rect->top;
  PatBlt(dc, rect->left, rect->top, w, 1, DSTINVERT);
  PatBlt(dc, rect->left, rect->bottom - 1, w, 1, DSTINVERT);
  // Inverting a pixel twice restores it, so the side strips leave out the top and bottom rows,
  // which already hold the corners. At a height of 5 the sides cover rows 1 to 3; at 2 there is
  // nothing between the rows.
  if (h > 2) {
    PatBlt(dc, rect->left, rect->top + 1, 1, h - 2, DSTINVERT);
    PatBlt(dc, rect->right - 1, rect->top + 1, 1, h - 2, DSTINVERT);
  }
  return TRUE;
}

// DrawEdge: a 3-D frame in the system colours; BF_ADJUST shrinks rect.
// FALSE for bad arguments.
PLATAPI BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
  if (rect == nullptr) return FALSE;
  return gdc_WithDc(dc, FALSE, [&](GdcContext* context) {
    const GdcSharedSurface sides(context);
    // The rings are worked out on a copy, so the caller's rect stays as it was unless BF_ADJUST
    // asks for the result.
    RECT at = *rect;
    const UINT outer = edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER);
    const UINT inner = edge & (BDR_RAISEDINNER | BDR_SUNKENINNER);
    if (outer != 0) {
      // If both outer bits are set, raised wins; the inner ring below is chosen in the same way.
      if ((outer & BDR_RAISEDOUTER) != 0) local_Edge(context, at, COLOR_3DLIGHT, COLOR_3DDKSHADOW, flags);
      else local_Edge(context, at, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, flags);
      // Moves in by a pixel so that the inner ring lies inside the outer one. Without an outer
      // ring the inner one starts at the rect's own edge. With both, {0, 0, 10, 10} ends as {2, 2,
      // 8, 8}, which BF_ADJUST hands back.
      InflateRect(&at, -1, -1);
    }
    if (inner != 0) {
      if ((inner & BDR_RAISEDINNER) != 0) local_Edge(context, at, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, flags);
      else local_Edge(context, at, COLOR_3DDKSHADOW, COLOR_3DLIGHT, flags);
      InflateRect(&at, -1, -1);
    }
    if ((flags & BF_ADJUST) != 0) *rect = at;
    return TRUE;
  });
}
