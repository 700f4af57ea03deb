// Grey versions of packed DIBs and the median cut: the grey levels, the
// 8-bit grey DIB and its layout, the refusals and what they leave behind,
// the cut's colours, their order, its progress line and its guards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dib/dib.h"
#include "kernel/testing.h"
#include "warning_boxes.h"

namespace {

using ColoursTest = quibtest::WarningBoxTest;

// ---- packed DIBs to convert ----

struct Dib {
  BITMAPINFOHEADER bi{40, 4, 2, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<RGBQUAD> table;
  std::vector<BYTE> bits;
};

HGLOBAL Pack(const Dib& d) {
  DWORD size = DWORD(40 + 4 * d.table.size() + d.bits.size());
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  BYTE* p = static_cast<BYTE*>(GlobalLock(h));
  std::memcpy(p, &d.bi, 40);
  if (!d.table.empty()) std::memcpy(p + 40, d.table.data(), 4 * d.table.size());
  if (!d.bits.empty())
    std::memcpy(p + 40 + 4 * d.table.size(), d.bits.data(), d.bits.size());
  GlobalUnlock(h);
  return h;
}

std::vector<BYTE> Bytes(HGLOBAL h) {
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(h));
  std::vector<BYTE> v(p, p + GlobalSize(h));
  GlobalUnlock(h);
  return v;
}

BITMAPINFOHEADER Header(const std::vector<BYTE>& block) {
  BITMAPINFOHEADER bi;
  std::memcpy(&bi, block.data(), 40);
  return bi;
}

int Locks(HGLOBAL h) { return GlobalFlags(h) & 0xFF; }

// A 24-bit DIB of w x h pixels, its rows padded to 4 bytes; pixel (x, y)
// from the bottom row up is colour(x, y) as 0x00RRGGBB.
template <class Colour>
Dib TrueColour(LONG w, LONG h, Colour colour) {
  Dib d;
  d.bi.biWidth = w;
  d.bi.biHeight = h;
  d.bi.biBitCount = 24;
  DWORD row = DWORD(3 * w + 3) / 4 * 4;
  d.bits.assign(row * h, 0);
  for (LONG y = 0; y < h; y++)
    for (LONG x = 0; x < w; x++) {
      DWORD c = colour(x, y);
      BYTE* px = &d.bits[y * row + 3 * x];
      px[0] = BYTE(c), px[1] = BYTE(c >> 8), px[2] = BYTE(c >> 16);
    }
  d.bi.biSizeImage = row * h;
  return d;
}

BYTE Grey(DWORD c) {
  return BYTE(
      (77 * ((c >> 16) & 0xFF) + 151 * ((c >> 8) & 0xFF) + 28 * (c & 0xFF)) /
      256);
}

// ---- GrayDIB and DIB24to8 ----

TEST_F(ColoursTest, GreyTableOfRedGreenBlueWhiteBlack) {
  Dib d;
  d.bi.biClrUsed = 5;
  d.table = {{0, 0, 255, 7},
             {0, 255, 0, 0},
             {255, 0, 0, 0},
             {255, 255, 255, 0},
             {0, 0, 0, 9}};
  d.bits = {0, 1, 2, 3, 4, 3, 2, 1};
  HGLOBAL src = Pack(d);
  std::vector<BYTE> before = Bytes(src);

  HGLOBAL grey = GrayDIB(src);
  ASSERT_TRUE(grey);
  std::vector<BYTE> out = Bytes(grey);
  ASSERT_EQ(out.size(), before.size());
  EXPECT_EQ(std::memcmp(out.data(), before.data(), 40), 0) << "header";
  const BYTE levels[] = {76, 150, 27, 255, 0};
  const BYTE reserved[] = {7, 0, 0, 0, 9};
  for (int i = 0; i < 5; i++) {
    const BYTE* q = &out[40 + 4 * i];
    EXPECT_EQ(q[0], levels[i]) << i;
    EXPECT_EQ(q[1], levels[i]) << i;
    EXPECT_EQ(q[2], levels[i]) << i;
    EXPECT_EQ(q[3], reserved[i]) << i;
  }
  EXPECT_EQ(std::vector<BYTE>(out.begin() + 60, out.end()), d.bits);
  EXPECT_EQ(Bytes(src), before) << "the source is unchanged";
  EXPECT_EQ(Locks(src), 0);
  EXPECT_EQ(Locks(grey), 0);
  EXPECT_TRUE(Boxes().empty());
  GlobalFree(grey);
  GlobalFree(src);
}

// The full tables of 1, 4 and 8 bits are all turned grey, and a table
// that the header promises past the block's end is turned grey as far as
// the block goes, nothing written beyond it.
TEST_F(ColoursTest, GreyTableOfEachLengthStaysWithinTheBlock) {
  struct Case {
    WORD bits;
    DWORD clrUsed;
    size_t stored;
  } const cases[] = {{1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {8, 0, 3}};
  for (const Case& c : cases) {
    Dib d;
    d.bi.biBitCount = c.bits;
    for (size_t i = 0; i < c.stored; i++)
      d.table.push_back({BYTE(i), BYTE(3 * i), BYTE(255 - i), 0});
    HGLOBAL src = Pack(d);
    HGLOBAL grey = GrayDIB(src);
    ASSERT_TRUE(grey) << c.bits;
    std::vector<BYTE> out = Bytes(grey);
    ASSERT_EQ(out.size(), 40 + 4 * c.stored);
    for (size_t i = 0; i < c.stored; i++) {
      BYTE g =
          Grey(DWORD(BYTE(255 - i)) << 16 | DWORD(BYTE(3 * i)) << 8 | BYTE(i));
      EXPECT_EQ(out[40 + 4 * i], g) << c.bits << "/" << i;
      EXPECT_EQ(out[40 + 4 * i + 2], g) << c.bits << "/" << i;
    }
    GlobalFree(grey);
    GlobalFree(src);
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

TEST_F(ColoursTest, GreyOfTrueColourIsTheGreyLevelDIB) {
  auto colour = [](LONG x, LONG y) {
    return DWORD(0x00FF0000u >> (8 * (x % 3))) ^ DWORD(0x102030u * y);
  };
  Dib d = TrueColour(3, 4, colour);
  HGLOBAL src = Pack(d);
  std::vector<BYTE> before = Bytes(src);

  HGLOBAL grey = GrayDIB(src);
  ASSERT_TRUE(grey);
  std::vector<BYTE> out = Bytes(grey);
  ASSERT_EQ(out.size(), 1064u + 4 * 4);
  BITMAPINFOHEADER bi = Header(out);
  EXPECT_EQ(bi.biBitCount, 8);
  EXPECT_EQ(bi.biClrUsed, 256u);
  for (int i = 0; i < 256; i++) {
    const RGBQUAD want{BYTE(i), BYTE(i), BYTE(i), 0};
    EXPECT_EQ(std::memcmp(&out[40 + 4 * i], &want, 4), 0) << i;
  }
  for (LONG y = 0; y < 4; y++)
    for (LONG x = 0; x < 3; x++)
      EXPECT_EQ(out[1064 + 4 * y + x], Grey(colour(x, y))) << x << "," << y;
  EXPECT_EQ(out[1064], 76) << "the first pixel is red";
  EXPECT_EQ(Bytes(src), before);
  EXPECT_EQ(Locks(src), 0);
  EXPECT_TRUE(Boxes().empty());
  GlobalFree(grey);
  GlobalFree(src);
}

// Rows of the new DIB are whole 32-bit words; their padding stays 0, and
// the source's padding is skipped whatever it holds.
TEST_F(ColoursTest, GreyRowsArePaddedToWords) {
  struct Case {
    LONG width;
    DWORD row;
  } const cases[] = {{1, 4}, {3, 4}, {4, 4}, {5, 8}, {7, 8}, {8, 8}};
  const LONG height = 3;
  for (const Case& c : cases) {
    Dib d = TrueColour(c.width, height, [](LONG, LONG) { return 0xFFFFFFu; });
    DWORD srcRow = DWORD(3 * c.width + 3) / 4 * 4;
    for (LONG y = 0; y < height; y++)  // padding of the source filled
      for (DWORD i = 3 * c.width; i < srcRow; i++) d.bits[y * srcRow + i] = 9;
    HGLOBAL src = Pack(d);
    HGLOBAL grey = DIB24to8(src, TRUE);
    ASSERT_TRUE(grey) << c.width;
    std::vector<BYTE> out = Bytes(grey);
    EXPECT_EQ(out.size(), 1064 + c.row * height) << c.width;
    BITMAPINFOHEADER bi = Header(out);
    const BITMAPINFOHEADER want{
        40, c.width, height, 1, 8, BI_RGB, c.row * height, 2953, 2953, 256, 0};
    EXPECT_EQ(std::memcmp(&bi, &want, 40), 0) << c.width;
    for (LONG y = 0; y < height; y++)
      for (DWORD x = 0; x < c.row; x++)
        EXPECT_EQ(out[1064 + y * c.row + x], x < DWORD(c.width) ? 255 : 0)
            << c.width << ": " << x << "," << y;
    GlobalFree(grey);
    GlobalFree(src);
  }
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// Rows of no pixels need no walk, however many the header declares: the
// result is the header and the grey table, at once.
TEST_F(ColoursTest, ZeroWidthOfBillionsOfRowsIsJustTheHeader) {
  Dib d = TrueColour(0, 1, [](LONG, LONG) { return 0u; });
  d.bi.biHeight = static_cast<LONG>(0xAD000000u);
  HGLOBAL src = Pack(d);
  HGLOBAL grey = DIB24to8(src, TRUE);
  ASSERT_TRUE(grey);
  std::vector<BYTE> out = Bytes(grey);
  EXPECT_EQ(out.size(), 1064u);
  EXPECT_EQ(Header(out).biSizeImage, 0u);
  GlobalFree(grey);
  GlobalFree(src);
}

// A 24-bit DIB with a colour table has its pixels after that table.
TEST_F(ColoursTest, TrueColourBitsFollowItsTable) {
  Dib d = TrueColour(2, 1, [](LONG x, LONG) { return x ? 0xFFFFFFu : 0u; });
  d.bi.biClrUsed = 3;
  d.table.assign(3, RGBQUAD{1, 2, 3, 0});
  HGLOBAL src = Pack(d);
  HGLOBAL grey = DIB24to8(src, TRUE);
  ASSERT_TRUE(grey);
  std::vector<BYTE> out = Bytes(grey);
  EXPECT_EQ(out[1064], 0);
  EXPECT_EQ(out[1065], 255);
  GlobalFree(grey);
  GlobalFree(src);
}

// Each refusal shows its box, leaves the source as it was, unlocked, and
// leaves no block of its own behind.
TEST_F(ColoursTest, RefusalsShowTheirBoxAndLeaveNothing) {
  struct Case {
    const char* what;
    bool gray;  // GrayDIB, else DIB24to8 with the flag set
    Dib dib;
    const char* text;
  };
  Dib rle8, os2, rle24, os2_24, eight, short24, shortBlock;
  rle8.bi.biCompression = BI_RLE8;
  rle8.table.resize(256);
  rle8.bits.resize(8);
  os2.bi.biSize = 12;
  os2.table.resize(256);
  rle24 = TrueColour(2, 2, [](LONG, LONG) { return 0u; });
  rle24.bi.biCompression = BI_RLE8;
  os2_24 = TrueColour(2, 2, [](LONG, LONG) { return 0u; });
  os2_24.bi.biSize = 12;
  eight.table.resize(256);
  eight.bits.resize(8);
  short24 = TrueColour(5, 3, [](LONG, LONG) { return 0u; });
  short24.bits.resize(short24.bits.size() - 1);
  Dib tall = TrueColour(1, 1, [](LONG, LONG) { return 0u; });
  tall.bi.biHeight = -1;  // a top-down height reads as 2^32 - 1 rows
  shortBlock.bi.biBitCount = 24;
  // Rows of 2^33 bytes times 2^31 rows wrap 64 bits to 0: a 1,064-byte
  // block would pass for holding them all.
  Dib wrap = TrueColour(1, 1, [](LONG, LONG) { return 0u; });
  wrap.bi.biWidth = LONG(0xAAAAAAAA);
  wrap.bi.biHeight = LONG(0x80000000);
  wrap.bits.resize(1024);
  const Case cases[] = {
      {"RLE8", true, rle8, "GrayDIB: Keine Unterstützung für RLE-Bitmaps!"},
      {"OS/2", true, os2, "GrayDIB: Keine Unterstützung für OS/2-Bitmaps!"},
      {"RLE 24", false, rle24,
       "DIB24to8: Keine Unterstützung für RLE-Bitmaps!"},
      {"OS/2 24", false, os2_24,
       "DIB24to8: Keine Unterstützung für OS/2-Bitmaps!"},
      {"OS/2 24 via GrayDIB", true, os2_24,
       "DIB24to8: Keine Unterstützung für OS/2-Bitmaps!"},
      {"8 bits", false, eight, "DIB24to8: Bitmap ist bereits reduziert!"},
      {"bits one byte short", false, short24,
       "DIB24to8: Bitmap ist unvollständig!"},
      {"top-down height", true, tall, "DIB24to8: Bitmap ist unvollständig!"},
      {"rows whose size wraps", false, wrap,
       "DIB24to8: Bitmap ist unvollständig!"},
      {"rows whose size wraps, via GrayDIB", true, wrap,
       "DIB24to8: Bitmap ist unvollständig!"},
  };
  for (const Case& c : cases) {
    HGLOBAL src = Pack(c.dib);
    std::vector<BYTE> before = Bytes(src);
    size_t boxes = Boxes().size();
    HGLOBAL out = c.gray ? GrayDIB(src) : DIB24to8(src, TRUE);
    EXPECT_FALSE(out) << c.what;
    std::vector<std::string> texts = Boxes();
    ASSERT_EQ(texts.size(), boxes + 1) << c.what;
    EXPECT_EQ(texts.back(), std::string(c.text)) << c.what;
    EXPECT_EQ(Bytes(src), before) << c.what;
    EXPECT_EQ(Locks(src), 0) << c.what;
    EXPECT_EQ(plat::CountLive().global, 1) << c.what << ": no copy left";
    GlobalFree(src);
  }
  // Blocks shorter than a header cannot hold the 40-byte form.
  for (DWORD size : {DWORD(0), DWORD(3), DWORD(39)}) {
    HGLOBAL src = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    EXPECT_FALSE(GrayDIB(src)) << size;
    EXPECT_FALSE(DIB24to8(src, TRUE)) << size;
    EXPECT_EQ(plat::CountLive().global, 1) << size;
    GlobalFree(src);
  }
  std::vector<std::string> texts = Boxes();
  ASSERT_EQ(texts.size(), std::size(cases) + 6u);
  for (size_t i = std::size(cases); i < texts.size(); i += 2) {
    EXPECT_EQ(texts[i], "GrayDIB: Keine Unterstützung für OS/2-Bitmaps!");
    EXPECT_EQ(texts[i + 1], "DIB24to8: Keine Unterstützung für OS/2-Bitmaps!");
  }
}

TEST_F(ColoursTest, NullHandleAndClearFlag) {
  HGLOBAL src = Pack(TrueColour(2, 2, [](LONG, LONG) { return 0x808080u; }));
  EXPECT_FALSE(DIB24to8(src, FALSE)) << "no reduction to colours";
  EXPECT_FALSE(DIB24to8(NULL, FALSE));
  EXPECT_FALSE(DIB24to8(NULL, TRUE));
  EXPECT_FALSE(GrayDIB(NULL));
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{"DIB24to8: Keine DIB vorhanden!",
                                      "DIB24to8: Keine DIB vorhanden!",
                                      "GrayDIB: Keine DIB vorhanden!"}));
  EXPECT_EQ(Locks(src), 0);
  GlobalFree(src);
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

TEST_F(ColoursTest, OutOfMemoryLeavesNothing) {
  Dib eight;
  eight.table.resize(256);
  HGLOBAL src8 = Pack(eight);
  HGLOBAL src24 = Pack(TrueColour(2, 2, [](LONG, LONG) { return 0u; }));
  for (HGLOBAL src : {src8, src24}) {
    plat::kernel::testing::FailNextAllocations(1);
    EXPECT_FALSE(GrayDIB(src));
    EXPECT_EQ(Locks(src), 0);
  }
  plat::kernel::testing::FailNextAllocations(1);
  EXPECT_FALSE(DIB24to8(src24, TRUE));
  EXPECT_EQ(plat::kernel::testing::InjectedFailures(), 3);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "CopyDIB: Zu wenig Speicher für DIB vorhanden!",
                         "DIB24to8: Zu wenig Speicher für DIB vorhanden!",
                         "DIB24to8: Zu wenig Speicher für DIB vorhanden!"}));
  EXPECT_EQ(plat::CountLive().global, 2);
  GlobalFree(src8);
  GlobalFree(src24);
}

// ---- MedianCut ----

// A histogram of 32 x 32 x 32 cells and the table the colours go into,
// its entries filled beforehand so that untouched bytes show.
struct Cut {
  std::vector<WORD> hist = std::vector<WORD>(32768, 0);
  std::vector<RGBQUAD> colours =
      std::vector<RGBQUAD>(300, RGBQUAD{0xAA, 0xAA, 0xAA, 0x5A});
  LONG pixels = 0;

