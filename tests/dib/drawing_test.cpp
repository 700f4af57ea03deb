// Drawing packed DIBs and device bitmaps, DDB-to-DIB conversion and the
// copy of a block: their warning boxes, the pixels they draw or make, the
// palettes and stretch modes they leave behind, and the blocks they leave
// (none after a failure).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dib/dib.h"
#include "gdi/objects.h"
#include "gdi/testing.h"
#include "kernel/testing.h"
#include "packed_dib.h"
#include "warning_boxes.h"

namespace {

namespace kt = plat::kernel::testing;

// Pixel value (x, y) of a test picture, y counted from the top: an index
// for indexed bits, 0x00RRGGBB for 24 bits.
using Pattern = std::function<uint32_t(int x, int y)>;

// The colour table of a test picture: black and white for 1 bit, the 16
// standard colours for 4 bits (so that 1- and 4-bit pictures survive the
// platform's fixed tables), 256 colours of their own for 8 bits.
std::vector<uint32_t> TableFor(WORD bits) {
  if (bits == 1) return {0x000000, 0xFFFFFF};
  if (bits == 4) {
    auto s = plat::gdi::SixteenColors();
    return {s.begin(), s.end()};
  }
  if (bits != 8) return {};
  std::vector<uint32_t> t(256);
  for (uint32_t i = 0; i < 256; ++i)
    t[i] = (i << 16) | ((i * 37 + 11) & 0xFF) << 8 | ((255 - i) ^ 0x5A);
  return t;
}

using quibtest::Stride;

// A packed DIB: header, the full table of its bit count (or, with
// clrUsed, that many entries, the first of the full table or made up for
// 24 bits), bottom-up rows of the pattern.
HGLOBAL MakeDIB(LONG w, LONG h, WORD bits, const Pattern& pattern,
                DWORD clrUsed = 0) {
  std::vector<uint32_t> table = TableFor(bits);
  if (clrUsed != 0) {
    table.resize(clrUsed);
    for (DWORD i = 0; bits == 24 && i < clrUsed; ++i) table[i] = 0x8040C0 + i;
  }
  DWORD stride = Stride(w, bits);
  BITMAPINFOHEADER bi = {};
  bi.biSize = 40;
  bi.biWidth = w;
  bi.biHeight = h;
  bi.biPlanes = 1;
  bi.biBitCount = bits;
  bi.biSizeImage = stride * DWORD(h);
  bi.biClrUsed = clrUsed;
  std::vector<RGBQUAD> quads;
  for (uint32_t c : table)
    quads.push_back({BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0});
  std::vector<BYTE> rows(size_t{stride} * DWORD(h));
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x)
      quibtest::SetPixelAt(&rows[size_t{stride} * DWORD(h - 1 - y)], x, bits,
                           pattern(int(x), int(y)));
  return quibtest::PackDib(bi, quads, rows);
}

COLORREF ColorOf(WORD bits, uint32_t value) {
  uint32_t c = bits == 24 ? value : TableFor(bits)[value];
  return RGB(BYTE(c >> 16), BYTE(c >> 8), BYTE(c));
}

uint32_t Mixed(int x, int y) { return uint32_t(x * 7 + y * 3); }

// Every pixel of a DC's w x h as COLORREFs, rows top-down.
std::vector<COLORREF> Pixels(HDC dc, int w, int h) {
  std::vector<COLORREF> v;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v.push_back(GetPixel(dc, x, y));
  return v;
}

std::vector<COLORREF> Pixels(HBITMAP bmp) {
  BITMAP bm = {};
  GetObject(bmp, sizeof bm, &bm);
  HDC dc = CreateCompatibleDC(NULL);
  HGDIOBJ old = SelectObject(dc, bmp);
  std::vector<COLORREF> v = Pixels(dc, bm.bmWidth, bm.bmHeight);
  SelectObject(dc, old);
  DeleteDC(dc);
  return v;
}

int Locks(HGLOBAL h) { return GlobalFlags(h) & 0xFF; }

