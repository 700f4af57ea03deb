// DIB transfers and the "DIB" driver against pixels worked out by hand, the
// headers that must be refused, and the BMP suite decoded or refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gdi/testing.h"
#include "gdi_fixture.h"

namespace {

using gditest::GdiTest;

// A packed DIB in a global block: header, colour table (0x00RRGGBB), bits.
struct PackedDib {
  HGLOBAL handle;
  uint8_t* p = nullptr;
  size_t bits_offset = 0;
  BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(p); }
  BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(p); }
  uint8_t* bits() { return p + bits_offset; }
};

PackedDib MakeDib(int w, int h, int bits, const std::vector<uint32_t>& table,
                  const std::vector<uint8_t>& pixels, DWORD compression = 0,
                  long block_size = -1) {
  PackedDib d;
  d.bits_offset = 40 + 4 * table.size();
  size_t size = block_size >= 0 ? static_cast<size_t>(block_size)
                                : d.bits_offset + pixels.size();
  d.handle = GlobalAlloc(GHND, static_cast<DWORD>(size));
  d.p = static_cast<uint8_t*>(GlobalLock(d.handle));
  BITMAPINFOHEADER bh{};
  bh.biSize = 40;
  bh.biWidth = w;
  bh.biHeight = h;
  bh.biPlanes = 1;
  bh.biBitCount = static_cast<WORD>(bits);
  bh.biCompression = compression;
  bh.biSizeImage = static_cast<DWORD>(pixels.size());
  bh.biClrUsed = static_cast<DWORD>(table.size());
  std::memcpy(d.p, &bh, std::min<size_t>(40, size));
  for (size_t i = 0; i < table.size() && 40 + 4 * i + 4 <= size; ++i) {
    RGBQUAD q{static_cast<BYTE>(table[i]), static_cast<BYTE>(table[i] >> 8),
              static_cast<BYTE>(table[i] >> 16), 0};
    std::memcpy(d.p + 40 + 4 * i, &q, 4);
  }
  if (d.bits_offset < size && !pixels.empty())
    std::memcpy(d.p + d.bits_offset, pixels.data(),
                std::min(pixels.size(), size - d.bits_offset));
  return d;
}

void FreeDib(PackedDib& d) {
  GlobalUnlock(d.handle);
  GlobalFree(d.handle);
}

size_t Stride(int w, int bits) { return ((w * bits + 31) / 32) * 4; }

// Packs indices (or 0x00RRGGBB for 24 bits) of rows given bottom row first.
std::vector<uint8_t> Pack(int w, int h, int bits,
                          const std::vector<uint32_t>& values) {
  size_t stride = Stride(w, bits);
  std::vector<uint8_t> out(stride * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = values[static_cast<size_t>(y * w + x)];
      uint8_t* row = out.data() + stride * y;
      switch (bits) {
        case 1:
          row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8));
          break;
        case 4:
          row[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4));
          break;
        case 8:
          row[x] = static_cast<uint8_t>(v);
          break;
        case 24:
          row[3 * x] = static_cast<uint8_t>(v);
          row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
          row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
          break;
      }
    }
  return out;
}

std::vector<uint32_t> Table256() {
  std::vector<uint32_t> t(256);
  for (uint32_t i = 0; i < 256; ++i)
    t[i] = (i << 16) | ((255 - i) << 8) | ((i * 7) & 0xFF);
  return t;
}

HPALETTE PaletteOf(const std::vector<uint32_t>& table) {
  std::vector<uint8_t> mem(8 + 4 * table.size());
  auto* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(table.size());
  for (size_t i = 0; i < table.size(); ++i)
    lp->palPalEntry[i] = {static_cast<BYTE>(table[i] >> 16),
                          static_cast<BYTE>(table[i] >> 8),
                          static_cast<BYTE>(table[i]), 0};
  return CreatePalette(lp);
}

uint32_t SurfaceColor(HBITMAP b, int x, int y) {
  return plat::gdi::GetBitmap(b)->surface.GetColor(x, y);
}

class DibTransfer : public GdiTest {};

