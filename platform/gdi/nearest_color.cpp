#include "gdi/nearest_color.h"

#include <algorithm>
#include <limits>

#include "core/cpu.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace plat::gdi::dib {
namespace {

constexpr int16_t kUnknown = -1;  // cell (or colour) not looked at yet
// Cells whose colours differ in their entry: kFirstSplit - k names the k-th
// table of 512 answers, one a colour.
constexpr int16_t kFirstSplit = -2;
constexpr size_t kMaxSplit = 32766;

int R(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int G(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int B(uint32_t c) { return static_cast<int>(c & 0xFF); }

// The indices of in[0, n) while every colour is remembered, sixteen at a
// time where the processor gathers sixteen table slots in one instruction;
// answers how many were done (a multiple of 16, stopping at the first
// group with a colour not remembered).
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx512f"))) int RememberedBy16(
    const uint32_t* in, int n, const uint32_t* remembered, uint8_t* out) {
  const __m512i low = _mm512_set1_epi32(0xFFFFFF);
  const __m512i mul = _mm512_set1_epi32(static_cast<int>(0x9E3779B1u));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512i c = _mm512_and_si512(_mm512_loadu_si512(in + i), low);
    // The masked forms, which name every lane's source (the plain ones
    // start from an undefined register).
    const __m512i slot =
        _mm512_maskz_srli_epi32(0xFFFF, _mm512_mullo_epi32(c, mul), 19);
    const __m512i e = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(),
                                                  0xFFFF, slot, remembered, 4);
    if (_mm512_cmpeq_epi32_mask(_mm512_and_si512(e, low), c) != 0xFFFF) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm512_maskz_cvtepi32_epi8(
                         0xFFFF, _mm512_maskz_srli_epi32(0xFFFF, e, 24)));
  }
  return i;
}
#endif

int Remembered(const uint32_t* in, int n, const uint32_t* remembered,
               uint8_t* out) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (Cpu().avx512f) return RememberedBy16(in, n, remembered, out);
#endif
  (void)in, (void)n, (void)remembered, (void)out;
  return 0;
}

}  // namespace

