// Run-length data (BI_RLE8, BI_RLE4) decoded by the platform: every escape,
// runs past a row's end, streams cut short or ending early, the window
// form against a plain reading, and encoding then decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "gdi/rle.h"

namespace {

namespace rle = plat::gdi::rle;

std::vector<uint8_t> Plane(int w, int h) {
  return std::vector<uint8_t>(static_cast<size_t>(w) * h, 0);
}

// Rows of the plane as text, top row (stored last) first.
std::vector<std::vector<int>> Rows(const std::vector<uint8_t>& p, int w,
                                   int h) {
  std::vector<std::vector<int>> out;
  for (int y = h - 1; y >= 0; --y)
    out.emplace_back(p.begin() + y * w, p.begin() + (y + 1) * w);
  return out;
}

TEST(Rle8, EveryEscape) {
  const std::vector<uint8_t> data = {
      3, 0x05,              // run: 5 5 5
      0, 3,    1, 2, 3, 0,  // absolute 3 + pad: 1 2 3
      0, 0,                 // end of line
      0, 2,    2, 0,        // delta right 2
      2, 0x07,              // run: 7 7
      0, 0,                 // end of line
      0, 4,    9, 8, 7, 6,  // absolute 4, no pad
      1, 0x0A,              // run: A
      0, 1};                // end of bitmap
  auto p = Plane(6, 3);
  ASSERT_TRUE(rle::Decode8(data, 6, 3, p));
  std::vector<std::vector<int>> want = {
      {9, 8, 7, 6, 10, 0}, {0, 0, 7, 7, 0, 0}, {5, 5, 5, 1, 2, 3}};
  EXPECT_EQ(Rows(p, 6, 3), want);
}

TEST(Rle4, EveryEscapeOddWidth) {
  const std::vector<uint8_t> data = {
      0, 3,    0x34, 0x50,  // absolute 3 (2 bytes): 3 4 5
      4, 0x12,              // run: 1 2 1 2
      0, 0,                 // end of line
      0, 2,    1,    1,     // delta (1, 1): column 1 of row 2
      3, 0x67,              // run from column 1: 6 7 6
      0, 1,                 // end of bitmap
  };
  auto p = Plane(7, 3);
  ASSERT_TRUE(rle::Decode4(data, 7, 3, p));
  // Row 1, skipped by the delta, stays 0.
  std::vector<std::vector<int>> want = {
      {0, 6, 7, 6, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, {3, 4, 5, 1, 2, 1, 2}};
  EXPECT_EQ(Rows(p, 7, 3), want);

  // An absolute run of 5 takes 4 bytes; the code after it is read from
  // the right place.
  const std::vector<uint8_t> abs5 = {0,    5, 0x89, 0xAB, 0xC0,
                                     0x00, 1, 0xD0, 0,    1};
  auto q = Plane(7, 1);
  ASSERT_TRUE(rle::Decode4(abs5, 7, 1, q));
  EXPECT_EQ(q, (std::vector<uint8_t>{8, 9, 10, 11, 12, 13, 0}));
}

TEST(Rle, RunsPastTheRowEndAreDroppedNotWrapped) {
  const std::vector<uint8_t> data = {10, 0x04, 0, 0, 1, 0x02, 0, 1};
  auto p = Plane(6, 2);
  ASSERT_TRUE(rle::Decode8(data, 6, 2, p));
  EXPECT_EQ(Rows(p, 6, 2), (std::vector<std::vector<int>>{{2, 0, 0, 0, 0, 0},
                                                          {4, 4, 4, 4, 4, 4}}));
}

// Streams that run past their rows or their data end there; what was
// decoded stays, pixels never set keep what the plane held (9), and
// nothing outside the plane or the data is touched.
TEST(Rle, StreamsEndWithinTheirBounds) {
  constexpr uint8_t o = 9;
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    std::vector<uint8_t> rle8, rle4;  // 4 x 2, bottom row first
  } cases[] = {
      {"pixels above the last row",
       {1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1},
       {1, o, o, o, 1, o, o, o},
       {0, o, o, o, 0, o, o, o}},
      {"delta above the last row, then a run",
       {0, 2, 0, 5, 1, 1, 0, 1},
       {o, o, o, o, o, o, o, o},
       {o, o, o, o, o, o, o, o}},
      {"absolute run longer than the data",
       {0, 5, 1, 2},
       {1, 2, o, o, o, o, o, o},
       {0, 1, 0, 2, o, o, o, o}},
      {"code cut in half",
       {1},
       {o, o, o, o, o, o, o, o},
       {o, o, o, o, o, o, o, o}},
      {"delta cut short",
       {3, 0x21, 0, 2, 1},
       {0x21, 0x21, 0x21, o, o, o, o, o},
       {2, 1, 2, o, o, o, o, o}},
      {"run past the row's end is cut there",
       {6, 0x34, 0, 0, 1, 5, 0, 1},
       {0x34, 0x34, 0x34, 0x34, 5, o, o, o},
       {3, 4, 3, 4, 0, o, o, o}},
      {"end of line after the last row, then the end",
       {4, 3, 0, 0, 4, 3, 0, 0, 0, 1},
       {3, 3, 3, 3, 3, 3, 3, 3},
       {0, 3, 0, 3, 0, 3, 0, 3}},
  };
  for (const Case& c : cases) {
    // The exact size, so a write outside is a sanitizer finding.
    std::vector<uint8_t> p(8, o), q(8, o);
    std::vector<uint8_t> data = c.data;
    EXPECT_TRUE(rle::Decode8(data, 4, 2, p)) << c.what;
    EXPECT_EQ(p, c.rle8) << c.what;
    EXPECT_TRUE(rle::Decode4(data, 4, 2, q)) << c.what;
    EXPECT_EQ(q, c.rle4) << c.what;
  }
  auto small = Plane(4, 1);
  EXPECT_FALSE(rle::Decode8(std::vector<uint8_t>{1, 1}, 4, 2, small));
}

// Pixel by pixel, the plainest reading of 8-bit runs into a window.
void ReadRle8(const std::vector<uint8_t>& d, size_t size,
              const rle::Window& w) {
  auto set = [&](long long x, long long y, uint8_t v) {
    if (x >= w.left && x < w.right && y >= w.bottom && y < w.top)
      w.at[(y - w.bottom) * w.pitch + (x - w.left)] = v;
  };
  size_t pos = 0;
  long long x = 0, y = 0;
  while (size - pos >= 2 && y < w.top) {
    const int n = d[pos], s = d[pos + 1];
    pos += 2;
    if (n != 0) {
      for (int i = 0; i < n; ++i) set(x + i, y, static_cast<uint8_t>(s));
      x += n;
    } else if (s == 0) {
      x = 0, ++y;
    } else if (s == 1) {
      return;
    } else if (s == 2) {
      if (size - pos < 2) return;
      x += d[pos], y += d[pos + 1], pos += 2;
    } else {
      for (int i = 0; i < s && pos + i < size; ++i) set(x + i, y, d[pos + i]);
      x += s;
      pos += std::min<size_t>(size - pos, (s + 1) & ~1);
    }
  }
}

// Long streams of every code form, runs of every length up to 255 among
// them, into whole and cut windows and cut short anywhere: the decoder
// sets exactly the pixels the plain reading sets, and the rest keep what
// the window held.
TEST(Rle8, LongStreamsSetWhatAPlainReadingSets) {
  std::mt19937 rng(11);
  auto rnd = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
  };
  const int width = 700, height = 24;
  std::vector<uint8_t> data;
  for (int y = 0; y < height; ++y) {
    int x = 0;
    while (x < width + 20) {
      const int kind = rnd(0, 19);
      if (kind == 0) {
        data.insert(data.end(), {0, 2, static_cast<uint8_t>(rnd(0, 30)),
                                 static_cast<uint8_t>(rnd(0, 1))});
        x += data[data.size() - 2];
      } else if (kind == 1 && x > width / 2) {
        break;  // an early end of line
      } else if (kind < 9) {
        const int n = kind < 5 ? rnd(1, 8) : rnd(1, 255);
        data.insert(data.end(), {static_cast<uint8_t>(n),
                                 static_cast<uint8_t>(rnd(0, 255))});
        x += n;
      } else {
        const int n = kind < 15 ? rnd(3, 70) : rnd(3, 255);
        data.insert(data.end(), {0, static_cast<uint8_t>(n)});
        for (int i = 0; i < n + (n & 1); ++i)
          data.push_back(static_cast<uint8_t>(rnd(0, 255)));
        x += n;
      }
    }
    data.insert(data.end(), {0, 0});
  }
  data.insert(data.end(), {0, 1});

