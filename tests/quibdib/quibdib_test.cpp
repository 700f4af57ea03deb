// quibdib run as a user runs it: each command on pictures made here, its
// output compared byte for byte with the same toolkit calls made in this
// process; its warnings, exit codes and the files it leaves (or does not).
#include <png.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "dib/dib.h"
#include "support/bytes.h"
#include "support/e2e.h"
#include "support/files.h"
#include "support/platform_test.h"

namespace {

namespace fs = std::filesystem;

using quibtest::PutLe16;
using quibtest::PutLe32;
using quibtest::ReadFile;

struct Rgb {
  uint8_t r, g, b;
  bool operator<(const Rgb& o) const {
    return std::tie(r, g, b) < std::tie(o.r, o.g, o.b);
  }
  bool operator==(const Rgb& o) const = default;
};

// A BMP file with a 40-byte header: its table, then the bits as given.
std::string BmpFile(int32_t width, int32_t height, uint16_t bits,
                    uint32_t compression, const std::vector<Rgb>& table,
                    const std::string& pixel_bits) {
  std::string s = "BM";
  uint32_t off = 14 + 40 + 4 * uint32_t(table.size());
  PutLe32(s, off + uint32_t(pixel_bits.size()));
  PutLe32(s, 0);
  PutLe32(s, off);
  PutLe32(s, 40);
  PutLe32(s, uint32_t(width));
  PutLe32(s, uint32_t(height));
  PutLe16(s, 1);
  PutLe16(s, bits);
  PutLe32(s, compression);
  PutLe32(s, uint32_t(pixel_bits.size()));
  PutLe32(s, 2835);
  PutLe32(s, 2835);
  PutLe32(s, uint32_t(table.size()));
  PutLe32(s, 0);
  for (const Rgb& c : table) {
    s += char(c.b);
    s += char(c.g);
    s += char(c.r);
    s += char(0);
  }
  return s + pixel_bits;
}

std::string Bmp24(int w, int h, const std::function<Rgb(int, int)>& colour) {
  std::string bits;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgb c = colour(x, y);
      bits += char(c.b);
      bits += char(c.g);
      bits += char(c.r);
    }
    bits.append((4 - (w * 3) % 4) % 4, '\0');
  }
  return BmpFile(w, h, 24, BI_RGB, {}, bits);
}

std::vector<Rgb> GreyRamp(int n) {
  std::vector<Rgb> table;
  for (int i = 0; i < n; ++i) {
    uint8_t v = uint8_t(i * 255 / (n - 1));
    table.push_back({v, uint8_t(255 - v), uint8_t(i * 7)});
  }
  return table;
}

std::string Bmp8(int w, int h, const std::function<uint8_t(int, int)>& index) {
  std::string bits;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) bits += char(index(x, y));
    bits.append((4 - w % 4) % 4, '\0');
  }
  return BmpFile(w, h, 8, BI_RGB, GreyRamp(256), bits);
}

// An 8-bit run-length picture: every row a run, an absolute run of three
// and another run, each row closed by an end of line.
std::string BmpRle8(int w, int h) {
  std::string bits;
  for (int y = 0; y < h; ++y) {
    bits += char(w / 2);
    bits += char(y * 3);
    bits += char(0);  // an absolute run of three
    bits += char(3);
    bits += char(10);
    bits += char(20);
    bits += char(30);
    bits += char(0);  // absolute runs keep 16-bit alignment
    bits += char(w - w / 2 - 3);
    bits += char(200);
    bits += char(0);
    bits += char(0);  // end of line
  }
  bits += char(0);
  bits += char(1);
  return BmpFile(w, h, 8, BI_RLE8, GreyRamp(256), bits);
}

