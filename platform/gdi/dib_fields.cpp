#include "gdi/dib_fields.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace plat::gdi::dib {

bool UsableMask(uint32_t mask, int bits) {
  if (bits < 32 && (mask >> bits) != 0) return false;
  if (mask == 0) return true;
  const uint32_t run = mask >> std::countr_zero(mask);
  return (run & (run + 1)) == 0;
}

FieldDecoder::FieldDecoder(int bits, const std::array<uint32_t, 3>& masks) {
  if (bits == 32 && masks == kMasks888) {
    run_ = &Xrgb32;
    return;
  }
  run_ = bits == 32 ? &Fields<4> : &Fields<2>;
  for (int c = 0; c < 3; ++c) {
    const uint32_t m = masks[static_cast<size_t>(c)];
    Field& f = fields_[static_cast<size_t>(c)];
    if (m == 0) continue;  // widen[0] is 0: the colour stays black
    const int width = std::popcount(m);
    // Fields wider than 8 bits give their top 8.
    const int kept = width > 8 ? 8 : width;
    f.shift = static_cast<uint32_t>(std::countr_zero(m) + width - kept);
    f.low = (1u << kept) - 1;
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
    std::memcpy(&word, p, kBytes);  // little-endian, as the rows are
    const uint32_t v = word;
    out[i] = uint32_t{r.widen[(v >> r.shift) & r.low]} << 16 |
             uint32_t{g.widen[(v >> g.shift) & g.low]} << 8 |
             b.widen[(v >> b.shift) & b.low];
  }
}

void PackRgb555(const uint32_t* in, int n, uint8_t* row, uint32_t stride) {
  uint8_t* p = row;
  for (int i = 0; i < n; ++i, p += 2) {
    const uint32_t c = in[i];
    const uint32_t v =
        (c >> 9 & 0x7C00) | (c >> 6 & 0x03E0) | (c >> 3 & 0x001F);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  }
  std::memset(p, 0, stride - static_cast<size_t>(p - row));
}

void PackXrgb32(const uint32_t* in, int n, uint8_t* row, uint32_t stride) {
  static_assert(std::endian::native == std::endian::little);
  for (int i = 0; i < n; ++i) {
    const uint32_t c = in[i] & 0xFFFFFF;
    std::memcpy(row + 4 * static_cast<size_t>(i), &c, 4);
  }
  std::memset(row + 4 * static_cast<size_t>(n), 0,
              stride - 4 * static_cast<size_t>(n));
}

}  // namespace plat::gdi::dib
