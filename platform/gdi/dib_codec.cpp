/*
 * Turns header bytes into a checked Format and converts pixel rows between their packed form and
 * indices or 0x00RRGGBB words. ParseInfo builds on ReadHeaderFields and adds masks and colours;
 * the resulting Format then steers the unpacking functions and PixelSource. A PixelSource must be
 * loaded first, and run-length input must also be expanded before its rows are read, since those
 * reads come from the decoded plane instead of the caller's bits. The 24-bit paths choose a vector
 * or plain routine by processor features, and all of them give the same pixels.
 */
#include "gdi/dib_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "core/cpu.h"
#include "gdi/rle.h"
#include "gdi/surface.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace plat::gdi::dib {
namespace {

// Building the value byte by byte works at any alignment, which matters because header bytes may
// start anywhere in a block.
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
         uint32_t{p[3]} << 24;
}
uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The largest header form we read; anything above is no bitmap header.
constexpr uint32_t kMaxHeaderSize = 1024;

void Unpack24Plain(const uint8_t* p, int n, uint32_t* out) {
  for (int i = 0; i < n; ++i, p += 3)
    out[i] = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

#if defined(__x86_64__) && defined(__GNUC__)
// 16 pixels a byte permute: 48 bytes of B, G, R spread over 16 words with
// a zero top byte. The row's last pixels by masked loads and stores, so
// nothing past the row is touched.
__attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2"))) void Unpack24Vbmi(
    const uint8_t* p, int n, uint32_t* out) {
  // The arguments run from the highest byte down, so the final 0, 2, 1, 0 describes word 0: source
  // bytes 0, 1 and 2 as blue, green and red. The zeros in the top places are only fillers.
  const __m512i spread = _mm512_set_epi8(
      0, 47, 46, 45, 0, 44, 43, 42, 0, 41, 40, 39, 0, 38, 37, 36, 0, 35, 34, 33,
      0, 32, 31, 30, 0, 29, 28, 27, 0, 26, 25, 24, 0, 23, 22, 21, 0, 20, 19, 18,
      0, 17, 16, 15, 0, 14, 13, 12, 0, 11, 10, 9, 0, 8, 7, 6, 0, 5, 4, 3, 0, 2,
      1, 0);
  // Each hex digit 7 keeps the three colour bytes of one word and clears the fourth, which would
  // otherwise receive a copy of source byte 0.
  constexpr __mmask64 kColours = 0x7777777777777777ull;
  for (int i = 0; i < n; i += 16) {
    const int k = std::min(16, n - i);
    // Three mask bits go with each pixel: for a last group of k = 5, 15 bytes are loaded and 5
    // words stored.
    const __m512i bytes =
        _mm512_maskz_loadu_epi8(_bzhi_u64(~0ull, 3 * k), p + 3 * i);
    _mm512_mask_storeu_epi32(
        out + i, static_cast<__mmask16>(_bzhi_u32(~0u, k)),
        _mm512_maskz_permutexvar_epi8(kColours, spread, bytes));
  }
}
#endif

void Unpack24(const uint8_t* p, int n, uint32_t* out) {
#if defined(__x86_64__) && defined(__GNUC__)
  // Tested once and kept, as this runs for every row.
  static const bool vbmi =
      Cpu().avx512f && Cpu().avx512bw && Cpu().avx512vbmi && Cpu().bmi2;
  if (vbmi) {
    Unpack24Vbmi(p, n, out);
    return;
  }
#endif
  Unpack24Plain(p, n, out);
}

}  // namespace

void Unpack24ForTest(const uint8_t* row, int n, uint32_t* out, bool plain) {
  if (plain)
    Unpack24Plain(row, n, out);
  else
    Unpack24(row, n, out);
}