// A photo-like picture: a sky whose blue deepens upwards, ground in browns
// and greens that vary over the picture, a sun with a soft edge, and a
// little noise everywhere, so the colours follow a few curves through the
// cube as a photograph's do.
Rgb PhotoLike(int x, int y) {
  uint32_t hash = uint32_t(x) * 2654435761u ^ uint32_t(y) * 2246822519u;
  int noise = int((hash >> 28) & 7) - 3;
  auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  int dx = x - 1400, dy = y - 800;
  int sun = dx * dx + dy * dy;
  if (sun < 120 * 120) {
    int edge = sun * 60 / (120 * 120);
    return {clamp(255 + noise), clamp(230 - edge + noise), clamp(140 - edge)};
  }
  if (y > 420 + (x % 500) / 10) {  // sky, bottom-up rows: high y is the top
    int l = 120 + (y - 420) * 120 / 660;
    int haze = (x % 640) / 16;  // the sky pales towards the sun
    return {clamp(l * 5 / 10 + haze + noise), clamp(l * 7 / 10 + haze + noise),
            clamp(l + 20 + noise)};
  }
  int l = 40 + y * 140 / 420 + ((x / 37 + y / 23) % 5) * 6;
  int t = (x * 3 + y) % 900;  // from brown (0) to green (899)
  return {clamp(l * (800 - t / 3) / 1000 + noise), clamp(l * 7 / 10 + noise),
          clamp(l * (400 - t / 9) / 1000 + noise)};
}

// A BMP file's header fields, table and bits, as written.
struct BmpParts {
  int32_t width = 0, height = 0;
  uint16_t bits = 0;
  uint32_t compression = 0, clr_used = 0;
  std::vector<Rgb> table;
  std::string pixel_bits;
};

BmpParts ParseBmp(const std::string& s) {
  BmpParts p;
  if (s.size() < 54 || s[0] != 'B' || s[1] != 'M') return p;
  auto u32 = [&](size_t at) { return quibtest::Le32(s, at); };
  uint32_t off = u32(10);
  p.width = int32_t(u32(18));
  p.height = int32_t(u32(22));
  p.bits = uint16_t(uint8_t(s[28]) | uint8_t(s[29]) << 8);
  p.compression = u32(30);
  p.clr_used = u32(46);
  for (size_t at = 54; at + 4 <= off && at + 4 <= s.size(); at += 4)
    p.table.push_back({uint8_t(s[at + 2]), uint8_t(s[at + 1]), uint8_t(s[at])});
  if (off <= s.size()) p.pixel_bits = s.substr(off);
  return p;
}

class QuibdibTest : public quibtest::TempDirTest {
 protected:
  std::string Make(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }

  quibtest::QuibResult Run(const std::vector<std::string>& args,
                           const std::string& script = "") const {
    quibtest::QuibRun run;
    run.exe = QUIBDIB_EXE;
    run.args = args;
    run.script = script;
    return quibtest::RunQuib(run);
  }

  // The files of the directory, so a test sees that no output and no
  // temporary file was left behind.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      names.insert(e.path().filename().string());
    return names;
  }
};

// Each command against the same toolkit calls made here, written with
// WriteDIB: the two files are the same, byte for byte.
TEST_F(QuibdibTest, EachCommandWritesWhatTheToolkitGives) {
  std::string pic24 =
      Make("pic24.bmp", Bmp24(37, 23, [](int x, int y) {
             return Rgb{uint8_t(x * 7), uint8_t(y * 11), uint8_t(x * y)};
           }));
  std::string pic8 = Make("pic8.bmp", Bmp8(41, 19, [](int x, int y) {
                            return uint8_t((x * 5 + y * 13) & 0xFF);
                          }));
  std::string rle8 = Make("rle8.bmp", BmpRle8(40, 12));

  struct Case {
    std::vector<std::string> args;  // after the command's IN and OUT
    std::string command, in;
    std::function<HGLOBAL(HGLOBAL)> op;
  };
  auto convert = [](WORD bits, WORD compression) {
    return [bits, compression](HGLOBAL dib) -> HGLOBAL {
      HPALETTE pal =
          DIBBitCount(dib) == 24 ? HPALETTE() : CreateDIBPalette(dib);
      HBITMAP bmp = DIBtoDDB(dib, pal);
      HGLOBAL out = bmp ? DDBtoDIB(bmp, pal, bits, compression) : HGLOBAL();
      if (bmp) DeleteObject(bmp);
      if (pal) DeleteObject(pal);
      return out;
    };
  };
  const std::vector<Case> cases = {
      {{}, "copy", pic8, [](HGLOBAL d) { return CopyDIB(d); }},
      {{}, "copy", pic24, [](HGLOBAL d) { return CopyDIB(d); }},
      {{}, "expand", rle8, [](HGLOBAL d) { return RLEtoDIB(d); }},
      {{"3", "2", "10", "7"},
       "crop",
       pic8,
       [](HGLOBAL d) { return CropDIB(d, 3, 2, 10, 7); }},
      {{"5", "0", "30", "23"},
       "crop",
       pic24,
       [](HGLOBAL d) { return CropDIB(d, 5, 0, 30, 23); }},
      {{}, "grey", pic8, [](HGLOBAL d) { return GrayDIB(d); }},
      {{}, "grey", pic24, [](HGLOBAL d) { return GrayDIB(d); }},
      {{"8", "rle8"}, "convert", pic8, convert(8, BI_RLE8)},
      {{"4"}, "convert", pic8, convert(4, BI_RGB)},
      {{"24", "rgb"}, "convert", pic8, convert(24, BI_RGB)},
      {{"1"}, "convert", pic24, convert(1, BI_RGB)},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.in);
    std::string out = Path("out" + std::to_string(n) + ".bmp");
    std::string want = Path("want" + std::to_string(n++) + ".bmp");
    std::vector<std::string> args = {c.command, c.in, out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    quibtest::QuibResult r = Run(args);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.stderr_text, "");

    HGLOBAL source = ReadDIB(c.in.c_str());
    ASSERT_TRUE(source);
    HGLOBAL result = c.op(source);
    ASSERT_TRUE(result);
    ASSERT_TRUE(WriteDIB(want.c_str(), result));
    GlobalFree(result);
    GlobalFree(source);
    EXPECT_EQ(ReadFile(out), ReadFile(want));
  }
}

