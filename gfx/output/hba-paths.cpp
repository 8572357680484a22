// Adapters of paths and shapes: integer and fixed-point forms become the
// floats the back end takes, in blocks of the session freed after the call.
#include "hba-local.h"

namespace {

// count floats in a block of the session; null when it cannot be had.
float* local_Floats(OutputStream* stream, size_t count) {
  return static_cast<float*>(CD_MALLOC(stream, &stream->liveAllocations, sizeof(float) * count));
}

void local_FreeFloats(OutputStream* stream, float* block) { CD_FREE(stream, &stream->liveAllocations, block); }

using FloatArrayEntry = int32_t (*)(HB_HANDLE, const float*);

int local_Array(OutputStream* stream, const float* v, FloatArrayEntry HbFunctionTable::*slot) {
  HbaBound b;
  if (!v || !hba_GetBound(stream, &b)) return -1;
  return (b.table->*slot)(b.handle, v);
}

}  // namespace

// hba_InitPath: starts a new path.
// stream. Returns the back end's result or -1.
int hba_InitPath(OutputStream* stream) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_InitPath(b.handle) : -1;
}

// hba_ClosePath: closes the current figure.
// stream. Returns the back end's result or -1.
int hba_ClosePath(OutputStream* stream) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_ClosePath(b.handle) : -1;
}

// hba_DrawPath: paints the path.
// stream. Returns the back end's result or -1.
int hba_DrawPath(OutputStream* stream) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_DrawPath(b.handle) : -1;
}

// hba_MovePoint: moves the current point.
// stream, x, y. Returns the back end's result or -1.
int hba_MovePoint(OutputStream* stream, float x, float y) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_MovePoint(b.handle, x, y) : -1;
}

// hba_AddLinePath: lines from integer points, each value as its low 16 bits (signed).
// stream, count, xy (2 count values; null with a count: -1). Returns the back end's result or -1 (no block).
int hba_AddLinePath(OutputStream* stream, WORD count, const LONG* xy) {
  HbaBound b;
  if ((count > 0 && !xy) || !hba_GetBound(stream, &b)) return -1;
  if (count == 0) return b.table->pHB_AddLinePath(b.handle, 0, nullptr);
  float* points = local_Floats(stream, 2u * count);
  if (!points) return -1;
  for (size_t i = 0; i < 2u * count; ++i) points[i] = static_cast<float>(static_cast<SHORT>(xy[i]));
  const int result = b.table->pHB_AddLinePath(b.handle, count, points);
  local_FreeFloats(stream, points);
  return result;
}

// hba_AddLinePathF: lines from float points.
// stream, count, xy (2 count floats; null with a count: -1). Returns the back end's result or -1.
int hba_AddLinePathF(OutputStream* stream, WORD count, const float* xy) {
  HbaBound b;
  if ((count > 0 && !xy) || !hba_GetBound(stream, &b)) return -1;
  return b.table->pHB_AddLinePath(b.handle, count, count ? xy : nullptr);
}

// hba_AddBezierPathFix: Bezier segments from 28.4 fixed-point values, divided by 16.
// stream, count (0: nothing called, 0), fix (6 count values; null: -1). Returns the back end's result or -1.
int hba_AddBezierPathFix(OutputStream* stream, WORD count, const LONG* fix) {
  HbaBound b;
  if (!hba_GetBound(stream, &b)) return -1;
  if (count == 0) return 0;
  if (!fix) return -1;
  float* values = local_Floats(stream, 6u * count);
  if (!values) return -1;
  for (size_t i = 0; i < 6u * count; ++i) values[i] = static_cast<float>(fix[i]) / 16.0f;
  const int result = b.table->pHB_AddBezierPath(b.handle, count, values);
  local_FreeFloats(stream, values);
  return result;
}

// hba_AddBezierPath: Bezier segments from floats.
// stream, count, v (6 count floats; null with a count: -1). Returns the back end's result or -1.
int hba_AddBezierPath(OutputStream* stream, WORD count, const float* v) {
  HbaBound b;
  if ((count > 0 && !v) || !hba_GetBound(stream, &b)) return -1;
  return b.table->pHB_AddBezierPath(b.handle, count, count ? v : nullptr);
}

// hba_AddRectanglePath: a rectangle added to the path.
// stream, a, b. Returns the back end's result or -1.
int hba_AddRectanglePath(OutputStream* stream, float a, float b) {
  HbaBound bound;
  return hba_GetBound(stream, &bound) ? bound.table->pHB_AddRectanglePath(bound.handle, a, b) : -1;
}