NearestColor::NearestColor(std::span<const uint32_t> table)
    : table_(table.begin(),
             table.begin() + std::min<size_t>(table.size(), 256)),
      remembered_(kRemembered, 0),
      cells_(32768, kUnknown) {
  if (table_.empty()) table_.push_back(0);
  for (uint32_t& c : table_) c &= 0xFFFFFF;
  // Black (0) belongs in slot 0: that slot starts with a colour of
  // another slot, so that no slot answers a colour before it was asked.
  remembered_[0] = 1;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Pictures on a screen hold runs of one colour (plain areas, stretched
// pixels), so each run is looked up once: a chunk of up to 16 groups of 16
// pixels is cut into runs, the colours that start them are gathered 16 at a
// time, and each group's indices are then spread from its runs by a byte
// permute.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512bitalg"))) int
NearestColor::IndicesByRuns(const uint32_t* in, int n, uint8_t* out) {
  constexpr int kGroups = 16;
  const __m512i low = _mm512_set1_epi32(0xFFFFFF);
  const __m512i mul = _mm512_set1_epi32(static_cast<int>(0x9E3779B1u));
  const __m512i zero = _mm512_setzero_si512();
  // Lane k: the lanes up to k.
  const __m256i up_to_lane = _mm256_setr_epi16(
      0x1, 0x3, 0x7, 0xF, 0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF,
      0x1FFF, 0x3FFF, 0x7FFF, static_cast<short>(0xFFFF));
  // Entry 0 of both holds the last run of the chunk before; the rest has
  // room for a whole vector past the last run.
  alignas(64) uint32_t run_colour[1 + 16 * kGroups + 16] = {};
  alignas(64) uint8_t run_index[1 + 16 * kGroups + 64] = {};
  __mmask16 starts_at[kGroups];
  int first_run[kGroups];
  int i = 0;
  while (i + 16 <= n) {
    const int groups = std::min(kGroups, (n - i) / 16);
    // The runs: a pixel starts one where it differs from the one before.
    int runs = 1;
    for (int g = 0; g < groups; ++g) {
      const uint32_t* at = in + i + 16 * g;
      const __m512i c = _mm512_and_si512(_mm512_loadu_si512(at), low);
      __mmask16 m;
      if (at != in) {
        m = _mm512_cmpneq_epi32_mask(
            c, _mm512_and_si512(_mm512_loadu_si512(at - 1), low));
      } else {  // the first pixel has none before it
        m = _mm512_cmpneq_epi32_mask(
                c, _mm512_maskz_alignr_epi32(0xFFFF, c, c, 15)) |
            1;
      }
      starts_at[g] = m;
      first_run[g] = runs;
      runs += __builtin_popcount(m);
    }
    // Few repeats (most pixels start a run, as in a dithered picture):
    // each pixel is looked up by itself, which costs less than cutting
    // runs and spreading them back.
    if (4 * (runs - 1) > 3 * 16 * groups) {
      for (int g = 0; g < groups; ++g) {
        const int at = i + 16 * g;
        const __m512i c = _mm512_and_si512(_mm512_loadu_si512(in + at), low);
        const __m512i slot =
            _mm512_maskz_srli_epi32(0xFFFF, _mm512_mullo_epi32(c, mul), 19);
        const __m512i e = _mm512_mask_i32gather_epi32(zero, 0xFFFF, slot,
                                                      remembered_.data(), 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at),
                         _mm512_maskz_cvtepi32_epi8(
                             0xFFFF, _mm512_maskz_srli_epi32(0xFFFF, e, 24)));
        unsigned missed =
            0xFFFF & ~_mm512_cmpeq_epi32_mask(_mm512_and_si512(e, low), c);
        for (; missed; missed &= missed - 1) {
          const int k = at + __builtin_ctz(missed);
          out[k] = Slow(in[k] & 0xFFFFFF);
        }
      }
      i += 16 * groups;
      run_index[0] = out[i - 1];
      continue;
    }
    for (int g = 0; g < groups; ++g) {
      const __m512i c =
          _mm512_and_si512(_mm512_loadu_si512(in + i + 16 * g), low);
      _mm512_storeu_si512(run_colour + first_run[g],
                          _mm512_maskz_compress_epi32(starts_at[g], c));
    }
    // The index of each run's colour, remembered or found.
    for (int j = 1; j < runs; j += 16) {
      const __mmask16 lanes = static_cast<__mmask16>(
          runs - j >= 16 ? 0xFFFF : (1u << (runs - j)) - 1);
      const __m512i c = _mm512_maskz_loadu_epi32(lanes, run_colour + j);
      const __m512i slot =
          _mm512_maskz_srli_epi32(0xFFFF, _mm512_mullo_epi32(c, mul), 19);
      const __m512i e =
          _mm512_mask_i32gather_epi32(zero, lanes, slot, remembered_.data(), 4);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(run_index + j),
                       _mm512_maskz_cvtepi32_epi8(
                           0xFFFF, _mm512_maskz_srli_epi32(0xFFFF, e, 24)));
      unsigned missed =
          lanes & ~_mm512_cmpeq_epi32_mask(_mm512_and_si512(e, low), c);
      for (; missed; missed &= missed - 1) {
        const int k = j + __builtin_ctz(missed);
        run_index[k] = Slow(run_colour[k]);
      }
    }
    // Each pixel takes the index of the last run started at or before it:
    // the count of starts up to it, counted from the run before the group.
    for (int g = 0; g < groups; ++g) {
      const __m256i upto = _mm256_popcnt_epi16(_mm256_and_si256(
          _mm256_set1_epi16(static_cast<short>(starts_at[g])), up_to_lane));
      const __m256i window = _mm256_loadu_si256(
          reinterpret_cast<const __m256i*>(run_index + first_run[g] - 1));
      const __m256i at =
          _mm256_zextsi128_si256(_mm256_maskz_cvtepi16_epi8(0xFFFF, upto));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16 * g),
                       _mm256_castsi256_si128(_mm256_maskz_permutexvar_epi8(
                           ~__mmask32{0}, at, window)));
    }
    run_index[0] = run_index[runs - 1];
    i += 16 * groups;
  }
  return i;
}
#else
int NearestColor::IndicesByRuns(const uint32_t*, int, uint8_t*) { return 0; }
#endif

