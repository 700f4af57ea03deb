// The display device's pixels, shared by GDI (which draws into them) and the
// backends (which show them). The screen is a 24-bit true-colour device;
// pixels are kept as 0x00RRGGBB words, rows top-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/rect.h"

namespace plat {

class Screen {
 public:
  void Resize(int width, int height);
  int Width() const { return width_; }
  // The primary display's part of the screen (the whole screen unless the
  // backend shows it on several displays); Resize resets it.
  PixelRect Primary() const { return primary_; }
  void SetPrimary(PixelRect r) { primary_ = r; }
  int Height() const { return height_; }
  uint32_t* Row(int y) {
    return pixels_.data() + static_cast<size_t>(y) * width_;
  }
  const uint32_t* Row(int y) const {
    return pixels_.data() + static_cast<size_t>(y) * width_;
  }
  std::vector<uint32_t>& Pixels() { return pixels_; }
  const std::vector<uint32_t>& Pixels() const { return pixels_; }

  // Records that a rectangle changed (clipped to the screen). Nearby or
  // overlapping rectangles are merged; the list stays short.
  void MarkDirty(PixelRect r);
  // Hands out and forgets what changed since the last call.
  std::vector<PixelRect> TakeDirty();

 private:
  int width_ = 0, height_ = 0;
  PixelRect primary_;
  std::vector<uint32_t> pixels_;
  std::vector<PixelRect> dirty_;
};

Screen& TheScreen();

}  // namespace plat