// CreateDIBitmap and back with GetDIBits, at every bit count, odd widths.
TEST_F(DibTransfer, RoundTripsAtEveryBitCount) {
  auto sixteen = plat::gdi::SixteenColors();
  struct Case {
    int bits, w;
    std::vector<uint32_t> table;
  } cases[] = {
      {1, 13, {0x000000, 0xFFFFFF}},
      {4, 5, std::vector<uint32_t>(sixteen.begin(), sixteen.end())},
      {8, 7, Table256()},
      {24, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const int h = 3;
    std::vector<uint32_t> values(static_cast<size_t>(c.w * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < c.w; ++x)
        values[static_cast<size_t>(y * c.w + x)] =
            c.bits == 24 ? (uint32_t(x * 40) << 16 | uint32_t(y * 80) << 8 | 7)
                         : static_cast<uint32_t>(x + 2 * y) %
                               static_cast<uint32_t>(c.table.size());
    auto pixels = Pack(c.w, h, c.bits, values);
    PackedDib d = MakeDib(c.w, h, c.bits, c.table, pixels);
    HBITMAP bmp = CreateDIBitmap(screen_, d.header(), CBM_INIT, d.bits(),
                                 d.info(), DIB_RGB_COLORS);
    ASSERT_TRUE(bmp);
    BITMAP bm{};
    GetObject(HGDIOBJ(bmp), sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, c.w);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    // The bottom row of the DIB is the bottom row of the bitmap.
    auto color = [&](int x, int y) {
      uint32_t v = values[static_cast<size_t>(y * c.w + x)];
      return c.bits == 24 ? v : c.table[v];
    };
    EXPECT_EQ(SurfaceColor(bmp, 0, h - 1), color(0, 0));
    EXPECT_EQ(SurfaceColor(bmp, c.w - 1, 0), color(c.w - 1, h - 1));
    EXPECT_EQ(SurfaceColor(bmp, 3, 1), color(3, 1));

    // Back: the header first, then the bits into a block of that size.
    HPALETTE pal = c.bits == 8 ? PaletteOf(c.table) : HPALETTE();
    HPALETTE old = pal ? SelectPalette(screen_, pal, FALSE) : HPALETTE();
    PackedDib out = MakeDib(c.w, h, c.bits, c.table, {}, 0,
                            static_cast<long>(d.bits_offset + pixels.size()));
    out.header()->biSizeImage = 0;
    std::memset(out.p + 40, 0, 4 * c.table.size());
    ASSERT_NE(
        GetDIBits(screen_, bmp, 0, h, nullptr, out.info(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(out.header()->biSizeImage, pixels.size());
    EXPECT_EQ(0, std::memcmp(out.p + 40, d.p + 40, 4 * c.table.size()));
    EXPECT_EQ(
        GetDIBits(screen_, bmp, 0, h, out.bits(), out.info(), DIB_RGB_COLORS),
        h);
    EXPECT_EQ(std::vector<uint8_t>(out.bits(), out.bits() + pixels.size()),
              pixels);
    if (pal) {
      SelectPalette(screen_, old, FALSE);
      DeleteObject(HGDIOBJ(pal));
    }
    FreeDib(out);
    FreeDib(d);
    DeleteObject(HGDIOBJ(bmp));
  }
}

// Run-length output: without bits the size the stream will take (none when
// a test makes the driver one that cannot tell); into a block large
// enough, a stream of the pixels.
TEST_F(DibTransfer, GetDIBitsRunLengthOutput) {
  auto table = Table256();
  std::vector<uint32_t> idx(9 * 2);
  for (int i = 0; i < 18; ++i) idx[i] = i < 9 ? 4 : static_cast<uint32_t>(i);
  PackedDib d = MakeDib(9, 2, 8, table, Pack(9, 2, 8, idx));
  HBITMAP bmp = CreateDIBitmap(screen_, d.header(), CBM_INIT, d.bits(),
                               d.info(), DIB_RGB_COLORS);
  ASSERT_TRUE(bmp);
  HPALETTE pal = PaletteOf(table);
  HPALETTE old = SelectPalette(screen_, pal, FALSE);
  PackedDib out = MakeDib(9, 2, 8, table, {}, BI_RLE8, 40 + 1024 + 256);
  out.header()->biSizeImage = 12345;
  plat::gdi::testing::GiveNoCompressedSize(true);
  ASSERT_NE(GetDIBits(screen_, bmp, 0, 2, nullptr, out.info(), DIB_RGB_COLORS),
            0);
  EXPECT_EQ(out.header()->biSizeImage, 0u);
  plat::gdi::testing::GiveNoCompressedSize(false);
  ASSERT_NE(GetDIBits(screen_, bmp, 0, 2, nullptr, out.info(), DIB_RGB_COLORS),
            0);
  DWORD told = out.header()->biSizeImage;
  EXPECT_EQ(
      GetDIBits(screen_, bmp, 0, 2, out.bits(), out.info(), DIB_RGB_COLORS), 2);
  DWORD n = out.header()->biSizeImage;
  ASSERT_GT(n, 0u);
  ASSERT_LE(n, 256u);
  EXPECT_EQ(told, n);
  // A block too small for the stream: refused, the header and table left
  // as they were.
  PackedDib tight = MakeDib(9, 2, 8, {}, {}, BI_RLE8, 40 + 1024 + 8);
  tight.header()->biClrUsed = 0;
  std::vector<uint8_t> before(tight.p, tight.p + 40 + 1024 + 8);
  EXPECT_EQ(GetDIBits(screen_, bmp, 0, 2, tight.p + 1064, tight.info(),
                      DIB_RGB_COLORS),
            0);
  EXPECT_EQ(std::vector<uint8_t>(tight.p, tight.p + before.size()), before);
  FreeDib(tight);
  // Drawn back through the driver, the stream gives the indices.
  PackedDib back = MakeDib(9, 2, 8, table, std::vector<uint8_t>(24, 0));
  HDC dc = CreateDC("DIB", nullptr, nullptr, back.p);
  ASSERT_TRUE(dc);
  SetDIBitsToDevice(dc, 0, 0, 9, 2, 0, 0, 0, 2, out.bits(), out.info(),
                    DIB_RGB_COLORS);
  DeleteDC(dc);
  EXPECT_EQ(std::vector<uint8_t>(back.bits(), back.bits() + 24),
            Pack(9, 2, 8, idx));
  SelectPalette(screen_, old, FALSE);
  DeleteObject(HGDIOBJ(pal));
  DeleteObject(HGDIOBJ(bmp));
  FreeDib(back);
  FreeDib(out);
  FreeDib(d);
}

// GetDIBits maps colours to the nearest entry of the table it hands out.
TEST_F(DibTransfer, GetDIBitsMapsColoursToTheTable) {
  HDC mem = Mem(3, 1);
  SetPixel(mem, 0, 0, RGB(250, 10, 10));    // near red
  SetPixel(mem, 1, 0, RGB(20, 20, 20));     // near black
  SetPixel(mem, 2, 0, RGB(200, 200, 230));  // near white / light grey
  HBITMAP bmp(plat::gdi::GetDc(mem)->state.bitmap);
  PackedDib out =
      MakeDib(3, 1, 4, std::vector<uint32_t>(16), {}, 0, 40 + 64 + 4);
  EXPECT_EQ(
      GetDIBits(screen_, bmp, 0, 1, out.bits(), out.info(), DIB_RGB_COLORS), 1);
  auto sixteen = plat::gdi::SixteenColors();
  int i0 = out.bits()[0] >> 4, i1 = out.bits()[0] & 15, i2 = out.bits()[1] >> 4;
  EXPECT_EQ(sixteen[i0], 0xFF0000u);
  EXPECT_EQ(sixteen[i1], 0x000000u);
  EXPECT_EQ(sixteen[i2], 0xC0C0C0u);
  FreeDib(out);
}

// A true-colour target has no palette: one selected there leaves the
// colours of a DIB as they are, a 24-bit DIB's own and an indexed DIB's
// through its table; only palette-relative colours use it.
TEST_F(DibTransfer, PaletteOnATrueColourTargetChangesNoDibColours) {
  const std::vector<uint32_t> rgb = {0x123456, 0xFEDCBA, 0x010203,
                                     0x808081, 0x7F0000, 0x00FF01};
  const std::vector<uint32_t> table = {0x112233, 0x445566, 0x778899,
                                       0xAABBCC, 0xDDEEF0, 0x0F1E2D};
  const std::vector<uint32_t> idx = {5, 4, 3, 2, 1, 0};
  PackedDib d24 = MakeDib(3, 2, 24, {}, Pack(3, 2, 24, rgb));
  PackedDib d8 = MakeDib(3, 2, 8, table, Pack(3, 2, 8, idx));
  HPALETTE pal = PaletteOf({0x000000, 0xFFFFFF, 0xFF0000});
  HDC mem = Mem(3, 2);
  HPALETTE old = SelectPalette(mem, pal, FALSE);
  RealizePalette(mem);
  EXPECT_EQ(GetDeviceCaps(mem, RASTERCAPS) & RC_PALETTE, 0);
  // Rows bottom first: DIB pixel (x, y) shows at (x, 1 - y).
  auto expect = [&](const std::vector<uint32_t>& want, const char* how) {
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        uint32_t v = want[static_cast<size_t>(y * 3 + x)];
        EXPECT_EQ(GetPixel(mem, x, 1 - y),
                  RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v)))
            << how << " at " << x << "," << y;
      }
  };
  std::vector<uint32_t> through_table;
  for (uint32_t i : idx) through_table.push_back(table[i]);
  struct {
    PackedDib* dib;
    const std::vector<uint32_t>* want;
  } dibs[] = {{&d24, &rgb}, {&d8, &through_table}};
  HBITMAP target(plat::gdi::GetDc(mem)->state.bitmap);
  for (const auto& k : dibs) {
    PackedDib& d = *k.dib;
    PatBlt(mem, 0, 0, 3, 2, BLACKNESS);
    EXPECT_EQ(SetDIBitsToDevice(mem, 0, 0, 3, 2, 0, 0, 0, 2, d.bits(), d.info(),
                                DIB_RGB_COLORS),
              2);
    expect(*k.want, "SetDIBitsToDevice");
    PatBlt(mem, 0, 0, 3, 2, BLACKNESS);
    EXPECT_EQ(StretchDIBits(mem, 0, 0, 3, 2, 0, 0, 3, 2, d.bits(), d.info(),
                            DIB_RGB_COLORS, SRCCOPY),
              2);
    expect(*k.want, "StretchDIBits");
    PatBlt(mem, 0, 0, 3, 2, BLACKNESS);
    EXPECT_EQ(SetDIBits(mem, target, 0, 2, d.bits(), d.info(), DIB_RGB_COLORS),
              2);
    expect(*k.want, "SetDIBits");
    HBITMAP made = CreateDIBitmap(mem, d.header(), CBM_INIT, d.bits(), d.info(),
                                  DIB_RGB_COLORS);
    ASSERT_TRUE(made);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(SurfaceColor(made, x, 1 - y),
                  (*k.want)[static_cast<size_t>(y * 3 + x)])
            << "CreateDIBitmap at " << x << "," << y;
    DeleteObject(HGDIOBJ(made));
  }
  SetPixel(mem, 0, 0, PALETTEINDEX(2));
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 0, 0));
  SelectPalette(mem, old, FALSE);
  DeleteObject(HGDIOBJ(pal));
  FreeDib(d8);
  FreeDib(d24);
}