TEST_F(QuibdibTest, InfoPrintsTheHeaderTheColoursAndTheBlock) {
  std::string pic8 = Make("pic8.bmp", Bmp8(41, 19, [](int, int) { return 3; }));
  quibtest::QuibResult r = Run({"info", pic8});
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  HGLOBAL dib = ReadDIB(pic8.c_str());
  ASSERT_TRUE(dib);
  std::string want =
      "biSize=40\nbiWidth=41\nbiHeight=19\nbiPlanes=1\nbiBitCount=8\n"
      "biCompression=0\nbiSizeImage=836\nbiXPelsPerMeter=2835\n"
      "biYPelsPerMeter=2835\nbiClrUsed=256\nbiClrImportant=0\ncolors=256\n"
      "blocksize=" +
      std::to_string(GlobalSize(dib)) + "\n";
  GlobalFree(dib);
  EXPECT_EQ(r.stdout_text, want);
}

// Ten colours whose components are multiples of 8 each fill a cell of their
// own: the median cut gives each back exactly, and every pixel keeps its own.
TEST_F(QuibdibTest, ReduceGivesBackTenCellColoursExactly) {
  const std::vector<Rgb> colours = {
      {0, 0, 0},     {248, 248, 248}, {8, 16, 24},   {64, 128, 192},
      {200, 40, 8},  {16, 240, 96},   {120, 120, 0}, {0, 80, 248},
      {248, 0, 128}, {56, 56, 56}};
  auto colour_at = [&](int x, int y) { return colours[(x / 3 + y) % 10]; };
  std::string in = Make("ten.bmp", Bmp24(30, 20, colour_at));
  std::string out = Path("ten8.bmp");
  quibtest::QuibResult r = Run({"reduce", in, out});
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  BmpParts p = ParseBmp(ReadFile(out));
  ASSERT_EQ(p.bits, 8);
  EXPECT_EQ(p.clr_used, 10u);
  EXPECT_EQ(std::set<Rgb>(p.table.begin(), p.table.end()),
            std::set<Rgb>(colours.begin(), colours.end()));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      uint8_t index = uint8_t(p.pixel_bits[size_t(y) * 32 + x]);
      ASSERT_LT(index, p.table.size());
      ASSERT_EQ(p.table[index], colour_at(x, y)) << x << "," << y;
    }
}

// The mean squared error a channel between the 24-bit source and the 8-bit
// result, over the means of blocks of block x block pixels (1: per pixel).
double MeanSquaredError(const std::string& in24, const std::string& out8, int w,
                        int h, int block) {
  BmpParts a = ParseBmp(in24), b = ParseBmp(out8);
  size_t stride24 = (size_t(w) * 3 + 3) / 4 * 4;
  size_t stride8 = (size_t(w) + 3) / 4 * 4;
  double sum = 0;
  int blocks = 0;
  for (int by = 0; by + block <= h; by += block)
    for (int bx = 0; bx + block <= w; bx += block, ++blocks) {
      double d[3] = {0, 0, 0};
      for (int y = by; y < by + block; ++y)
        for (int x = bx; x < bx + block; ++x) {
          const char* p = &a.pixel_bits[y * stride24 + x * 3];
          const Rgb& q = b.table.at(uint8_t(b.pixel_bits[y * stride8 + x]));
          d[0] += uint8_t(p[0]) - q.b;
          d[1] += uint8_t(p[1]) - q.g;
          d[2] += uint8_t(p[2]) - q.r;
        }
      for (double v : d) sum += (v / (block * block)) * (v / (block * block));
    }
  return sum / (3.0 * blocks);
}

