// The state of a context (saved and restored), coordinates, clipping, the
// display's settings and GetDeviceCaps.
#include <algorithm>
#include <cstdlib>

#include "gdidc-private.h"
#include "platform/machine.h"

namespace {

// Keeps each context's drawing state, converts between logical and device coordinates, and answers
// queries about the display. The exported calls find their context through one helper that holds
// the gdc lock while a lambda reads or changes the state, so an unknown handle sets
// ERROR_INVALID_HANDLE and gives the caller's own failure value. The transform is a shift by two
// origins, with x mirrored across the device width under LAYOUT_RTL. Clips are lists of rectangles
// in device units, so later changes of origin don't move them. The display settings have their own
// mutex and are handed out as copies.
struct DisplaySettings {
  std::mutex lock;
  GdcDisplay display{96, 32, 1024, 768};
};

// Built on first use and never deleted, so it works for callers that run during static
// initialization or after static destruction has begun.
DisplaySettings& local_Settings() {
  static auto* settings = new DisplaySettings;
  return *settings;
}

void local_ResetDisplay() {
  DisplaySettings& settings = local_Settings();
  std::lock_guard<std::mutex> guard(settings.lock);
  // These values match the member's initializer and the ones plat_SetDisplay picks for zero
  // arguments; change all three places together.
  settings.display = GdcDisplay{96, 32, 1024, 768};
}

// The comma expression registers the reset hook during static initialization; the variable exists
// just to make that happen.
[[maybe_unused]] const bool g_displayHooked = (plat_AddResetHook(local_ResetDisplay), true);

// Runs body on the state of a live context; fallback when dc is unknown.
template <typename T, typename F>
T local_WithState(HDC dc, T fallback, F body) {
  // The lock is held until body returns, so a lookup and the change that follows it are one step.
  // It is recursive, so body may call code that takes it again.
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
  if (context == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return fallback;
  }
  // T is deduced from fallback alone and body's result converts to it, which is why callers cast
  // constants such as GDI_ERROR.
  return body(context);
}

BOOL local_SetPoint(HDC dc, POINT GdcState::*member, int x, int y, LPPOINT previous, bool offset) {
  return local_WithState(dc, FALSE, [&](GdcContext* context) {
    POINT& point = context->state.*member;
    // Must come before the assignment below, because point refers to the live state and the old
    // value would be lost.
    if (previous != nullptr) *previous = point;
    // With offset the arguments are added: (10, 5) moved by (3, -2) becomes (13, 3). Without it
    // they replace the point.
    point = offset ? POINT{point.x + x, point.y + y} : POINT{x, y};
    return TRUE;
  });
}

// Sets a value of the state of a live context; its previous value, or
// fallback when dc is unknown.
template <typename T>
T local_Swap(HDC dc, T fallback, T GdcState::*member, T value) {
  return local_WithState(dc, fallback, [member, value](GdcContext* context) {
    const T previous = context->state.*member;
    context->state.*member = value;
    return previous;
  });
}

BOOL local_GetPoint(HDC dc, POINT GdcState::*member, LPPOINT out) {
  return local_WithState(dc, FALSE, [&](GdcContext* context) {
    // A null out on a live context fails without setting the last error.
    if (out == nullptr) return FALSE;
    *out = context->state.*member;
    return TRUE;
  });
}

// The device area of a context as a clip list.
std::vector<RECT> local_Area(GdcContext* dc) {
  // Holds exactly one rectangle, even for a size of 0 x 0, which lets GetClipBox take element 0
  // unchecked.
  const SIZE size = gdc_DeviceSize(dc);
  return {RECT{0, 0, size.cx, size.cy}};
}

int local_ClipResult(GdcContext* dc) {
  // The flag, not an empty list, tells "no clip" from "everything clipped away"; an empty list
  // with clipped set must still go to gdc_ClipKind.
  return dc->state.clipped ? gdc_ClipKind(dc->state.clip) : SIMPLEREGION;
}

}  // namespace

