// The sound library of the audio thread: SDL's audio, started with
// SDL_AudioInit rather than as a subsystem, so that quitting SDL does not
// reach into a device the thread has had to leave behind.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "backend/sdl_audio.h"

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

class SdlLibrary final : public AudioLibrary {
 public:
  bool Init() override {
    QuietStderr quiet;
    return SDL_AudioInit(nullptr) == 0;
  }

  void Quit() override { SDL_AudioQuit(); }

  bool Open(int rate, int channels, uint32_t& tail_ms) override {
    QuietStderr quiet;
    // 16-bit signed whatever the clip: a server that fills the device's
    // buffer with zero bytes (at its close) then fills it with silence.
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 1024;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) return false;
    tail_ms = static_cast<uint32_t>(
        have.samples * 1000 /
        static_cast<unsigned>(have.freq > 0 ? have.freq : 1));
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  bool Queue(std::span<const int16_t> samples) override {
    return SDL_QueueAudio(device_, samples.data(),
                          static_cast<Uint32>(samples.size_bytes())) == 0;
  }

  bool Queued(uint32_t& bytes) override {
    if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) return false;
    bytes = SDL_GetQueuedAudioSize(device_);
    return true;
  }

  void Close() override {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }

 private:
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<AudioLibrary> SdlAudioLibrary() {
  return std::make_unique<SdlLibrary>();
}

}  // namespace plat::sdl