TEST_F(DibTransfer, RunLengthInputThroughTheTransfers) {
  // The stream of the codec test: every escape.
  std::vector<uint8_t> rle8 = {3, 5, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2,  2, 0,
                               2, 7, 0, 0, 0, 4, 9, 8, 7, 6, 1, 10, 0, 1};
  auto table = Table256();
  PackedDib src = MakeDib(6, 3, 8, table, rle8, BI_RLE8);
  // Into a DIB driver DC over an 8-bit DIB of the same table: the indices.
  PackedDib dst = MakeDib(6, 3, 8, table, std::vector<uint8_t>(24, 0xEE));
  HDC dc = CreateDC("DIB", nullptr, nullptr, dst.p);
  ASSERT_TRUE(dc);
  EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 6, 3, 0, 0, 0, 3, src.bits(),
                              src.info(), DIB_RGB_COLORS),
            3);
  DeleteDC(dc);
  // Skipped pixels and the padding bytes of the target stay as they were.
  const uint8_t o = 0xEE;
  std::vector<uint8_t> want = {5, 5, 5, 1, 2,  3, o, o,   // bottom row
                               o, o, 7, 7, o,  o, o, o,   //
                               9, 8, 7, 6, 10, o, o, o};  // top row
  EXPECT_EQ(std::vector<uint8_t>(dst.bits(), dst.bits() + 24), want);

  // RLE4 into a 24-bit bitmap through CreateDIBitmap.
  std::vector<uint8_t> rle4 = {0, 3, 0x34, 0x50, 4, 0x12, 0, 0,
                               0, 2, 1,    1,    3, 0x67, 0, 1};
  auto sixteen = plat::gdi::SixteenColors();
  std::vector<uint32_t> t16(sixteen.begin(), sixteen.end());
  PackedDib src4 = MakeDib(7, 3, 4, t16, rle4, BI_RLE4);
  HBITMAP bmp = CreateDIBitmap(screen_, src4.header(), CBM_INIT, src4.bits(),
                               src4.info(), DIB_RGB_COLORS);
  ASSERT_TRUE(bmp);
  EXPECT_EQ(SurfaceColor(bmp, 0, 2), t16[3]);  // bottom row, absolute run
  EXPECT_EQ(SurfaceColor(bmp, 6, 2), t16[2]);  // bottom row, encoded run
  EXPECT_EQ(SurfaceColor(bmp, 2, 0), t16[7]);  // top row after the delta
  EXPECT_EQ(SurfaceColor(bmp, 0, 0), t16[0]);  // skipped: entry 0
  EXPECT_EQ(SurfaceColor(bmp, 3, 1), t16[0]);
  DeleteObject(HGDIOBJ(bmp));
  FreeDib(src4);
  FreeDib(dst);
  FreeDib(src);
}

