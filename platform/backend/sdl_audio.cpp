// The SDL backend's audio: SDL's audio is started at the first sound, the
// device plays the clip's own format (SDL converts to what the hardware
// takes), and is closed when the clip has played.
#include "backend/sdl_audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace plat::sdl {
namespace {

// The sound libraries under SDL (ALSA above all) print their complaints to
// standard error when there is no device; a saver without one plays
// silently and says nothing. Standard error points to /dev/null while they
// are set up.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(2);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

bool Audio::Start(const SoundClip& clip) {
  Close();
  if (failed_) return false;
  if (clip.samples_per_second < 1000 || clip.samples_per_second > 192000 ||
      clip.channels < 1 || clip.channels > 8 ||
      (clip.bits_per_sample != 8 && clip.bits_per_sample != 16) ||
      clip.data.empty())
    return false;
  QuietStderr quiet;
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failed_ = true;
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(clip.samples_per_second);
  want.format = clip.bits_per_sample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = static_cast<Uint8>(clip.channels);
  want.samples = 2048;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, 0);
  if (!device_) return false;
  if (SDL_QueueAudio(device_, clip.data.data(),
                     static_cast<Uint32>(clip.data.size())) != 0) {
    Close();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

bool Audio::Played(uint64_t now) {
  if (!device_) return true;
  if (!drained_ && SDL_GetQueuedAudioSize(device_) == 0) drained_ = now;
  return drained_ && now >= drained_ + TailMs();
}

uint64_t Audio::TailMs() const {
  if (!device_) return 0;
  return static_cast<uint64_t>(spec_.samples) * 1000 /
         static_cast<uint64_t>(std::max(spec_.freq, 1));
}

void Audio::Close() {
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
  drained_ = 0;
}

}  // namespace plat::sdl
