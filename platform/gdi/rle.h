// Run-length encoded DIB data (BI_RLE8, BI_RLE4) as the bitmap format
// defines it: encoded runs, and escapes for end of line, end of bitmap,
// delta and absolute runs padded to a 16-bit boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace plat::gdi::rle {

// Where decoded pixels go: the window [left, right) x [bottom, top) of the
// picture, rows counted from the bottom (row 0 is stored first), one index
// a byte. Picture pixel (x, y) of the window lands at
// `at + (y - bottom) * pitch + (x - left)`; `marks`, when set, is laid out
// the same way and gets 1 at every pixel the stream sets.
struct Window {
  int left = 0, bottom = 0, right = 0, top = 0;
  uint8_t* at = nullptr;
  ptrdiff_t pitch = 0;
  uint8_t* marks = nullptr;
  ptrdiff_t marks_pitch = 0;
};

// Decodes the runs of a picture into a window of it. Only the pixels the
// stream sets are written: those that a delta, an early end of line or an
// early end of bitmap skips keep what the window held.
//
// The stream never reaches outside: a run that passes the end of a row is
// cut there (never wrapped to the next row); an end of line or delta that
// leaves the window's last row ends decoding; so does data that ends
// without an end-of-bitmap code, mid-code or mid-run (the pixels whose
// bytes are there are kept). Nothing past `data` is read.
void Decode8(std::span<const uint8_t> data, const Window& window);
void Decode4(std::span<const uint8_t> data, const Window& window);

// The whole picture into `plane`, width x height bytes, row 0 first;
// false only when the plane is too small for that picture.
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