class DrawingTest : public quibtest::WarningBoxTest {
 protected:
  void SetUp() override {
    WarningBoxTest::SetUp();
    live_ = plat::CountLive().Total();
  }
  // Everything a test made is gone: each palette was selected out of
  // every DC (else it could not be deleted), each DC ended, each block
  // freed.
  void TearDown() override {
    EXPECT_EQ(plat::CountLive().Total(), live_);
    WarningBoxTest::TearDown();
  }

  // A memory DC over a new w x h bitmap in the screen's format.
  HDC Target(int w, int h) {
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(NULL, screen);
    old_bitmap_ = SelectObject(dc, bmp);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
    return dc;
  }
  void EndTarget(HDC dc) {
    DeleteObject(SelectObject(dc, old_bitmap_));
    DeleteDC(dc);
  }

  long live_ = 0;  // what was alive when the test began
  HGDIOBJ old_bitmap_;
};

TEST_F(DrawingTest, NullHandleShowsEachOperationsBox) {
  HDC dc = Target(4, 4);
  struct Case {
    const char* op;
    std::function<bool()> call;
    const char* text;
  } const cases[] = {
      {"DrawDIB", [&] { return DrawDIB(dc, NULL, NULL, 0, 0) == 0; },
       "DrawDIB: Keine DIB vorhanden!"},
      {"StretchDIB",
       [&] { return StretchDIB(dc, NULL, NULL, 0, 0, 2, 2) == 0; },
       "DrawDIB: Keine DIB vorhanden!"},
      {"DrawDDB", [&] { return DrawDDB(dc, NULL, NULL, 0, 0) == 0; },
       "DrawDDB: Keine DDB vorhanden!"},
      {"StretchDDB",
       [&] { return StretchDDB(dc, NULL, NULL, 0, 0, 2, 2) == 0; },
       "StretchDDB: Keine DDB vorhanden!"},
      {"DDBtoDIB", [] { return DDBtoDIB(NULL, NULL, 8, BI_RGB) == NULL; },
       "DDBtoDIB: Keine DDB vorhanden!"},
      {"CopyDIB", [] { return CopyDIB(NULL) == NULL; },
       "CopyDIB: Keine DIB vorhanden!"},
  };
  for (const Case& c : cases) {
    size_t before = Boxes().size();
    EXPECT_TRUE(c.call()) << c.op;
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), before + 1) << c.op;
    EXPECT_EQ(boxes.back(), c.text) << c.op;
  }
  // Nothing was drawn and the stretch mode was not touched.
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
  EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);
  EndTarget(dc);
}

TEST_F(DrawingTest, NoMemoryDCForTheDeviceBitmap) {
  // A target that is no DC any more: no compatible DC can be made for it.
  HDC gone = CreateCompatibleDC(NULL);
  DeleteDC(gone);
  HBITMAP bmp = CreateBitmap(2, 2, 1, 1, NULL);
  EXPECT_EQ(DrawDDB(gone, bmp, NULL, 0, 0), 0);
  EXPECT_EQ(StretchDDB(gone, bmp, NULL, 0, 0, 4, 4), 0);
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{
                "DrawDDB: Kein Speicherausgabekontext verfügbar!",
                "StretchDDB: Kein Speicherausgabekontext verfügbar!"}));
  EXPECT_TRUE(DeleteObject(bmp));
}

