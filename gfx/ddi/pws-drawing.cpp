// The graphics-state filter's clip, path, drawing, job and page operations:
// never cached; the integer form when every value fits, else the float form.
#include "hba.h"
#include "pcw.h"
#include "pws.h"

namespace {

int local_Result(int written) { return written == 0 ? 0 : -1; }

float local_FixToFloat(FIX v) { return static_cast<float>(v) * 0.0625f; }

// Points handed to a writer: a small array on the stack, a block for
// longer paths. Empty when the block cannot be had.
class PointBlock {
 public:
  explicit PointBlock(size_t count) : count_(count) {
    if (count <= kInline) {
      points_ = inline_;
    } else {
      block_ = static_cast<POINTL*>(GlobalAlloc(GPTR, count * sizeof(POINTL)));
      points_ = block_;
    }
  }
  ~PointBlock() {
    if (block_) GlobalFree(block_);
  }
  PointBlock(const PointBlock&) = delete;
  PointBlock& operator=(const PointBlock&) = delete;
  POINTL* data() { return points_; }
  size_t size() const { return count_; }

 private:
  static constexpr size_t kInline = 64;
  POINTL inline_[kInline] = {};
  POINTL* block_ = nullptr;
  POINTL* points_ = nullptr;
  size_t count_;
};

// The largest point or segment count a path command carries (a u16).
constexpr DWORD kMaxPathPoints = 65535;

}  // namespace

// pws_InitClip: AR. state (null: -1). Returns 0 / -1.
int pws_InitClip(PdlWriterState* state) { return state ? local_Result(pcw_InitClip(state->output)) : -1; }

// pws_ClipPath: AC; the path ends. state (null: -1). Returns 0 / -1.
int pws_ClipPath(PdlWriterState* state) {
  if (!state) return -1;
  state->lastPointValid = 0;
  return local_Result(pcw_ClipPath(state->output));
}

// pws_SetRectangleClip: AB when all four values fit 16 bits, else Ab.
// state (null: -1), rectangle in pixels (null: -1). Returns 0 / -1.
int pws_SetRectangleClip(PdlWriterState* state, const RECTL* r) {
  if (!state || !r) return -1;
  if (pws_Fits16(r->left) && pws_Fits16(r->top) && pws_Fits16(r->right) && pws_Fits16(r->bottom))
    return local_Result(pcw_SetRectangleClip(state->output, r->left, r->top, r->right, r->bottom));
  return local_Result(pcw_SetRectangleClipF(state->output, static_cast<float>(r->left), static_cast<float>(r->top),
                                            static_cast<float>(r->right), static_cast<float>(r->bottom)));
}

// pws_InitPath: BA; a new path has no last point. state (null: -1). Returns 0 / -1.
int pws_InitPath(PdlWriterState* state) {
  if (!state) return -1;
  state->lastPointValid = 0;
  return local_Result(pcw_InitPath(state->output));
}

// pws_MovePoint: BB with the point in pixels when both coordinates are whole
// and fit (the point becomes the last point), else Bb.
// state (null: -1), point in 28.4. Returns 0 / -1.
int pws_MovePoint(PdlWriterState* state, FIX x, FIX y) {
  if (!state) return -1;
  state->lastPointValid = 0;
  if (!pws_FixFits(x) || !pws_FixFits(y))
    return local_Result(pcw_MovePointF(state->output, local_FixToFloat(x), local_FixToFloat(y)));
  if (pcw_MovePoint(state->output, x >> 4, y >> 4) != 0) return -1;
  state->lastPointValid = 1;
  state->lastX = x >> 4;
  state->lastY = y >> 4;
  return 0;
}