uint32_t StrideFor(int64_t width, int bit_count) {
  if (width <= 0 || bit_count <= 0) return 0;
  // Adding 31 rounds up to whole 32-bit units: 5 pixels of 24 bits give 120 + 31 = 151, then 151 /
  // 32 = 4 units, or 16 bytes.
  int64_t bits = width * bit_count + 31;
  // The platform computes the row in 32-bit signed arithmetic: a product
  // that does not fit is a header we cannot honour.
  if (bits > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<uint32_t>(bits / 32 * 4);
}

bool ReadHeaderFields(std::span<const uint8_t> info, Format& out) {
  if (info.size() < 40) return false;
  const uint8_t* p = info.data();
  Format f;
  f.header_size = Le32(p);
  // The declared size must also fit in the bytes at hand, because ParseInfo later uses it as the
  // offset of the colour table.
  if (f.header_size < 40 || f.header_size > kMaxHeaderSize ||
      f.header_size > info.size())
    return false;
  f.width = static_cast<int32_t>(Le32(p + 4));
  // A negative height stores the rows top-down; its size is the same.
  int64_t height = static_cast<int32_t>(Le32(p + 8));
  f.top_down = height < 0;
  // The height is held in 64 bits so that negating the lowest 32-bit value cannot overflow; the
  // range check below then refuses it.
  if (f.top_down) height = -height;
  uint16_t planes = Le16(p + 12);
  f.bit_count = Le16(p + 14);
  f.compression = Le32(p + 16);
  f.size_image = Le32(p + 20);
  uint32_t clr_used = Le32(p + 32);
  if (planes != 1) return false;
  if (f.width <= 0 || height <= 0 || f.width > kMaxDimension ||
      height > kMaxDimension)
    return false;
  f.height = static_cast<int32_t>(height);
  switch (f.bit_count) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return false;
  }
  // The compression is checked after the bit count because the two must agree.
  switch (f.compression) {
    case kBiRgb:
      break;
    case kBiRle8:
    case kBiRle4:
      // Run-length data is always stored bottom-up.
      if (f.bit_count != (f.compression == kBiRle8 ? 8 : 4) || f.top_down)
        return false;
      break;
    case kBiBitfields:
      if (f.bit_count != 16 && f.bit_count != 32) return false;
      break;
    default:
      return false;
  }
  // These are the defaults for plain RGB; for bit fields ParseInfo replaces them with the masks
  // that the header supplies.
  if (f.bit_count == 16) f.masks = kMasks555;
  if (f.bit_count == 32) f.masks = kMasks888;
  f.stride = StrideFor(f.width, f.bit_count);
  if (f.stride == 0) return false;
  f.image_bytes = uint64_t{f.stride} * static_cast<uint32_t>(f.height);
  if (f.image_bytes > std::numeric_limits<uint32_t>::max()) return false;
  // The count is kept as given, even if it exceeds what the bit count can index. Code that works
  // out the packed layout needs the raw number, so ParseInfo limits only the entries it reads.
  if (clr_used != 0)
    f.table_entries = clr_used;
  else
    f.table_entries = f.bit_count > 8 ? 0 : 1u << f.bit_count;
  // The result is written only on success, so a refused header leaves the caller's Format as it
  // was.
  out = f;
  return true;
}

bool ParseInfo(std::span<const uint8_t> info, Format& out) {
  Format f;
  if (!ReadHeaderFields(info, f)) return false;
  if (f.compression == kBiBitfields) {
    // Red, green and blue masks at offset 40: inside a header of 52 bytes
    // or more, right after a 40-byte one.
    if (info.size() < 52) return false;
    // A mask is accepted only if UsableMask finds one unbroken run of bits inside the pixel, which
    // FieldDecoder relies on when it derives a shift and a width.
    for (size_t c = 0; c < 3; ++c) {
      f.masks[c] = Le32(info.data() + 40 + 4 * c);
      if (!UsableMask(f.masks[c], f.bit_count)) return false;
    }
  }
  if (f.Indexed()) {
    // Limiting the count keeps the writes inside the 256-entry colors array: an 8-bit header that
    // claims 1000 colours has 256 read.
    uint32_t used = std::min<uint32_t>(f.table_entries, 1u << f.bit_count);
    // The sum is made in 64 bits and compared before the table is touched, so a table cut short by
    // the end of info refuses the whole header.
    uint64_t end = uint64_t{f.header_size} + uint64_t{used} * 4;
    if (end > info.size()) return false;
    const uint8_t* t = info.data() + f.header_size;
    for (uint32_t i = 0; i < used; ++i) {
      const uint8_t* q = t + 4 * i;
      // Table entries are stored blue, green, red and a fourth byte, which is dropped.
      f.colors[i] = uint32_t{q[2]} << 16 | uint32_t{q[1]} << 8 | q[0];
    }
    f.color_count = used;
  }
  out = f;
  return true;
}

