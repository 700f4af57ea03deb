/*
 * Converts 16- and 32-bit pixels whose colours lie in arbitrary bit fields to 0x00RRGGBB, and
 * packs such words into 5-5-5 and 32-bit rows. The FieldDecoder constructor turns each mask into a
 * shift, a low-bit mask and a table widening the field to 8 bits, and picks the row routine that
 * fits the layout and processor. The row routines then only shift, mask and look up. Masks should
 * pass UsableMask first, because the constructor takes each one to be a single run of bits.
 */
#include "gdi/dib_fields.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include "core/cpu.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#if !defined(__clang__)
// GCC 12 takes the "undefined" registers its AVX-512 conversions start from
// for uninitialised reads.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#endif

namespace plat::gdi::dib {

bool UsableMask(uint32_t mask, int bits) {
  // The test for fewer than 32 bits comes first because shifting a 32-bit value by 32 is
  // undefined.
  if (bits < 32 && (mask >> bits) != 0) return false;
  // An empty mask is allowed and must leave here, as its count of trailing zeros is 32 and could
  // not be used as a shift.
  if (mask == 0) return true;
  const uint32_t run = mask >> std::countr_zero(mask);
  // A single run of ones plus one shares no bit with itself: 0x07E0 gives 0x3F & 0x40 = 0 and
  // passes, while 0x0500 gives 5 & 6 = 4 and fails.
  return (run & (run + 1)) == 0;
}

FieldDecoder::FieldDecoder(int bits, const std::array<uint32_t, 3>& masks) {
  // The common layout needs no tables, so fields_ is left alone; Xrgb32 ignores its decoder
  // argument.
  if (bits == 32 && masks == kMasks888) {
    run_ = plain_ = &Xrgb32;
    return;
  }
  // plain_ keeps the portable routine even where run_ is replaced by the vector one below.
  run_ = plain_ = bits == 32 ? &Fields<4> : &Fields<2>;
#if defined(__x86_64__) && defined(__GNUC__)
  const CpuFeatures& cpu = Cpu();
  if (bits == 16 && cpu.avx512f && cpu.avx512bw && cpu.avx512vbmi && cpu.bmi2)
    run_ = &Fields16Vbmi;
#endif
  for (int c = 0; c < 3; ++c) {
    const uint32_t m = masks[static_cast<size_t>(c)];
    Field& f = fields_[static_cast<size_t>(c)];
    if (m == 0) continue;  // widen[0] is 0: the colour stays black
    const int width = std::popcount(m);
    // Fields wider than 8 bits give their top 8.
    const int kept = width > 8 ? 8 : width;
    // The 6-bit mask 0x07E0 gives shift 5 and low 63. The 10-bit mask 0x3FF00000 keeps 8 bits, so
    // its shift is 20 + 10 - 8 = 22 and its two lowest bits are lost.
    f.shift = static_cast<uint32_t>(std::countr_zero(m) + width - kept);
    f.low = (1u << kept) - 1;
    // Scales with rounding so that 0 stays 0 and the largest value becomes 255: 32 of 63 gives
    // (8160 + 31) / 63 = 130. The divisor is at least 1 because empty masks were skipped.
    for (uint32_t v = 0; v <= f.low; ++v)
      f.widen[v] = static_cast<uint8_t>((v * 255 + f.low / 2) / f.low);
  }
}

void FieldDecoder::Xrgb32(const FieldDecoder&, const uint8_t* row, int x, int n,
                          uint32_t* out) {
  std::memcpy(out, row + 4 * static_cast<size_t>(x),
              4 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out[i] &= 0xFFFFFF;
}

template <int kBytes>
void FieldDecoder::Fields(const FieldDecoder& d, const uint8_t* row, int x,
                          int n, uint32_t* out) {
  const Field& r = d.fields_[0];
  const Field& g = d.fields_[1];
  const Field& b = d.fields_[2];
  const uint8_t* p = row + kBytes * static_cast<size_t>(x);
  for (int i = 0; i < n; ++i, p += kBytes) {
    std::conditional_t<kBytes == 4, uint32_t, uint16_t> word;
    // Copying instead of casting the pointer allows rows at any alignment.
    std::memcpy(&word, p, kBytes);  // little-endian, as the rows are
    const uint32_t v = word;
    out[i] = uint32_t{r.widen[(v >> r.shift) & r.low]} << 16 |
             uint32_t{g.widen[(v >> g.shift) & g.low]} << 8 |
             b.widen[(v >> b.shift) & b.low];
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define QUIB_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2")))

namespace {

// Table entries of 64 byte indices up to `low`: one permute for fields of
// up to 6 bits, else two over the table's halves, chosen by each index's
// top bit.
QUIB_VBMI inline __m512i Widen(const std::array<uint8_t, 256>& t, uint32_t low,
                               __m512i idx) {
  const uint8_t* p = t.data();
  // With low below 64 only the first 64 entries can be named, so the rest of the table need not be
  // loaded.
  if (low < 64) return _mm512_permutexvar_epi8(idx, _mm512_loadu_si512(p));
  const __m512i lo = _mm512_permutex2var_epi8(_mm512_loadu_si512(p), idx,
                                              _mm512_loadu_si512(p + 64));
  const __m512i hi = _mm512_permutex2var_epi8(_mm512_loadu_si512(p + 128), idx,
                                              _mm512_loadu_si512(p + 192));
  // The permutes use the low 7 bits of each index and the blend uses the eighth: index 200 reads
  // entry 72 of the upper half, which is entry 200.
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(idx), lo, hi);
}

}  // namespace

QUIB_VBMI void FieldDecoder::Fields16Vbmi(const FieldDecoder& d,
                                          const uint8_t* row, int x, int n,
                                          uint32_t* out) {
  const uint8_t* p = row + 2 * static_cast<size_t>(x);
  for (int i = 0; i < n; i += 32) {
    const __mmask32 m = static_cast<__mmask32>(_bzhi_u32(~0u, n - i));
    const __m512i v = _mm512_maskz_loadu_epi16(m, p + 2 * i);
    __m512i c[3];  // red, green, blue: one byte a pixel in the low half
    for (int k = 0; k < 3; ++k) {
      const Field& f = d.fields_[static_cast<size_t>(k)];
      // After masking, each value is at most 255, so narrowing the 16-bit lanes to bytes below
      // loses nothing.
      const __m512i field = _mm512_and_si512(
          _mm512_srl_epi16(v, _mm_cvtsi32_si128(static_cast<int>(f.shift))),
          _mm512_set1_epi16(static_cast<short>(f.low)));
      c[k] = Widen(f.widen, f.low,
                   _mm512_castsi256_si512(_mm512_cvtepi16_epi8(field)));
    }
    // The two halves of 16 pixels: bytes 0..15 and 16..31 of each colour.
    const __m128i half[2][3] = {
        {_mm512_castsi512_si128(c[0]), _mm512_castsi512_si128(c[1]),
         _mm512_castsi512_si128(c[2])},
        {_mm512_extracti32x4_epi32(c[0], 1), _mm512_extracti32x4_epi32(c[1], 1),
         _mm512_extracti32x4_epi32(c[2], 1)}};
    for (int h = 0; h < 2; ++h) {
      const __m512i px = _mm512_or_si512(
          _mm512_or_si512(
              _mm512_slli_epi32(_mm512_cvtepu8_epi32(half[h][0]), 16),
              _mm512_slli_epi32(_mm512_cvtepu8_epi32(half[h][1]), 8)),
          _mm512_cvtepu8_epi32(half[h][2]));
      // Bit j of m belongs to pixel j of the block, so the second store takes bits 16 to 31.
      _mm512_mask_storeu_epi32(out + i + 16 * h,
                               static_cast<__mmask16>(m >> (16 * h)), px);
    }
  }
}
#endif

void PackRgb555(const uint32_t* in, int n, uint8_t* row, uint32_t stride) {
  uint8_t* p = row;
  for (int i = 0; i < n; ++i, p += 2) {
    const uint32_t c = in[i];
    // Keeps the top 5 bits of each colour: 0x00FF8040 becomes 0x7C00 | 0x0200 | 0x0008 = 0x7E08,
    // stored as 08 7E.
    const uint32_t v =
        (c >> 9 & 0x7C00) | (c >> 6 & 0x03E0) | (c >> 3 & 0x001F);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  }
  // The stride must be at least 2 * n, or the unsigned length wraps.
  std::memset(p, 0, stride - static_cast<size_t>(p - row));
}

void PackXrgb32(const uint32_t* in, int n, uint8_t* row, uint32_t stride) {
  static_assert(std::endian::native == std::endian::little);
  for (int i = 0; i < n; ++i) {
    // Clears the top byte so that stray bits in the input never reach the stored row.
    const uint32_t c = in[i] & 0xFFFFFF;
    std::memcpy(row + 4 * static_cast<size_t>(i), &c, 4);
  }
  std::memset(row + 4 * static_cast<size_t>(n), 0,
              stride - 4 * static_cast<size_t>(n));
}

}  // namespace plat::gdi::dib
