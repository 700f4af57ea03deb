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

bool Decode8(std::span<const uint8_t> data, int width, int height,
             std::span<uint8_t> plane) {
  return Decode(data, width, height, plane, false);
}

bool Decode4(std::span<const uint8_t> data, int width, int height,
             std::span<uint8_t> plane) {
  return Decode(data, width, height, plane, true);
}

std::vector<uint8_t> Encode8(std::span<const uint8_t> plane, int width,
                             int height) {
  return Encode(plane, width, height, false);
}

std::vector<uint8_t> Encode4(std::span<const uint8_t> plane, int width,
                             int height) {
  return Encode(plane, width, height, true);
}

}  // namespace plat::gdi::rle
