// Pens, brushes, fonts, regions and the stock objects.
#include <algorithm>
#include <array>
#include <cstring>

#include "gdidc-private.h"

namespace {

// Builds the GDI objects that drawing selects (pens, brushes, fonts, regions), hands out the stock
// ones and does the rectangle arithmetic behind regions and clipping. Creation functions check
// their arguments, fill a record through a local helper and give it to gdc_Register under
// gdc_Lock(), which yields the caller's handle. Stock objects take the same path once and then
// stay in a table that gdc_Stock reads. A region is a plain list of rectangles, and the gdc_Clip
// functions run the same list routines without a handle. The gdc_ functions that look up records
// or stock slots mostly take no lock, so their callers must hold it.
GdcPen* local_NewPen(UINT style, LONG width, COLORREF colour) {
  auto* pen = new GdcPen();
  pen->pen.lopnStyle = style;
  // LOGPEN keeps the width in x and leaves y unused. A negative width is stored as 0, so -3
  // becomes 0.
  pen->pen.lopnWidth = POINT{std::max<LONG>(width, 0), 0};
  pen->pen.lopnColor = colour;
  return pen;
}

// The meaning of hatch follows the style: a hatch index for BS_HATCHED, the bitmap's handle value
// for BS_PATTERN, 0 otherwise. The record has no handle until the caller registers it.
GdcBrush* local_NewBrush(UINT style, COLORREF colour, ULONG_PTR hatch) {
  auto* brush = new GdcBrush();
  brush->brush.lbStyle = style;
  brush->brush.lbColor = colour;
  brush->brush.lbHatch = hatch;
  return brush;
}

void local_Face(LOGFONTW* font, const char16_t* face) {
  size_t i = 0;
  // Stops one short of LF_FACESIZE so that the terminator below always fits: with 32 elements, at
  // most 31 characters are copied and the zero lands at index 31 or earlier.
  for (; face[i] != 0 && i + 1 < LF_FACESIZE; ++i) font->lfFaceName[i] = face[i];
  font->lfFaceName[i] = 0;
}

// The stock fonts: (index, face, height at 96 dots per inch (0: fixed 16),
// weight, pitch). Heights of 0 stay 16 whatever the display.
struct StockFontRow {
  // The GetStockObject index. Rows are found by comparing it, so their order in the table is free.
  int index;
  const char16_t* face;
  // A nonzero value is in points and becomes pixels through dpi / 72.
  LONG points;  // 0: the system font's 16 pixels
  LONG weight;
  BYTE pitch;
};

// Only rows with nonzero points are measured again by gdc_Stock when the display's resolution
// changes.
constexpr StockFontRow kStockFonts[] = {
    {OEM_FIXED_FONT, u"Terminal", 0, FW_NORMAL, FIXED_PITCH | FF_MODERN},
    {ANSI_FIXED_FONT, u"Courier", 0, FW_NORMAL, FIXED_PITCH | FF_MODERN},
    {ANSI_VAR_FONT, u"MS Sans Serif", 8, FW_NORMAL, VARIABLE_PITCH | FF_SWISS},
    {SYSTEM_FONT, u"System", 0, FW_BOLD, VARIABLE_PITCH | FF_SWISS},
    {DEVICE_DEFAULT_FONT, u"System", 0, FW_BOLD, VARIABLE_PITCH | FF_SWISS},
    {SYSTEM_FIXED_FONT, u"Fixedsys", 0, FW_NORMAL, FIXED_PITCH | FF_MODERN},
    {DEFAULT_GUI_FONT, u"MS Shell Dlg", 8, FW_NORMAL, VARIABLE_PITCH | FF_SWISS},
};

// The stock objects by index, made on first use (lock held).
std::array<GdcObject*, DC_PEN + 1>& local_StockTable() {
  // Indexed directly by the GetStockObject index, so the size rests on DC_PEN being the highest
  // one. A slot stays null until gdc_Stock has made and registered its object.
  static std::array<GdcObject*, DC_PEN + 1> table{};
  return table;
}

// Makes the record for one stock index, or returns null for an index that has no object.
// Registering and marking it as stock is left to gdc_Stock.
GdcObject* local_MakeStock(int index) {
  switch (index) {
    case WHITE_BRUSH: return local_NewBrush(BS_SOLID, RGB(255, 255, 255), 0);
    case LTGRAY_BRUSH: return local_NewBrush(BS_SOLID, RGB(192, 192, 192), 0);
    case GRAY_BRUSH: return local_NewBrush(BS_SOLID, RGB(128, 128, 128), 0);
    case DKGRAY_BRUSH: return local_NewBrush(BS_SOLID, RGB(64, 64, 64), 0);
    case BLACK_BRUSH: return local_NewBrush(BS_SOLID, RGB(0, 0, 0), 0);
    case NULL_BRUSH: return local_NewBrush(BS_NULL, 0, 0);
    case WHITE_PEN: return local_NewPen(PS_SOLID, 0, RGB(255, 255, 255));
    case BLACK_PEN: return local_NewPen(PS_SOLID, 0, RGB(0, 0, 0));
    case NULL_PEN: return local_NewPen(PS_NULL, 0, 0);
    case DEFAULT_PALETTE: return gdc_StockPalette();
    case DC_BRUSH: {
      GdcBrush* brush = local_NewBrush(BS_SOLID, RGB(255, 255, 255), 0);
      // The flag sets this brush apart from WHITE_BRUSH, which has the same style and colour.
      // DC_PEN does the same against BLACK_PEN.
      brush->dcBrush = true;
      return brush;
    }
    case DC_PEN: {
      GdcPen* pen = local_NewPen(PS_SOLID, 0, 0);
      pen->dcPen = true;
      return pen;
    }
    default:
      break;
  }
  for (const StockFontRow& row : kStockFonts) {
    if (row.index != index) continue;
    auto* font = new GdcFont();
    font->stockIndex = index;
    // Negative heights ask for character height, positive ones for cell height. With 8 points at
    // 144 dpi, 8 * 144 / 72 gives -16; a row of 0 points gets +16 at any resolution. gdc_Stock
    // repeats the formula, so change both together.
    font->font.lfHeight = row.points == 0 ? 16 : -gdc_MulDiv(row.points, gdc_Display().dpi, 72);
    font->font.lfWeight = row.weight;
    font->font.lfCharSet = DEFAULT_CHARSET;
    font->font.lfPitchAndFamily = row.pitch;
    local_Face(&font->font, row.face);
    return font;
  }
  return nullptr;
}

// Sorts out overlapping rectangles: a - b as up to four rectangles.
void local_Subtract(const RECT& a, const RECT& b, std::vector<RECT>* out) {
  // The top and bottom strips take the full width of a, and the left and right ones only the
  // height of the overlap, so no two pieces overlap. Cutting (3,3,6,6) out of (0,0,10,10) leaves
  // (0,0,10,3), (0,6,10,10), (0,3,3,6) and (6,3,10,6): 30 + 40 + 9 + 12 = 91, which is 100 less
  // the 9 cut out.
  RECT overlap{};
  if (!IntersectRect(&overlap, &a, &b)) {
    // Without an overlap, a survives whole. Rectangles that only share an edge count as not
    // overlapping.
    out->push_back(a);
    return;
  }
  if (a.top < overlap.top) out->push_back(RECT{a.left, a.top, a.right, overlap.top});
  if (overlap.bottom < a.bottom) out->push_back(RECT{a.left, overlap.bottom, a.right, a.bottom});
  if (a.left < overlap.left) out->push_back(RECT{a.left, overlap.top, overlap.left, overlap.bottom});
  if (overlap.right < a.right) out->push_back(RECT{overlap.right, overlap.top, a.right, overlap.bottom});
}

std::vector<RECT> local_Minus(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> result = a;
  // Each cut works on what the earlier cuts left, so the result is a without any part of b. If the
  // rectangles of a don't overlap, neither do the pieces; an empty b returns a unchanged.
  for (const RECT& cut : b) {
    std::vector<RECT> next;
    for (const RECT& piece : result) local_Subtract(piece, cut, &next);
    result = std::move(next);
  }
  return result;
}

std::vector<RECT> local_And(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> result;
  // Intersects every pair. When neither list overlaps within itself, the results don't overlap
  // either, and empty intersections are dropped.
  for (const RECT& x : a)
    for (const RECT& y : b) {
      RECT both{};
      if (IntersectRect(&both, &x, &y)) result.push_back(both);
    }
  return result;
}

int local_Kind(const std::vector<RECT>& rects) {
  if (rects.empty()) return NULLREGION;
  return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT local_Box(const std::vector<RECT>& rects) {
  RECT box{0, 0, 0, 0};
  // UnionRect ignores an empty rectangle, so the zero start doesn't pull the box to the origin: a
  // lone (5,5,9,9) gives (5,5,9,9), not (0,0,9,9). An empty list gives all zeros.
  for (const RECT& r : rects) UnionRect(&box, &box, &r);
  return box;
}

HRGN local_NewRegion(const RECT& rect) {
  auto* region = new GdcRegion();
  // An empty rectangle is not stored, because local_Kind takes any entry as area. The caller still
  // gets a valid handle, to a region of kind NULLREGION.
  if (!IsRectEmpty(&rect)) region->rects.push_back(rect);
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  return static_cast<HRGN>(gdc_Register(region));
}

// Accepts corners in any order: (10, 10, 0, 0) becomes (0, 0, 10, 10).
RECT local_Ordered(int left, int top, int right, int bottom) {
  return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

}  // namespace

// Takes no lock itself; GetStockObject holds it around the call, and other callers must too, since
// the table and the records are shared.
HGDIOBJ gdc_Stock(int index) {
  if (index < 0 || index > DC_PEN) return nullptr;
  GdcObject*& slot = local_StockTable()[static_cast<size_t>(index)];
  if (slot == nullptr) {
    GdcObject* made = local_MakeStock(index);
    if (made == nullptr) return nullptr;
    // The palette from gdc_StockPalette may already have a handle, and it must not be registered a
    // second time.
    if (made->handle == nullptr) {
      made->stock = true;
      if (gdc_Register(made) == nullptr) return nullptr;
    }
    // Filled only after registration succeeded, so a failed attempt leaves the slot null and the
    // next call tries again.
    slot = made;
  }
  // Stock fonts measured from the display follow its resolution.
  if (slot->tag == GDC_TAG_FONT) {
    // Runs on every request, not just the first. The handle stays the same while the height in the
    // record follows the current dpi.
    auto* font = static_cast<GdcFont*>(slot);
    for (const StockFontRow& row : kStockFonts) {
      if (row.index == index && row.points != 0) font->font.lfHeight = -gdc_MulDiv(row.points, gdc_Display().dpi, 72);
    }
  }
  return slot->handle;
}

GdcPen* gdc_PenOf(GdcContext* dc) {
  // The selected handle may no longer name a pen, so the lookup can fail; drawing then falls back
  // to the black stock pen. gdc_BrushOf and gdc_FontOf do likewise with WHITE_BRUSH and
  // SYSTEM_FONT.
  GdcPen* pen = gdc_Lookup<GdcPen>(dc->state.pen, GDC_TAG_PEN);
  return pen != nullptr ? pen : gdc_Lookup<GdcPen>(gdc_Stock(BLACK_PEN), GDC_TAG_PEN);
}

GdcBrush* gdc_BrushOf(GdcContext* dc) {
  GdcBrush* brush = gdc_Lookup<GdcBrush>(dc->state.brush, GDC_TAG_BRUSH);
  return brush != nullptr ? brush : gdc_Lookup<GdcBrush>(gdc_Stock(WHITE_BRUSH), GDC_TAG_BRUSH);
}

GdcFont* gdc_FontOf(GdcContext* dc) {
  GdcFont* font = gdc_Lookup<GdcFont>(dc->state.font, GDC_TAG_FONT);
  return font != nullptr ? font : gdc_Lookup<GdcFont>(gdc_Stock(SYSTEM_FONT), GDC_TAG_FONT);
}

// Keeps one brush per index, 0 to 63. The colour counts only when the brush is first made; later
// calls for that index return the same handle whatever colour they pass.
HBRUSH gdc_SysColourBrush(int index, COLORREF colour) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  static std::array<GdcBrush*, 64> brushes{};
  if (index < 0 || index >= static_cast<int>(brushes.size())) return nullptr;
  GdcBrush*& slot = brushes[static_cast<size_t>(index)];
  if (slot == nullptr) {
    GdcBrush* brush = local_NewBrush(BS_SOLID, colour, 0);
    brush->stock = true;
    if (gdc_Register(brush) == nullptr) return nullptr;
    slot = brush;
  }
  return static_cast<HBRUSH>(slot->handle);
}

// Resolves the Win32 convention of passing a system colour index plus one in place of a brush
// handle: 6 means index 5, COLOR_WINDOW. Null and values above COLOR_MENUBAR + 1 come back
// unchanged.
HBRUSH gdc_BrushArgument(HBRUSH brush) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(brush);
  if (value == 0 || value > COLOR_MENUBAR + 1) return brush;
  {
    std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
    // A real handle could be as small as a colour value, so a registered brush wins over the
    // colour reading.
    if (gdc_TagOf(brush) == GDC_TAG_BRUSH) return brush;
  }
  return GetSysColorBrush(static_cast<int>(value - 1));
}