// Computes a * b / c rounded to nearest, halves away from zero: 7 * 1 / 2 gives 4 and -7 * 1 / 2
// gives -4. A result of -1 can also mean a zero divisor or a value outside int.
int gdc_MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const int64_t product = static_cast<int64_t>(a) * b;
  // Half the divisor is added to absolute values, so rounding is the same for both signs; the sign
  // is put back below. The product of two ints fits in 64 bits.
  const int64_t magnitude = (std::llabs(product) + std::llabs(static_cast<int64_t>(c)) / 2) / std::llabs(static_cast<int64_t>(c));
  const int64_t value = ((product < 0) != (c < 0)) ? -magnitude : magnitude;
  return value >= INT32_MIN && value <= INT32_MAX ? static_cast<int>(value) : -1;
}

GdcDisplay gdc_Display() {
  DisplaySettings& settings = local_Settings();
  std::lock_guard<std::mutex> guard(settings.lock);
  // The copy is made under the lock, so its fields belong to one setting even while
  // plat_SetDisplay runs.
  return settings.display;
}

SIZE gdc_ScreenSize() {
  const GdcDisplay display = gdc_Display();
  return SIZE{display.width, display.height};
}

// The width found here is also the axis for mirroring, so it must match the area the context draws
// on: the selected bitmap, the whole window or its client area, or the screen. A memory context
// must have a bitmap. A failed window query gives 0 x 0.
SIZE gdc_DeviceSize(GdcContext* dc) {
  switch (dc->kind) {
    case GDC_KIND_MEMORY:
      return SIZE{dc->bitmap->width, dc->bitmap->height};
    case GDC_KIND_WINDOW: {
      RECT rect{};
      if (dc->whole) {
        if (!GetWindowRect(dc->window, &rect)) return SIZE{0, 0};
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
      }
      if (!GetClientRect(dc->window, &rect)) return SIZE{0, 0};
      // A client rectangle starts at 0, 0, so its right and bottom are already the size.
      return SIZE{rect.right, rect.bottom};
    }
    default:
      return gdc_ScreenSize();
  }
}

bool gdc_Mirrored(GdcContext* dc) { return (dc->state.layout & LAYOUT_RTL) != 0; }

POINT gdc_ToDevice(GdcContext* dc, int x, int y) {
  POINT point{x - dc->state.windowOrg.x + dc->state.viewportOrg.x, y - dc->state.windowOrg.y + dc->state.viewportOrg.y};
  // Pixels 0 and width - 1 change places, hence the - 1. With window origin 10, viewport origin
  // 100 and width 800, x 30 shifts to 120 and mirrors to 679.
  if (gdc_Mirrored(dc)) point.x = gdc_DeviceSize(dc).cx - 1 - point.x;
  return point;
}

RECT gdc_RectToDevice(GdcContext* dc, const RECT& rect) {
  RECT out{rect.left - dc->state.windowOrg.x + dc->state.viewportOrg.x,
           rect.top - dc->state.windowOrg.y + dc->state.viewportOrg.y,
           rect.right - dc->state.windowOrg.x + dc->state.viewportOrg.x,
           rect.bottom - dc->state.windowOrg.y + dc->state.viewportOrg.y};
  if (gdc_Mirrored(dc)) {
    const LONG width = gdc_DeviceSize(dc).cx;
    // Edges mirror without the - 1 used for points, since right is exclusive. In a width of 100,
    // edges 10 and 30 become 70 and 90, covering the same pixels that gdc_ToDevice gives. Left
    // needs the old right, so it is kept in a local until right is set.
    const LONG left = width - out.right;
    out.right = width - out.left;
    out.left = left;
  }
  // Callers may pass corners in either order; the clip code and other users get left <= right and
  // top <= bottom.
  if (out.right < out.left) std::swap(out.left, out.right);
  if (out.bottom < out.top) std::swap(out.top, out.bottom);
  return out;
}

