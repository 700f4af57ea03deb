// Objects, stock objects, memory DCs, bitmaps and palettes.
#include <cstring>

#include "core/runtime.h"
#include "gdi_fixture.h"

namespace {

using gditest::GdiTest;
using gditest::kBlack;
using gditest::kWhite;

using GdiObjects = GdiTest;

BITMAP InfoOf(HBITMAP b) {
  BITMAP bm;
  std::memset(&bm, 0x55, sizeof bm);
  EXPECT_EQ(GetObject(HGDIOBJ(b), sizeof bm, &bm), 14);
  return bm;
}

TEST_F(GdiObjects, StockObjectsAreSharedAndSurviveDeletion) {
  for (int i : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, BLACK_PEN, WHITE_PEN,
                NULL_PEN, DEFAULT_PALETTE, SYSTEM_FONT}) {
    HGDIOBJ h = GetStockObject(i);
    ASSERT_TRUE(h) << i;
    EXPECT_EQ(GetStockObject(i), h);
    EXPECT_TRUE(DeleteObject(h));
    EXPECT_EQ(GetStockObject(i), h);
    EXPECT_NE(GetObject(h, 0, nullptr), 0) << "still alive: " << i;
  }
  EXPECT_FALSE(GetStockObject(-1));
  EXPECT_FALSE(GetStockObject(99));
  EXPECT_EQ(plat::CountLive().gdi, 0);
}

TEST_F(GdiObjects, MemoryDcIsBornWithTheMonochromeBitmap) {
  HDC dc = CreateCompatibleDC(screen_);
  ASSERT_TRUE(dc);
  HBITMAP mine = CreateCompatibleBitmap(screen_, 5, 3);
  HBITMAP born = HBITMAP(SelectObject(dc, HGDIOBJ(mine)));
  ASSERT_TRUE(born);
  BITMAP bm = InfoOf(born);
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmHeight, 1);
  EXPECT_EQ(bm.bmPlanes, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // Default pen, brush and font answer the first selections.
  HPEN pen = CreatePen(PS_SOLID, 1, kWhite);
  EXPECT_EQ(SelectObject(dc, HGDIOBJ(pen)), GetStockObject(BLACK_PEN));
  HBRUSH brush = CreateSolidBrush(kBlack);
  EXPECT_EQ(SelectObject(dc, HGDIOBJ(brush)), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, HGDIOBJ(pen)), HGDIOBJ(pen));
  // A bitmap compatible with a fresh memory DC is monochrome, as on the
  // platform; with the screen it is 24-bit.
  HDC fresh = CreateCompatibleDC(screen_);
  HBITMAP mono = CreateCompatibleBitmap(fresh, 8, 8);
  EXPECT_EQ(InfoOf(mono).bmBitsPixel, 1);
  EXPECT_EQ(InfoOf(mine).bmBitsPixel, 24);
  EXPECT_EQ(InfoOf(mine).bmPlanes, 1);

  EXPECT_EQ(plat::CountLive().dcs, 3);  // the fixture's screen DC too
  EXPECT_EQ(plat::CountLive().gdi, 4);
  SelectObject(dc, HGDIOBJ(born));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(DeleteObject(HGDIOBJ(mine)));
  EXPECT_TRUE(DeleteObject(HGDIOBJ(mono)));
  EXPECT_TRUE(DeleteObject(HGDIOBJ(pen)));
  EXPECT_TRUE(DeleteObject(HGDIOBJ(brush)));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteDC(fresh));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(plat::CountLive().gdi, 0);
  EXPECT_EQ(plat::CountLive().dcs, 1);
}

