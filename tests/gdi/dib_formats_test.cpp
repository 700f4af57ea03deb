// The DIB forms of later versions of the platform: 16 and 32 bits, bit
// fields, top-down rows, 52- to 124-byte headers, drawn by every transfer
// and read from BMP files by LoadImage; GetDIBits at 16 and 32 bits and
// the 1- and 4-bit tables of a selected palette. Every expected colour is
// written out by hand.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bytes.h"
#include "core/runtime.h"
#include "gdi_fixture.h"
#include "packed_dib.h"

namespace {

using gditest::GdiTest;

using quibtest::PutLe16;
using quibtest::PutLe32;
using quibtest::Stride;

// A picture of 3 × 2 pixels in one stored form. `raw` holds the stored
// values (an index, or the pixel word as the bit count lays it out) and
// `want` the colours (0x00RRGGBB) they show, both top row first.
struct Form {
  const char* name;
  uint32_t header_size;
  uint16_t bits;
  uint32_t compression;
  std::vector<uint32_t> masks;  // red, green, blue for BI_BITFIELDS
  std::vector<uint32_t> table;  // 0x00RRGGBB
  bool top_down;
  uint32_t raw[6];
  uint32_t want[6];
};

constexpr int kW = 3, kH = 2;

// The BITMAPINFO bytes of a form: header, bit fields (inside a header of
// 52 bytes or more, after a 40-byte one), colour table.
std::vector<uint8_t> InfoOf(const Form& f) {
  const bool masks_after = !f.masks.empty() && f.header_size < 52;
  std::vector<uint8_t> v(f.header_size + (masks_after ? 12 : 0) +
                         4 * f.table.size());
  PutLe32(v, 0, f.header_size);
  PutLe32(v, 4, kW);
  PutLe32(v, 8, static_cast<uint32_t>(f.top_down ? -kH : kH));
  PutLe16(v, 12, 1);
  PutLe16(v, 14, f.bits);
  PutLe32(v, 16, f.compression);
  PutLe32(v, 32, static_cast<uint32_t>(f.table.size()));
  for (size_t c = 0; c < f.masks.size(); ++c)
    PutLe32(v, 40 + 4 * c, f.masks[c]);
  const size_t table_at = v.size() - 4 * f.table.size();
  for (size_t i = 0; i < f.table.size(); ++i)
    PutLe32(v, table_at + 4 * i, f.table[i]);
  return v;
}

// The stored rows: bottom row first unless the form is top-down.
std::vector<uint8_t> BitsOf(const Form& f) {
  const size_t stride = Stride(kW, f.bits);
  std::vector<uint8_t> v(stride * kH, 0);
  for (int row = 0; row < kH; ++row) {
    const int top_row = f.top_down ? row : kH - 1 - row;
    for (int x = 0; x < kW; ++x) {
      const uint32_t p = f.raw[top_row * kW + x];
      const size_t at = stride * row + x * f.bits / 8;
      for (int b = 0; b < f.bits / 8; ++b)
        v[at + b] = static_cast<uint8_t>(p >> (8 * b));
    }
  }
  return v;
}

// One memory block holding a packed DIB: the transfers check it all.
struct Block {
  HGLOBAL handle;
  uint8_t* p;
  size_t bits_at;
  explicit Block(const Form& f) {
    std::vector<uint8_t> info = InfoOf(f), bits = BitsOf(f);
    handle = GlobalAlloc(GHND, static_cast<DWORD>(info.size() + bits.size()));
    p = static_cast<uint8_t*>(GlobalLock(handle));
    std::memcpy(p, info.data(), info.size());
    std::memcpy(p + info.size(), bits.data(), bits.size());
    bits_at = info.size();
  }
  ~Block() {
    GlobalUnlock(handle);
    GlobalFree(handle);
  }
  const BITMAPINFO* info() const {
    return reinterpret_cast<const BITMAPINFO*>(p);
  }
  const uint8_t* bits() const { return p + bits_at; }
};

const std::vector<uint32_t> kMasks565 = {0xF800, 0x07E0, 0x001F};
const std::vector<uint32_t> kMasks888 = {0xFF0000, 0x00FF00, 0x0000FF};

// 5-bit fields widen as 31 -> 255, 16 -> 132, 1 -> 8; 6-bit ones as
// 63 -> 255, 32 -> 130; fields wider than 8 bits keep their top 8.
const Form kForms[] = {
    {"5-5-5",
     40,
     16,
     BI_RGB,
     {},
     {},
     false,
     {0x7C00, 0x03E0, 0x001F, 0x4210, 0x7FFF, 0x0421},
     {0xFF0000, 0x00FF00, 0x0000FF, 0x848484, 0xFFFFFF, 0x080808}},
    {"5-5-5 top-down",
     40,
     16,
     BI_RGB,
     {},
     {},
     true,
     {0x7C00, 0x03E0, 0x001F, 0x4210, 0x7FFF, 0x0421},
     {0xFF0000, 0x00FF00, 0x0000FF, 0x848484, 0xFFFFFF, 0x080808}},
    {"5-6-5 bit fields",
     40,
     16,
     BI_BITFIELDS,
     kMasks565,
     {},
     false,
     {0xF800, 0x07E0, 0x001F, 0x8400, 0xFFFF, 0x0000},
     {0xFF0000, 0x00FF00, 0x0000FF, 0x848200, 0xFFFFFF, 0x000000}},
    {"5-5-5 as bit fields",
     40,
     16,
     BI_BITFIELDS,
     {0x7C00, 0x03E0, 0x001F},
     {},
     false,
     {0x7C00, 0x03E0, 0x001F, 0x4210, 0x7FFF, 0x0421},
     {0xFF0000, 0x00FF00, 0x0000FF, 0x848484, 0xFFFFFF, 0x080808}},
    {"8-8-8",
     40,
     32,
     BI_RGB,
     {},
     {},
     false,
     {0xFF123456, 0x00ABCDEF, 0x00000000, 0x00FFFFFF, 0x00010203, 0x7F808080},
     {0x123456, 0xABCDEF, 0x000000, 0xFFFFFF, 0x010203, 0x808080}},
    {"8-8-8 bit fields",
     40,
     32,
     BI_BITFIELDS,
     kMasks888,
     {},
     false,
     {0xFF123456, 0x00ABCDEF, 0x00000000, 0x00FFFFFF, 0x00010203, 0x7F808080},
     {0x123456, 0xABCDEF, 0x000000, 0xFFFFFF, 0x010203, 0x808080}},
    {"8-8-8 top-down",
     40,
     32,
     BI_RGB,
     {},
     {},
     true,
     {0x00123456, 0x00ABCDEF, 0x00000000, 0x00FFFFFF, 0x00010203, 0x00808080},
     {0x123456, 0xABCDEF, 0x000000, 0xFFFFFF, 0x010203, 0x808080}},
    {"x-b-g-r bit fields",
     40,
     32,
     BI_BITFIELDS,
     {0x0000FF, 0x00FF00, 0xFF0000},
     {},
     false,
     {0x00563412, 0x00EFCDAB, 0, 0x00FFFFFF, 0x00030201, 0x00808080},
     {0x123456, 0xABCDEF, 0x000000, 0xFFFFFF, 0x010203, 0x808080}},
    {"10-10-10 bit fields",
     40,
     32,
     BI_BITFIELDS,
     {0x3FF00000, 0x000FFC00, 0x000003FF},
     {},
     false,
     {0x3FF00000, 0x000FFC00, 0x000003FF, 0x3FFFFFFF, 0x20080200, 0xC0000000},
     {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080, 0x000000}},
    {"52-byte header, 5-6-5",
     52,
     16,
     BI_BITFIELDS,
     kMasks565,
     {},
     false,
     {0xF800, 0x07E0, 0x001F, 0x8400, 0xFFFF, 0x0000},
     {0xFF0000, 0x00FF00, 0x0000FF, 0x848200, 0xFFFFFF, 0x000000}},
    {"56-byte header, 8-8-8",
     56,
     32,
     BI_BITFIELDS,
     kMasks888,
     {},
     false,
     {0x00123456, 0x00ABCDEF, 0, 0x00FFFFFF, 0x00010203, 0x00808080},
     {0x123456, 0xABCDEF, 0x000000, 0xFFFFFF, 0x010203, 0x808080}},
    {"V4 header, 5-6-5",
     108,
     16,
     BI_BITFIELDS,
     kMasks565,
     {},
     false,
     {0xF800, 0x07E0, 0x001F, 0x8400, 0xFFFF, 0x0000},
     {0xFF0000, 0x00FF00, 0x0000FF, 0x848200, 0xFFFFFF, 0x000000}},
    {"V4 header, 8 bits",
     108,
     8,
     BI_RGB,
     {},
     {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
     false,
     {1, 2, 3, 0, 3, 1},
     {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0x0000FF, 0xFF0000}},
    {"V5 header, x-b-g-r",
     124,
     32,
     BI_BITFIELDS,
     {0x0000FF, 0x00FF00, 0xFF0000},
     {},
     false,
     {0x00563412, 0x00EFCDAB, 0, 0x00FFFFFF, 0x00030201, 0x00808080},
     {0x123456, 0xABCDEF, 0x000000, 0xFFFFFF, 0x010203, 0x808080}},
    {"V5 header, 24 bits top-down",
     124,
     24,
     BI_RGB,
     {},
     {},
     true,
     {0x123456, 0xABCDEF, 0, 0xFFFFFF, 0x010203, 0x808080},
     {0x123456, 0xABCDEF, 0x000000, 0xFFFFFF, 0x010203, 0x808080}},
    {"8 bits top-down",
     40,
     8,
     BI_RGB,
     {},
     {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
     true,
     {1, 2, 3, 0, 3, 1},
     {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0x0000FF, 0xFF0000}},
};

class DibForms : public GdiTest {
 protected:
  // The colours of a DC's top-left kW × kH pixels (every `step`th pixel).
  static std::vector<uint32_t> Shown(HDC dc, int step = 1) {
    std::vector<uint32_t> v;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        COLORREF c = GetPixel(dc, x * step, y * step);
        v.push_back(uint32_t{GetRValue(c)} << 16 | uint32_t{GetGValue(c)} << 8 |
                    GetBValue(c));
      }
    return v;
  }
  static std::vector<uint32_t> Want(const Form& f) {
    return {std::begin(f.want), std::end(f.want)};
  }
  // The colours of a bitmap, selected into a DC of its own for a moment.
  std::vector<uint32_t> ShownBy(HBITMAP bmp, int step = 1) {
    HDC dc = CreateCompatibleDC(screen_);
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(bmp));
    std::vector<uint32_t> v = Shown(dc, step);
    SelectObject(dc, old);
    DeleteDC(dc);
    return v;
  }
};

// Each form through each transfer that takes a DIB.
TEST_F(DibForms, EveryTransferDrawsEveryForm) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.name);
    Block b(f);
    HDC mem = Mem(2 * kW, 2 * kH);
    EXPECT_EQ(SetDIBitsToDevice(mem, 0, 0, kW, kH, 0, 0, 0, kH, b.bits(),
                                b.info(), DIB_RGB_COLORS),
              kH);
    EXPECT_EQ(Shown(mem), Want(f));

    HDC big = Mem(2 * kW, 2 * kH);
    EXPECT_EQ(StretchDIBits(big, 0, 0, 2 * kW, 2 * kH, 0, 0, kW, kH, b.bits(),
                            b.info(), DIB_RGB_COLORS, SRCCOPY),
              kH);
    EXPECT_EQ(Shown(big, 2), Want(f));

    HBITMAP made = CreateDIBitmap(screen_, &b.info()->bmiHeader, CBM_INIT,
                                  b.bits(), b.info(), DIB_RGB_COLORS);
    ASSERT_TRUE(made);
    BITMAP bm{};
    GetObject(HGDIOBJ(made), sizeof bm, &bm);
    EXPECT_EQ(bm.bmHeight, kH);  // a top-down height has the same size
    EXPECT_EQ(ShownBy(made), Want(f));
    DeleteObject(HGDIOBJ(made));

    HBITMAP set = CreateCompatibleBitmap(screen_, kW, kH);
    EXPECT_EQ(
        SetDIBits(screen_, set, 0, kH, b.bits(), b.info(), DIB_RGB_COLORS), kH);
    EXPECT_EQ(ShownBy(set), Want(f));
    DeleteObject(HGDIOBJ(set));
  }
}