  const struct {
    int left, bottom, right, top;
  } windows[] = {{0, 0, width, height},
                 {0, 0, width + 64, height + 2},
                 {65, 3, 650, 20},
                 {200, 0, 201, height}};
  for (const auto& win : windows) {
    for (size_t size : {data.size(), data.size() / 3 + 1, data.size() - 300,
                        data.size() - 255}) {
      const int cx = win.right - win.left, cy = win.top - win.bottom;
      // Exactly the window, so a write outside is a sanitizer finding.
      std::vector<uint8_t> got(static_cast<size_t>(cx) * cy, 0xEE), want = got;
      std::vector<uint8_t> cut(data.begin(), data.begin() + size);
      rle::Window w{win.left, win.bottom, win.right, win.top, got.data(), cx};
      rle::Decode8(cut, w);
      w.at = want.data();
      ReadRle8(data, size, w);
      EXPECT_EQ(got, want) << "window from " << win.left << "," << win.bottom
                           << ", " << size << " bytes";
    }
  }
}

TEST(Rle, EncodeThenDecodeGivesThePlaneBack) {
  std::mt19937 rng(7);
  for (int w : {1, 2, 3, 5, 17, 300}) {
    for (bool four : {false, true}) {
      int h = 4;
      auto plane = Plane(w, h);
      for (size_t i = 0; i < plane.size(); ++i) {
        // Mixed runs and noise, so every code form appears.
        int v = (i / 7) % 3 == 0 ? static_cast<int>(i / 7) : rng();
        plane[i] = static_cast<uint8_t>(four ? v & 15 : v & 255);
      }
      auto data = four ? rle::Encode4(plane, w, h) : rle::Encode8(plane, w, h);
      auto back = Plane(w, h);
      ASSERT_TRUE(four ? rle::Decode4(data, w, h, back)
                       : rle::Decode8(data, w, h, back))
          << w;
      EXPECT_EQ(back, plane) << "width " << w << (four ? " rle4" : " rle8");
    }
  }
}