// hba_AddEllipseArcPath: an elliptic arc added to the path.
// stream, v (six floats; null: -1). Returns the back end's result or -1.
int hba_AddEllipseArcPath(OutputStream* stream, const float v[6]) {
  return local_Array(stream, v, &HbFunctionTable::pHB_AddEllipseArcPath);
}

// hba_AddEllipseChordPath: an elliptic chord added to the path.
// stream, v (six floats; null: -1). Returns the back end's result or -1.
int hba_AddEllipseChordPath(OutputStream* stream, const float v[6]) {
  return local_Array(stream, v, &HbFunctionTable::pHB_AddEllipseChordPath);
}

// hba_AddEllipsePiePath: an elliptic pie added to the path.
// stream, v (six floats; null: -1). Returns the back end's result or -1.
int hba_AddEllipsePiePath(OutputStream* stream, const float v[6]) {
  return local_Array(stream, v, &HbFunctionTable::pHB_AddEllipsePiePath);
}

// hba_AddRoundRectanglePath: a rounded rectangle added to the path.
// stream, v (six floats; null: -1). Returns the back end's result or -1.
int hba_AddRoundRectanglePath(OutputStream* stream, const float v[6]) {
  return local_Array(stream, v, &HbFunctionTable::pHB_AddRoundRectanglePath);
}

// hba_DrawLine: a polyline.
// stream, count, v (2 count + 2 floats; null: -1). Returns the back end's result or -1.
int hba_DrawLine(OutputStream* stream, WORD count, const float* v) {
  HbaBound b;
  if (!v || !hba_GetBound(stream, &b)) return -1;
  return b.table->pHB_DrawLine(b.handle, count, v);
}

// hba_DrawRectangle: a rectangle from two corners.
// stream, x1, y1, x2, y2. Returns the back end's result or -1.
int hba_DrawRectangle(OutputStream* stream, float x1, float y1, float x2, float y2) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_DrawRectangle(b.handle, x1, y1, x2, y2, 1) : -1;
}

// hba_DrawCircleArc: a circular arc.
// stream, v (five floats; null: -1). Returns the back end's result or -1.
int hba_DrawCircleArc(OutputStream* stream, const float v[5]) {
  return local_Array(stream, v, &HbFunctionTable::pHB_DrawCircleArc);
}

// hba_DrawCirclePie: a circular pie.
// stream, v (five floats; null: -1). Returns the back end's result or -1.
int hba_DrawCirclePie(OutputStream* stream, const float v[5]) {
  return local_Array(stream, v, &HbFunctionTable::pHB_DrawCirclePie);
}

// hba_DrawEllipseArc: an elliptic arc.
// stream, v (six floats; null: -1). Returns the back end's result or -1.
int hba_DrawEllipseArc(OutputStream* stream, const float v[6]) {
  return local_Array(stream, v, &HbFunctionTable::pHB_DrawEllipseArc);
}

// hba_DrawEllipseChord: an elliptic chord.
// stream, v (six floats; null: -1). Returns the back end's result or -1.
int hba_DrawEllipseChord(OutputStream* stream, const float v[6]) {
  return local_Array(stream, v, &HbFunctionTable::pHB_DrawEllipseChord);
}

// hba_DrawEllipsePie: an elliptic pie.
// stream, v (six floats; null: -1). Returns the back end's result or -1.
int hba_DrawEllipsePie(OutputStream* stream, const float v[6]) {
  return local_Array(stream, v, &HbFunctionTable::pHB_DrawEllipsePie);
}

// hba_DrawRoundRectangle: a rounded rectangle.
// stream, v (six floats; null: -1). Returns the back end's result or -1.
int hba_DrawRoundRectangle(OutputStream* stream, const float v[6]) {
  return local_Array(stream, v, &HbFunctionTable::pHB_DrawRoundRectangle);
}

// hba_DrawBezier: a Bezier curve from a start point.
// stream, count, x, y, v (6 count floats; null with a count: -1). Returns the back end's result or -1.
int hba_DrawBezier(OutputStream* stream, WORD count, float x, float y, const float* v) {
  HbaBound b;
  if ((count > 0 && !v) || !hba_GetBound(stream, &b)) return -1;
  return b.table->pHB_DrawBezier(b.handle, count, x, y, count ? v : nullptr);
}
