// DIB rows and headers, without a running platform.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi/dib_codec.h"

namespace {

using plat::gdi::dib::Format;
using plat::gdi::dib::ParseInfo;

// A BITMAPINFO in bytes: header fields, then `table` entries of colours.
std::vector<uint8_t> Info(int32_t w, int32_t h, uint16_t bits,
                          uint32_t compression = 0, uint32_t clr_used = 0,
                          size_t table_entries = 0, uint32_t size = 40,
                          uint16_t planes = 1) {
  // The fixed fields below are written up to byte 35 whatever the size says, so size + 4 *
  // table_entries must be at least 36; the 12-byte header case meets this only through its 256
  // table entries.
  std::vector<uint8_t> v(size + 4 * table_entries, 0);
  auto put32 = [&](size_t o, uint32_t x) { std::memcpy(&v[o], &x, 4); };
  put32(0, size);
  put32(4, static_cast<uint32_t>(w));
  // The cast keeps the two's complement bits, so a height of -4 is stored as 0xFFFFFFFC and reads
  // back as top-down.
  put32(8, static_cast<uint32_t>(h));
  std::memcpy(&v[12], &planes, 2);
  std::memcpy(&v[14], &bits, 2);
  put32(16, compression);
  put32(32, clr_used);
  // Colour entries lie in memory as blue, green, red, reserved, so offset 2 is red; the value
  // tells the entries apart, as in 0x10 + 19 = 0x23 for entry 19.
  for (size_t i = 0; i < table_entries; ++i) v[size + 4 * i + 2] = 0x10 + i;
  return v;
}

TEST(DibHeader, RowsAreThirtyTwoBitAligned) {
  Format f;
  // Widths sit on both sides of a 32-bit boundary: 33 pixels of 1 bit need a second group, and 5
  // of 24 bits take 15 bytes, padded to 16.
  for (auto [w, bits, stride] : {std::tuple{1, 1, 4u},
                                 {33, 1, 8u},
                                 {7, 4, 4u},
                                 {9, 4, 8u},
                                 {5, 8, 8u},
                                 {5, 24, 16u},
                                 {3, 24, 12u}}) {
    // With biClrUsed 0 an indexed DIB has a full table, 2, 16 or 256 entries here, and the block
    // must hold all of it to be accepted.
    size_t n = bits <= 8 ? size_t{1} << bits : 0;
    ASSERT_TRUE(ParseInfo(Info(w, 2, static_cast<uint16_t>(bits), 0, 0, n), f));
    EXPECT_EQ(f.stride, stride) << w << "x" << bits;
    EXPECT_EQ(f.image_bytes, 2u * stride);
  }
  // biClrUsed sets the table; a 24-bit DIB has none.
  ASSERT_TRUE(ParseInfo(Info(4, 4, 8, 0, 20, 20), f));
  EXPECT_EQ(f.color_count, 20u);
  EXPECT_EQ(f.colors[19], 0x230000u);  // red byte of entry 19
  EXPECT_EQ(f.colors[20], 0u);         // past the table: black
  ASSERT_TRUE(ParseInfo(Info(4, 4, 24), f));
  EXPECT_EQ(f.color_count, 0u);
}

// Sizes must not wrap: a 4-pixel row of 24 bits takes 12 bytes, and 12 * 0x40000000 is 0 in 32
// bits, which would make the huge height look harmless.
TEST(DibHeader, RefusesHeadersThatDoNotFit) {
  Format f;
  struct Case {
    const char* what;
    std::vector<uint8_t> info;
  } cases[] = {
      {"core header", Info(4, 4, 8, 0, 0, 256, 12)},
      {"zero width", Info(0, 4, 8, 0, 0, 256)},
      {"top-down run-length data", Info(4, -4, 8, 1, 0, 256)},
      {"2 bits", Info(4, 4, 2, 0, 0, 4)},
      {"two planes", Info(4, 4, 8, 0, 0, 256, 40, 2)},
      {"RLE8 with 4 bits", Info(4, 4, 4, 1, 0, 16)},
      {"RLE4 with 8 bits", Info(4, 4, 8, 2, 0, 256)},
      {"bit fields", Info(4, 4, 24, 3)},
      {"bit fields past the block", Info(4, 4, 16, 3)},
      {"width x bit count overflows", Info(0x08000001, 1, 24)},
      {"huge height", Info(4, 0x40000000, 24)},
      {"table past the block", Info(4, 4, 8, 0, 0, 16)},
      {"biSize past the block",
       [] {
         // Built at full length and then cut, so biSize still says 200 while only 40 bytes remain.
         auto v = Info(4, 4, 24, 0, 0, 0, 200);
         v.resize(40);
         return v;
       }()},
      {"too short", std::vector<uint8_t>(20, 0)},
  };
  for (const Case& c : cases) EXPECT_FALSE(ParseInfo(c.info, f)) << c.what;
}

TEST(NearestColor, PicksTheClosestFirstEntry) {
  std::vector<uint32_t> table = {0x000000, 0xFF0000, 0x00FF00, 0xFF0000};
  plat::gdi::dib::NearestColor n(table);
  EXPECT_EQ(n.Index(0xFF0000), 1);  // exact, first of two equals
  EXPECT_EQ(n.Index(0xE01010), 1);
  EXPECT_EQ(n.Index(0x10F010), 2);
  // Each channel is 16 away from black, but red is 239 away from entry 1.
  EXPECT_EQ(n.Index(0x101010), 0);
  EXPECT_EQ(n.Index(0xE01010), 1);  // answered again from memory
}

// 24-bit rows at every width up to a few groups of pixels (of 4 and of
// 64): blue, green, red per pixel, the high byte dropped, the padding
// zeroed and nothing written past the row.
TEST(PackXrgb24, PacksEveryWidthAndPadsTheRow) {
  for (int n = 0; n <= 200; ++n) {
    std::vector<uint32_t> in(static_cast<size_t>(n));
    // The sum stays below 0x1000000 even at i = 199, so the high byte remains 0xA5 and would show
    // if it leaked into the row.
    for (int i = 0; i < n; ++i)
      in[static_cast<size_t>(i)] = 0xA5000000u | uint32_t(i * 0x010203 + 0x40);
    const uint32_t stride = (static_cast<uint32_t>(n) * 3 + 3) & ~3u;
    // The non-zero fill proves that padding is really written, and the 8 extra bytes catch writes
    // past the stride.
    std::vector<uint8_t> row(stride + 8, 0xEE);
    plat::gdi::dib::PackXrgb24(in.data(), n, row.data(), stride);
    for (int i = 0; i < n; ++i) {
      uint32_t v = in[static_cast<size_t>(i)];
      ASSERT_EQ(row[3 * i], uint8_t(v)) << n << " at " << i;
      ASSERT_EQ(row[3 * i + 1], uint8_t(v >> 8)) << n << " at " << i;
      ASSERT_EQ(row[3 * i + 2], uint8_t(v >> 16)) << n << " at " << i;
    }
    // A width of 5 leaves one padding byte, at 15; a width of 4 leaves none.
    for (uint32_t k = 3 * static_cast<uint32_t>(n); k < stride; ++k)
      ASSERT_EQ(row[k], 0) << n;
    for (uint32_t k = stride; k < row.size(); ++k) ASSERT_EQ(row[k], 0xEE) << n;
  }
}

}  // namespace