// GetStockObject: a stock object by index.
// Null for another index.
PLATAPI HGDIOBJ GetStockObject(int index) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  return gdc_Stock(index);
}

// CreatePen: a pen of a style, width and colour.
// Null for an unknown style.
PLATAPI HPEN CreatePen(int style, int width, COLORREF colour) {
  // The range runs from PS_SOLID to PS_INSIDEFRAME and so includes PS_NULL.
  if (style < PS_SOLID || style > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  return static_cast<HPEN>(gdc_Register(local_NewPen(static_cast<UINT>(style), width, colour)));
}

PLATAPI HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (pen == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

PLATAPI HBRUSH CreateSolidBrush(COLORREF colour) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  return static_cast<HBRUSH>(gdc_Register(local_NewBrush(BS_SOLID, colour, 0)));
}

// CreateHatchBrush: a hatched brush.
// Null for an unknown hatch.
PLATAPI HBRUSH CreateHatchBrush(int hatch, COLORREF colour) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  return static_cast<HBRUSH>(gdc_Register(local_NewBrush(BS_HATCHED, colour, static_cast<ULONG_PTR>(hatch))));
}

// CreatePatternBrush: a brush tiled with a copy of a bitmap's pixels.
// Null for an unknown bitmap.
PLATAPI HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcBitmap* record = gdc_Lookup<GdcBitmap>(bitmap, GDC_TAG_BITMAP);
  if (record == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // lbHatch records only the handle's value. The pixels are copied below, so later drawing into
  // the bitmap doesn't alter the brush.
  GdcBrush* brush = local_NewBrush(BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(bitmap));
  brush->patternWidth = record->width;
  brush->patternHeight = record->height;
  // A 1-bit DIB is not mono here, because it has a colour table of its own.
  brush->patternMono = !record->dib && record->bitsPixel == 1;
  GdcSurface surface;
  surface.width = record->width;
  surface.height = record->height;
  surface.bitsPixel = record->bitsPixel;
  surface.mono = brush->patternMono;
  surface.table = &record->table;
  if (record->dib && !record->topDown) {
    // DIB rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4
    // gives 12 bytes.
    const LONG stride = static_cast<LONG>(((static_cast<size_t>(record->width) * record->bitsPixel + 31) / 32) * 4);
    // A bottom-up DIB stores its last row first. Starting at the final stored row and stepping
    // backwards makes y = 0 the top row, as in the other layouts.
    surface.stride = -stride;
    surface.bits = record->bits.data() + static_cast<size_t>(stride) * static_cast<size_t>(record->height - 1);
  } else {
    surface.stride = record->dib ? static_cast<LONG>(((static_cast<size_t>(record->width) * record->bitsPixel + 31) / 32) * 4)
                                 : record->rowBytes;
    surface.bits = record->bits.data();
  }
  // One entry per pixel, row by row from the top: in an 8 × 8 pattern, pixel (3, 2) is entry 2 * 8
  // + 3 = 19.
  brush->pattern.resize(static_cast<size_t>(record->width) * static_cast<size_t>(record->height));
  for (LONG y = 0; y < record->height; ++y)
    for (LONG x = 0; x < record->width; ++x)
      brush->pattern[static_cast<size_t>(y) * static_cast<size_t>(record->width) + static_cast<size_t>(x)] =
          gdc_ReadPixel(surface, x, y);
  return static_cast<HBRUSH>(gdc_Register(brush));
}

