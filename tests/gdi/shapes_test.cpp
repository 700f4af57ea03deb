// Shapes and mapping modes: the lens mask, the spin arrow's triangles,
// rectangles, lines, wide pens and the logical-to-device conversions.
#include <cmath>
#include <string>

#include "gdi_fixture.h"

namespace {

using gditest::GdiTest;
using gditest::kBlack;
using gditest::kWhite;

using GdiShapes = GdiTest;

// The lens of the saver: a square as wide as the screen / 3 + 10, masked
// by an ellipse drawn with a black pen as wide as the square.
TEST_F(GdiShapes, LensEllipseLeavesACircleWithABlackMargin) {
  for (int screen_w : {640, 800, 1024}) {
    SCOPED_TRACE(screen_w);
    const int lens = screen_w / 3 + 10, pen_w = lens;
    HDC dc = Mem(lens, lens);
    PatBlt(dc, 0, 0, lens, lens, WHITENESS);  // the picture
    HPEN pen = CreatePen(PS_SOLID, pen_w, RGB(0, 0, 0));
    HGDIOBJ old_pen = SelectObject(dc, HGDIOBJ(pen));
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const int lo = -pen_w / 2 + 4, hi = pen_w / 2 + lens - 4;
    if (lens == 223) {
      EXPECT_EQ(lo, -107);
      EXPECT_EQ(hi, 330);
    }
    EXPECT_TRUE(Ellipse(dc, lo, lo, hi, hi));
    const double c = lens / 2.0, radius = (lens - 8) / 2.0;
    int bad = 0;
    for (int y = 0; y < lens; ++y) {
      for (int x = 0; x < lens; ++x) {
        COLORREF p = GetPixel(dc, x, y);
        double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
        bool margin = x < 4 || y < 4 || x >= lens - 4 || y >= lens - 4;
        if ((margin || d > radius + 1) && p != kBlack) ++bad;
        if (d < radius - 1.5 && p != kWhite) ++bad;
      }
    }
    EXPECT_EQ(bad, 0);
    int across = 0;
    for (int x = 0; x < lens; ++x)
      across += GetPixel(dc, x, lens / 2) == kWhite;
    EXPECT_GE(across, lens - 12);
    EXPECT_LE(across, lens - 8);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(HGDIOBJ(pen));
  }
}

// The spin arrow's painting: a 15 x 15 logical grid over the client area,
// the centre line with the default pen, two filled triangles.
void PaintSpinArrow(HDC dc, int w, int h) {
  PatBlt(dc, 0, 0, w, h, WHITENESS);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SetMapMode(dc, MM_ANISOTROPIC);
  SetViewportOrg(dc, 0, 0);
  SetViewportExt(dc, w, h);
  SetWindowOrg(dc, 0, 0);
  SetWindowExt(dc, 15, 15);
  MoveTo(dc, 0, 7);
  LineTo(dc, 15, 7);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old_pen = SelectObject(dc, HGDIOBJ(pen));
  const POINT upper[] = {{7, 1}, {3, 5}, {11, 5}};
  const POINT lower[] = {{7, 13}, {3, 9}, {11, 9}};
  Polygon(dc, upper, 3);
  Polygon(dc, lower, 3);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(HGDIOBJ(pen));
  SetMapMode(dc, MM_TEXT);
}

TEST_F(GdiShapes, SpinArrowTrianglesOnTheFifteenUnitGrid) {
  const struct {
    int w, h;
    const char* art;
  } cases[] = {
      {15, 15,
       "...............\n"
       ".......#.......\n"
       "......###......\n"
       ".....#####.....\n"
       "....#######....\n"
       "...#########...\n"
       "...............\n"
       "###############\n"
       "...............\n"
       "...#########...\n"
       "....#######....\n"
       ".....#####.....\n"
       "......###......\n"
       ".......#.......\n"
       "...............\n"},
      // 15 x 23: y scales by 23/15 (rounded), x stays.
      {15, 23,
       "...............\n"
       "...............\n"
       ".......#.......\n"  // (7, 1) -> (7, 2)
       "......###......\n"
       "......###......\n"
       ".....#####.....\n"
       "....#######....\n"
       "....#######....\n"
       "...#########...\n"  // the base at 5 -> 8
       "...............\n"
       "...............\n"
       "###############\n"  // the centre line at 7 -> 11
       "...............\n"
       "...............\n"
       "...#########...\n"  // 9 -> 14
       "....#######....\n"
       "....#######....\n"
       ".....#####.....\n"
       "......###......\n"
       "......###......\n"
       ".......#.......\n"  // 13 -> 20
       "...............\n"
       "...............\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h);
    HDC dc = Mem(c.w, c.h);
    PaintSpinArrow(dc, c.w, c.h);
    EXPECT_EQ(Art(dc, c.w, c.h, kBlack), c.art);
  }
}

TEST_F(GdiShapes, SpinArrowTrianglesAtDoubleSizeWithAWiderPen) {
  // 31 x 47: the one-unit pen becomes two pixels wide.
  HDC dc = Mem(31, 47);
  PaintSpinArrow(dc, 31, 47);
  auto ink = [&](int x, int y) { return GetPixel(dc, x, y) == kBlack; };
  // Apex, base and centre line where the mapping puts them (x * 31 / 15,
  // y * 47 / 15, rounded).
  EXPECT_TRUE(ink(14, 3));                                    // (7, 1)
  EXPECT_TRUE(ink(6, 16));                                    // (3, 5)
  EXPECT_TRUE(ink(23, 16));                                   // (11, 5)
  EXPECT_TRUE(ink(14, 41));                                   // (7, 13)
  EXPECT_TRUE(ink(6, 28));                                    // (3, 9)
  EXPECT_TRUE(ink(23, 28));                                   // (11, 9)
  for (int x = 0; x < 31; ++x) EXPECT_TRUE(ink(x, 22)) << x;  // (., 7)
  // Solid inside, empty well outside.
  for (int y = 5; y <= 15; ++y) EXPECT_TRUE(ink(14, y)) << y;
  for (int y = 29; y <= 39; ++y) EXPECT_TRUE(ink(14, y)) << y;
  EXPECT_FALSE(ink(3, 5));
  EXPECT_FALSE(ink(27, 5));
  EXPECT_FALSE(ink(14, 0));
  EXPECT_FALSE(ink(14, 19));
  EXPECT_FALSE(ink(14, 25));
  EXPECT_FALSE(ink(14, 44));
  EXPECT_FALSE(ink(3, 30));
  // The two triangles mirror each other about the centre line, within the
  // rounding of the mapping (one row).
  int upper = 0, lower = 0;
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 31; ++x) upper += ink(x, y);
  for (int y = 23; y < 47; ++y)
    for (int x = 0; x < 31; ++x) lower += ink(x, y);
  EXPECT_NEAR(upper, lower, 24);
}

TEST_F(GdiShapes, SmallEllipseWithThinPenIsARoundOutline) {
  HDC dc = Mem(5, 5);
  PatBlt(dc, 0, 0, 5, 5, WHITENESS);
  Ellipse(dc, 0, 0, 5, 5);  // black pen, white brush
  EXPECT_EQ(Art(dc, 5, 5, kBlack),
            ".###.\n"
            "#...#\n"
            "#...#\n"
            "#...#\n"
            ".###.\n");
}

TEST_F(GdiShapes, WidePenIsCentredOnTheEllipseOutline) {
  HDC dc = Mem(15, 15);
  PatBlt(dc, 0, 0, 15, 15, BLACKNESS);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(pen));
  Ellipse(dc, 2, 2, 13, 13);  // white brush inside
  std::string row;
  for (int x = 0; x < 15; ++x) {
    COLORREF p = GetPixel(dc, x, 7);
    row += p == RGB(255, 0, 0) ? 'p' : p == kWhite ? 'b' : '.';
  }
  EXPECT_EQ(row, ".pppbbbbbbbppp.");
  SelectObject(dc, old);
  DeleteObject(HGDIOBJ(pen));
}

