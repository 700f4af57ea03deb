// Cropping and run-length expansion: the new header and table, the pixels
// against a reference worked out pixel by pixel, every refusal with its
// box, the BMP suite's run-length files against an independent decoder,
// and the source block left as it was on every path. The decoding of each
// run-length code is the platform's (tests/gdi/rle_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dib/dib.h"
#include "e2e.h"
#include "kernel/testing.h"
#include "packed_dib.h"
#include "platform_test.h"
#include "rle_reference.h"

namespace {

using quibtest::QuibResult;

// A packed DIB to build: header fields, the colour-table entries stored and
// the bits as given. Entry i is (blue i, green 2i + 1, red 255 - i).
struct Layout {
  DWORD size = 40;
  LONG width = 4, height = 2;
  WORD planes = 1;
  WORD bits = 8;
  DWORD compression = BI_RGB;
  DWORD clrUsed = 0;
  DWORD entries = 256;
  std::vector<BYTE> data{};
};

using quibtest::Stride;

HGLOBAL Make(const Layout& s) {
  BITMAPINFOHEADER bi{s.size,
                      s.width,
                      s.height,
                      s.planes,
                      s.bits,
                      s.compression,
                      DWORD(s.data.size()),
                      1234,
                      4321,
                      s.clrUsed,
                      7};
  std::vector<RGBQUAD> table;
  for (DWORD i = 0; i < s.entries; i++)
    table.push_back({BYTE(i), BYTE(2 * i + 1), BYTE(255 - i), 0});
  return quibtest::PackDib(bi, table, s.data);
}

// Pixel (x, y) of packed rows, y counted from the bottom row (stored
// first): an index, or 0x00RRGGBB read from blue, green, red.
DWORD Get(const BYTE* bits, DWORD width, WORD bpp, DWORD x, DWORD y) {
  return quibtest::PixelAt(bits + y * Stride(width, bpp), x, bpp);
}

void Put(BYTE* bits, DWORD width, WORD bpp, DWORD x, DWORD y, DWORD v) {
  quibtest::SetPixelAt(bits + y * Stride(width, bpp), x, bpp, v);
}

// Rows of a pattern that tells every pixel from its neighbours, with the
// padding bytes set so that a copy of them shows.
std::vector<BYTE> PatternBits(DWORD w, DWORD h, WORD bpp) {
  std::vector<BYTE> bits(Stride(w, bpp) * h, 0xAB);
  for (DWORD y = 0; y < h; y++)
    for (DWORD x = 0; x < w; x++)
      Put(bits.data(), w, bpp, x, y,
          bpp == 24 ? 0x010203u * (x + 16 * y + 1) : x * 3 + y * 5 + 1);
  return bits;
}

int Locks(HGLOBAL h) { return GlobalFlags(h) & 0xFF; }

// The trace shows text as UTF-8; the module's texts are code page 1252,
// which agrees with Latin-1 for the umlauts they use.
std::string Ansi(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); i++) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size())
      out += char((c & 3) << 6 | (utf8[++i] & 0x3F));
    else
      out += char(c);
  }
  return out;
}

// A result's header, table and bits.
struct Result {
  BITMAPINFOHEADER bi;
  std::vector<BYTE> table, bits;
  DWORD blockSize;
};

Result Read(HGLOBAL h) {
  Result r;
  EXPECT_EQ(Locks(h), 0) << "the result comes unlocked";
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(h));
  std::memcpy(&r.bi, p, 40);
  r.blockSize = GlobalSize(h);
  size_t offBits = 40 + 4 * size_t{r.bi.biClrUsed};
  r.table.assign(p + 40, p + offBits);
  r.bits.assign(p + offBits, p + offBits + r.bi.biSizeImage);
  EXPECT_LE(offBits + r.bi.biSizeImage, r.blockSize);
  GlobalUnlock(h);
  return r;
}

