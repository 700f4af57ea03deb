// Facts of the packed-DIB layout the tests build their pictures with.
#pragma once

#include <cstdint>

namespace quibtest {

// The bytes of one row of pixels: rows are padded to 32 bits.
constexpr uint32_t Stride(int64_t width, int bits) {
  return uint32_t((width * bits + 31) / 32 * 4);
}

}  // namespace quibtest
