// The packed DIB's field readers, colour count, palette and device bitmap:
// their answers, their warning boxes, the lock count they leave, and what
// they make of blocks whose header promises more than the block holds.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dib/dib.h"
#include "e2e.h"
#include "kernel/testing.h"
#include "packed_dib.h"
#include "platform_test.h"
#include "warning_boxes.h"

namespace {

using quibtest::QuibResult;

// A packed DIB to build: the header's fields, how many colour-table entries
// and pixel bytes to store, and how many bytes to cut off the block's end.
struct DibLayout {
  DWORD size = 40;
  LONG width = 4;
  LONG height = 2;
  WORD bits = 8;
  DWORD clrUsed = 0;
  DWORD tableEntries = 256;  // entries stored after the header
  DWORD cut = 0;
};

DWORD Stride(const DibLayout& s) { return quibtest::Stride(s.width, s.bits); }

// Colour-table entry i as stored: blue, green, red, 0.
RGBQUAD Entry(DWORD i) {
  RGBQUAD q;
  q.rgbBlue = BYTE(i);
  q.rgbGreen = BYTE(i * 3 + 1);
  q.rgbRed = BYTE(255 - i);
  q.rgbReserved = 0;
  return q;
}

// Pixel (x, y) of the test pattern, rows top-down: an index for indexed
// bits, 0x00RRGGBB for 24 bits.
DWORD Pattern(const DibLayout& s, int x, int y) {
  if (s.bits == 24) return 0x102030u * DWORD(1 + x + 4 * y) & 0xFFFFFF;
  DWORD count = s.clrUsed ? s.clrUsed : (1u << s.bits);
  return DWORD(x + 4 * y + 1) % count;
}

HGLOBAL MakeDIB(const DibLayout& s) {
  // headers too large to fill get a few bytes of bits
  bool small = s.width > 0 && s.width <= 64 && s.height > 0;
  DWORD bitsBytes = small ? Stride(s) * DWORD(s.height) : 16;
  DWORD total = 40 + 4 * s.tableEntries + bitsBytes - s.cut;
  BITMAPINFOHEADER bi = {};
  bi.biSize = s.size;
  bi.biWidth = s.width;
  bi.biHeight = s.height;
  bi.biPlanes = 1;
  bi.biBitCount = s.bits;
  bi.biSizeImage = bitsBytes;
  bi.biClrUsed = s.clrUsed;
  std::vector<RGBQUAD> table;
  for (DWORD i = 0; i < s.tableEntries; i++) table.push_back(Entry(i));
  std::vector<BYTE> bits(bitsBytes, 0);
  for (int y = 0; small && y < s.height; y++)
    for (int x = 0; x < s.width; x++)  // rows bottom-up
      quibtest::SetPixelAt(&bits[Stride(s) * DWORD(s.height - 1 - y)], x,
                           s.bits, Pattern(s, x, y));
  return quibtest::PackDib(bi, table, bits, total);
}

int Locks(HGLOBAL h) { return GlobalFlags(h) & 0xFF; }

using PackedDibTest = quibtest::WarningBoxTest;

TEST_F(PackedDibTest, NullHandleShowsEachOperationsBox) {
  struct Case {
    const char* op;
    bool (*call)();
    const char* text;
  };
  const Case cases[] = {
      {"DIBWidth", [] { return DIBWidth(NULL) == 0; }, "Fehler 1"},
      {"DIBHeight", [] { return DIBHeight(NULL) == 0; }, "Fehler 2 "},
      {"DIBBitCount", [] { return DIBBitCount(NULL) == 0; }, "Fehler 3"},
      {"CreateDIBPalette", [] { return CreateDIBPalette(NULL) == NULL; },
       "Fehler 3"},
      {"DIBtoDDB", [] { return DIBtoDDB(NULL, NULL) == NULL; },
       "DIBtoDDB: Keine DIB vorhanden!"},
  };
  for (const Case& c : cases) {
    size_t before = Boxes().size();
    EXPECT_TRUE(c.call()) << c.op;
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), before + 1) << c.op;
    EXPECT_EQ(boxes.back(), c.text) << c.op;
  }
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

