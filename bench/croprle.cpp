// The toolkit's cropping and run-length expansion at 1920 x 1080: RLEtoDIB
// of an 8-bit picture (photo-like: few repeats, so mostly absolute runs;
// and flat: wide areas of one colour) and of a 4-bit photo-like one, and
// CropDIB of 1000 x 1000 pixels out of an 8-bit and a 24-bit picture. Each
// call, with the GlobalFree of its result, is timed next to a memcpy of the
// result's bytes in the same run; "ratio" is call time / memcpy time.
//
// The run-length pictures are made as a caller would: an uncompressed DIB
// turned into a device bitmap and read back with GetDIBits.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/runtime.h"
#include "core/screen.h"
#include "dib/dib.h"
#include "gdi/objects.h"
#include "gdi_ratio.h"
#include "support/packed_dib.h"
#include "win.h"

namespace {

constexpr int kW = 1920, kH = 1080;

enum class Picture { kPhoto, kFlat, kGrainy };

// Index of pixel (x, y): a smooth gradient under dithering noise of 17
// steps (photo-like: three equal neighbours are rare, so the runs are
// mostly absolute ones of up to 255 pixels); 32 flat areas; or the
// gradient under noise of 5 steps (grainy: a short run every 30 pixels or
// so, so about 15 pixels a code).
int IndexAt(Picture p, int x, int y, int levels) {
  if (p == Picture::kFlat) return (x / 240 + 8 * (y / 270)) % levels;
  unsigned h = static_cast<unsigned>(x) * 2654435761u ^
               static_cast<unsigned>(y) * 40503u;
  h ^= h >> 13;
  const int steps = p == Picture::kPhoto ? 17 : 5;
  int v = (x * levels / kW + y * levels / kH) / 2;
  return (v + static_cast<int>(h % steps) - steps / 2 + levels) % levels;
}

class Runtime {
 public:
  Runtime() {
    plat::RuntimeOptions o;
    o.backend = "headless";
    o.windir = "/tmp";
    plat::StartRuntime(o);
  }
  ~Runtime() { plat::StopRuntime(); }
};

// An uncompressed packed DIB of the picture at 4, 8 or 24 bits; the colour
// table is the one GetDIBits hands out for 4 bits, or a ramp for 8 bits.
HGLOBAL MakePicture(Picture pic, WORD bits) {
  const DWORD stride = quibtest::Stride(kW, bits);
  const DWORD colors = bits == 24 ? 0 : 1u << bits;
  BITMAPINFOHEADER bi{40,          kW, kH, 1,      bits, BI_RGB,
                      stride * kH, 0,  0,  colors, 0};
  auto sixteen = plat::gdi::SixteenColors();
  std::vector<RGBQUAD> table;
  for (DWORD i = 0; i < colors; i++) {
    uint32_t c = bits == 4 ? sixteen[i] : (i << 16) | ((255 - i) << 8) | i / 2;
    table.push_back({BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0});
  }
  std::vector<BYTE> pixels(size_t{stride} * kH);
  for (int y = 0; y < kH; y++) {
    BYTE* row = &pixels[size_t{stride} * y];
    for (int x = 0; x < kW; x++) {
      if (bits == 24) {
        int v = IndexAt(pic, x, y, 256);
        row[3 * x] = BYTE(v), row[3 * x + 1] = BYTE(255 - v),
                row[3 * x + 2] = BYTE(v * 3);
      } else if (bits == 8) {
        row[x] = BYTE(IndexAt(pic, x, y, 256));
      } else {
        row[x / 2] |= BYTE(IndexAt(pic, x, y, 16) << (x % 2 ? 0 : 4));
      }
    }
  }
  return quibtest::PackDib(bi, table, pixels);
}

// The same picture run-length encoded by GetDIBits, as a packed DIB.
HGLOBAL Encode(HGLOBAL dib, WORD bits) {
  HDC screen = GetDC(NULL);
  HPALETTE pal = CreateDIBPalette(dib);
  HPALETTE old = SelectPalette(screen, pal, FALSE);
  RealizePalette(screen);
  HBITMAP ddb = DIBtoDDB(dib, pal);
  const DWORD colors = 1u << bits;
  const DWORD room = (kW * bits / 8 + 8) * kH * 2;
  HGLOBAL h = GlobalAlloc(GHND, 40 + 4 * colors + room);
  BYTE* p = static_cast<BYTE*>(GlobalLock(h));
  BITMAPINFOHEADER bi{40,   kW, kH, 1,      bits, bits == 8 ? BI_RLE8 : BI_RLE4,
                      room, 0,  0,  colors, 0};
  std::memcpy(p, &bi, 40);
  GetDIBits(screen, ddb, 0, kH, p + 40 + 4 * colors,
            reinterpret_cast<BITMAPINFO*>(p), DIB_RGB_COLORS);
  const DWORD used = reinterpret_cast<BITMAPINFOHEADER*>(p)->biSizeImage;
  GlobalUnlock(h);
  SelectPalette(screen, old, FALSE);
  ReleaseDC(NULL, screen);
  DeleteObject(HGDIOBJ(ddb));
  DeleteObject(HGDIOBJ(pal));
  // The block as long as the runs, as a file read into memory would be.
  return GlobalReAlloc(h, 40 + 4 * colors + used, 0);
}

template <class Call>
void TimeCall(benchmark::State& state, HGLOBAL source, Call call) {
  HGLOBAL probe = call(source);
  const size_t bytes = GlobalSize(probe);
  GlobalFree(probe);
  gdibench::TimeAgainstMemcpy(state, bytes, [&] { GlobalFree(call(source)); });
}

void BM_RLEtoDIB(benchmark::State& state, Picture pic, WORD bits) {
  Runtime rt;
  HGLOBAL dib = MakePicture(pic, bits);
  HGLOBAL rle = Encode(dib, bits);
  GlobalFree(dib);
  TimeCall(state, rle, [](HGLOBAL h) { return RLEtoDIB(h); });
  state.counters["rle_bytes"] = benchmark::Counter(double(GlobalSize(rle)));
  GlobalFree(rle);
}

void BM_CropDIB(benchmark::State& state, WORD bits) {
  Runtime rt;
  HGLOBAL dib = MakePicture(Picture::kPhoto, bits);
  TimeCall(state, dib,
           [](HGLOBAL h) { return CropDIB(h, 460, 40, 1000, 1000); });
  GlobalFree(dib);
}

BENCHMARK_CAPTURE(BM_RLEtoDIB, rle8_photo, Picture::kPhoto, 8)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RLEtoDIB, rle8_flat, Picture::kFlat, 8)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RLEtoDIB, rle8_grainy, Picture::kGrainy, 8)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RLEtoDIB, rle4_photo, Picture::kPhoto, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RLEtoDIB, rle4_flat, Picture::kFlat, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CropDIB, crop8, 8)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CropDIB, crop24, 24)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