// One scan line of a top-down DIB is its top row: banded output counts
// from the picture's origin.
TEST_F(DibForms, TopDownScanLinesCountFromTheTop) {
  const Form& f = kForms[6];  // 8-8-8 top-down
  ASSERT_TRUE(f.top_down);
  Block b(f);
  HDC mem = Mem(kW, kH);
  PatBlt(mem, 0, 0, kW, kH, WHITENESS);
  // The bits of scan line 0 only: the top row, drawn at its place.
  EXPECT_EQ(SetDIBitsToDevice(mem, 0, 0, kW, kH, 0, 0, 0, 1, b.bits(), b.info(),
                              DIB_RGB_COLORS),
            1);
  std::vector<uint32_t> want = Want(f);
  want[3] = want[4] = want[5] = 0xFFFFFF;  // the bottom row is not given
  EXPECT_EQ(Shown(mem), want);
}

// What no transfer can draw is refused by all of them, the target kept.
TEST_F(DibForms, RefusedFormsDrawNothing) {
  const Form base = kForms[2];  // 5-6-5 bit fields
  auto with = [&](auto change) {
    Form f = base;
    change(f);
    return f;
  };
  const Form cases[] = {
      with([](Form& f) {
        f.masks = {0xF000, 0x0F0F, 0x00F0};
      }),  // gaps
      with([](Form& f) {
        f.masks = {0x1F0000, 0x07E0, 0x001F};
      }),                                        // > 16 bits
      with([](Form& f) { f.bits = 24; }),        // fields need 16, 32
      with([](Form& f) { f.compression = 4; }),  // JPEG
      with([](Form& f) { f.compression = 6; }),  // alpha bit fields
      with([](Form& f) {
        f.bits = 8, f.compression = BI_RLE8, f.masks = {}, f.top_down = true;
      }),  // runs are bottom-up
  };
  for (const Form& f : cases) {
    Block b(f);
    HDC mem = Mem(kW, kH);
    PatBlt(mem, 0, 0, kW, kH, WHITENESS);
    EXPECT_EQ(SetDIBitsToDevice(mem, 0, 0, kW, kH, 0, 0, 0, kH, b.bits(),
                                b.info(), DIB_RGB_COLORS),
              0);
    EXPECT_EQ(StretchDIBits(mem, 0, 0, kW, kH, 0, 0, kW, kH, b.bits(), b.info(),
                            DIB_RGB_COLORS, SRCCOPY),
              0);
    EXPECT_FALSE(CreateDIBitmap(screen_, &b.info()->bmiHeader, CBM_INIT,
                                b.bits(), b.info(), DIB_RGB_COLORS));
    EXPECT_EQ(Shown(mem), std::vector<uint32_t>(6, 0xFFFFFF));
  }
  // Bit fields after a 40-byte header that ends its block.
  HGLOBAL h = GlobalAlloc(GHND, 40);
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  std::vector<uint8_t> info = InfoOf(base);
  std::memcpy(p, info.data(), 40);
  static const uint8_t bits[8] = {};
  HDC mem = Mem(kW, kH);
  EXPECT_EQ(SetDIBitsToDevice(mem, 0, 0, kW, kH, 0, 0, 0, kH, bits,
                              reinterpret_cast<BITMAPINFO*>(p), DIB_RGB_COLORS),
            0);
  GlobalUnlock(h);
  GlobalFree(h);
}

