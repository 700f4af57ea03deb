// The measure every GDI benchmark shares: in each iteration the primitive,
// then a memcpy of `bytes`, both timed, so the baseline runs in the same
// process, on the same cache state, in the same run. The iteration time is
// the primitive's; the counters show the memcpy's time and the ratio
// primitive / memcpy.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace gdibench {

template <class Primitive>
void TimeAgainstMemcpy(benchmark::State& state, size_t bytes,
                       Primitive&& primitive) {
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  using Clock = std::chrono::steady_clock;
  double prim_s = 0, copy_s = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    primitive();
    auto t1 = Clock::now();
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
    auto t2 = Clock::now();
    double dp = std::chrono::duration<double>(t1 - t0).count();
    prim_s += dp;
    copy_s += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(dp);
  }
  state.counters["memcpy_us"] =
      benchmark::Counter(copy_s * 1e6 / state.iterations());
  state.counters["ratio"] =
      benchmark::Counter(copy_s > 0 ? prim_s / copy_s : 0);
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

}  // namespace gdibench
