// The SDL backend's audio: one clip at a time, played by a thread of its
// own that makes every call into the sound library. A sound server can
// stop answering in any of them (opening, playing, closing); the thread
// that runs the module only ever waits for the sound's own length plus a
// small allowance for the device's latency, and leaves a device that does
// not keep up behind.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "backend/backend.h"

namespace plat::sdl {

// The sound library as the audio thread uses it; every call may block for
// as long as the sound server pleases. Samples are 16-bit signed in the
// host's byte order, channels interleaved.
class AudioLibrary {
 public:
  virtual ~AudioLibrary() = default;
  virtual bool Init() = 0;
  virtual void Quit() = 0;
  // Opens the device, running; `tail_ms` is what it holds beyond its queue.
  virtual bool Open(int rate, int channels, uint32_t& tail_ms) = 0;
  virtual bool Queue(std::span<const int16_t> samples) = 0;
  // Bytes still queued; false when the device has gone.
  virtual bool Queued(uint32_t& bytes) = 0;
  virtual void Close() = 0;
};

// The library under SDL.
std::unique_ptr<AudioLibrary> SdlAudioLibrary();

// The clip's samples as 16-bit signed: 8-bit unsigned 128, silence, is 0.
std::vector<int16_t> ToSigned16(const SoundClip& clip);

// What the caller's side and the audio thread share.
struct AudioShared;

class Audio {
 public:
  // How much longer than its samples a sound may hold the caller: the
  // device's latency.
  static constexpr uint32_t kLatencyMs = 80;

  explicit Audio(std::unique_ptr<AudioLibrary> library = SdlAudioLibrary());
  // Ends the audio thread, or leaves it behind when it is held by a device.
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Hands the clip to the audio thread and returns at once. False when it
  // plays silently: a clip of a form the device does not take, or the
  // audio thread still held by a device that hung.
  bool Start(const SoundClip& clip);

  // True once the clip has played or could not (the caller still waits
  // for its length), and at the latest once its length and the latency
  // allowance have passed since Start, whatever the device does.
  bool Played();

  // Ends the sound library for the process's end. False when a device
  // holds the audio thread: the library's state is then left alone (SDL
  // must not be quit as a whole).
  bool Quit();

 private:
  void Note(const char* reason);

  std::unique_ptr<AudioLibrary> library_;  // until the thread takes it
  std::shared_ptr<AudioShared> shared_;    // with the thread, which may
  std::thread thread_;                     // outlive this object
  uint64_t serial_ = 0;                    // of the clip started last
  uint64_t deadline_ = 0;  // when Played answers true at the latest
  bool waiting_ = false;   // for the clip started last
  bool overdue_ = false;   // a clip outlasted its deadline on the thread
  bool noted_ = false;     // the trace has said the device is lost
  bool quit_ = false;
  bool ended_ = false;  // the library ended at Quit
};

}  // namespace plat::sdl
