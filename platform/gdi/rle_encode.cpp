// Run-length encoding of an index plane (BI_RLE8, BI_RLE4): encoded runs
// where three or more pixels repeat, absolute runs between them, one end of
// line a row and an end of bitmap at the close.
#include <algorithm>
#include <cstddef>

#include "gdi/rle.h"

namespace plat::gdi::rle {
namespace {

// Appends the codes of one row of indices.
void EncodeRow(const uint8_t* row, int width, bool four,
               std::vector<uint8_t>& out) {
  auto value = [&](int i) -> uint8_t {
    return four ? static_cast<uint8_t>(row[i] & 0x0F) : row[i];
  };
  // Length of the run starting at i: RLE8 repeats one value, RLE4 repeats
  // an alternating pair.
  auto run_at = [&](int i) -> int {
    int limit = std::min(width - i, 255);
    int k = 1;
    if (four)
      while (k < limit && value(i + k) == value(i + (k & 1))) ++k;
    else
      while (k < limit && value(i + k) == value(i)) ++k;
    return k;
  };
  auto encoded = [&](int i, int n) {
    uint8_t v = value(i);
    if (four) v = static_cast<uint8_t>(v << 4 | (n >= 2 ? value(i + 1) : 0));
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(v);
  };
  int i = 0;
  while (i < width) {
    int k = run_at(i);
    if (k >= 3 || width - i < 3) {
      encoded(i, k);
      i += k;
      continue;
    }
    // Gather pixels for an absolute run until a run of 3 or more begins.
    int j = i + 1;
    while (j < width && j - i < 255 && run_at(j) < 3) ++j;
    int count = j - i;
    if (count < 3) {
      // Too short for an absolute run: short encoded runs instead.
      while (i < j) {
        int n = four ? std::min(2, j - i) : 1;
        encoded(i, n);
        i += n;
      }
      continue;
    }
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(count));
    size_t bytes = 0;
    for (int c = 0; c < count; c += four ? 2 : 1, ++bytes) {
      uint8_t b = value(i + c);
      if (four)
        b = static_cast<uint8_t>(b << 4 |
                                 (c + 1 < count ? value(i + c + 1) : 0));
      out.push_back(b);
    }
    if (bytes & 1) out.push_back(0);
    i = j;
  }
}

std::vector<uint8_t> Encode(std::span<const uint8_t> plane, int width,
                            int height, bool four) {
  std::vector<uint8_t> out;
  if (width <= 0 || height <= 0 ||
      plane.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
    return out;
  for (int y = 0; y < height; ++y) {
    EncodeRow(plane.data() + static_cast<size_t>(y) * width, width, four, out);
    if (y + 1 < height) {
      out.push_back(0);
      out.push_back(0);
    }
  }
  out.push_back(0);
  out.push_back(1);
  return out;
}

}  // namespace

std::vector<uint8_t> Encode8(std::span<const uint8_t> plane, int width,
                             int height) {
  return Encode(plane, width, height, false);
}

std::vector<uint8_t> Encode4(std::span<const uint8_t> plane, int width,
                             int height) {
  return Encode(plane, width, height, true);
}

}  // namespace plat::gdi::rle
