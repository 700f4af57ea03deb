// Raster copies and fills: BitBlt, StretchBlt, PatBlt, FillRect,
// FrameRect, InvertRect, pixels, clipping, the screen and its dirty list.
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gdi_fixture.h"

namespace {

using gditest::GdiTest;
using gditest::kBlack;
using gditest::kWhite;

using GdiRaster = GdiTest;

// A distinct colour for each pixel of a small picture.
COLORREF Tag(int x, int y) { return RGB(10 + x, 100 + y, 200); }

void Paint(HDC dc, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(dc, x, y, Tag(x, y));
}

TEST_F(GdiRaster, BlacknessIsClippedAtTheEdges) {
  HDC dc = Mem(10, 8);
  PatBlt(dc, 0, 0, 10, 8, WHITENESS);
  EXPECT_TRUE(BitBlt(dc, -3, -2, 6, 5, HDC(), 0, 0, BLACKNESS));
  EXPECT_TRUE(BitBlt(dc, 8, 7, 50, 50, HDC(), 0, 0, BLACKNESS));
  EXPECT_EQ(Art(dc, 10, 8, kBlack),
            "###.......\n"
            "###.......\n"
            "###.......\n"
            "..........\n"
            "..........\n"
            "..........\n"
            "..........\n"
            "........##\n");
}

TEST_F(GdiRaster, SrcCopyIsClippedOnBothSides) {
  HDC src = Mem(4, 4);
  Paint(src, 4, 4);
  HDC dst = Mem(10, 8);
  PatBlt(dst, 0, 0, 10, 8, WHITENESS);
  // Destination edge: only the 2 x 2 that fits arrives.
  EXPECT_TRUE(BitBlt(dst, 8, 6, 4, 4, src, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(dst, 8, 6), Tag(0, 0));
  EXPECT_EQ(GetPixel(dst, 9, 7), Tag(1, 1));
  EXPECT_EQ(GetPixel(dst, 7, 6), kWhite);
  // Source edge: what lies outside the source leaves the destination.
  EXPECT_TRUE(BitBlt(dst, 0, 0, 4, 4, src, -1, -2, SRCCOPY));
  EXPECT_EQ(GetPixel(dst, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(dst, 0, 2), kWhite);
  EXPECT_EQ(GetPixel(dst, 1, 1), kWhite);
  EXPECT_EQ(GetPixel(dst, 1, 2), Tag(0, 0));
  EXPECT_EQ(GetPixel(dst, 3, 3), Tag(2, 1));
  // Entirely outside: nothing, and still a success.
  EXPECT_TRUE(BitBlt(dst, 20, 20, 4, 4, src, 0, 0, SRCCOPY));
  EXPECT_TRUE(BitBlt(dst, 0, 0, 0, 0, src, 0, 0, SRCCOPY));
}

TEST_F(GdiRaster, OverlappingCopyWithinOneBitmap) {
  HDC dc = Mem(6, 6);
  Paint(dc, 6, 6);
  EXPECT_TRUE(BitBlt(dc, 1, 1, 5, 5, dc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(dc, 5, 5), Tag(4, 4));
  EXPECT_EQ(GetPixel(dc, 1, 1), Tag(0, 0));
  EXPECT_TRUE(BitBlt(dc, 0, 0, 5, 5, dc, 1, 1, SRCCOPY));
  EXPECT_EQ(GetPixel(dc, 0, 0), Tag(0, 0));
  EXPECT_EQ(GetPixel(dc, 4, 4), Tag(4, 4));
}

TEST_F(GdiRaster, RasterOperationsCombinePatternSourceAndDestination) {
  const uint32_t S = 0x0FF055, D = 0x3333AA, P = 0x5A00FF;
  struct Case {
    DWORD rop;
    uint32_t want;
  } cases[] = {
      {SRCCOPY, S},
      {SRCPAINT, S | D},
      {SRCAND, S & D},
      {SRCINVERT, S ^ D},
      {SRCERASE, S & ~D},
      {NOTSRCCOPY, ~S},
      {NOTSRCERASE, ~(S | D)},
      {MERGECOPY, P & S},
      {MERGEPAINT, ~S | D},
      {PATCOPY, P},
      {PATPAINT, P | ~S | D},
      {PATINVERT, P ^ D},
      {DSTINVERT, ~D},
      {BLACKNESS, 0},
      {WHITENESS, ~0u},
      {0x00B8074AL, (P & ~S) | (D & S)},  // PSDPxax
  };
  HDC src = Mem(1, 1);
  SetPixel(src, 0, 0, S);  // the COLORREF bytes are the test's bits
  HDC dst = Mem(1, 1);
  HBRUSH brush = CreateSolidBrush(P);
  HGDIOBJ old = SelectObject(dst, HGDIOBJ(brush));
  for (const Case& c : cases) {
    SetPixel(dst, 0, 0, D);
    EXPECT_TRUE(BitBlt(dst, 0, 0, 1, 1, src, 0, 0, c.rop));
    EXPECT_EQ(GetPixel(dst, 0, 0), c.want & 0xFFFFFF) << std::hex << c.rop;
  }
  SelectObject(dst, old);
  DeleteObject(HGDIOBJ(brush));
}

TEST_F(GdiRaster, MonochromeAndColourConvertThroughTheDcColours) {
  // Mono -> colour: 0 bits take the destination's text colour, 1 bits its
  // background colour.
  const uint8_t bits[] = {0x40, 0};  // pixel 0 black (0), pixel 1 white (1)
  HDC mono = Mem(1, 1);
  HBITMAP mbmp = CreateBitmap(2, 1, 1, 1, bits);
  HGDIOBJ old = SelectObject(mono, HGDIOBJ(mbmp));
  HDC colour = Mem(2, 1);
  SetTextColor(colour, RGB(255, 0, 0));
  SetBkColor(colour, RGB(0, 255, 0));
  BitBlt(colour, 0, 0, 2, 1, mono, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(colour, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(colour, 1, 0), RGB(0, 255, 0));
  // Colour -> mono: the source's background colour becomes white, all else
  // black.
  SetPixel(colour, 0, 0, RGB(0, 0, 255));
  SetPixel(colour, 1, 0, RGB(255, 255, 255));
  SetBkColor(colour, RGB(0, 0, 255));
  BitBlt(mono, 0, 0, 2, 1, colour, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mono, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(mono, 1, 0), kBlack);
  // Inverting a mono bitmap flips its bits.
  PatBlt(mono, 0, 0, 2, 1, DSTINVERT);
  EXPECT_EQ(GetPixel(mono, 0, 0), kBlack);
  EXPECT_EQ(GetPixel(mono, 1, 0), kWhite);
  SelectObject(mono, old);
  DeleteObject(HGDIOBJ(mbmp));
}

TEST_F(GdiRaster, StretchBltSamplesNearestPixels) {
  HDC src = Mem(2, 2);
  Paint(src, 2, 2);
  HDC dst = Mem(6, 4);
  PatBlt(dst, 0, 0, 6, 4, WHITENESS);
  SetStretchBltMode(dst, COLORONCOLOR);
  EXPECT_TRUE(StretchBlt(dst, 0, 0, 4, 4, src, 0, 0, 2, 2, SRCCOPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(GetPixel(dst, x, y), Tag(x / 2, y / 2)) << x << "," << y;
  EXPECT_EQ(GetPixel(dst, 4, 0), kWhite);
}

// A negative extent mirrors and covers x + w + 1 ... x: StretchBlt(dst, 1,
// 0, -2, 2, ...) fills columns 1 and 0. Negative source extents count the
// same way; equal signs copy unmirrored.
TEST_F(GdiRaster, MirroredStretchesCoverTheirStartingPixel) {
  HDC src = Mem(2, 2);
  Paint(src, 2, 2);
  // a b   the source's pixels, '.' the white the target held
  // c d
  auto art = [&](HDC dc) {
    std::string s;
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) {
        COLORREF c = GetPixel(dc, x, y);
        char ch = '?';
        if (c == kWhite) ch = '.';
        for (int k = 0; k < 4; ++k)
          if (c == Tag(k % 2, k / 2)) ch = static_cast<char>('a' + k);
        s += ch;
      }
      s += '\n';
    }
    return s;
  };
  struct {
    int x, y, w, h, xs, ys, ws, hs;
    const char* want;
  } cases[] = {
      {1, 0, -2, 2, 0, 0, 2, 2, "ba..\ndc..\n....\n"},
      {0, 1, 2, -2, 0, 0, 2, 2, "cd..\nab..\n....\n"},
      {1, 1, -2, -2, 0, 0, 2, 2, "dc..\nba..\n....\n"},
      {3, 2, -2, 1, 0, 0, 2, 2, "....\n....\n..dc\n"},  // rows shrunk
      {0, 0, 2, 2, 1, 0, -2, 2, "ba..\ndc..\n....\n"},
      {0, 0, 2, 2, 0, 1, 2, -2, "cd..\nab..\n....\n"},
      {1, 0, -2, 2, 1, 0, -2, 2, "ab..\ncd..\n....\n"},
      // Columns 3 ... 0 from 2 source columns: the right pair shows a.
      {3, 0, -4, 1, 0, 0, 2, 1, "bbaa\n....\n....\n"},
  };
  HDC dst = Mem(4, 3);
  SetStretchBltMode(dst, COLORONCOLOR);
  for (const auto& c : cases) {
    PatBlt(dst, 0, 0, 4, 3, WHITENESS);
    EXPECT_TRUE(StretchBlt(dst, c.x, c.y, c.w, c.h, src, c.xs, c.ys, c.ws, c.hs,
                           SRCCOPY));
    EXPECT_EQ(art(dst), c.want)
        << c.x << "," << c.y << "," << c.w << "," << c.h << " from " << c.xs
        << "," << c.ys << "," << c.ws << "," << c.hs;
  }
}

TEST_F(GdiRaster, ShrinkingFollowsTheStretchMode) {
  // One black pixel among three white ones, shrunk to one pixel: AND keeps
  // the black, OR the white, COLORONCOLOR samples the nearest.
  const uint8_t bits[] = {0x70, 0};
  HDC src = Mem(1, 1);
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
  HGDIOBJ old = SelectObject(src, HGDIOBJ(mono));
  HDC dst = Mem(1, 1, 1, 1);
  struct {
    int mode;
    COLORREF want;
  } cases[] = {
      {BLACKONWHITE, kBlack}, {WHITEONBLACK, kWhite}, {COLORONCOLOR, kWhite}};
  for (const auto& c : cases) {
    SetStretchBltMode(dst, c.mode);
    EXPECT_TRUE(StretchBlt(dst, 0, 0, 1, 1, src, 0, 0, 4, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(dst, 0, 0), c.want) << c.mode;
  }
  SelectObject(src, old);
  DeleteObject(HGDIOBJ(mono));
}

TEST_F(GdiRaster, InvertRectTwiceRestores) {
  HDC dc = Mem(7, 5);
  Paint(dc, 7, 5);
  RECT r{1, 1, 6, 4};
  InvertRect(dc, &r);
  EXPECT_EQ(GetPixel(dc, 1, 1), Tag(1, 1) ^ 0xFFFFFF);
  EXPECT_EQ(GetPixel(dc, 5, 3), Tag(5, 3) ^ 0xFFFFFF);
  EXPECT_EQ(GetPixel(dc, 6, 3), Tag(6, 3));  // right edge outside
  EXPECT_EQ(GetPixel(dc, 0, 0), Tag(0, 0));
  InvertRect(dc, &r);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(GetPixel(dc, x, y), Tag(x, y));
}

TEST_F(GdiRaster, FillAndFrameRect) {
  HDC dc = Mem(6, 5);
  PatBlt(dc, 0, 0, 6, 5, WHITENESS);
  HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
  RECT frame{0, 0, 6, 5};
  FrameRect(dc, &frame, black);
  RECT fill{2, 2, 4, 3};
  FillRect(dc, &fill, black);
  EXPECT_EQ(Art(dc, 6, 5, kBlack),
            "######\n"
            "#....#\n"
            "#.##.#\n"
            "#....#\n"
            "######\n");
  // The null brush paints nothing; an empty rectangle neither.
  RECT all{0, 0, 6, 5};
  FillRect(dc, &all, HBRUSH(GetStockObject(NULL_BRUSH)));
  RECT empty{3, 3, 3, 5}, inverted{5, 4, 1, 1};
  FillRect(dc, &empty, HBRUSH(GetStockObject(WHITE_BRUSH)));
  FillRect(dc, &inverted, HBRUSH(GetStockObject(WHITE_BRUSH)));
  InvertRect(dc, &inverted);
  EXPECT_EQ(GetPixel(dc, 3, 2), kBlack);
  EXPECT_EQ(GetPixel(dc, 3, 4), kBlack);
  EXPECT_EQ(FillRect(dc, nullptr, black), 0);
}

// The Windows 3.x default system colours, and a brush given as COLOR_x + 1
// painting in that colour.
TEST_F(GdiRaster, SystemColoursAndSystemColourBrushes) {
  const struct {
    int index;
    COLORREF color;
  } cases[] = {
      {COLOR_WINDOW, RGB(255, 255, 255)},
      {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
      {COLOR_BTNFACE, RGB(192, 192, 192)},
      {COLOR_BTNTEXT, RGB(0, 0, 0)},
      {COLOR_BTNSHADOW, RGB(128, 128, 128)},
      {COLOR_WINDOWFRAME, RGB(0, 0, 0)},
      {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
      {COLOR_ACTIVECAPTION, RGB(0, 0, 128)},
  };
  HDC dc = Mem(2, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(GetSysColor(c.index), c.color);
    PatBlt(dc, 0, 0, 2, 1, c.color == kBlack ? WHITENESS : BLACKNESS);
    RECT r{0, 0, 1, 1};
    EXPECT_NE(FillRect(dc, &r, HBRUSH(static_cast<uint16_t>(c.index + 1))), 0);
    EXPECT_EQ(GetPixel(dc, 0, 0), c.color);
    EXPECT_NE(GetPixel(dc, 1, 0), c.color);
  }
}

TEST_F(GdiRaster, ClipRectanglesLimitDrawing) {
  HDC dc = Mem(8, 4);
  PatBlt(dc, 0, 0, 8, 4, WHITENESS);
  EXPECT_EQ(IntersectClipRect(dc, 1, 0, 7, 4), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(dc, 3, 1, 5, 3), COMPLEXREGION);
  PatBlt(dc, 0, 0, 8, 4, BLACKNESS);
  EXPECT_EQ(Art(dc, 8, 4, kBlack),
            ".######.\n"
            ".##..##.\n"
            ".##..##.\n"
            ".######.\n");
  EXPECT_EQ(SetPixel(dc, 3, 1, kBlack), CLR_INVALID);
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);  // outside the clip
  EXPECT_EQ(IntersectClipRect(dc, 20, 20, 30, 30), NULLREGION);
}

TEST_F(GdiRaster, ScreenDcDrawsInsideItsVisibleAreaAndMarksItDirty) {
  plat::TheScreen().TakeDirty();
  // Logical (0, 0) at screen (100, 50); visible: two pieces of the window.
  plat::PixelRect vis[] = {{100, 50, 110, 55}, {100, 58, 104, 60}};
  HDC dc = plat::gdi::CreateScreenDC(100, 50, vis);
  ASSERT_TRUE(dc);
  EXPECT_TRUE(PatBlt(dc, -10, -10, 50, 50, WHITENESS));
  auto& scr = plat::TheScreen();
  EXPECT_EQ(scr.Row(50)[100], 0xFFFFFFu);
  EXPECT_EQ(scr.Row(54)[109], 0xFFFFFFu);
  EXPECT_EQ(scr.Row(55)[100], 0u);  // not visible
  EXPECT_EQ(scr.Row(59)[103], 0xFFFFFFu);
  EXPECT_EQ(scr.Row(59)[104], 0u);
  EXPECT_EQ(scr.Row(49)[100], 0u);
  EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);
  auto dirty = scr.TakeDirty();
  ASSERT_FALSE(dirty.empty());
  long covered = 0;
  for (auto& d : dirty) {
    EXPECT_GE(d.left, 100);
    EXPECT_GE(d.top, 50);
    EXPECT_LE(d.right, 110);
    EXPECT_LE(d.bottom, 60);
    covered += static_cast<long>(d.Area());
  }
  EXPECT_GE(covered, 58);
  // A bitmap copied to the screen lands at the DC's origin.
  HDC src = Mem(2, 2);
  Paint(src, 2, 2);
  BitBlt(dc, 1, 1, 2, 2, src, 0, 0, SRCCOPY);
  EXPECT_EQ(scr.Row(51)[101], 0x0A64C8u);
  plat::gdi::DeleteScreenDC(dc);
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
}

// Where the screen is shown by comparing with what is shown, a copy onto
// it records, as changed, the 32 x 8 tiles it changed and no other: widths
// around the vector width (16 pixels) and the tile width, random pixels,
// then a few of them changed.
TEST_F(GdiRaster, CopyOntoTheScreenRecordsTheTilesItChanged) {
  auto& scr = plat::TheScreen();
  scr.SetNotesChanges(true);
  std::mt19937 rng(29);
  std::vector<plat::PixelRect> dirty, changed;
  for (int w : {1, 2, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 100}) {
    const int h = 11, x0 = 5 + w % 7, y0 = 3;
    HDC src = Mem(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) SetPixel(src, x, y, rng() & 0xFFFFFF);
    BitBlt(screen_, x0, y0, w, h, src, 0, 0, SRCCOPY);
    scr.TakeDirty(dirty, changed);
    std::set<std::pair<int, int>> pixels, want;  // want: tiles (column, row)
    while (pixels.size() < 3) pixels.insert({int(rng() % w), int(rng() % h)});
    for (auto [x, y] : pixels) {
      SetPixel(src, x, y, GetPixel(src, x, y) ^ 0x010000);
      want.insert({x / 32, y / 8});
    }
    BitBlt(screen_, x0, y0, w, h, src, 0, 0, SRCCOPY);
    scr.TakeDirty(dirty, changed);
    EXPECT_TRUE(dirty.empty()) << w;
    std::set<std::pair<int, int>> got;
    for (const auto& r : changed)
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
          got.insert({(x - x0) / 32, (y - y0) / 8});
    EXPECT_EQ(got, want) << w;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        COLORREF c = GetPixel(src, x, y);
        ASSERT_EQ(scr.Row(y0 + y)[x0 + x], uint32_t(GetRValue(c)) << 16 |
                                               GetGValue(c) << 8 | GetBValue(c))
            << w << " at " << x << ", " << y;
      }
  }
  scr.SetNotesChanges(false);
}

TEST_F(GdiRaster, OverlappingVisibleRectanglesInvertOnce) {
  plat::PixelRect vis[] = {{0, 0, 6, 4}, {3, 2, 9, 6}, {0, 0, 6, 4}};
  HDC dc = plat::gdi::CreateScreenDC(0, 0, vis);
  RECT r{0, 0, 10, 10};
  InvertRect(dc, &r);
  auto& scr = plat::TheScreen();
  for (auto [x, y] : {std::pair{0, 0}, {4, 3}, {5, 3}, {8, 5}, {3, 2}})
    EXPECT_EQ(scr.Row(y)[x], 0xFFFFFFu) << x << "," << y;
  EXPECT_EQ(scr.Row(5)[0], 0u);
  plat::gdi::DeleteScreenDC(dc);
}

TEST_F(GdiRaster, CoverageBlendsTextColourOverTheTarget) {
  HDC dc = Mem(4, 2);
  PatBlt(dc, 0, 0, 4, 2, WHITENESS);
  const uint8_t alpha[] = {0, 128, 255, 255, 255, 0, 0, 0};
  plat::gdi::DrawCoverage(dc, 0, 0, 4, 2, alpha, 4, RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(127, 127, 127));
  EXPECT_EQ(GetPixel(dc, 2, 0), kBlack);
  EXPECT_EQ(GetPixel(dc, 0, 1), kBlack);
  EXPECT_EQ(GetPixel(dc, 1, 1), kWhite);
  // Clipped at the edges; a stride larger than the width.
  const uint8_t big[] = {255, 255, 255, 9, 255, 255, 255, 9};
  plat::gdi::DrawCoverage(dc, 2, 1, 3, 2, big, 4, RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 2, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 3, 1), RGB(255, 0, 0));
}

}  // namespace
