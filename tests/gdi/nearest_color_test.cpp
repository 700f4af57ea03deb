// The nearest-colour match against a plain search of the whole table, on
// tables that make cells with one answer, cells split between entries,
// exact ties and repeated entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "gdi/nearest_color.h"
#include "gdi/objects.h"
#include "gdi_fixture.h"

namespace {

using plat::gdi::dib::NearestColor;

// The lowest index of the smallest squared distance.
uint8_t Plain(const std::vector<uint32_t>& table, uint32_t c) {
  uint32_t best = std::numeric_limits<uint32_t>::max();
  uint8_t best_i = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    int dr = int(c >> 16 & 255) - int(table[i] >> 16 & 255);
    int dg = int(c >> 8 & 255) - int(table[i] >> 8 & 255);
    int db = int(c & 255) - int(table[i] & 255);
    uint32_t d = uint32_t(dr * dr + dg * dg + db * db);
    if (d < best) best = d, best_i = uint8_t(i);
  }
  return best_i;
}

struct Lcg {
  uint32_t s;
  uint32_t operator()() { return (s = s * 1664525u + 1013904223u) >> 8; }
};

TEST(NearestColor, AgreesWithAPlainSearch) {
  Lcg rnd{7};
  std::vector<uint32_t> random(256), clustered, repeated;
  for (uint32_t& c : random) c = rnd() & 0xFFFFFF;
  // Entries a few steps apart inside one small corner of the cube: most
  // cells there are split between them.
  for (uint32_t i = 0; i < 64; ++i)
    clustered.push_back((i % 4 * 3) << 16 | (i / 4 % 4 * 5) << 8 |
                        (i / 16 * 2));
  for (uint32_t i = 0; i < 40; ++i) repeated.push_back(i % 10 * 0x1A1A1A);
  auto sixteen = plat::gdi::SixteenColors();
  // A later entry nearer to a cell's first corner, and an earlier one that
  // ties with it at the far corner: that corner belongs to the earlier.
  const std::vector<uint32_t> far_tie = {0x00001E, 0x000000},
                              far_tie_red = {0x2E0000, 0x000000};
  const std::vector<std::vector<uint32_t>> tables = {
      random,
      clustered,
      repeated,
      {sixteen.begin(), sixteen.end()},
      far_tie,
      far_tie_red,
      {0x000000, 0xFFFFFF},
      {0x808080}};
  for (const auto& table : tables) {
    NearestColor fast(table);
    std::vector<uint32_t> colors;
    for (int i = 0; i < 40000; ++i) colors.push_back(rnd() & 0xFFFFFF);
    // Exact entries, their neighbours and the midpoints between pairs,
    // where ties are decided by the index.
    for (size_t i = 0; i < table.size(); ++i) {
      colors.push_back(table[i]);
      colors.push_back(table[i] ^ 0x010101);
      uint32_t j = table[(i + 1) % table.size()];
      colors.push_back(((table[i] & 0xFEFEFE) + (j & 0xFEFEFE)) / 2);
    }
    for (int i = 0; i < 32768; i += 7)  // a corner of many cells
      colors.push_back(uint32_t(i >> 10) << 19 | uint32_t(i >> 5 & 31) << 11 |
                       uint32_t(i & 31) << 3);
    std::vector<uint8_t> got(colors.size());
    fast.Indices(colors.data(), int(colors.size()), got.data());
    for (size_t k = 0; k < colors.size(); ++k) {
      ASSERT_EQ(got[k], Plain(table, colors[k]))
          << std::hex << colors[k] << " in a table of " << std::dec
          << table.size();
      ASSERT_EQ(fast.Index(colors[k] | 0xFF000000u), got[k]);
    }
  }
}

// Rows made of runs of one colour, as a screen holds them: runs of every
// length from 1 to 40 across the groups the match works in, colours new
// to it in the middle of a row, neighbours that differ only in the ignored
// high byte, and widths that end inside a group; then rows where no two
// neighbours are alike (a dithered picture), and rows that change between
// the two every 300 pixels.
TEST(NearestColor, AnswersRowsOfRunsLikeAPlainSearch) {
  Lcg rnd{11};
  std::vector<uint32_t> table(256);
  for (uint32_t& c : table) c = rnd() & 0xFFFFFF;
  for (int kind = 0; kind < 3; ++kind)
    for (int width : {1, 15, 16, 17, 255, 256, 257, 600, 1920}) {
      NearestColor fast(table);
      for (int pass = 0; pass < 2; ++pass) {  // then with the colours known
        std::vector<uint32_t> row;
        Lcg pick{uint32_t(width)};
        auto next = [&](int len) {
          bool single = kind == 1 || (kind == 2 && row.size() / 300 % 2 == 1);
          return single ? 1 : len % 40 + 1;
        };
        for (int len = 1; int(row.size()) < width; len = next(len)) {
          uint32_t c =
              pick() % 3 == 0 ? table[pick() % 256] : pick() & 0xFFFFFF;
          for (int k = 0; k < len && int(row.size()) < width; ++k)
            row.push_back(c | (k % 2 ? 0x5A000000u : 0));
        }
        std::vector<uint8_t> got(row.size() + 1, 0xEE);
        fast.Indices(row.data(), width, got.data());
        for (int x = 0; x < width; ++x)
          ASSERT_EQ(got[size_t(x)], Plain(table, row[size_t(x)] & 0xFFFFFF))
              << "kind " << kind << " width " << width << " pass " << pass
              << " pixel " << x;
        EXPECT_EQ(got[size_t(width)], 0xEE) << "written past the row";
      }
    }
}

