// Stretch modes of StretchDIBits: a new DC shrinks in BLACKONWHITE (the
// dropped pixels ANDed in), WHITEONBLACK ORs them, COLORONCOLOR drops
// them; growing is the same in every mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi_fixture.h"
#include "packed_dib.h"

namespace {

using gditest::GdiTest;
using gditest::kBlack;
using gditest::kWhite;

// An 8-bit DIB of w x h in a block of its own; index 0 is black, 1 white,
// 2 red (0xFF0000), 3 blue; `art` gives one character a pixel, rows
// top-down: '#' black, '.' white, 'r' red, 'b' blue.
struct Dib {
  HGLOBAL block;
  BITMAPINFO* info;
  BYTE* bits;
};

Dib MakeDib(int w, int h, const std::string& art) {
  const size_t stride = static_cast<size_t>((w + 3) & ~3);
  BITMAPINFOHEADER bi{40, w, h, 1, 8, BI_RGB, 0, 0, 0, 4, 0};
  const RGBQUAD table[4] = {
      {0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}};
  std::vector<BYTE> pixels(stride * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      char c = art[static_cast<size_t>(y * w + x)];
      pixels[stride * (h - 1 - y) + x] = c == '#'   ? 0
                                         : c == '.' ? 1
                                         : c == 'r' ? 2
                                                    : 3;
    }
  Dib d;
  d.block = quibtest::PackDib(bi, table, pixels);
  BYTE* p = static_cast<BYTE*>(GlobalLock(d.block));
  d.info = reinterpret_cast<BITMAPINFO*>(p);
  d.bits = p + 56;
  return d;
}

void FreeDib(Dib& d) {
  GlobalUnlock(d.block);
  GlobalFree(d.block);
}

class StretchMode : public GdiTest {};

TEST_F(StretchMode, ShrinkingCombinesOrDropsPixels) {
  // One black pixel in the upper left of four white ones per 2 x 2 cell,
  // shrunk to 2 x 2: AND keeps the black, OR the white, COLORONCOLOR
  // takes the pixel nearest each cell's centre (the lower right).
  Dib d = MakeDib(4, 4,
                  "#..."
                  "...."
                  "..r."
                  "....");
  HDC dst = Mem(2, 2);
  EXPECT_EQ(GetStretchBltMode(dst), BLACKONWHITE);
  struct {
    int mode;
    std::string art;
    COLORREF red_cell;
  } cases[] = {
      {BLACKONWHITE, "#...", RGB(255, 0, 0)},
      {WHITEONBLACK, "....", kWhite},
      {COLORONCOLOR, "....", kWhite},
  };
  for (const auto& c : cases) {
    SetStretchBltMode(dst, c.mode);
    PatBlt(dst, 0, 0, 2, 2, BLACKNESS);
    EXPECT_EQ(StretchDIBits(dst, 0, 0, 2, 2, 0, 0, 4, 4, d.bits, d.info,
                            DIB_RGB_COLORS, SRCCOPY),
              4);
    std::string got = Art(dst, 2, 2, kBlack);
    got.erase(std::remove(got.begin(), got.end(), '\n'), got.end());
    EXPECT_EQ(got, c.art) << c.mode;
    EXPECT_EQ(GetPixel(dst, 1, 1), c.red_cell) << c.mode;
  }
  FreeDib(d);
}

TEST_F(StretchMode, ShrinkingOneAxisAndMirroring) {
  // 4 x 1 onto 1 x 3: the columns combine, the row repeats.
  Dib d = MakeDib(4, 1, "...#");
  HDC dst = Mem(3, 3);
  SetStretchBltMode(dst, BLACKONWHITE);
  PatBlt(dst, 0, 0, 3, 3, WHITENESS);
  StretchDIBits(dst, 0, 0, 1, 3, 0, 0, 4, 1, d.bits, d.info, DIB_RGB_COLORS,
                SRCCOPY);
  EXPECT_EQ(Art(dst, 3, 3, kBlack), "#..\n#..\n#..\n");
  FreeDib(d);
  // Mirrored onto columns 2 and 1: the right half of the source lands on
  // the left; column 0 keeps its black.
  Dib m = MakeDib(4, 1, "##..");
  PatBlt(dst, 0, 0, 3, 3, BLACKNESS);
  SetStretchBltMode(dst, WHITEONBLACK);
  StretchDIBits(dst, 2, 0, -2, 1, 0, 0, 4, 1, m.bits, m.info, DIB_RGB_COLORS,
                SRCCOPY);
  EXPECT_EQ(Art(dst, 3, 1, kBlack), "#.#\n");
  FreeDib(m);
}

// A negative target extent mirrors and covers x + w + 1 ... x: (1, 0, -2,
// 2) fills columns 1 and 0; rows alike.
TEST_F(StretchMode, MirroredTargetsCoverTheirStartingPixel) {
  Dib d = MakeDib(2, 2,
                  "#r"
                  "b.");
  HDC dst = Mem(4, 3);
  SetStretchBltMode(dst, COLORONCOLOR);
  HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));  // '-': left alone
  auto art = [&] {
    std::string s;
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) {
        COLORREF c = GetPixel(dst, x, y);
        s += c == kBlack           ? '#'
             : c == kWhite         ? '.'
             : c == RGB(255, 0, 0) ? 'r'
             : c == RGB(0, 0, 255) ? 'b'
             : c == RGB(0, 128, 0) ? '-'
                                   : '?';
      }
      s += '\n';
    }
    return s;
  };
  struct {
    int x, y, w, h, ys, hs;
    const char* want;
  } cases[] = {
      {1, 0, -2, 2, 0, 2, "r#--\n.b--\n----\n"},
      {0, 1, 2, -2, 0, 2, "b.--\n#r--\n----\n"},
      {1, 1, -2, -2, 0, 2, ".b--\nr#--\n----\n"},
      // The top row of the picture (row 1 from the bottom), doubled onto
      // columns 3 ... 0.
      {3, 0, -4, 1, 1, 1, "rr##\n----\n----\n"},
      {3, 2, -2, -2, 0, 2, "----\n--.b\n--r#\n"},
  };
  RECT all{0, 0, 4, 3};
  for (const auto& c : cases) {
    FillRect(dst, &all, green);
    StretchDIBits(dst, c.x, c.y, c.w, c.h, 0, c.ys, 2, c.hs, d.bits, d.info,
                  DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(art(), c.want) << c.x << "," << c.y << "," << c.w << "," << c.h;
  }
  DeleteObject(HGDIOBJ(green));
  FreeDib(d);
}

TEST_F(StretchMode, GrowingIsTheSameInEveryMode) {
  Dib d = MakeDib(2, 2,
                  "#r"
                  "b.");
  HDC dst = Mem(4, 4);
  std::vector<COLORREF> first;
  for (int mode : {BLACKONWHITE, WHITEONBLACK, COLORONCOLOR}) {
    SetStretchBltMode(dst, mode);
    StretchDIBits(dst, 0, 0, 4, 4, 0, 0, 2, 2, d.bits, d.info, DIB_RGB_COLORS,
                  SRCCOPY);
    std::vector<COLORREF> px;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) px.push_back(GetPixel(dst, x, y));
    if (first.empty()) first = px;
    EXPECT_EQ(px, first) << mode;
  }
  EXPECT_EQ(first[0], kBlack);
  EXPECT_EQ(first[3], RGB(255, 0, 0));
  EXPECT_EQ(first[12], RGB(0, 0, 255));
  EXPECT_EQ(first[15], kWhite);
  FreeDib(d);
}

}  // namespace