TEST_F(PackedDibTest, FieldReadersTakeLowHalvesAndIgnoreHeaderSize) {
  HGLOBAL h = MakeDIB({.size = 12,
                       .width = 0x18001,
                       .height = -7,
                       .bits = 4,
                       .tableEntries = 16});
  ASSERT_TRUE(h);
  GlobalLock(h);  // held, as the saver holds its picture
  EXPECT_EQ(DIBWidth(h), int16_t(0x8001));
  EXPECT_EQ(DIBHeight(h), -7);
  EXPECT_EQ(DIBBitCount(h), 4);
  EXPECT_EQ(Locks(h), 1);
  GlobalUnlock(h);
  EXPECT_EQ(Locks(h), 0);
  EXPECT_TRUE(Boxes().empty());
  GlobalFree(h);
}

TEST(DIBColorCount, FollowsClrUsedThenBitCount) {
  struct Case {
    WORD bits;
    DWORD clrUsed;
    WORD count;
  } const cases[] = {{1, 0, 2},   {4, 0, 16}, {8, 0, 256},     {24, 0, 0},
                     {8, 20, 20}, {24, 5, 5}, {8, 0x10005, 5}, {4, 300, 300},
                     {32, 0, 0},  {16, 0, 0}, {8, 0x10000, 0}};
  for (const Case& c : cases) {
    BITMAPINFOHEADER bi = {};
    bi.biSize = 40;
    bi.biBitCount = c.bits;
    bi.biClrUsed = c.clrUsed;
    EXPECT_EQ(DIBColorCount(&bi), c.count)
        << c.bits << " bits, biClrUsed " << c.clrUsed;
  }
}

