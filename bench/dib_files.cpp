// BMP files of 1920 x 1080 at 24 bits (about 6 MB): ReadDIB next to a
// plain read() of the same file into fresh memory, and WriteDIB next to a
// plain write() of the same bytes to a file of its own, each pair timed in
// every iteration of the same run. The "ratio" counter is toolkit time /
// plain time; both sides include allocating and freeing their memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/runtime.h"
#include "dib/dib.h"
#include "support/packed_dib.h"
#include "win.h"

namespace {

constexpr LONG kW = 1920, kH = 1080;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

struct Setup {
  std::string dir, dib_file, plain_file;
  HGLOBAL dib;
  DWORD size;

  Setup() {
    char tmpl[] = "/tmp/quibbench-XXXXXX";
    dir = mkdtemp(tmpl);
    plat::RuntimeOptions o;
    o.backend = "headless";
    o.windir = dir;
    plat::StartRuntime(o);
    DWORD bits = quibtest::Stride(kW, 24) * kH;
    size = 40 + bits;
    dib = GlobalAlloc(GHND, size);
    auto* p = static_cast<uint8_t*>(GlobalLock(dib));
    BITMAPINFOHEADER h{40, kW, kH, 1, 24, BI_RGB, bits, 2953, 2953, 0, 0};
    std::memcpy(p, &h, 40);
    for (DWORD i = 0; i < bits; ++i) p[40 + i] = static_cast<uint8_t>(i * 7);
    GlobalUnlock(dib);
    dib_file = dir + "/toolkit.bmp";
    plain_file = dir + "/plain.bmp";
    WriteDIB(dib_file.c_str(), dib);
    WriteDIB(plain_file.c_str(), dib);
  }
  ~Setup() {
    GlobalFree(dib);
    plat::StopRuntime();
    std::filesystem::remove_all(dir);
  }
};

void Report(benchmark::State& state, double toolkit_s, double plain_s,
            DWORD bytes) {
  state.counters["plain_us"] =
      benchmark::Counter(plain_s * 1e6 / state.iterations());
  state.counters["ratio"] =
      benchmark::Counter(plain_s > 0 ? toolkit_s / plain_s : 0);
  state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}

void BM_ReadDIB(benchmark::State& state) {
  Setup s;
  double toolkit_s = 0, plain_s = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    HGLOBAL h = ReadDIB(s.dib_file.c_str());
    GlobalFree(h);
    auto t1 = Clock::now();
    int fd = open(s.plain_file.c_str(), O_RDONLY);
    struct stat st;
    fstat(fd, &st);
    std::unique_ptr<uint8_t[]> buf(new uint8_t[size_t(st.st_size)]);
    ssize_t n = read(fd, buf.get(), size_t(st.st_size));
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buf.get());
    close(fd);
    buf.reset();
    auto t2 = Clock::now();
    toolkit_s += Seconds(t0, t1);
    plain_s += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  Report(state, toolkit_s, plain_s, s.size + 14);
}

void BM_WriteDIB(benchmark::State& state) {
  Setup s;
  double toolkit_s = 0, plain_s = 0;
  const void* block = GlobalLock(s.dib);
  for (auto _ : state) {
    auto t0 = Clock::now();
    WriteDIB(s.dib_file.c_str(), s.dib);
    auto t1 = Clock::now();
    int fd = open(s.plain_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    char header[14] = {'B', 'M'};
    ssize_t n = write(fd, header, sizeof header);
    n += write(fd, block, s.size);
    benchmark::DoNotOptimize(n);
    close(fd);
    auto t2 = Clock::now();
    toolkit_s += Seconds(t0, t1);
    plain_s += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  GlobalUnlock(s.dib);
  Report(state, toolkit_s, plain_s, s.size + 14);
}

BENCHMARK(BM_ReadDIB)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteDIB)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
