// The nearest entry of a colour table to a colour: squared distance in RGB,
// the lowest index among equals. Fast for whole rows of pixels: every
// colour answered is remembered with its index (pictures repeat few
// colours); a colour not remembered goes to its cell of the colour cube,
// cut into 32 x 32 x 32 cells, where a cell in which one entry is the
// nearest for every colour answers without a search. Colours of the other
// cells are searched once each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace plat::gdi::dib {

class NearestColor {
 public:
  // Up to 256 entries (0x00RRGGBB); an empty table is one black entry.
  explicit NearestColor(std::span<const uint32_t> table);

  // The table as it is matched (entries past 256 dropped).
  const std::vector<uint32_t>& Table() const { return table_; }

  uint8_t Index(uint32_t xrgb) {
    xrgb &= 0xFFFFFF;
    const uint32_t e = remembered_[Slot(xrgb)];
    return (e & 0xFFFFFF) == xrgb ? static_cast<uint8_t>(e >> 24) : Slow(xrgb);
  }
  // Index(in[i]) for i in [0, n); the high byte of each colour is ignored.
  void Indices(const uint32_t* in, int n, uint8_t* out);

 private:
  static constexpr size_t kRemembered = 8192;
  static size_t Slot(uint32_t c) {
    return (c * 0x9E3779B1u) >> 19;  // the top 13 bits
  }
  static uint32_t Cell(uint32_t c) {
    return ((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F);
  }
  uint8_t Slow(uint32_t xrgb);
  // Indices of in[0, n) in groups of 16, one look-up for each run of equal
  // colours; answers how many were done. Only where the processor has
  // AVX-512 with byte permutes and bit counts.
  int IndicesByRuns(const uint32_t* in, int n, uint8_t* out);
  uint8_t Search(uint32_t xrgb) const;
  bool NearestInWholeCell(uint32_t cell, uint32_t e) const;

  std::vector<uint32_t> table_;
  // Per slot: a colour and its index above it (index << 24 | colour).
  std::vector<uint32_t> remembered_;
  // Per cell: the entry nearest to all of it, the number of its table in
  // split_ (below 0), or unknown.
  std::vector<int16_t> cells_;
  // The answers of the colours of split cells, 512 a cell.
  std::vector<int16_t> split_;
};

}  // namespace plat::gdi::dib