// plat_SetDisplay: the display's resolution, depth and size.
// FALSE for a depth other than 8, 16 or 32.
PLATAPI BOOL plat_SetDisplay(UINT dpi, UINT depth, UINT width, UINT height) {
  // Zero asks for the default. The check comes before any write, so a refused call leaves all the
  // settings as they were.
  if (depth != 0 && depth != 8 && depth != 16 && depth != 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DisplaySettings& settings = local_Settings();
  std::lock_guard<std::mutex> guard(settings.lock);
  // Large values are cut down silently (5000 becomes 1200) and zero becomes 96, so dpi is never
  // zero when GetDeviceCaps divides by it.
  settings.display.dpi = dpi != 0 ? static_cast<int>(std::min<UINT>(dpi, 1200)) : 96;
  settings.display.depth = depth != 0 ? static_cast<int>(depth) : 32;
  settings.display.width = width != 0 ? static_cast<int>(std::min<UINT>(width, 16384)) : 1024;
  settings.display.height = height != 0 ? static_cast<int>(std::min<UINT>(height, 16384)) : 768;
  return TRUE;
}

// SaveDC: keeps the state on a stack.
// Returns the level, 0 for an unknown context.
PLATAPI int SaveDC(HDC dc) {
  return local_WithState(dc, 0, [](GdcContext* context) {
    context->saved.push_back(context->state);
    // The size after the push is the level, so the first save returns 1 and RestoreDC finds it at
    // index 0.
    return static_cast<int>(context->saved.size());
  });
}

// RestoreDC: the state of a level (negative: relative to the last).
// FALSE for a level that was not saved.
PLATAPI BOOL RestoreDC(HDC dc, int level) {
  return local_WithState(dc, FALSE, [level](GdcContext* context) {
    const int count = static_cast<int>(context->saved.size());
    // With three saved levels, -1 means 3 and -3 means 1. Level 0 and -4 both come out as 0 and
    // are refused below.
    const int target = level < 0 ? count + level + 1 : level;
    if (target < 1 || target > count) return FALSE;
    context->state = context->saved[static_cast<size_t>(target - 1)];
    // Drops the restored level and those above it: restoring 2 of 3 leaves one. The copy above
    // must come first, as this destroys its source.
    context->saved.resize(static_cast<size_t>(target - 1));
    return TRUE;
  });
}

PLATAPI int SetMapMode(HDC dc, int mode) {
  // MM_TEXT is the one mode accepted, so it is also the previous mode to return and nothing needs
  // storing. Other modes give 0.
  return local_WithState(dc, 0, [mode](GdcContext*) { return mode == MM_TEXT ? MM_TEXT : 0; });
}

PLATAPI int GetMapMode(HDC dc) {
  return local_WithState(dc, 0, [](GdcContext*) { return MM_TEXT; });
}

PLATAPI BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous) {
  return local_SetPoint(dc, &GdcState::windowOrg, x, y, previous, false);
}

PLATAPI BOOL GetWindowOrgEx(HDC dc, LPPOINT origin) { return local_GetPoint(dc, &GdcState::windowOrg, origin); }

PLATAPI BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
  return local_SetPoint(dc, &GdcState::viewportOrg, x, y, previous, false);
}

PLATAPI BOOL GetViewportOrgEx(HDC dc, LPPOINT origin) { return local_GetPoint(dc, &GdcState::viewportOrg, origin); }

PLATAPI BOOL OffsetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
  return local_SetPoint(dc, &GdcState::viewportOrg, x, y, previous, true);
}

PLATAPI BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous) {
  return local_SetPoint(dc, &GdcState::brushOrg, x, y, previous, false);
}

PLATAPI BOOL LPtoDP(HDC dc, LPPOINT points, int count) {
  return local_WithState(dc, FALSE, [&](GdcContext* context) {
    // A null array or a count of zero or less converts nothing and still returns TRUE.
    for (int i = 0; points != nullptr && i < count; ++i) points[i] = gdc_ToDevice(context, points[i].x, points[i].y);
    return TRUE;
  });
}

PLATAPI BOOL DPtoLP(HDC dc, LPPOINT points, int count) {
  return local_WithState(dc, FALSE, [&](GdcContext* context) {
    const LONG width = gdc_DeviceSize(context).cx;
    for (int i = 0; points != nullptr && i < count; ++i) {
      LONG x = points[i].x;
      // gdc_ToDevice mirrors last, so the inverse mirrors first and then takes off the origins.
      // With the same origins of 10 and 100 and width 800, 679 goes back to 120 and then to 30.
      if (gdc_Mirrored(context)) x = width - 1 - x;
      points[i].x = x - context->state.viewportOrg.x + context->state.windowOrg.x;
      points[i].y = points[i].y - context->state.viewportOrg.y + context->state.windowOrg.y;
    }
    return TRUE;
  });
}

PLATAPI COLORREF SetTextColor(HDC dc, COLORREF colour) {
  return local_Swap<COLORREF>(dc, CLR_INVALID, &GdcState::textColour, colour);
}