// GetDIBits at 16 bits writes 5-5-5 words (the top 5 bits of each colour),
// at 32 bits blue, green, red and a zero byte; both read back the same.
TEST_F(DibForms, GetDIBitsWritesSixteenAndThirtyTwoBits) {
  HDC mem = Mem(kW, kH);
  const COLORREF colors[6] = {RGB(255, 0, 0),        RGB(0, 255, 0),
                              RGB(0, 0, 255),        RGB(0x84, 0xFF, 0x08),
                              RGB(0x12, 0x34, 0x56), RGB(7, 7, 7)};
  for (int i = 0; i < 6; ++i) SetPixel(mem, i % kW, i / kW, colors[i]);
  HBITMAP bmp(plat::gdi::GetDc(mem)->state.bitmap);
  struct Case {
    uint16_t bits;
    std::vector<uint8_t> rows;  // bottom row first
  } cases[] = {
      {16,
       {0xE1, 0x43, 0xCA, 0x08, 0x00, 0x00, 0, 0,    // 84FF08 123456 070707
        0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0}},  // red green blue
      {32, {0x08, 0xFF, 0x84, 0, 0x56, 0x34, 0x12, 0, 7,    7, 7, 0,
            0,    0,    0xFF, 0, 0,    0xFF, 0,    0, 0xFF, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biBitCount = c.bits;
    ASSERT_EQ(GetDIBits(screen_, bmp, 0, kH, nullptr, &info, DIB_RGB_COLORS),
              kH);
    EXPECT_EQ(info.bmiHeader.biSizeImage, c.rows.size());
    std::vector<uint8_t> out(c.rows.size(), 0xEE);
    ASSERT_EQ(GetDIBits(screen_, bmp, 0, kH, out.data(), &info, DIB_RGB_COLORS),
              kH);
    EXPECT_EQ(out, c.rows);
    // And back: the 32-bit rows give the colours themselves.
    HDC back = Mem(kW, kH);
    SetDIBitsToDevice(back, 0, 0, kW, kH, 0, 0, 0, kH, out.data(), &info,
                      DIB_RGB_COLORS);
    if (c.bits == 32) {
      for (int i = 0; i < 6; ++i)
        EXPECT_EQ(GetPixel(back, i % kW, i / kW), colors[i]) << i;
    }
  }
}

// ---- LoadImage ----

// A BMP file of a form: file header, BITMAPINFO, rows.
std::vector<uint8_t> FileOf(const std::vector<uint8_t>& info,
                            const std::vector<uint8_t>& bits) {
  std::vector<uint8_t> v(14);
  v[0] = 'B';
  v[1] = 'M';
  PutLe32(v, 2, static_cast<uint32_t>(14 + info.size() + bits.size()));
  PutLe32(v, 10, static_cast<uint32_t>(14 + info.size()));
  v.insert(v.end(), info.begin(), info.end());
  v.insert(v.end(), bits.begin(), bits.end());
  return v;
}

class LoadImageTest : public DibForms {
 protected:
  void SetUp() override {
    DibForms::SetUp();
    dir_ = quibtest::MakeTempDir();
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    DibForms::TearDown();
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& v) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(v.data()),
               static_cast<std::streamsize>(v.size()));
    return path;
  }
  static HBITMAP Load(const std::string& path, int cx = 0, int cy = 0,
                      UINT flags = LR_LOADFROMFILE) {
    return (HBITMAP)LoadImage(HINSTANCE(), path.c_str(), IMAGE_BITMAP, cx, cy,
                              flags);
  }
  std::string dir_;
};