// CreateBrushIndirect: a brush of any style.
// Null for an unknown style.
PLATAPI HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (brush == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Four styles are accepted; others, such as BS_DIBPATTERN, fail. Solid, hatched and pattern
  // brushes go through their own creation functions and so share those checks.
  switch (brush->lbStyle) {
    case BS_SOLID:
      return CreateSolidBrush(brush->lbColor);
    case BS_NULL: {
      std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
      return static_cast<HBRUSH>(gdc_Register(local_NewBrush(BS_NULL, 0, 0)));
    }
    case BS_HATCHED:
      return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN:
      return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

// CreateFontIndirectW: a font of a record.
// Null for a null record.
PLATAPI HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (font == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* record = new GdcFont();
  record->font = *font;
  // The caller's array may be filled to the last element without a terminator, so one is forced.
  record->font.lfFaceName[LF_FACESIZE - 1] = 0;
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  return static_cast<HFONT>(gdc_Register(record));
}

PLATAPI HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                          DWORD underline, DWORD strikeOut, DWORD charset, DWORD outPrecision, DWORD clipPrecision,
                          DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  // Zeroed first, so the face name is terminated after the copy loop, and a null face leaves it
  // empty.
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWidth = width;
  font.lfEscapement = escapement;
  font.lfOrientation = orientation;
  font.lfWeight = weight;
  font.lfItalic = static_cast<BYTE>(italic);
  font.lfUnderline = static_cast<BYTE>(underline);
  font.lfStrikeOut = static_cast<BYTE>(strikeOut);
  font.lfCharSet = static_cast<BYTE>(charset);
  font.lfOutPrecision = static_cast<BYTE>(outPrecision);
  font.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  font.lfQuality = static_cast<BYTE>(quality);
  font.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  for (size_t i = 0; face != nullptr && face[i] != 0 && i + 1 < LF_FACESIZE; ++i) font.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&font);
}

