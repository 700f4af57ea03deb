#include "gdi/nearest_color.h"

#include <algorithm>
#include <limits>

namespace plat::gdi::dib {
namespace {

constexpr int16_t kUnknown = -2;  // cell not looked at yet
constexpr int16_t kMixed = -1;    // cell where entries share the nearest
constexpr size_t kRemembered = 8192;

int R(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int G(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int B(uint32_t c) { return static_cast<int>(c & 0xFF); }

}  // namespace

NearestColor::NearestColor(std::span<const uint32_t> table)
    : table_(table.begin(),
             table.begin() + std::min<size_t>(table.size(), 256)),
      cells_(32768, kUnknown),
      keys_(kRemembered, 0),
      values_(kRemembered, kUnknown) {
  if (table_.empty()) table_.push_back(0);
  for (uint32_t& c : table_) c &= 0xFFFFFF;
}

void NearestColor::Indices(const uint32_t* in, int n, uint8_t* out) {
  const int16_t* cells = cells_.data();
  for (int i = 0; i < n; ++i) {
    uint32_t c = in[i] & 0xFFFFFF;
    int16_t v = cells[Cell(c)];
    out[i] = v >= 0 ? static_cast<uint8_t>(v) : Slow(c);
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

uint8_t NearestColor::Slow(uint32_t xrgb) {
  const uint32_t cell = Cell(xrgb);
  if (cells_[cell] == kUnknown) {
    // The entry nearest to one corner is the only one that can be nearest
    // to the whole cell.
    const uint32_t corner = xrgb & 0xF8F8F8;
    const uint8_t e = Search(corner);
    cells_[cell] = NearestInWholeCell(cell, e) ? e : kMixed;
    if (cells_[cell] >= 0) return e;
  }
  const size_t slot = (xrgb ^ (xrgb >> 13) ^ (xrgb >> 5)) & (kRemembered - 1);
  if (values_[slot] >= 0 && keys_[slot] == xrgb)
    return static_cast<uint8_t>(values_[slot]);
  const uint8_t i = Search(xrgb);
  keys_[slot] = xrgb;
  values_[slot] = i;
  return i;
}

}  // namespace plat::gdi::dib