TEST_F(GdiShapes, RectangleOutlineAndInside) {
  HDC dc = Mem(8, 6);
  PatBlt(dc, 0, 0, 8, 6, WHITENESS);
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(grey));
  Rectangle(dc, 1, 1, 7, 5);
  std::string art;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      COLORREF p = GetPixel(dc, x, y);
      art += p == kBlack ? '#' : p == RGB(128, 128, 128) ? 'g' : '.';
    }
    art += '\n';
  }
  EXPECT_EQ(art,
            "........\n"
            ".######.\n"
            ".#gggg#.\n"
            ".#gggg#.\n"
            ".######.\n"
            "........\n");
  // The null brush leaves the inside alone.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  PatBlt(dc, 0, 0, 8, 6, WHITENESS);
  Rectangle(dc, 1, 1, 7, 5);
  EXPECT_EQ(GetPixel(dc, 3, 3), kWhite);
  EXPECT_EQ(GetPixel(dc, 1, 3), kBlack);
  SelectObject(dc, old);
  DeleteObject(HGDIOBJ(grey));
}

TEST_F(GdiShapes, LinesLeaveOutTheirLastPixel) {
  HDC dc = Mem(6, 3);
  PatBlt(dc, 0, 0, 6, 3, WHITENESS);
  MoveTo(dc, 0, 1);
  LineTo(dc, 5, 1);
  EXPECT_EQ(Art(dc, 6, 3, kBlack), "......\n#####.\n......\n");
  EXPECT_EQ(MoveTo(dc, 2, 0), static_cast<DWORD>(MAKELONG(5, 1)));
}

