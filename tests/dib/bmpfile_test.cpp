// BMP files: the test for the format, the reading of headers, colour tables
// and bits (both header forms, the size corrections, short and lying
// files), the writing of a packed DIB, and the warning boxes of every
// failure, in the order they are shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bytes.h"
#include "dib/dib.h"
#include "files.h"
#include "kernel/testing.h"
#include "packed_dib.h"
#include "warning_boxes.h"

namespace {

namespace kt = plat::kernel::testing;

// A BMP file to build. The table holds `entries` colours (triples after a
// 12-byte header), the bits `bitsBytes` bytes of a pattern; `offBits` and
// `sizeImage` are written as given.
struct Bmp {
  DWORD headerSize = 40;
  LONG width = 5;
  LONG height = 3;
  WORD bits = 8;
  DWORD compression = BI_RGB;
  DWORD sizeImage = 0;
  DWORD clrUsed = 0;
  DWORD entries = 256;
  DWORD offBits = 0;
  DWORD gap = 0;  // bytes between the table and the bits
  DWORD bitsBytes = 24;
  char type[2] = {'B', 'M'};
};

RGBQUAD Entry(DWORD i) {
  return RGBQUAD{BYTE(i), BYTE(i * 3 + 1), BYTE(255 - i), 0};
}

BYTE Pixel(DWORD i) { return BYTE(i * 5 + 3); }

// Byte i of a 40-byte header's colour table as Build writes it.
BYTE TableByte(DWORD i) {
  RGBQUAD q = Entry(i / 4);
  q.rgbReserved = 0xAA;
  return reinterpret_cast<const BYTE*>(&q)[i % 4];
}

using quibtest::PutLe16;
using quibtest::PutLe32;

// The offset at which Build puts the bits.
DWORD BitsAt(const Bmp& b) {
  return 14 + b.headerSize + (b.headerSize == 12 ? 3 : 4) * b.entries + b.gap;
}

std::vector<BYTE> Build(const Bmp& b) {
  std::vector<BYTE> v;
  v.push_back(BYTE(b.type[0]));
  v.push_back(BYTE(b.type[1]));
  PutLe32(v, 0x12345678);  // bfSize: not looked at
  PutLe32(v, 0);           // bfReserved1, bfReserved2
  PutLe32(v, b.offBits);
  PutLe32(v, b.headerSize);
  if (b.headerSize == 12) {
    PutLe16(v, DWORD(b.width) & 0xFFFF);
    PutLe16(v, DWORD(b.height) & 0xFFFF);
    PutLe16(v, 1);
    PutLe16(v, b.bits);
  } else {
    PutLe32(v, DWORD(b.width));
    PutLe32(v, DWORD(b.height));
    PutLe16(v, 1);
    PutLe16(v, b.bits);
    PutLe32(v, b.compression);
    PutLe32(v, b.sizeImage);
    PutLe32(v, 1000);  // resolution, kept as read
    PutLe32(v, 2000);
    PutLe32(v, b.clrUsed);
    PutLe32(v, 7);  // biClrImportant, kept as read
    v.resize(14 + b.headerSize, 0xEE);
  }
  for (DWORD i = 0; i < b.entries; i++) {
    RGBQUAD q = Entry(i);
    v.push_back(q.rgbBlue);
    v.push_back(q.rgbGreen);
    v.push_back(q.rgbRed);
    if (b.headerSize != 12) v.push_back(0xAA);  // reserved: read as it is
  }
  v.resize(v.size() + b.gap, 0xCC);
  for (DWORD i = 0; i < b.bitsBytes; i++) v.push_back(Pixel(i));
  return v;
}

// The bytes of a packed DIB.
using quibtest::Bytes;

BITMAPINFOHEADER Header(HGLOBAL h) {
  BITMAPINFOHEADER bi;
  std::memcpy(&bi, Bytes(h).data(), 40);
  return bi;
}

// A packed DIB of the given header fields: table entries as Entry, bits as
// Pixel, `extra` zero bytes beyond the bits.
HGLOBAL MakeDIB(LONG width, LONG height, WORD bits, DWORD clrUsed,
                DWORD entries, DWORD extra = 0) {
  DWORD stride = quibtest::Stride(width, bits);
  DWORD cbBits = stride * DWORD(height);
  BITMAPINFOHEADER bi{40,     width, height, 1,       bits, BI_RGB,
                      cbBits, 2953,  2953,   clrUsed, 0};
  std::vector<RGBQUAD> table;
  for (DWORD i = 0; i < entries; i++) table.push_back(Entry(i));
  std::vector<BYTE> pixels;
  for (DWORD i = 0; i < cbBits; i++) pixels.push_back(Pixel(i));
  return quibtest::PackDib(bi, table, pixels,
                           40 + 4 * entries + cbBits + extra);
}

int Locks(HGLOBAL h) { return GlobalFlags(h) & 0xFF; }

class BmpFileTest : public quibtest::WarningBoxTest {
 protected:
  std::string Path(const std::string& name) { return WinDir() + "/" + name; }

