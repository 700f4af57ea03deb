// Rectangles in pixels: left and top inside, right and bottom outside, in
// ints (so arithmetic never wraps). The one rectangle type of the platform's
// inside; RECT (16-bit) stays at the API's surface.
#pragma once

#include <algorithm>
#include <vector>

namespace plat {

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  long long Area() const {
    return Empty() ? 0 : 1LL * (right - left) * (bottom - top);
  }
  bool Contains(int x, int y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
  PixelRect Offset(int dx, int dy) const {
    return {left + dx, top + dy, right + dx, bottom + dy};
  }
  bool operator==(const PixelRect&) const = default;
};

// The common part; an empty result is the empty rectangle {0, 0, 0, 0}.
inline PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  PixelRect r{std::max(a.left, b.left), std::max(a.top, b.top),
              std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return r.Empty() ? PixelRect{} : r;
}

// The bounding rectangle of both; an empty one is ignored.
inline PixelRect Union(const PixelRect& a, const PixelRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top),
          std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Removes `cut` from a set of disjoint rectangles; what is left stays
// disjoint (each rectangle gives up to four: above, below, left and right
// of the cut).
void Subtract(std::vector<PixelRect>& parts, const PixelRect& cut);

}  // namespace plat
