// One tick of the lens (LensTick: two palettes, a lens bitmap, the copy in,
// the wide-pen ellipse, the copy out) at three screen sizes, next to a
// memcpy of the same two lens squares measured in the same run; "ratio" is
// tick time / memcpy time (the target is within 3). Then the CPU time of a
// headless run of the real saver for one minute of platform time at
// 1920 x 1080, about 1,090 ticks.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/linked_resources.h"
#include "core/runtime.h"
#include "frame/frame.h"
#include "kernel/resources.h"
#include "reveal/reveal.h"
#include "win.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string TempDir() {
  char path[] = "/tmp/quib-bench-XXXXXX";
  return mkdtemp(path) ? path : "/tmp";
}

// The saver window with its scene on a headless screen of w x h.
struct Saver {
  std::string windir = TempDir();
  Saver(int w, int h) {
    plat::RuntimeOptions o;
    o.backend = "headless";
    o.screen_width = w;
    o.screen_height = h;
    o.screen_given = true;
    o.saver_mode = true;
    o.command_line = "/s";
    o.windir = windir;
    o.resources = plat::LinkedResourceImage();
    plat::StartRuntime(o);
    hMainInstance = plat::kernel::ModuleInstance();
    LoadString(hMainInstance, 1007, szSaverSection, sizeof szSaverSection);
    CreateSaverWindow(hMainInstance, NULL);
  }
  ~Saver() {
    DestroyWindow(hMainWindow);
    plat::StopRuntime();
    std::error_code ec;
    if (windir != "/tmp") std::filesystem::remove_all(windir, ec);
  }
};

// Nanoseconds of one copy of a lens square in from a screen-wide buffer and
// one copy out to another, row by row, as the tick's two BitBlts move them.
double MemcpyNs(int w, int h, int lens) {
  std::vector<uint32_t> scene(size_t(w) * h, 0x123456), screen(scene.size());
  std::vector<uint32_t> square(size_t(lens) * lens);
  int rows = std::min(lens, h);
  auto once = [&] {
    for (int y = 0; y < rows; y++)
      std::memcpy(&square[size_t(y) * lens], &scene[size_t(y) * w + 3],
                  size_t(lens) * 4);
    for (int y = 0; y < rows; y++)
      std::memcpy(&screen[size_t(y) * w + 3], &square[size_t(y) * lens],
                  size_t(lens) * 4);
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  };
  double best = 1e18;
  for (int rep = 0; rep < 5; rep++) {
    const int n = 200;
    auto t0 = Clock::now();
    for (int i = 0; i < n; i++) once();
    double ns =
        std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / n;
    best = std::min(best, ns);
  }
  return best;
}

void BM_LensTick(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  Saver saver(w, h);
  double ticks_ns = 0;
  int64_t n = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    LensTick(hMainWindow);
    ticks_ns +=
        std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    n++;
  }
  double base = MemcpyNs(w, h, w / 3 + 10);
  double tick = ticks_ns / double(n ? n : 1);
  state.counters["tick_us"] = tick / 1000;
  state.counters["memcpy_us"] = base / 1000;
  state.counters["ratio"] = tick / base;
}
BENCHMARK(BM_LensTick)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

// The real saver, headless, for 60 s of platform time at 1920 x 1080: the
// CPU time its process takes (user + system).
void BM_HeadlessMinute(benchmark::State& state) {
  for (auto _ : state) {
    std::string dir = TempDir();
    std::string script = dir + "/minute.script";
    std::ofstream(script) << "wait 60000\nkey SPACE\n";
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("QUIB_BACKEND", "headless", 1);
      setenv("QUIB_SCREEN", "1920x1080", 1);
      setenv("QUIB_SCRIPT", script.c_str(), 1);
      setenv("QUIB_WINDIR", dir.c_str(), 1);
      setenv("QUIB_LIMIT_MS", "120000", 1);
      unsetenv("QUIB_TRACE");
      execl(QUIB_EXE, QUIB_EXE, "/s", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    rusage usage = {};
    wait4(pid, &status, 0, &usage);
    double cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    state.SetIterationTime(cpu);
    state.counters["cpu_s"] = cpu;
    state.counters["exit"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::error_code ec;
    if (dir != "/tmp") std::filesystem::remove_all(dir, ec);
  }
}
BENCHMARK(BM_HeadlessMinute)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