// The saver's picture: 465 x 600, 8 bits, biClrUsed 0, so its bits begin
// at offset 1064. Every pixel lands where it belongs, with or without a
// palette, and the target keeps the palette it had.
TEST_F(DrawingTest, DrawDIBDrawsThePictureFromItsBits) {
  HGLOBAL hDIB = MakeDIB(465, 600, 8, Mixed);
  HDC dc = Target(465, 600);
  std::vector<COLORREF> want;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 465; ++x) want.push_back(ColorOf(8, Mixed(x, y) & 255));
  HPALETTE hPal = CreateDIBPalette(hDIB);
  HPALETTE before = SelectPalette(dc, hPal, FALSE);  // the DC's own
  SelectPalette(dc, before, FALSE);
  for (HPALETTE pal : {HPALETTE(NULL), hPal}) {
    PatBlt(dc, 0, 0, 465, 600, BLACKNESS);
    EXPECT_EQ(DrawDIB(dc, hDIB, pal, 0, 0), TRUE);
    EXPECT_EQ(Pixels(dc, 465, 600), want) << (pal ? "palette" : "none");
    EXPECT_EQ(SelectPalette(dc, before, FALSE), before);
    EXPECT_EQ(Locks(hDIB), 0);
  }
  // Placed at an offset, clipped by the target's edges.
  PatBlt(dc, 0, 0, 465, 600, BLACKNESS);
  EXPECT_EQ(DrawDIB(dc, hDIB, NULL, 400, 590), TRUE);
  EXPECT_EQ(GetPixel(dc, 400, 590), ColorOf(8, Mixed(0, 0) & 255));
  EXPECT_EQ(GetPixel(dc, 464, 599), ColorOf(8, Mixed(64, 9) & 255));
  EXPECT_EQ(GetPixel(dc, 399, 599), RGB(0, 0, 0));
  EXPECT_TRUE(DeleteObject(hPal));
  EXPECT_TRUE(Boxes().empty());
  EndTarget(dc);
  GlobalFree(hDIB);
}

// The bits follow biClrUsed entries, not the full table of the bit count:
// 8 bits with 20 entries, 24 bits with 3. Drawn at their size, stretched
// to twice it and made into a device bitmap, every pixel is the picture's.
TEST_F(DrawingTest, BitsFollowAShortTable) {
  struct Case {
    WORD bits;
    DWORD clrUsed;
  } const cases[] = {{8, 20}, {24, 3}, {8, 1}, {4, 5}};
  const LONG w = 37, h = 29;
  for (const Case& c : cases) {
    Pattern pattern = [&](int x, int y) {
      uint32_t v = Mixed(x, y);
      return c.bits == 24 ? v * 0x10305u & 0xFFFFFF : v % c.clrUsed;
    };
    HGLOBAL hDIB = MakeDIB(w, h, c.bits, pattern, c.clrUsed);
    std::vector<COLORREF> want, twice;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        want.push_back(ColorOf(c.bits, pattern(x, y)));
    for (int y = 0; y < 2 * h; ++y)
      for (int x = 0; x < 2 * w; ++x)
        twice.push_back(ColorOf(c.bits, pattern(x / 2, y / 2)));
    HDC dc = Target(2 * w, 2 * h);
    EXPECT_EQ(DrawDIB(dc, hDIB, NULL, 0, 0), TRUE) << c.bits;
    EXPECT_EQ(Pixels(dc, w, h), want) << c.bits << " bits, " << c.clrUsed;
    EXPECT_EQ(StretchDIB(dc, hDIB, NULL, 0, 0, 2 * w, 2 * h), TRUE);
    EXPECT_EQ(Pixels(dc, 2 * w, 2 * h), twice)
        << c.bits << " bits, " << c.clrUsed;
    EndTarget(dc);
    HBITMAP hBitmap = DIBtoDDB(hDIB, NULL);
    ASSERT_TRUE(hBitmap);
    EXPECT_EQ(Pixels(hBitmap), want) << c.bits << " bits, " << c.clrUsed;
    DeleteObject(hBitmap);
    GlobalFree(hDIB);
  }
  EXPECT_TRUE(Boxes().empty());
}