PLATAPI COLORREF GetTextColor(HDC dc) {
  return local_WithState(dc, CLR_INVALID, [](GdcContext* context) { return context->state.textColour; });
}

PLATAPI COLORREF SetBkColor(HDC dc, COLORREF colour) {
  return local_Swap<COLORREF>(dc, CLR_INVALID, &GdcState::bkColour, colour);
}

PLATAPI COLORREF GetBkColor(HDC dc) {
  return local_WithState(dc, CLR_INVALID, [](GdcContext* context) { return context->state.bkColour; });
}

PLATAPI int SetBkMode(HDC dc, int mode) {
  // Refused before the lookup, so a bad mode returns 0 and leaves the last error alone, even for
  // an unknown context.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return local_Swap<int>(dc, 0, &GdcState::bkMode, mode);
}

PLATAPI int GetBkMode(HDC dc) {
  return local_WithState(dc, 0, [](GdcContext* context) { return context->state.bkMode; });
}

PLATAPI UINT SetTextAlign(HDC dc, UINT align) {
  return local_Swap<UINT>(dc, static_cast<UINT>(GDI_ERROR), &GdcState::textAlign, align);
}

PLATAPI UINT GetTextAlign(HDC dc) {
  return local_WithState(dc, static_cast<UINT>(GDI_ERROR), [](GdcContext* context) { return context->state.textAlign; });
}

PLATAPI int SetROP2(HDC dc, int mode) {
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  return local_Swap<int>(dc, 0, &GdcState::rop2, mode);
}

PLATAPI int GetROP2(HDC dc) {
  return local_WithState(dc, 0, [](GdcContext* context) { return context->state.rop2; });
}

PLATAPI int SetStretchBltMode(HDC dc, int mode) {
  // The mode is stored as given, without the range check that SetROP2 makes.
  return local_Swap<int>(dc, 0, &GdcState::stretchMode, mode);
}

PLATAPI COLORREF SetDCBrushColor(HDC dc, COLORREF colour) {
  return local_Swap<COLORREF>(dc, CLR_INVALID, &GdcState::dcBrushColour, colour);
}

PLATAPI COLORREF SetDCPenColor(HDC dc, COLORREF colour) {
  return local_Swap<COLORREF>(dc, CLR_INVALID, &GdcState::dcPenColour, colour);
}

PLATAPI DWORD SetLayout(HDC dc, DWORD layout) {
  return local_WithState(dc, static_cast<DWORD>(GDI_ERROR), [layout](GdcContext* context) {
    DWORD previous = context->state.layout;
    // Other bits are dropped without an error, so GetLayout may return less than was passed in.
    context->state.layout = layout & (LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
    return previous;
  });
}

PLATAPI DWORD GetLayout(HDC dc) {
  return local_WithState(dc, static_cast<DWORD>(GDI_ERROR), [](GdcContext* context) { return context->state.layout; });
}

// SelectClipRgn: a copy of region (device units) clips the context; null: no clip.
// The clip's kind, ERROR for an unknown context or region.
PLATAPI int SelectClipRgn(HDC dc, HRGN region) {
  return local_WithState(dc, static_cast<int>(ERROR), [region](GdcContext* context) {
    if (region == nullptr) {
      // The flag is what lifts the clip; clearing the list as well just frees stale rectangles
      // from later state copies.
      context->state.clipped = false;
      context->state.clip.clear();
      return SIMPLEREGION;
    }
    if (gdc_TagOf(region) != GDC_TAG_REGION) return static_cast<int>(ERROR);
    context->state.clipped = true;
    // Replaces the earlier clip instead of narrowing it, and cuts the region to the device area as
    // it is now. A region wholly outside leaves an empty list with clipped set, which blocks all
    // drawing.
    context->state.clip = gdc_ClipAnd(gdc_RegionRects(region), local_Area(context));
    return local_ClipResult(context);
  });
}

PLATAPI int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  return local_WithState(dc, static_cast<int>(ERROR), [&](GdcContext* context) {
    const RECT device = gdc_RectToDevice(context, RECT{left, top, right, bottom});
    // Without a clip the whole area is the starting point. The result is stored, so a window that
    // grows later stays clipped to its size at this call.
    const std::vector<RECT> base = context->state.clipped ? context->state.clip : local_Area(context);
    context->state.clip = gdc_ClipAnd(base, {device});
    context->state.clipped = true;
    return local_ClipResult(context);
  });
}