// Pixels that a delta, an early end of line or an early end of bitmap
// skips keep what the target held, in both transfers of run-length bits,
// 1:1 and stretched, onto a bitmap filled with one colour and through the
// "DIB" driver at offsets that cut the picture on every side.
TEST_F(DibTransfer, SkippedRunLengthPixelsKeepTheTarget) {
  constexpr uint8_t o = 0xEE;  // skipped
  // Bottom row: a run and an early end of line; then an absolute run and
  // a delta (1, 1); a run to the row's end; one pixel and an early end of
  // bitmap.
  const std::vector<uint8_t> rle8 = {3, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0,
                                     2, 1, 1, 2, 7, 0, 0, 1, 9, 0, 1};
  const std::vector<uint8_t> rle4 = {3, 0x56, 0, 0,    0, 3, 0x12, 0x30, 0, 2,
                                     1, 1,    2, 0x78, 0, 0, 1,    0x90, 0, 1};
  struct Stream {
    DWORD compression;
    int bits;
    const std::vector<uint8_t>& data;
    std::vector<uint8_t> want;  // 6 x 4, top row first
  } const streams[] = {
      {BI_RLE8, 8, rle8, {9, o, o, o, o, o, o, o, o, o, 7, 7,  //
                          1, 2, 3, o, o, o, 5, 5, 5, o, o, o}},
      {BI_RLE4, 4, rle4, {9, o, o, o, o, o, o, o, o, o, 7, 8,  //
                          1, 2, 3, o, o, o, 5, 6, 5, o, o, o}},
  };
  const auto table = Table256();
  const COLORREF fill = RGB(250, 0, 250);  // in no table entry
  for (const Stream& st : streams) {
    std::vector<uint32_t> t(table.begin(), table.begin() + (1 << st.bits));
    PackedDib src = MakeDib(6, 4, st.bits, t, st.data, st.compression);
    // The index expected at device pixel (x, y) for the picture drawn at
    // (dx, dy), k times enlarged; `o` where the target must show through.
    auto want = [&](int x, int y, int dx, int dy, int k) -> uint8_t {
      x -= dx, y -= dy;
      if (x < 0 || y < 0 || x >= 6 * k || y >= 4 * k) return o;
      return st.want[static_cast<size_t>(y / k * 6 + x / k)];
    };
    auto draw = [&](HDC dc, int dx, int dy, int k) {
      if (k == 1)
        return SetDIBitsToDevice(dc, dx, dy, 6, 4, 0, 0, 0, 4, src.bits(),
                                 src.info(), DIB_RGB_COLORS);
      return StretchDIBits(dc, dx, dy, 6 * k, 4 * k, 0, 0, 6, 4, src.bits(),
                           src.info(), DIB_RGB_COLORS, SRCCOPY);
    };
    for (int k : {1, 2}) {
      // Onto a true-colour bitmap filled with one colour.
      HDC mem = Mem(12, 8);
      HBRUSH brush = CreateSolidBrush(fill);
      RECT all{0, 0, 12, 8};
      FillRect(mem, &all, brush);
      DeleteObject(HGDIOBJ(brush));
      EXPECT_NE(draw(mem, 0, 0, k), 0);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
          uint8_t i = want(x, y, 0, 0, k);
          uint32_t c = table[i];
          EXPECT_EQ(GetPixel(mem, x, y),
                    i == o ? fill : RGB(c >> 16, (c >> 8) & 255, c & 255))
              << st.bits << " bits, k " << k << " at " << x << "," << y;
        }
      // Through the driver onto an 8-bit DIB of the 256-entry table.
      for (auto [dx, dy] : {std::pair{2, 1}, {13, 8}, {-3, -2}}) {
        PackedDib dst = MakeDib(16, 10, 8, table, std::vector<uint8_t>(160, o));
        HDC dc = CreateDC("DIB", nullptr, nullptr, dst.p);
        ASSERT_TRUE(dc);
        EXPECT_NE(draw(dc, dx, dy, k), 0);
        DeleteDC(dc);
        for (int y = 0; y < 10; ++y)
          for (int x = 0; x < 16; ++x)
            EXPECT_EQ(dst.bits()[(9 - y) * 16 + x], want(x, y, dx, dy, k))
                << st.bits << " bits, k " << k << " at " << dx << "," << dy
                << ": " << x << "," << y;
        FreeDib(dst);
      }
    }
    FreeDib(src);
  }
}