// A DIB that the platform refuses to draw is not reported drawn: both
// operations answer 0, show no box and leave the target and the block
// as they were.
TEST_F(DrawingTest, RefusedTransfersAnswerZero) {
  struct Case {
    const char* what;
    std::function<void(BITMAPINFOHEADER&)> spoil;
  } const cases[] = {
      {"rows past the block", [](BITMAPINFOHEADER& bi) { bi.biHeight = 40; }},
      {"3 bits a pixel", [](BITMAPINFOHEADER& bi) { bi.biBitCount = 3; }},
      {"an unknown compression",
       [](BITMAPINFOHEADER& bi) { bi.biCompression = 9; }},
  };
  for (const Case& c : cases) {
    HGLOBAL hDIB = MakeDIB(6, 5, 8, Mixed);
    c.spoil(*static_cast<BITMAPINFOHEADER*>(GlobalLock(hDIB)));
    GlobalUnlock(hDIB);
    HDC dc = Target(12, 10);
    EXPECT_EQ(DrawDIB(dc, hDIB, NULL, 0, 0), 0) << c.what;
    EXPECT_EQ(StretchDIB(dc, hDIB, NULL, 0, 0, 12, 10), 0) << c.what;
    EXPECT_EQ(Pixels(dc, 12, 10),
              std::vector<COLORREF>(120, RGB(255, 255, 255)))
        << c.what;
    EXPECT_EQ(Locks(hDIB), 0) << c.what;
    EndTarget(dc);
    GlobalFree(hDIB);
  }
  EXPECT_TRUE(Boxes().empty());
}

// A palette chosen by the caller stays selected in the target when the
// drawing operations are given none; a palette they are given is selected
// out again (it can be deleted at once).
TEST_F(DrawingTest, PalettesAreSelectedOnlyWhenGivenAndAlwaysRestored) {
  HGLOBAL hDIB = MakeDIB(4, 3, 8, Mixed);
  HBITMAP hBitmap = DIBtoDDB(hDIB, NULL);
  HPALETTE mine = CreateDIBPalette(hDIB);
  HDC dc = Target(8, 8);
  HPALETTE original = SelectPalette(dc, mine, FALSE);
  const std::function<BOOL(HPALETTE)> calls[] = {
      [&](HPALETTE p) { return DrawDIB(dc, hDIB, p, 0, 0); },
      [&](HPALETTE p) { return StretchDIB(dc, hDIB, p, 0, 0, 8, 6); },
      [&](HPALETTE p) { return DrawDDB(dc, hBitmap, p, 0, 0); },
      [&](HPALETTE p) { return StretchDDB(dc, hBitmap, p, 0, 0, 8, 6); },
  };
  for (const auto& call : calls) {
    EXPECT_EQ(call(NULL), TRUE);
    HPALETTE given = CreateDIBPalette(hDIB);
    EXPECT_EQ(call(given), TRUE);
    EXPECT_TRUE(DeleteObject(given)) << "still selected somewhere";
    EXPECT_EQ(SelectPalette(dc, mine, FALSE), mine);
  }
  SelectPalette(dc, original, FALSE);
  EXPECT_TRUE(DeleteObject(mine));
  EXPECT_TRUE(Boxes().empty());
  EndTarget(dc);
  DeleteObject(hBitmap);
  GlobalFree(hDIB);
}

// The stretching operations leave COLORONCOLOR set: the next shrink of
// the target drops rows and columns instead of combining them.
TEST_F(DrawingTest, StretchingLeavesColorOnColorSet) {
  HGLOBAL hDIB = MakeDIB(4, 3, 8, Mixed);
  HBITMAP hBitmap = DIBtoDDB(hDIB, NULL);
  for (bool ddb : {false, true}) {
    HDC dc = Target(8, 6);
    SetStretchBltMode(dc, WHITEONBLACK);
    EXPECT_EQ(ddb ? StretchDDB(dc, hBitmap, NULL, 0, 0, 8, 6)
                  : StretchDIB(dc, hDIB, NULL, 0, 0, 8, 6),
              TRUE);
    EXPECT_EQ(GetStretchBltMode(dc), COLORONCOLOR) << ddb;
    // Twice the size: each source pixel covers 2 x 2 target pixels.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(GetPixel(dc, x, y), ColorOf(8, Mixed(x / 2, y / 2)))
            << ddb << " at " << x << "," << y;
    EndTarget(dc);
  }
  // DrawDDB copies at the bitmap's own size.
  HDC dc = Target(8, 6);
  EXPECT_EQ(DrawDDB(dc, hBitmap, NULL, 1, 2), TRUE);
  EXPECT_EQ(GetPixel(dc, 1, 2), ColorOf(8, Mixed(0, 0)));
  EXPECT_EQ(GetPixel(dc, 4, 4), ColorOf(8, Mixed(3, 2)));
  EXPECT_EQ(GetPixel(dc, 5, 4), RGB(255, 255, 255));
  EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);
  EndTarget(dc);
  DeleteObject(hBitmap);
  GlobalFree(hDIB);
}

