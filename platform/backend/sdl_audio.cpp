// The SDL backend's audio: the caller's side waits on a deadline, the audio
// thread makes the library's calls. The thread keeps a device open a while
// after a clip, so that the next one of the same form plays on it at once;
// after any trouble it ends the library, so that the next clip starts it
// afresh.
#include "backend/sdl_audio.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

#include "core/trace.h"

namespace plat::sdl {
namespace {

uint64_t NowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// How long an idle device stays open for the next clip.
constexpr auto kLinger = std::chrono::seconds(2);
// A clip the thread gets to later than this after its start plays silently
// rather than late.
constexpr uint64_t kLateMs = 50;
// How long after the caller's deadline a device that stopped taking its
// samples is given up: closed, so that what it still holds never plays
// late.
constexpr uint64_t kGiveUpMs = 200;
// How long the process's end waits for the library to end.
constexpr auto kQuitWait = std::chrono::milliseconds(500);

struct Job {
  uint64_t serial = 0;
  uint64_t posted = 0;
  uint64_t deadline = 0;  // the caller's
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;
};

}  // namespace

struct AudioShared {
  std::mutex mutex;
  std::condition_variable cv;
  std::optional<Job> job;      // for the thread to take
  bool quit = false;           // the thread is to end the library and stop
  bool done = false;           // it has
  bool busy = false;           // it is inside the library for a clip
  uint64_t finished = 0;       // the serial of the last clip it ended
  const char* lost = nullptr;  // why the device was lost, not yet traced
  bool played = false;         // a clip played through since the last look
};

namespace {

// The audio thread: takes one clip at a time and plays it to its end.
class Worker {
 public:
  Worker(std::unique_ptr<AudioLibrary> library,
         std::shared_ptr<AudioShared> shared)
      : lib_(std::move(library)), shared_(std::move(shared)) {}

  void Run() {
    std::unique_lock lock(shared_->mutex);
    for (;;) {
      auto ready = [&] { return shared_->job || shared_->quit; };
      if (open_) {
        if (!shared_->cv.wait_for(lock, kLinger, ready)) {
          Outside(lock, [&] { CloseDevice(); });
          continue;
        }
      } else {
        shared_->cv.wait(lock, ready);
      }
      if (shared_->quit) {
        Outside(lock, [&] { Reset(); });
        shared_->done = true;
        shared_->cv.notify_all();
        return;
      }
      Job job = std::move(*shared_->job);
      shared_->job.reset();
      const char* lost = nullptr;
      Outside(lock, [&] { lost = Play(job); });
      shared_->finished = job.serial;
      if (lost) shared_->lost = lost;
      if (!lost) shared_->played = true;
    }
  }

 private:
  // Runs `f` in the library with the lock released, marked busy.
  template <class F>
  void Outside(std::unique_lock<std::mutex>& lock, F f) {
    shared_->busy = true;
    lock.unlock();
    f();
    lock.lock();
    shared_->busy = false;
  }

  bool Stopping() {
    std::lock_guard lock(shared_->mutex);
    return shared_->quit;
  }

