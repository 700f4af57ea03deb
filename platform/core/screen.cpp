#include "screen.h"

#include <algorithm>

namespace plat {
namespace {

constexpr size_t kMaxDirtyRects = 8;

}  // namespace

Screen& TheScreen() {
  static Screen screen;
  return screen;
}

void Screen::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  primary_ = {0, 0, width, height};
  pixels_.assign(static_cast<size_t>(width) * height, 0);
  dirty_.clear();
  MarkDirty({0, 0, width, height});
}

void Screen::MarkDirty(PixelRect r) {
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, width_);
  r.bottom = std::min(r.bottom, height_);
  if (r.Empty()) return;
  // Merge with a rectangle when the union costs little more than the two.
  for (auto& d : dirty_) {
    PixelRect u = Union(d, r);
    if (u.Area() <= d.Area() + r.Area() + r.Area() / 4) {
      d = u;
      return;
    }
  }
  if (dirty_.size() < kMaxDirtyRects) {
    dirty_.push_back(r);
    return;
  }
  dirty_.back() = Union(dirty_.back(), r);
}

std::vector<PixelRect> Screen::TakeDirty() {
  std::vector<PixelRect> out;
  out.swap(dirty_);
  return out;
}

}  // namespace plat
