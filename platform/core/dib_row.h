// The size of a stored row of a device-independent bitmap (bitmap files,
// packed DIBs, icon images, snapshots): its bits padded to 32 bits.
#pragma once

#include <cstdint>

namespace plat {

constexpr uint64_t DibRowBytes(uint64_t width, unsigned bit_count) {
  return (width * bit_count + 31) / 32 * 4;
}

}  // namespace plat