  void Put(int r, int g, int b, WORD count) {
    hist[r * 1024 + g * 32 + b] = count;
    pixels += count;
  }
  // One run over the whole cube, the module variables set up first.
  void Run(WORD nColors, WORD total = 0, HWND dlg = HWND()) {
    colours.assign(colours.size(), RGBQUAD{0xAA, 0xAA, 0xAA, 0x5A});
    BeginMedianCut(total, dlg);
    MedianCut(hist.data(), colours.data(), 0, 31, 0, 31, 0, 31, nColors,
              pixels);
  }
  // The colours made, as 0xRRGGBB; rgbReserved must be untouched.
  std::vector<DWORD> Made() const {
    std::vector<DWORD> v;
    for (WORD i = 0; i < wColorIndex; i++) {
      EXPECT_EQ(colours[i].rgbReserved, 0x5A) << i;
      v.push_back(DWORD(colours[i].rgbRed) << 16 |
                  DWORD(colours[i].rgbGreen) << 8 | colours[i].rgbBlue);
    }
    for (size_t i = wColorIndex; i < colours.size(); i++)
      EXPECT_EQ(colours[i].rgbRed, 0xAA) << "entry " << i << " written";
    return v;
  }
};

DWORD Rgb(DWORD r, DWORD g, DWORD b) { return r << 16 | g << 8 | b; }

TEST_F(ColoursTest, AllPixelsInOneCellMakeThatCellsColour) {
  for (WORD n : {1, 2, 7, 256, 65535}) {
    Cut cut;
    cut.Put(3, 17, 30, 1000);
    cut.Run(n);
    EXPECT_EQ(cut.Made(), std::vector<DWORD>{Rgb(24, 136, 240)}) << n;
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ColoursTest, OneColourIsTheTruncatedWeightedMean) {
  Cut cut;
  cut.Put(0, 0, 0, 2);
  cut.Put(3, 5, 7, 1);  // means 1, 1.67, 2.33
  cut.Run(1);
  EXPECT_EQ(cut.Made(), std::vector<DWORD>{Rgb(8, 8, 16)});
  EXPECT_EQ(wCutCount, 1);

  // Every cell full: the sums of count x coordinate pass 32 bits.
  Cut full;
  for (int i = 0; i < 32768; i++)
    full.Put(i >> 10, (i >> 5) & 31, i & 31, 65535);
  EXPECT_EQ(full.pixels, 2147450880);
  full.Run(1);
  EXPECT_EQ(full.Made(), std::vector<DWORD>{Rgb(120, 120, 120)});
}

TEST_F(ColoursTest, TwoCellsAreCutAfterTheFirstPlaneLowerFirst) {
  Cut cut;
  cut.Put(0, 9, 20, 500);
  cut.Put(31, 9, 20, 500);
  cut.Run(2);
  EXPECT_EQ(cut.Made(),
            (std::vector<DWORD>{Rgb(0, 72, 160), Rgb(248, 72, 160)}));
  EXPECT_EQ(wCutCount, 3);

  // The toolkit never resets its variables: a second call goes on.
  MedianCut(cut.hist.data(), cut.colours.data(), 0, 31, 0, 31, 0, 31, 2,
            cut.pixels);
  EXPECT_EQ(wColorIndex, 4);
  EXPECT_EQ(wCutCount, 6);
}

// Half the pixels are reached only in the last plane: that plane is cut
// off alone, and whatever lies before it forms the lower part.
TEST_F(ColoursTest, MedianInTheLastPlaneCutsBeforeIt) {
  Cut last;  // everything in the last plane: the lower part is empty
  last.Put(31, 0, 0, 5);
  last.Put(31, 31, 0, 5);
  last.Run(2);
  EXPECT_EQ(last.Made(), std::vector<DWORD>{Rgb(248, 120, 0)});
  EXPECT_EQ(wCutCount, 3);

  Cut before;  // one pixel before it, three in it
  before.Put(0, 0, 0, 1);
  before.Put(31, 0, 0, 3);
  before.Run(2);
  EXPECT_EQ(before.Made(), (std::vector<DWORD>{Rgb(0, 0, 0), Rgb(248, 0, 0)}));
}

// A box of one pixel has half 0: the lower part is empty and the upper
// part is the whole box again, until nColors is down to 1.
TEST_F(ColoursTest, OnePixelBoxCutsBelowItself) {
  Cut cut;
  cut.Put(4, 4, 4, 1);
  WORD lo = 2, hi = 6;
  BeginMedianCut(0, HWND());
  MedianCut(cut.hist.data(), cut.colours.data(), lo, hi, lo, hi, lo, hi, 4, 1);
  EXPECT_EQ(cut.Made(), std::vector<DWORD>{Rgb(32, 32, 32)});
  EXPECT_EQ(wCutCount, 5) << "4, then two times 2 and 1 with an empty part";
}

// The cut axis is the longest; red before green before blue on ties. Two
// cells at the box's low corner and at its far end on the expected axis
// are parted by a cut on that axis only; any other cut leaves them in one
// box with one mean colour.
TEST_F(ColoursTest, CutAxisTieOrder) {
  struct Case {
    int dr, dg, db;
    int axis;
  } const cases[] = {{31, 31, 31, 0}, {20, 20, 5, 0}, {20, 5, 20, 0},
                     {10, 20, 20, 1}, {5, 20, 10, 1}, {5, 5, 20, 2},
                     {30, 2, 1, 0},   {1, 2, 3, 2}};
  for (const Case& c : cases) {
    Cut cut;
    int far[3] = {0, 0, 0};
    far[c.axis] = c.axis == 0 ? c.dr : c.axis == 1 ? c.dg : c.db;
    cut.Put(0, 0, 0, 10);
    cut.Put(far[0], far[1], far[2], 10);
    BeginMedianCut(0, HWND());
    MedianCut(cut.hist.data(), cut.colours.data(), 0, WORD(c.dr), 0, WORD(c.dg),
              0, WORD(c.db), 2, cut.pixels);
    EXPECT_EQ(cut.Made(),
              (std::vector<DWORD>{0, Rgb(8 * far[0], 8 * far[1], 8 * far[2])}))
        << c.dr << "," << c.dg << "," << c.db;
  }
}

// The progress line: a window with a static line 102 whose texts are
// recorded as they are set.
std::vector<std::string> g_texts;
WNDPROC g_staticProc;

LRESULT RecordingStatic(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SETTEXT)
    g_texts.push_back(static_cast<const char*>(LParamToPtr(lParam)));
  return CallWindowProc(g_staticProc, hwnd, msg, wParam, lParam);
}

HWND MakeProgressWindow() {
  HWND dlg = CreateWindow("STATIC", "Farben", WS_POPUP | WS_VISIBLE, 10, 10,
                          120, 40, HWND(), HMENU(), HINSTANCE(), nullptr);
  HWND line = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 120, 20,
                           dlg, HMENU(102), HINSTANCE(), nullptr);
  g_staticProc = LongToWndProc(
      SetWindowLong(line, GWL_WNDPROC, WndProcToLong(RecordingStatic)));
  g_texts.clear();
  return dlg;
}