// 8-bit indices drawn 1:1 through the driver over the same colour table
// (copied straight, row by row) land where the same call puts them on a
// true-colour bitmap (mapped pixel by pixel): scan-line bands, source
// rectangles in part outside the picture, and targets cut on every side.
TEST_F(DibTransfer, StraightIndexCopiesAgreeWithMappedOnes) {
  const auto table = Table256();
  std::vector<uint32_t> idx(7 * 5);
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = 40 + 3 * i;
  PackedDib src = MakeDib(7, 5, 8, table, Pack(7, 5, 8, idx));
  struct Call {
    bool scans;  // SetDIBitsToDevice, else StretchDIBits at 1:1
    int dx, dy, w, h, sx, sy, start, lines;
  } const calls[] = {
      {true, 0, 0, 7, 5, 0, 0, 0, 5},   {true, 2, 1, 7, 5, 0, 0, 1, 3},
      {true, -3, 4, 6, 4, 1, 1, 0, 5},  {false, 0, 0, 7, 5, 0, 0, 0, 0},
      {false, 5, -2, 4, 4, 2, 1, 0, 0}, {false, 1, 1, 9, 7, -1, -1, 0, 0},
  };
  const uint8_t o = 0xEE;
  for (const Call& c : calls) {
    PackedDib dst = MakeDib(9, 6, 8, table, std::vector<uint8_t>(12 * 6, o));
    HDC dc = CreateDC("DIB", nullptr, nullptr, dst.p);
    HDC mem = Mem(9, 6);
    HBRUSH brush = CreateSolidBrush(
        RGB(table[o] >> 16, (table[o] >> 8) & 255, table[o] & 255));
    RECT all{0, 0, 9, 6};
    FillRect(mem, &all, brush);
    DeleteObject(HGDIOBJ(brush));
    for (HDC target : {dc, mem}) {
      const uint8_t* bits = src.bits() + Stride(7, 8) * c.start;
      if (c.scans)
        SetDIBitsToDevice(target, c.dx, c.dy, c.w, c.h, c.sx, c.sy,
                          static_cast<UINT>(c.start),
                          static_cast<UINT>(c.lines), bits, src.info(),
                          DIB_RGB_COLORS);
      else
        StretchDIBits(target, c.dx, c.dy, c.w, c.h, c.sx, c.sy, c.w, c.h, bits,
                      src.info(), DIB_RGB_COLORS, SRCCOPY);
    }
    DeleteDC(dc);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 9; ++x) {
        uint32_t t = table[dst.bits()[(5 - y) * 12 + x]];
        EXPECT_EQ(GetPixel(mem, x, y), RGB(t >> 16, (t >> 8) & 255, t & 255))
            << "call at " << c.dx << "," << c.dy << ": " << x << "," << y;
      }
    FreeDib(dst);
  }
  FreeDib(src);
}

// The driver stores colour-table indices: colours of a 24-bit source find
// their entries; GDI's own drawing lands as indices too.
TEST_F(DibTransfer, DibDriverStoresTableIndices) {
  std::vector<uint32_t> t16;
  for (uint32_t i = 0; i < 16; ++i) t16.push_back(i * 0x0F0B07u);
  for (int bits : {1, 4, 8}) {
    SCOPED_TRACE(bits);
    int n = 1 << std::min(bits, 4);
    std::vector<uint32_t> table(t16.begin(), t16.begin() + n);
    const int w = 5, h = 2;
    std::vector<uint32_t> idx(w * h), rgb(w * h);
    for (int i = 0; i < w * h; ++i) {
      idx[i] = static_cast<uint32_t>(i * 3 + 1) % static_cast<uint32_t>(n);
      rgb[i] = table[idx[i]];
    }
    PackedDib src = MakeDib(w, h, 24, {}, Pack(w, h, 24, rgb));
    PackedDib dst = MakeDib(w, h, bits, table,
                            std::vector<uint8_t>(Stride(w, bits) * h, 0));
    HDC dc = CreateDC("DIB", nullptr, nullptr, dst.p);
    ASSERT_TRUE(dc);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, src.bits(), src.info(),
                            DIB_RGB_COLORS, SRCCOPY),
              h);
    EXPECT_EQ(
        std::vector<uint8_t>(dst.bits(), dst.bits() + Stride(w, bits) * h),
        Pack(w, h, bits, idx));
    // A brush of entry 1's colour fills with index 1.
    HBRUSH br = CreateSolidBrush(
        RGB(table[1] >> 16, (table[1] >> 8) & 255, table[1] & 255));
    RECT r{0, 0, 2, 1};  // top row, first two pixels
    FillRect(dc, &r, br);
    DeleteObject(HGDIOBJ(br));
    DeleteDC(dc);
    std::vector<uint32_t> after = idx;
    after[(h - 1) * w + 0] = after[(h - 1) * w + 1] = 1;
    EXPECT_EQ(
        std::vector<uint8_t>(dst.bits(), dst.bits() + Stride(w, bits) * h),
        Pack(w, h, bits, after));
    FreeDib(dst);
    FreeDib(src);
  }
}

// A 24-bit DIB as the driver's surface stores blue, green, red bytes.
TEST_F(DibTransfer, DibDriverOverTwentyFourBits) {
  auto table = Table256();
  PackedDib src = MakeDib(3, 1, 8, table, {7, 8, 9, 0});
  PackedDib dst = MakeDib(3, 1, 24, {}, std::vector<uint8_t>(12, 0xAA));
  HDC dc = CreateDC("DIB", nullptr, nullptr, dst.p);
  ASSERT_TRUE(dc);
  SetDIBitsToDevice(dc, 0, 0, 3, 1, 0, 0, 0, 1, src.bits(), src.info(),
                    DIB_RGB_COLORS);
  DeleteDC(dc);
  std::vector<uint8_t> want;
  for (int i : {7, 8, 9})
    want.insert(want.end(), {static_cast<uint8_t>(table[i]),
                             static_cast<uint8_t>(table[i] >> 8),
                             static_cast<uint8_t>(table[i] >> 16)});
  want.insert(want.end(), 3, 0xAA);  // the row's padding is left alone
  EXPECT_EQ(std::vector<uint8_t>(dst.bits(), dst.bits() + 12), want);
  FreeDib(dst);
  FreeDib(src);
}