  std::string Write(const std::string& name, const std::vector<BYTE>& bytes) {
    std::string path = Path(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               std::streamsize(bytes.size()));
    return path;
  }
  std::string Write(const std::string& name, const Bmp& b) {
    return Write(name, Build(b));
  }

  // The boxes shown by `call`, which must answer `ok`; every file that it
  // opened is closed again.
  std::vector<std::string> BoxesOf(const std::function<bool()>& call,
                                   const std::string& what) {
    size_t before = Boxes().size();
    EXPECT_TRUE(call()) << what;
    EXPECT_EQ(plat::CountLive().files, 0) << what;
    std::vector<std::string> all = Boxes();
    return {all.begin() + long(before), all.end()};
  }
};

using Texts = std::vector<std::string>;

// Every row of the failure table: the texts in the order the steps show
// them, and the failure value.
TEST_F(BmpFileTest, EachFailureShowsItsTextsInOrder) {
  const std::string missing = Path("fehlt.bmp");
  const std::string shortHeader = Write("kurz.bmp", std::vector<BYTE>(10, 'B'));
  Bmp notBM;
  notBM.type[0] = 'M';
  notBM.type[1] = 'Z';
  const std::string notBmp = Write("mz.bmp", notBM);
  // "BM" and 36 bytes: a complete OS/2 bitmap of 1 x 1 at 1 bit, and still
  // shorter than 54 bytes
  Bmp os2{.headerSize = 12,
          .width = 1,
          .height = 1,
          .bits = 1,
          .entries = 2,
          .bitsBytes = 4};
  const std::string shortInfo = Write("os2klein.bmp", os2);
  ASSERT_LT(Build(os2).size(), 54u);
  const std::string v64 = Write("v64.bmp", Bmp{.headerSize = 64});
  const std::string good = Write("gut.bmp", Bmp{});
  const std::string dir = WinDir();

  HGLOBAL dib = MakeDIB(4, 2, 8, 0, 256);
  const std::string rdInfo =
      "ReadDIBInfo: Fehler beim Lesen des DIB-Informationsblocks!";
  const std::string rdFail = "ReadDIB: Fehler beim Lesen der BMP-Datei!";
  struct Row {
    std::string what;
    std::function<bool()> call;
    Texts texts;
  } const rows[] = {
      {"IsBMPFile NULL",
       [] { return IsBMPFile(NULL) == 0; },
       {"IsBMPFile: Keine Dateiname vorhanden!"}},
      {"IsBMPFile missing",
       [&] { return IsBMPFile(missing.c_str()) == 0; },
       {"IsBMPFile: Fehler beim Öffnen der Datei!"}},
      {"IsBMPFile directory",
       [&] { return IsBMPFile(dir.c_str()) == 0; },
       {"IsBMPFile: Fehler beim Öffnen der Datei!"}},
      {"IsBMPFile short header",
       [&] { return IsBMPFile(shortHeader.c_str()) == 0; },
       {"IsBMPFile: Fehler beim Lesen des BMP-Dateikopfs!"}},
      {"IsBMPFile not BM", [&] { return IsBMPFile(notBmp.c_str()) == 0; }, {}},
      {"IsBMPFile short info",
       [&] { return IsBMPFile(shortInfo.c_str()) == 0; },
       {rdInfo}},
      {"IsBMPFile 64-byte header",
       [&] { return IsBMPFile(v64.c_str()) == 0; },
       {}},
      {"IsBMPFile good", [&] { return IsBMPFile(good.c_str()) == TRUE; }, {}},

      {"ReadDIBInfo HFILE_ERROR",
       [] { return ReadDIBInfo(HFILE_ERROR) == NULL; },
       {"ReadDIBInfo: Keine Gültige Dateihandle vorhanden!"}},
      {"ReadDIBInfo handle of no file",
       [] { return ReadDIBInfo(999) == NULL; },
       {"ReadDIBInfo: Fehler beim Lesen des BMP-Dateikopfs!"}},

      {"ReadDIB NULL",
       [] { return ReadDIB(NULL) == NULL; },
       {"ReadDIB: Keine Dateiname vorhanden!"}},
      {"ReadDIB missing",
       [&] { return ReadDIB(missing.c_str()) == NULL; },
       {"ReadDIB: Fehler beim Öffnen der Datei!"}},
      {"ReadDIB short header",
       [&] { return ReadDIB(shortHeader.c_str()) == NULL; },
       {"ReadDIBInfo: Fehler beim Lesen des BMP-Dateikopfs!", rdFail}},
      {"ReadDIB not BM",
       [&] { return ReadDIB(notBmp.c_str()) == NULL; },
       {"ReadDIBInfo: Keine gültige BMP-Datei!", rdFail}},
      {"ReadDIB short info",
       [&] { return ReadDIB(shortInfo.c_str()) == NULL; },
       {rdInfo, rdFail}},
      {"ReadDIB 64-byte header",
       [&] { return ReadDIB(v64.c_str()) == NULL; },
       {"ReadDIBInfo: Unbekanntes DIB-Format!", rdFail}},
      {"ReadDIB info block out of memory",
       [&] {
         kt::FailNextAllocations(1);
         return ReadDIB(good.c_str()) == NULL;
       },
       {"ReadDIBInfo: Zu wenig Speicher für DIB vorhanden!", rdFail}},
      {"ReadDIB resize out of memory",
       [&] {
         kt::FailAllocationsAbove(40 + 1024);  // the info block, no more
         HGLOBAL h = ReadDIB(good.c_str());
         kt::ResetAllocationFailures();
         return h == NULL;
       },
       {"ReadDIB: Zu wenig Speicher für DIB vorhanden!"}},

      {"WriteDIB NULL, NULL",
       [] { return WriteDIB(NULL, NULL) == 0; },
       {"WriteDIB: Keine DIB vorhanden!"}},
      {"WriteDIB NULL name",
       [&] { return WriteDIB(NULL, dib) == 0; },
       {"WriteDIB: Keine Dateiname vorhanden!"}},
      {"WriteDIB handle of no block",
       [&] { return WriteDIB(good.c_str(), HGLOBAL(0x7777)) == 0; },
       {"WriteDIB: Keine DIB vorhanden!"}},
      {"WriteDIB cannot create",
       [&] { return WriteDIB((dir + "/fehlt/x.bmp").c_str(), dib) == 0; },
       {"WriteDIB: Fehler beim Erzeugen der Datei!"}},
      {"WriteDIB onto a directory",
       [&] { return WriteDIB(dir.c_str(), dib) == 0; },
       {"WriteDIB: Fehler beim Erzeugen der Datei!"}},
      {"WriteDIB disk full",
       [&] { return WriteDIB("/dev/full", dib) == 0; },
       {"WriteDIB: Fehler beim Schreiben in die Datei!"}},
  };
  for (const Row& r : rows)
    EXPECT_EQ(BoxesOf(r.call, r.what), r.texts) << r.what;
  EXPECT_EQ(Locks(dib), 0);
  // The refused handle did not cut the file it named.
  EXPECT_EQ(quibtest::ReadBytes(good), Build(Bmp{}));
  GlobalFree(dib);
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// ReadDIBInfo on the caller's file: a block of exactly 40 + 4 x n bytes,
// the file left open at the first byte of the bits.
TEST_F(BmpFileTest, ReadDIBInfoLeavesTheFileAtTheBits) {
  struct Case {
    const char* what;
    Bmp bmp;
    DWORD entries;  // in the block
  } const cases[] = {
      {"bits after the table", Bmp{}, 256},
      {"bits at bfOffBits", Bmp{.offBits = 14 + 40 + 1024 + 9, .gap = 9}, 256},
      {"OS/2 bits after the triples", Bmp{.headerSize = 12}, 256},
      {"OS/2 bits at bfOffBits",
       Bmp{.headerSize = 12, .offBits = 14 + 12 + 768 + 3, .gap = 3}, 256},
      {"24 bits, no table", Bmp{.bits = 24, .entries = 0, .bitsBytes = 48}, 0},
      {"20 colours", Bmp{.clrUsed = 20, .entries = 20}, 20},
  };
  for (const Case& c : cases) {
    std::string path = Write("info.bmp", c.bmp);
    OFSTRUCT of;
    HFILE f = OpenFile(path.c_str(), &of, OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    HGLOBAL h = ReadDIBInfo(f);
    ASSERT_TRUE(h) << c.what;
    EXPECT_EQ(GlobalSize(h), 40 + 4 * c.entries) << c.what;
    EXPECT_EQ(Locks(h), 0) << c.what;
    EXPECT_EQ(plat::CountLive().files, 1) << "the caller's file stays open";
    EXPECT_EQ(_llseek(f, 0, 1), LONG(BitsAt(c.bmp))) << c.what;
    _lclose(f);
    GlobalFree(h);
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// OS/2 files: the core header widened to the 40-byte form, triples widened
// to quads with reserved bytes 0, the bits from bfOffBits or right after
// the table.
TEST_F(BmpFileTest, OS2FilesBecomeTheFortyByteForm) {
  struct Case {
    const char* what;
    Bmp bmp;
  } const cases[] = {
      {"8 bits", Bmp{.headerSize = 12, .width = 5, .height = 3}},
      {"8 bits, top-down", Bmp{.headerSize = 12, .width = 5, .height = -3}},
      {"24 bits, bfOffBits 0",
       Bmp{.headerSize = 12, .bits = 24, .entries = 0, .bitsBytes = 48}},
      {"24 bits, bfOffBits set", Bmp{.headerSize = 12,
                                     .bits = 24,
                                     .entries = 0,
                                     .offBits = 14 + 12 + 6,
                                     .gap = 6,
                                     .bitsBytes = 48}},
  };
  for (const Case& c : cases) {
    HGLOBAL h = ReadDIB(Write("os2.bmp", c.bmp).c_str());
    ASSERT_TRUE(h) << c.what;
    BITMAPINFOHEADER bi = Header(h);
    DWORD n = c.bmp.bits == 8 ? 256 : 0;
    DWORD size = c.bmp.bits == 8 ? 8 * 3 : 16 * 3;  // 3 rows of whole words
    EXPECT_EQ(bi.biSize, 40u) << c.what;
    EXPECT_EQ(bi.biWidth, c.bmp.width) << c.what;
    EXPECT_EQ(bi.biHeight, c.bmp.height) << c.what;
    EXPECT_EQ(bi.biPlanes, 1);
    EXPECT_EQ(bi.biBitCount, c.bmp.bits);
    EXPECT_EQ(bi.biCompression, DWORD(BI_RGB));
    EXPECT_EQ(bi.biSizeImage, size) << c.what;
    EXPECT_EQ(bi.biXPelsPerMeter, 2953);
    EXPECT_EQ(bi.biYPelsPerMeter, 2953);
    EXPECT_EQ(bi.biClrUsed, n) << c.what;
    EXPECT_EQ(bi.biClrImportant, 0u);
    std::vector<BYTE> got = Bytes(h);
    ASSERT_EQ(got.size(), 40 + 4 * n + size) << c.what;
    for (DWORD i = 0; i < n; i++) {
      RGBQUAD q = Entry(i);
      ASSERT_EQ(std::memcmp(&got[40 + 4 * i], &q, 4), 0) << c.what << " " << i;
    }
    for (DWORD i = 0; i < size; i++)
      ASSERT_EQ(got[40 + 4 * n + i], i < c.bmp.bitsBytes ? Pixel(i) : 0)
          << c.what << " " << i;
    GlobalFree(h);
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// biSizeImage and biClrUsed as the file gives them and as they are read.
TEST_F(BmpFileTest, SizeImageAndClrUsedCorrections) {
  // 5 x 3 at 8 bits: 8 bytes a row, 24 in all
  struct Case {
    const char* what;
    Bmp bmp;
    DWORD sizeImage, clrUsed;
  } const cases[] = {
      {"BI_RGB, 0", Bmp{.sizeImage = 0}, 24, 256},
      {"BI_RGB, wrong", Bmp{.sizeImage = 7}, 24, 256},
      {"BI_RGB, too large", Bmp{.sizeImage = 5000}, 24, 256},
      {"BI_RGB, top-down", Bmp{.height = -3, .sizeImage = 99}, 24, 256},
      {"BI_RLE8 keeps its size",
       Bmp{.compression = BI_RLE8, .sizeImage = 10, .bitsBytes = 10}, 10, 256},
      {"BI_RLE8 without a size",
       Bmp{.compression = BI_RLE8, .sizeImage = 0, .bitsBytes = 10}, 24, 256},
      {"BI_RLE4 keeps its size",
       Bmp{.bits = 4,
           .compression = BI_RLE4,
           .sizeImage = 6,
           .entries = 16,
           .bitsBytes = 6},
       6, 16},
      {"20 colours", Bmp{.clrUsed = 20, .entries = 20}, 24, 20},
      {"1 bit", Bmp{.bits = 1, .entries = 2, .bitsBytes = 12}, 12, 2},
  };
  for (const Case& c : cases) {
    HGLOBAL h = ReadDIB(Write("size.bmp", c.bmp).c_str());
    ASSERT_TRUE(h) << c.what;
    BITMAPINFOHEADER bi = Header(h);
    EXPECT_EQ(bi.biSizeImage, c.sizeImage) << c.what;
    EXPECT_EQ(bi.biClrUsed, c.clrUsed) << c.what;
    EXPECT_EQ(bi.biXPelsPerMeter, 1000) << "kept as read";
    EXPECT_EQ(bi.biClrImportant, 7u) << "kept as read";
    std::vector<BYTE> got = Bytes(h);
    DWORD off = 40 + 4 * c.clrUsed;
    ASSERT_EQ(got.size(), off + c.sizeImage) << c.what;
    EXPECT_EQ(got[40 + 3], TableByte(3)) << "reserved bytes read as they are";
    // what the file holds fills the beginning; the rest is 0
    for (DWORD i = 0; i < c.sizeImage; i++)
      ASSERT_EQ(got[off + i], i < c.bmp.bitsBytes ? Pixel(i) : 0)
          << c.what << " " << i;
    GlobalFree(h);
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// Files that end early or point past their end read without a box; what
// is missing is 0.
TEST_F(BmpFileTest, ShortFilesLeaveTheMissingBytesZero) {
  struct Case {
    const char* what;
    Bmp bmp;
    DWORD tableBytesInFile;  // of the 1024
    DWORD bitsInFile;        // of the 24
  } const cases[] = {
      {"ends inside the bits", Bmp{.bitsBytes = 11}, 1024, 11},
      {"ends inside the table", Bmp{.entries = 100, .bitsBytes = 0}, 400, 0},
      {"bfOffBits past the end", Bmp{.offBits = 100000}, 1024, 0},
      {"bfOffBits beyond 2 GB", Bmp{.offBits = 0x80000000u}, 1024, 0},
  };
  for (const Case& c : cases) {
    HGLOBAL h = ReadDIB(Write("kurz.bmp", c.bmp).c_str());
    ASSERT_TRUE(h) << c.what;
    std::vector<BYTE> got = Bytes(h);
    ASSERT_EQ(got.size(), 40u + 1024 + 24) << c.what;
    for (DWORD i = 0; i < 1024; i++)
      ASSERT_EQ(got[40 + i], i < c.tableBytesInFile ? TableByte(i) : 0)
          << c.what << " " << i;
    for (DWORD i = 0; i < 24; i++)
      ASSERT_EQ(got[1064 + i], i < c.bitsInFile ? Pixel(i) : 0)
          << c.what << " " << i;
    GlobalFree(h);
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// Sizes a file may claim that do not fit 16 (or 32) bits: the blocks are
// as large as the table and the bits really are, or the read is refused as
// a lack of memory; no block comes out shorter than what is read into it.
TEST_F(BmpFileTest, ClaimedSizesNeverWrap) {
  // biClrUsed of 16374 and more: 40 + 4 x n passes 64 KB. The file holds
  // 300 entries, then the bits, which bfOffBits points at.
  for (DWORD n : {DWORD(16374), DWORD(40000), DWORD(65535)}) {
    Bmp b{.clrUsed = n, .entries = 300, .offBits = 14 + 40 + 1200};
    HGLOBAL h = ReadDIB(Write("viele.bmp", b).c_str());
    ASSERT_TRUE(h) << n;
    std::vector<BYTE> got = Bytes(h);
    ASSERT_EQ(got.size(), 40 + 4 * n + 24) << n;
    EXPECT_EQ(got[40 + 4 * 299 + 2], Entry(299).rgbRed) << n;
    // the table reads on as far as the file goes, the bits included
    EXPECT_EQ(got[40 + 4 * 300], Pixel(0)) << n;
    EXPECT_EQ(got[40 + 4 * 300 + 24], 0) << n;
    for (DWORD i = 0; i < 24; i++)
      ASSERT_EQ(got[40 + 4 * n + i], Pixel(i)) << n << " " << i;
    GlobalFree(h);
  }
  EXPECT_TRUE(Boxes().empty());

  // Images no block can hold: refused when the block is resized.
  struct Case {
    const char* what;
    Bmp bmp;
  } const huge[] = {
      {"RLE8 of almost 4 GB",
       Bmp{.compression = BI_RLE8, .sizeImage = 0xFFFFFFF0u}},
      {"RLE8 of 4 GB", Bmp{.compression = BI_RLE8, .sizeImage = 0xFFFFFFFFu}},
      {"rows beyond 32 bits", Bmp{.width = 0x7FFFFFFF,
                                  .height = 0x7FFFFFFF,
                                  .bits = 24,
                                  .entries = 0}},
      {"width times bits beyond 32 bits",
       Bmp{.width = 0x30000001, .height = 1, .bits = 24, .entries = 0}},
      {"top-down beyond 32 bits",
       Bmp{.width = 0x100000, .height = -0x10000, .bits = 24, .entries = 0}},
      {"RLE8 without a size, 2 GB uncompressed",
       Bmp{.width = 0x10000, .height = 0x8000, .compression = BI_RLE8}},
  };
  for (const Case& c : huge) {
    EXPECT_FALSE(ReadDIB(Write("riesig.bmp", c.bmp).c_str())) << c.what;
    EXPECT_EQ(Boxes().back(), "ReadDIB: Zu wenig Speicher für DIB vorhanden!")
        << c.what;
  }
  EXPECT_EQ(Boxes().size(), std::size(huge));
  EXPECT_EQ(plat::CountLive().Total(), 0);

  // ReadDIBInfo alone marks an image too large for 32 bits with a size no
  // block can hold.
  OFSTRUCT of;
  HFILE f = OpenFile(Write("riesig.bmp", huge[2].bmp).c_str(), &of, OF_READ);
  HGLOBAL h = ReadDIBInfo(f);
  ASSERT_TRUE(h);
  EXPECT_EQ(Header(h).biSizeImage, 0xFFFFFFFFu);
  GlobalFree(h);
  _lclose(f);
}

// A negative width describes no picture, whatever the rest says: a row
// that rounds to no bytes (-3 pixels of 1 bit), an RLE size given by the
// file, the OS/2 form's 16-bit width; each is refused as -1000 is.
TEST_F(BmpFileTest, EveryNegativeWidthIsRefusedAlike) {
  const Bmp cases[] = {
      {.width = -1},
      {.width = -3, .bits = 1, .entries = 2},
      {.width = -3, .bits = 1, .sizeImage = 24, .entries = 2},
      {.width = -1000},
      {.width = -5, .compression = BI_RLE8, .sizeImage = 24},
      {.headerSize = 12, .width = -3},
      {.width = LONG(0x80000000)},
  };
  for (const Bmp& b : cases) {
    size_t before = Boxes().size();
    EXPECT_FALSE(ReadDIB(Write("links.bmp", b).c_str())) << b.width;
    std::vector<std::string> boxes = Boxes();
    EXPECT_EQ(std::vector<std::string>(boxes.begin() + before, boxes.end()),
              (std::vector<std::string>{"ReadDIBInfo: Negative Bildbreite!",
                                        "ReadDIB: Fehler beim Lesen der "
                                        "BMP-Datei!"}))
        << b.width;
  }
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// The writer: the file header, then the whole block as it is.
TEST_F(BmpFileTest, WriteDIBWritesTheFileHeaderAndTheWholeBlock) {
  struct Case {
    const char* what;
    HGLOBAL dib;
    DWORD offBits;
  } const cases[] = {
      {"the saver's picture, 465 x 600", MakeDIB(465, 600, 8, 0, 256), 1078},
      {"24 bits", MakeDIB(7, 5, 24, 0, 0), 54},
      {"20 colours", MakeDIB(7, 5, 8, 20, 20), 134},
      {"bytes beyond the bits", MakeDIB(7, 5, 4, 0, 16, 33), 118},
      {"20000 colours", MakeDIB(2, 2, 8, 20000, 20000), 80054},
  };
  for (const Case& c : cases) {
    std::string path = Path("out.bmp");
    Write("out.bmp", std::vector<BYTE>(300000, 1));  // longer: cut
    std::vector<BYTE> before = Bytes(c.dib);
    GlobalLock(c.dib);  // held by the caller, as it may be
    ASSERT_EQ(WriteDIB(path.c_str(), c.dib), TRUE) << c.what;
    EXPECT_EQ(Locks(c.dib), 1) << c.what;
    GlobalUnlock(c.dib);
    std::vector<BYTE> file = quibtest::ReadBytes(path);
    DWORD size = GlobalSize(c.dib);
    ASSERT_EQ(file.size(), 14 + size) << c.what;
    BITMAPFILEHEADER bf;
    std::memcpy(&bf, file.data(), 14);
    EXPECT_EQ(WORD(bf.bfType), 0x4D42);
    EXPECT_EQ(DWORD(bf.bfSize), 14 + size) << c.what;
    EXPECT_EQ(WORD(bf.bfReserved1), 0);
    EXPECT_EQ(WORD(bf.bfReserved2), 0);
    EXPECT_EQ(DWORD(bf.bfOffBits), c.offBits) << c.what;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), file.begin() + 14))
        << c.what;
    EXPECT_EQ(Bytes(c.dib), before) << "the block is unchanged";
    GlobalFree(c.dib);
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// Blocks not in the 40-byte form are written without a test of biSize: a
// 12-byte core header, and a block shorter than any header. Each is read
// as a 40-byte header as far as the block holds one, the missing fields 0:
// biBitCount 0 there, so one colour and bfOffBits 58.
TEST_F(BmpFileTest, WriteDIBDoesNotTestTheHeaderForm) {
  HGLOBAL core = GlobalAlloc(GHND, 12 + 6 + 8);
  BYTE* p = static_cast<BYTE*>(GlobalLock(core));
  BITMAPCOREHEADER bc{12, 2, 2, 1, 1};
  std::memcpy(p, &bc, 12);
  GlobalUnlock(core);
  HGLOBAL tiny = GlobalAlloc(GHND, 3);
  for (HGLOBAL h : {core, tiny}) {
    std::string path = Path("form.bmp");
    ASSERT_EQ(WriteDIB(path.c_str(), h), TRUE);
    std::vector<BYTE> file = quibtest::ReadBytes(path);
    ASSERT_EQ(file.size(), 14 + GlobalSize(h));
    BITMAPFILEHEADER bf;
    std::memcpy(&bf, file.data(), 14);
    EXPECT_EQ(DWORD(bf.bfOffBits), 58u);
    EXPECT_EQ(std::memcmp(file.data() + 14, Bytes(h).data(), GlobalSize(h)), 0);
    GlobalFree(h);
  }
  EXPECT_TRUE(Boxes().empty());
}

// Writing and reading back: the same table and bits; a biClrUsed of 0
// comes back as the full count, the bytes beyond the bits stay behind.
TEST_F(BmpFileTest, RoundTripGivesTheSameTableAndBits) {
  struct Case {
    const char* what;
    HGLOBAL dib;
    DWORD n;
  } const cases[] = {
      {"8 bits", MakeDIB(465, 600, 8, 0, 256), 256},
      {"24 bits", MakeDIB(33, 17, 24, 0, 0), 0},
      {"4 bits, bytes beyond", MakeDIB(9, 4, 4, 0, 16, 50), 16},
      {"1 bit, 2 colours", MakeDIB(70, 3, 1, 2, 2), 2},
      {"8 bits, 20 colours", MakeDIB(6, 6, 8, 20, 20), 20},
  };
  for (const Case& c : cases) {
    std::string path = Path("rund.bmp");
    ASSERT_EQ(WriteDIB(path.c_str(), c.dib), TRUE);
    HGLOBAL back = ReadDIB(path.c_str());
    ASSERT_TRUE(back) << c.what;
    std::vector<BYTE> a = Bytes(c.dib), b = Bytes(back);
    BITMAPINFOHEADER ha = Header(c.dib), hb = Header(back);
    EXPECT_EQ(hb.biClrUsed, c.n) << c.what;
    ha.biClrUsed = c.n;
    EXPECT_EQ(std::memcmp(&ha, &hb, 40), 0) << c.what;
    ASSERT_EQ(b.size(), 40 + 4 * c.n + ha.biSizeImage) << c.what;
    EXPECT_TRUE(std::equal(b.begin() + 40, b.end(), a.begin() + 40)) << c.what;
    GlobalFree(back);
    GlobalFree(c.dib);
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// A picture of several MB moves through one _hread and one _hwrite; the
// headers and the table go through _lread and _lwrite; every open is
// matched by a close.
TEST_F(BmpFileTest, BitsMoveInOneCall) {
  HGLOBAL dib = MakeDIB(1920, 1080, 24, 0, 0);
  std::string path = Path("gross.bmp");
  kt::FileCallCounts c0 = kt::FileCalls();
  ASSERT_EQ(WriteDIB(path.c_str(), dib), TRUE);
  kt::FileCallCounts c1 = kt::FileCalls();
  EXPECT_EQ(c1.open - c0.open, 1);
  EXPECT_EQ(c1.lwrite - c0.lwrite, 1);
  EXPECT_EQ(c1.hwrite - c0.hwrite, 1);
  EXPECT_EQ(c1.lclose - c0.lclose, 1);

  HGLOBAL back = ReadDIB(path.c_str());
  ASSERT_TRUE(back);
  kt::FileCallCounts c2 = kt::FileCalls();
  EXPECT_EQ(c2.open - c1.open, 1);
  EXPECT_EQ(c2.hread - c1.hread, 1);
  EXPECT_EQ(c2.lread - c1.lread, 2);  // file header, info header
  EXPECT_EQ(c2.lclose - c1.lclose, 1);
  EXPECT_EQ(Bytes(back), Bytes(dib));
  GlobalFree(back);
  GlobalFree(dib);
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// The BMP Suite: every good file in the toolkit's formats reads without a
// box and comes back the same from a write; every file of every folder
// gives a DIB or the documented failure, and never reads or writes out of
// bounds (run under AddressSanitizer).
class BmpSuiteTest : public BmpFileTest {
 protected:
  int Answers() const override { return 1000; }
};

TEST_F(BmpSuiteTest, ReadsEveryFileOrRefusesIt) {
  const std::string suite = QUIB_SHARED_DIR "/bmpsuite";
  if (!std::filesystem::is_directory(suite))
    GTEST_SKIP() << "no BMP Suite at " << suite;
  const std::vector<std::string> known = {
      "ReadDIBInfo: Fehler beim Lesen des BMP-Dateikopfs!",
      "ReadDIBInfo: Keine gültige BMP-Datei!",
      "ReadDIBInfo: Fehler beim Lesen des DIB-Informationsblocks!",
      "ReadDIBInfo: Unbekanntes DIB-Format!",
      "ReadDIBInfo: Negative Bildbreite!",
      "ReadDIBInfo: Zu wenig Speicher für DIB vorhanden!",
      "ReadDIB: Zu wenig Speicher für DIB vorhanden!",
      "IsBMPFile: Fehler beim Lesen des BMP-Dateikopfs!",
      "ReadDIB: Fehler beim Lesen der BMP-Datei!",
  };
  int goodRead = 0;
  for (const char* folder : {"g", "q", "b", "x"}) {
    std::vector<std::string> files;
    for (const auto& e :
         std::filesystem::directory_iterator(suite + "/" + folder))
      files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    for (const std::string& path : files) {
      std::vector<BYTE> raw = quibtest::ReadBytes(path);
      DWORD headerSize = 0;
      WORD bits = 0;
      if (raw.size() >= 30) {
        std::memcpy(&headerSize, &raw[14], 4);
        std::memcpy(&bits, &raw[headerSize == 12 ? 24 : 28], 2);
      }
      bool ours = (headerSize == 40 || headerSize == 12) &&
                  (bits == 1 || bits == 4 || bits == 8 || bits == 24);
      size_t before = Boxes().size();
      BOOL isBmp = IsBMPFile(path.c_str());
      HGLOBAL h = ReadDIB(path.c_str());
      std::vector<std::string> boxes = Boxes();
      boxes.erase(boxes.begin(), boxes.begin() + long(before));
      for (const std::string& text : boxes)
        EXPECT_NE(std::find(known.begin(), known.end(), text), known.end())
            << path << ": " << text;
      EXPECT_EQ(plat::CountLive().files, 0) << path;
      if (h) {
        EXPECT_TRUE(isBmp) << path;
      } else {
        ASSERT_FALSE(boxes.empty()) << path;
      }
      if (std::string(folder) == "g" && ours) {
        goodRead++;
        EXPECT_TRUE(isBmp) << path;
        EXPECT_TRUE(boxes.empty()) << path << ": " << boxes.front();
        ASSERT_TRUE(h) << path;
        // written and read back: the same table and bits
        std::string copy = Path("kopie.bmp");
        ASSERT_EQ(WriteDIB(copy.c_str(), h), TRUE) << path;
        HGLOBAL back = ReadDIB(copy.c_str());
        ASSERT_TRUE(back) << path;
        EXPECT_EQ(Bytes(back), Bytes(h)) << path;
        GlobalFree(back);
      }
      if (h) GlobalFree(h);
    }
  }
  EXPECT_GE(goodRead, 10);
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

}  // namespace
