// 16- and 32-bit DIB rows: pixels whose red, green and blue lie in bit
// fields (the masks of BI_BITFIELDS, or the fixed 5-5-5 and 8-8-8 layouts
// of BI_RGB), unpacked into 0x00RRGGBB words; and the BI_RGB rows that
// GetDIBits writes at those bit counts.
#pragma once

#include <array>
#include <cstdint>

namespace plat::gdi::dib {

// The masks BI_RGB implies at 16 and 32 bits (red, green, blue).
constexpr std::array<uint32_t, 3> kMasks555 = {0x7C00, 0x03E0, 0x001F};
constexpr std::array<uint32_t, 3> kMasks888 = {0xFF0000, 0x00FF00, 0x0000FF};

// True when a mask can be read: its bits one contiguous run (or none: that
// colour is then 0) within a pixel of `bits` bits.
bool UsableMask(uint32_t mask, int bits);

// Unpacks rows of one layout. The row function is chosen once, when the
// decoder is made: 8-8-8 words are masked in place, other layouts shift
// each field down and widen it to 8 bits through a table (at 16 bits by
// vector permutes where the processor has them; QUIB_CPU=baseline keeps
// the plain loop, which gives the same values).
class FieldDecoder {
 public:
  FieldDecoder() = default;
  // `bits` is 16 or 32; the masks must be usable.
  FieldDecoder(int bits, const std::array<uint32_t, 3>& masks);

  // 0x00RRGGBB of pixels [x, x + n) of one stored row.
  void Row(const uint8_t* row, int x, int n, uint32_t* out) const {
    run_(*this, row, x, n, out);
  }
  // The same by the plain loop, for tests that compare the paths.
  void RowPlain(const uint8_t* row, int x, int n, uint32_t* out) const {
    plain_(*this, row, x, n, out);
  }

 private:
  // One colour: (pixel >> shift) & low picks its top 8 bits or fewer,
  // widen[] spreads them over 0..255.
  struct Field {
    uint32_t shift = 0;
    uint32_t low = 0;
    std::array<uint8_t, 256> widen{};
  };
  using RowFn = void (*)(const FieldDecoder&, const uint8_t*, int, int,
                         uint32_t*);
  static void Xrgb32(const FieldDecoder&, const uint8_t* row, int x, int n,
                     uint32_t* out);
  template <int kBytes>
  static void Fields(const FieldDecoder& d, const uint8_t* row, int x, int n,
                     uint32_t* out);
  // 16-bit fields, 32 pixels at a time by byte permutes over the widening
  // tables, where the processor has AVX-512 VBMI.
  static void Fields16Vbmi(const FieldDecoder& d, const uint8_t* row, int x,
                           int n, uint32_t* out);

  std::array<Field, 3> fields_{};
  RowFn run_ = &Fields<2>, plain_ = &Fields<2>;
};

// Packs n 0x00RRGGBB words into one row of `stride` bytes, the padding
// zeroed: 5-5-5 (the top 5 bits of each colour) or 8-8-8 with a zero byte.
void PackRgb555(const uint32_t* in, int n, uint8_t* row, uint32_t stride);
void PackXrgb32(const uint32_t* in, int n, uint8_t* row, uint32_t stride);

}  // namespace plat::gdi::dib
