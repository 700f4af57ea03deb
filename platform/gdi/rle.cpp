#include "gdi/rle.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace plat::gdi::rle {
namespace {

// Writes the pixels [x, x + n) of picture row y that lie in the window:
// `pixel(i)` gives the index of the run's i-th pixel.
template <class Pixel>
void PutRun(const Window& w, long long y, long long x, long long n,
            Pixel pixel) {
  if (y < w.bottom || y >= w.top) return;
  long long a = std::max<long long>(x, w.left);
  long long b = std::min<long long>(x + n, w.right);
  if (a >= b) return;
  uint8_t* out = w.at + (y - w.bottom) * w.pitch + (a - w.left);
  for (long long c = a; c < b; ++c) *out++ = pixel(c - x);
  if (w.marks)
    std::memset(w.marks + (y - w.bottom) * w.marks_pitch + (a - w.left), 1,
                static_cast<size_t>(b - a));
}

// Shared walk of both encodings; `kFour` selects two indices a byte.
template <bool kFour>
void Walk(std::span<const uint8_t> data, const Window& w) {
  const uint8_t* p = data.data();
  const size_t end = data.size();
  size_t pos = 0;
  long long x = 0, y = 0;  // wide enough that deltas never wrap
  while (end - pos >= 2 && y < w.top) {
    const uint8_t n = p[pos], second = p[pos + 1];
    pos += 2;
    if (n != 0) {
      // Encoded run: n pixels of one index (RLE4: two alternating).
      if (kFour) {
        const uint8_t hi = second >> 4, lo = second & 0x0F;
        PutRun(w, y, x, n, [=](long long i) { return (i & 1) ? lo : hi; });
      } else {
        PutRun(w, y, x, n, [=](long long) { return second; });
      }
      x += n;
      continue;
    }
    switch (second) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return;
      case 2:  // delta: right and up
        if (end - pos < 2) return;
        x += p[pos];
        y += p[pos + 1];
        pos += 2;
        break;
      default: {  // absolute run of `second` indices, padded to 16 bits
        const size_t bytes = kFour ? (second + 1) / 2 : second;
        const size_t have = std::min(bytes, end - pos);
        const long long count =
            std::min<long long>(second, kFour ? 2 * have : have);
        const uint8_t* run = p + pos;
        if (kFour)
          PutRun(w, y, x, count, [=](long long i) {
            return static_cast<uint8_t>((i & 1) ? run[i / 2] & 0x0F
                                                : run[i / 2] >> 4);
          });
        else
          PutRun(w, y, x, count, [=](long long i) { return run[i]; });
        x += second;
        pos += std::min(end - pos, (bytes + 1) & ~size_t{1});
        break;
      }
    }
  }
}

bool DecodePlane(std::span<const uint8_t> data, int width, int height,
                 std::span<uint8_t> plane, bool four) {
  if (width <= 0 || height <= 0 ||
      plane.size() / static_cast<size_t>(width) < static_cast<size_t>(height))
    return false;
  Window w{0, 0, width, height, plane.data(), width};
  if (four)
    Walk<true>(data, w);
  else
    Walk<false>(data, w);
  return true;
}

}  // namespace

void Decode8(std::span<const uint8_t> data, const Window& window) {
  Walk<false>(data, window);
}

void Decode4(std::span<const uint8_t> data, const Window& window) {
  Walk<true>(data, window);
}

bool Decode8(std::span<const uint8_t> data, int width, int height,
             std::span<uint8_t> plane) {
  return DecodePlane(data, width, height, plane, false);
}

bool Decode4(std::span<const uint8_t> data, int width, int height,
             std::span<uint8_t> plane) {
  return DecodePlane(data, width, height, plane, true);
}

}  // namespace plat::gdi::rle