// DIB -> DDB -> DIB gives back the same bits and table: 1, 4 and 8 bits
// through the picture's own palette, 24 bits as they are.
TEST_F(DrawingTest, DDBtoDIBRoundTripsEveryBitCount) {
  for (WORD bits : {WORD(1), WORD(4), WORD(8), WORD(24)}) {
    const LONG w = 13, h = 5;
    HGLOBAL hDIB = MakeDIB(w, h, bits, [bits](int x, int y) {
      uint32_t v = Mixed(x, y);
      return bits == 24 ? v * 0x10305u & 0xFFFFFF : v % (1u << bits);
    });
    HPALETTE hPal = bits == 24 ? HPALETTE(NULL) : CreateDIBPalette(hDIB);
    HBITMAP hBitmap = DIBtoDDB(hDIB, hPal);
    ASSERT_TRUE(hBitmap) << bits;
    HGLOBAL hBack = DDBtoDIB(hBitmap, hPal, bits, BI_RGB);
    ASSERT_TRUE(hBack) << bits;
    DWORD size = GlobalSize(hDIB);
    ASSERT_EQ(GlobalSize(hBack), size) << bits;
    const BYTE* a = static_cast<const BYTE*>(GlobalLock(hDIB));
    const BYTE* b = static_cast<const BYTE*>(GlobalLock(hBack));
    BITMAPINFOHEADER bi;
    std::memcpy(&bi, b, 40);
    EXPECT_EQ(bi.biSize, 40u);
    EXPECT_EQ(bi.biWidth, w);
    EXPECT_EQ(bi.biHeight, h);
    EXPECT_EQ(bi.biPlanes, 1);
    EXPECT_EQ(bi.biBitCount, bits);
    EXPECT_EQ(bi.biCompression, DWORD(BI_RGB));
    EXPECT_EQ(bi.biSizeImage, Stride(w, bits) * DWORD(h));
    EXPECT_EQ(bi.biXPelsPerMeter, 2953);
    EXPECT_EQ(bi.biYPelsPerMeter, 2953);
    EXPECT_EQ(bi.biClrUsed, bits == 24 ? 0u : 1u << bits);
    EXPECT_EQ(bi.biClrImportant, 0u);
    EXPECT_EQ(std::vector<BYTE>(a + 40, a + size),
              std::vector<BYTE>(b + 40, b + size))
        << bits << " bits: table and pixels";
    EXPECT_EQ(Locks(hBack), 1);
    GlobalUnlock(hDIB);
    GlobalUnlock(hBack);
    GlobalFree(hBack);
    GlobalFree(hDIB);
    DeleteObject(hBitmap);
    if (hPal) {
      EXPECT_TRUE(DeleteObject(hPal));
    }
  }
  EXPECT_TRUE(Boxes().empty());
}

// Bit count 0 takes the bitmap's own planes x bits: a 4-plane bitmap
// becomes a 4-bit DIB with 16 entries, a screen bitmap a 24-bit DIB
// without a table.
TEST_F(DrawingTest, DDBtoDIBTakesTheBitmapsOwnBitCount) {
  struct Case {
    UINT planes, bits;
    WORD want;
  } const cases[] = {{4, 1, 4}, {1, 24, 24}, {1, 8, 8}, {1, 1, 1}};
  for (const Case& c : cases) {
    HBITMAP hBitmap = CreateBitmap(10, 3, c.planes, c.bits, NULL);
    HGLOBAL hDIB = DDBtoDIB(hBitmap, NULL, 0, BI_RGB);
    ASSERT_TRUE(hDIB) << c.planes << "x" << c.bits;
    const BITMAPINFOHEADER* bi =
        static_cast<const BITMAPINFOHEADER*>(GlobalLock(hDIB));
    EXPECT_EQ(bi->biBitCount, c.want);
    DWORD entries = c.want == 24 ? 0 : 1u << c.want;
    EXPECT_EQ(bi->biClrUsed, entries);
    EXPECT_EQ(GlobalSize(hDIB), 40 + 4 * entries + Stride(10, c.want) * 3);
    GlobalUnlock(hDIB);
    GlobalFree(hDIB);
    DeleteObject(hBitmap);
  }
  EXPECT_TRUE(Boxes().empty());
}

