#include "gdi/rle.h"

#include <algorithm>
#include <cstddef>

namespace plat::gdi::rle {
namespace {

// Shared walk of both encodings; `four` selects two indices a byte.
bool Decode(std::span<const uint8_t> data, int width, int height,
            std::span<uint8_t> plane, bool four) {
  if (width <= 0 || height <= 0) return false;
  const size_t w = static_cast<size_t>(width);
  if (plane.size() < w * static_cast<size_t>(height)) return false;
  size_t pos = 0;
  long long x = 0, y = 0;  // wide enough that deltas never wrap
  const size_t end = data.size();

  // Writes one pixel at the current position; answers false when that
  // would be above the last row. Pixels past the row's end are dropped.
  auto put = [&](uint8_t index) -> bool {
    if (y >= height) return false;
    if (x < width) plane[static_cast<size_t>(y) * w + x] = index;
    ++x;
    return true;
  };

  while (pos < end) {
    if (end - pos < 2) return false;
    uint8_t n = data[pos], second = data[pos + 1];
    pos += 2;
    if (n != 0) {
      // Encoded run: n pixels of one index (RLE4: two alternating).
      if (y >= height) return false;
      for (int i = 0; i < n; ++i) {
        uint8_t v = four ? ((i & 1) ? (second & 0x0F) : (second >> 4)) : second;
        if (!put(v)) return false;
      }
      continue;
    }
    switch (second) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return true;
      case 2: {  // delta: right and up
        if (end - pos < 2) return false;
        x += data[pos];
        y += data[pos + 1];
        pos += 2;
        break;
      }
      default: {  // absolute run of `second` indices, padded to 16 bits
        size_t count = second;
        size_t bytes = four ? (count + 1) / 2 : count;
        size_t padded = (bytes + 1) & ~size_t{1};
        if (end - pos < bytes) return false;
        if (y >= height) return false;
        for (size_t i = 0; i < count; ++i) {
          uint8_t v = four ? ((i & 1) ? (data[pos + i / 2] & 0x0F)
                                      : (data[pos + i / 2] >> 4))
                           : data[pos + i];
          if (!put(v)) return false;
        }
        // The pad byte may be missing at the very end of the data.
        pos = std::min(end, pos + padded);
        break;
      }
    }
  }
  return true;
}

}  // namespace

bool Decode8(std::span<const uint8_t> data, int width, int height,
             std::span<uint8_t> plane) {
  return Decode(data, width, height, plane, false);
}

bool Decode4(std::span<const uint8_t> data, int width, int height,
             std::span<uint8_t> plane) {
  return Decode(data, width, height, plane, true);
}

}  // namespace plat::gdi::rle
