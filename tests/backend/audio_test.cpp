// The SDL backend's audio thread against a sound library of the test's own
// that plays, hangs, loses its device or has none: the caller is held for
// the sound's length and the latency allowance at most, whatever the
// library does.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend/sdl_audio.h"
#include "core/trace.h"

namespace plat::sdl {
namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t)
      .count();
}

// Where a call of the library blocks until the test lets it go.
enum class Hang { kNone, kInit, kOpen, kQueue, kClose };

struct LibraryState {
  std::mutex mutex;
  std::condition_variable cv;
  Hang hang = Hang::kNone;
  bool released = false;
  bool open_fails = false;
  bool gone = false;     // the device goes away once the clip has started
  bool stalled = false;  // the device takes no samples
  int inits = 0, quits = 0, opens = 0, closes = 0;
  std::vector<int16_t> samples;  // all ever queued
  Clock::time_point queued_at;
  size_t bytes = 0;  // of the clip queued last
  int rate = 0;

  void Block(Hang where) {
    std::unique_lock lock(mutex);
    if (hang == where) cv.wait(lock, [&] { return released; });
  }
  void Release() {
    std::lock_guard lock(mutex);
    hang = Hang::kNone;
    released = true;
    cv.notify_all();
  }
};

class FakeLibrary final : public AudioLibrary {
 public:
  explicit FakeLibrary(std::shared_ptr<LibraryState> s) : s_(std::move(s)) {}
  bool Init() override {
    s_->Block(Hang::kInit);
    std::lock_guard lock(s_->mutex);
    ++s_->inits;
    return true;
  }
  void Quit() override {
    std::lock_guard lock(s_->mutex);
    ++s_->quits;
  }
  bool Open(int rate, int, uint32_t& tail_ms) override {
    s_->Block(Hang::kOpen);
    std::lock_guard lock(s_->mutex);
    ++s_->opens;
    s_->rate = rate;
    tail_ms = 10;
    return !s_->open_fails;
  }
  bool Queue(std::span<const int16_t> samples) override {
    std::lock_guard lock(s_->mutex);
    s_->samples.insert(s_->samples.end(), samples.begin(), samples.end());
    s_->bytes = samples.size_bytes();
    s_->queued_at = Clock::now();
    return true;
  }
  // The device takes its samples in real time, or none while it hangs.
  bool Queued(uint32_t& bytes) override {
    s_->Block(Hang::kQueue);
    std::lock_guard lock(s_->mutex);
    if (s_->gone) return false;
    if (s_->stalled) {
      bytes = static_cast<uint32_t>(s_->bytes);
      return true;
    }
    size_t played = static_cast<size_t>(MsSince(s_->queued_at)) *
                    static_cast<size_t>(s_->rate) * 2 / 1000;
    bytes = static_cast<uint32_t>(played >= s_->bytes ? 0 : s_->bytes - played);
    return true;
  }
  void Close() override {
    s_->Block(Hang::kClose);
    std::lock_guard lock(s_->mutex);
    ++s_->closes;
  }

 private:
  std::shared_ptr<LibraryState> s_;
};

// A clip of 8-bit samples at 8000 a second, `ms` long.
struct Clip {
  std::vector<uint8_t> bytes;
  SoundClip clip;
  explicit Clip(uint32_t ms) : bytes(ms * 8) {
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<uint8_t>(i * 7);
    clip.samples_per_second = 8000;
    clip.channels = 1;
    clip.bits_per_sample = 8;
    clip.data = bytes;
  }
};

// Starts the clip and waits as the backend does; the milliseconds the
// caller was held.
long long PlayThrough(Audio& audio, const SoundClip& clip, bool* started) {
  auto begin = Clock::now();
  *started = audio.Start(clip);
  EXPECT_LT(MsSince(begin), 20) << "Start waited for the library";
  while (MsSince(begin) < clip.DurationMs() || !audio.Played())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return MsSince(begin);
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1))
    ++n;
  return n;
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override { trace::CaptureForTests(true); }
  void TearDown() override {
    state_->Release();  // lets a thread left behind end
    trace::CaptureForTests(false);
  }
  std::unique_ptr<Audio> Make() {
    return std::make_unique<Audio>(std::make_unique<FakeLibrary>(state_));
  }
  std::shared_ptr<LibraryState> state_ = std::make_shared<LibraryState>();
  // A margin for a loaded machine.
  static constexpr long long kSlack = 60;
};

TEST(AudioSamples, AreSixteenBitSigned) {
  const uint8_t eight[] = {0, 128, 255};
  SoundClip clip;
  clip.bits_per_sample = 8;
  clip.data = eight;
  EXPECT_EQ(ToSigned16(clip), (std::vector<int16_t>{-32768, 0, 32512}));
  const uint8_t sixteen[] = {0x00, 0x80, 0xff, 0x7f, 0x01, 0x00, 0xff};
  clip.bits_per_sample = 16;
  clip.data = sixteen;  // an odd last byte is no sample
  EXPECT_EQ(ToSigned16(clip), (std::vector<int16_t>{-32768, 32767, 1}));
}