// The first block holds the header and the table only: with every
// allocation above its size refused, the first succeeds and the resize
// fails (the same text as the first allocation's), one byte less and the
// first fails. No block is left either way.
TEST_F(DrawingTest, DDBtoDIBOutOfMemoryAtEitherAllocation) {
  struct Case {
    WORD bits;
    DWORD first;
  } const cases[] = {{24, 40}, {8, 1064}, {4, 104}, {1, 48}};
  HBITMAP hBitmap = CreateBitmap(64, 64, 1, 24, NULL);
  const std::string text = "DDBtoDIB: Zu wenig Speicher für DIB vorhanden!";
  for (const Case& c : cases) {
    for (DWORD limit : {c.first, c.first - 1}) {
      long global = plat::CountLive().global;
      int failed = kt::InjectedFailures();
      size_t boxes = Boxes().size();
      kt::FailAllocationsAbove(limit);
      EXPECT_FALSE(DDBtoDIB(hBitmap, NULL, c.bits, BI_RGB))
          << c.bits << " bits, limit " << limit;
      kt::FailAllocationsAbove(0);
      EXPECT_EQ(kt::InjectedFailures(), failed + 1) << c.bits;
      EXPECT_EQ(plat::CountLive().global, global) << c.bits;
      ASSERT_EQ(Boxes().size(), boxes + 1);
      EXPECT_EQ(Boxes().back(), text);
    }
  }
  DeleteObject(hBitmap);
}

// Without an image size from the platform a compressed DIB cannot be
// sized: the conversion gives up before the resize and frees its block.
TEST_F(DrawingTest, CompressedFormatWithoutSizeLeavesNoBlock) {
  HBITMAP hBitmap = CreateBitmap(16, 8, 1, 24, NULL);
  plat::gdi::testing::GiveNoCompressedSize(true);
  struct Case {
    WORD bits, compression;
  } const cases[] = {{8, BI_RLE8}, {4, BI_RLE4}, {24, BI_RLE8}, {8, 7}};
  for (const Case& c : cases) {
    long global = plat::CountLive().global;
    EXPECT_FALSE(DDBtoDIB(hBitmap, NULL, c.bits, c.compression));
    EXPECT_EQ(plat::CountLive().global, global);
    EXPECT_EQ(Boxes().back(), "DDBtoDIB: Fehler in GetDIBits bei RLE-DIBs!");
  }
  EXPECT_EQ(Boxes().size(), 4u);
  DeleteObject(hBitmap);
}

// A bit count the platform does not write fails in the transfer, after
// the block was sized, and the block goes.
TEST_F(DrawingTest, BitCountThePlatformCannotWriteFailsTheTransfer) {
  HBITMAP hBitmap = CreateBitmap(16, 8, 1, 24, NULL);
  for (WORD bits : {WORD(2), WORD(7), WORD(0xFFFF)}) {
    long global = plat::CountLive().global;
    EXPECT_FALSE(DDBtoDIB(hBitmap, NULL, bits, BI_RGB)) << bits;
    EXPECT_EQ(plat::CountLive().global, global) << bits;
    EXPECT_EQ(Boxes().back(),
              "DDBtoDIB: Fehler in GetDIBits bei Datenübertragung!")
        << bits;
  }
  DeleteObject(hBitmap);
}