// pws_AddLinePath: BP with the points in pixels when every one is whole and
// fits (the last becomes the last point), else Bp with all of them.
// state (null: -1), count (above 65,535: -1), points in 28.4 (null: -1 unless
// the count is 0). Returns 0 / -1; -1 without writing when no block can be had.
int pws_AddLinePath(PdlWriterState* state, DWORD count, const POINTFIX* points) {
  if (!state || count > kMaxPathPoints || (count && !points)) return -1;
  state->lastPointValid = 0;
  bool fits = true;
  for (DWORD i = 0; fits && i < count; ++i) fits = pws_FixFits(points[i].x) && pws_FixFits(points[i].y);
  PointBlock block(count);
  if (count && !block.data()) return -1;
  POINTL* out = block.data();
  if (!fits) {
    // The float writer divides the 28.4 values itself.
    for (DWORD i = 0; i < count; ++i) out[i] = POINTL{points[i].x, points[i].y};
    return local_Result(pcw_AddLinePathF(state->output, count, out));
  }
  for (DWORD i = 0; i < count; ++i) out[i] = POINTL{points[i].x >> 4, points[i].y >> 4};
  if (pcw_AddLinePath(state->output, count, out) != 0) return -1;
  if (count) {
    state->lastPointValid = 1;
    state->lastX = out[count - 1].x;
    state->lastY = out[count - 1].y;
  }
  return 0;
}

// pws_AddBezierPath: Bu. state (null: -1), segment count (above 65,535: -1),
// 3 * count points in 28.4 (null: -1 unless the count is 0). Returns 0 / -1.
int pws_AddBezierPath(PdlWriterState* state, DWORD count, const POINTFIX* points) {
  if (!state || count > kMaxPathPoints || (count && !points)) return -1;
  state->lastPointValid = 0;
  const DWORD n = count * 3;
  PointBlock block(n);
  if (n && !block.data()) return -1;
  POINTL* out = block.data();
  for (DWORD i = 0; i < n; ++i) out[i] = POINTL{points[i].x, points[i].y};
  return local_Result(pcw_AddBezierPath(state->output, count, out));
}

// pws_ClosePath: BC. state (null: -1). Returns 0 / -1.
int pws_ClosePath(PdlWriterState* state) { return state ? local_Result(pcw_ClosePath(state->output)) : -1; }

// pws_DrawPath: BD; the path ends. state (null: -1). Returns 0 / -1.
int pws_DrawPath(PdlWriterState* state) {
  if (!state) return -1;
  state->lastPointValid = 0;
  return local_Result(pcw_DrawPath(state->output));
}

// pws_DrawEllipseArc: Cc. state (null: -1), six floats (null: -1). Returns 0 / -1.
int pws_DrawEllipseArc(PdlWriterState* state, const float v[6]) {
  if (!state || !v) return -1;
  return local_Result(pcw_DrawEllipseArc(state->output, v));
}

// pws_DrawRectangleFix: CG in pixels when all four values are whole and fit,
// else Cg. state (null: -1), rectangle in 28.4 (null: -1). Returns 0 / -1.
int pws_DrawRectangleFix(PdlWriterState* state, const RECTFX* r) {
  if (!state || !r) return -1;
  if (pws_FixFits(r->xLeft) && pws_FixFits(r->yTop) && pws_FixFits(r->xRight) && pws_FixFits(r->yBottom))
    return local_Result(pcw_DrawRectangle(state->output, r->xLeft >> 4, r->yTop >> 4, r->xRight >> 4, r->yBottom >> 4));
  return local_Result(pcw_DrawRectangleF(state->output, local_FixToFloat(r->xLeft), local_FixToFloat(r->yTop),
                                         local_FixToFloat(r->xRight), local_FixToFloat(r->yBottom)));
}

// pws_DrawRectangle: CG when all four values fit 16 bits, else Cg.
// state (null: -1), rectangle in pixels (null: -1). Returns 0 / -1.
int pws_DrawRectangle(PdlWriterState* state, const RECTL* r) {
  if (!state || !r) return -1;
  if (pws_Fits16(r->left) && pws_Fits16(r->top) && pws_Fits16(r->right) && pws_Fits16(r->bottom))
    return local_Result(pcw_DrawRectangle(state->output, r->left, r->top, r->right, r->bottom));
  return local_Result(pcw_DrawRectangleF(state->output, static_cast<float>(r->left), static_cast<float>(r->top),
                                         static_cast<float>(r->right), static_cast<float>(r->bottom)));
}