// A driver DC whose block is moved or freed under it draws nowhere: not
// into the block's old storage, not into the caller's new one.
TEST_F(DibTransfer, DibDriverDrawsNothingOnceItsBlockIsGone) {
  auto table = Table256();
  PackedDib src = MakeDib(4, 4, 8, table, std::vector<uint8_t>(16, 5));
  for (bool moved : {true, false}) {
    SCOPED_TRACE(moved);
    PackedDib dst = MakeDib(4, 4, 8, table, std::vector<uint8_t>(16, 0));
    HDC dc = CreateDC("DIB", nullptr, nullptr, dst.p);
    ASSERT_TRUE(dc);
    EXPECT_NE(SetPixel(dc, 0, 0, RGB(255, 255, 255)), CLR_INVALID);
    if (moved) {
      ASSERT_EQ(GlobalReAlloc(dst.handle, 2000, GMEM_MOVEABLE), dst.handle);
      dst.p = static_cast<uint8_t*>(GlobalLock(dst.handle));
      GlobalUnlock(dst.handle);
    } else {
      FreeDib(dst);
    }
    const std::vector<uint8_t> before =
        moved ? std::vector<uint8_t>(dst.p, dst.p + 2000)
              : std::vector<uint8_t>();
    PatBlt(dc, 0, 0, 4, 4, WHITENESS);
    Rectangle(dc, 0, 0, 4, 4);
    MoveTo(dc, 0, 0);
    LineTo(dc, 4, 4);
    RECT r{0, 0, 4, 4};
    InvertRect(dc, &r);
    SetDIBitsToDevice(dc, 0, 0, 4, 4, 0, 0, 0, 4, src.bits(), src.info(),
                      DIB_RGB_COLORS);
    StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 4, 4, src.bits(), src.info(),
                  DIB_RGB_COLORS, SRCCOPY);
    TextOut(dc, 0, 0, "Ab", 2);
    EXPECT_EQ(GetPixel(dc, 1, 1), CLR_INVALID);
    HDC mem = Mem(4, 4);
    BitBlt(mem, 0, 0, 4, 4, dc, 0, 0, SRCCOPY);
    BitBlt(dc, 0, 0, 4, 4, mem, 0, 0, SRCCOPY);
    DeleteDC(dc);
    if (moved) {
      EXPECT_EQ(std::vector<uint8_t>(dst.p, dst.p + 2000), before);
      FreeDib(dst);
    }
  }
  FreeDib(src);
}

// A crop through the driver: the source rectangle counted from the bottom.
TEST_F(DibTransfer, StretchDIBitsCropsAndStretches) {
  auto table = Table256();
  std::vector<uint32_t> idx(4 * 3);
  for (int i = 0; i < 12; ++i) idx[i] = static_cast<uint32_t>(i + 1);
  PackedDib src = MakeDib(4, 3, 8, table, Pack(4, 3, 8, idx));
  PackedDib dst = MakeDib(2, 1, 8, table, std::vector<uint8_t>(4, 0));
  HDC dc = CreateDC("DIB", nullptr, nullptr, dst.p);
  ASSERT_TRUE(dc);
  // Columns 1..2 of the bottom row (source y 0).
  StretchDIBits(dc, 0, 0, 2, 1, 1, 0, 2, 1, src.bits(), src.info(),
                DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(dst.bits()[0], 2);
  EXPECT_EQ(dst.bits()[1], 3);
  // A rectangle reaching past the source leaves those pixels alone.
  dst.bits()[0] = dst.bits()[1] = 0;
  StretchDIBits(dc, 0, 0, 2, 1, 3, 2, 2, 1, src.bits(), src.info(),
                DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(dst.bits()[0], 12);
  EXPECT_EQ(dst.bits()[1], 0);
  DeleteDC(dc);

  // Doubling onto a 24-bit bitmap, clipped at its right edge.
  HDC mem = Mem(5, 6);
  EXPECT_EQ(StretchDIBits(mem, 0, 0, 8, 6, 0, 0, 4, 3, src.bits(), src.info(),
                          DIB_RGB_COLORS, SRCCOPY),
            3);
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(9, 246, 63));  // top left: index 9
  EXPECT_EQ(GetPixel(mem, 3, 1), RGB(10, 245, 70));
  EXPECT_EQ(GetPixel(mem, 4, 5), RGB(3, 252, 21));  // bottom row, column 2
  FreeDib(dst);
  FreeDib(src);
}

TEST_F(DibTransfer, SetDIBitsToDeviceDrawsScanLinesAndClips) {
  auto table = Table256();
  std::vector<uint32_t> idx(3 * 4);
  for (int i = 0; i < 12; ++i) idx[i] = static_cast<uint32_t>(20 + i);
  PackedDib src = MakeDib(3, 4, 8, table, Pack(3, 4, 8, idx));
  HDC mem = Mem(4, 4);
  PatBlt(mem, 0, 0, 4, 4, WHITENESS);
  // Scan lines 1 and 2 only, the bits pointing at line 1; placed at (2, 0)
  // so the right column is clipped.
  EXPECT_EQ(
      SetDIBitsToDevice(mem, 2, 0, 3, 4, 0, 0, 1, 2, src.bits() + Stride(3, 8),
                        src.info(), DIB_RGB_COLORS),
      2);
  auto rgb = [&](int i) {
    uint32_t c = table[static_cast<size_t>(i)];
    return RGB(c >> 16, (c >> 8) & 255, c & 255);
  };
  EXPECT_EQ(GetPixel(mem, 2, 0), gditest::kWhite);  // line 3: not given
  EXPECT_EQ(GetPixel(mem, 2, 1), rgb(20 + 6));      // line 2, column 0
  EXPECT_EQ(GetPixel(mem, 3, 2), rgb(20 + 4));      // line 1, column 1
  EXPECT_EQ(GetPixel(mem, 2, 3), gditest::kWhite);  // line 0: not given
  EXPECT_EQ(GetPixel(mem, 1, 1), gditest::kWhite);
  FreeDib(src);
}

// SetDIBits writes the scan lines it is given into a bitmap, the DIB's
// lower left corner at the bitmap's, and leaves the other rows alone.
TEST_F(DibTransfer, SetDIBitsWritesScanLinesFromTheBottom) {
  auto table = Table256();
  std::vector<uint32_t> idx(3 * 4);
  for (int i = 0; i < 12; ++i) idx[i] = static_cast<uint32_t>(20 + i);
  PackedDib src = MakeDib(3, 4, 8, table, Pack(3, 4, 8, idx));
  HDC screen = GetDC(HWND());
  HBITMAP bmp = CreateCompatibleBitmap(screen, 3, 6);  // two rows taller
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, HGDIOBJ(bmp));
  PatBlt(mem, 0, 0, 3, 6, WHITENESS);
  SelectObject(mem, old);
  EXPECT_EQ(SetDIBits(screen, bmp, 1, 2, src.bits() + Stride(3, 8), src.info(),
                      DIB_RGB_COLORS),
            2);
  EXPECT_EQ(
      SetDIBits(screen, bmp, 4, 1, src.bits(), src.info(), DIB_RGB_COLORS),
      0);  // past the DIB's last scan line
  EXPECT_EQ(SetDIBits(screen, HBITMAP(), 0, 4, src.bits(), src.info(),
                      DIB_RGB_COLORS),
            0);
  auto rgb = [&](int i) {
    uint32_t c = table[static_cast<size_t>(i)];
    return RGB(c >> 16, (c >> 8) & 255, c & 255);
  };
  SelectObject(mem, HGDIOBJ(bmp));
  EXPECT_EQ(GetPixel(mem, 0, 1), gditest::kWhite);  // above the DIB
  EXPECT_EQ(GetPixel(mem, 0, 2), gditest::kWhite);  // line 3: not given
  EXPECT_EQ(GetPixel(mem, 0, 3), rgb(20 + 6));      // line 2, column 0
  EXPECT_EQ(GetPixel(mem, 2, 4), rgb(20 + 5));      // line 1, column 2
  EXPECT_EQ(GetPixel(mem, 1, 5), gditest::kWhite);  // line 0: not given
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(HGDIOBJ(bmp));
  ReleaseDC(HWND(), screen);
  FreeDib(src);
}

