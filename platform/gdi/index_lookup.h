// Rows of 8-bit indices turned into 32-bit values through a table of 256:
// the heart of every transfer from an 8-bit DIB to the screen's format.
// Where the processor has AVX-512 VBMI, 64 indices at a time by byte
// permutes over the table split into its four byte planes; the plain loop
// otherwise and under QUIB_CPU=baseline. Both give the same values.
#pragma once

#include <array>
#include <cstdint>

namespace plat::gdi {

class IndexLookup {
 public:
  explicit IndexLookup(const std::array<uint32_t, 256>& table);

  // out[i] = table[in[i]] for i in [0, n); nothing past in + n or out + n
  // is touched.
  void Row(const uint8_t* in, int n, uint32_t* out) const;
  // The plain loop, for tests that compare the paths.
  void RowPlain(const uint8_t* in, int n, uint32_t* out) const;

 private:
  std::array<uint32_t, 256> table_;
  // Byte k of every entry, for the permutes.
  alignas(64) uint8_t planes_[4][256];
  bool vector_ = false;
};

}  // namespace plat::gdi