void NearestColor::Indices(const uint32_t* in, int n, uint8_t* out) {
  const uint32_t* remembered = remembered_.data();
  // The instructions IndicesByRuns takes.
  const CpuFeatures& cpu = Cpu();
  int i = cpu.avx512f && cpu.avx512bw && cpu.avx512vl && cpu.avx512vbmi &&
                  cpu.avx512bitalg
              ? IndicesByRuns(in, n, out)
              : 0;
  while (i < n) {
    i += Remembered(in + i, n - i, remembered, out + i);
    // A group with a new colour (or all, without the wide gather).
    for (const int end = std::min(n, i + 16); i < end; ++i) {
      const uint32_t c = in[i] & 0xFFFFFF;
      const uint32_t e = remembered[Slot(c)];
      out[i] = (e & 0xFFFFFF) == c ? static_cast<uint8_t>(e >> 24) : Slow(c);
    }
  }
}

uint8_t NearestColor::Search(uint32_t xrgb) const {
  const int r = R(xrgb), g = G(xrgb), b = B(xrgb);
  uint32_t best = std::numeric_limits<uint32_t>::max();
  uint8_t best_i = 0;
  for (size_t i = 0; i < table_.size(); ++i) {
    const uint32_t c = table_[i];
    const int dr = r - R(c), dg = g - G(c), db = b - B(c);
    const uint32_t d = static_cast<uint32_t>(dr * dr + dg * dg + db * db);
    if (d < best) {
      best = d;
      best_i = static_cast<uint8_t>(i);
      if (d == 0) break;
    }
  }
  return best_i;
}

// True when entry e is the answer for every colour of the cell: for each
// other entry f, |x - e|^2 - |x - f|^2 is linear in x, so its largest value
// over the cell's box lies at a corner; it must stay below 0, or at 0 where
// e has the lower index.
bool NearestColor::NearestInWholeCell(uint32_t cell, uint32_t e) const {
  const int lo[3] = {static_cast<int>((cell >> 10) & 31) * 8,
                     static_cast<int>((cell >> 5) & 31) * 8,
                     static_cast<int>(cell & 31) * 8};
  const uint32_t ec = table_[e];
  const int ev[3] = {R(ec), G(ec), B(ec)};
  const int e2 = ev[0] * ev[0] + ev[1] * ev[1] + ev[2] * ev[2];
  for (size_t f = 0; f < table_.size(); ++f) {
    if (f == e) continue;
    const uint32_t fc = table_[f];
    const int fv[3] = {R(fc), G(fc), B(fc)};
    int d = e2 - (fv[0] * fv[0] + fv[1] * fv[1] + fv[2] * fv[2]);
    for (int k = 0; k < 3; ++k) {
      const int diff = ev[k] - fv[k];
      d -= 2 * diff * (diff > 0 ? lo[k] : lo[k] + 7);
    }
    if (d > 0 || (d == 0 && f < e)) return false;
  }
  return true;
}

// Kept out of line, so that the loops calling it stay in registers.
[[gnu::noinline]] uint8_t NearestColor::Slow(uint32_t xrgb) {
  const uint32_t cell = Cell(xrgb);
  if (cells_[cell] == kUnknown) {
    // The entry nearest to one corner is the only one that can be nearest
    // to the whole cell.
    const uint8_t e = Search(xrgb & 0xF8F8F8);
    if (NearestInWholeCell(cell, e)) {
      cells_[cell] = e;
    } else if (split_.size() / 512 >= kMaxSplit) {
      return Search(xrgb);  // no number left for the cell: searched each time
    } else {
      // A cell of its own for each of the 512 colours.
      cells_[cell] = static_cast<int16_t>(kFirstSplit - split_.size() / 512);
      split_.resize(split_.size() + 512, kUnknown);
    }
  }
  uint8_t i;
  if (cells_[cell] >= 0) {
    i = static_cast<uint8_t>(cells_[cell]);
  } else {
    int16_t& known =
        split_[static_cast<size_t>(kFirstSplit - cells_[cell]) * 512 +
               (((xrgb >> 10) & 0x1C0) | ((xrgb >> 5) & 0x38) | (xrgb & 0x07))];
    if (known < 0) known = Search(xrgb);
    i = static_cast<uint8_t>(known);
  }
  remembered_[Slot(xrgb)] = uint32_t{i} << 24 | xrgb;
  return i;
}

}  // namespace plat::gdi::dib