  // Plays the clip to its end; why it could not, or nullptr.
  const char* Play(const Job& job) {
    if (NowMs() > job.posted + kLateMs) return nullptr;  // silently
    if (open_ && (rate_ != job.rate || channels_ != job.channels))
      CloseDevice();
    if (!open_) {
      if (!started_ && !(started_ = lib_->Init())) return "none";
      if (!lib_->Open(job.rate, job.channels, tail_ms_)) {
        Reset();
        return "none";
      }
      open_ = true;
      rate_ = job.rate;
      channels_ = job.channels;
      // A library that took its time: the caller has gone on without
      // this clip.
      if (NowMs() > job.posted + kLateMs) return nullptr;
    }
    if (!lib_->Queue(job.samples)) {
      Reset();
      return "gone";
    }
    // Played once the queue is empty and the device's own buffer has had
    // the time to play out.
    uint64_t drained = 0;
    for (;;) {
      uint32_t queued = 0;
      if (!lib_->Queued(queued)) {
        Reset();
        return "gone";
      }
      uint64_t now = NowMs();
      if (queued == 0 && !drained) drained = now;
      if (drained && now >= drained + tail_ms_) return nullptr;
      if (Stopping()) return nullptr;
      if (now > job.deadline + kGiveUpMs) {
        Reset();
        return "hung";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  void CloseDevice() {
    if (open_) lib_->Close();
    open_ = false;
  }

  void Reset() {
    CloseDevice();
    if (started_) lib_->Quit();
    started_ = false;
  }

  std::unique_ptr<AudioLibrary> lib_;
  std::shared_ptr<AudioShared> shared_;
  bool started_ = false;
  bool open_ = false;
  int rate_ = 0;
  int channels_ = 0;
  uint32_t tail_ms_ = 0;
};

}  // namespace

std::vector<int16_t> ToSigned16(const SoundClip& clip) {
  std::vector<int16_t> out;
  if (clip.bits_per_sample == 8) {
    out.reserve(clip.data.size());
    for (uint8_t b : clip.data)
      out.push_back(static_cast<int16_t>((int{b} - 128) * 256));
  } else {
    out.reserve(clip.data.size() / 2);
    for (size_t i = 0; i + 1 < clip.data.size(); i += 2)
      out.push_back(
          static_cast<int16_t>(clip.data[i] | (clip.data[i + 1] << 8)));
  }
  return out;
}

Audio::Audio(std::unique_ptr<AudioLibrary> library)
    : library_(std::move(library)), shared_(std::make_shared<AudioShared>()) {}

Audio::~Audio() { Quit(); }

bool Audio::Start(const SoundClip& clip) {
  waiting_ = false;
  deadline_ = NowMs() + clip.DurationMs() + kLatencyMs;
  if (quit_ || clip.samples_per_second < 1000 ||
      clip.samples_per_second > 192000 || clip.channels < 1 ||
      clip.channels > 8 ||
      (clip.bits_per_sample != 8 && clip.bits_per_sample != 16) ||
      clip.data.empty())
    return false;
  Job job;
  job.serial = ++serial_;
  job.rate = static_cast<int>(clip.samples_per_second);
  job.channels = clip.channels;
  job.samples = ToSigned16(clip);
  if (!thread_.joinable())
    thread_ =
        std::thread([lib = std::move(library_), shared = shared_]() mutable {
          Worker(std::move(lib), std::move(shared)).Run();
        });
  std::unique_lock lock(shared_->mutex);
  if (shared_->lost) Note(std::exchange(shared_->lost, nullptr));
  // A device that still holds the thread with a clip past its deadline
  // has hung: this clip plays silently.
  if (overdue_ && shared_->busy) {
    Note("hung");
    return false;
  }
  overdue_ = false;
  job.posted = NowMs();
  job.deadline = deadline_;
  shared_->job = std::move(job);
  shared_->cv.notify_all();
  waiting_ = true;
  return true;
}

bool Audio::Played() {
  if (!waiting_) return true;
  std::unique_lock lock(shared_->mutex);
  if (shared_->finished == serial_) {
    waiting_ = false;
    if (shared_->lost) Note(std::exchange(shared_->lost, nullptr));
    if (std::exchange(shared_->played, false)) noted_ = false;
    return true;
  }
  if (NowMs() < deadline_) return false;
  waiting_ = false;
  overdue_ = true;
  return true;
}

void Audio::Note(const char* reason) {
  if (noted_) return;
  noted_ = true;
  trace::Line("sound-lost").Raw("reason", reason);
}

bool Audio::Quit() {
  if (quit_) return ended_;
  quit_ = true;
  if (!thread_.joinable()) return ended_ = true;
  std::unique_lock lock(shared_->mutex);
  shared_->quit = true;
  shared_->job.reset();
  shared_->cv.notify_all();
  bool held = overdue_ && shared_->busy;
  if (!held)
    shared_->cv.wait_for(lock, kQuitWait, [&] { return shared_->done; });
  bool done = shared_->done;
  lock.unlock();
  // A thread held by a device is left to the process's end: it owns only
  // what it shares with this object.
  if (done) {
    thread_.join();
  } else {
    thread_.detach();
  }
  return ended_ = done;
}

}  // namespace plat::sdl