void UnpackIndices(const Format& f, const uint8_t* row, int x, int n,
                   uint8_t* out) {
  switch (f.bit_count) {
    case 1:
      for (int i = 0; i < n; ++i) {
        // The leftmost pixel is the highest bit: pixel 10 is in byte 1, shifted down by 7 - 2 = 5.
        int c = x + i;
        out[i] = (row[c >> 3] >> (7 - (c & 7))) & 1;
      }
      break;
    case 4:
      for (int i = 0; i < n; ++i) {
        int c = x + i;
        // Two pixels share a byte with the even one in the high half, so pixel 3 is the low half
        // of byte 1.
        uint8_t b = row[c >> 1];
        out[i] = (c & 1) ? (b & 0x0F) : (b >> 4);
      }
      break;
    case 8:
      std::memcpy(out, row + x, static_cast<size_t>(n));
      break;
    default:
      std::memset(out, 0, static_cast<size_t>(n));
      break;
  }
}

void UnpackXrgb(const Format& f, const uint8_t* row, int x, int n,
                uint32_t* out) {
  if (f.bit_count == 24) {
    Unpack24(row + 3 * static_cast<size_t>(x), n, out);
    return;
  }
  // Indices pass through a small fixed buffer, so a row of any width needs no allocation; a
  // 600-pixel span takes rounds of 256, 256 and 88.
  uint8_t buf[256];
  while (n > 0) {
    int k = std::min(n, 256);
    UnpackIndices(f, row, x, k, buf);
    // A byte index cannot exceed 255, so the lookup stays inside the 256 colours whatever the row
    // holds.
    for (int i = 0; i < k; ++i) out[i] = f.colors[buf[i]];
    out += k;
    x += k;
    n -= k;
  }
}

void PackIndices(int bit_count, const uint8_t* in, int n, uint8_t* row,
                 uint32_t stride) {
  // The row must be cleared first because the 1- and 4-bit cases only OR bits in; this also zeroes
  // the padding. The stride must cover the n packed pixels.
  std::memset(row, 0, stride);
  switch (bit_count) {
    case 1:
      for (int i = 0; i < n; ++i)
        if (in[i] & 1) row[i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
      break;
    case 4:
      for (int i = 0; i < n; ++i)
        row[i >> 1] |= static_cast<uint8_t>((i & 1) ? (in[i] & 0x0F)
                                                    : (in[i] & 0x0F) << 4);
      break;
    case 8:
      std::memcpy(row, in, static_cast<size_t>(n));
      break;
    default:
      break;
  }
}

namespace {

// Four pixels at a time by a byte shuffle where the processor has one; the
// last pixels of the row go one by one, so nothing is stored past it.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("ssse3"))) int PackXrgb24Shuffled(const uint32_t* in,
                                                        int n, uint8_t* p) {
  // Takes the low three bytes of each word; the -1 entries write zeros into the last four bytes.
  const __m128i take =
      _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  // The loop needs five pixels left although it packs four, because each store is 16 bytes wide.
  // With exactly five left, n is one more than a multiple of 4, so the pixels end at 15 bytes and
  // the sixteenth falls on the padding of a row rounded up to 32 bits. PackXrgb24 then writes the
  // fifth pixel and zeroes that padding.
  int i = 0;
  // Each store writes 16 bytes of which the next overwrites the last 4.
  for (; i + 5 <= n; i += 4, p += 12) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_shuffle_epi8(v, take));
  }
  return i;
}

// Output byte j of 64-byte store s is byte j % 3 of pixel j / 3, taken from
// the pair of 16-pixel registers that store s starts in.
struct alignas(64) PermuteTable {
  uint8_t take[3][64];
};
constexpr PermuteTable MakePermuteTable() {
  PermuteTable t{};
  for (int s = 0; s < 3; ++s)
    for (int j = 0; j < 64; ++j) {
      const int out = 64 * s + j;
      // For s = 1 and j = 0 the output byte is 64, which is byte 1 of pixel 21. That pixel is
      // number 5 in the pair starting at pixel 16, so the index is 5 * 4 + 1 = 21. The largest
      // index is 126, within the 128 bytes of a register pair.
      t.take[s][j] = static_cast<uint8_t>((out / 3 - 16 * s) * 4 + out % 3);
    }
  return t;
}
// Built at compile time; the 64-byte alignment of its type is what the aligned loads of each row
// of take require.
constexpr PermuteTable kPermute = MakePermuteTable();

// The first k pixels of 64 (k <= 64) packed by three permutes, each
// across two 64-byte registers of 16 pixels; nothing is read or written
// past the k pixels and their 3 k bytes.
__attribute__((target("avx512f,avx512bw,avx512vbmi"),
               always_inline)) inline void