// One logical unit becomes k device pixels on both axes.
void ScaleBy(HDC dc, int k) {
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExt(dc, 1, 1);
  SetViewportExt(dc, k, k);
}

TEST_F(GdiShapes, PenWidthScalesWithTheMapping) {
  HDC dc = Mem(40, 20);
  PatBlt(dc, 0, 0, 40, 20, WHITENESS);
  ScaleBy(dc, 2);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(pen));
  MoveTo(dc, 2, 5);
  LineTo(dc, 18, 5);  // device (4, 10) to (36, 10), 6 pixels wide
  SetMapMode(dc, MM_TEXT);
  int thick = 0;
  for (int y = 0; y < 20; ++y) thick += GetPixel(dc, 20, y) == kBlack;
  EXPECT_EQ(thick, 6);
  SelectObject(dc, old);
  DeleteObject(HGDIOBJ(pen));
}

TEST_F(GdiShapes, LogicalAndDeviceCoordinates) {
  HDC dc = Mem(4, 4);
  SetWindowOrg(dc, 3, 4);  // MM_TEXT keeps the origins
  POINT p[] = {{3, 4}, {10, 10}};
  EXPECT_TRUE(LPtoDP(dc, p, 2));
  EXPECT_EQ(p[0].x, 0);
  EXPECT_EQ(p[1].y, 6);
  EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
  SetWindowOrg(dc, 10, 20);
  EXPECT_EQ(SetWindowExt(dc, 15, 15), static_cast<DWORD>(MAKELONG(1, 1)));
  SetViewportOrg(dc, 5, 5);
  SetViewportExt(dc, 30, -45);
  POINT q[] = {{10, 20}, {25, 35}, {11, 21}};
  LPtoDP(dc, q, 3);
  EXPECT_EQ(q[0].x, 5);
  EXPECT_EQ(q[0].y, 5);
  EXPECT_EQ(q[1].x, 35);
  EXPECT_EQ(q[1].y, -40);
  EXPECT_EQ(q[2].x, 7);
  EXPECT_EQ(q[2].y, 2);
  DPtoLP(dc, q, 3);
  EXPECT_EQ(q[1].x, 25);
  EXPECT_EQ(q[1].y, 35);
  EXPECT_EQ(q[2].x, 11);
  EXPECT_EQ(q[2].y, 21);
  // Extents of zero are refused; MM_TEXT ignores extents.
  EXPECT_EQ(SetWindowExt(dc, 0, 5), 0u);
  SetMapMode(dc, MM_TEXT);
  SetWindowExt(dc, 7, 7);
  SetWindowOrg(dc, 0, 0);
  SetViewportOrg(dc, 0, 0);
  POINT r[] = {{5, 6}};
  LPtoDP(dc, r, 1);
  EXPECT_EQ(r[0].x, 5);
  EXPECT_EQ(r[0].y, 6);
  EXPECT_FALSE(LPtoDP(dc, nullptr, 1));
}

// Coordinates and scales far outside any surface draw what falls inside
// and return at once, without overflow.
TEST_F(GdiShapes, ExtremeCoordinatesAndScalesStayBounded) {
  HDC dc = Mem(8, 8);
  PatBlt(dc, 0, 0, 8, 8, WHITENESS);
  ScaleBy(dc, 32767);
  HPEN pen = CreatePen(PS_SOLID, 32767, kBlack);
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(pen));
  MoveTo(dc, -32768, -32768);
  EXPECT_TRUE(LineTo(dc, 32767, 32767));
  EXPECT_TRUE(Ellipse(dc, -32768, -32768, 32767, 32767));
  EXPECT_TRUE(Rectangle(dc, -32768, 5, 32767, 32767));
  const POINT far_pts[] = {{-32768, -32768}, {32767, 0}, {0, 32767}};
  EXPECT_TRUE(Polygon(dc, far_pts, 3));
  SelectObject(dc, old);
  // A thin line of a billion device pixels walks only the surface.
  MoveTo(dc, -32768, 0);
  EXPECT_TRUE(LineTo(dc, 32767, 0));
  EXPECT_TRUE(
      PatBlt(dc, 0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFFF, 0x7FFFFFFF, BLACKNESS));
  // An isotropic mapping squeezed to nothing keeps a usable scale.
  SetMapMode(dc, MM_ISOTROPIC);
  SetWindowExt(dc, 1, 30000);
  SetViewportExt(dc, 3, 3);
  POINT p[] = {{100, 100}};
  EXPECT_TRUE(DPtoLP(dc, p, 1));
  EXPECT_TRUE(LPtoDP(dc, p, 1));
  SetMapMode(dc, MM_TEXT);
  EXPECT_EQ(GetPixel(dc, 0, 0), kBlack);
  DeleteObject(HGDIOBJ(pen));
}

}  // namespace
