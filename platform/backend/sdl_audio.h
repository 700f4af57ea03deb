// The SDL backend's audio: one clip at a time on an audio device of its
// own format.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "backend/backend.h"

namespace plat::sdl {

class Audio {
 public:
  ~Audio() { Close(); }

  // Queues the clip on a device opened for its format and starts it; false
  // when there is no device or the clip cannot be played (it then plays
  // nothing, and its length still passes).
  bool Start(const SoundClip& clip);

  // True once everything queued has left the device. `now` is SDL's tick.
  bool Played(uint64_t now);

  // What the device holds beyond its queue, in milliseconds.
  uint64_t TailMs() const;

  void Close();

 private:
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  uint64_t drained_ = 0;  // when the queue was seen empty
  bool failed_ = false;   // no audio on this host
};

}  // namespace plat::sdl