PackUpTo64(const uint32_t* in, int k, uint8_t* p) {
  const __m512i t0 = _mm512_load_si512(kPermute.take[0]);
  const __m512i t1 = _mm512_load_si512(kPermute.take[1]);
  const __m512i t2 = _mm512_load_si512(kPermute.take[2]);
  // One bit for each pixel present in register r: with k = 20, register 0 gets 16 bits, register 1
  // gets 4 and the others none.
  auto pixels = [&](int r) {
    const int have = std::clamp(k - 16 * r, 0, 16);
    return static_cast<__mmask16>((1u << have) - 1);
  };
  auto bytes = [&](int s) {
    // A full store is handled apart because shifting a 64-bit value by 64 is undefined. For k = 50
    // the 150 bytes split into 64, 64 and 22.
    const int have = std::clamp(3 * k - 64 * s, 0, 64);
    return have == 64 ? ~__mmask64{0} : (__mmask64{1} << have) - 1;
  };
  const __m512i a = _mm512_maskz_loadu_epi32(pixels(0), in);
  const __m512i b = _mm512_maskz_loadu_epi32(pixels(1), in + 16);
  const __m512i c = _mm512_maskz_loadu_epi32(pixels(2), in + 32);
  const __m512i d = _mm512_maskz_loadu_epi32(pixels(3), in + 48);
  _mm512_mask_storeu_epi8(p, bytes(0), _mm512_permutex2var_epi8(a, t0, b));
  _mm512_mask_storeu_epi8(p + 64, bytes(1), _mm512_permutex2var_epi8(b, t1, c));
  _mm512_mask_storeu_epi8(p + 128, bytes(2),
                          _mm512_permutex2var_epi8(c, t2, d));
}

// All n pixels, where the processor permutes bytes across two registers:
// 64 at a time as three whole 64-byte stores, then the rest; answers n.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int PackXrgb24Permuted(
    const uint32_t* in, int n, uint8_t* p) {
  const __m512i t0 = _mm512_load_si512(kPermute.take[0]);
  const __m512i t1 = _mm512_load_si512(kPermute.take[1]);
  const __m512i t2 = _mm512_load_si512(kPermute.take[2]);
  int i = 0;
  for (; i + 64 <= n; i += 64, p += 192) {
    const __m512i a = _mm512_loadu_si512(in + i);
    const __m512i b = _mm512_loadu_si512(in + i + 16);
    const __m512i c = _mm512_loadu_si512(in + i + 32);
    const __m512i d = _mm512_loadu_si512(in + i + 48);
    _mm512_storeu_si512(p, _mm512_permutex2var_epi8(a, t0, b));
    _mm512_storeu_si512(p + 64, _mm512_permutex2var_epi8(b, t1, c));
    _mm512_storeu_si512(p + 128, _mm512_permutex2var_epi8(c, t2, d));
  }
  if (i < n) PackUpTo64(in + i, n - i, p);
  return n;
}
#endif

// Eight pixels as three 64-bit words, for other processors.
int PackXrgb24Words(const uint32_t* in, int n, uint8_t* p) {
  static_assert(std::endian::native == std::endian::little);
  int i = 0;
  for (; i + 8 <= n; i += 8, p += 24) {
    uint64_t v[8];
    // The top byte has to go, or it would be ORed into the blue of the next pixel.
    for (int k = 0; k < 8; ++k) v[k] = in[i + k] & 0xFFFFFF;
    // Pixels 2 and 5 straddle two words: the first word ends with the blue and green of pixel 2,
    // and its red opens the second.
    const uint64_t w[3] = {v[0] | v[1] << 24 | v[2] << 48,
                           v[2] >> 16 | v[3] << 8 | v[4] << 32 | v[5] << 56,
                           v[5] >> 8 | v[6] << 16 | v[7] << 40};
    std::memcpy(p, &w[0], 8);
    std::memcpy(p + 8, &w[1], 8);
    std::memcpy(p + 16, &w[2], 8);
  }
  return i;
}

}  // namespace

void PackXrgb24(const uint32_t* in, int n, uint8_t* row, uint32_t stride) {
#if defined(__x86_64__) && defined(__GNUC__)
  const CpuFeatures& cpu = Cpu();
  // Each routine returns how many pixels it packed, and the loop below finishes from there; the
  // permuting one leaves none.
  int i = cpu.avx512vbmi && cpu.avx512bw ? PackXrgb24Permuted(in, n, row)
          : cpu.ssse3                    ? PackXrgb24Shuffled(in, n, row)
                                         : PackXrgb24Words(in, n, row);
#else
  int i = PackXrgb24Words(in, n, row);
#endif
  uint8_t* p = row + 3 * static_cast<size_t>(i);
  for (; i < n; ++i, p += 3) {
    p[0] = static_cast<uint8_t>(in[i]);
    p[1] = static_cast<uint8_t>(in[i] >> 8);
    p[2] = static_cast<uint8_t>(in[i] >> 16);
  }
  // The stride must be at least 3 * n bytes, otherwise this unsigned difference wraps to a huge
  // length.
  std::memset(p, 0, stride - static_cast<size_t>(p - row));
}

