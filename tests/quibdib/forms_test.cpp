// quibdib on the BMP files people have: every form a later platform writes
// (1 to 32 bits, bit fields, top-down rows, OS/2, V4 and V5 headers, run-
// length bits, a 32-bit picture with alpha) made here by a small writer,
// and the BMP Suite's files when the Suite is there. The picture each file
// holds is worked out by this file's own reader; png and convert 24 must
// give exactly it, grey and reduce must succeed, and no file of the Suite
// may end in anything but 0 or 1, a 1 naming the file.
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/e2e.h"
#include "support/files.h"
#include "support/packed_dib.h"
#include "support/platform_test.h"

namespace {

namespace fs = std::filesystem;

using quibtest::Le16;
using quibtest::Le32;
using quibtest::PutLe16;
using quibtest::PutLe32;
using quibtest::ReadFile;
using quibtest::Stride;

// A picture as 0x00RRGGBB, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  bool operator==(const Picture&) const = default;
};

// ---- the reader: what a BMP file holds, worked out here ----

// A colour field of a bit-field pixel widened to 8 bits, rounding, as the
// later platform's documentation has it (fields past 8 bits give their
// top 8).
uint32_t Widen(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0, width = 0;
  while (!(mask >> shift & 1)) ++shift;
  while (shift + width < 32 && mask >> (shift + width) & 1) ++width;
  int kept = width > 8 ? 8 : width;
  uint32_t max = (1u << kept) - 1;
  uint32_t v = pixel >> (shift + width - kept) & max;
  return (v * 255 + max / 2) / max;
}

// Colour-table indices of run-length data, rows bottom-up; what the
// stream skips is index 0.
std::vector<uint8_t> DecodeRle(const std::string& s, size_t at, int w, int h,
                               int bits) {
  std::vector<uint8_t> out(size_t(w) * h, 0);
  int x = 0, y = 0;
  auto put = [&](int v) {
    if (x < w && y < h) out[size_t(y) * w + x] = uint8_t(v);
    ++x;
  };
  while (at + 2 <= s.size() && y < h) {
    int n = uint8_t(s[at]), v = uint8_t(s[at + 1]);
    at += 2;
    if (n > 0) {
      for (int i = 0; i < n; ++i)
        put(bits == 8 ? v : (i % 2 ? v & 15 : v >> 4));
    } else if (v == 0) {
      x = 0, ++y;
    } else if (v == 1) {
      break;
    } else if (v == 2) {
      x += uint8_t(s[at]), y += uint8_t(s[at + 1]);
      at += 2;
    } else {
      size_t bytes = bits == 8 ? size_t(v) : (size_t(v) + 1) / 2;
      for (int i = 0; i < v; ++i) {
        int b = uint8_t(at + size_t(bits == 8 ? i : i / 2) < s.size()
                            ? s[at + size_t(bits == 8 ? i : i / 2)]
                            : 0);
        put(bits == 8 ? b : (i % 2 ? b & 15 : b >> 4));
      }
      at += (bytes + 1) & ~size_t(1);
    }
  }
  return out;
}

std::optional<Picture> ReadBmp(const std::string& s) {
  if (s.size() < 26 || s[0] != 'B' || s[1] != 'M') return std::nullopt;
  uint32_t off = Le32(s, 10), hsize = Le32(s, 14);
  int w, h, bits;
  uint32_t comp = 0, used = 0;
  if (hsize == 12) {
    w = int16_t(Le16(s, 18)), h = int16_t(Le16(s, 20)), bits = int(Le16(s, 24));
  } else {
    w = int32_t(Le32(s, 18)), h = int32_t(Le32(s, 22)), bits = int(Le16(s, 28));
    comp = Le32(s, 30), used = Le32(s, 46);
  }
  bool top_down = h < 0;
  if (top_down) h = -h;
  if (w <= 0 || h <= 0 || w > 10000 || h > 10000) return std::nullopt;
  uint32_t masks[3] = {0, 0, 0};
  if (bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  size_t table = 14 + hsize;
  if (comp == 3) {  // in the header from 52 bytes on, else after it
    for (int c = 0; c < 3; ++c) masks[c] = Le32(s, 54 + 4 * size_t(c));
    if (hsize == 40) table += 12;
  }
  std::vector<uint32_t> colours;
  if (bits <= 8) {
    size_t n = used ? used : 1u << bits, entry = hsize == 12 ? 3 : 4;
    for (size_t i = 0; i < n; ++i)
      colours.push_back(Le32(s, table + entry * i) & 0xFFFFFF);
  }
  auto colour = [&](uint32_t index) {
    return index < colours.size() ? colours[index] : 0u;
  };
  Picture p{w, h, std::vector<uint32_t>(size_t(w) * h)};
  if (comp == 1 || comp == 2) {
    std::vector<uint8_t> idx = DecodeRle(s, off, w, h, bits);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        p.pixels[size_t(h - 1 - y) * w + x] = colour(idx[size_t(y) * w + x]);
    return p;
  }
  size_t stride = Stride(w, bits);
  for (int y = 0; y < h; ++y) {
    size_t row = off + stride * size_t(top_down ? y : h - 1 - y);
    for (int x = 0; x < w; ++x) {
      size_t bit = size_t(x) * bits;
      uint32_t v = 0, c;
      for (int i = 0; i < (bits + 7) / 8; ++i)
        v |= uint32_t(row + bit / 8 + i < s.size()
                          ? uint8_t(s[row + bit / 8 + i])
                          : 0)
             << (8 * i);
      switch (bits) {
        case 1:
        case 4:
          c = colour(v >> (8 - bits - bit % 8) & ((1u << bits) - 1));
          break;
        case 8:
          c = colour(v);
          break;
        case 24:
          c = v;
          break;
        default:
          c = Widen(v, masks[0]) << 16 | Widen(v, masks[1]) << 8 |
              Widen(v, masks[2]);
      }
      p.pixels[size_t(y) * w + x] = c;
    }
  }
  return p;
}

std::optional<Picture> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
    return std::nullopt;
  Picture p{int(image.width), int(image.height), {}};
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    p.pixels.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 |
                       rgb[i + 2]);
  return p;
}

