#include "gdi/rle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace plat::gdi::rle {
namespace {

// The row of the window that decoding is on: where its pixels and marks
// go, or nothing when the row lies outside the window.
struct Row {
  uint8_t* at = nullptr;  // the window's first column of the row
  uint8_t* marks = nullptr;

  void Move(const Window& w, long long y) {
    if (y < w.bottom || y >= w.top) {
      at = marks = nullptr;
      return;
    }
    at = w.at + (y - w.bottom) * w.pitch;
    marks = w.marks ? w.marks + (y - w.bottom) * w.marks_pitch : nullptr;
  }
};

// Writes the pixels [x, x + n) of the row that lie in the window:
// `write(out, i, k)` stores pixels i .. i + k - 1 of the run at `out`.
template <class Write>
void PutRun(const Window& w, const Row& row, long long x, long long n,
            Write write) {
  if (!row.at) return;
  long long a = std::max<long long>(x, w.left);
  long long b = std::min<long long>(x + n, w.right);
  if (a >= b) return;
  write(row.at + (a - w.left), static_cast<size_t>(a - x),
        static_cast<size_t>(b - a));
  if (row.marks)
    std::memset(row.marks + (a - w.left), 1, static_cast<size_t>(b - a));
}

// Copies and fills of the short lengths most runs have, 8 bytes a step,
// without a library call per run; long ones go to the library.
void CopyBytes(uint8_t* out, const uint8_t* in, size_t k) {
  if (k >= 64) {
    std::memcpy(out, in, k);
    return;
  }
  for (; k >= 8; k -= 8, out += 8, in += 8) std::memcpy(out, in, 8);
  for (; k > 0; --k) *out++ = *in++;
}

void FillBytes(uint8_t* out, uint8_t v, size_t k) {
  if (k >= 64) {
    std::memset(out, v, k);
    return;
  }
  const uint64_t eight = v * 0x0101010101010101ull;
  for (; k >= 8; k -= 8, out += 8) std::memcpy(out, &eight, 8);
  for (; k > 0; --k) *out++ = v;
}

// Stores k pixels of a 4-bit run, from its pixel i on: `nibble(j)` gives
// pixel j.
template <class Nibble>
void PutNibbles(uint8_t* out, size_t i, size_t k, Nibble nibble) {
  for (size_t j = i; j < i + k; ++j) *out++ = nibble(j);
}

// Shared walk of both encodings; `kFour` selects two indices a byte.
template <bool kFour>
void Walk(std::span<const uint8_t> data, const Window& w) {
  const uint8_t* p = data.data();
  const size_t end = data.size();
  size_t pos = 0;
  long long x = 0, y = 0;  // wide enough that deltas never wrap
  Row row;
  row.Move(w, y);
  while (end - pos >= 2 && y < w.top) {
    const uint8_t n = p[pos], second = p[pos + 1];
    pos += 2;
    if (n != 0) {
      // Encoded run: n pixels of one index (RLE4: two alternating).
      if (kFour) {
        const uint8_t hi = second >> 4, lo = second & 0x0F;
        PutRun(w, row, x, n, [=](uint8_t* out, size_t i, size_t k) {
          PutNibbles(out, i, k, [=](size_t j) { return (j & 1) ? lo : hi; });
        });
      } else {
        PutRun(w, row, x, n, [=](uint8_t* out, size_t, size_t k) {
          FillBytes(out, second, k);
        });
      }
      x += n;
      continue;
    }
    switch (second) {
      case 0:  // end of line
        x = 0;
        row.Move(w, ++y);
        break;
      case 1:  // end of bitmap
        return;
      case 2:  // delta: right and up
        if (end - pos < 2) return;
        x += p[pos];
        y += p[pos + 1];
        row.Move(w, y);
        pos += 2;
        break;
      default: {  // absolute run of `second` indices, padded to 16 bits
        const size_t bytes = kFour ? (second + 1) / 2 : second;
        const size_t have = std::min(bytes, end - pos);
        const long long count =
            std::min<long long>(second, kFour ? 2 * have : have);
        const uint8_t* run = p + pos;
        if (kFour)
          PutRun(w, row, x, count, [=](uint8_t* out, size_t i, size_t k) {
            PutNibbles(out, i, k, [=](size_t j) {
              return static_cast<uint8_t>((j & 1) ? run[j / 2] & 0x0F
                                                  : run[j / 2] >> 4);
            });
          });
        else
          PutRun(w, row, x, count, [=](uint8_t* out, size_t i, size_t k) {
            CopyBytes(out, run + i, k);
          });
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