TEST_F(GdiObjects, SelectedObjectsAreNotDeletedUnderTheDc) {
  HDC a = CreateCompatibleDC(screen_);
  HDC b = CreateCompatibleDC(screen_);
  HBITMAP bmp = CreateCompatibleBitmap(screen_, 4, 4);
  HGDIOBJ old = SelectObject(a, HGDIOBJ(bmp));
  ASSERT_TRUE(old);
  // One bitmap, one DC.
  EXPECT_FALSE(SelectObject(b, HGDIOBJ(bmp)));
  EXPECT_FALSE(DeleteObject(HGDIOBJ(bmp)));
  HPEN pen = CreatePen(PS_SOLID, 3, kBlack);
  SelectObject(a, HGDIOBJ(pen));
  SelectObject(b, HGDIOBJ(pen));  // pens may serve several DCs
  EXPECT_FALSE(DeleteObject(HGDIOBJ(pen)));
  SelectObject(a, old);
  EXPECT_TRUE(DeleteDC(b));  // lets go of the pen in b
  EXPECT_FALSE(DeleteObject(HGDIOBJ(pen)));
  EXPECT_TRUE(DeleteDC(a));
  EXPECT_TRUE(DeleteObject(HGDIOBJ(pen)));
  EXPECT_TRUE(DeleteObject(HGDIOBJ(bmp)));
  EXPECT_FALSE(DeleteObject(HGDIOBJ(bmp)));  // gone
  EXPECT_EQ(plat::CountLive().gdi, 0);
}

TEST_F(GdiObjects, BadHandlesAreRefused) {
  HDC stale = CreateCompatibleDC(screen_);
  DeleteDC(stale);
  EXPECT_FALSE(SelectObject(stale, GetStockObject(BLACK_PEN)));
  EXPECT_FALSE(SelectObject(screen_, HGDIOBJ(0x7777)));
  EXPECT_FALSE(DeleteObject(HGDIOBJ(0x7777)));
  EXPECT_FALSE(DeleteObject(HGDIOBJ()));
  EXPECT_EQ(GetObject(HGDIOBJ(0x7777), 14, nullptr), 0);
  EXPECT_FALSE(BitBlt(stale, 0, 0, 1, 1, screen_, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(screen_, 0, 0, 1, 1, stale, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(stale, 0, 0), CLR_INVALID);
  // Bitmaps go into memory DCs only; palettes only by SelectPalette.
  HBITMAP bmp = CreateCompatibleBitmap(screen_, 2, 2);
  EXPECT_FALSE(SelectObject(screen_, HGDIOBJ(bmp)));
  EXPECT_FALSE(SelectObject(screen_, GetStockObject(DEFAULT_PALETTE)));
  DeleteObject(HGDIOBJ(bmp));
  // The platform's own screen DCs are ended through USER, not DeleteDC.
  EXPECT_FALSE(DeleteDC(screen_));
  // Sizes a bitmap cannot have.
  EXPECT_FALSE(CreateCompatibleBitmap(screen_, -1, 5));
  EXPECT_FALSE(CreateBitmap(4, 4, 3, 1, nullptr));
  EXPECT_FALSE(CreateBitmap(4, 4, 1, 7, nullptr));
  EXPECT_FALSE(CreateCompatibleBitmap(screen_, 30000, 30000));
  EXPECT_EQ(plat::CountLive().gdi, 0);
}

struct BitmapCase {
  int w, h, planes, bits;
  int width_bytes;
};

TEST_F(GdiObjects, GetObjectDescribesEachFormat) {
  const BitmapCase cases[] = {
      {17, 5, 4, 1, 4},  // 4 planes of 1 bit: bytes of one plane's row
      {17, 5, 1, 1, 4}, {9, 2, 1, 8, 10}, {3, 7, 1, 24, 10}, {16, 1, 4, 1, 2},
  };
  for (const auto& c : cases) {
    HBITMAP b = CreateBitmap(c.w, c.h, c.planes, c.bits, nullptr);
    ASSERT_TRUE(b);
    BITMAP bm = InfoOf(b);
    EXPECT_EQ(bm.bmType, 0);
    EXPECT_EQ(bm.bmWidth, c.w);
    EXPECT_EQ(bm.bmHeight, c.h);
    EXPECT_EQ(bm.bmWidthBytes, c.width_bytes) << c.w << "x" << c.planes;
    EXPECT_EQ(bm.bmPlanes, c.planes);
    EXPECT_EQ(bm.bmBitsPixel, c.bits);
    DWORD bits = bm.bmBits;  // a packed field: read it by value
    EXPECT_EQ(bits, 0u);
    DeleteObject(HGDIOBJ(b));
  }
  // A short buffer gets what fits; no buffer asks for the size.
  HBITMAP b = CreateBitmap(3, 3, 4, 1, nullptr);
  unsigned char buf[20];
  std::memset(buf, 0xEE, sizeof buf);
  EXPECT_EQ(GetObject(HGDIOBJ(b), 6, buf), 6);
  EXPECT_EQ(buf[6], 0xEE);
  EXPECT_EQ(GetObject(HGDIOBJ(b), 0, nullptr), 14);
  DeleteObject(HGDIOBJ(b));
  // Pens and brushes describe themselves as LOGPEN and LOGBRUSH.
  HPEN pen = CreatePen(PS_SOLID, 7, RGB(1, 2, 3));
  LOGPEN lp{};
  EXPECT_EQ(GetObject(HGDIOBJ(pen), sizeof lp, &lp), 10);
  EXPECT_EQ(lp.lopnWidth.x, 7);
  COLORREF colour = lp.lopnColor;
  EXPECT_EQ(colour, RGB(1, 2, 3));
  DeleteObject(HGDIOBJ(pen));
}

TEST_F(GdiObjects, CreateBitmapReadsDeviceRows) {
  // 4 planes of a 2 x 1 bitmap: pixel 0 has index 0b1001, pixel 1 0b0110;
  // each plane's row is padded to 16 bits.
  const uint8_t bits[] = {0x80, 0, 0x40, 0, 0x40, 0, 0x80, 0};
  HDC dc = Mem(1, 1);  // any memory DC
  HBITMAP b = CreateBitmap(2, 1, 4, 1, bits);
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(b));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));    // 9: red
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 128, 128));  // 6: dark cyan
  SelectObject(dc, old);
  DeleteObject(HGDIOBJ(b));
}