// ---- the writer: one picture in every form ----

// The form of a file to write.
struct Form {
  const char* name;
  uint32_t header = 40;  // 12, 40, 108 or 124
  int bits = 24;
  uint32_t compression = 0;  // 0, 1 (RLE8), 2 (RLE4), 3 (bit fields)
  bool top_down = false;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  uint32_t entries = 0;              // colour-table entries (<= 8 bits)
};

const int kW = 13, kH = 7;  // odd: every row has padding

uint32_t Colour(int x, int y) {
  return uint32_t((x * 37 + y * 11) & 255) << 16 |
         uint32_t((x * 5 + y * 29) & 255) << 8 | uint32_t((x * y * 3) & 255);
}
uint32_t Entry(uint32_t i) { return (i * 0x2B5F31u + 0x102030u) & 0xFFFFFF; }

// A field of the mask holding the top bits of an 8-bit component.
uint32_t Narrow(uint32_t c, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0, width = 0;
  while (!(mask >> shift & 1)) ++shift;
  while (shift + width < 32 && mask >> (shift + width) & 1) ++width;
  uint32_t v = width >= 8 ? c << (width - 8) : c >> (8 - width);
  return v << shift & mask;
}

uint32_t Index(const Form& f, int x, int y) {
  return uint32_t(x * 3 + y) % f.entries;
}

// The colour the writer means pixel (x, y) of a form to have: its table's
// entry, or its colour kept to the fields' bits and widened back.
uint32_t Meant(const Form& f, int x, int y) {
  if (f.bits <= 8) return Entry(Index(f, x, y));
  uint32_t c = Colour(x, y), out = 0;
  int widths[3] = {8, 8, 8};
  if (f.bits == 16 && f.compression != 3) widths[0] = widths[1] = widths[2] = 5;
  for (int i = 0; f.compression == 3 && i < 3; ++i)
    widths[i] = __builtin_popcount(f.masks[i]);
  for (int i = 0; i < 3; ++i) {
    uint32_t v = c >> (16 - 8 * i) & 255;
    if (widths[i] < 8) {
      uint32_t max = (1u << widths[i]) - 1;
      v = ((v >> (8 - widths[i])) * 255 + max / 2) / max;
    }
    out |= v << (16 - 8 * i);
  }
  return out;
}