// GetDIBits keeps the matches of the tables it used last: going round
// more tables than it keeps, each call still answers from its own table.
class KeptMatches : public gditest::GdiTest {};

TEST_F(KeptMatches, EachTableAnswersForItselfAcrossCalls) {
  const int w = 64;
  HDC mem = Mem(w, 1);
  Lcg rnd{99};
  std::vector<uint32_t> pixels(w);
  for (int x = 0; x < w; ++x) {
    pixels[static_cast<size_t>(x)] = rnd() & 0xFFFFFF;
    uint32_t c = pixels[static_cast<size_t>(x)];
    SetPixel(mem, x, 0, RGB(c >> 16, (c >> 8) & 255, c & 255));
  }
  HBITMAP bmp(plat::gdi::GetDc(mem)->state.bitmap);
  std::vector<std::vector<uint32_t>> tables(6, std::vector<uint32_t>(256));
  std::vector<HPALETTE> palettes;
  for (auto& t : tables) {
    std::vector<uint8_t> mem_pal(8 + 4 * 256);
    auto* lp = reinterpret_cast<LOGPALETTE*>(mem_pal.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (size_t i = 0; i < 256; ++i) {
      t[i] = rnd() & 0xFFFFFF;
      lp->palPalEntry[i] = {BYTE(t[i] >> 16), BYTE(t[i] >> 8), BYTE(t[i]), 0};
    }
    palettes.push_back(CreatePalette(lp));
  }
  std::vector<uint8_t> info(40 + 1024 + w);
  for (int round = 0; round < 3; ++round)
    for (size_t k = 0; k < tables.size(); ++k) {
      HPALETTE old = SelectPalette(screen_, palettes[k], FALSE);
      BITMAPINFOHEADER bi{40, w, 1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
      std::memcpy(info.data(), &bi, 40);
      ASSERT_EQ(
          GetDIBits(screen_, bmp, 0, 1, info.data() + 1064,
                    reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS),
          1);
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(info[1064 + static_cast<size_t>(x)],
                  Plain(tables[k], pixels[static_cast<size_t>(x)]))
            << "table " << k << " round " << round << " pixel " << x;
      SelectPalette(screen_, old, FALSE);
    }
  for (HPALETTE p : palettes) DeleteObject(HGDIOBJ(p));
}

// Rows of the same colours as the row before take its indices; a row that
// differs only in its last pixel, or is the same again after another,
// still gets its own.
TEST_F(KeptMatches, RepeatedRowsAnswerAsTheirOwn) {
  const int w = 37, h = 7;
  HDC mem = Mem(w, h);
  Lcg rnd{5};
  std::vector<uint32_t> base(w);
  for (uint32_t& c : base) c = rnd() & 0xFFFFFF;
  std::vector<std::vector<uint32_t>> rows(h, base);
  rows[2][w - 1] ^= 0x808080;  // then 3 as 2, 4 as 0 again
  rows[3] = rows[2];
  rows[5] = rows[4];
  rows[6][0] ^= 0x404040;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = rows[size_t(y)][size_t(x)];
      SetPixel(mem, x, y, RGB(c >> 16, (c >> 8) & 255, c & 255));
    }
  HBITMAP bmp(plat::gdi::GetDc(mem)->state.bitmap);
  std::vector<uint8_t> mem_pal(8 + 4 * 256);
  auto* lp = reinterpret_cast<LOGPALETTE*>(mem_pal.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  std::vector<uint32_t> table(256);
  for (size_t i = 0; i < 256; ++i) {
    table[i] = rnd() & 0xFFFFFF;
    lp->palPalEntry[i] = {BYTE(table[i] >> 16), BYTE(table[i] >> 8),
                          BYTE(table[i]), 0};
  }
  HPALETTE pal = CreatePalette(lp);
  HPALETTE old = SelectPalette(screen_, pal, FALSE);
  const size_t stride = (w + 3) / 4 * 4;
  std::vector<uint8_t> info(1064 + stride * h);
  BITMAPINFOHEADER bi{40, w, h, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(info.data(), &bi, 40);
  ASSERT_EQ(
      GetDIBits(screen_, bmp, 0, h, info.data() + 1064,
                reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS),
      h);
  for (int y = 0; y < h; ++y)  // DIB row 0 is the bottom one
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(info[1064 + stride * size_t(h - 1 - y) + size_t(x)],
                Plain(table, rows[size_t(y)][size_t(x)]))
          << "row " << y << " pixel " << x;
  SelectPalette(screen_, old, FALSE);
  DeleteObject(HGDIOBJ(pal));
}

}  // namespace