// The 16 colours as 4-bit bitmaps store them, and as 4-bit GetDIBits hands
// them out: dark grey at 7, light grey at 8.
TEST_F(GdiObjects, SixteenColoursInTheirStoredOrder) {
  constexpr COLORREF kWant[16] = {
      RGB(0, 0, 0),      RGB(128, 0, 0),     RGB(0, 128, 0),
      RGB(128, 128, 0),  RGB(0, 0, 128),     RGB(128, 0, 128),
      RGB(0, 128, 128),  RGB(128, 128, 128), RGB(192, 192, 192),
      RGB(255, 0, 0),    RGB(0, 255, 0),     RGB(255, 255, 0),
      RGB(0, 0, 255),    RGB(255, 0, 255),   RGB(0, 255, 255),
      RGB(255, 255, 255)};
  // One row of 16 pixels, pixel i of index i.
  const uint8_t row[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  HDC dc = Mem(1, 1);
  HBITMAP b = CreateBitmap(16, 1, 1, 4, row);
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(b));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(GetPixel(dc, i, 0), kWant[i]) << i;
  SelectObject(dc, old);

  struct {
    BITMAPINFOHEADER h;
    RGBQUAD table[16];
  } info{};
  info.h = {40, 16, 1, 1, 4, BI_RGB, 0, 0, 0, 0, 0};
  uint8_t bits[8] = {};
  HBITMAP grey = CreateCompatibleBitmap(screen_, 1, 1);
  HDC g = CreateCompatibleDC(screen_);
  HGDIOBJ gold = SelectObject(g, HGDIOBJ(grey));
  SetPixel(g, 0, 0, RGB(160, 160, 160));  // as far from either grey
  SelectObject(g, gold);
  DeleteDC(g);
  ASSERT_EQ(GetDIBits(screen_, grey, 0, 1, bits,
                      reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
            1);
  for (int i = 0; i < 16; ++i) {
    const RGBQUAD& q = info.table[i];
    EXPECT_EQ(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), kWant[i]) << i;
  }
  EXPECT_EQ(bits[0] >> 4, 7);  // a tie goes to the first of the two
  DeleteObject(HGDIOBJ(grey));
  DeleteObject(HGDIOBJ(b));
}

