// Writes the saver's icon (resource 100, resources/quib.ico) as a PNG for
// the desktop's icon theme, at a whole multiple of its size: each pixel
// becomes a square, so the icon stays as crisp as it was drawn, and the
// transparent parts of its mask stay transparent.
//
//   icon_png ICON.ico SIZE OUT.png
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Filled by ReadIcon and read by WritePng; pixels holds width * height * 4 bytes in the order red,
// green, blue, alpha.
struct Rgba {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // rows top-down, 4 bytes a pixel
};

// Builds a little-endian number from its highest byte down: 28 00 00 00 gives 40. The range is not
// checked here, so callers test the size first.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
  return v;
}

// The first image of the icon file, with its colours and mask; false with
// `why` when the file is no icon this reads (1, 4, 8, 24 or 32 bits).
bool ReadIcon(const std::vector<uint8_t>& f, Rgba& out, std::string& why) {
  // The length test must come first: 22 bytes hold the 6-byte directory and one 16-byte entry,
  // which covers the reads up to offset 21.
  if (f.size() < 22 || Le(f, 0, 2) != 0 || Le(f, 2, 2) != 1 ||
      Le(f, 4, 2) < 1) {
    why = "no icon file";
    return false;
  }
  uint32_t size = Le(f, 14, 4), at = Le(f, 18, 4);
  // The order keeps the subtraction from wrapping, and at + size is never formed in 32 bits. At
  // least 40 bytes make the header reads below valid.
  if (at > f.size() || size > f.size() - at || size < 40) {
    why = "the image lies outside the file";
    return false;
  }
  std::vector<uint8_t> b(f.begin() + at, f.begin() + at + size);
  uint32_t header = Le(b, 0, 4);
  int w = static_cast<int>(Le(b, 4, 4));
  int h2 = static_cast<int>(Le(b, 8, 4));  // colours and mask, stacked
  int bits = static_cast<int>(Le(b, 14, 2));
  uint32_t used = Le(b, 32, 4);
  if (header < 40 || header > b.size() || w < 1 || w > 256 || h2 < 2 ||
      h2 > 512 || h2 % 2 != 0 || Le(b, 16, 4) != 0 ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
    why = "an icon image of a form this does not read";
    return false;
  }
  int h = h2 / 2;
  size_t colours = bits <= 8 ? (used ? used : 1u << bits) : 0;
  // Rows are padded to whole 32-bit words: 20 pixels of 4 bits are 80 bits, so 12 bytes, and their
  // mask row takes 4.
  size_t colour_row = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
  size_t mask_row = (static_cast<size_t>(w) + 31) / 32 * 4;
  size_t table = header, image = table + colours * 4;
  size_t mask = image + colour_row * h;
  if (colours > 256 || mask + mask_row * h > b.size()) {
    why = "the icon image is cut short";
    return false;
  }
  out.width = w;
  out.height = h;
  out.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
  for (int y = 0; y < h; ++y) {
    // The file stores rows bottom-up, so y = 0 takes the last stored row, in the colours and the
    // mask alike.
    const uint8_t* row = &b[image + colour_row * (h - 1 - y)];
    const uint8_t* m = &b[mask + mask_row * (h - 1 - y)];
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &out.pixels[(static_cast<size_t>(y) * w + x) * 4];
      const uint8_t* bgr;
      if (bits <= 8) {
        // The leftmost pixel sits in the highest bits: with 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        int shift = 8 - bits - (x * bits) % 8;
        size_t index = (row[x * bits / 8] >> shift) & ((1 << bits) - 1);
        // A table shorter than the bit count allows can be overrun by an index; such pixels take
        // entry 0.
        if (index >= colours) index = 0;
        bgr = &b[table + index * 4];
      } else {
        bgr = &row[x * (bits / 8)];
      }
      bool clear = m[x / 8] >> (7 - x % 8) & 1;
      p[0] = bgr[2];
      p[1] = bgr[1];
      p[2] = bgr[0];
      // A set mask bit wins over the alpha that a 32-bit image carries; shallower images are
      // opaque elsewhere.
      p[3] = clear ? 0 : bits == 32 ? bgr[3] : 255;
    }
  }
  return true;
}

bool WritePng(const std::string& path, const Rgba& icon, int scale) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // A libpng error jumps back here with a nonzero value, which skips the block and leaves ok
  // false.
  if (info && !setjmp(png_jmpbuf(png))) {
    int w = icon.width * scale, h = icon.height * scale;
    png_init_io(png, file);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
    // Integer division repeats each source pixel: at scale 4, output columns 4 to 7 read source
    // column 1.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x)
        std::memcpy(
            &row[static_cast<size_t>(x) * 4],
            &icon.pixels[((static_cast<size_t>(y) / scale) * icon.width +
                          x / scale) *
                         4],
            4);
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  // The file is closed even after a failure, and a failed close counts as a failed write.
  return std::fclose(file) == 0 && ok;
}

}  // namespace

// Exits with 2 for wrong arguments or size, 1 when reading or writing fails.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: icon_png ICON.ico SIZE OUT.png\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                            std::istreambuf_iterator<char>());
  Rgba icon;
  std::string why;
  if (!in.is_open() || in.bad() || !ReadIcon(file, icon, why)) {
    std::fprintf(stderr, "icon_png: %s: %s\n", argv[1],
                 why.empty() ? "cannot be read" : why.c_str());
    return 1;
  }
  int size = std::atoi(argv[2]);
  // For a 32-pixel icon 64 passes with scale 2 and 48 fails; text that atoi turns into 0 falls
  // below the width.
  if (size < icon.width || size % icon.width != 0 ||
      icon.width != icon.height || size > 1024) {
    std::fprintf(stderr, "icon_png: %s is no multiple of the %dx%d icon\n",
                 argv[2], icon.width, icon.height);
    return 2;
  }
  if (!WritePng(argv[3], icon, size / icon.width)) {
    std::fprintf(stderr, "icon_png: %s cannot be written\n", argv[3]);
    return 1;
  }
  return 0;
}