// A small photo-like histogram: colours along a few gradients.
Cut Photo(int w, int h) {
  Cut cut;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int r = (x * 255 / w + (x * y) % 17) & 255;
      int g = (y * 255 / h + (x ^ y) % 23) & 255;
      int b = ((x + y) * 127 / (w + h) + 64 + (x * 7 + y * 3) % 29) & 255;
      WORD& cell = cut.hist[(r >> 3) * 1024 + (g >> 3) * 32 + (b >> 3)];
      if (cell < 65535) {
        cell++;
        cut.pixels++;
      }
    }
  return cut;
}

TEST_F(ColoursTest, ProgressRisesWithEveryCallToOneHundred) {
  Cut cut = Photo(64, 48);
  cut.Run(16);  // no progress dialog: the calls are counted all the same
  WORD calls = wCutCount;
  ASSERT_GT(calls, 15);
  ASSERT_LE(calls, 100);

  HWND dlg = MakeProgressWindow();
  cut.Run(16, 0, dlg);  // wCutTotal 0: nothing shown
  EXPECT_TRUE(g_texts.empty());
  EXPECT_EQ(wCutCount, calls);

  cut.Run(16, calls, dlg);
  ASSERT_EQ(g_texts.size(), calls);
  for (WORD i = 1; i <= calls; i++)
    EXPECT_EQ(g_texts[i - 1], std::to_string(i * 100 / calls)) << i;
  EXPECT_EQ(g_texts.back(), "100");
  char shown[8] = "";
  GetDlgItemText(dlg, 102, shown, sizeof shown);
  EXPECT_STREQ(shown, "100");

  // The per cent is reckoned in 16 bits: past 655 calls it wraps.
  g_texts.clear();
  wCutCount = 655;
  wCutTotal = 1000;
  MedianCut(cut.hist.data(), cut.colours.data(), 0, 31, 0, 31, 0, 31, 1, 0);
  EXPECT_EQ(g_texts, std::vector<std::string>{"0"});  // 65600 - 65536 = 64
  DestroyWindow(dlg);
}

