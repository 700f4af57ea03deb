// Grey conversion and the median cut at the size of a full-HD picture:
// GrayDIB of a 1920 x 1080 24-bit DIB and of an 8-bit one, each next to a
// memcpy of the source block's bytes; MedianCut for 256 colours over the
// histogram of a photo-like 1920 x 1080 picture, next to one pass over the
// 64 KB histogram. All baselines run in the same iterations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "core/runtime.h"
#include "dib/dib.h"
#include "win.h"

namespace {

constexpr LONG kW = 1920, kH = 1080;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

struct Platform {
  Platform() {
    plat::RuntimeOptions o;
    o.backend = "headless";
    o.windir = "/tmp";
    plat::StartRuntime(o);
  }
  ~Platform() { plat::StopRuntime(); }
};

// The colour of pixel (x, y) of a photo-like picture: smooth gradients, a
// few shapes and some grain, so that the colours spread over many cells.
void PhotoPixel(LONG x, LONG y, BYTE* r, BYTE* g, BYTE* b) {
  unsigned grain = (unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) >> 27;
  bool sun = (x - 1400) * (x - 1400) + (y - 300) * (y - 300) < 150 * 150;
  *r = BYTE(sun ? 250 - grain : (x * 200 / kW + grain * 2) & 255);
  *g = BYTE(sun ? 220 : (y * 180 / kH + (x / 64) % 5 * 9 + grain) & 255);
  *b = BYTE(y < kH / 3 ? 230 - y / 4 + grain : 60 + (x ^ y) % 40);
}

HGLOBAL MakeDIB(WORD bits) {
  DWORD row = DWORD(kW * bits + 31) / 32 * 4;
  DWORD table = bits == 8 ? 1024 : 0;
  HGLOBAL h = GlobalAlloc(GHND, 40 + table + row * kH);
  BYTE* p = static_cast<BYTE*>(GlobalLock(h));
  BITMAPINFOHEADER bi{40, kW, kH, 1, bits, BI_RGB, row * kH, 2953, 2953, 0, 0};
  std::memcpy(p, &bi, 40);
  for (int i = 0; i < int(table / 4); i++) {
    RGBQUAD q{BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
    std::memcpy(p + 40 + 4 * i, &q, 4);
  }
  for (LONG y = 0; y < kH; y++)
    for (LONG x = 0; x < kW; x++) {
      BYTE r, g, b;
      PhotoPixel(x, y, &r, &g, &b);
      BYTE* px = p + 40 + table + y * row;
      if (bits == 24) {
        px[3 * x] = b, px[3 * x + 1] = g, px[3 * x + 2] = r;
      } else {
        px[x] = BYTE(r ^ g);
      }
    }
  GlobalUnlock(h);
  return h;
}

// GrayDIB against a memcpy of the source block (ratio) and, for the
// 8-bit DIB, against CopyDIB, which GrayDIB is made of: "table_ratio" is
// what GrayDIB takes beyond its copy, in memcpys of the block.
void BM_GrayDIB(benchmark::State& state, WORD bits) {
  Platform platform;
  HGLOBAL src = MakeDIB(bits);
  const size_t bytes = GlobalSize(src);
  std::vector<BYTE> a(bytes, 1), b(bytes, 2);
  std::memcpy(a.data(), GlobalLock(src), bytes);
  GlobalUnlock(src);
  double grey_s = 0, copy_s = 0, copydib_s = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    HGLOBAL grey = GrayDIB(src);
    auto t1 = Clock::now();
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
    auto t2 = Clock::now();
    GlobalFree(grey);
    if (bits != 24) {
      auto t3 = Clock::now();
      HGLOBAL copy = CopyDIB(src);
      copydib_s += Seconds(t3, Clock::now());
      GlobalFree(copy);
    }
    grey_s += Seconds(t0, t1);
    copy_s += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  double n = double(state.iterations());
  state.counters["memcpy_us"] = benchmark::Counter(copy_s * 1e6 / n);
  state.counters["ratio"] = benchmark::Counter(grey_s / copy_s);
  if (bits != 24) {
    state.counters["copydib_us"] = benchmark::Counter(copydib_s * 1e6 / n);
    state.counters["table_ratio"] =
        benchmark::Counter((grey_s - copydib_s) / copy_s);
  }
  state.SetBytesProcessed(int64_t(bytes) * state.iterations());
  GlobalFree(src);
}

BENCHMARK_CAPTURE(BM_GrayDIB, true_colour_1920x1080, 24)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GrayDIB, eight_bit_1920x1080, 8)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// One median-cut run for 256 colours, in microseconds, and one pass over
// the histogram (the sum of its cells) beside it.
void BM_MedianCut(benchmark::State& state) {
  std::vector<WORD> hist(32768, 0);
  LONG pixels = 0;
  for (LONG y = 0; y < kH; y++)
    for (LONG x = 0; x < kW; x++) {
      BYTE r, g, b;
      PhotoPixel(x, y, &r, &g, &b);
      WORD& cell = hist[(r >> 3) * 1024 + (g >> 3) * 32 + (b >> 3)];
      if (cell < 65535) {
        cell++;
        pixels++;
      }
    }
  std::vector<RGBQUAD> colours(256);
  double cut_s = 0, pass_s = 0;
  WORD made = 0;
  for (auto _ : state) {
    BeginMedianCut(0, HWND());
    auto t0 = Clock::now();
    MedianCut(hist.data(), colours.data(), 0, 31, 0, 31, 0, 31, 256, pixels);
    auto t1 = Clock::now();
    LONG sum = 0;
    for (WORD count : hist) sum += count;
    benchmark::DoNotOptimize(sum);
    auto t2 = Clock::now();
    made = wColorIndex;
    cut_s += Seconds(t0, t1);
    pass_s += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  double n = double(state.iterations());
  state.counters["cut_us"] = benchmark::Counter(cut_s * 1e6 / n);
  state.counters["pass_us"] = benchmark::Counter(pass_s * 1e6 / n);
  state.counters["ratio"] = benchmark::Counter(cut_s / pass_s);
  state.counters["colours"] = benchmark::Counter(made);
  state.counters["calls"] = benchmark::Counter(wCutCount);
}

BENCHMARK(BM_MedianCut)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
