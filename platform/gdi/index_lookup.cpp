#include "gdi/index_lookup.h"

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

namespace plat::gdi {
namespace {

#if defined(__x86_64__) && defined(__GNUC__)
#define QUIB_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2")))

// Byte k of the entries of 64 indices: two permutes over the plane's
// halves, chosen by each index's top bit.
QUIB_VBMI inline __m512i Plane(const uint8_t* plane, __m512i idx,
                               __mmask64 high) {
  const __m512i lo = _mm512_permutex2var_epi8(_mm512_load_si512(plane), idx,
                                              _mm512_load_si512(plane + 64));
  const __m512i hi = _mm512_permutex2var_epi8(
      _mm512_load_si512(plane + 128), idx, _mm512_load_si512(plane + 192));
  return _mm512_mask_blend_epi8(high, lo, hi);
}

// 64 pixels from `in` (those of mask `m` only, by 16-pixel quarters in
// `q`) to `out`. The indices are first reordered so that the in-lane
// interleaves of the four planes come out in the pixels' order: byte
// 16 L + 4 j + k of a plane holds pixel 16 j + 4 L + k.
QUIB_VBMI void Lookup64(const uint8_t (*planes)[256], const uint8_t* in,
                        __mmask64 m, uint32_t* out) {
  alignas(64) static constexpr uint8_t kOrder[64] = {
      0,  1,  2,  3,  16, 17, 18, 19, 32, 33, 34, 35, 48, 49, 50, 51,
      4,  5,  6,  7,  20, 21, 22, 23, 36, 37, 38, 39, 52, 53, 54, 55,
      8,  9,  10, 11, 24, 25, 26, 27, 40, 41, 42, 43, 56, 57, 58, 59,
      12, 13, 14, 15, 28, 29, 30, 31, 44, 45, 46, 47, 60, 61, 62, 63};
  const __m512i idx = _mm512_permutexvar_epi8(_mm512_load_si512(kOrder),
                                              _mm512_maskz_loadu_epi8(m, in));
  const __mmask64 high = _mm512_movepi8_mask(idx);
  const __m512i p0 = Plane(planes[0], idx, high);
  const __m512i p1 = Plane(planes[1], idx, high);
  const __m512i p2 = Plane(planes[2], idx, high);
  const __m512i p3 = Plane(planes[3], idx, high);
  const __m512i lo01 = _mm512_unpacklo_epi8(p0, p1);
  const __m512i hi01 = _mm512_unpackhi_epi8(p0, p1);
  const __m512i lo23 = _mm512_unpacklo_epi8(p2, p3);
  const __m512i hi23 = _mm512_unpackhi_epi8(p2, p3);
  const __m512i q[4] = {
      _mm512_unpacklo_epi16(lo01, lo23), _mm512_unpackhi_epi16(lo01, lo23),
      _mm512_unpacklo_epi16(hi01, hi23), _mm512_unpackhi_epi16(hi01, hi23)};
  for (int j = 0; j < 4; ++j)
    _mm512_mask_storeu_epi32(out + 16 * j,
                             static_cast<__mmask16>(m >> (16 * j)), q[j]);
}

QUIB_VBMI void RowVbmi(const uint8_t (*planes)[256], const uint8_t* in, int n,
                       uint32_t* out) {
  int i = 0;
  for (; i + 64 <= n; i += 64) Lookup64(planes, in + i, ~0ull, out + i);
  if (i < n) Lookup64(planes, in + i, _bzhi_u64(~0ull, n - i), out + i);
}
#endif

}  // namespace

IndexLookup::IndexLookup(const std::array<uint32_t, 256>& table)
    : table_(table) {
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 256; ++i)
      planes_[k][i] = static_cast<uint8_t>(table[i] >> (8 * k));
#if defined(__x86_64__) && defined(__GNUC__)
  const CpuFeatures& c = Cpu();
  vector_ = c.avx512f && c.avx512bw && c.avx512vbmi && c.bmi2;
#endif
}

void IndexLookup::RowPlain(const uint8_t* in, int n, uint32_t* out) const {
  for (int i = 0; i < n; ++i) out[i] = table_[in[i]];
}

void IndexLookup::Row(const uint8_t* in, int n, uint32_t* out) const {
#if defined(__x86_64__) && defined(__GNUC__)
  if (vector_) {
    RowVbmi(planes_, in, n, out);
    return;
  }
#endif
  RowPlain(in, n, out);
}

}  // namespace plat::gdi