// pws_DrawImage: Cq, then the pattern part when the image has a source and
// the writer left it to the caller. state (null: -1), image (null: -1).
// Returns 0 / -1.
int pws_DrawImage(PdlWriterState* state, const ImageDescriptor* image) {
  if (!state || !image) return -1;
  if (pcw_DrawImage(state->output, image) != 0) return -1;
  if (image->sourceKind == 2 && image->formatByte != 1)
    return local_Result(pcw_WritePatternPart(state->output, image));
  return 0;
}

// pws_DrawImageMask: Cp. state (null: -1), mask (null: -1). Returns 0 / -1.
int pws_DrawImageMask(PdlWriterState* state, const ImageMaskDescriptor* mask) {
  if (!state || !mask) return -1;
  return local_Result(pcw_DrawImageMask(state->output, mask));
}

// pws_WriteImageRows: the rows after an image command.
// state (null: -1), rows (null: -1 unless count is 0), count. Returns 0 / -1.
int pws_WriteImageRows(PdlWriterState* state, const BYTE* rows, DWORD count) {
  if (!state || (count && !rows)) return -1;
  return local_Result(pcw_WriteImageRows(state->output, rows, count));
}

// pws_DrawDataFont: DE at a float position with the value 0.
// state (null: -1), position, font-data block (null: -1). Returns 0 / -1.
int pws_DrawDataFont(PdlWriterState* state, float x, float y, const BYTE* block) {
  if (!state || !block) return -1;
  return local_Result(pcw_DrawDataFontF(state->output, x, y, block));
}

// pws_StartJob: EA with the mode byte (a << 6) + (b << 4) + c and d, e.
// state (null: -1), a, b, c, d, e. Returns 0 / -1.
int pws_StartJob(PdlWriterState* state, BYTE a, BYTE b, BYTE c, WORD d, WORD e) {
  if (!state) return -1;
  const BYTE mode = static_cast<BYTE>((a << 6) + (b << 4) + c);
  return local_Result(pcw_StartJob(state->output, mode, d, e));
}

// pws_EndJob: EB. state (null: -1). Returns 0 / -1.
int pws_EndJob(PdlWriterState* state) { return state ? local_Result(pcw_EndJob(state->output)) : -1; }

// pws_StartPage: Ec with the page records of the back-end session (the
// caller filled them from these page facts). state (null: -1), colour code,
// tray code, paper code, size block (all unused here). Returns 0 / -1.
int pws_StartPage(PdlWriterState* state, DWORD /*colourCode*/, DWORD /*trayCode*/, DWORD /*paperCode*/,
                  const void* /*size*/) {
  return state ? local_Result(pcw_StartPage(state->output)) : -1;
}

// pws_EndPage: ED. state (null: -1), value (unused). Returns 0 / -1.
int pws_EndPage(PdlWriterState* state, DWORD /*value*/) {
  return state ? local_Result(pcw_EndPage(state->output)) : -1;
}

// pws_ShowPage: FB. state (null: -1), value (unused). Returns 0 / -1.
int pws_ShowPage(PdlWriterState* state, DWORD /*value*/) {
  return state ? local_Result(pcw_ShowPage(state->output)) : -1;
}

// pws_SendJobHeaderOrTrailer: the job header (kind non-zero) or trailer.
// state (null: -1), kind, counted buffer (null: -1), its size. Returns 0 / -1.
int pws_SendJobHeaderOrTrailer(PdlWriterState* state, DWORD kind, const BYTE* buffer, DWORD size) {
  if (!state || !buffer) return -1;
  return local_Result(pcw_SendJobHeaderOrTrailer(state->output, buffer, size, kind != 0 ? TRUE : FALSE));
}
