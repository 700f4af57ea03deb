// Unpacking DIB rows: the processor's paths give the plain loops' words on
// random rows, for every length around the vector width, and write nothing
// past the row: 16-bit rows of every field layout (widths 0 to 16 bits,
// anywhere in the pixel) and 24-bit rows.
#include "gdi/dib_codec.h"
#include "gdi/dib_fields.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using plat::gdi::dib::FieldDecoder;

TEST(DibFields, SixteenBitRowsUnpackLikeThePlainLoop) {
  std::mt19937 rng(29);
  std::vector<std::array<uint32_t, 3>> layouts = {
      {0xF800, 0x07E0, 0x001F}, {0x7C00, 0x03E0, 0x001F},
      {0x000F, 0x00F0, 0x0F00}, {0xFFFF, 0, 0},
      {0, 0x0001, 0xFFFE},      {0xFF00, 0x00FF, 0}};
  for (int k = 0; k < 20; ++k) {  // random runs of bits
    std::array<uint32_t, 3> m{};
    for (uint32_t& mask : m) {
      const int width = int(rng() % 17),
                shift = width ? int(rng() % (17 - width)) : 0;
      mask = width ? ((1u << width) - 1) << shift : 0;
    }
    layouts.push_back(m);
  }
  constexpr uint32_t kGuard = 0xDEADBEEF;
  for (const auto& masks : layouts) {
    const FieldDecoder d(16, masks);
    for (int n = 0; n <= 100; ++n) {
      const int x = n % 3;
      std::vector<uint8_t> row(2 * (x + n) + 2);
      for (uint8_t& b : row) b = static_cast<uint8_t>(rng());
      std::vector<uint32_t> got(n + 16, kGuard), want = got;
      d.Row(row.data(), x, n, got.data());
      d.RowPlain(row.data(), x, n, want.data());
      ASSERT_EQ(got, want) << std::hex << masks[0] << " " << masks[1] << " "
                           << masks[2] << std::dec << " length " << n;
    }
  }
}

TEST(DibRows, TwentyFourBitRowsUnpackLikeThePlainLoop) {
  std::mt19937 rng(24);
  constexpr uint32_t kGuard = 0xDEADBEEF;
  for (int n = 0; n <= 100; ++n) {
    std::vector<uint8_t> row(3 * n);
    for (uint8_t& b : row) b = static_cast<uint8_t>(rng());
    std::vector<uint32_t> got(n + 16, kGuard), want = got;
    plat::gdi::dib::Unpack24ForTest(row.data(), n, got.data(), false);
    plat::gdi::dib::Unpack24ForTest(row.data(), n, want.data(), true);
    ASSERT_EQ(got, want) << "length " << n;
  }
}

}  // namespace
