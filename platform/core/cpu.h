// The processor's instructions beyond the x86-64 baseline that code may
// use, found once. QUIB_CPU=baseline leaves them all off, so that the plain
// paths are tested on any machine; off x86-64 they are all off.
#pragma once

namespace plat {

struct CpuFeatures {
  bool ssse3 = false, bmi2 = false;
  bool avx512f = false, avx512bw = false, avx512vl = false, avx512vbmi = false,
       avx512bitalg = false;
};

const CpuFeatures& Cpu();

}  // namespace plat