PLATAPI HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return local_NewRegion(local_Ordered(left, top, right, bottom));
}

PLATAPI HRGN CreateRectRgnIndirect(const RECT* rect) {
  // Fails without setting a last error.
  if (rect == nullptr) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// CombineRgn: target = a op b.
// The result's kind, ERROR for bad handles or an unknown mode.
PLATAPI int CombineRgn(HRGN target, HRGN a, HRGN b, int mode) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcRegion* out = gdc_Lookup<GdcRegion>(target, GDC_TAG_REGION);
  GdcRegion* first = gdc_Lookup<GdcRegion>(a, GDC_TAG_REGION);
  GdcRegion* second = gdc_Lookup<GdcRegion>(b, GDC_TAG_REGION);
  // b may be null or unknown for RGN_COPY, which never reads it. The target must already be a
  // region.
  if (out == nullptr || first == nullptr || (mode != RGN_COPY && second == nullptr)) return ERROR;
  // Built apart from the target, which may be the same region as a or b. An unknown mode also
  // returns before the target is touched.
  std::vector<RECT> result;
  switch (mode) {
    case RGN_COPY:
      result = first->rects;
      break;
    case RGN_AND:
      result = local_And(first->rects, second->rects);
      break;
    case RGN_OR:
      // Removing b from a before appending b keeps the list free of overlaps. For a = (0,0,10,10)
      // and b = (5,0,15,10) it holds (0,0,5,10) and (5,0,15,10).
      result = local_Minus(first->rects, second->rects);
      result.insert(result.end(), second->rects.begin(), second->rects.end());
      break;
    case RGN_DIFF:
      result = local_Minus(first->rects, second->rects);
      break;
    case RGN_XOR:
      // The two one-sided differences can't overlap. The same a and b give (0,0,5,10) and
      // (10,0,15,10).
      result = local_Minus(first->rects, second->rects);
      for (const RECT& r : local_Minus(second->rects, first->rects)) result.push_back(r);
      break;
    default:
      return ERROR;
  }
  out->rects = std::move(result);
  return local_Kind(out->rects);
}

