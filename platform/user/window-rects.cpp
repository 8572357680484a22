// Rectangle and point helpers (right and bottom edges are exclusive).
#include <algorithm>

#include "user-private.h"

// Does plain arithmetic on RECT values and keeps no state. An empty rectangle is one whose right
// or bottom does not pass its left or top, and the set operations rely on that one test. A null
// pointer makes a function return FALSE, except in IsRectEmpty, where null counts as empty.
// Results are built before the target is written, so the target may be one of the sources.
PLATAPI BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (rect == nullptr) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

PLATAPI BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

PLATAPI BOOL CopyRect(LPRECT target, const RECT* source) {
  if (target == nullptr || source == nullptr) return FALSE;
  *target = *source;
  return TRUE;
}

PLATAPI BOOL IsRectEmpty(const RECT* rect) {
  return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}

PLATAPI BOOL EqualRect(const RECT* a, const RECT* b) {
  if (a == nullptr || b == nullptr) return FALSE;
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom ? TRUE : FALSE;
}

PLATAPI BOOL IntersectRect(LPRECT target, const RECT* a, const RECT* b) {
  if (target == nullptr || a == nullptr || b == nullptr) return FALSE;
  RECT out{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
  // Rectangles that only touch share no pixel: 0..10 and 10..20 give left 10 and right 10, which
  // is empty. The target is then zeroed, not left as it was.
  if (IsRectEmpty(&out)) {
    *target = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *target = out;
  return TRUE;
}

PLATAPI BOOL UnionRect(LPRECT target, const RECT* a, const RECT* b) {
  if (target == nullptr || a == nullptr || b == nullptr) return FALSE;
  // An empty operand must not stretch the result: {0,0,0,0} joined with {50,50,60,60} is
  // {50,50,60,60}, not {0,0,60,60}.
  if (IsRectEmpty(a)) {
    if (IsRectEmpty(b)) {
      *target = RECT{0, 0, 0, 0};
      return FALSE;
    }
    *target = *b;
    return TRUE;
  }
  if (IsRectEmpty(b)) {
    *target = *a;
    return TRUE;
  }
  *target = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
  return TRUE;
}

// SubtractRect: a less b when b covers a whole side of a; else a.
// FALSE when the result is empty.
PLATAPI BOOL SubtractRect(LPRECT target, const RECT* a, const RECT* b) {
  if (target == nullptr || a == nullptr || b == nullptr) return FALSE;
  RECT out = *a;
  RECT overlap{};
  // Only a cut that leaves one rectangle is made. {0,0,10,10} less {0,0,10,4} gives {0,4,10,10},
  // while a band across the middle, a corner or a hole leaves a unchanged.
  if (IntersectRect(&overlap, a, b)) {
    const bool fullWidth = overlap.left == a->left && overlap.right == a->right;
    const bool fullHeight = overlap.top == a->top && overlap.bottom == a->bottom;
    if (fullWidth && fullHeight) {
      out = RECT{0, 0, 0, 0};
    } else if (fullWidth && overlap.top == a->top) {
      out.top = overlap.bottom;
    } else if (fullWidth && overlap.bottom == a->bottom) {
      out.bottom = overlap.top;
    } else if (fullHeight && overlap.left == a->left) {
      out.left = overlap.right;
    } else if (fullHeight && overlap.right == a->right) {
      out.right = overlap.left;
    }
  }
  *target = out;
  return IsRectEmpty(&out) ? FALSE : TRUE;
}

PLATAPI BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

PLATAPI BOOL InflateRect(LPRECT rect, int dx, int dy) {
  // Negative amounts shrink the rectangle and can turn it inside out, which IsRectEmpty reports as
  // empty.
  if (rect == nullptr) return FALSE;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

PLATAPI BOOL PtInRect(const RECT* rect, POINT point) {
  if (rect == nullptr) return FALSE;
  return point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom ? TRUE
                                                                                                          : FALSE;
}
