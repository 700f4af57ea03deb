// The nearest entry of a colour table to a colour: squared distance in RGB,
// the lowest index among equals. Fast for whole rows of pixels: the colour
// cube is cut into 32 x 32 x 32 cells, and a cell in which one entry is the
// nearest for every colour answers with that entry without a search;
// colours of the other cells are searched once and remembered.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace plat::gdi::dib {

class NearestColor {
 public:
  // Up to 256 entries (0x00RRGGBB); an empty table is one black entry.
  explicit NearestColor(std::span<const uint32_t> table);

  uint8_t Index(uint32_t xrgb) {
    xrgb &= 0xFFFFFF;
    int16_t v = cells_[Cell(xrgb)];
    return v >= 0 ? static_cast<uint8_t>(v) : Slow(xrgb);
  }
  // Index(in[i]) for i in [0, n); the high byte of each colour is ignored.
  void Indices(const uint32_t* in, int n, uint8_t* out);

 private:
  static uint32_t Cell(uint32_t c) {
    return ((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F);
  }
  uint8_t Slow(uint32_t xrgb);
  uint8_t Search(uint32_t xrgb) const;
  bool NearestInWholeCell(uint32_t cell, uint32_t e) const;

  std::vector<uint32_t> table_;
  // Per cell: the entry nearest to all of it, kMixed, or kUnknown.
  std::vector<int16_t> cells_;
  // Colours of mixed cells searched so far (direct-mapped).
  std::vector<uint32_t> keys_;
  std::vector<int16_t> values_;
};

}  // namespace plat::gdi::dib
