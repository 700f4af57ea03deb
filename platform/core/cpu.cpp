#include "core/cpu.h"

#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

CpuFeatures Detect() {
  CpuFeatures f;
  const char* v = std::getenv("QUIB_CPU");
  if (v && std::strcmp(v, "baseline") == 0) return f;
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  f.ssse3 = __builtin_cpu_supports("ssse3");
  f.bmi2 = __builtin_cpu_supports("bmi2");
  f.avx512f = __builtin_cpu_supports("avx512f");
  f.avx512bw = __builtin_cpu_supports("avx512bw");
  f.avx512vl = __builtin_cpu_supports("avx512vl");
  f.avx512vbmi = __builtin_cpu_supports("avx512vbmi");
  f.avx512bitalg = __builtin_cpu_supports("avx512bitalg");
#endif
  return f;
}

}  // namespace

const CpuFeatures& Cpu() {
  static const CpuFeatures features = Detect();
  return features;
}

}  // namespace plat
