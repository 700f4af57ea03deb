// The RIFF "WAVE" image that sndPlaySound takes from memory: read with every
// size checked against the bytes that are really there.
#pragma once

#include <cstdint>
#include <span>

#include "backend/backend.h"

namespace plat::mm {

// Reads a RIFF "WAVE" image of PCM samples (1 or 2 channels, 8 or 16 bits)
// out of `image`, the bytes from its start to the end of the memory it lies
// in. The clip's samples are a view into `image`. False for anything
// damaged, truncated or of another kind; then `clip` is untouched.
bool ParseWave(std::span<const uint8_t> image, SoundClip& clip);

}  // namespace plat::mm
