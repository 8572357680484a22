// Paths, clips, brushes, colour translations, transforms and line
// attributes: their builders and the engine services over them.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "gdi-private.h"

namespace {

// Builds the records a display driver receives (paths, clips, colour translations, transforms,
// brushes, line attributes) and answers the driver's calls on them. Each record is a private
// struct with the public one inside: a builder registers the public address, and a service turns
// that address back into the private struct with gdi_Lookup before it touches private state.
// Freeing looks up, unregisters and then deletes, so a pointer that does not look up is left
// alone. Paths and clips hold their own copies of points, while a pattern brush borrows its
// surfaces. A brush is realized by the driver on demand and the result is kept on it.
std::atomic<ULONG> g_nextClipUniq{1};
// Counts apart from the clip numbers, so a clip and a translation may carry the same value.
// Atomic, so that builders on two threads do not draw the same number.
std::atomic<ULONG> g_nextXlateUniq{1};

// Gives the value stored in cCurves. A rectangle is one record of 4 points that begins its
// subpath, so 4 - 1 = 3, and the closing edge adds nothing. An ellipse is a 1-point start (0) plus
// 12 Bézier points (12 / 3 = 4), so 4.
ULONG local_CountCurves(const std::vector<GdiPathRecord>& records) {
  ULONG curves = 0;
  for (const GdiPathRecord& record : records) {
    const ULONG count = static_cast<ULONG>(record.points.size());
    if (record.flags & PD_BEZIERS) {
      // Each Bézier takes two control points and an end point; its start is the last point before
      // it. Points left over after the division by three are not counted.
      curves += count / 3;
    } else {
      // The first point of a subpath is only a position, so n points make n - 1 lines. A record
      // that continues a subpath draws a line to each of its points, the first one starting from
      // the previous record's end. The count > 0 test keeps an empty record from wrapping the
      // unsigned subtraction.
      curves += (record.flags & PD_BEGINSUBPATH) ? (count > 0 ? count - 1 : 0) : count;
    }
  }
  return curves;
}

// Takes the box over the stored points, Bézier control points included, so for curves it can be
// larger than the drawn shape. With no points the result is all zeros.
RECTFX local_Bounds(const std::vector<GdiPathRecord>& records) {
  RECTFX bounds{0, 0, 0, 0};
  bool first = true;
  for (const GdiPathRecord& record : records) {
    for (const POINTFIX& p : record.points) {
      // The first point replaces the zeros instead of being merged with them; otherwise a shape
      // lying wholly at positive coordinates would have its box stretched to the origin.
      if (first) {
        bounds = RECTFX{p.x, p.y, p.x, p.y};
        first = false;
      } else {
        bounds.xLeft = std::min(bounds.xLeft, p.x);
        bounds.yTop = std::min(bounds.yTop, p.y);
        bounds.xRight = std::max(bounds.xRight, p.x);
        bounds.yBottom = std::max(bounds.yBottom, p.y);
      }
    }
  }
  return bounds;
}

// Puts the whole figure in one record that both begins and ends its subpath. The points are
// copied, so the caller's array may go away afterwards.
std::vector<GdiPathRecord> local_Polygon(const POINTFIX* points, ULONG count, bool closed) {
  GdiPathRecord record;
  record.flags = PD_BEGINSUBPATH | PD_ENDSUBPATH | (closed ? PD_CLOSEFIGURE : 0);
  record.points.assign(points, points + count);
  return {record};
}

// A pixel coordinate in 28.4, held to what a FIX can carry.
FIX local_ToFix(LONG value) {
  // Multiplied in 64 bits because the product can leave 32 bits: 10 becomes 160, while 200000000
  // becomes 3200000000 and is clamped to 2147483647.
  const int64_t fixed = static_cast<int64_t>(value) * 16;
  return static_cast<FIX>(std::clamp<int64_t>(fixed, INT32_MIN, INT32_MAX));
}

// Orders the edges first, so a rectangle with swapped sides gives the same four corners, starting
// at left top and running through right top.
std::vector<GdiPathRecord> local_RectRecords(const RECTL& rect) {
  const FIX l = local_ToFix(std::min(rect.left, rect.right)), r = local_ToFix(std::max(rect.left, rect.right));
  const FIX t = local_ToFix(std::min(rect.top, rect.bottom)), b = local_ToFix(std::max(rect.top, rect.bottom));
  const POINTFIX corners[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
  return local_Polygon(corners, 4, true);
}

std::string local_DescribeData(const PATHDATA* data) {
  if (data == nullptr) return "null";
  char text[64];
  snprintf(text, sizeof text, "{flags=0x%X,count=%u}", data->flags, data->count);
  return text;
}

// The bit rows of a hatch's 8 × 8 pattern (1 on the hatch lines).
BYTE local_HatchRow(ULONG hatch, int row) {
  // The top row alone is solid, so that tiling the 8 × 8 cell gives one horizontal line in every
  // eight rows.
  const BYTE horizontal = row == 0 ? 0xFF : 0x00;
  const BYTE vertical = 0x80;
  // Bit 0x80 is the leftmost pixel. For row 2 this gives 0x20, the third pixel from the left, so
  // the line moves right going down; backward gives 0x04 there and moves left.
  const BYTE forward = static_cast<BYTE>(0x80u >> row);
  const BYTE backward = static_cast<BYTE>(0x01u << row);
  switch (hatch) {
    case HS_HORIZONTAL: return horizontal;
    case HS_VERTICAL: return vertical;
    case HS_FDIAGONAL: return forward;
    case HS_BDIAGONAL: return backward;
    case HS_CROSS: return static_cast<BYTE>(horizontal | vertical);
    // Reached by the one remaining hatch, the diagonal cross, since plat_BuildHatchBrush refuses
    // values from HS_DDI_MAX up.
    default: return static_cast<BYTE>(forward | backward);
  }
}

// Registers the brush under the address of its public part, which is what callers hold. The
// builders fill in the other fields after this returns.
GdiBrush* local_NewBrush() {
  auto* brush = new GdiBrush();
  gdi_Register(GDI_KIND_BRUSH, &brush->bo, brush);
  return brush;
}

// Fails for NaN, infinity and values outside a LONG, and then leaves *out as it was. 2.5 rounds to
// 3 and -2.5 to -3.
bool local_Round(double value, LONG* out) {
  if (!std::isfinite(value)) return false;
  const double rounded = std::round(value);  // halves away from zero
  // Tested after rounding and before the cast, because converting an out-of-range double to an
  // integer is undefined in C++.
  if (rounded < -2147483648.0 || rounded > 2147483647.0) return false;
  *out = static_cast<LONG>(rounded);
  return true;
}

// Copes with null and with pointers that are not registered, so the services can log their
// argument before or after deciding that it is bad.
std::string local_DescribeXform(const XFORMOBJ* xo) {
  if (xo == nullptr) return "null";
  const GdiXform* xform = gdi_Lookup<GdiXform>(GDI_KIND_XFORM, xo);
  if (xform == nullptr) return "xform{unknown}";
  char text[160];
  snprintf(text, sizeof text, "xform{gx=%u,m=(%g,%g,%g,%g,%g,%g)}", xform->complexity, xform->m.eM11, xform->m.eM12,
           xform->m.eM21, xform->m.eM22, xform->m.eDx, xform->m.eDy);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Paths.

PATHOBJ* gdi_NewPath(std::vector<GdiPathRecord> records, FLONG pathFlags) {
  // The returned path belongs to the caller until EngDeletePath or plat_FreePath. The loops below
  // read path->records, because the parameter has been moved from.
  auto* path = new GdiPath();
  path->records = std::move(records);
  path->po.fl = pathFlags;
  for (const GdiPathRecord& record : path->records) {
    // Derived from the records, so a caller who passes curves need not set PO_BEZIERS itself.
    if (record.flags & PD_BEZIERS) path->po.fl |= PO_BEZIERS;
  }
  path->po.cCurves = local_CountCurves(path->records);
  gdi_Register(GDI_KIND_PATH, &path->po, path);
  return &path->po;
}

// Copies the records and refuses the whole path if one of them has no points. The checks run while
// only the local copy exists, so an early return leaves nothing registered or allocated.
PLATAPI PATHOBJ* plat_BuildPath(const PlatPathRecord* records, ULONG count, FLONG pathFlags) {
  if (records == nullptr || count == 0) return nullptr;
  std::vector<GdiPathRecord> copy;
  for (ULONG i = 0; i < count; ++i) {
    if (records[i].points == nullptr || records[i].count == 0) return nullptr;
    copy.push_back(GdiPathRecord{records[i].flags, {records[i].points, records[i].points + records[i].count}});
  }
  PATHOBJ* po = gdi_NewPath(std::move(copy), pathFlags);
  gdi_Log("plat_BuildPath(records=%u, flags=0x%X) = %s", count, pathFlags, gdi_DescribePath(po).c_str());
  return po;
}

PLATAPI PATHOBJ* plat_BuildPolygonPath(const POINTFIX* points, ULONG count, BOOL closed) {
  if (points == nullptr || count == 0) return nullptr;
  PATHOBJ* po = gdi_NewPath(local_Polygon(points, count, closed != FALSE), 0);
  gdi_Log("plat_BuildPolygonPath(points=%u, closed=%d) = %s", count, closed, gdi_DescribePath(po).c_str());
  return po;
}

// Draws the ellipse as four Bézier quarters from the rightmost point through bottom, left and top.
// For bounds (0,0,320,160) the centre is (160,80), the start is (320,80) and the first control
// point is (320,124), from 80 + 0.5522847498 * 80 = 124.18.
PLATAPI PATHOBJ* plat_BuildEllipsePath(const RECTFX* bounds) {
  if (bounds == nullptr) return nullptr;
  const double l = std::min(bounds->xLeft, bounds->xRight), r = std::max(bounds->xLeft, bounds->xRight);
  const double t = std::min(bounds->yTop, bounds->yBottom), b = std::max(bounds->yTop, bounds->yBottom);
  // Worked out in double: adding two large FIX values as integers could overflow, and halving them
  // would lose the half.
  const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
  const double k = 0.5522847498;  // Bézier control distance of a quarter circle
  auto at = [](double x, double y) {
    return POINTFIX{static_cast<FIX>(std::lround(x)), static_cast<FIX>(std::lround(y))};
  };
  // The start is a record of its own because a Bézier record takes its first curve's start from
  // the point before it. That leaves 4 × 3 = 12 points for the curves.
  GdiPathRecord start{PD_BEGINSUBPATH, {at(r, cy)}};
  GdiPathRecord curves{PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE,
                       {at(r, cy + k * ry), at(cx + k * rx, b), at(cx, b), at(cx - k * rx, b), at(l, cy + k * ry),
                        at(l, cy), at(l, cy - k * ry), at(cx - k * rx, t), at(cx, t), at(cx + k * rx, t),
                        at(r, cy - k * ry), at(r, cy)}};
  PATHOBJ* po = gdi_NewPath({start, curves}, PO_ELLIPSE);
  gdi_Log("plat_BuildEllipsePath((%d,%d,%d,%d)) = %s", bounds->xLeft, bounds->yTop, bounds->xRight, bounds->yBottom,
          gdi_DescribePath(po).c_str());
  return po;
}

PLATAPI VOID plat_FreePath(PATHOBJ* path) { EngDeletePath(path); }

PLATAPI VOID EngDeletePath(PATHOBJ* po) {
  GdiPath* path = gdi_Lookup<GdiPath>(GDI_KIND_PATH, po);
  // Logged before the delete, since the description is made from the path that is about to go.
  gdi_Log("EngDeletePath(%s)%s", gdi_DescribePath(po).c_str(), path == nullptr && po != nullptr ? " unknown" : "");
  if (path == nullptr) return;
  // Unregistered first, so the registry never maps this address to freed memory.
  gdi_Unregister(po);
  delete path;
}

PLATAPI VOID PATHOBJ_vGetBounds(PATHOBJ* po, RECTFX* bounds) {
  GdiPath* path = gdi_Lookup<GdiPath>(GDI_KIND_PATH, po);
  RECTFX result = path != nullptr ? local_Bounds(path->records) : RECTFX{0, 0, 0, 0};
  if (bounds != nullptr) *bounds = result;
  gdi_Log("PATHOBJ_vGetBounds(%s) = (%d,%d,%d,%d)", gdi_DescribePath(po).c_str(), result.xLeft, result.yTop,
          result.xRight, result.yBottom);
}

// Rewinds the enumeration. The cursor lives in the path itself, so two users enumerating the same
// path at once would move each other's position.
PLATAPI VOID PATHOBJ_vEnumStart(PATHOBJ* po) {
  GdiPath* path = gdi_Lookup<GdiPath>(GDI_KIND_PATH, po);
  if (path != nullptr) path->cursor = 0;
  gdi_Log("PATHOBJ_vEnumStart(%s)", gdi_DescribePath(po).c_str());
}

// Returns whether more records follow, not whether this call delivered one. With two records the
// first call gives TRUE, the second gives the last record with FALSE, and a third gives an empty
// PATHDATA with FALSE. A caller must therefore use the data before testing the result.
PLATAPI BOOL PATHOBJ_bEnum(PATHOBJ* po, PATHDATA* data) {
  GdiPath* path = gdi_Lookup<GdiPath>(GDI_KIND_PATH, po);
  BOOL more = FALSE;
  if (data != nullptr) *data = PATHDATA{0, 0, nullptr};
  if (path != nullptr && data != nullptr && path->cursor < path->records.size()) {
    GdiPathRecord& record = path->records[path->cursor++];
    data->flags = record.flags;
    data->count = static_cast<ULONG>(record.points.size());
    // Points into the path's own storage, so the driver must not use it after the path is deleted.
    data->pptfx = record.points.data();
    more = path->cursor < path->records.size();
  }
  gdi_Log("PATHOBJ_bEnum(%s) = %d %s", gdi_DescribePath(po).c_str(), more, local_DescribeData(data).c_str());
  return more;
}

// ---------------------------------------------------------------------------
// Clips.

namespace {

// Shared end of the three clip builders: numbers the clip, fills its public part and registers it.
// The region stays empty for trivial and rectangular clips, which are described by their bounds
// alone.
CLIPOBJ* local_NewClip(BYTE complexity, BYTE fcomplexity, BYTE mode, const RECTL& bounds,
                       std::vector<GdiPathRecord> region) {
  auto* clip = new GdiClip();
  clip->co.iUniq = g_nextClipUniq++;
  clip->co.rclBounds = bounds;
  clip->co.iDComplexity = complexity;
  clip->co.iFComplexity = fcomplexity;
  clip->co.iMode = mode;
  clip->region = std::move(region);
  gdi_Register(GDI_KIND_CLIP, &clip->co, clip);
  return &clip->co;
}

}  // namespace

PLATAPI CLIPOBJ* plat_BuildTrivialClip(const RECTL* bounds) {
  const RECTL whole{0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
  CLIPOBJ* co = local_NewClip(DC_TRIVIAL, FC_RECT, TC_RECTANGLES, bounds != nullptr ? *bounds : whole, {});
  gdi_Log("plat_BuildTrivialClip() = %s", gdi_DescribeClip(co).c_str());
  return co;
}

PLATAPI CLIPOBJ* plat_BuildRectClip(const RECTL* rect) {
  if (rect == nullptr) return nullptr;
  // Swapped sides are put in order here, so readers of rclBounds can rely on left <= right and top
  // <= bottom for a rectangle clip.
  const RECTL ordered{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                      std::max(rect->left, rect->right), std::max(rect->top, rect->bottom)};
  CLIPOBJ* co = local_NewClip(DC_RECT, FC_RECT, TC_RECTANGLES, ordered, {});
  gdi_Log("plat_BuildRectClip() = %s", gdi_DescribeClip(co).c_str());
  return co;
}

PLATAPI CLIPOBJ* plat_BuildRegionClip(PATHOBJ* region) {
  GdiPath* path = gdi_Lookup<GdiPath>(GDI_KIND_PATH, region);
  if (path == nullptr || path->records.empty()) return nullptr;
  // Fixed-point bounds, 16 units to a pixel. A region from x = -8 to 17 gives pixels -1 to 2: -8
  // >> 4 is -1, and (17 + 15) >> 4 is 2. The end is widened to 64 bits so that adding 15 cannot
  // overflow.
  const RECTFX fx = local_Bounds(path->records);
  // Whole pixels that cover the region: floor of the start, ceiling of the end.
  const RECTL bounds{fx.xLeft >> 4, fx.yTop >> 4, static_cast<LONG>((static_cast<int64_t>(fx.xRight) + 15) >> 4),
                     static_cast<LONG>((static_cast<int64_t>(fx.yBottom) + 15) >> 4)};
  // The records are copied into the clip, so the caller may free the region's path and keep the
  // clip.
  CLIPOBJ* co = local_NewClip(DC_COMPLEX, FC_COMPLEX, TC_PATHOBJ, bounds, path->records);
  gdi_Log("plat_BuildRegionClip(%s) = %s", gdi_DescribePath(region).c_str(), gdi_DescribeClip(co).c_str());
  return co;
}

PLATAPI VOID plat_FreeClip(CLIPOBJ* co) {
  GdiClip* clip = gdi_Lookup<GdiClip>(GDI_KIND_CLIP, co);
  if (clip == nullptr) return;
  gdi_Unregister(co);
  delete clip;
}

// Makes a new path on each successful call, which the caller must delete; freeing the clip does
// not free it. A complex clip returns its stored region, a rectangular clip its bounds in 28.4,
// and a trivial clip gives null because it has nothing to cut.
PLATAPI PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* co) {
  GdiClip* clip = gdi_Lookup<GdiClip>(GDI_KIND_CLIP, co);
  PATHOBJ* po = nullptr;
  if (clip != nullptr && co->iDComplexity == DC_COMPLEX && !clip->region.empty()) {
    po = gdi_NewPath(clip->region, 0);
  } else if (clip != nullptr && co->iDComplexity == DC_RECT) {
    po = gdi_NewPath(local_RectRecords(co->rclBounds), 0);
  }
  gdi_Log("CLIPOBJ_ppoGetPath(%s) = %s", gdi_DescribeClip(co).c_str(), gdi_DescribePath(po).c_str());
  return po;
}

// ---------------------------------------------------------------------------
// Colour translations.

PLATAPI XLATEOBJ* plat_BuildXlate(ULONG kind, const ULONG* table, ULONG count) {
  // A table kind needs entries; for the other kinds table and count play no part in the record.
  // The first test relies on PLAT_XLATE_TABLE being the highest kind.
  if (kind > PLAT_XLATE_TABLE || (kind == PLAT_XLATE_TABLE && (table == nullptr || count == 0))) return nullptr;
  auto* xlate = new GdiXlate();
  xlate->kind = kind;
  xlate->xo.iUniq = g_nextXlateUniq++;
  xlate->xo.iSrcType = PAL_BGR;
  xlate->xo.iDstType = PAL_BGR;
  // Of the kinds here this one alone returns the colour with no change; plain identity still
  // clears the top byte, so it is not marked trivial.
  if (kind == PLAT_XLATE_IDENTITY_ALPHA) xlate->xo.flXlate = XO_TRIVIAL;
  if (kind == PLAT_XLATE_TABLE) {
    xlate->table.assign(table, table + count);
    xlate->xo.flXlate = XO_TABLE;
    xlate->xo.iSrcType = PAL_INDEXED;
    xlate->xo.cEntries = count;
    // Points at the record's own copy of the table, so that vector must not be resized while the
    // record is in use.
    xlate->xo.pulXlate = xlate->table.data();
  }
  gdi_Register(GDI_KIND_XLATE, &xlate->xo, xlate);
  gdi_Log("plat_BuildXlate(kind=%u, entries=%u) = %s", kind, count, gdi_DescribeXlate(&xlate->xo).c_str());
  return &xlate->xo;
}

PLATAPI VOID plat_FreeXlate(XLATEOBJ* xo) {
  GdiXlate* xlate = gdi_Lookup<GdiXlate>(GDI_KIND_XLATE, xo);
  if (xlate == nullptr) return;
  gdi_Unregister(xo);
  delete xlate;
}

PLATAPI ULONG XLATEOBJ_iXlate(XLATEOBJ* xo, ULONG colour) {
  ULONG result = colour;
  const GdiXlate* xlate = gdi_Lookup<GdiXlate>(GDI_KIND_XLATE, xo);
  // A null or unregistered record starts as the identity that keeps all 32 bits, so the colour
  // comes back as it was.
  ULONG kind = xlate != nullptr ? xlate->kind : PLAT_XLATE_IDENTITY_ALPHA;
  // A record not made here is read by its public fields.
  if (xlate == nullptr && xo != nullptr && (xo->flXlate & XO_TABLE) && xo->pulXlate != nullptr) kind = PLAT_XLATE_TABLE;
  switch (kind) {
    case PLAT_XLATE_IDENTITY: result = colour & 0x00FFFFFFu; break;
    case PLAT_XLATE_SWAP_RB:
      // Exchanges the lowest and third bytes and drops the top one: 0x00112233 becomes 0x00332211.
      result = ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
      break;
    case PLAT_XLATE_IDENTITY_ALPHA: result = colour; break;
    // The table case. An index past the end gives 0 instead of reading beyond the entries.
    default: result = colour < xo->cEntries ? xo->pulXlate[colour] : 0; break;
  }
  // The line is made of the record's description, the colour and the result.
  const ULONG key[7] = {xo != nullptr ? 1u : 0u, xo != nullptr ? static_cast<ULONG>(xo->flXlate) : 0u,
                        xo != nullptr ? xo->iSrcType : 0u, xo != nullptr ? xo->iDstType : 0u,
                        xo != nullptr ? xo->cEntries : 0u, colour, result};
  // On a repeat the result is returned here, before the cost of building the text.
  if (gdi_LogRepeat(key, sizeof key)) return result;
  // One line per pixel of an image: made by hand, the record's description
  // kept while the record's fields stay the same.
  thread_local ULONG describedKey[5] = {2, 0, 0, 0, 0};
  // Thread-local like its key, so threads translating at the same time need no lock. The key
  // starts with 2, which no real key has (its first entry is 0 or 1), so the first call always
  // fills the description.
  thread_local std::string described;
  if (std::memcmp(describedKey, key, sizeof describedKey) != 0) {
    described = gdi_DescribeXlate(xo);
    std::memcpy(describedKey, key, sizeof describedKey);
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  auto hex8 = [](std::string& out, ULONG v) {
    for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kHex[(v >> shift) & 0xF]);
  };
  std::string line;
  // The fixed text and the two 8-digit numbers take 42 characters, so 48 leaves room without a
  // second allocation.
  line.reserve(described.size() + 48);
  line += "XLATEOBJ_iXlate(";
  line += described;
  line += ", 0x";
  hex8(line, colour);
  line += ") = 0x";
  hex8(line, result);
  gdi_LogRepeatedText(key, sizeof key, std::move(line));
  return result;
}

// ---------------------------------------------------------------------------
// Transforms.

GdiXform* gdi_NewXform(const XFORML& m) {
  auto* xform = new GdiXform();
  // The matrix is copied and then classed once; XFORMOBJ_iGetXform later reports the stored class.
  xform->m = m;
  const bool unit = m.eM11 == 1.0f && m.eM22 == 1.0f;
  const bool diagonal = m.eM12 == 0.0f && m.eM21 == 0.0f;
  const bool moved = m.eDx != 0.0f || m.eDy != 0.0f;
  // Tested from the most general down. Scale 2 with an offset is GX_SCALE, unit scale with offset
  // (5,0) is GX_OFFSET, and GX_IDENTITY is left when neither applies. The comparisons are exact,
  // so 1.0001 counts as a scale.
  xform->complexity = !diagonal ? GX_GENERAL : !unit ? GX_SCALE : moved ? GX_OFFSET : GX_IDENTITY;
  gdi_Register(GDI_KIND_XFORM, &xform->xo, xform);
  return xform;
}

void gdi_DeleteXform(GdiXform* xform) {
  if (xform == nullptr) return;
  gdi_Unregister(&xform->xo);
  delete xform;
}

PLATAPI XFORMOBJ* plat_BuildXform(const XFORML* matrix) {
  if (matrix == nullptr) return nullptr;
  GdiXform* xform = gdi_NewXform(*matrix);
  gdi_Log("plat_BuildXform() = %s", local_DescribeXform(&xform->xo).c_str());
  return &xform->xo;
}

PLATAPI VOID plat_FreeXform(XFORMOBJ* xo) { gdi_DeleteXform(gdi_Lookup<GdiXform>(GDI_KIND_XFORM, xo)); }

// Returns the complexity class, or DDI_ERROR for an unknown transform, in which case *out is not
// written. Passing a null out asks for the class alone.
PLATAPI ULONG XFORMOBJ_iGetXform(XFORMOBJ* xo, XFORML* out) {
  const GdiXform* xform = gdi_Lookup<GdiXform>(GDI_KIND_XFORM, xo);
  ULONG result = DDI_ERROR;
  if (xform != nullptr) {
    if (out != nullptr) *out = xform->m;
    result = xform->complexity;
  }
  gdi_Log("XFORMOBJ_iGetXform(%s) = %d", local_DescribeXform(xo).c_str(), static_cast<int>(result));
  return result;
}

// Converts count points in one of four modes, all or nothing: if one point cannot be represented,
// the result is FALSE and out keeps its old contents. A count of 0 succeeds.
PLATAPI BOOL XFORMOBJ_bApplyXform(XFORMOBJ* xo, ULONG mode, ULONG count, PVOID in, PVOID out) {
  const GdiXform* xform = gdi_Lookup<GdiXform>(GDI_KIND_XFORM, xo);
  BOOL ok = xform != nullptr && in != nullptr && out != nullptr && mode <= XF_INV_FXTOL;
  std::string points;
  if (ok) {
    const XFORML& m = xform->m;
    const double det = static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21;
    // The inverse modes divide by the determinant, so a matrix that flattens the plane can be used
    // forwards but not backwards.
    if ((mode == XF_INV_LTOL || mode == XF_INV_FXTOL) && det == 0.0) ok = FALSE;
    // Read every input before writing: in and out may be the same array.
    std::vector<POINTL> source(static_cast<const POINTL*>(in), static_cast<const POINTL*>(in) + (ok ? count : 0));
    std::vector<POINTL> result(source.size());
    for (size_t i = 0; ok && i < source.size(); ++i) {
      double x = source[i].x, y = source[i].y, rx, ry;
      // Fixed-point input is brought to whole units first, so the inverse below is the same for
      // both inverse modes.
      if (mode == XF_INV_FXTOL) {
        x /= 16.0;
        y /= 16.0;
      }
      if (mode == XF_LTOL || mode == XF_LTOFX) {
        // The point is a row vector times the matrix. With eM11 = 2 and eDx = 3, x = 5 gives 13,
        // or 208 in 28.4 when the mode is XF_LTOFX.
        rx = x * m.eM11 + y * m.eM21 + m.eDx;
        ry = x * m.eM12 + y * m.eM22 + m.eDy;
        if (mode == XF_LTOFX) {
          rx *= 16.0;
          ry *= 16.0;
        }
      } else {
        // The offset is removed before the inverse is applied, the reverse of the forward order.
        // With scale 2 on both axes and eDx = 3, 13 goes back to (10 * 2) / 4 = 5.
        const double ux = x - m.eDx, uy = y - m.eDy;
        rx = (ux * m.eM22 - uy * m.eM21) / det;
        ry = (uy * m.eM11 - ux * m.eM12) / det;
      }
      // A failure here ends the loop through its ok condition and also blocks the copy to out.
      ok = local_Round(rx, &result[i].x) && local_Round(ry, &result[i].y);
      // The log shows at most the first four points, to bound the line for large arrays.
      if (i < 4) {
        char text[96];
        snprintf(text, sizeof text, " (%d,%d)->(%d,%d)", source[i].x, source[i].y, result[i].x, result[i].y);
        points += text;
      }
    }
    if (ok) std::copy(result.begin(), result.end(), static_cast<POINTL*>(out));
  }
  gdi_Log("XFORMOBJ_bApplyXform(%s, mode=%u, count=%u) = %d%s", local_DescribeXform(xo).c_str(), mode, count, ok,
          points.c_str());
  return ok;
}

// ---------------------------------------------------------------------------
// Brushes.

PLATAPI BRUSHOBJ* plat_BuildSolidBrush(ULONG colour) {
  GdiBrush* brush = local_NewBrush();
  brush->bo.iSolidColor = colour;
  gdi_Log("plat_BuildSolidBrush(0x%08X) = %s", colour, gdi_DescribeBrush(&brush->bo).c_str());
  return &brush->bo;
}

// Builds an 8 × 8 one-bit pattern and a two-entry table, then a brush that owns both. The brush is
// made last, so a failure before it has only those two to release.
PLATAPI BRUSHOBJ* plat_BuildHatchBrush(ULONG hatch, ULONG fore, ULONG back, SURFOBJ* target) {
  if (hatch >= HS_DDI_MAX) return nullptr;
  SURFOBJ* pattern = plat_BuildBitmap(BMF_1BPP, 8, 8, PLAT_BITMAP_TOPDOWN, 0);
  // Indexed by the pattern bit: 0 picks back, 1 (on the hatch lines) picks fore.
  const ULONG colours[2] = {back, fore};
  XLATEOBJ* xlate = plat_BuildXlate(PLAT_XLATE_TABLE, colours, 2);
  if (pattern == nullptr || xlate == nullptr) {
    plat_FreeBitmap(pattern);
    plat_FreeXlate(xlate);
    return nullptr;
  }
  for (int row = 0; row < 8; ++row) plat_BitmapRow(pattern, row)[0] = local_HatchRow(hatch, row);
  GdiBrush* brush = local_NewBrush();
  // The DDI's mark for a brush that is not a solid colour, which tells the driver to ask for a
  // realization.
  brush->bo.iSolidColor = 0xFFFFFFFFu;
  brush->hatch = hatch;
  brush->target = target;
  brush->pattern = pattern;
  brush->xlate = xlate;
  brush->ownsPatternAndXlate = true;
  gdi_Log("plat_BuildHatchBrush(hatch=%u, fore=0x%08X, back=0x%08X) = %s", hatch, fore, back,
          gdi_DescribeBrush(&brush->bo).c_str());
  return &brush->bo;
}

// Borrows its surfaces and translation: the caller must keep them alive as long as the brush can
// be realized, and must free them itself.
PLATAPI BRUSHOBJ* plat_BuildPatternBrush(SURFOBJ* pattern, XLATEOBJ* xlate, SURFOBJ* mask, SURFOBJ* target) {
  if (pattern == nullptr) return nullptr;
  GdiBrush* brush = local_NewBrush();
  brush->bo.iSolidColor = 0xFFFFFFFFu;
  // One past the last hatch, so the driver sees that this pattern is not a standard hatch.
  brush->hatch = HS_DDI_MAX;
  brush->target = target;
  brush->pattern = pattern;
  brush->mask = mask;
  brush->xlate = xlate;
  gdi_Log("plat_BuildPatternBrush(pattern=%s, xlate=%s) = %s", gdi_DescribeSurface(pattern).c_str(),
          gdi_DescribeXlate(xlate).c_str(), gdi_DescribeBrush(&brush->bo).c_str());
  return &brush->bo;
}

// Counts calls into the driver, failed ones included; answers served from the kept record do not
// raise it.
PLATAPI ULONG plat_BrushRealizeCount(BRUSHOBJ* bo) {
  const GdiBrush* brush = gdi_Lookup<GdiBrush>(GDI_KIND_BRUSH, bo);
  return brush != nullptr ? brush->realizeCount : 0;
}

PLATAPI VOID plat_FreeBrush(BRUSHOBJ* bo) {
  GdiBrush* brush = gdi_Lookup<GdiBrush>(GDI_KIND_BRUSH, bo);
  if (brush == nullptr) return;
  gdi_Unregister(bo);
  // Set by the hatch builder alone. Freeing a pattern brush's surfaces here would destroy objects
  // its caller still owns.
  if (brush->ownsPatternAndXlate) {
    plat_FreeBitmap(brush->pattern);
    plat_FreeXlate(brush->xlate);
  }
  delete brush;
}

// Gives the driver a zeroed block owned by the brush and released with it. Zero bytes, an unknown
// brush or a failed allocation gives null.
PLATAPI PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* bo, ULONG bytes) {
  GdiBrush* brush = gdi_Lookup<GdiBrush>(GDI_KIND_BRUSH, bo);
  std::byte* block = nullptr;
  if (brush != nullptr && bytes != 0) {
    brush->realizations.emplace_back(new (std::nothrow) std::byte[bytes]());
    block = brush->realizations.back().get();
    // Takes the null entry out again, so that the size comparison in BRUSHOBJ_pvGetRbrush counts
    // real blocks only.
    if (block == nullptr) brush->realizations.pop_back();
  }
  gdi_Log("BRUSHOBJ_pvAllocRbrush(%s, %u) = %s", gdi_DescribeBrush(bo).c_str(), bytes, gdi_Pointer(block));
  return block;
}

// Returns the kept record if there is one, otherwise calls the driver to make it. A brush with no
// pattern never reaches the driver. After a failed realization nothing is kept, so the next
// request tries again.
PLATAPI PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* bo) {
  GdiBrush* brush = gdi_Lookup<GdiBrush>(GDI_KIND_BRUSH, bo);
  if (brush == nullptr || bo->pvRbrush != nullptr || brush->pattern == nullptr) {
    gdi_Log("BRUSHOBJ_pvGetRbrush(%s) = %s%s", gdi_DescribeBrush(bo).c_str(),
            gdi_Pointer(bo != nullptr && brush != nullptr ? bo->pvRbrush : nullptr),
            bo != nullptr && brush != nullptr && bo->pvRbrush != nullptr ? " kept" : "");
    return brush != nullptr ? bo->pvRbrush : nullptr;
  }
  // The table holds every entry point under one pointer type.
  auto realize = reinterpret_cast<PFN_DrvRealizeBrush>(
      reinterpret_cast<void (*)(void)>(plat_EngDriverFunction(INDEX_DrvRealizeBrush)));
  BOOL realized = FALSE;
  if (realize != nullptr) {
    // Compared afterwards to see whether this call allocated anything. Without it, a block left by
    // an earlier failed attempt could be taken for the new record.
    const size_t before = brush->realizations.size();
    ++brush->realizeCount;
    realized = realize(bo, brush->target, brush->pattern, brush->mask, brush->xlate, brush->hatch);
    // The record is the last block the driver allocated for this call.
    if (realized && brush->realizations.size() > before) bo->pvRbrush = brush->realizations.back().get();
  }
  gdi_Log("BRUSHOBJ_pvGetRbrush(%s) = %s realized=%d%s", gdi_DescribeBrush(bo).c_str(), gdi_Pointer(bo->pvRbrush),
          realized, realize == nullptr ? " no-driver" : "");
  return bo->pvRbrush;
}

// ---------------------------------------------------------------------------
// Line attributes.

PLATAPI LINEATTRS* plat_BuildLineAttrs(FLONG flags, ULONG join, ULONG endCap, FLOAT_LONG width, FLOATL miterLimit,
                                       const FLOAT_LONG* style, ULONG styleCount, FLOAT_LONG styleState) {
  // A null style is accepted only with a count of 0, which describes a solid line.
  if (style == nullptr && styleCount != 0) return nullptr;
  auto* attrs = new GdiLineAttrs();
  if (style != nullptr) attrs->style.assign(style, style + styleCount);
  attrs->la.fl = flags;
  attrs->la.iJoin = join;
  attrs->la.iEndCap = endCap;
  attrs->la.elWidth = width;
  attrs->la.eMiterLimit = miterLimit;
  attrs->la.cstyle = static_cast<ULONG>(attrs->style.size());
  // Points into the record's own copy, so the caller's array may go after the call. An empty style
  // gives null, not a pointer to no entries.
  attrs->la.pstyle = attrs->style.empty() ? nullptr : attrs->style.data();
  attrs->la.elStyleState = styleState;
  gdi_Register(GDI_KIND_LINEATTRS, &attrs->la, attrs);
  gdi_Log("plat_BuildLineAttrs(fl=0x%X, join=%u, cap=%u, styles=%u) = %s", flags, join, endCap, styleCount,
          gdi_Pointer(&attrs->la));
  return &attrs->la;
}

PLATAPI VOID plat_FreeLineAttrs(LINEATTRS* la) {
  GdiLineAttrs* attrs = gdi_Lookup<GdiLineAttrs>(GDI_KIND_LINEATTRS, la);
  if (attrs == nullptr) return;
  gdi_Unregister(la);
  delete attrs;
}