// Median cut gives at most 256 colours that stay close to the picture; the
// error diffusion keeps the local means closer still.
TEST_F(QuibdibTest, ReduceOfAPhotoLikePictureStaysClose) {
  std::string bytes = Bmp24(1920, 1080, PhotoLike);
  std::string in = Make("photo.bmp", bytes);
  std::string plain = Path("photo8.bmp"), dithered = Path("photo8d.bmp");
  ASSERT_EQ(Run({"reduce", in, plain}).exit_code, 0);
  ASSERT_EQ(Run({"reduce", in, dithered, "256", "--dither"}).exit_code, 0);
  BmpParts p = ParseBmp(ReadFile(plain));
  EXPECT_LE(p.clr_used, 256u);
  EXPECT_GT(p.clr_used, 128u);
  EXPECT_EQ(ParseBmp(ReadFile(dithered)).table, p.table);
  double mse = MeanSquaredError(bytes, ReadFile(plain), 1920, 1080, 1);
  double plain8 = MeanSquaredError(bytes, ReadFile(plain), 1920, 1080, 8);
  double dithered8 = MeanSquaredError(bytes, ReadFile(dithered), 1920, 1080, 8);
  std::printf(
      "reduce: %u colours, mean squared error %.2f a channel; over "
      "8 x 8 means %.2f, dithered %.2f\n",
      p.clr_used, mse, plain8, dithered8);
  EXPECT_LT(mse, 30.0);
  EXPECT_LT(dithered8, plain8 / 2);
}

// The progress dialog counts to 100 and the reduction ends with it.
TEST_F(QuibdibTest, ReduceShowsItsProgressDialog) {
  std::string in = Make("p.bmp", Bmp24(64, 64, PhotoLike));
  quibtest::QuibResult r = Run({"reduce", in, Path("p8.bmp"), "16"});
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  bool dialog = false;
  for (const std::string& line : r.Events("window-create"))
    if (quibtest::QuibResult::Field(line, "caption") == "quibdib")
      dialog = true;
  EXPECT_TRUE(dialog);
  // Not a terminal: no progress bar on standard error.
  EXPECT_EQ(r.stderr_text, "");
}

TEST_F(QuibdibTest, PngHoldsThePicturesPixels) {
  auto colour = [](int x, int y) {
    return Rgb{uint8_t(x * 9), uint8_t(y * 5), uint8_t(255 - x)};
  };
  std::string in = Make("pic.bmp", Bmp24(27, 14, colour));
  std::string out = Path("pic.png");
  quibtest::QuibResult r = Run({"png", in, out});
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, out.c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(
      png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  ASSERT_EQ(image.width, 27u);
  ASSERT_EQ(image.height, 14u);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 27; ++x) {
      const uint8_t* p = &pixels[(size_t(y) * 27 + x) * 3];
      Rgb want = colour(x, 13 - y);  // the file's rows run bottom up
      ASSERT_EQ((Rgb{p[0], p[1], p[2]}), want) << x << "," << y;
    }
}