class CropRLETest : public quibtest::PlatformTest {
 protected:
  // The texts of the message boxes shown so far, each checked for the
  // warning box's form.
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    std::string all = Trace();
    for (size_t at = 0; (at = all.find(" messagebox ", at)) != all.npos;) {
      size_t end = all.find('\n', at);
      std::string line = all.substr(at, end - at);
      EXPECT_EQ(QuibResult::Field(line, "owner"), "0") << line;
      EXPECT_EQ(QuibResult::Field(line, "caption"), "Warnung") << line;
      EXPECT_EQ(QuibResult::Field(line, "type"), "0x2030") << line;
      texts.push_back(Ansi(QuibResult::Field(line, "text")));
      at = end;
    }
    return texts;
  }

  // Remembers a source block to show it unchanged, unlocked and live.
  struct Kept {
    HGLOBAL h;
    std::vector<BYTE> bytes;
  };
  static Kept Keep(HGLOBAL h) {
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(h));
    Kept k{h, std::vector<BYTE>(p, p + GlobalSize(h))};
    GlobalUnlock(h);
    return k;
  }
  static void ExpectKept(const Kept& k, const std::string& what) {
    EXPECT_EQ(Locks(k.h), 0) << what;
    ASSERT_EQ(GlobalSize(k.h), k.bytes.size()) << what;
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(k.h));
    EXPECT_EQ(std::vector<BYTE>(p, p + k.bytes.size()), k.bytes) << what;
    GlobalUnlock(k.h);
  }
};

// The header of a result as the toolkit builds it, whatever the source
// holds in the fields it rewrites.
void ExpectNewHeader(const Result& r, LONG w, LONG h, WORD bits, DWORD colors) {
  EXPECT_EQ(r.bi.biSize, 40u);
  EXPECT_EQ(r.bi.biWidth, w);
  EXPECT_EQ(r.bi.biHeight, h);
  EXPECT_EQ(r.bi.biPlanes, 1);
  EXPECT_EQ(r.bi.biBitCount, bits);
  EXPECT_EQ(r.bi.biCompression, DWORD(BI_RGB));
  EXPECT_EQ(r.bi.biSizeImage, Stride(DWORD(w), bits) * DWORD(h));
  EXPECT_EQ(r.bi.biXPelsPerMeter, 2953);
  EXPECT_EQ(r.bi.biYPelsPerMeter, 2953);
  EXPECT_EQ(r.bi.biClrUsed, colors);
  EXPECT_EQ(r.bi.biClrImportant, 0u);
  // The block keeps room for the full table of the bit count.
  DWORD reserve = bits == 24 ? colors : std::max(colors, 1u << bits);
  EXPECT_EQ(r.blockSize, 40 + 4 * reserve + r.bi.biSizeImage);
  for (DWORD i = 0; i < colors; i++) {
    RGBQUAD q{BYTE(i), BYTE(2 * i + 1), BYTE(255 - i), 0};
    EXPECT_EQ(std::memcmp(&r.table[4 * i], &q, 4), 0) << "entry " << i;
  }
}

