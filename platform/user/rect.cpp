// Rectangle helpers: 16-bit coordinates, left and top inside, right and
// bottom outside.
#include <algorithm>

#include "win.h"

namespace {
// Does arithmetic on rectangles in int and narrows each result to 16 bits through SetRect, so
// 40000 is stored as -25536. A null or inverted rectangle counts as empty, and the functions that
// combine two rectangles build on that test.
int16_t W(int v) { return static_cast<int16_t>(v); }
}  // namespace

void SetRect(RECT FAR* r, int left, int top, int right, int bottom) {
  if (!r) return;
  r->left = W(left);
  r->top = W(top);
  r->right = W(right);
  r->bottom = W(bottom);
}

void SetRectEmpty(RECT FAR* r) { SetRect(r, 0, 0, 0, 0); }

void CopyRect(RECT FAR* dest, const RECT FAR* src) {
  if (dest && src) *dest = *src;
}

void OffsetRect(RECT FAR* r, int dx, int dy) {
  if (!r) return;
  SetRect(r, r->left + dx, r->top + dy, r->right + dx, r->bottom + dy);
}

void InflateRect(RECT FAR* r, int dx, int dy) {
  if (!r) return;
  SetRect(r, r->left - dx, r->top - dy, r->right + dx, r->bottom + dy);
}

BOOL IsRectEmpty(const RECT FAR* r) {
  // Null counts as empty, so callers that get false may use the pointer.
  return !r || r->right <= r->left || r->bottom <= r->top;
}

BOOL IntersectRect(RECT FAR* dest, const RECT FAR* a, const RECT FAR* b) {
  if (!dest) return FALSE;
  if (!a || !b || IsRectEmpty(a) || IsRectEmpty(b)) {
    SetRectEmpty(dest);
    return FALSE;
  }
  // Built in a local first, so dest may be the same rectangle as a or b.
  RECT r;
  SetRect(&r, std::max(a->left, b->left), std::max(a->top, b->top),
          std::min(a->right, b->right), std::min(a->bottom, b->bottom));
  // Rectangles that only touch, such as right 10 against left 10, share nothing.
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dest);
    return FALSE;
  }
  *dest = r;
  return TRUE;
}

BOOL UnionRect(RECT FAR* dest, const RECT FAR* a, const RECT FAR* b) {
  if (!dest) return FALSE;
  bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    SetRectEmpty(dest);
    return FALSE;
  }
  // An empty rectangle adds nothing, wherever it lies; b is not null here, since it is not empty.
  if (ea) {
    *dest = *b;
    return TRUE;
  }
  if (eb) {
    *dest = *a;
    return TRUE;
  }
  SetRect(dest, std::min(a->left, b->left), std::min(a->top, b->top),
          std::max(a->right, b->right), std::max(a->bottom, b->bottom));
  return TRUE;
}

BOOL EqualRect(const RECT FAR* a, const RECT FAR* b) {
  if (!a || !b) return FALSE;
  return a->left == b->left && a->top == b->top && a->right == b->right &&
         a->bottom == b->bottom;
}

BOOL PtInRect(const RECT FAR* r, POINT pt) {
  if (!r) return FALSE;
  // The right and bottom edges are outside, so adjoining rectangles never both claim a point.
  return pt.x >= r->left && pt.x < r->right && pt.y >= r->top &&
         pt.y < r->bottom;
}
