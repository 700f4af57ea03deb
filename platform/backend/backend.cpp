#include "backend.h"

namespace plat {

uint32_t SoundClip::DurationMs() const {
  uint32_t bytes_per_second =
      samples_per_second * channels * ((bits_per_sample + 7) / 8);
  if (bytes_per_second == 0) return 0;
  return static_cast<uint32_t>(
      (static_cast<uint64_t>(data.size()) * 1000 + bytes_per_second - 1) /
      bytes_per_second);
}

}  // namespace plat