// Every crop against the pixels worked out one by one: pixel (i, j) of the
// result is source pixel (x + i, y + j) where that exists, else 0, and the
// result's padding bytes are 0.
TEST_F(CropRLETest, CropTakesTheRectangleAndClipsAtTheEdges) {
  struct Rect {
    const char* what;
    WORD x, y, cx, cy;
  } const rects[] = {
      {"the full picture", 0, 0, 5, 3},
      {"the bottom row", 0, 0, 5, 1},
      {"inside", 1, 1, 3, 2},
      {"past the right and top edges", 3, 1, 4, 5},
      {"entirely outside", 9, 7, 2, 2},
      {"wider than 64 KB of rows", 0, 0, 2000, 40},
  };
  for (WORD bpp : {WORD(1), WORD(4), WORD(8), WORD(24)}) {
    const DWORD w = 5, h = 3;
    DWORD entries = bpp == 24 ? 0 : 1u << bpp;
    HGLOBAL src = Make({.width = LONG(w),
                        .height = LONG(h),
                        .bits = bpp,
                        .entries = entries,
                        .data = PatternBits(w, h, bpp)});
    Kept kept = Keep(src);
    const BYTE* sbits = kept.bytes.data() + 40 + 4 * entries;
    for (const Rect& c : rects) {
      std::string what = std::to_string(bpp) + " bits, " + c.what;
      HGLOBAL out = CropDIB(src, c.x, c.y, c.cx, c.cy);
      ASSERT_TRUE(out) << what;
      Result r = Read(out);
      ExpectNewHeader(r, c.cx, c.cy, bpp, entries);
      std::vector<BYTE> want(r.bits.size(), 0);
      for (DWORD j = 0; j < c.cy; j++)
        for (DWORD i = 0; i < c.cx; i++)
          if (c.x + i < w && c.y + j < h)
            Put(want.data(), c.cx, bpp, i, j,
                Get(sbits, w, bpp, c.x + i, c.y + j));
      EXPECT_EQ(r.bits, want) << what;
      ExpectKept(kept, what);
      GlobalFree(out);
    }
    GlobalFree(src);
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// A 24-bit source 5 pixels wide has rows of 16 bytes; crops 3 and 2 pixels
// wide have rows of 12 and 8 bytes, and their padding stays 0.
TEST_F(CropRLETest, TrueColourCropKeepsThePaddingOnBothSides) {
  HGLOBAL src = Make({.width = 5,
                      .height = 2,
                      .bits = 24,
                      .entries = 0,
                      .data = PatternBits(5, 2, 24)});
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(src));
  std::vector<BYTE> top(p + 40 + 16, p + 40 + 32);  // second row stored
  GlobalUnlock(src);
  for (WORD cx : {WORD(3), WORD(2)}) {
    HGLOBAL out = CropDIB(src, 1, 1, cx, 1);
    Result r = Read(out);
    ASSERT_EQ(r.bits.size(), cx == 3 ? 12u : 8u);
    std::vector<BYTE> want(top.begin() + 3, top.begin() + 3 + 3 * cx);
    want.resize(r.bits.size(), 0);
    EXPECT_EQ(r.bits, want) << cx;
    GlobalFree(out);
  }
  GlobalFree(src);
}

TEST_F(CropRLETest, ColourCountIsTheSourcesFullTable) {
  struct Case {
    WORD bits;
    DWORD clrUsed, entries, want;
  } const cases[] = {{8, 0, 256, 256}, {8, 20, 20, 20}, {4, 0, 16, 16},
                     {1, 0, 2, 2},     {24, 3, 3, 3},   {24, 0, 0, 0}};
  for (const Case& c : cases) {
    HGLOBAL src = Make({.width = 3,
                        .height = 2,
                        .bits = c.bits,
                        .clrUsed = c.clrUsed,
                        .entries = c.entries,
                        .data = PatternBits(3, 2, c.bits)});
    HGLOBAL out = CropDIB(src, 0, 0, 2, 2);
    ASSERT_TRUE(out) << c.bits << "/" << c.clrUsed;
    ExpectNewHeader(Read(out), 2, 2, c.bits, c.want);
    GlobalFree(out);
    GlobalFree(src);
  }
}

// The expansion: a plain DIB of the same size and table, its pixels as the
// platform decodes them (every code of the format is tested with the
// platform's decoder), the source kept. Streams of 8 x 2 pixels, rows
// bottom first; every pixel not set is 0.
TEST_F(CropRLETest, ExpansionGivesAPlainDIBAndKeepsTheSource) {
  struct Case {
    const char* what;
    WORD bits;
    std::vector<BYTE> data;
    std::vector<BYTE> want;
  } const cases[] = {
      {"delta (2, 1)",
       4,
       {2, 0x11, 0, 2, 2, 1, 2, 0x22, 0, 1},
       {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0}},
      {"8 bits: data cut in an absolute run",
       8,
       {1, 4, 0, 5, 1, 2},
       {4, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // The block ends with the data: a read past it is a sanitizer finding.
    HGLOBAL src = Make({.width = 8,
                        .height = 2,
                        .bits = c.bits,
                        .compression = DWORD(c.bits == 4 ? BI_RLE4 : BI_RLE8),
                        .entries = 1u << c.bits,
                        .data = c.data});
    Kept kept = Keep(src);
    HGLOBAL out = RLEtoDIB(src);
    ASSERT_TRUE(out) << c.what;
    Result r = Read(out);
    ExpectNewHeader(r, 8, 2, c.bits, 1u << c.bits);
    std::vector<BYTE> got;
    for (DWORD y = 0; y < 2; y++)
      for (DWORD x = 0; x < 8; x++)
        got.push_back(BYTE(Get(r.bits.data(), 8, c.bits, x, y)));
    EXPECT_EQ(got, c.want) << c.what;
    ExpectKept(kept, c.what);
    GlobalFree(out);
    GlobalFree(src);
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// Every refusal: its box, result 0, the source as it was, nothing left.
TEST_F(CropRLETest, EveryFailureShowsItsBoxAndKeepsTheSource) {
  using plat::kernel::testing::FailNextAllocations;
  const std::vector<BYTE> rle = {2, 1, 0, 1};
  struct Case {
    const char* what;
    Layout source;
    bool rle;  // RLEtoDIB, else CropDIB(0, 0, cx, 1)
    WORD cx;
    const char* text;
    bool failAllocation = false;
  } const cases[] = {
      {"core header",
       {.size = 12},
       false,
       2,
       "CropDIB: Keine Unterstützung für OS/2-Bitmaps!"},
      {"40 in the low half only",
       {.size = 0x10028},
       false,
       2,
       "CropDIB: Keine Unterstützung für OS/2-Bitmaps!"},
      {"longer header",
       {.size = 108},
       false,
       2,
       "CropDIB: Keine Unterstützung für OS/2-Bitmaps!"},
      {"run-length 8",
       {.compression = BI_RLE8, .data = rle},
       false,
       2,
       "CropDIB: Keine Unterstützung für RLE-Bitmaps!"},
      {"run-length 4",
       {.bits = 4, .compression = BI_RLE4, .entries = 16, .data = rle},
       false,
       2,
       "CropDIB: Keine Unterstützung für RLE-Bitmaps!"},
      {"no memory",
       {.data = PatternBits(4, 2, 8)},
       false,
       2,
       "CropDIB: Zu wenig Speicher für DIB vorhanden!",
       true},
      {"a rectangle wider than 32767",
       {.data = PatternBits(4, 2, 8)},
       false,
       40000,
       "CropDIB: Bitmap ist breiter oder höher als 32767 Pixel!"},
      {"a source wider than 32767",
       {.width = 40000, .height = 1, .data = PatternBits(40000, 1, 8)},
       false,
       2,
       "CropDIB: Bitmap ist breiter oder höher als 32767 Pixel!"},
      {"colour table past the block",
       {.entries = 100},
       false,
       2,
       "CropDIB: Fehlerhafte DIB!"},
      {"rows past the block",
       {.data = PatternBits(4, 1, 8)},
       false,
       2,
       "CropDIB: Fehlerhafte DIB!"},
      {"16 bits",
       {.bits = 16, .entries = 0, .data = std::vector<BYTE>(16, 1)},
       false,
       2,
       "CropDIB: Fehlerhafte DIB!"},
      {"top-down rows",
       {.height = -2, .data = PatternBits(4, 2, 8)},
       false,
       2,
       "CropDIB: Fehlerhafte DIB!"},
      {"two planes",
       {.planes = 2, .data = PatternBits(4, 2, 8)},
       false,
       2,
       "CropDIB: Fehlerhafte DIB!"},
      {"core header",
       {.size = 12, .compression = BI_RLE8},
       true,
       0,
       "RLEtoDIB: Keine Unterstützung für OS/2-Bitmaps!"},
      {"longer header",
       {.size = 124, .compression = BI_RLE8},
       true,
       0,
       "RLEtoDIB: Keine Unterstützung für OS/2-Bitmaps!"},
      {"uncompressed",
       {.data = PatternBits(4, 2, 8)},
       true,
       0,
       "RLEtoDIB: Es liegt keine RLE-Bitmap vor!"},
      {"run-length 8 at 4 bits",
       {.bits = 4, .compression = BI_RLE8, .entries = 16, .data = rle},
       true,
       0,
       "RLEtoDIB: Keine gültige RLE-Bitmap!"},
      {"run-length 4 at 8 bits",
       {.compression = BI_RLE4, .data = rle},
       true,
       0,
       "RLEtoDIB: Keine gültige RLE-Bitmap!"},
      {"run-length at 1 bit",
       {.bits = 1, .compression = BI_RLE4, .entries = 2, .data = rle},
       true,
       0,
       "RLEtoDIB: Keine gültige RLE-Bitmap!"},
      {"run-length at 24 bits",
       {.bits = 24, .compression = BI_RLE8, .entries = 0, .data = rle},
       true,
       0,
       "RLEtoDIB: Keine gültige RLE-Bitmap!"},
      {"another compression",
       {.compression = 3, .data = rle},
       true,
       0,
       "RLEtoDIB: Keine gültige RLE-Bitmap!"},
      {"colour table past the block",
       {.compression = BI_RLE8, .entries = 20},
       true,
       0,
       "RLEtoDIB: Fehlerhafte DIB!"},
      {"two planes",
       {.planes = 2, .compression = BI_RLE8, .data = rle},
       true,
       0,
       "RLEtoDIB: Fehlerhafte DIB!"},
      {"top-down rows",
       {.height = -2, .compression = BI_RLE8, .data = rle},
       true,
       0,
       "RLEtoDIB: Fehlerhafte DIB!"},
      {"no memory",
       {.compression = BI_RLE8, .data = rle},
       true,
       0,
       "RLEtoDIB: Zu wenig Speicher für DIB vorhanden!",
       true},
      {"a picture wider than 32767",
       {.width = 40000, .compression = BI_RLE8, .data = rle},
       true,
       0,
       "RLEtoDIB: Bitmap ist breiter oder höher als 32767 Pixel!"},
  };
  for (const Case& c : cases) {
    HGLOBAL src = Make(c.source);
    Kept kept = Keep(src);
    size_t before = Boxes().size();
    if (c.failAllocation) FailNextAllocations(1);
    HGLOBAL out = c.rle ? RLEtoDIB(src) : CropDIB(src, 0, 0, c.cx, 1);
    EXPECT_FALSE(out) << c.what;
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), before + 1) << c.what;
    EXPECT_EQ(boxes.back(), c.text) << c.what;
    ExpectKept(kept, c.what);
    GlobalFree(src);
    EXPECT_EQ(plat::CountLive().Total(), 0) << c.what;
  }
  EXPECT_FALSE(CropDIB(NULL, 0, 0, 1, 1));
  EXPECT_FALSE(RLEtoDIB(NULL));
  std::vector<std::string> boxes = Boxes();
  EXPECT_EQ(std::vector<std::string>(boxes.end() - 2, boxes.end()),
            (std::vector<std::string>{"CropDIB: Keine DIB vorhanden!",
                                      "RLEtoDIB: Keine DIB vorhanden!"}));
}

// 32767 x 32767 pixels of 24 bits are 3.2 GB, more than a block holds: a
// lack of memory, whatever the product would be in fewer bits.
TEST_F(CropRLETest, SizesBeyondABlockAreALackOfMemory) {
  HGLOBAL src = Make({.width = 2,
                      .height = 2,
                      .bits = 24,
                      .entries = 0,
                      .data = PatternBits(2, 2, 24)});
  EXPECT_FALSE(CropDIB(src, 0, 0, 32767, 32767));
  EXPECT_EQ(Boxes(), std::vector<std::string>(
                         1, "CropDIB: Zu wenig Speicher für DIB vorhanden!"));
  GlobalFree(src);
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// One limit for every bit count, the platform's 32767 pixels a side: a
// source, a rectangle or a run-length picture one pixel wider (or taller)
// is refused with the same text, whether the driver or a loop of the
// toolkit would have made it; at the limit each works.
TEST_F(CropRLETest, SidesBeyond32767AreRefusedAlikeForEveryBitCount) {
  for (WORD bits : {WORD(1), WORD(4), WORD(8), WORD(24)}) {
    DWORD entries = bits == 24 ? 0 : 1u << bits;
    for (LONG width : {32767L, 32768L}) {
      HGLOBAL src = Make({.width = width,
                          .height = 1,
                          .bits = bits,
                          .entries = entries,
                          .data = PatternBits(DWORD(width), 1, bits)});
      HGLOBAL out = CropDIB(src, WORD(width - 3), 0, 3, 1);
      EXPECT_EQ(out != NULL, width == 32767) << bits << " " << width;
      if (out) {
        const BYTE* p = static_cast<const BYTE*>(GlobalLock(out));
        const BYTE* s = static_cast<const BYTE*>(GlobalLock(src));
        for (DWORD x = 0; x < 3; x++)
          EXPECT_EQ(Get(p + 40 + 4 * entries, 3, bits, x, 0),
                    Get(s + 40 + 4 * entries, DWORD(width), bits,
                        DWORD(width) - 3 + x, 0))
              << bits << " " << x;
        GlobalUnlock(src);
        GlobalUnlock(out);
        GlobalFree(out);
      }
      GlobalFree(src);
    }
    // A tall rectangle of a small source, too.
    HGLOBAL src = Make({.width = 2,
                        .height = 1,
                        .bits = bits,
                        .entries = entries,
                        .data = PatternBits(2, 1, bits)});
    EXPECT_FALSE(CropDIB(src, 0, 0, 1, 32768)) << bits;
    GlobalFree(src);
  }
  EXPECT_EQ(Boxes(),
            std::vector<std::string>(
                8, "CropDIB: Bitmap ist breiter oder höher als 32767 Pixel!"));

  // Run-length pictures of 8 and of 4 bits: one end-of-bitmap code each.
  std::vector<BYTE> end = {0, 1};
  for (DWORD compression : {DWORD(BI_RLE8), DWORD(BI_RLE4)}) {
    WORD bits = compression == BI_RLE8 ? 8 : 4;
    for (LONG width : {32767L, 32768L}) {
      HGLOBAL src = Make({.width = width,
                          .height = 2,
                          .bits = bits,
                          .compression = compression,
                          .entries = 1u << bits,
                          .data = end});
      HGLOBAL out = RLEtoDIB(src);
      EXPECT_EQ(out != NULL, width == 32767) << bits << " " << width;
      if (out) GlobalFree(out);
      GlobalFree(src);
    }
  }
  std::vector<std::string> boxes = Boxes();
  EXPECT_EQ(std::vector<std::string>(boxes.begin() + 8, boxes.end()),
            std::vector<std::string>(
                2, "RLEtoDIB: Bitmap ist breiter oder höher als 32767 Pixel!"));
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// ---- the BMP suite's run-length files ----

// Read with ReadDIB, the expansion gives, pixel by pixel, the indices of
// the reference decoder; the files in b/ are expanded or refused with a
// box.
TEST_F(CropRLETest, BmpSuiteRunLengthFilesMatchAnIndependentDecoder) {
  std::filesystem::path root =
      std::filesystem::path(QUIB_SHARED_DIR) / "bmpsuite";
  if (!std::filesystem::is_directory(root))
    GTEST_SKIP() << "no BMP suite at " << root;
  std::vector<std::pair<std::filesystem::path, bool>> files = {
      {"g/pal4rle.bmp", true},    {"g/pal8rle.bmp", true},
      {"q/pal4rlecut.bmp", true}, {"q/pal4rletrns.bmp", true},
      {"q/pal8rlecut.bmp", true}, {"q/pal8rletrns.bmp", true}};
  for (const auto& e : std::filesystem::directory_iterator(root / "b"))
    files.push_back({e.path().lexically_relative(root), false});
  int compared = 0;
  for (const auto& [name, good] : files) {
    HGLOBAL src = ReadDIB((root / name).string().c_str());
    EXPECT_TRUE(src || !good) << name;
    if (!src) continue;
    BITMAPINFOHEADER bi;
    std::memcpy(&bi, GlobalLock(src), 40);
    GlobalUnlock(src);
    if (bi.biCompression != BI_RLE8 && bi.biCompression != BI_RLE4) {
      GlobalFree(src);
      continue;
    }
    Kept kept = Keep(src);
    size_t boxes = Boxes().size();
    HGLOBAL out = RLEtoDIB(src);
    ExpectKept(kept, name.string());
    if (!out) {
      EXPECT_FALSE(good) << name;
      EXPECT_EQ(Boxes().size(), boxes + 1) << name;
      GlobalFree(src);
      continue;
    }
    Result r = Read(out);
    bool four = bi.biCompression == BI_RLE4;
    size_t offBits = 40 + 4 * size_t{DIBColorCount(&bi)};
    size_t n = kept.bytes.size() - offBits;
    // The drawing call reads no more runs than biSizeImage gives.
    if (!four && bi.biSizeImage != 0 && bi.biSizeImage < n) n = bi.biSizeImage;
    std::vector<BYTE> want = quibtest::ReferenceDecode(
        kept.bytes.data() + offBits, n, bi.biWidth, bi.biHeight, four);
    std::vector<BYTE> got;
    for (DWORD y = 0; y < DWORD(bi.biHeight); y++)
      for (DWORD x = 0; x < DWORD(bi.biWidth); x++)
        got.push_back(
            BYTE(Get(r.bits.data(), DWORD(bi.biWidth), bi.biBitCount, x, y)));
    EXPECT_EQ(got, want) << name;
    compared++;
    GlobalFree(out);
    GlobalFree(src);
  }
  EXPECT_GE(compared, 6);
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

}  // namespace
