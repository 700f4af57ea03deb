#include "gdi/rle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/cpu.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

// Stores k pixels of a 4-bit run, from its pixel i on: `nibble(j)` gives
// pixel j.
template <class Nibble>
void PutNibbles(uint8_t* out, size_t i, size_t k, Nibble nibble) {
  for (size_t j = i; j < i + k; ++j) *out++ = nibble(j);
}

// The library's copy and fill for 8-bit runs, always called: knowing that
// a run is at most 255 bytes, the compiler would otherwise expand them
// inline with `rep movs` / `rep stos`, which is slow at these lengths.
void CopyRun(uint8_t* out, const uint8_t* in, size_t k) {
#if defined(__GNUC__)
  asm("" : "+r"(k));
#endif
  std::memcpy(out, in, k);
}

void FillRun(uint8_t* out, uint8_t v, size_t k) {
#if defined(__GNUC__)
  asm("" : "+r"(k));
#endif
  std::memset(out, v, k);
}

// How 8-bit runs that lie wholly inside the window and the data are
// stored: `Put(out, run, k, index, absolute)` writes k pixels, copied from
// `run` for an absolute run, else all `index`. It may touch `kReach` bytes
// from `out` and from `run` (it stores only k): the walk keeps them in the
// window's row and in the data.
struct LibraryPut {
  static constexpr long long kReach = 0;
  static void Put(uint8_t* out, const uint8_t* run, unsigned k, uint8_t index,
                  bool absolute) {
    if (absolute)
      CopyRun(out, run, k);
    else
      FillRun(out, index, k);
  }
};

#if defined(__x86_64__) && defined(__GNUC__)
// Runs of up to 64 pixels, as most are, by one masked load and store: no
// branch on the length, so the walk does not stall on the codes' mix of
// lengths. Masked-off bytes are not accessed, but kept inside the row and
// the data so that no fault needs suppressing (which is slow).
struct MaskedPut {
  static constexpr long long kReach = 64;
  __attribute__((target("avx512bw,bmi2"))) static void Put(uint8_t* out,
                                                           const uint8_t* run,
                                                           unsigned k,
                                                           uint8_t index,
                                                           bool absolute) {
    if (k > 64) {
      LibraryPut::Put(out, run, k, index, absolute);
      return;
    }
    const __mmask64 m = _bzhi_u64(~0ull, k);
    const __m512i fill = _mm512_set1_epi8(static_cast<char>(index));
    _mm512_mask_storeu_epi8(
        out, m, _mm512_mask_loadu_epi8(fill, absolute ? m : 0, run));
  }
};
#endif

// Where decoding is: the next code, the pixel it starts at and its row.
struct Cursor {
  size_t pos = 0;
  long long x = 0, y = 0;  // wide enough that deltas never wrap
  Row row;
};

// Decodes the code at the cursor and moves past it; false once decoding
// ends. `kFour` selects two indices a byte.
template <bool kFour>
[[gnu::always_inline]] inline bool Step(std::span<const uint8_t> data,
                                        const Window& w, Cursor& c) {
  const uint8_t* p = data.data();
  const size_t end = data.size();
  if (end - c.pos < 2 || c.y >= w.top) return false;
  const uint8_t n = p[c.pos], second = p[c.pos + 1];
  c.pos += 2;
  if (n != 0) {
    // Encoded run: n pixels of one index (RLE4: two alternating).
    if (kFour) {
      const uint8_t hi = second >> 4, lo = second & 0x0F;
      PutRun(w, c.row, c.x, n, [=](uint8_t* out, size_t i, size_t k) {
        PutNibbles(out, i, k, [=](size_t j) { return (j & 1) ? lo : hi; });
      });
    } else {
      PutRun(w, c.row, c.x, n,
             [=](uint8_t* out, size_t, size_t k) { FillRun(out, second, k); });
    }
    c.x += n;
    return true;
  }
  switch (second) {
    case 0:  // end of line
      c.x = 0;
      c.row.Move(w, ++c.y);
      return true;
    case 1:  // end of bitmap
      return false;
    case 2:  // delta: right and up
      if (end - c.pos < 2) return false;
      c.x += p[c.pos];
      c.y += p[c.pos + 1];
      c.row.Move(w, c.y);
      c.pos += 2;
      return true;
    default: {  // absolute run of `second` indices, padded to 16 bits
      const size_t bytes = kFour ? (second + 1) / 2 : second;
      const size_t have = std::min(bytes, end - c.pos);
      const long long count =
          std::min<long long>(second, kFour ? 2 * have : have);
      const uint8_t* run = p + c.pos;
      if (kFour)
        PutRun(w, c.row, c.x, count, [=](uint8_t* out, size_t i, size_t k) {
          PutNibbles(out, i, k, [=](size_t j) {
            return static_cast<uint8_t>((j & 1) ? run[j / 2] & 0x0F
                                                : run[j / 2] >> 4);
          });
        });
      else
        PutRun(w, c.row, c.x, count, [=](uint8_t* out, size_t i, size_t k) {
          CopyRun(out, run + i, k);
        });
      c.x += second;
      c.pos += std::min(end - c.pos, (bytes + 1) & ~size_t{1});
      return true;
    }
  }
}

template <bool kFour>
void Walk(std::span<const uint8_t> data, const Window& w) {
  Cursor c;
  c.row.Move(w, c.y);
  while (Step<kFour>(data, w, c)) {
  }
}

// One code of 8-bit data the general way, kept out of the direct loop.
[[gnu::noinline]] bool Step8(std::span<const uint8_t> data, const Window& w,
                             Cursor& c) {
  return Step<false>(data, w, c);
}

// 8-bit data: runs away from the window's edges and the data's end go
// straight to `Direct::Put`, the rest (and every escape) to Step8. The
// loop's state is in locals, which the pixel stores cannot be taken to
// change, so it stays in registers.
template <class Direct>
[[gnu::always_inline]] inline void WalkDirect8(std::span<const uint8_t> data,
                                               const Window& w) {
  if (w.marks) {
    Walk<false>(data, w);
    return;
  }
  // A direct run's bytes: the longest padded absolute run, and Put's reach.
  constexpr size_t kData = std::max<size_t>(2 + 256, 2 + Direct::kReach);
  const uint8_t* p = data.data();
  const size_t end = data.size();
  const long long left = w.left, right = w.right;
  Cursor c;
  c.row.Move(w, c.y);
  size_t pos = 0;
  long long x = 0;
  uint8_t* at = c.row.at;  // null while the row is outside the window
  for (;;) {
    if (at && end - pos >= kData) {
      const uint8_t n = p[pos], second = p[pos + 1];
      const unsigned k = n != 0 ? n : second;
      if ((n != 0 || second > 2) && x >= left &&
          x + std::max<long long>(k, Direct::kReach) <= right) {
        Direct::Put(at + (x - left), p + pos + 2, k, second, n == 0);
        x += k;
        pos += n != 0 ? 2 : (second + 3) & ~1u;
        continue;
      }
    }
    c.pos = pos;
    c.x = x;
    if (!Step8(data, w, c)) return;
    pos = c.pos;
    x = c.x;
    at = c.row.at;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx512bw,bmi2"))) void WalkMasked(
    std::span<const uint8_t> data, const Window& w) {
  WalkDirect8<MaskedPut>(data, w);
}
#endif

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
#if defined(__x86_64__) && defined(__GNUC__)
  if (Cpu().avx512bw && Cpu().bmi2) {
    WalkMasked(data, window);
    return;
  }
#endif
  WalkDirect8<LibraryPut>(data, window);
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