std::string Encode(const Form& f) {
  uint32_t masks[4] = {f.masks[0], f.masks[1], f.masks[2], f.masks[3]};
  if (f.compression != 3 && f.bits == 16)
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  if (f.compression != 3 && f.bits == 32)
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  auto index = [&](int x, int y) { return Index(f, x, y); };
  std::string bits;
  for (int r = 0; r < kH; ++r) {
    int y = f.top_down ? r : kH - 1 - r;  // the picture's row, top first
    if (f.compression == 1 || f.compression == 2) {
      for (int x = 0; x < kW; ++x) {  // every pixel a run of one
        bits += char(1);
        uint32_t i = index(x, y);
        bits += char(f.compression == 1 ? i : i << 4 | i);
      }
      bits += std::string("\0\0", 2);
      continue;
    }
    std::string row(Stride(kW, f.bits), '\0');
    for (int x = 0; x < kW; ++x) {
      uint32_t c = Colour(x, y), v;
      if (f.bits <= 8) {
        v = index(x, y);
        size_t bit = size_t(x) * f.bits;
        row[bit / 8] =
            char(uint8_t(row[bit / 8]) | v << (8 - f.bits - bit % 8));
        continue;
      }
      if (f.bits == 24) {
        v = c;
      } else {
        v = Narrow(c >> 16 & 255, masks[0]) | Narrow(c >> 8 & 255, masks[1]) |
            Narrow(c & 255, masks[2]) |
            Narrow(uint32_t(x * 20) & 255, masks[3]);  // alpha varies
      }
      for (int i = 0; i < f.bits / 8; ++i)
        row[size_t(x) * f.bits / 8 + i] = char(v >> (8 * i));
    }
    bits += row;
  }
  if (f.compression == 1 || f.compression == 2) bits += std::string("\0\1", 2);

  std::string head;
  bool fields_after = f.compression == 3 && f.header == 40;
  uint32_t entry = f.header == 12 ? 3 : 4;
  uint32_t off = 14 + f.header + (fields_after ? 12 : 0) + entry * f.entries;
  head += "BM";
  PutLe32(head, off + uint32_t(bits.size()));
  PutLe32(head, 0);
  PutLe32(head, off);
  PutLe32(head, f.header);
  if (f.header == 12) {
    PutLe16(head, kW), PutLe16(head, kH), PutLe16(head, 1),
        PutLe16(head, f.bits);
  } else {
    PutLe32(head, kW);
    PutLe32(head, f.top_down ? uint32_t(-kH) : kH);
    PutLe16(head, 1), PutLe16(head, f.bits);
    PutLe32(head, f.compression);
    PutLe32(head, uint32_t(bits.size()));
    PutLe32(head, 2835), PutLe32(head, 2835);
    PutLe32(head, f.entries), PutLe32(head, 0);
    if (f.header > 40 || fields_after)
      for (int c = 0; c < 3; ++c) PutLe32(head, masks[c]);
    if (f.header > 40) {
      PutLe32(head, masks[3]);
      PutLe32(head, 0x73524742);  // "sRGB"
      head.append(f.header - 60, '\0');
    }
  }
  for (uint32_t i = 0; i < f.entries; ++i) {
    uint32_t c = Entry(i);
    head += char(c), head += char(c >> 8), head += char(c >> 16);
    if (entry == 4) head += char(0);
  }
  return head + bits;
}

const Form kForms[] = {
    {"pal1", 40, 1, 0, false, {}, 2},
    {"pal4-12colours", 40, 4, 0, false, {}, 12},
    {"pal4-topdown", 40, 4, 0, true, {}, 16},
    {"pal8-20colours", 40, 8, 0, false, {}, 20},
    {"pal8-topdown", 40, 8, 0, true, {}, 256},
    {"pal8-v4", 108, 8, 0, false, {}, 256},
    {"pal8-v5", 124, 8, 0, false, {}, 100},
    {"pal8-os2", 12, 8, 0, false, {}, 256},
    {"pal8-rle", 40, 8, 1, false, {}, 30},
    {"pal4-rle", 40, 4, 2, false, {}, 16},
    {"rgb16-555", 40, 16},
    {"rgb16-565", 40, 16, 3, false, {0xF800, 0x07E0, 0x001F}},
    {"rgb16-444-v4-topdown", 108, 16, 3, true, {0x0F00, 0x00F0, 0x000F}},
    {"rgb24", 40, 24},
    {"rgb24-topdown", 40, 24, 0, true},
    {"rgb32", 40, 32},
    {"rgb32-101010", 40, 32, 3, false, {0x3FF00000, 0x000FFC00, 0x000003FF}},
    {"rgba32-v5",
     124,
     32,
     3,
     false,
     {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
    {"rgb32-v4-topdown", 108, 32, 3, true, {0xFF, 0xFF00, 0xFF0000}},
};

class FormsTest : public quibtest::TempDirTest {
 protected:
  quibtest::QuibResult Run(const std::vector<std::string>& args) const {
    quibtest::QuibRun run;
    run.exe = QUIBDIB_EXE;
    run.args = args;
    return quibtest::RunQuib(run);
  }

  // png and convert 24 give the picture the file holds, pixel for pixel;
  // grey and reduce make pictures of its size.
  void ExpectEveryCommandTakes(const std::string& file, const Picture& want) {
    quibtest::QuibResult r = Run({"png", file, Path("out.png")});
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.stderr_text, "");
    std::optional<Picture> png = ReadPng(Path("out.png"));
    ASSERT_TRUE(png);
    EXPECT_TRUE(*png == want) << "png";

    r = Run({"convert", file, Path("out24.bmp"), "24"});
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    std::string out24 = ReadFile(Path("out24.bmp"));
    EXPECT_EQ(Le16(out24, 28), 24u);
    EXPECT_TRUE(ReadBmp(out24) == want) << "convert 24";

    for (const char* command : {"grey", "reduce"}) {
      r = Run({command, file, Path("out8.bmp")});
      ASSERT_EQ(r.exit_code, 0) << command << ": " << r.stderr_text;
      std::optional<Picture> p = ReadBmp(ReadFile(Path("out8.bmp")));
      ASSERT_TRUE(p) << command;
      EXPECT_EQ(p->width, want.width) << command;
      EXPECT_EQ(p->height, want.height) << command;
    }
  }
};

// The writer's picture is what the reader reads, and what quibdib makes.
TEST_F(FormsTest, EveryFormGivesThePictureItHolds) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.name);
    std::string bytes = Encode(f);
    std::string file = Path(std::string(f.name) + ".bmp");
    std::ofstream(file, std::ios::binary) << bytes;
    std::optional<Picture> want = ReadBmp(bytes);
    ASSERT_TRUE(want);
    // The reader's own check: the colours the writer meant, through the
    // fields' precision and the table.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_EQ(want->pixels[size_t(y) * kW + x], Meant(f, x, y))
            << x << "," << y;
    ExpectEveryCommandTakes(file, *want);
  }
}