TEST_F(ColoursTest, PhotoGivesAtMostTheWantedDistinctColours) {
  Cut cut = Photo(1920, 1080);
  for (WORD n : {256, 200}) {
    cut.Run(n);
    std::vector<DWORD> made = cut.Made();
    WORD most = n == 256 ? 256 : 128;
    EXPECT_LE(made.size(), most) << n;
    EXPECT_GT(made.size(), most / 2) << n;
    // The boxes part the cube and every colour lies in its own box, so
    // no two are alike; each is a cell's corner.
    std::vector<DWORD> sorted = made;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
        << n;
    for (DWORD c : made) EXPECT_EQ(c & 0x070707, 0u) << std::hex << c;
  }
  EXPECT_TRUE(Boxes().empty());
}

// lPixels above the box's count: the scan stops at the box's last plane,
// and the empty single cell it ends in reports the mismatch.
TEST_F(ColoursTest, TooManyPixelsEndInTheSingleCellReport) {
  Cut cut;
  cut.Put(5, 5, 5, 4);
  cut.pixels = 100;
  cut.Run(256);
  EXPECT_EQ(cut.Made(), std::vector<DWORD>{Rgb(40, 40, 40)});
  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         "MedianCut: Programmfehler: lPixels != 0"});
}

// lPixels below the box's count: the mean is kept within the box, not
// carried past it (nor past a byte).
TEST_F(ColoursTest, TooFewPixelsKeepTheMeanInItsBox) {
  Cut cut;
  cut.Put(20, 20, 20, 100);
  BeginMedianCut(0, HWND());
  MedianCut(cut.hist.data(), cut.colours.data(), 16, 24, 18, 31, 0, 31, 1, 10);
  EXPECT_EQ(cut.Made(), std::vector<DWORD>{Rgb(192, 248, 248)});
}

