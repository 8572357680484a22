// Paths and the device clip: the three path entry points end in one
// dispatcher that sends the clip, the pen and brush attributes, and then the
// path as an ellipse, a rectangle or a general path. The clip last sent is
// kept in the device context so that an unchanged clip is not sent again.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "doc-sides.h"
#include "drw.h"
#include "imq.h"
#include "pws.h"

namespace {

constexpr DWORD kMaxLinePoints = 65535;
constexpr DWORD kMaxCurves = 21845;
constexpr DWORD kMaxDashes = 255;
constexpr BYTE kLineSolid = 1;
constexpr BYTE kDrawFill = 2;

bool local_Inside(const RECTL& inner, const RECTL& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool local_Same(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECTL local_Ordered(const RECTL& r) {
  return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
               std::max(r.top, r.bottom)};
}

// One record of a path, its points copied.
struct PathRecord {
  DWORD flags;
  std::vector<POINTFIX> points;
};

bool local_ReadPath(PATHOBJ* path, std::vector<PathRecord>* out) {
  out->clear();
  if (!path) return false;
  PATHOBJ_vEnumStart(path);
  PATHDATA data{};
  BOOL more = FALSE;
  do {
    data = PATHDATA{};
    more = PATHOBJ_bEnum(path, &data);
    if (data.count == 0) continue;
    if (!data.pptfx) return false;
    out->push_back(PathRecord{data.flags, std::vector<POINTFIX>(data.pptfx, data.pptfx + data.count)});
  } while (more);
  return true;
}

// 0, -1 bad input, -2 no memory.
int local_Serialize(PATHOBJ* path, SerializedPath* out) {
  *out = SerializedPath{};
  std::vector<PathRecord> records;
  if (!local_ReadPath(path, &records)) return -1;
  std::vector<SubPathSource> sources;
  sources.reserve(records.size());
  for (const PathRecord& r : records)
    sources.push_back(SubPathSource{r.flags, r.points.data(), static_cast<DWORD>(r.points.size())});
  return spath_Build(sources, out);
}

bool local_ReadSerialized(const SerializedPath* path, DWORD count, std::vector<PathRecord>* out) {
  out->clear();
  if (!path) return false;
  for (DWORD i = 0; i < count; ++i) {
    SerializedSubPath sub{};
    if (spath_GetSubPath(path, i, &sub) != 0) return false;
    PathRecord r{sub.flags, std::vector<POINTFIX>(sub.pointCount)};
    for (DWORD k = 0; k < sub.pointCount; ++k)
      if (spath_GetPoint(&sub, k, &r.points[k]) != 0) return false;
    out->push_back(std::move(r));
  }
  return true;
}

bool local_SendRecord(PdlWriterState* writer, const PathRecord& r, BOOL* sent) {
  DWORD first = 0;
  const DWORD n = static_cast<DWORD>(r.points.size());
  if ((r.flags & PD_BEGINSUBPATH) && n > 0) {
    if (pws_MovePoint(writer, r.points[0].x, r.points[0].y) != 0) return false;
    first = 1;
  }
  DWORD rest = n - first;
  const POINTFIX* at = r.points.data() + first;
  if (r.flags & PD_BEZIERS) {
    if (rest % 3 != 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    for (DWORD curves = rest / 3; curves > 0;) {
      const DWORD piece = std::min(curves, kMaxCurves);
      if (pws_AddBezierPath(writer, piece, at) != 0) return false;
      *sent = TRUE;
      at += 3 * piece;
      curves -= piece;
    }
  } else {
    while (rest > 0) {
      const DWORD piece = std::min(rest, kMaxLinePoints);
      if (pws_AddLinePath(writer, piece, at) != 0) return false;
      *sent = TRUE;
      at += piece;
      rest -= piece;
    }
  }
  if ((r.flags & PD_ENDSUBPATH) && (r.flags & PD_CLOSEFIGURE)) return pws_ClosePath(writer) == 0;
  return true;
}

// ------------------------------------------------------------ clip cache

SerializedPath local_CacheView(const ClipPathCache& cache) {
  return SerializedPath{static_cast<BYTE*>(cache.path), cache.size, cache.count};
}

void local_FreeCache(PdevContext* context) {
  ClipPathCache& cache = context->clipCache;
  if (cache.path) HeapFree(context->heap, 0, cache.path);
  cache.path = nullptr;
  cache.size = 0;
  cache.count = 0;
}

bool local_ResetIfSet(PdevContext* context) {
  if (context->clipCache.kind == DRW_CLIP_NONE) return true;
  if (pws_InitClip(context->writer) != 0) return false;
  context->clipCache.kind = DRW_CLIP_NONE;
  return true;
}

// Sends a path (from the object, or serialised) and clips to it.
bool local_SendClipPath(PdevContext* context, PATHOBJ* object, const SerializedPath* path) {
  BOOL sent = FALSE;
  if (drw_SendPath(context->writer, object, path, path ? path->count : 0, &sent) != 1) return false;
  if (pws_SetDrawMode(context->writer, kDrawFill) != 0) return false;
  if (pws_ClipPath(context->writer) != 0) return false;
  context->clipCache.kind = DRW_CLIP_PATH;
  return true;
}

int local_RegionClip(PdevContext* context, CLIPOBJ* clip, const SavedClip* saved) {
  SerializedPath fresh{};
  const SerializedPath* path = nullptr;
  if (saved) {
    path = &saved->path;
  } else {
    PATHOBJ* area = CLIPOBJ_ppoGetPath(clip);
    if (!area) return 0;
    const int built = local_Serialize(area, &fresh);
    if (built == -2) {
      // No room for a copy: the path goes out from the clip object, uncached.
      local_FreeCache(context);
      const bool sent = local_ResetIfSet(context) && local_SendClipPath(context, area, nullptr);
      EngDeletePath(area);
      return sent ? 1 : 0;
    }
    EngDeletePath(area);
    if (built != 0) return 0;
    path = &fresh;
  }
  ClipPathCache& cache = context->clipCache;
  int result = 1;
  const bool same = cache.kind == DRW_CLIP_PATH && cache.path && path->data && cache.size == path->size &&
                    cache.count == path->count && std::memcmp(cache.path, path->data, path->size) == 0;
  if (!same) {
    local_FreeCache(context);
    void* copy = path->size ? HeapAlloc(context->heap, 0, path->size) : nullptr;
    if (!local_ResetIfSet(context)) {
      if (copy) HeapFree(context->heap, 0, copy);
      result = 0;
    } else if (copy) {
      std::memcpy(copy, path->data, path->size);
      cache.path = copy;
      cache.size = path->size;
      cache.count = path->count;
      const SerializedPath view = local_CacheView(cache);
      result = local_SendClipPath(context, nullptr, &view) ? 1 : 0;
    } else {
      // Without room for the cache the path goes out uncached.
      result = local_SendClipPath(context, nullptr, path) ? 1 : 0;
    }
  }
  spath_Free(&fresh);
  return result;
}

// ------------------------------------------------------------- the path

// The path's single four-point closed line record, when it is a rectangle.
bool local_RectanglePoints(PATHOBJ* path, POINTFIX p[4]) {
  std::vector<PathRecord> records;
  if (!local_ReadPath(path, &records) || records.size() != 1) return false;
  const PathRecord& r = records[0];
  if ((r.flags & PD_BEZIERS) || !(r.flags & PD_CLOSEFIGURE) || r.points.size() != 4) return false;
  std::copy(r.points.begin(), r.points.end(), p);
  return p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
}

bool local_Styled(const LINEATTRS* line) { return (line->fl & LA_ALTERNATE) || (line->cstyle != 0 && line->pstyle); }

// Whether a line may be drawn as an ellipse or rectangle primitive.
bool local_LinePasses(const LINEATTRS* line, XFORMOBJ* xform, int shape) {
  if (!line || local_Styled(line)) return false;
  if (!(line->fl & LA_GEOMETRIC)) return true;
  if (shape == DRW_PATH_ELLIPSE) return false;
  return XFORMOBJ_iGetXform(xform, nullptr) == GX_IDENTITY;
}

int local_Classify(PATHOBJ* path, const LINEATTRS* line, XFORMOBJ* xform, DWORD kind) {
  const bool stroked = kind != DRW_DRAW_FILL;
  if (path->fl & PO_ELLIPSE) {
    if (!stroked || local_LinePasses(line, xform, DRW_PATH_ELLIPSE)) return DRW_PATH_ELLIPSE;
  }
  POINTFIX p[4];
  if (local_RectanglePoints(path, p) && (!stroked || local_LinePasses(line, xform, DRW_PATH_RECTANGLE)))
    return DRW_PATH_RECTANGLE;
  return DRW_PATH_GENERAL;
}

BYTE local_Join(ULONG join) { return join == JOIN_ROUND ? 2 : join == JOIN_BEVEL ? 3 : 1; }
BYTE local_Cap(ULONG cap) { return cap == ENDCAP_ROUND ? 2 : cap == ENDCAP_SQUARE ? 3 : 1; }

// The dash array: solid without one; more than 255 dashes cannot be sent.
bool local_SendDashes(PdlWriterState* writer, const LINEATTRS* line, std::vector<float> dashes, float offset) {
  if (dashes.empty()) return pws_SetLineType(writer, kLineSolid, 0.0f, 0, nullptr) == 0;
  if (dashes.size() > kMaxDashes) return false;
  if (line->fl & LA_STARTGAP) {
    const float last = dashes.back();
    std::rotate(dashes.rbegin(), dashes.rbegin() + 1, dashes.rend());
    offset += last;
  }
  return pws_SetLineType(writer, PWS_LINE_TYPE_DASH, offset, static_cast<DWORD>(dashes.size()), dashes.data()) == 0;
}

bool local_SendLine(PdevContext* context, const LINEATTRS* line) {
  PdlWriterState* writer = context->writer;
  std::vector<float> dashes;
  if (line->fl & LA_GEOMETRIC) {
    if (pws_SetLineJoin(writer, local_Join(line->iJoin)) != 0) return false;
    if (pws_SetLineCap(writer, local_Cap(line->iEndCap)) != 0) return false;
    if (pws_SetMiterLimit(writer, std::max(line->eMiterLimit, 1.0f)) != 0) return false;
    if (pws_SetLineWidth(writer, line->elWidth.e) != 0) return false;
    if (line->pstyle)
      for (ULONG i = 0; i < line->cstyle; ++i) dashes.push_back(line->pstyle[i].e);
    return local_SendDashes(writer, line, std::move(dashes), line->elStyleState.e);
  }
  if (pws_SetLineWidth(writer, static_cast<float>(line->elWidth.l)) != 0) return false;
  const float offset = static_cast<float>(line->elStyleState.l);
  if (line->fl & LA_ALTERNATE) return local_SendDashes(writer, line, {1.0f, 1.0f}, offset);
  const LONG unit = pdev_GetDmShort(context, DMO_Y_RESOLUTION) / 25;
  if (line->pstyle)
    for (ULONG i = 0; i < line->cstyle; ++i) dashes.push_back(static_cast<float>(line->pstyle[i].l * unit));
  return local_SendDashes(writer, line, std::move(dashes), offset);
}

bool local_SendAttributes(PdevContext* context, const LINEATTRS* line, BRUSHOBJ* stroke, BRUSHOBJ* fill,
                          POINTL* brushOrigin, MIX mix, FLONG options, DWORD kind) {
  const bool stroked = kind != DRW_DRAW_FILL;
  if (stroked && !local_SendLine(context, line)) return false;
  const ROP4 rop4 = drw_MixToRop4(mix);
  if (stroked && drw_SelectBrush(context, DRW_TARGET_PEN, brushOrigin, stroke, &rop4) != 1) return false;
  if (kind == DRW_DRAW_STROKE) return true;
  if (drw_SelectBrush(context, DRW_TARGET_FILL, brushOrigin, fill, &rop4) != 1) return false;
  if (options == FP_ALTERNATEMODE) return pws_SetFillMode(context->writer, 1) == 0;
  if (options == FP_WINDINGMODE) return pws_SetFillMode(context->writer, 2) == 0;
  return false;
}

bool local_DrawEllipse(PdlWriterState* writer, PATHOBJ* path, DWORD kind) {
  RECTFX b{};
  PATHOBJ_vGetBounds(path, &b);
  const float x0 = static_cast<float>(b.xLeft) / 16.0f, x1 = static_cast<float>(b.xRight) / 16.0f;
  const float y0 = static_cast<float>(b.yTop) / 16.0f, y1 = static_cast<float>(b.yBottom) / 16.0f;
  const float rx = (x1 - x0) / 2.0f, ry = (y1 - y0) / 2.0f;
  if (pws_SetDrawMode(writer, static_cast<BYTE>(kind)) != 0) return false;
  if (rx > 0.0f && ry > 0.0f) {
    const float arc[6] = {x0 + rx, y0 + ry, rx, ry, 0.0f, 360.0f};
    return pws_DrawEllipseArc(writer, arc) == 0;
  }
  return pws_DrawRectangleFix(writer, &b) == 0;
}

// A clip coordinate in 28.4; one beyond what 28.4 holds stays at its edge.
FIX local_Fix(LONG v) {
  return static_cast<FIX>(std::clamp<int64_t>(static_cast<int64_t>(v) * 16, INT32_MIN, INT32_MAX));
}

// 1 drawn, 0 declined.
int local_DrawRectangle(PdlWriterState* writer, PATHOBJ* path, const CLIPOBJ* cutBy, DWORD kind) {
  POINTFIX p[4];
  if (!local_RectanglePoints(path, p)) return 0;
  RECTFX r{std::min(p[3].x, p[1].x), std::min(p[1].y, p[3].y), std::max(p[3].x, p[1].x), std::max(p[1].y, p[3].y)};
  if (r.xLeft == r.xRight && r.yTop == r.yBottom && r.xRight < INT32_MAX && r.yBottom < INT32_MAX) {
    r.xRight += 1;
    r.yBottom += 1;
  }
  if (cutBy) {
    const RECTL& c = cutBy->rclBounds;
    r.xLeft = std::max<FIX>(r.xLeft, local_Fix(c.left));
    r.yTop = std::max<FIX>(r.yTop, local_Fix(c.top));
    r.xRight = std::min<FIX>(r.xRight, local_Fix(c.right));
    r.yBottom = std::min<FIX>(r.yBottom, local_Fix(c.bottom));
    // Nothing of the rectangle is left inside the clip.
    if (r.xLeft >= r.xRight || r.yTop >= r.yBottom) return 1;
  }
  if (pws_SetDrawMode(writer, static_cast<BYTE>(kind)) != 0) return 0;
  return pws_DrawRectangleFix(writer, &r) == 0 ? 1 : 0;
}

bool local_DrawGeneral(PdevContext* context, PATHOBJ* path, XFORMOBJ* xform, const LINEATTRS* line, DWORD kind) {
  PdlWriterState* writer = context->writer;
  BOOL sent = FALSE;
  if (drw_SendPath(writer, path, nullptr, 0, &sent) != 1) return false;
  const bool geometric = kind != DRW_DRAW_FILL && line && (line->fl & LA_GEOMETRIC);
  XFORML x{};
  const ULONG complexity = geometric ? XFORMOBJ_iGetXform(xform, &x) : GX_IDENTITY;
  if (!geometric || complexity == GX_IDENTITY) {
    if (pws_SetDrawMode(writer, static_cast<BYTE>(kind)) != 0) return false;
    return pws_DrawPath(writer) == 0;
  }
  if (complexity == DDI_ERROR) return false;
  float current[6] = {};
  pws_GetTransform(writer, current);
  float lineTransform[6] = {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy};
  if (complexity == GX_SCALE) {
    lineTransform[1] = lineTransform[2] = lineTransform[4] = lineTransform[5] = 0.0f;
  }
  float composed[6];
  drw_ComposeTransform(composed, lineTransform, current);
  doc_SetPageTransform(context, composed);
  const bool drawn = pws_SetDrawMode(writer, static_cast<BYTE>(kind)) == 0 && pws_DrawPath(writer) == 0;
  doc_SetPageTransform(context, current);
  return drawn;
}

}  // namespace

// drw_ComposeTransform: the affine transform first followed by second.
// result, first, second: six values m11, m12, m21, m22, dx, dy (result may not alias).
void drw_ComposeTransform(float result[6], const float first[6], const float second[6]) {
  const float* x = first;
  const float* c = second;
  result[0] = x[0] * c[0] + x[1] * c[2];
  result[1] = x[0] * c[1] + x[1] * c[3];
  result[2] = x[2] * c[0] + x[3] * c[2];
  result[3] = x[2] * c[1] + x[3] * c[3];
  result[4] = x[4] * c[0] + x[5] * c[2] + c[4];
  result[5] = x[4] * c[1] + x[5] * c[3] + c[5];
}

// drw_SendPath: the path as path commands: a new path, a move at each
// sub-path's start, lines and curves, closed figures closed.
// writer (null: 0), path or (path null) records with count, sent (null: not written). Returns 1 / 0;
// 0 with ERROR_INVALID_PARAMETER for a curve record that is not whole curves.
int drw_SendPath(PdlWriterState* writer, PATHOBJ* path, const SerializedPath* records, DWORD count, BOOL* sent) {
  BOOL any = FALSE;
  if (sent) *sent = FALSE;
  if (!writer) return 0;
  std::vector<PathRecord> list;
  const bool read = path ? local_ReadPath(path, &list) : local_ReadSerialized(records, count, &list);
  if (!read) return 0;
  if (pws_InitPath(writer) != 0) return 0;
  for (const PathRecord& r : list)
    if (!local_SendRecord(writer, r, &any)) return 0;
  if (sent) *sent = any;
  return 1;
}

// drw_ResetClipCache: forgets the cached clip of a context (kind 3, empty).
// context (null: nothing).
void drw_ResetClipCache(PdevContext* context) {
  if (!context) return;
  local_FreeCache(context);
  context->clipCache.kind = DRW_CLIP_UNKNOWN;
  context->clipCache.rect = RECTL{0, 0, 0, 0};
}

// drw_SetClip: makes the printer's clip that of a drawing, sending only what changed.
// context (null or no writer: 0), clip (null: none), bounds of the drawing in pixels (null: none),
// saved (a deferred image's clip, used instead of clip). Returns 1 / 0.
int drw_SetClip(PdevContext* context, CLIPOBJ* clip, const RECTL* bounds, const SavedClip* saved) {
  if (!context || !context->writer) return 0;
  ClipPathCache& cache = context->clipCache;
  if (cache.kind == DRW_CLIP_UNKNOWN) {
    if (pws_InitClip(context->writer) != 0) return 0;
    cache.kind = DRW_CLIP_NONE;
  }
  BYTE complexity = DC_TRIVIAL;
  RECTL rect{};
  if (saved) {
    complexity = saved->dComplexity;
    rect = saved->bounds;
  } else if (clip) {
    complexity = clip->iDComplexity;
    rect = clip->rclBounds;
  }
  if (complexity == DC_TRIVIAL) return local_ResetIfSet(context) ? 1 : 0;
  if (complexity == DC_RECT) {
    if (bounds && local_Inside(*bounds, rect)) return local_ResetIfSet(context) ? 1 : 0;
    if (cache.kind == DRW_CLIP_RECT && local_Same(cache.rect, rect)) return 1;
    // The printer intersects clips: only a clip inside the last one goes without a reset.
    if ((cache.kind == DRW_CLIP_RECT && !local_Inside(rect, cache.rect)) || cache.kind == DRW_CLIP_PATH) {
      if (pws_InitClip(context->writer) != 0) return 0;
      cache.kind = DRW_CLIP_NONE;
    }
    const RECTL ordered = local_Ordered(rect);
    if (pws_SetRectangleClip(context->writer, &ordered) != 0) return 0;
    cache.rect = rect;
    cache.kind = DRW_CLIP_RECT;
    return 1;
  }
  if (complexity == DC_COMPLEX) return local_RegionClip(context, clip, saved);
  return 0;
}

// drw_SetClipForBounds: drw_SetClip without a saved clip.
// context, clip, bounds as drw_SetClip. Returns 1 / 0.
int drw_SetClipForBounds(PdevContext* context, CLIPOBJ* clip, const RECTL* bounds) {
  return drw_SetClip(context, clip, bounds, nullptr);
}

// drw_CopyPathForQueue: a serialised copy of a path.
// path, out (null: -1), size and count (null: not written). Returns 0, -1, -2 no memory.
int drw_CopyPathForQueue(PATHOBJ* path, SerializedPath* out, DWORD* size, DWORD* count) {
  if (!path || !out) return -1;
  const int result = local_Serialize(path, out);
  if (size) *size = result == 0 ? out->size : 0;
  if (count) *count = result == 0 ? out->count : 0;
  return result;
}

// drw_SaveClip: the clip of a deferred image. No clip object is kept as a trivial clip.
// out (null: -1), clip (null: trivial), destination (null: -1). Returns 0, -1, -2 no memory.
int drw_SaveClip(SavedClip* out, CLIPOBJ* clip, const RECTL* destination) {
  if (!out || !destination) return -1;
  if (!clip) {
    *out = SavedClip{};
    out->destination = *destination;
    out->dComplexity = DC_TRIVIAL;
    return 0;
  }
  if (clip_SaveClipObject(clip, destination, out) != 0) return -1;
  if (clip->iDComplexity != DC_COMPLEX) return 0;
  PATHOBJ* area = CLIPOBJ_ppoGetPath(clip);
  if (!area) return -1;
  const int result = local_Serialize(area, &out->path);
  EngDeletePath(area);
  return result;
}

// drw_PathDispatch: draws a path: clip, attributes, then the ellipse, rectangle or general path.
// Arguments of the entry points, kind DRW_DRAW_*. Returns 1 drawn, 0 declined, -1 error.
LONG drw_PathDispatch(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                      LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options, DWORD kind) {
  PdevContext* context = pdev_FromSurface(surface);
  if (!pdev_IsValid(context) || !path) return -1;
  if (context->entryFlags & PDEV_DOC_FAILED) return -1;
  if (imq_Flush(context, 0) != 0) return -1;
  if (doc_EnsurePageBody(context) != 0) return -1;
  const int shape = local_Classify(path, line, xform, kind);
  RECTFX b{};
  PATHOBJ_vGetBounds(path, &b);
  // Whole pixels around the bounds, the far edges rounded up in 64 bits: a
  // path may reach the edge of 28.4.
  const RECTL bounds{b.xLeft >> 4, b.yTop >> 4, static_cast<LONG>((int64_t{b.xRight} + 16) >> 4),
                     static_cast<LONG>((int64_t{b.yBottom} + 16) >> 4)};
  const CLIPOBJ* cutBy = nullptr;
  if (!doc_IsUnclippedOverlay(context)) {
    CLIPOBJ* use = clip;
    if (kind == DRW_DRAW_FILL && shape == DRW_PATH_RECTANGLE && clip && clip->iDComplexity == DC_RECT &&
        !local_Inside(bounds, clip->rclBounds)) {
      use = nullptr;
      cutBy = clip;
    }
    if (drw_SetClip(context, use, &bounds, nullptr) != 1) return 0;
  }
  LINEATTRS rounded{};
  const LINEATTRS* attrs = line;
  if (shape == DRW_PATH_RECTANGLE && kind != DRW_DRAW_FILL && line) {
    POINTFIX p[4];
    if (local_RectanglePoints(path, p) && p[1].x == p[3].x && p[1].y == p[3].y) {
      rounded = *line;
      rounded.iJoin = JOIN_ROUND;
      attrs = &rounded;
    }
  }
  if (!local_SendAttributes(context, attrs, stroke, fill, brushOrigin, mix, options, kind)) return 0;
  switch (shape) {
    case DRW_PATH_ELLIPSE:
      return local_DrawEllipse(context->writer, path, kind) ? 1 : 0;
    case DRW_PATH_RECTANGLE:
      return local_DrawRectangle(context->writer, path, cutBy, kind);
    default:
      return local_DrawGeneral(context, path, xform, attrs, kind) ? 1 : 0;
  }
}

// ddi_StrokePath: body of DrvStrokePath. surface, path, line and (for a geometric line) xform
// required (else FALSE, ERROR_INVALID_PARAMETER). Returns TRUE, FALSE (declined) or DDI_ERROR.
BOOL ddi_StrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                    POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
  if (!surface || !path || !line || ((line->fl & LA_GEOMETRIC) && !xform)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return static_cast<BOOL>(
      drw_PathDispatch(surface, path, clip, xform, brush, line, nullptr, brushOrigin, mix, 0, DRW_DRAW_STROKE));
}

// ddi_FillPath: body of DrvFillPath. surface and path required (else FALSE,
// ERROR_INVALID_PARAMETER). Returns TRUE, FALSE (declined) or DDI_ERROR.
BOOL ddi_FillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                  FLONG options) {
  if (!surface || !path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return static_cast<BOOL>(drw_PathDispatch(surface, path, clip, nullptr, nullptr, nullptr, brush, brushOrigin, mix,
                                            options, DRW_DRAW_FILL));
}

// ddi_StrokeAndFillPath: body of DrvStrokeAndFillPath. The checks of
// ddi_StrokePath. Returns TRUE, FALSE (declined) or DDI_ERROR.
BOOL ddi_StrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                           LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options) {
  if (!surface || !path || !line || ((line->fl & LA_GEOMETRIC) && !xform)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return static_cast<BOOL>(
      drw_PathDispatch(surface, path, clip, xform, stroke, line, fill, brushOrigin, mix, options, DRW_DRAW_BOTH));
}
