// Writes the fuzz targets' seeds into a folder, one subfolder a target:
// small packed DIBs of every format and compression (with parameter bytes
// after them), the module's own dialog templates, picture and sound, small
// WAVE images, settings files and scripts.
//   fuzz_seeds OUT_DIR
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/linked_resources.h"
#include "core/runtime.h"
#include "fuzz_support.h"
#include "gdi/rle.h"
#include "kernel/resources.h"
#include "win.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

fs::path g_out;

void Write(const std::string& target, const std::string& name,
           const Bytes& bytes) {
  fs::create_directories(g_out / target);
  std::ofstream(g_out / target / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}
void Write(const std::string& target, const std::string& name,
           const std::string& text) {
  Write(target, name, Bytes(text.begin(), text.end()));
}

void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// The 40 bytes every Windows DIB header starts with: 2835 pixels a metre,
// every colour of the table used.
void PutInfoHeader(Bytes& b, uint32_t size, int w, int h, int bits,
                   uint32_t compression, size_t image_bytes) {
  Put32(b, size);
  Put32(b, static_cast<uint32_t>(w));
  Put32(b, static_cast<uint32_t>(h));
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(bits));
  Put32(b, compression);
  Put32(b, static_cast<uint32_t>(image_bytes));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
}

// A packed DIB of width x height with a pattern of indices (or colours).
Bytes PackedDib(int bits, uint32_t compression, int w, int h) {
  Bytes pixels;
  std::vector<uint8_t> plane(static_cast<size_t>(w) * h);
  int colors = bits <= 8 ? 1 << bits : 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      plane[static_cast<size_t>(y) * w + x] =
          static_cast<uint8_t>(colors ? ((x / 2 + y) % colors) : x * 9 + y);
  if (compression == BI_RLE8) {
    pixels = plat::gdi::rle::Encode8(plane, w, h);
  } else if (compression == BI_RLE4) {
    pixels = plat::gdi::rle::Encode4(plane, w, h);
  } else {
    size_t stride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
    pixels.assign(stride * h, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t v = plane[static_cast<size_t>(y) * w + x];
        uint8_t* row = pixels.data() + stride * y;
        if (bits == 24) {
          row[3 * x] = v;
          row[3 * x + 1] = static_cast<uint8_t>(255 - v);
          row[3 * x + 2] = static_cast<uint8_t>(v * 3);
        } else {
          int per = 8 / bits;
          row[x / per] |= static_cast<uint8_t>(v << (8 - bits * (x % per + 1)));
        }
      }
  }
  Bytes b;
  PutInfoHeader(b, 40, w, h, bits, compression, pixels.size());
  for (int i = 0; i < colors; ++i)
    Put32(b, static_cast<uint32_t>(i * 0x0F0B07 & 0xFFFFFF));
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// A packed DIB of 16 or 32 bits: a header of `header` bytes (40, or 52 and
// more with the masks inside it), the masks of BI_BITFIELDS after a 40-byte
// one, rows bottom-up or top-down (a negative height).
Bytes DeepDib(int bits, uint32_t compression, uint32_t header, bool top_down,
              int w, int h) {
  const bool fields = compression == BI_BITFIELDS;
  const uint32_t masks[3] = {bits == 16 ? 0xF800u : 0xFF0000u,
                             bits == 16 ? 0x07E0u : 0x00FF00u,
                             bits == 16 ? 0x001Fu : 0x0000FFu};
  size_t stride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
  Bytes pixels(stride * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = static_cast<uint32_t>(x * 0x0B0907 + y * 0x1D1107);
      uint8_t* at = pixels.data() + stride * y + x * (bits / 8);
      for (int k = 0; k < bits / 8; ++k)
        at[k] = static_cast<uint8_t>(v >> 8 * k);
    }
  Bytes b;
  PutInfoHeader(b, header, w, top_down ? -h : h, bits, compression,
                pixels.size());
  if (fields || header > 40)
    for (uint32_t m : masks) Put32(b, fields ? m : 0);
  if (header >= 56) Put32(b, 0);  // alpha mask
  if (header >= 108) {
    b.insert(b.end(), {'B', 'G', 'R', 's'});  // LCS_sRGB, little-endian
    while (b.size() < header) b.push_back(0);
  }
  b.resize(header + (fields && header == 40 ? 12 : 0), 0);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// Parameter bytes that the DIB targets read from an input's end.
void WithParams(Bytes& b, size_t count, uint8_t seed) {
  for (size_t i = 0; i < count; ++i)
    b.push_back(static_cast<uint8_t>(seed * 37 + i * 11));
}

// A BMP file of a packed DIB: the file header before it.
Bytes BmpFile(const Bytes& dib) {
  uint32_t off = static_cast<uint32_t>(14 + quibfuzz::PackedBitsOffset(dib));
  Bytes b = {'B', 'M'};
  Put32(b, static_cast<uint32_t>(14 + dib.size()));
  Put32(b, 0);
  Put32(b, off);
  b.insert(b.end(), dib.begin(), dib.end());
  return b;
}

// The same picture with the 12-byte header of OS/2 and its 3-byte table.
Bytes CoreBmpFile(int bits, int w, int h) {
  Bytes dib = PackedDib(bits, BI_RGB, w, h);
  int colors = 1 << bits;
  Bytes b = {'B', 'M'};
  Bytes core;
  Put32(core, 12);
  Put16(core, static_cast<uint32_t>(w));
  Put16(core, static_cast<uint32_t>(h));
  Put16(core, 1);
  Put16(core, static_cast<uint32_t>(bits));
  for (int i = 0; i < colors; ++i)
    core.insert(core.end(), dib.begin() + 40 + 4 * i,
                dib.begin() + 40 + 4 * i + 3);
  core.insert(core.end(), dib.begin() + 40 + 4 * colors, dib.end());
  Put32(b, static_cast<uint32_t>(14 + core.size()));
  Put32(b, 0);
  Put32(b, static_cast<uint32_t>(14 + 12 + 3 * colors));
  b.insert(b.end(), core.begin(), core.end());
  return b;
}

Bytes Wave(int channels, int bits, uint32_t rate, uint32_t samples, bool fact) {
  uint32_t block = static_cast<uint32_t>(channels * bits / 8);
  uint32_t data = samples * block;
  Bytes b;
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  Put32(b, 4 + 24 + (fact ? 12 : 0) + 8 + data + (data & 1));
  tag("WAVE");
  tag("fmt ");
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(channels));
  Put32(b, rate);
  Put32(b, rate * block);
  Put16(b, block);
  Put16(b, static_cast<uint32_t>(bits));
  if (fact) {
    tag("fact");
    Put32(b, 4);
    Put32(b, samples);
  }
  tag("data");
  Put32(b, data);
  for (uint32_t i = 0; i < data; ++i) b.push_back(static_cast<uint8_t>(i * 7));
  if (data & 1) b.push_back(0);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUT_DIR\n");
    return 2;
  }
  g_out = argv[1];
  plat::RuntimeOptions options;
  options.backend = "headless";
  options.resources = plat::LinkedResourceImage();
  plat::StartRuntime(options);

  // Packed DIBs for the transfer, driver and toolkit targets.
  struct {
    int bits;
    uint32_t compression;
    const char* name;
  } formats[] = {{1, BI_RGB, "rgb1"},  {4, BI_RGB, "rgb4"},
                 {8, BI_RGB, "rgb8"},  {24, BI_RGB, "rgb24"},
                 {8, BI_RLE8, "rle8"}, {4, BI_RLE4, "rle4"}};
  uint8_t n = 0;
  for (const auto& f : formats)
    for (auto [w, h] : {std::pair{7, 5}, std::pair{33, 9}}) {
      Bytes dib = PackedDib(f.bits, f.compression, w, h);
      std::string name = std::string(f.name) + "-" + std::to_string(w) + "x" +
                         std::to_string(h) + ".dib";
      for (const char* target : {"dib_transfer", "dib_driver", "toolkit"}) {
        Bytes b = dib;
        WithParams(b, std::string(target) == "dib_driver" ? 48 : 24, ++n);
        Write(target, name, b);
      }
      Write("bmpfile", name + ".bmp", BmpFile(dib));
    }
  // The later forms: 16 and 32 bits, bit fields, top-down rows, the 52,
  // 56, V4 and V5 headers.
  struct {
    int bits;
    uint32_t compression, header;
    bool top_down;
    const char* name;
  } deep[] = {{16, BI_RGB, 40, false, "rgb16"},
              {16, BI_BITFIELDS, 40, false, "fields565"},
              {32, BI_RGB, 40, true, "rgb32-topdown"},
              {32, BI_BITFIELDS, 52, false, "fields32-52"},
              {16, BI_BITFIELDS, 56, true, "fields565-56-topdown"},
              {32, BI_BITFIELDS, 108, false, "fields32-v4"},
              {16, BI_RGB, 124, false, "rgb16-v5"}};
  for (const auto& f : deep) {
    Bytes dib = DeepDib(f.bits, f.compression, f.header, f.top_down, 9, 5);
    std::string name = std::string(f.name) + ".dib";
    for (const char* target : {"dib_transfer", "dib_driver", "toolkit"}) {
      Bytes b = dib;
      WithParams(b, std::string(target) == "dib_driver" ? 48 : 24, ++n);
      Write(target, name, b);
    }
    Write("bmpfile", name + ".bmp", BmpFile(dib));
  }
  Write("bmpfile", "core8.bmp", CoreBmpFile(8, 9, 4));
  Write("bmpfile", "core1.bmp", CoreBmpFile(1, 17, 3));

  // Histograms: (cell, count) pairs, then the box, the colours and how
  // lPixels is reckoned.
  for (int colors : {1, 16, 255}) {
    Bytes h;
    for (int i = 0; i < 300; ++i) {
      Put16(h, static_cast<uint32_t>((i * 977) % 32768));
      Put16(h, static_cast<uint32_t>(1 + i % 50));
    }
    for (uint8_t v : {0, 31, 0, 31, 0, 31}) h.push_back(v);
    h.push_back(static_cast<uint8_t>(colors));
    h.push_back(0);
    h.push_back(1);
    for (int i = 0; i < 7; ++i) h.push_back(0);
    Write("mediancut", "gradient" + std::to_string(colors) + ".hist", h);
  }

  // The module's own picture, its dialogs and its sound.
  auto zel = plat::kernel::FindResourceBytes(RT_BITMAP, "ZEL");
  for (const char* target : {"dib_transfer", "dib_driver", "toolkit"})
    Write(target, "zel.dib", Bytes(zel.begin(), zel.end()));
  Write("bmpfile", "zel.bmp", BmpFile(Bytes(zel.begin(), zel.end())));
  for (WORD id : {2000, 2001, 2002, 2003}) {
    auto t = plat::kernel::FindResourceBytes(RT_DIALOG_ID, id);
    Write("dialog", "dialog" + std::to_string(id) + ".dlg",
          Bytes(t.begin(), t.end()));
  }
  auto fan = plat::kernel::FindResourceBytes("WAVE", "FAN");
  Write("wave", "fan.wav", Bytes(fan.begin(), fan.end()));
  Write("wave", "mono8.wav", Wave(1, 8, 11025, 300, true));
  Write("wave", "stereo16.wav", Wave(2, 16, 22050, 101, false));

  // Settings files.
  Write("profile", "control.ini",
        "; Einstellungen\r\n[ScreenSaver]\r\nPassword=ABC\r\n\r\n"
        "[ScreenSaver.Quib]\r\nSound=1\r\nPWProtected=0\r\n");
  Write("profile", "unix.ini",
        "[Desktop]\nPattern=(None)\n\n  [ Other ]  \n  x =  1  \n;k=v\n"
        "[other]\ny=2");
  Write("profile", "empty.ini", "");

  // Command lines, then after a NUL the XScreenSaver window.
  Write("cmdline", "saver.txt", "/s");
  Write("cmdline", "hosted.txt", std::string("-window-id 0x1a00007 --preview"));
  Write("cmdline", "root.txt",
        std::string("-root\0"
                    "0x400001",
                    14));
  Write("cmdline", "quibdib.txt",
        "crop \"my picture.bmp\" out\\\"x.bmp 10 20 300 65535");

  // Scripts.
  Write("script", "every-command.script",
        "# every command\nwait 100\nmove 10 20\ndown left\nup left\n"
        "click right\nkey F1\nkey shift+TAB\nkey alt+F4\nkey ctrl+ESCAPE\n"
        "type Grüße 1\nsnap out/a.png\nsnap b.bmp # note\n");
  std::ifstream demo(fs::path(QUIB_SOURCE_DIR) / "tools/demo.script",
                     std::ios::binary);
  Bytes d((std::istreambuf_iterator<char>(demo)), {});
  if (!d.empty()) Write("script", "demo.script", d);

  // LoadImage reads the same files, and so does quibdib, each with the
  // command (info, copy, reduce, reduce with error diffusion) and the
  // colours after it.
  fs::create_directories(g_out / "loadimage");
  uint8_t k = 0;
  for (const auto& e : fs::directory_iterator(g_out / "bmpfile")) {
    fs::copy_file(e.path(), g_out / "loadimage" / e.path().filename(),
                  fs::copy_options::overwrite_existing);
    std::ifstream in(e.path(), std::ios::binary);
    Bytes b((std::istreambuf_iterator<char>(in)), {});
    static const uint8_t kCommands[] = {0, 15, 30, 31};
    b.push_back(kCommands[k++ % 4]);
    b.push_back(3);
    Write("quibdib", e.path().filename().string(), b);
  }

  plat::StopRuntime();
  return 0;
}