// Run-length output, sized by the platform, holds the same pixels: drawn
// back through DIBtoDDB it gives the bitmap it was made from.
TEST_F(DrawingTest, RunLengthOutputDecodesToTheSamePixels) {
  for (WORD bits : {WORD(8), WORD(4)}) {
    // Runs, single pixels and a row of its own: every kind of code.
    HGLOBAL hDIB = MakeDIB(37, 6, bits, [bits](int x, int y) {
      uint32_t v = y == 2 ? 5 : x < 9 ? 3 : (x * 5 + y) % 11;
      return v % (1u << bits);
    });
    HPALETTE hPal = CreateDIBPalette(hDIB);
    HBITMAP hBitmap = DIBtoDDB(hDIB, hPal);
    HGLOBAL hRLE = DDBtoDIB(hBitmap, hPal, bits, bits == 8 ? BI_RLE8 : BI_RLE4);
    ASSERT_TRUE(hRLE) << bits;
    const BITMAPINFOHEADER* bi =
        static_cast<const BITMAPINFOHEADER*>(GlobalLock(hRLE));
    EXPECT_EQ(bi->biCompression, DWORD(bits == 8 ? BI_RLE8 : BI_RLE4));
    EXPECT_GT(bi->biSizeImage, 0u);
    // The block ends where the bits end.
    EXPECT_EQ(GlobalSize(hRLE), 40 + 4 * (1u << bits) + bi->biSizeImage);
    GlobalUnlock(hRLE);
    HBITMAP hBack = DIBtoDDB(hRLE, hPal);
    ASSERT_TRUE(hBack);
    EXPECT_EQ(Pixels(hBack), Pixels(hBitmap)) << bits;
    DeleteObject(hBack);
    DeleteObject(hBitmap);
    EXPECT_TRUE(DeleteObject(hPal));
    GlobalFree(hRLE);
    GlobalFree(hDIB);
  }
  EXPECT_TRUE(Boxes().empty());
}

// CopyDIB copies the whole block, far past 64 KB, and leaves the source
// as it found it.
TEST_F(DrawingTest, CopyDIBCopiesTheWholeBlock) {
  const DWORD size = 3 * 65536 + 7;
  HGLOBAL hDIB = GlobalAlloc(GHND, size);
  BYTE* p = static_cast<BYTE*>(GlobalLock(hDIB));
  for (DWORD i = 0; i < size; ++i) p[i] = BYTE(i * 131 + (i >> 16));
  HGLOBAL hCopy = CopyDIB(hDIB);
  ASSERT_TRUE(hCopy);
  EXPECT_NE(hCopy, hDIB);
  EXPECT_EQ(Locks(hDIB), 1);
  EXPECT_EQ(Locks(hCopy), 0);
  ASSERT_EQ(GlobalSize(hCopy), size);
  const BYTE* q = static_cast<const BYTE*>(GlobalLock(hCopy));
  EXPECT_EQ(std::memcmp(p, q, size), 0);
  GlobalUnlock(hCopy);
  GlobalFree(hCopy);

  kt::FailNextAllocations(1);
  EXPECT_FALSE(CopyDIB(hDIB));
  EXPECT_EQ(Locks(hDIB), 1);
  GlobalUnlock(hDIB);
  GlobalFree(hDIB);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "CopyDIB: Zu wenig Speicher für DIB vorhanden!"}));
}

// Blocks too short for a header draw nothing and read nothing past
// their end; the operation answers 0, as after any refused drawing call.
TEST_F(DrawingTest, BlockShorterThanAHeaderDrawsNothing) {
  HGLOBAL hShort = GlobalAlloc(GHND, 20);
  HDC dc = Target(4, 4);
  EXPECT_EQ(DrawDIB(dc, hShort, NULL, 0, 0), 0);
  EXPECT_EQ(StretchDIB(dc, hShort, NULL, 0, 0, 4, 4), 0);
  EXPECT_EQ(Locks(hShort), 0);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_TRUE(Boxes().empty());
  EndTarget(dc);
  GlobalFree(hShort);
}

}  // namespace