TEST_F(PackedDibTest, PaletteCopiesTheColourTable) {
  struct Case {
    WORD bits;
    DWORD clrUsed;
    DWORD entries;
  } const cases[] = {
      {8, 0, 256}, {8, 20, 20}, {4, 0, 16}, {1, 0, 2}, {24, 3, 3}};
  for (const Case& c : cases) {
    HGLOBAL h = MakeDIB(
        {.bits = c.bits, .clrUsed = c.clrUsed, .tableEntries = c.entries});
    ASSERT_TRUE(h);
    HPALETTE pal = CreateDIBPalette(h);
    HPALETTE again = CreateDIBPalette(h);
    ASSERT_TRUE(pal) << c.bits << "/" << c.clrUsed;
    EXPECT_NE(pal, again) << "every call makes a palette of its own";
    std::vector<PALETTEENTRY> got(300), got2(300);
    ASSERT_EQ(GetPaletteEntries(pal, 0, 300, got.data()), c.entries);
    GetPaletteEntries(again, 0, 300, got2.data());
    for (DWORD i = 0; i < c.entries; i++) {
      RGBQUAD q = Entry(i);
      EXPECT_EQ(got[i].peRed, q.rgbRed) << i;
      EXPECT_EQ(got[i].peGreen, q.rgbGreen) << i;
      EXPECT_EQ(got[i].peBlue, q.rgbBlue) << i;
      EXPECT_EQ(got[i].peFlags, 0) << i;
      EXPECT_EQ(std::memcmp(&got[i], &got2[i], 4), 0) << i;
    }
    EXPECT_EQ(Locks(h), 0);
    DeleteObject(pal);
    DeleteObject(again);
    GlobalFree(h);
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

TEST_F(PackedDibTest, TrueColourWithoutTableGetsTheColourCube) {
  HGLOBAL h = MakeDIB({.bits = 24, .tableEntries = 0});
  HPALETTE pal = CreateDIBPalette(h);
  ASSERT_TRUE(pal);
  PALETTEENTRY e[256];
  ASSERT_EQ(GetPaletteEntries(pal, 0, 256, e), 256);
  for (int i = 0; i < 256; i++) {
    EXPECT_EQ(e[i].peRed, 32 * (i % 8)) << i;
    EXPECT_EQ(e[i].peGreen, 32 * (i / 8 % 8)) << i;
    EXPECT_EQ(e[i].peBlue, 64 * (i / 64)) << i;
  }
  EXPECT_EQ(e[7].peRed, 224);
  EXPECT_EQ(e[255].peRed, 224);
  EXPECT_EQ(e[255].peGreen, 224);
  EXPECT_EQ(e[255].peBlue, 192);
  EXPECT_EQ(Locks(h), 0);
  DeleteObject(pal);
  GlobalFree(h);
}

TEST_F(PackedDibTest, PaletteRefusesOtherHeaderForms) {
  // An OS/2 core header, and a size with 40 only in its low half.
  for (DWORD size : {DWORD(12), DWORD(0x00010028)}) {
    HGLOBAL h = MakeDIB({.size = size});
    GlobalLock(h);
    EXPECT_FALSE(CreateDIBPalette(h)) << size;
    EXPECT_EQ(Locks(h), 1);
    GlobalUnlock(h);
    GlobalFree(h);
  }
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Fehler 4", "Fehler 4"}));
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// The device bitmap refuses them the same way: the core header, a size
// with 40 only in its low half, and the longer headers of later versions.
TEST_F(PackedDibTest, DeviceBitmapRefusesOtherHeaderForms) {
  for (DWORD size : {DWORD(12), DWORD(0x00010028), DWORD(108), DWORD(124)}) {
    HGLOBAL h = MakeDIB({.size = size});
    GlobalLock(h);
    EXPECT_FALSE(DIBtoDDB(h, NULL)) << size;
    EXPECT_EQ(Locks(h), 1);
    GlobalUnlock(h);
    GlobalFree(h);
  }
  EXPECT_EQ(Boxes(), std::vector<std::string>(4, "Fehler 4"));
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

TEST_F(PackedDibTest, NoTableAndNotTrueColourGivesNoPaletteSilently) {
  // biClrUsed whose low half is 0: no table entries, 8 bits.
  HGLOBAL h = MakeDIB({.clrUsed = 0x10000, .tableEntries = 0});
  EXPECT_FALSE(CreateDIBPalette(h));
  EXPECT_EQ(Locks(h), 0);
  EXPECT_TRUE(Boxes().empty());
  GlobalFree(h);
}

TEST_F(PackedDibTest, PaletteOutOfMemoryInEitherBranch) {
  for (WORD bits : {WORD(8), WORD(24)}) {
    HGLOBAL h = MakeDIB({.bits = bits, .tableEntries = bits == 24 ? 0u : 256u});
    int failed = plat::kernel::testing::InjectedFailures();
    plat::kernel::testing::FailNextAllocations(1);
    EXPECT_FALSE(CreateDIBPalette(h)) << bits;
    EXPECT_EQ(plat::kernel::testing::InjectedFailures(), failed + 1);
    EXPECT_EQ(Locks(h), 0);
    GlobalFree(h);
  }
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "CreateDIBPalette: Zu wenig Speicher vorhanden!",
                         "CreateDIBPalette: Zu wenig Speicher vorhanden!"}));
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// 8 + 4 x n bytes no longer fit 16 bits from n = 16382 on: reckoned in 16
// bits the palette block would come out far too small. Such a table cannot
// be held in a local block and is refused as a lack of memory.
TEST_F(PackedDibTest, PaletteTooLargeForSixteenBitsIsRefused) {
  for (DWORD n : {DWORD(16382), DWORD(20000), DWORD(65535)}) {
    HGLOBAL h =
        MakeDIB({.width = 1, .height = 1, .clrUsed = n, .tableEntries = n});
    ASSERT_TRUE(h);
    EXPECT_FALSE(CreateDIBPalette(h)) << n;
    EXPECT_EQ(Locks(h), 0);
    GlobalFree(h);
  }
  EXPECT_EQ(Boxes().size(), 3u);
  for (const std::string& text : Boxes())
    EXPECT_EQ(text, "CreateDIBPalette: Zu wenig Speicher vorhanden!");
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

TEST_F(PackedDibTest, HeaderPromisingMoreThanTheBlockIsRefused) {
  struct Case {
    const char* what;
    DibLayout layout;
    bool paletteOk;
  } const cases[] = {
      {"table cut short", {.tableEntries = 25}, false},
      {"biClrUsed far past the block",
       {.clrUsed = 65535, .tableEntries = 4},
       false},
      {"bits one byte short", {.cut = 1}, true},
      {"true-colour bits short",
       {.bits = 24, .tableEntries = 0, .cut = 4},
       true},
      {"rows far past the block",
       {.height = 0x7FFF, .tableEntries = 256, .cut = 0},
       true},
  };
  for (const Case& c : cases) {
    DibLayout s = c.layout;
    HGLOBAL h;
    if (s.height == 0x7FFF) {
      // a header claiming 32767 rows over a block with two
      s.height = 2;
      h = MakeDIB(s);
      BITMAPINFOHEADER* bi = static_cast<BITMAPINFOHEADER*>(GlobalLock(h));
      bi->biHeight = 0x7FFF;
      GlobalUnlock(h);
    } else {
      h = MakeDIB(s);
    }
    ASSERT_TRUE(h) << c.what;
    HPALETTE pal = CreateDIBPalette(h);
    EXPECT_EQ(pal != NULL, c.paletteOk) << c.what;
    if (pal) DeleteObject(pal);
    EXPECT_FALSE(DIBtoDDB(h, NULL)) << c.what;
    EXPECT_EQ(Locks(h), 0) << c.what;
    GlobalFree(h);
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// Blocks shorter than the header they begin with (biSize 40, then the bytes
// 5, 6, 7 ...): the field readers answer a field only when it lies within
// the block, else 0 without a box; the palette refuses the header with
// "Fehler 4"; the device bitmap fails without a box. Nothing past the block
// is read.
TEST_F(PackedDibTest, BlockShorterThanTheHeaderIsReadWithinItsBytes) {
  struct Case {
    DWORD size;
    int16_t width, height;
    WORD bitCount;
  } const cases[] = {
      {2, 0, 0, 0},
      {6, 0x0605, 0, 0},
      {12, 0x0605, 0x0A09, 0},
      {39, 0x0605, 0x0A09, 0x100F},
  };
  for (const Case& c : cases) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, c.size);
    ASSERT_TRUE(h);
    BYTE* p = static_cast<BYTE*>(GlobalLock(h));
    for (DWORD i = 0; i < c.size; i++)
      p[i] = i < 4 ? BYTE(i ? 0 : 40) : BYTE(i + 1);
    GlobalUnlock(h);
    EXPECT_EQ(DIBWidth(h), c.width) << c.size;
    EXPECT_EQ(DIBHeight(h), c.height) << c.size;
    EXPECT_EQ(DIBBitCount(h), c.bitCount) << c.size;
    EXPECT_FALSE(CreateDIBPalette(h)) << c.size;
    EXPECT_FALSE(DIBtoDDB(h, NULL)) << c.size;
    EXPECT_EQ(Locks(h), 0) << c.size;
    GlobalFree(h);
  }
  EXPECT_EQ(Boxes(), std::vector<std::string>(4, "Fehler 4"));
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// The bits are found after DIBColorCount entries: the device bitmap's
// pixels are the pattern's colours only when they are read from there.
TEST_F(PackedDibTest, DeviceBitmapFindsTheBitsAfterTheTable) {
  struct Case {
    WORD bits;
    DWORD clrUsed;
    DWORD entries;  // stored, so bits begin at 40 + 4 x entries
  } const cases[] = {{8, 0, 256}, {8, 20, 20}, {4, 0, 16},
                     {1, 0, 2},   {24, 0, 0},  {24, 2, 2}};
  for (const Case& c : cases) {
    DibLayout s{
        .bits = c.bits, .clrUsed = c.clrUsed, .tableEntries = c.entries};
    HGLOBAL h = MakeDIB(s);
    GlobalLock(h);
    for (bool withPalette : {false, true}) {
      HPALETTE pal = withPalette ? CreateDIBPalette(h) : HPALETTE(NULL);
      HBITMAP bmp = DIBtoDDB(h, pal);
      ASSERT_TRUE(bmp) << c.bits << "/" << c.clrUsed;
      BITMAP bm = {};
      GetObject(bmp, sizeof bm, &bm);
      EXPECT_EQ(bm.bmWidth, 4);
      EXPECT_EQ(bm.bmHeight, 2);
      HDC dc = CreateCompatibleDC(NULL);
      HGDIOBJ old = SelectObject(dc, bmp);
      for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++) {
          DWORD v = Pattern(s, x, y);
          COLORREF want;
          if (c.bits == 24) {
            // true colours stay as they are, palette or not: the screen is
            // a true-colour device
            want = RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
          } else {
            RGBQUAD q = Entry(v);
            want = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
          }
          EXPECT_EQ(GetPixel(dc, x, y), want)
              << c.bits << " bits, biClrUsed " << c.clrUsed << " at " << x
              << "," << y;
        }
      SelectObject(dc, old);
      DeleteDC(dc);
      DeleteObject(bmp);
      if (pal) DeleteObject(pal);
      EXPECT_EQ(Locks(h), 1);
    }
    GlobalUnlock(h);
    GlobalFree(h);
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

}  // namespace