TEST_F(GdiObjects, DefaultPaletteHoldsTheTwentyStaticColours) {
  HPALETTE def = HPALETTE(GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(GetPaletteEntries(def, 0, 0, nullptr), 20);
  PALETTEENTRY e[20];
  ASSERT_EQ(GetPaletteEntries(def, 0, 20, e), 20);
  auto rgb = [](const PALETTEENTRY& p) {
    return RGB(p.peRed, p.peGreen, p.peBlue);
  };
  EXPECT_EQ(rgb(e[0]), RGB(0, 0, 0));
  EXPECT_EQ(rgb(e[1]), RGB(128, 0, 0));
  EXPECT_EQ(rgb(e[7]), RGB(192, 192, 192));
  EXPECT_EQ(rgb(e[8]), RGB(192, 220, 192));
  EXPECT_EQ(rgb(e[12]), RGB(128, 128, 128));
  EXPECT_EQ(rgb(e[19]), RGB(255, 255, 255));
  EXPECT_EQ(GetPaletteEntries(def, 18, 5, e), 2);  // cut at the end
  EXPECT_EQ(GetPaletteEntries(def, 20, 1, e), 0);
  WORD count = 0;
  EXPECT_EQ(GetObject(HGDIOBJ(def), sizeof count, &count), 2);
  EXPECT_EQ(count, 20);
  EXPECT_EQ(GetNearestPaletteIndex(def, RGB(250, 250, 250)), 19u);
  EXPECT_EQ(GetNearestPaletteIndex(def, RGB(120, 0, 10)), 1u);
}

struct PaletteFixture : GdiTest {
  HPALETTE Make(std::initializer_list<COLORREF> colours) {
    std::vector<uint8_t> block(4 + 4 * colours.size());
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(colours.size());
    int i = 0;
    for (COLORREF c : colours) {
      PALETTEENTRY& e = (&lp->palPalEntry[0])[i++];
      e = {GetRValue(c), GetGValue(c), GetBValue(c), 0};
    }
    return CreatePalette(lp);
  }
};

TEST_F(PaletteFixture, SelectRealizeAndMatch) {
  HPALETTE pal = Make({RGB(10, 20, 30), RGB(200, 0, 0), RGB(0, 0, 250)});
  ASSERT_TRUE(pal);
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(190, 10, 10)), 1u);
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0, 0, 255)), 2u);
  HDC dc = Mem(4, 1);
  EXPECT_EQ(SelectPalette(dc, pal, FALSE), GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(RealizePalette(dc), 3u);
  // A true-colour DC shows palette entries as they are.
  SetPixel(dc, 0, 0, PALETTEINDEX(2));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 250));
  SetPixel(dc, 1, 0, RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(1, 2, 3));
  EXPECT_FALSE(DeleteObject(HGDIOBJ(pal)));  // still selected
  EXPECT_EQ(SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE),
            pal);
  EXPECT_TRUE(DeleteObject(HGDIOBJ(pal)));
  EXPECT_FALSE(SelectPalette(dc, pal, FALSE));  // deleted
  LOGPALETTE empty{0x300, 0, {}};
  EXPECT_FALSE(CreatePalette(&empty));
  EXPECT_FALSE(CreatePalette(nullptr));
}