bool PixelSource::Load(const Format& f, std::span<const uint8_t> bits,
                       uint32_t first_row, uint32_t rows) {
  format_ = f;
  fields_ = f.bit_count == 16 || f.bit_count == 32
                ? FieldDecoder(f.bit_count, f.masks)
                : FieldDecoder();
  // Dropping the earlier state lets one object be loaded again; an old plane left in place would
  // make Expand return without decoding the new runs.
  bits_ = nullptr;
  runs_ = {};
  plane_.clear();
  marks_.clear();
  uint32_t height = static_cast<uint32_t>(f.height);
  if (first_row >= height) return false;
  // The subtraction cannot wrap because first_row is already known to be below the height; rows
  // beyond the picture are dropped.
  rows = std::min(rows, height - first_row);
  if (rows == 0) return false;
  // Top-down scan lines count from the top: keep the rows from the bottom.
  first_row_ = f.top_down ? height - first_row - rows : first_row;
  rows_ = rows;
  if (!f.Compressed()) {
    if (f.RowsBytes(rows) > bits.size()) return false;
    // The rows are not copied, so the caller's bits must stay valid while this source is read.
    bits_ = bits.data();
    return true;
  }
  // Run-length data always describes the whole picture.
  first_row_ = 0;
  rows_ = height;
  runs_ = bits;
  // The header's size can only shorten the runs; zero or a size larger than the bytes present
  // leaves them all.
  if (f.size_image != 0 && f.size_image < runs_.size())
    runs_ = runs_.first(f.size_image);
  return true;
}

bool PixelSource::Expand() {
  // A filled plane marks the work as done, so repeated calls cost nothing.
  if (!RunLength() || !plane_.empty()) return true;
  const uint64_t pixels =
      uint64_t{static_cast<uint32_t>(format_.width)} * rows_;
  if (pixels > kMaxDecodedPixels || !PixelsAllowed(pixels)) return false;
  // Pixels that the runs skip keep index 0 and mark 0, which lets a caller tell them from pixels
  // set to index 0.
  plane_.assign(static_cast<size_t>(pixels), 0);
  marks_.assign(static_cast<size_t>(pixels), 0);
  // For run-length data Load set rows_ to the full height, so both buffers match the height given
  // here.
  rle::Window w{0,
                0,
                format_.width,
                format_.height,
                plane_.data(),
                format_.width,
                marks_.data(),
                format_.width};
  if (format_.compression == kBiRle8)
    rle::Decode8(runs_, w);
  else
    rle::Decode4(runs_, w);
  return true;
}

const uint8_t* PixelSource::RowAt(int y) const {
  const uint32_t k = format_.top_down
                         ? first_row_ + rows_ - 1 - static_cast<uint32_t>(y)
                         : static_cast<uint32_t>(y) - first_row_;
  return bits_ + size_t{k} * format_.stride;
}

void PixelSource::Indices(int y, int x, int n, uint8_t* out) const {
  if (RunLength()) {
    // The plane has no row padding, so its stride is the width, and row 0 is the bottom one.
    std::memcpy(out, plane_.data() + static_cast<size_t>(y) * format_.width + x,
                static_cast<size_t>(n));
    return;
  }
  UnpackIndices(format_, RowAt(y), x, n, out);
}

void PixelSource::Xrgb(int y, int x, int n, uint32_t* out) const {
  if (RunLength()) {
    const uint8_t* p =
        plane_.data() + static_cast<size_t>(y) * format_.width + x;
    for (int i = 0; i < n; ++i) out[i] = format_.colors[p[i]];
    return;
  }
  if (format_.bit_count == 16 || format_.bit_count == 32)
    fields_.Row(RowAt(y), x, n, out);
  else
    UnpackXrgb(format_, RowAt(y), x, n, out);
}

const uint8_t* PixelSource::Row8(int y) const {
  if (RunLength())
    return plane_.data() + static_cast<size_t>(y) * format_.width;
  return RowAt(y);
}

const uint8_t* PixelSource::Marks(int y) const {
  if (!RunLength()) return nullptr;
  // Valid only after Expand has succeeded, since marks_ is empty until then.
  return marks_.data() + static_cast<size_t>(y) * format_.width;
}

}  // namespace plat::gdi::dib