TEST_F(AudioTest, PlaysTheClipForItsLength) {
  Clip clip(150);
  auto audio = Make();
  bool started = false;
  long long held = PlayThrough(*audio, clip.clip, &started);
  EXPECT_TRUE(started);
  EXPECT_GE(held, 150);
  EXPECT_LE(held, 150 + Audio::kLatencyMs + kSlack);
  // The next clip plays on the device still open.
  PlayThrough(*audio, clip.clip, &started);
  EXPECT_TRUE(audio->Quit());
  std::lock_guard lock(state_->mutex);
  std::vector<int16_t> want = ToSigned16(clip.clip);
  want.insert(want.end(), want.begin(), want.end());
  EXPECT_EQ(state_->samples, want);
  EXPECT_EQ(state_->opens, 1);
  EXPECT_EQ(state_->closes, 1);
  EXPECT_EQ(state_->quits, 1);
  EXPECT_EQ(trace::CapturedForTests().find("sound-lost"), std::string::npos);
}

// Wherever the library hangs, the caller goes on after the clip's length
// and the latency; the clips after it play silently, held no longer, while
// it hangs; the trace says so once; the process's end does not wait.
TEST_F(AudioTest, ALibraryThatHangsHoldsNoCaller) {
  for (Hang where : {Hang::kInit, Hang::kOpen, Hang::kQueue}) {
    SCOPED_TRACE(static_cast<int>(where));
    state_ = std::make_shared<LibraryState>();
    state_->hang = where;
    trace::CaptureForTests(true);
    Clip clip(100);
    auto audio = Make();
    for (int i = 0; i < 3; ++i) {
      bool started = false;
      long long held = PlayThrough(*audio, clip.clip, &started);
      EXPECT_EQ(started, i == 0);
      EXPECT_GE(held, 100);
      EXPECT_LE(held, 100 + Audio::kLatencyMs + kSlack);
    }
    EXPECT_EQ(Count(trace::CapturedForTests(), " sound-lost reason=hung"), 1);
    auto begin = Clock::now();
    EXPECT_FALSE(audio->Quit());
    audio.reset();
    EXPECT_LT(MsSince(begin), 50);
    state_->Release();
  }
}

// Once the library answers again, the next clip plays, and the one it held
// up never does.
TEST_F(AudioTest, AfterAHangTheNextClipTriesAfresh) {
  state_->hang = Hang::kOpen;
  Clip clip(100);
  auto audio = Make();
  bool started = false;
  PlayThrough(*audio, clip.clip, &started);
  state_->Release();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  PlayThrough(*audio, clip.clip, &started);
  EXPECT_TRUE(started);
  EXPECT_TRUE(audio->Quit());
  std::lock_guard lock(state_->mutex);
  EXPECT_EQ(state_->samples.size(), clip.bytes.size());
}

// A device that stops taking samples is closed a little after the
// caller's deadline: what it holds never plays late, and the next clip
// plays on a device opened afresh.
TEST_F(AudioTest, ADeviceThatStallsIsGivenUp) {
  state_->stalled = true;
  Clip clip(100);
  auto audio = Make();
  bool started = false;
  long long held = PlayThrough(*audio, clip.clip, &started);
  EXPECT_LE(held, 100 + Audio::kLatencyMs + kSlack);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  {
    std::lock_guard lock(state_->mutex);
    EXPECT_EQ(state_->closes, 1);
    EXPECT_EQ(state_->quits, 1);
    state_->stalled = false;
  }
  PlayThrough(*audio, clip.clip, &started);
  EXPECT_TRUE(started);
  EXPECT_TRUE(audio->Quit());
  EXPECT_EQ(Count(trace::CapturedForTests(), " sound-lost reason=hung"), 1);
  std::lock_guard lock(state_->mutex);
  EXPECT_EQ(state_->opens, 2);
}

// A device closing slowly after its last clip does not hold the caller.
TEST_F(AudioTest, ACloseThatHangsHoldsNoCaller) {
  state_->hang = Hang::kClose;
  state_->gone = true;  // the device goes: the thread closes it, and hangs
  Clip clip(100);
  auto audio = Make();
  bool started = false;
  long long held = PlayThrough(*audio, clip.clip, &started);
  EXPECT_LE(held, 100 + Audio::kLatencyMs + kSlack);
  held = PlayThrough(*audio, clip.clip, &started);
  EXPECT_LE(held, 100 + Audio::kLatencyMs + kSlack);
  auto begin = Clock::now();
  audio.reset();
  EXPECT_LT(MsSince(begin), 600);
}

// A device that goes away, or none at all: silent clips of their length,
// the library started afresh for each, the trace saying it once.
TEST_F(AudioTest, ADeviceGoneOrMissingPlaysSilently) {
  struct Case {
    bool gone, open_fails;
    const char* line;
  };
  for (Case c : {Case{true, false, " sound-lost reason=gone"},
                 Case{false, true, " sound-lost reason=none"}}) {
    SCOPED_TRACE(c.line);
    state_ = std::make_shared<LibraryState>();
    state_->gone = c.gone;
    state_->open_fails = c.open_fails;
    trace::CaptureForTests(true);
    Clip clip(100);
    auto audio = Make();
    for (int i = 0; i < 3; ++i) {
      bool started = false;
      long long held = PlayThrough(*audio, clip.clip, &started);
      EXPECT_GE(held, 100);
      EXPECT_LE(held, 100 + kSlack);
    }
    EXPECT_TRUE(audio->Quit());
    EXPECT_EQ(Count(trace::CapturedForTests(), " sound-lost "), 1);
    EXPECT_EQ(Count(trace::CapturedForTests(), c.line), 1);
    std::lock_guard lock(state_->mutex);
    EXPECT_EQ(state_->inits, 3);
    EXPECT_EQ(state_->quits, 3);
  }
}

}  // namespace
}  // namespace plat::sdl
