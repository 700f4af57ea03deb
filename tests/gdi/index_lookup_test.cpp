// The lookup of 8-bit indices through a table: the processor's path gives
// the plain loop's values on random tables and rows, for every length
// around the vector width, and touches nothing past the row.
#include "gdi/index_lookup.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(IndexLookup, EveryPathGivesThePlainValues) {
  std::mt19937 rng(29);
  std::array<uint32_t, 256> table;
  for (uint32_t& v : table) v = rng();
  const plat::gdi::IndexLookup lookup(table);
  constexpr uint32_t kGuard = 0xDEADBEEF;
  for (int n = 0; n <= 200; ++n) {
    for (int offset : {0, 1, 3}) {
      std::vector<uint8_t> in(offset + n + 64);
      for (uint8_t& b : in) b = static_cast<uint8_t>(rng());
      std::vector<uint32_t> got(offset + n + 16, kGuard), want = got;
      lookup.Row(in.data() + offset, n, got.data() + offset);
      lookup.RowPlain(in.data() + offset, n, want.data() + offset);
      ASSERT_EQ(got, want) << n << " from " << offset;
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(got[offset + i], table[in[offset + i]]) << n << " at " << i;
    }
  }
}

}  // namespace