// The file's own bit count and colours survive the platform's loading: a
// top-down 4-bit picture of 16 colours of its own is converted to 4 bits
// and comes back with its table and its pixels.
TEST_F(FormsTest, LoadedPicturesKeepTheirOwnColours) {
  for (const Form& f : {kForms[2], kForms[4], kForms[6]}) {
    SCOPED_TRACE(f.name);
    std::string bytes = Encode(f);
    std::string file = Path("own.bmp");
    std::ofstream(file, std::ios::binary) << bytes;
    quibtest::QuibResult r = Run({"copy", file, Path("copy.bmp")});
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    std::string copy = ReadFile(Path("copy.bmp"));
    EXPECT_EQ(Le32(copy, 14), 40u);                // a 40-byte header
    EXPECT_EQ(int32_t(Le32(copy, 22)), kH);        // bottom-up
    EXPECT_EQ(Le16(copy, 28), uint32_t(f.bits));   // its own bit count
    EXPECT_TRUE(ReadBmp(copy) == ReadBmp(bytes));  // and its colours
  }
}

// info of a form the toolkit does not read: the file's own header, and
// the colours and block of the picture that the commands take.
TEST_F(FormsTest, InfoOfALaterFormShowsItsOwnHeader) {
  std::string file = Path("v5.bmp");
  std::ofstream(file, std::ios::binary) << Encode(kForms[17]);
  quibtest::QuibResult r = Run({"info", file});
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_EQ(r.stdout_text,
            "biSize=124\nbiWidth=13\nbiHeight=7\nbiPlanes=1\nbiBitCount=32\n"
            "biCompression=3\nbiSizeImage=364\nbiXPelsPerMeter=2835\n"
            "biYPelsPerMeter=2835\nbiClrUsed=0\nbiClrImportant=0\ncolors=0\n"
            "blocksize=320\n");
}

// The Suite's good files, when the Suite is there: the same checks; its
// questionable and bad files end with 0 or 1, and a 1 names the file.
TEST_F(FormsTest, BmpSuite) {
  const char* shared = std::getenv("QUIB_SHARED_DIR");
  std::string suite =
      std::string(shared ? shared : QUIB_SHARED_DIR) + "/bmpsuite";
  if (!fs::exists(suite + "/g")) GTEST_SKIP() << "no BMP Suite at " << suite;
  int good = 0;
  for (const auto& e : fs::directory_iterator(suite + "/g")) {
    std::string file = e.path().string();
    SCOPED_TRACE(file);
    std::optional<Picture> want = ReadBmp(ReadFile(file));
    ASSERT_TRUE(want);
    ExpectEveryCommandTakes(file, *want);
    ++good;
  }
  EXPECT_GE(good, 27);
  for (const char* folder : {"q", "b", "x"}) {
    if (!fs::exists(suite + "/" + folder)) continue;
    for (const auto& e : fs::directory_iterator(suite + "/" + folder)) {
      std::string file = e.path().string();
      SCOPED_TRACE(file);
      for (const char* command : {"png", "grey"}) {
        quibtest::QuibResult r = Run({command, file, Path("out.x")});
        EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.exit_code;
        if (r.exit_code != 1) continue;
        std::string last = r.stderr_text.substr(
            r.stderr_text.rfind('\n', r.stderr_text.size() - 2) + 1);
        EXPECT_EQ(last.rfind("quibdib: " + file + ": ", 0), 0u) << last;
        EXPECT_FALSE(fs::exists(Path("out.x")));
      }
      fs::remove(Path("out.x"));
    }
  }
}

}  // namespace