TEST_F(LoadImageTest, ReadsEveryFormFromItsFile) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.name);
    HBITMAP bmp = Load(Write("form.bmp", FileOf(InfoOf(f), BitsOf(f))));
    ASSERT_TRUE(bmp);
    BITMAP bm{};
    GetObject(HGDIOBJ(bmp), sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, kW);
    EXPECT_EQ(bm.bmHeight, kH);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    EXPECT_EQ(ShownBy(bmp), Want(f));
    DeleteObject(HGDIOBJ(bmp));
  }
}

// The OS/2 header (12 bytes, a table of three-byte entries, as many as lie
// before the bits) and run-length files, drawn as the same picture.
TEST_F(LoadImageTest, ReadsOs2AndRunLengthFiles) {
  const Form& f = kForms[15];  // 8 bits, 4 colours: 1 2 3 / 0 3 1
  const std::vector<uint32_t> want = Want(f);
  std::vector<uint8_t> core(12 + 3 * 4);
  PutLe32(core, 0, 12);
  PutLe16(core, 4, kW);
  PutLe16(core, 6, kH);
  PutLe16(core, 8, 1);
  PutLe16(core, 10, 8);
  for (size_t i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k)
      core[12 + 3 * i + k] = static_cast<uint8_t>(f.table[i] >> (8 * k));
  Form bottom_up = f;
  bottom_up.top_down = false;
  std::vector<uint8_t> rows = BitsOf(bottom_up);

  Form rle8 = bottom_up;
  rle8.compression = BI_RLE8;
  // Bottom row 0 3 1 as runs, top row 1 2 3 absolute, end of bitmap.
  std::vector<uint8_t> runs8 = {1, 0, 1, 3, 1, 1, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1};
  Form rle4 = bottom_up;
  rle4.bits = 4;
  rle4.compression = BI_RLE4;
  std::vector<uint8_t> runs4 = {1, 0x00, 2, 0x31, 0, 0, 2, 0x12, 1, 0x30, 0, 1};
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"OS/2", FileOf(core, rows)},
      {"RLE8", FileOf(InfoOf(rle8), runs8)},
      {"RLE4", FileOf(InfoOf(rle4), runs4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HBITMAP bmp = Load(Write("f.bmp", c.file));
    ASSERT_TRUE(bmp);
    EXPECT_EQ(ShownBy(bmp), want);
    DeleteObject(HGDIOBJ(bmp));
  }
}

