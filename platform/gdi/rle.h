// Run-length encoded DIB data (BI_RLE8, BI_RLE4) as the bitmap format
// defines it: encoded runs, and escapes for end of line, end of bitmap,
// delta and absolute runs padded to a 16-bit boundary.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace plat::gdi::rle {

// Decodes into `plane`, one index a byte, width × height bytes, row 0 the
// bottom row (first stored). The plane is not cleared: pixels the stream
// skips keep what the caller put there.
//
// Pixels of a run that pass the end of a row are dropped (never wrapped to
// the next row). The decoder refuses (answers false) a stream that would
// write a pixel above the last row, or whose code or run needs bytes past
// the end of `data`. Data that ends between two codes ends the picture as
// an end-of-bitmap would.
bool Decode8(std::span<const uint8_t> data, int width, int height,
             std::span<uint8_t> plane);
bool Decode4(std::span<const uint8_t> data, int width, int height,
             std::span<uint8_t> plane);

// Encodes an index plane (same layout) as run-length data ending with an
// end-of-bitmap code. Indices are taken modulo 16 for RLE4.
std::vector<uint8_t> Encode8(std::span<const uint8_t> plane, int width,
                             int height);
std::vector<uint8_t> Encode4(std::span<const uint8_t> plane, int width,
                             int height);

}  // namespace plat::gdi::rle