// Replaces the region's shape and keeps its handle. An empty rectangle leaves an empty region and
// still returns TRUE.
PLATAPI BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcRegion* record = gdc_Lookup<GdcRegion>(region, GDC_TAG_REGION);
  if (record == nullptr) return FALSE;
  record->rects.clear();
  const RECT rect = local_Ordered(left, top, right, bottom);
  if (!IsRectEmpty(&rect)) record->rects.push_back(rect);
  return TRUE;
}

// GetRgnBox: the bounding rectangle; ERROR for an unknown region.
PLATAPI int GetRgnBox(HRGN region, LPRECT rect) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcRegion* record = gdc_Lookup<GdcRegion>(region, GDC_TAG_REGION);
  if (record == nullptr || rect == nullptr) return ERROR;
  *rect = local_Box(record->rects);
  return local_Kind(record->rects);
}

PLATAPI BOOL PtInRegion(HRGN region, int x, int y) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcRegion* record = gdc_Lookup<GdcRegion>(region, GDC_TAG_REGION);
  if (record == nullptr) return FALSE;
  // PtInRect counts the left and top edges as inside, the right and bottom ones as outside: x = 10
  // misses a rectangle from 0 to 10.
  for (const RECT& r : record->rects)
    if (PtInRect(&r, POINT{x, y})) return TRUE;
  return FALSE;
}