// Headers that would reach outside their block fail with 0, and nothing
// is written.
TEST_F(DibTransfer, RefusesWhatReachesOutsideItsBlock) {
  auto table = Table256();
  std::vector<uint8_t> full(Stride(16, 8) * 16, 3);
  HDC mem = Mem(16, 16);
  PatBlt(mem, 0, 0, 16, 16, WHITENESS);
  auto untouched = [&] {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (GetPixel(mem, x, y) != gditest::kWhite) return false;
    return true;
  };

  // Bits beyond the block: the block ends half-way through the rows.
  PackedDib shortbits =
      MakeDib(16, 16, 8, table, full, 0, 40 + 1024 + full.size() / 2);
  EXPECT_FALSE(CreateDIBitmap(screen_, shortbits.header(), CBM_INIT,
                              shortbits.bits(), shortbits.info(),
                              DIB_RGB_COLORS));
  EXPECT_EQ(SetDIBitsToDevice(mem, 0, 0, 16, 16, 0, 0, 0, 16, shortbits.bits(),
                              shortbits.info(), DIB_RGB_COLORS),
            0);
  EXPECT_EQ(StretchDIBits(mem, 0, 0, 16, 16, 0, 0, 16, 16, shortbits.bits(),
                          shortbits.info(), DIB_RGB_COLORS, SRCCOPY),
            0);
  EXPECT_FALSE(CreateDC("DIB", nullptr, nullptr, shortbits.p));
  EXPECT_TRUE(untouched());

  // A colour table that runs past the block.
  PackedDib shorttable = MakeDib(16, 16, 8, table, {}, 0, 40 + 100);
  EXPECT_EQ(SetDIBitsToDevice(mem, 0, 0, 16, 16, 0, 0, 0, 16, shortbits.bits(),
                              shorttable.info(), DIB_RGB_COLORS),
            0);

  // Bits at the very end of the block, and bits that the colour count of
  // the header places beyond it.
  PackedDib nobits = MakeDib(4, 4, 24, {}, {}, 0, 40);
  EXPECT_EQ(SetDIBitsToDevice(mem, 0, 0, 4, 4, 0, 0, 0, 4, nobits.p + 40,
                              nobits.info(), DIB_RGB_COLORS),
            0);
  PackedDib farbits = MakeDib(4, 4, 24, {}, {}, 0, 100);
  farbits.header()->biClrUsed = 1000;
  EXPECT_FALSE(CreateDIBitmap(screen_, farbits.header(), CBM_INIT,
                              farbits.p + 40 + 4000, farbits.info(),
                              DIB_RGB_COLORS));

  // Width x bit count overflowing 32 bits.
  PackedDib wide = MakeDib(16, 16, 24, {}, std::vector<uint8_t>(64, 1));
  wide.header()->biWidth = 0x08000000;
  EXPECT_FALSE(CreateDIBitmap(screen_, wide.header(), CBM_INIT, wide.bits(),
                              wide.info(), DIB_RGB_COLORS));
  EXPECT_EQ(StretchDIBits(mem, 0, 0, 16, 16, 0, 0, 16, 16, wide.bits(),
                          wide.info(), DIB_RGB_COLORS, SRCCOPY),
            0);

  EXPECT_TRUE(untouched());

  // GetDIBits into a block too small for the rows writes nothing.
  HBITMAP bmp(plat::gdi::GetDc(mem)->state.bitmap);
  PackedDib small = MakeDib(16, 16, 8, table, {}, 0, 40 + 1024 + 40);
  std::vector<uint8_t> before(small.p, small.p + 40 + 1024 + 40);
  EXPECT_EQ(GetDIBits(screen_, bmp, 0, 16, small.bits(), small.info(),
                      DIB_RGB_COLORS),
            0);
  EXPECT_EQ(std::vector<uint8_t>(small.p, small.p + before.size()), before);

  for (PackedDib* d :
       {&shortbits, &shorttable, &nobits, &farbits, &wide, &small})
    FreeDib(*d);
}

