// The saver as the user sees it, run headless from a script: one disc of
// picture on black at the path's positions, the fanfare at the bounces with
// the lens standing still meanwhile, and a clean end.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "e2e.h"
#include "platform_test.h"
#include "reveal/lens_model.h"

namespace {

using quibtest::Picture;
using quibtest::QuibResult;
using quibtest::QuibRun;

constexpr long kTickMs = 55;
constexpr long kSoundMs = 7760;  // 171,086 samples at 22,050 Hz, rounded up

struct Size {
  int width, height;
  std::string Name() const {
    return std::to_string(width) + "x" + std::to_string(height);
  }
};

// The lens positions after 0, 1, 2 ... ticks (without sound).
std::vector<lenstest::LensState> Path(Size s, int ticks) {
  std::vector<lenstest::LensState> path(1);
  lenstest::LensState lens;
  for (int i = 0; i < ticks; i++) {
    lenstest::Advance(lens, s.width, s.height);
    path.push_back(lens);
  }
  return path;
}

// The tick count in [first, last] whose position the snapshot shows
// exactly, or -1; `why` tells what the closest one got wrong.
int MatchTick(const Picture& pic, Size s, const lenstest::Poster& poster,
              int first, int last, std::string& why) {
  std::vector<lenstest::LensState> path = Path(s, last);
  long best = -1;
  for (int n = std::max(first, 0); n <= last; n++) {
    lenstest::Mismatch m = lenstest::CompareDisc(
        pic.pixels.data(), s.width, s.height, poster, path[n].x, path[n].y);
    if (m.Clean()) return n;
    if (best < 0 || m.inside + m.outside < best) {
      best = m.inside + m.outside;
      why = "tick " + std::to_string(n) + ": " + std::to_string(m.inside) +
            " picture pixels wrong, " + std::to_string(m.outside) +
            " not black, first " + m.first;
    }
  }
  return -1;
}

QuibRun Saver(Size s, const std::string& script, bool sound) {
  QuibRun run;
  run.args = {"/s"};
  run.screen = s.Name();
  run.script = script;
  run.windir = quibtest::MakeTempDir();
  std::ofstream(run.windir + "/control.ini")
      << "[ScreenSaver.Quib]\r\nSound=" << (sound ? 1 : 0) << "\r\n";
  return run;
}

void ExpectCleanEnd(const QuibResult& r) {
  EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
  std::vector<std::string> live = r.Events("live");
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(QuibResult::Field(live[0], "objects"), "0") << live[0];
  EXPECT_TRUE(r.Events("messagebox").empty());
}

void Cleanup(const QuibRun& run, const QuibResult& r) {
  quibtest::RemoveTree(r.dir);
  quibtest::RemoveTree(run.windir);
}

class LensRun : public testing::TestWithParam<Size> {
 protected:
  lenstest::Poster poster_ = lenstest::LoadPoster();
};

// Three snapshots along the way, across the first bounces: each shows the
// one disc at a position of the path near its time, black elsewhere.
TEST_P(LensRun, SnapshotsShowOneDiscOnThePath) {
  ASSERT_EQ(poster_.width, 465);
  const Size s = GetParam();
  QuibRun run = Saver(s,
                      "wait 3000\nsnap a.bmp\nwait 6000\nsnap b.bmp\n"
                      "wait 9000\nsnap c.bmp\nkey SPACE\n",
                      false);
  QuibResult r = quibtest::RunQuib(run);
  ExpectCleanEnd(r);
  EXPECT_TRUE(r.Events("sound").empty());
  const std::pair<const char*, long> snaps[] = {
      {"a.bmp", 3000}, {"b.bmp", 9000}, {"c.bmp", 18000}};
  for (const auto& [file, ms] : snaps) {
    Picture pic = quibtest::ReadBmpSnapshot(r.dir + "/" + file);
    ASSERT_EQ(pic.width, s.width) << file;
    ASSERT_EQ(pic.height, s.height) << file;
    std::string why;
    int n = MatchTick(pic, s, poster_, int(ms / kTickMs) - 3,
                      int(ms / kTickMs) + 2, why);
    EXPECT_GE(n, 0) << s.Name() << " " << file << " at " << ms
                    << " ms: no position of the path fits; closest " << why;
  }
  Cleanup(run, r);
}

INSTANTIATE_TEST_SUITE_P(Screens, LensRun,
                         testing::Values(Size{640, 480}, Size{800, 600},
                                         Size{1024, 768}, Size{1200, 380}),
                         [](const testing::TestParamInfo<Size>& info) {
                           return info.param.Name();
                         });

// The first bounce at 640 x 480 is at the bottom edge. With the music on it
// plays once, and while it plays the lens stands where it bounced: a
// snapshot asked for during the sound shows that position. Without music
// the lens has moved on by then.
TEST(LensSound, LensStandsStillWhileTheFanfarePlays) {
  lenstest::Poster poster = lenstest::LoadPoster();
  const Size s{640, 480};
  int bounce = 0;  // the tick whose bounce test fires first
  for (lenstest::LensState lens; !lenstest::Advance(lens, s.width, s.height);)
    bounce++;
  bounce++;
  const std::string script = "wait 10000\nsnap s.bmp\nkey SPACE\n";

  QuibRun run = Saver(s, script, true);
  QuibResult r = quibtest::RunQuib(run);
  ExpectCleanEnd(r);
  std::vector<std::string> sounds = r.Events("sound");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(QuibResult::Field(sounds[0], "bytes"), "171086");
  EXPECT_EQ(QuibResult::Field(sounds[0], "ms"), std::to_string(kSoundMs));
  long soundAt = 0, exitAt = 0;
  for (size_t i = 0; i < r.trace.size(); i++) {
    if (r.trace[i].rfind("sound ", 0) == 0) soundAt = r.times[i];
    if (r.trace[i].rfind("exit ", 0) == 0) exitAt = r.times[i];
  }
  EXPECT_NEAR(soundAt, bounce * kTickMs, 2 * kTickMs);
  EXPECT_GE(exitAt, soundAt + kSoundMs);
  std::string why;
  Picture pic = quibtest::ReadBmpSnapshot(r.dir + "/s.bmp");
  ASSERT_EQ(pic.width, s.width);
  // the snapshot waits for the sound's end like input does; the pending
  // tick may come first
  int n = MatchTick(pic, s, poster, bounce, bounce + 1, why);
  EXPECT_TRUE(n == bounce || n == bounce + 1) << why;
  Cleanup(run, r);

  QuibRun quiet = Saver(s, script, false);
  QuibResult q = quibtest::RunQuib(quiet);
  ExpectCleanEnd(q);
  EXPECT_TRUE(q.Events("sound").empty());
  pic = quibtest::ReadBmpSnapshot(q.dir + "/s.bmp");
  ASSERT_EQ(pic.width, s.width);
  n = MatchTick(pic, s, poster, 10000 / kTickMs - 3, 10000 / kTickMs + 2, why);
  EXPECT_GE(n, 0) << why;
  Cleanup(quiet, q);
}

// Sound lines of a run, with their times.
std::vector<long> SoundTimes(const QuibResult& r) {
  std::vector<long> times;
  for (size_t i = 0; i < r.trace.size(); i++)
    if (r.trace[i].rfind("sound ", 0) == 0) times.push_back(r.times[i]);
  return times;
}

// On a square screen the lens meets the corners: the x and the y test fire
// in one tick, and the fanfare plays once.
TEST(LensSound, CornerBouncePlaysOnce) {
  QuibRun run = Saver({600, 600}, "wait 8000\nkey SPACE\n", true);
  QuibResult r = quibtest::RunQuib(run);
  ExpectCleanEnd(r);
  EXPECT_EQ(SoundTimes(r).size(), 1u);
  Cleanup(run, r);
}

// More than three times as wide as high, the lens is capped at the
// screen's height less two steps: with the music on it still moves between
// the fanfares (three silent ticks from one edge to the other), so a
// pointer move after the first fanfare ends the saver before the second.
TEST(LensSound, FlatScreenMovesBetweenFanfares) {
  QuibRun run = Saver({1200, 380},
                      "wait 8000\nmove 10 10\nwait 100\nmove 300 300\n", true);
  QuibResult r = quibtest::RunQuib(run);
  ExpectCleanEnd(r);
  std::vector<long> times = SoundTimes(r);
  ASSERT_EQ(times.size(), 1u);
  std::vector<std::string> exits = r.Events("exit");
  ASSERT_EQ(exits.size(), 1u);
  long exit_at = r.times[std::find(r.trace.begin(), r.trace.end(), exits[0]) -
                         r.trace.begin()];
  EXPECT_GE(exit_at, times[0] + kSoundMs);
  EXPECT_LT(exit_at, times[0] + kSoundMs + 4 * kTickMs);
  Cleanup(run, r);
}

}  // namespace
