/*
 * Turns a RIFF image in memory into a SoundClip by walking its chunks in order. The format chunk
 * must pass its checks before the sample chunk is accepted, and the first sample chunk ends the
 * walk. Results gather in a local clip and reach the caller's clip only on success.
 */
#include "mm/wave.h"

#include <cstring>

namespace plat::mm {
namespace {

uint32_t Dword(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
         (uint32_t{p[3]} << 24);
}
uint16_t Word(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

constexpr uint16_t kFormatPcm = 1;

}  // namespace

bool ParseWave(std::span<const uint8_t> image, SoundClip& clip) {
  if (image.size() < 12) return false;
  const uint8_t* p = image.data();
  if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
    return false;
  // The RIFF chunk must lie whole within the memory it came in.
  uint64_t riff_end = uint64_t{Dword(p + 4)} + 8;
  // The sum is 64-bit, so a claimed size of 0xFFFFFFFF cannot wrap round to 7. Below 12 the WAVE
  // tag would lie outside its chunk.
  if (riff_end > image.size() || riff_end < 12) return false;

  bool have_format = false;
  SoundClip found;
  uint16_t block_align = 0;
  uint64_t pos = 12;
  while (pos + 8 <= riff_end) {
    const uint8_t* chunk = p + pos;
    uint64_t size = Dword(chunk + 4);
    uint64_t body = pos + 8;
    if (body + size > riff_end) return false;  // a chunk past the end
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) return false;
      uint16_t format = Word(chunk + 8);
      found.channels = Word(chunk + 10);
      found.samples_per_second = Dword(chunk + 12);
      block_align = Word(chunk + 20);
      found.bits_per_sample = Word(chunk + 22);
      if (format != kFormatPcm) return false;
      if (found.channels != 1 && found.channels != 2) return false;
      if (found.bits_per_sample != 8 && found.bits_per_sample != 16)
        return false;
      if (found.samples_per_second == 0 || found.samples_per_second > 192000)
        return false;
      // Also rules out zero, by which the data size is divided later: 16-bit stereo needs 2 * (16
      // / 8) = 4.
      if (block_align != found.channels * (found.bits_per_sample / 8))
        return false;
      have_format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_format) return false;  // samples before their format
      // Only whole sample frames are played.
      uint64_t frames = size / block_align;
      found.data = image.subspan(body, frames * block_align);
      clip = found;
      return true;
    }
    // A 5-byte chunk at 12 has its body at 20, and the next chunk starts at 26.
    pos = body + size + (size & 1);  // chunks are padded to even sizes
  }
  return false;  // no samples
}

}  // namespace plat::mm