// A header that claims more colour table than its block holds places its
// bits past the block; where another block lies there, the transfers still
// refuse, and neither read nor write that other block.
TEST_F(DibTransfer, BitsPlacedPastTheBlockInAnotherBlockAreRefused) {
  // Blocks of one size lie close together: the lowest holds the header,
  // the next one up is where its packed layout sends the bits.
  std::vector<std::pair<uint8_t*, HGLOBAL>> blocks;
  for (int i = 0; i < 32; ++i) {
    HGLOBAL g = GlobalAlloc(GHND, 4096);
    blocks.push_back({static_cast<uint8_t*>(GlobalLock(g)), g});
  }
  std::sort(blocks.begin(), blocks.end());
  uint8_t* head = blocks[0].first;
  uint8_t* target = blocks[1].first + 256;
  const ptrdiff_t table = target - (head + 40);
  ASSERT_GT(table, 4096);
  if (table >= 4 * 0xFFFF || table % 4 != 0)
    GTEST_SKIP() << "the blocks lie too far apart";
  BITMAPINFOHEADER bh{
      40, 4, 4, 1, 24, BI_RGB, 0, 0, 0, static_cast<DWORD>(table / 4), 0};
  std::memcpy(head, &bh, 40);
  auto* info = reinterpret_cast<BITMAPINFO*>(head);
  std::memset(target, 0x5A, 64);
  EXPECT_FALSE(CreateDIBitmap(screen_, &info->bmiHeader, CBM_INIT, target, info,
                              DIB_RGB_COLORS));
  HDC mem = Mem(4, 4);
  PatBlt(mem, 0, 0, 4, 4, WHITENESS);
  EXPECT_EQ(SetDIBitsToDevice(mem, 0, 0, 4, 4, 0, 0, 0, 4, target, info,
                              DIB_RGB_COLORS),
            0);
  EXPECT_EQ(StretchDIBits(mem, 0, 0, 4, 4, 0, 0, 4, 4, target, info,
                          DIB_RGB_COLORS, SRCCOPY),
            0);
  EXPECT_EQ(GetPixel(mem, 1, 1), gditest::kWhite);
  HBITMAP bmp(plat::gdi::GetDc(mem)->state.bitmap);
  EXPECT_EQ(GetDIBits(screen_, bmp, 0, 4, target, info, DIB_RGB_COLORS), 0);
  EXPECT_EQ(std::vector<uint8_t>(target, target + 64),
            std::vector<uint8_t>(64, 0x5A));
  for (auto& [p, g] : blocks) {
    GlobalUnlock(g);
    GlobalFree(g);
  }
}

// Every file of the BMP suite is drawn or refused, never a crash.
TEST_F(DibTransfer, BmpSuiteDecodedOrRefused) {
  const char* env = std::getenv("QUIB_SHARED_DIR");
  std::filesystem::path root =
      std::filesystem::path(env ? env : QUIB_SHARED_DIR) / "bmpsuite";
  if (!std::filesystem::is_directory(root))
    GTEST_SKIP() << "no BMP suite at " << root;
  int decoded = 0, refused = 0;
  std::vector<std::string> good_failed;
  for (const char* dir : {"g", "q", "b", "x"}) {
    if (!std::filesystem::is_directory(root / dir)) continue;
    for (const auto& e : std::filesystem::directory_iterator(root / dir)) {
      std::ifstream in(e.path(), std::ios::binary);
      std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
      if (file.size() < 14 + 4) {
        ++refused;
        continue;
      }
      uint32_t off;
      std::memcpy(&off, &file[10], 4);
      HGLOBAL h = GlobalAlloc(GHND, static_cast<DWORD>(file.size() - 14));
      auto* p = static_cast<uint8_t*>(GlobalLock(h));
      std::memcpy(p, file.data() + 14, file.size() - 14);
      // Bits outside the file point at the block's end: nothing to read.
      size_t bits_at = off >= 14 && off - 14 < file.size() - 14
                           ? off - 14
                           : file.size() - 14;
      auto* info = reinterpret_cast<BITMAPINFO*>(p);
      HBITMAP bmp = CreateDIBitmap(screen_, &info->bmiHeader, CBM_INIT,
                                   p + bits_at, info, DIB_RGB_COLORS);
      HDC mem = Mem(32, 32);
      int drawn = StretchDIBits(mem, 0, 0, 32, 32, 0, 0, 40, 40, p + bits_at,
                                info, DIB_RGB_COLORS, SRCCOPY);
      HDC drv = CreateDC("DIB", nullptr, nullptr, p);
      if (drv) DeleteDC(drv);
      if (bmp) {
        ++decoded;
        EXPECT_NE(drawn, 0) << e.path();
        DeleteObject(HGDIOBJ(bmp));
      } else {
        ++refused;
        // Every good file but the OS/2 one (a 12-byte header is no
        // BITMAPINFO; LoadImage reads it).
        std::string name = e.path().filename().string();
        if (std::string(dir) == "g" && name != "pal8os2.bmp")
          good_failed.push_back(name);
      }
      GlobalUnlock(h);
      GlobalFree(h);
    }
  }
  EXPECT_TRUE(good_failed.empty()) << good_failed.front();
  EXPECT_GT(decoded, 10);
  EXPECT_GT(refused, 10);
}

// A test's pixel limit refuses bitmaps and decoded pictures above it, as a
// host without the memory would, and nothing at or below it.
TEST_F(GdiTest, PixelLimitRefusesLargerBitmapsAndDecodedPictures) {
  plat::gdi::testing::LimitPixels(1000);
  HBITMAP fits = CreateBitmap(40, 25, 1, 8, nullptr);
  EXPECT_TRUE(fits);
  EXPECT_FALSE(CreateBitmap(41, 25, 1, 8, nullptr));
  // Run-length bits of 100 x 100: only the end of the picture.
  PackedDib rle = MakeDib(100, 100, 8, {0xFF0000}, {0, 1}, BI_RLE8);
  EXPECT_EQ(SetDIBitsToDevice(screen_, 0, 0, 100, 100, 0, 0, 0, 100, rle.bits(),
                              rle.info(), DIB_RGB_COLORS),
            0);
  plat::gdi::testing::LimitPixels(0);
  EXPECT_EQ(SetDIBitsToDevice(screen_, 0, 0, 100, 100, 0, 0, 0, 100, rle.bits(),
                              rle.info(), DIB_RGB_COLORS),
            100);
  HBITMAP large = CreateBitmap(41, 25, 1, 8, nullptr);
  EXPECT_TRUE(large);
  DeleteObject(HGDIOBJ(large));
  DeleteObject(HGDIOBJ(fits));
  FreeDib(rle);
}

}  // namespace