PLATAPI int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  return local_WithState(dc, static_cast<int>(ERROR), [&](GdcContext* context) {
    const RECT device = gdc_RectToDevice(context, RECT{left, top, right, bottom});
    const std::vector<RECT> base = context->state.clipped ? context->state.clip : local_Area(context);
    // The rectangle is in device units by now, like the base. Excluding the top 20 rows of an
    // unclipped 100 x 100 area leaves rows 20 to 99.
    context->state.clip = gdc_ClipMinus(base, {device});
    context->state.clipped = true;
    return local_ClipResult(context);
  });
}

// GetClipBox: the box of the clip (the whole area without one), logical units.
// Its kind, ERROR for an unknown context.
PLATAPI int GetClipBox(HDC dc, LPRECT rect) {
  return local_WithState(dc, static_cast<int>(ERROR), [rect](GdcContext* context) {
    if (rect == nullptr) return static_cast<int>(ERROR);
    RECT box = context->state.clipped ? gdc_ClipBox(context->state.clip) : local_Area(context)[0];
    POINT corners[2] = {POINT{box.left, box.top}, POINT{box.right, box.bottom}};
    // The edges change places when mirrored, so the box keeps left <= right; the loop below then
    // takes off the origins, undoing gdc_RectToDevice in reverse order.
    if (gdc_Mirrored(context)) {
      const LONG width = gdc_DeviceSize(context).cx;
      corners[0].x = width - box.right;
      corners[1].x = width - box.left;
    }
    for (POINT& p : corners) {
      p.x = p.x - context->state.viewportOrg.x + context->state.windowOrg.x;
      p.y = p.y - context->state.viewportOrg.y + context->state.windowOrg.y;
    }
    *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    return context->state.clipped ? gdc_ClipKind(context->state.clip) : SIMPLEREGION;
  });
}

PLATAPI int GetClipRgn(HDC dc, HRGN region) {
  return local_WithState(dc, -1, [region](GdcContext* context) {
    // Tested before the region handle, so an unclipped context returns 0 and leaves region
    // untouched, whatever it is.
    if (!context->state.clipped) return 0;
    if (gdc_TagOf(region) != GDC_TAG_REGION) return -1;
    gdc_SetRegionRects(region, context->state.clip);
    return 1;
  });
}

// GetDeviceCaps: the display's capabilities (every context of this slice is one).
// 0 for an unknown index or context.
PLATAPI int GetDeviceCaps(HDC dc, int index) {
  // One snapshot, taken before the gdc lock, serves the whole query.
  const GdcDisplay display = gdc_Display();
  return local_WithState(dc, 0, [&](GdcContext*) {
    const int depth = display.depth;
    switch (index) {
      case DRIVERVERSION: return 0x4000;
      case TECHNOLOGY: return DT_RASDISPLAY;
      // An inch is 25.4 mm, and both factors are scaled by ten to stay whole: 1024 pixels at 96
      // dpi is 1024 * 254 / 960, rounded to 271.
      case HORZSIZE: return gdc_MulDiv(display.width, 254, display.dpi * 10);
      case VERTSIZE: return gdc_MulDiv(display.height, 254, display.dpi * 10);
      case HORZRES:
      case DESKTOPHORZRES:
        return display.width;
      case VERTRES:
      case DESKTOPVERTRES:
        return display.height;
      case BITSPIXEL: return depth;
      case PLANES: return 1;
      case NUMBRUSHES:
      case NUMPENS:
        return -1;
      case NUMFONTS: return 0;
      // Depth 8 is the palette display. This answer must agree with RC_PALETTE, SIZEPALETTE,
      // NUMRESERVED and COLORRES below, which test the same depth.
      case NUMCOLORS: return depth == 8 ? 256 : -1;
      case RASTERCAPS:
        return RC_BITBLT | RC_DIBTODEV | RC_STRETCHBLT | (depth == 8 ? RC_PALETTE : 0);
      case LOGPIXELSX:
      case LOGPIXELSY:
        return display.dpi;
      case SIZEPALETTE: return depth == 8 ? 256 : 0;
      case NUMRESERVED: return depth == 8 ? 20 : 0;
      case COLORRES: return depth == 8 ? 18 : 24;
      default: return 0;
    }
  });
}