// Outside the run's contract: no colour wanted, or a box that leaves the
// cube. One call, counted, nothing made, nothing read beyond the histogram.
TEST_F(ColoursTest, NoColourWantedOrBoxOutsideTheCube) {
  struct Case {
    const char* what;
    WORD rmin, rmax, nColors;
  } const cases[] = {{"nColors 0", 0, 31, 0},
                     {"beyond the cube", 0, 32, 8},
                     {"far beyond", 65000, 65535, 8},
                     {"inverted", 20, 10, 8}};
  for (const Case& c : cases) {
    Cut cut = Photo(32, 32);
    BeginMedianCut(0, HWND());
    MedianCut(cut.hist.data(), cut.colours.data(), c.rmin, c.rmax, 0, 31, 0, 31,
              c.nColors, cut.pixels);
    EXPECT_EQ(wColorIndex, 0) << c.what;
    EXPECT_EQ(wCutCount, 1) << c.what;
  }
  EXPECT_TRUE(Boxes().empty());
}

// ---- the small helpers ----

TEST(PlainDlgProc, HandlesOnlyTheDialogsStart) {
  EXPECT_EQ(PlainDlgProc(HWND(), WM_INITDIALOG, 0, 0), TRUE);
  for (UINT msg : {UINT(0), UINT(WM_COMMAND), UINT(WM_CLOSE), UINT(WM_PAINT)})
    EXPECT_EQ(PlainDlgProc(HWND(), msg, IDOK, 0), FALSE) << msg;
}

TEST(SumOfSquares3, ThirtyTwoBitsWithoutTurningNegative) {
  struct Case {
    int16_t a, b, c;
    LONG sum;
  } const cases[] = {{3, 4, 12, 169},
                     {-3, 4, 0, 25},
                     {0, 0, 0, 0},
                     {-255, 255, -255, 195075},
                     {32767, 32767, 0, 2147352578},
                     {-32768, 0, 0, 1073741824},
                     {-32768, -32768, 0, 0x7FFFFFFF},
                     {-32768, -32768, -32768, 0x7FFFFFFF}};
  for (const Case& c : cases)
    EXPECT_EQ(SumOfSquares3(c.a, c.b, c.c), c.sum)
        << c.a << "," << c.b << "," << c.c;
}

}  // namespace
