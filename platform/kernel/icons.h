// Icon images for whoever draws icons (DrawIcon, message boxes).
#pragma once

#include <cstdint>

#include "win.h"

namespace plat::kernel {

struct IconImage {
  static constexpr int kSize = 32;
  // Row by row from the top, 0x00RRGGBB.
  uint32_t pixels[kSize * kSize];
  // 1 where the icon covers the background, 0 where it lets it show.
  uint8_t opaque[kSize * kSize];
};

// The image of an icon that LoadIcon answered, or nullptr for any other
// handle. The images are the platform's: valid until it stops, never freed
// by the caller.
const IconImage* GetIconImage(HICON icon);

}  // namespace plat::kernel