// Streams of 8 x 2 pixels and the indices they give, rows bottom first;
// every pixel not set is 0.
TEST(Rle, EveryCodeOfAnEightByTwoPicture) {
  struct Case {
    const char* what;
    int bits;
    std::vector<uint8_t> data;
    std::vector<uint8_t> want;
  } const cases[] = {
      {"encoded run at an even column",
       4,
       {3, 0x12, 0, 1},
       {1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"encoded run at an odd column",
       4,
       {0, 2, 1, 0, 3, 0x12, 0, 1},
       {0, 1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"absolute run of 3 takes 2 bytes",
       4,
       {0, 3, 0x34, 0x50, 2, 0x66, 0, 1},
       {3, 4, 5, 6, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"absolute run of 5 takes 4 bytes",
       4,
       {0, 5, 0x12, 0x34, 0x50, 0, 1, 0x70, 0, 1},
       {1, 2, 3, 4, 5, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"absolute run at an odd column",
       4,
       {0, 2, 1, 0, 0, 5, 0x12, 0x34, 0x50, 0, 0, 1},
       {0, 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"delta (2, 1)",
       4,
       {2, 0x11, 0, 2, 2, 1, 2, 0x22, 0, 1},
       {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0}},
      {"run past the row's end is cut there",
       4,
       {0, 2, 5, 0, 6, 0x9A, 0, 0, 1, 0xB0, 0, 1},
       {0, 0, 0, 0, 0, 9, 10, 9, 11, 0, 0, 0, 0, 0, 0, 0}},
      {"absolute run past the row's end",
       4,
       {0, 2, 6, 0, 0, 3, 0x12, 0x30, 0, 0, 1, 0x40},
       {0, 0, 0, 0, 0, 0, 1, 2, 4, 0, 0, 0, 0, 0, 0, 0}},
      {"delta past the last row ends decoding",
       4,
       {1, 0x10, 0, 2, 0, 5, 1, 0x20},
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"end of line past the last row ends decoding",
       4,
       {0, 0, 0, 0, 3, 0x55, 0, 1},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"data cut in an absolute run",
       4,
       {2, 0x77, 0, 9, 0x12, 0x34},
       {7, 7, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"data cut in a code",
       4,
       {2, 0x77, 0, 2, 1},
       {7, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"8 bits: skipped pixels are 0",
       8,
       {3, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 2, 2, 0, 1, 9, 0, 1},
       {5, 5, 5, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0, 9, 0, 0}},
      {"8 bits: data cut in an absolute run",
       8,
       {1, 4, 0, 5, 1, 2},
       {4, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> got = Plane(8, 2);
    ASSERT_TRUE(c.bits == 4 ? rle::Decode4(c.data, 8, 2, got)
                            : rle::Decode8(c.data, 8, 2, got))
        << c.what;
    EXPECT_EQ(got, c.want) << c.what;
  }
}

}  // namespace
