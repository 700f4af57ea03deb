// LoadImage of a 1920 x 1080 BMP file (24 and 8 bits, read from the page
// cache) into a device bitmap in the screen's format, next to a memcpy of
// that bitmap's 32-bit pixels, the bigger side, in the same run ("ratio" =
// LoadImage with its DeleteObject / memcpy).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "gdi_ratio.h"
#include "support/packed_dib.h"
#include "win.h"

namespace {

constexpr int kW = 1920, kH = 1080;

struct Setup {
  std::string dir, file;

  explicit Setup(int bits) {
    char tmpl[] = "/tmp/quib-loadimage-XXXXXX";
    dir = mkdtemp(tmpl);
    file = dir + "/picture.bmp";
    plat::RuntimeOptions o;
    o.backend = "headless";
    o.windir = dir;
    plat::StartRuntime(o);
    const uint32_t stride = quibtest::Stride(kW, bits);
    const uint32_t colors = bits == 8 ? 256 : 0;
    const uint32_t offset = 14 + 40 + 4 * colors;
    std::vector<uint8_t> f(offset + size_t{stride} * kH);
    auto put = [&](size_t at, uint32_t v, int n) {
      for (int i = 0; i < n; ++i) f[at + i] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B', f[1] = 'M';
    put(2, uint32_t(f.size()), 4);
    put(10, offset, 4);
    put(14, 40, 4);
    put(18, kW, 4);
    put(22, kH, 4);
    put(26, 1, 2);
    put(28, uint32_t(bits), 2);
    put(34, stride * kH, 4);
    put(46, colors, 4);
    for (uint32_t i = 0; i < colors; ++i)
      put(54 + 4 * i, i * 0x010305u & 0xFFFFFF, 4);
    for (size_t i = offset; i < f.size(); ++i)
      f[i] = uint8_t(i * 7 + i / stride);
    FILE* out = std::fopen(file.c_str(), "wb");
    std::fwrite(f.data(), 1, f.size(), out);
    std::fclose(out);
  }
  ~Setup() {
    plat::StopRuntime();
    std::filesystem::remove_all(dir);
  }
};

void BM_LoadImage(benchmark::State& state, int bits) {
  Setup s(bits);
  gdibench::TimeAgainstMemcpy(state, size_t{kW} * kH * 4, [&] {
    HGDIOBJ h =
        LoadImage(NULL, s.file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    benchmark::DoNotOptimize(h);
    DeleteObject(h);
  });
}

BENCHMARK_CAPTURE(BM_LoadImage, bmp24_1920x1080, 24)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadImage, bmp8_1920x1080, 8)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