TEST_F(QuibdibTest, ShowHeadlessDrawsOnceAndLeavesASnapshot) {
  std::string in = Make("pic.bmp", Bmp24(40, 30, [](int, int) {
                          return Rgb{200, 100, 50};
                        }));
  quibtest::QuibResult r = Run({"show", in});
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_NE(r.stdout_text.find("snapshot=show.png"), std::string::npos);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::string snap = r.dir + "/show.png";
  ASSERT_TRUE(png_image_begin_read_from_file(&image, snap.c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(
      png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  const uint8_t* centre =
      &pixels[(size_t(image.height / 2) * image.width + image.width / 2) * 3];
  EXPECT_EQ((Rgb{centre[0], centre[1], centre[2]}), (Rgb{200, 100, 50}));
  EXPECT_TRUE(r.Has("live objects=0")) << "everything freed";
}

// The last line of standard error.
std::string LastLine(const std::string& text) {
  size_t end =
      !text.empty() && text.back() == '\n' ? text.size() - 1 : text.size();
  size_t begin = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
  begin = begin == std::string::npos ? 0 : begin + 1;
  return text.substr(begin, end - begin);
}

// Every failure ends with one line of quibdib's own: the file and the
// cause for the work (exit 1, the toolkit's warnings before it), what was
// not understood for a usage error (exit 2). No file is left behind.
TEST_F(QuibdibTest, FailuresEndWithALineNamingTheFileAndTheCause) {
  std::string text = Make("text.png", "this is no picture at all\n");
  std::string pic = Make("pic.bmp", Bmp24(4, 4, [](int, int) {
                           return Rgb{1, 2, 3};
                         }));
  fs::create_directory(Path("folder"));
  std::string out = Path("o.bmp");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string last;          // the last line of standard error
    std::string warning = "";  // a line standard error holds before it
  };
  const std::vector<Case> cases = {
      {{"copy", Path("photo.bmp"), out},
       1,
       "quibdib: " + Path("photo.bmp") + ": No such file or directory"},
      {{"info", Path("photo.bmp")},
       1,
       "quibdib: " + Path("photo.bmp") + ": No such file or directory"},
      {{"png", text, out}, 1, "quibdib: " + text + ": not a BMP file"},
      {{"grey", Path("folder"), out},
       1,
       "quibdib: " + Path("folder") + ": Is a directory"},
      {{"expand", pic, out},
       1,
       "quibdib: " + pic + ": RLEtoDIB refused it (see the warning above)",
       "Warnung: RLEtoDIB: Es liegt keine RLE-Bitmap vor!\n"},
      {{"copy", pic, Path("folder/none/o.bmp")},
       1,
       "quibdib: " + Path("folder/none/o.bmp") + ": No such file or directory"},
      {{"convert", pic, out, "16"},
       2,
       "quibdib: convert writes 1, 4, 8 or 24 bits, not 16"},
      {{"convert", pic, out, "2"},
       2,
       "quibdib: convert writes 1, 4, 8 or 24 bits, not 2"},
      {{"convert", pic, out, "8", "rle9"},
       2,
       "quibdib: convert compresses with rgb, rle8 or rle4, not rle9"},
      {{"reduce", pic, out, "--dithered"},
       2,
       "quibdib: reduce: unknown flag --dithered"},
      {{"copy", pic, out, "--force"}, 2, "quibdib: copy: unknown flag --force"},
      {{"reduce", pic, out, "300"},
       2,
       "quibdib: reduce: COLORS is a number from 1 to 256, not 300"},
      {{}, 2, "quibdib: no command given"},
      {{"frobnicate"}, 2, "quibdib: unknown command frobnicate"},
      {{"copy", pic}, 2, "quibdib: copy takes IN OUT"},
  };
  std::set<std::string> before = Files();
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += " " + a;
    SCOPED_TRACE("quibdib" + line);
    quibtest::QuibResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.stderr_text;
    EXPECT_EQ(LastLine(r.stderr_text), c.last) << r.stderr_text;
    if (!c.warning.empty()) {
      EXPECT_NE(r.stderr_text.find(c.warning), std::string::npos)
          << r.stderr_text;
    }
    if (c.exit_code == 2) {
      EXPECT_NE(r.stderr_text.find("usage: quibdib"), std::string::npos);
    }
    EXPECT_EQ(r.Events("messagebox").size(), r.Events("messagebox-end").size());
    EXPECT_EQ(Files(), before);
  }
}

// show needs a display, as the saver does; and a file it cannot read ends
// it before any window opens, with no box.
TEST_F(QuibdibTest, ShowWithoutADisplayOrAPictureOpensNothing) {
  std::string pic = Make("pic.bmp", Bmp24(4, 4, [](int, int) {
                           return Rgb{1, 2, 3};
                         }));
  quibtest::QuibRun run;
  run.exe = QUIBDIB_EXE;
  run.args = {"show", pic};
  run.env = {{"QUIB_BACKEND", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  quibtest::QuibResult r = quibtest::RunQuib(run);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.stderr_text,
            "quib: no display: set DISPLAY, or QUIB_BACKEND=headless for "
            "a scripted run\n");
  EXPECT_TRUE(r.Events("window-create").empty());

  for (const std::string& file :
       {Path("missing.bmp"), Make("text.bmp", "no picture")}) {
    r = Run({"show", file});
    EXPECT_EQ(r.exit_code, 1) << file;
    EXPECT_EQ(LastLine(r.stderr_text).rfind("quibdib: " + file + ": ", 0), 0u)
        << r.stderr_text;
    EXPECT_TRUE(r.Events("window-create").empty()) << file;
    EXPECT_TRUE(r.Events("messagebox").empty()) << file;
  }
}

// crop takes the part of the rectangle inside the picture; a rectangle
// with no pixel inside is a usage error.
TEST_F(QuibdibTest, CropClipsTheRectangleToThePicture) {
  for (bool deep : {false, true}) {
    SCOPED_TRACE(deep ? "24 bits" : "8 bits");
    std::string in =
        deep
            ? Make("pic.bmp", Bmp24(20, 10,
                                    [](int x, int y) {
                                      return Rgb{uint8_t(x * 9), uint8_t(y), 7};
                                    }))
            : Make("pic.bmp", Bmp8(20, 10, [](int x, int y) {
                     return uint8_t(x * 3 + y);
                   }));
    HGLOBAL source = ReadDIB(in.c_str());
    ASSERT_TRUE(source);
    struct Case {
      std::vector<std::string> rect;
      WORD x, y, cx, cy;  // the part inside
    } const cases[] = {
        {{"15", "6", "10", "10"}, 15, 6, 5, 4},
        {{"0", "0", "65535", "65535"}, 0, 0, 20, 10},
        {{"19", "9", "1", "1"}, 19, 9, 1, 1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.rect[0] + "," + c.rect[1]);
      quibtest::QuibResult r = Run({"crop", in, Path("o.bmp"), c.rect[0],
                                    c.rect[1], c.rect[2], c.rect[3]});
      ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
      HGLOBAL want = CropDIB(source, c.x, c.y, c.cx, c.cy);
      ASSERT_TRUE(WriteDIB(Path("want.bmp").c_str(), want));
      GlobalFree(want);
      EXPECT_EQ(ReadFile(Path("o.bmp")), ReadFile(Path("want.bmp")));
      fs::remove(Path("o.bmp"));
    }
    GlobalFree(source);
    for (const std::vector<std::string>& rect :
         std::vector<std::vector<std::string>>{{"20", "0", "5", "5"},
                                               {"0", "10", "5", "5"},
                                               {"3", "3", "0", "5"},
                                               {"100", "100", "5", "5"}}) {
      quibtest::QuibResult r =
          Run({"crop", in, Path("o.bmp"), rect[0], rect[1], rect[2], rect[3]});
      EXPECT_EQ(r.exit_code, 2) << rect[0] << "," << rect[1];
      EXPECT_NE(LastLine(r.stderr_text).find("has no pixel inside"),
                std::string::npos)
          << r.stderr_text;
      EXPECT_FALSE(fs::exists(Path("o.bmp")));
    }
  }
}

// An output replaces a file with that file's mode; an output named by a
// symbolic link goes to its target, and the link stays.
TEST_F(QuibdibTest, OutputsKeepModesAndFollowLinks) {
  std::string pic = Make("pic.bmp", Bmp24(4, 4, [](int, int) {
                           return Rgb{1, 2, 3};
                         }));
  fs::create_directory(Path("real"));
  for (const std::string command : {"copy", "png"}) {
    SCOPED_TRACE(command);
    std::string out = Make("private." + command, "old");
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(Run({command, pic, out}).exit_code, 0);
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(ReadFile(out), "old");

    // A link to a file not there yet, and one to a file that is.
    std::string target = Path("real/target." + command);
    std::string link = Path("link." + command);
    fs::create_symlink("real/target." + command, link);
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(Run({command, pic, link}).exit_code, 0) << round;
      EXPECT_TRUE(fs::is_symlink(link)) << round;
      EXPECT_TRUE(fs::is_regular_file(target)) << round;
      EXPECT_EQ(ReadFile(target), ReadFile(out)) << round;
    }
  }
}

// On a terminal reduce shows a bar that is written again only when what it
// shows changes: each frame differs from the one before.
TEST_F(QuibdibTest, TheProgressBarWritesOnlyWhenItChanges) {
  std::string in = Make("p.bmp", Bmp24(300, 200, PhotoLike));
  int terminal = -1;
  pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("QUIB_BACKEND", "headless", 1);
    setenv("QUIB_WINDIR", dir_.c_str(), 1);
    execl(QUIBDIB_EXE, "quibdib", "reduce", in.c_str(), Path("p8.bmp").c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string shown;
  char buffer[4096];
  ssize_t n;
  while ((n = read(terminal, buffer, sizeof buffer)) > 0)
    shown.append(buffer, n);
  close(terminal);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
  std::vector<std::string> frames;
  // Frames begin with a carriage return; the terminal's own ends the line.
  for (size_t at = shown.find("\r["); at != std::string::npos;
       at = shown.find("\r[", at + 1))
    frames.push_back(
        shown.substr(at + 1, shown.find_first_of("\r\n", at + 1) - at - 1));
  ASSERT_FALSE(frames.empty()) << shown;
  EXPECT_LE(frames.size(), 101u);
  for (size_t i = 1; i < frames.size(); ++i)
    EXPECT_NE(frames[i], frames[i - 1]) << i;
  EXPECT_NE(frames.back().find("100 %"), std::string::npos) << frames.back();
}

// A 24-megapixel photo, 72 MB of pixels: info reads its header, copy and
// reduce its pixels.
TEST_F(QuibdibTest, APhotoOfSixThousandByFourThousand) {
  std::string in = Make("photo.bmp", Bmp24(6000, 4000, PhotoLike));
  quibtest::QuibResult r = Run({"info", in});
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_NE(r.stdout_text.find("biWidth=6000\nbiHeight=4000\n"),
            std::string::npos);
  EXPECT_NE(r.stdout_text.find("biSizeImage=72000000\n"), std::string::npos);
  EXPECT_NE(r.stdout_text.find("blocksize=72000040\n"), std::string::npos);
  r = Run({"copy", in, Path("copy.bmp")});
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_EQ(fs::file_size(Path("copy.bmp")), 72000054u);
  fs::remove(Path("copy.bmp"));
  r = Run({"reduce", in, Path("photo8.bmp"), "64"});
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  BmpParts p = ParseBmp(ReadFile(Path("photo8.bmp")));
  EXPECT_EQ(p.width, 6000);
  EXPECT_EQ(p.height, 4000);
  EXPECT_LE(p.clr_used, 64u);
  EXPECT_EQ(p.pixel_bits.size(), 6000u * 4000u);
}

TEST_F(QuibdibTest, UsageErrorsExitTwoAndHelpListsEveryCommand) {
  std::string pic =
      Make("pic.bmp", Bmp24(4, 4, [](int, int) { return Rgb{}; }));
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"frobnicate"},
      {"info"},
      {"copy", pic},
      {"crop", pic, Path("o.bmp"), "1", "x", "2", "2"},
      {"crop", pic, Path("o.bmp"), "1", "1", "2", "70000"},
      {"reduce", pic, Path("o.bmp"), "0"},
      {"reduce", pic, Path("o.bmp"), "257"},
      {"convert", pic, Path("o.bmp"), "8", "rle9"},
      {"convert", pic, Path("o.bmp"), "eight"},
  };
  for (const auto& args : bad) {
    SCOPED_TRACE(args.empty() ? "" : args[0]);
    quibtest::QuibResult r = Run(args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.stderr_text.find("usage: quibdib"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("o.bmp")));
  }
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"help"}, {"--help"}}) {
    quibtest::QuibResult r = Run(args);
    EXPECT_EQ(r.exit_code, 0);
    for (const char* command : {"info", "copy", "expand", "crop", "grey",
                                "convert", "reduce", "png", "show"})
      EXPECT_NE(r.stdout_text.find(std::string("  ") + command + " "),
                std::string::npos)
          << command;
  }
}

// File names with blanks reach the toolkit whole.
TEST_F(QuibdibTest, FileNamesWithBlanksAndQuotes) {
  std::string in = Make("a \"b\" c.bmp", Bmp24(3, 3, [](int, int) {
                          return Rgb{1, 2, 3};
                        }));
  std::string out = Path("out put.bmp");
  quibtest::QuibResult r = Run({"copy", in, out});
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_TRUE(fs::exists(out));
}

}  // namespace