PLATAPI int OffsetRgn(HRGN region, int x, int y) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcRegion* record = gdc_Lookup<GdcRegion>(region, GDC_TAG_REGION);
  if (record == nullptr) return ERROR;
  // Moving every rectangle by the same amount changes neither their number nor their overlaps, so
  // the kind stays as it was.
  for (RECT& r : record->rects) OffsetRect(&r, x, y);
  return local_Kind(record->rects);
}

// Clip helpers shared with the state file.
std::vector<RECT> gdc_RegionRects(HRGN region) {
  // Returns a copy, so the caller can change it freely. An unknown handle gives an empty list,
  // just as an empty region does.
  GdcRegion* record = gdc_Lookup<GdcRegion>(region, GDC_TAG_REGION);
  return record != nullptr ? record->rects : std::vector<RECT>{};
}

std::vector<RECT> gdc_ClipAnd(const std::vector<RECT>& a, const std::vector<RECT>& b) { return local_And(a, b); }
std::vector<RECT> gdc_ClipMinus(const std::vector<RECT>& a, const std::vector<RECT>& b) { return local_Minus(a, b); }
int gdc_ClipKind(const std::vector<RECT>& rects) { return local_Kind(rects); }
RECT gdc_ClipBox(const std::vector<RECT>& rects) { return local_Box(rects); }
// Stores the list as given, so the caller must pass rectangles that are neither empty nor
// overlapping. An unknown handle is silently ignored.
void gdc_SetRegionRects(HRGN region, std::vector<RECT> rects) {
  if (GdcRegion* record = gdc_Lookup<GdcRegion>(region, GDC_TAG_REGION)) record->rects = std::move(rects);
}