// A size asked for stretches the picture by nearest pixels.
TEST_F(LoadImageTest, StretchesToTheSizeAskedFor) {
  const Form& f = kForms[0];
  HBITMAP bmp = Load(Write("s.bmp", FileOf(InfoOf(f), BitsOf(f))), 2 * kW,
                     2 * kH, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  ASSERT_TRUE(bmp);
  BITMAP bm{};
  GetObject(HGDIOBJ(bmp), sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 2 * kW);
  EXPECT_EQ(ShownBy(bmp, 2), Want(f));
  DeleteObject(HGDIOBJ(bmp));
}

// A picture bigger than the bands LoadImage reads and draws at a time (24
// bits of 333 x 900, about 900 KB; 8 bits with a table): every row lands
// where it belongs, as GetDIBits gives it back.
TEST_F(LoadImageTest, LargePicturesComeOutWhole) {
  constexpr int kWide = 333, kHigh = 900;
  for (int bits : {24, 8}) {
    SCOPED_TRACE(bits);
    const uint32_t stride = Stride(kWide, bits);
    const uint32_t entries = bits == 8 ? 256 : 0;
    std::vector<uint8_t> info(40 + 4 * entries);
    PutLe32(info, 0, 40);
    PutLe32(info, 4, kWide);
    PutLe32(info, 8, kHigh);
    PutLe16(info, 12, 1);
    PutLe16(info, 14, static_cast<uint32_t>(bits));
    PutLe32(info, 32, entries);
    for (uint32_t i = 0; i < entries; ++i)
      PutLe32(info, 40 + 4 * i, (i * 0x030507u) & 0xFFFFFF);
    std::vector<uint8_t> rows(size_t{stride} * kHigh);
    std::vector<uint8_t> want(size_t{Stride(kWide, 24)} * kHigh);
    const size_t want_stride = want.size() / kHigh;
    for (int y = 0; y < kHigh; ++y)
      for (int x = 0; x < kWide; ++x) {
        const uint32_t c = (uint32_t(x) * 7 + uint32_t(y) * 13) & 0xFF;
        const uint32_t rgb = bits == 8 ? (c * 0x030507u) & 0xFFFFFF
                                       : c | (uint32_t(y) & 0xFF) << 8 |
                                             (uint32_t(x) & 0xFF) << 16;
        if (bits == 8) rows[size_t{stride} * y + x] = static_cast<uint8_t>(c);
        for (int k = 0; k < 3; ++k) {
          const uint8_t b = static_cast<uint8_t>(rgb >> (8 * k));
          if (bits == 24) rows[size_t{stride} * y + 3 * x + k] = b;
          want[want_stride * y + 3 * x + k] = b;
        }
      }
    HBITMAP bmp = Load(Write("large.bmp", FileOf(info, rows)));
    ASSERT_TRUE(bmp);
    std::vector<uint8_t> head(40);
    PutLe32(head, 0, 40);
    PutLe32(head, 4, kWide);
    PutLe32(head, 8, kHigh);
    PutLe16(head, 12, 1);
    PutLe16(head, 14, 24);
    std::vector<uint8_t> got(want.size());
    EXPECT_EQ(
        GetDIBits(screen_, bmp, 0, kHigh, got.data(),
                  reinterpret_cast<BITMAPINFO*>(head.data()), DIB_RGB_COLORS),
        kHigh);
    EXPECT_TRUE(got == want);
    DeleteObject(HGDIOBJ(bmp));
  }
}

// Files that hold no picture, or less than their headers declare, and
// calls that ask for what is not loaded: NULL, nothing left behind.
TEST_F(LoadImageTest, RefusesWhatItCannotLoad) {
  const Form& f = kForms[4];  // 8-8-8
  const std::vector<uint8_t> good = FileOf(InfoOf(f), BitsOf(f));
  auto changed = [&](auto change) {
    std::vector<uint8_t> v = good;
    change(v);
    return v;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"empty", {}},
      {"no BM", changed([](auto& v) { v[0] = 'P'; })},
      {"a row short", changed([](auto& v) { v.resize(v.size() - 4); })},
      {"bits past the end", changed([](auto& v) { PutLe32(v, 10, 1u << 30); })},
      {"bits inside the header", changed([](auto& v) { PutLe32(v, 10, 20); })},
      {"huge picture in a small file", changed([](auto& v) {
         PutLe32(v, 14 + 4, 30000);
         PutLe32(v, 14 + 8, 30000);
       })},
      {"height of -2^31",
       changed([](auto& v) { PutLe32(v, 14 + 8, 0x80000000); })},
      {"wrapping width",
       changed([](auto& v) { PutLe32(v, 14 + 4, 0xAAAAAAAA); })},
      {"core header of 16 bits",
       [] {
         std::vector<uint8_t> core(12 + 12);
         PutLe32(core, 0, 12);
         PutLe16(core, 4, 1);
         PutLe16(core, 6, 1);
         PutLe16(core, 8, 1);
         PutLe16(core, 10, 16);
         return FileOf(core, {0, 0, 0, 0});
       }()},
  };
  const long live = plat::CountLive().gdi;
  for (const Case& c : cases) {
    EXPECT_FALSE(Load(Write("bad.bmp", c.file))) << c.what;
  }
  const std::string path = Write("good.bmp", good);
  EXPECT_FALSE(
      LoadImage(HINSTANCE(), path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  EXPECT_FALSE(LoadImage(HINSTANCE(), path.c_str(), IMAGE_BITMAP, 0, 0, 0));
  EXPECT_FALSE(Load(path, 0, 0, LR_LOADFROMFILE | LR_MONOCHROME));
  EXPECT_FALSE(Load(path, -1, 0));
  EXPECT_FALSE(Load(dir_ + "/missing.bmp"));
  EXPECT_FALSE(Load(dir_));
  // A FIFO is not waited on.
  ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
  EXPECT_FALSE(Load(dir_ + "/fifo"));
  EXPECT_EQ(plat::CountLive().gdi, live);
}

// The good files of the BMP suite, where it is at hand, load as bitmaps
// of the size their headers give.
TEST_F(LoadImageTest, BmpSuiteGoodFilesLoad) {
  const char* env = std::getenv("QUIB_SHARED_DIR");
  std::filesystem::path g =
      std::filesystem::path(env ? env : QUIB_SHARED_DIR) / "bmpsuite" / "g";
  if (!std::filesystem::is_directory(g))
    GTEST_SKIP() << "no BMP suite at " << g;
  for (const auto& e : std::filesystem::directory_iterator(g)) {
    HBITMAP bmp = Load(e.path().string());
    EXPECT_TRUE(bmp) << e.path();
    if (!bmp) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::vector<uint8_t> head(26);
    in.read(reinterpret_cast<char*>(head.data()), 26);
    int32_t w = 0, h = 0;
    if (head[14] == 12) {  // OS/2: 16-bit sizes
      w = head[18] | head[19] << 8;
      h = head[20] | head[21] << 8;
    } else {
      std::memcpy(&w, &head[18], 4);
      std::memcpy(&h, &head[22], 4);
    }
    BITMAP bm{};
    GetObject(HGDIOBJ(bmp), sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, w) << e.path();
    EXPECT_EQ(bm.bmHeight, h < 0 ? -h : h) << e.path();
    DeleteObject(HGDIOBJ(bmp));
  }
}

// ---- the tables of 1- and 4-bit output ----

// With a palette of the caller's selected, GetDIBits at 1 and 4 bits hands
// out its first entries (black past its end) and the nearest of them for
// each pixel; with the default palette the fixed tables stay.
TEST_F(DibForms, OneAndFourBitTablesFollowTheSelectedPalette) {
  HDC mem = Mem(4, 1);
  const COLORREF px[4] = {RGB(200, 10, 10), RGB(10, 10, 200), RGB(0, 0, 0),
                          RGB(150, 220, 150)};
  for (int x = 0; x < 4; ++x) SetPixel(mem, x, 0, px[x]);
  HBITMAP bmp(plat::gdi::GetDc(mem)->state.bitmap);

  auto palette = [](std::vector<COLORREF> colors) {
    std::vector<uint8_t> mem(8 + 4 * colors.size());
    auto* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(colors.size());
    for (size_t i = 0; i < colors.size(); ++i)
      lp->palPalEntry[i] = {GetRValue(colors[i]), GetGValue(colors[i]),
                            GetBValue(colors[i]), 0};
    return CreatePalette(lp);
  };
  // Twelve colours of its own, as a 4-bit picture may have.
  std::vector<COLORREF> twelve;
  for (int i = 0; i < 12; ++i)
    twelve.push_back(RGB(20 * i, 250 - 20 * i, i % 2 ? 240 : 10));
  twelve[3] = RGB(200, 10, 10);
  twelve[7] = RGB(10, 10, 200);
  twelve[9] = RGB(150, 220, 150);
  struct Case {
    const char* what;
    uint16_t bits;
    std::vector<COLORREF> palette;  // none: the default palette
    std::vector<uint32_t> table;    // 0x00RRGGBB, what GetDIBits hands out
    std::vector<uint8_t> row;       // the packed row
  } cases[] = {
      {"4 bits, 12 colours",
       4,
       twelve,
       [&] {
         std::vector<uint32_t> t;
         for (COLORREF c : twelve)
           t.push_back(uint32_t{GetRValue(c)} << 16 |
                       uint32_t{GetGValue(c)} << 8 | GetBValue(c));
         t.resize(16, 0);
         return t;
       }(),
       // red 3, blue 7, black the first black pad (12), green 9
       {0x37, 0xC9, 0, 0}},
      {"1 bit, two colours",
       1,
       {RGB(255, 0, 0), RGB(0, 0, 255)},
       {0xFF0000, 0x0000FF},
       {0x40, 0, 0, 0}},  // red 0, blue 1; black and pale green, as near
                          // to both, the first
      {"1 bit, default palette",
       1,
       {},
       {0x000000, 0xFFFFFF},
       {0x10, 0, 0, 0}},  // only the pale green is nearer white
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HPALETTE pal = c.palette.empty() ? HPALETTE() : palette(c.palette);
    HPALETTE old = pal ? SelectPalette(screen_, pal, FALSE) : HPALETTE();
    std::vector<uint8_t> block(40 + 4 * 16 + 4, 0xEE);
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    std::memset(block.data(), 0, 40);
    info->bmiHeader.biSize = 40;
    info->bmiHeader.biBitCount = c.bits;
    std::vector<uint8_t> out(4, 0xEE);
    EXPECT_EQ(GetDIBits(screen_, bmp, 0, 1, out.data(), info, DIB_RGB_COLORS),
              1);
    std::vector<uint32_t> table(c.table.size());
    std::memcpy(table.data(), block.data() + 40, 4 * table.size());
    EXPECT_EQ(table, c.table);
    EXPECT_EQ(out, c.row);
    if (pal) {
      SelectPalette(screen_, old, FALSE);
      DeleteObject(HGDIOBJ(pal));
    }
  }
}

}  // namespace
