#include "screen.h"

#include <algorithm>
#include <cstring>

namespace plat {
namespace {

constexpr size_t kMaxDirtyRects = 8;
// Changed rectangles are kept apart, however many a frame brings (a lens
// moving by a few pixels changes a few hundred tiles along its rim), up to
// this bound; beyond it they join the dirty ones.
constexpr size_t kMaxChangedRects = 4096;

}  // namespace

Screen& TheScreen() {
  static Screen screen;
  return screen;
}

void Screen::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  primary_ = {0, 0, width, height};
  // The same size again (a platform started anew): cleared in place.
  const size_t n = static_cast<size_t>(width) * height;
  if (pixels_.size() == n)
    std::memset(pixels_.data(), 0, n * sizeof pixels_[0]);
  else
    pixels_.assign(n, 0);
  dirty_.clear();
  changed_.clear();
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

void Screen::MarkChanged(PixelRect r) {
  if (changed_.size() >= kMaxChangedRects) {
    MarkDirty(r);
    return;
  }
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, width_);
  r.bottom = std::min(r.bottom, height_);
  if (!r.Empty()) changed_.push_back(r);
}

std::vector<PixelRect> Screen::TakeDirty() {
  std::vector<PixelRect> out, changed;
  TakeDirty(out, changed);
  out.insert(out.end(), changed.begin(), changed.end());
  return out;
}

void Screen::TakeDirty(std::vector<PixelRect>& dirty,
                       std::vector<PixelRect>& changed) {
  dirty.clear();
  changed.clear();
  dirty.swap(dirty_);
  changed.swap(changed_);
}

}  // namespace plat
