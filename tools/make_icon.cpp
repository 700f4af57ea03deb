// Writes the module icon: a 32 x 32, 16-colour .ico of a round lens with a
// handle, showing a slice of a picture (sky, sun and a green hill) through
// its glass. Run it by hand and commit its output:
//
//   make_icon resources/quib.ico
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSize = 32;

// The standard 16-colour palette, as (r, g, b).
constexpr uint8_t kPalette[16][3] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

enum Colour : uint8_t {
  kBlack = 0,
  kDarkGreen = 2,
  kNavy = 4,
  kGrey = 7,
  kDarkGrey = 8,
  kGreen = 10,
  kYellow = 11,
  kCyan = 14,
  kWhite = 15,
};

struct Image {
  uint8_t pixel[kSize][kSize] = {};  // palette index, rows top-down
  bool opaque[kSize][kSize] = {};
};

void Put(Image& img, int x, int y, uint8_t c) {
  if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
  img.pixel[y][x] = c;
  img.opaque[y][x] = true;
}

Image Draw() {
  Image img;
  const int cx = 13, cy = 13;
  // The handle: a thick diagonal towards the bottom-right corner.
  for (int t = 0; t < 12; ++t) {
    for (int w = -2; w <= 2; ++w) {
      int x = 21 + t, y = 21 + t;
      Put(img, x + w, y - w, w == -2 || w == 2 ? kBlack : kNavy);
      Put(img, x + w + 1, y - w, w == 2 ? kBlack : kNavy);
    }
  }
  // The lens: a frame ring and the picture seen through the glass.
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      int dx = x - cx, dy = y - cy;
      int d2 = dx * dx + dy * dy;
      if (d2 > 13 * 13) continue;
      if (d2 > 11 * 11) {
        Put(img, x, y, d2 > 12 * 12 + 6 ? kBlack : kDarkGrey);
        continue;
      }
      uint8_t c = kCyan;  // sky
      int hill = 16 - (dx * dx) / 12;
      if (y >= cy + 2 && y - cy >= hill - 12)
        c = y > cy + 7 ? kDarkGreen : kGreen;
      int sx = x - (cx - 4), sy = y - (cy - 4);
      if (sx * sx + sy * sy <= 9) c = kYellow;           // the sun
      if (dx == -7 && dy >= -6 && dy <= -2) c = kWhite;  // a glint
      Put(img, x, y, c);
    }
  }
  // A grey rim on the upper left of the frame catches the light.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      int dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
      if (d2 > 11 * 11 && d2 <= 12 * 12 && dx + dy < -8) Put(img, x, y, kGrey);
    }
  return img;
}

void Le16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void Le32(std::vector<uint8_t>& out, unsigned long v) {
  Le16(out, unsigned(v & 0xFFFF));
  Le16(out, unsigned((v >> 16) & 0xFFFF));
}

std::vector<uint8_t> Encode(const Image& img) {
  const unsigned xorBytes = kSize * kSize / 2;  // 4 bits a pixel, rows of 16
  const unsigned andBytes = kSize * 4;          // 1 bit a pixel, rows of 4
  const unsigned dibBytes = 40 + 16 * 4 + xorBytes + andBytes;
  std::vector<uint8_t> out;
  // Icon directory: reserved, type 1 (icon), one image.
  Le16(out, 0);
  Le16(out, 1);
  Le16(out, 1);
  // Its entry: 32 x 32, 16 colours, 1 plane, 4 bits, size, offset 22.
  out.push_back(kSize);
  out.push_back(kSize);
  out.push_back(16);
  out.push_back(0);
  Le16(out, 1);
  Le16(out, 4);
  Le32(out, dibBytes);
  Le32(out, 22);
  // The image: a DIB header of twice the height (colour rows, then mask).
  Le32(out, 40);
  Le32(out, kSize);
  Le32(out, kSize * 2);
  Le16(out, 1);
  Le16(out, 4);
  Le32(out, 0);
  Le32(out, xorBytes + andBytes);
  Le32(out, 0);
  Le32(out, 0);
  Le32(out, 16);
  Le32(out, 0);
  for (const auto& c : kPalette) {
    out.push_back(c[2]);
    out.push_back(c[1]);
    out.push_back(c[0]);
    out.push_back(0);
  }
  // Colour rows, bottom-up; transparent pixels are black under the mask.
  for (int y = kSize - 1; y >= 0; --y)
    for (int x = 0; x < kSize; x += 2) {
      uint8_t hi = img.opaque[y][x] ? img.pixel[y][x] : 0;
      uint8_t lo = img.opaque[y][x + 1] ? img.pixel[y][x + 1] : 0;
      out.push_back(uint8_t(hi << 4 | lo));
    }
  // Mask rows, bottom-up: a set bit lets the screen show through.
  for (int y = kSize - 1; y >= 0; --y)
    for (int x = 0; x < kSize; x += 8) {
      uint8_t bits = 0;
      for (int b = 0; b < 8; ++b)
        if (!img.opaque[y][x + b]) bits |= uint8_t(0x80 >> b);
      out.push_back(bits);
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
    return 2;
  }
  std::vector<uint8_t> bytes = Encode(Draw());
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