// Any count palNumEntries can hold, well past the 256 an 8-bit bitmap
// can name.
TEST_F(PaletteFixture, LargePalettes) {
  const WORD n = 4660;
  std::vector<uint8_t> block(4 + 4 * 65535);
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = n;
  PALETTEENTRY* e = &lp->palPalEntry[0];
  for (int i = 0; i < n; ++i)
    e[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i >> 8), 7, 0};
  HPALETTE pal = CreatePalette(lp);
  ASSERT_TRUE(pal);
  WORD count = 0;
  EXPECT_EQ(GetObject(HGDIOBJ(pal), sizeof count, &count), 2);
  EXPECT_EQ(count, n);
  EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), n);
  PALETTEENTRY last{};
  EXPECT_EQ(GetPaletteEntries(pal, n - 1, 5, &last), 1);
  EXPECT_EQ(last.peRed, (n - 1) & 0xFF);
  EXPECT_EQ(last.peGreen, (n - 1) >> 8);
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0x33, 0x12, 7)), 0x1233u);

  HDC dc = Mem(1, 1);
  SelectPalette(dc, pal, FALSE);
  EXPECT_EQ(RealizePalette(dc), n);
  SetPixel(dc, 0, 0, PALETTEINDEX(4000));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(4000 & 0xFF, 4000 >> 8, 7));
  // An 8-bit bitmap takes the first 256 entries.
  HDC dc8 = Mem(1, 1, 1, 8);
  SelectPalette(dc8, pal, FALSE);
  SetPixel(dc8, 0, 0, RGB(0x34, 0x12, 7));
  EXPECT_LT(plat::gdi::GetDc(dc8)->Target().GetValue(0, 0), 256u);
  EXPECT_EQ(GetPixel(dc8, 0, 0), RGB(0x34, 0, 7));
  HPALETTE def = HPALETTE(GetStockObject(DEFAULT_PALETTE));
  SelectPalette(dc, def, FALSE);
  SelectPalette(dc8, def, FALSE);
  EXPECT_TRUE(DeleteObject(HGDIOBJ(pal)));

  lp->palNumEntries = 65535;
  HPALETTE most = CreatePalette(lp);
  ASSERT_TRUE(most);
  EXPECT_EQ(GetPaletteEntries(most, 0, 0, nullptr), 65535);
  DeleteObject(HGDIOBJ(most));
}

TEST_F(PaletteFixture, EightBitBitmapsStoreIndicesOfTheDcsPalette) {
  HPALETTE pal = Make({RGB(0, 0, 0), RGB(250, 250, 0), RGB(0, 90, 0)});
  HDC dc = Mem(3, 1, 1, 8);
  SelectPalette(dc, pal, FALSE);
  RealizePalette(dc);
  SetPixel(dc, 0, 0, PALETTEINDEX(2));
  SetPixel(dc, 1, 0, RGB(255, 255, 0));
  SetPixel(dc, 2, 0, RGB(0, 0, 0));
  auto* rec = plat::gdi::GetDc(dc);
  ASSERT_NE(rec, nullptr);
  plat::gdi::Surface& s = rec->Target();
  EXPECT_EQ(s.GetValue(0, 0), 2u);
  EXPECT_EQ(s.GetValue(1, 0), 1u);
  EXPECT_EQ(s.GetValue(2, 0), 0u);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(250, 250, 0));
  SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(HGDIOBJ(pal));
}

TEST_F(GdiObjects, SaveAndRestoreTheDcState) {
  HDC dc = Mem(2, 2);
  HPEN pen = CreatePen(PS_SOLID, 2, kWhite);
  SetTextColor(dc, RGB(1, 1, 1));
  int saved = SaveDC(dc);
  EXPECT_EQ(saved, 1);
  SelectObject(dc, HGDIOBJ(pen));
  SetTextColor(dc, RGB(2, 2, 2));
  SetMapMode(dc, MM_ANISOTROPIC);
  EXPECT_EQ(SaveDC(dc), 2);
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
  EXPECT_TRUE(RestoreDC(dc, saved));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  EXPECT_FALSE(RestoreDC(dc, 1));           // nothing saved any more
  EXPECT_TRUE(DeleteObject(HGDIOBJ(pen)));  // the DC let go of it
}

TEST_F(GdiObjects, StateSettersAnswerThePreviousValue) {
  HDC dc = Mem(1, 1);
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), kBlack);
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(SetBkColor(dc, RGB(4, 5, 6)), kWhite);
  EXPECT_EQ(GetBkColor(dc), RGB(4, 5, 6));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  EXPECT_EQ(SetBkMode(dc, 9), 0);
  EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), BLACKONWHITE);
  EXPECT_EQ(GetStretchBltMode(dc), COLORONCOLOR);
  EXPECT_EQ(GetDeviceCaps(screen_, BITSPIXEL), 24);
  EXPECT_EQ(GetDeviceCaps(screen_, PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(screen_, HORZRES), 640);
  EXPECT_EQ(GetDeviceCaps(screen_, VERTRES), 480);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 24);
  EXPECT_EQ(GetDeviceCaps(screen_, RASTERCAPS) & RC_PALETTE, 0);
}

}  // namespace
