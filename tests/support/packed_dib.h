// Packed DIBs as the tests and benchmarks build them: a 40-byte header, the
// colour table, the rows bottom-up, each padded to 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "win.h"

namespace quibtest {

// The bytes of one row of pixels.
constexpr uint32_t Stride(int64_t width, int bits) {
  return uint32_t((width * bits + 31) / 32 * 4);
}

// Pixel x of a row: an index of 1, 4 or 8 bits, or 0x00RRGGBB stored as
// blue, green, red; other bit counts read 0 and write nothing.
uint32_t PixelAt(const uint8_t* row, int64_t x, int bits);
void SetPixelAt(uint8_t* row, int64_t x, int bits, uint32_t v);

// The header, the table and the bits in a zeroed movable block of `size`
// bytes (0: as many as they take; fewer cut them short, more add zeros).
HGLOBAL PackDib(const BITMAPINFOHEADER& bi, std::span<const RGBQUAD> table,
                std::span<const uint8_t> bits, size_t size = 0);

// The bytes of a global block, all of it.
std::vector<uint8_t> Bytes(HGLOBAL h);

}  // namespace quibtest
