// The lens on the headless screen, tick by tick: the one disc of picture on
// black at each position of the path, the bounce limits, the fanfare at
// bounces, and nothing left when the saver window goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>

#include "core/screen.h"
#include "e2e.h"
#include "frame/frame.h"
#include "kernel/resources.h"
#include "password/password.h"
#include "platform_test.h"
#include "reveal/lens_model.h"
#include "reveal/reveal.h"

namespace {

// The module's lens is never reset, not even between tests of one
// process: this mirrors it through every tick the tests make.
lenstest::LensState g_lens;

// The fanfare's length: 171,086 samples at 22,050 a second, rounded up.
constexpr uint32_t kSoundMs = 7760;

struct Screen {
  int width, height;
  int maxX, maxY;        // where the lens turns at the right and the bottom
  int posterX, posterY;  // where the poster's top-left corner lies
};
void PrintTo(const Screen& s, std::ostream* os) {
  *os << s.width << "x" << s.height;
}

class LensTest : public quibtest::PlatformTest,
                 public testing::WithParamInterface<Screen> {
 protected:
  void Configure(plat::RuntimeOptions& options) override {
    options.screen_width = GetParam().width;
    options.screen_height = GetParam().height;
    options.screen_given = true;
    options.saver_mode = true;
    options.command_line = "/s";
  }

  void StartSaver(bool sound) {
    if (sound) {
      std::ofstream ini(WinDir() + "/control.ini");
      ini << "[ScreenSaver.Quib]\r\nSound=1\r\n";
    }
    hMainInstance = plat::kernel::ModuleInstance();
    LoadString(hMainInstance, 1007, szSaverSection, sizeof szSaverSection);
    ASSERT_TRUE(CreateSaverWindow(hMainInstance, NULL));
    ASSERT_TRUE(hMainWindow);
  }

  // One tick, mirrored; answers whether it bounced.
  bool Tick() {
    bool bounced =
        lenstest::Advance(g_lens, GetParam().width, GetParam().height);
    LensTick(hMainWindow);
    return bounced;
  }

  lenstest::Mismatch Compare(int x0 = 0, int y0 = 0, int x1 = 1 << 30,
                             int y1 = 1 << 30) {
    return lenstest::CompareDisc(plat::TheScreen().Pixels().data(),
                                 GetParam().width, GetParam().height, poster_,
                                 g_lens.x, g_lens.y, x0, y0, x1, y1);
  }

  int SoundLines() {
    std::string t = Trace();
    int n = 0;
    for (size_t at = 0; (at = t.find(" sound ", at)) != std::string::npos; at++)
      n++;
    return n;
  }

  lenstest::Poster poster_ = lenstest::LoadPoster();
};

// Along two full crossings each way, every tick shows exactly the disc at
// the mirrored position and black around it (the squares of this tick and
// the last are checked every tick, the whole screen now and then), and the
// lens turns where the table of limits says.
TEST_P(LensTest, ShowsOneDiscAlongThePath) {
  ASSERT_EQ(poster_.width, 465);
  ASSERT_EQ(poster_.height, 600);
  const Screen s = GetParam();
  // the discs are compared with the poster placed here
  lenstest::Origin o = lenstest::PosterOrigin(poster_, s.width, s.height);
  EXPECT_EQ(o.x, s.posterX);
  EXPECT_EQ(o.y, s.posterY);
  StartSaver(false);
  const int lens = lenstest::LensSize(s.width, s.height);
  const int ticks = 2 * (std::max(s.maxX, s.maxY) + 6) / 3 + 10;
  // the lens may come from another screen's path: its range on this one
  // counts from its first turn on each axis
  int minX = 1 << 20, maxX = -(1 << 20), minY = minX, maxY = maxX;
  bool turnedX = false, turnedY = false;
  for (int i = 0; i < ticks; i++) {
    int px = g_lens.x, py = g_lens.y;
    bool right = g_lens.right, down = g_lens.down;
    Tick();
    ASSERT_EQ(g_lens.x % 3, 0);
    turnedX |= right != g_lens.right;
    turnedY |= down != g_lens.down;
    if (turnedX)
      minX = std::min({minX, px, g_lens.x}),
      maxX = std::max({maxX, px, g_lens.x});
    if (turnedY)
      minY = std::min({minY, py, g_lens.y}),
      maxY = std::max({maxY, py, g_lens.y});
    lenstest::Mismatch m =
        i % 60 == 0 ? Compare()
                    : Compare(std::min(px, g_lens.x), std::min(py, g_lens.y),
                              std::max(px, g_lens.x) + lens,
                              std::max(py, g_lens.y) + lens);
    ASSERT_TRUE(m.Clean()) << "tick " << i << " lens at " << g_lens.x << ","
                           << g_lens.y << ": " << m.inside
                           << " pixels of picture wrong, " << m.outside
                           << " outside not black; first " << m.first;
  }
  EXPECT_EQ(minX, -3);
  EXPECT_EQ(maxX, s.maxX);
  EXPECT_EQ(minY, -3);
  EXPECT_EQ(maxY, s.maxY);
  DestroyWindow(hMainWindow);
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// With the music on, each tick that bounces plays the fanfare once, a
// corner bounce too, and the clock stands for its length; other ticks are
// silent.
TEST_P(LensTest, FanfareAtEveryBounceOnce) {
  StartSaver(true);
  ASSERT_EQ(wSoundSwitch, 1);
  const Screen s = GetParam();
  const int ticks = std::min(2 * (std::max(s.maxX, s.maxY) + 6) / 3, 300);
  int bounces = 0;
  for (int i = 0; i < ticks; i++) {
    uint32_t before = plat::NowMs();
    Tick();
    // a bounce of an earlier, silent run may still be waiting
    bool bounced = g_lens.bounced;
    g_lens.bounced = false;
    bounces += bounced;
    EXPECT_EQ(plat::NowMs() - before, bounced ? kSoundMs : 0u) << "tick " << i;
    ASSERT_EQ(SoundLines(), bounces) << "tick " << i;
  }
  EXPECT_GT(bounces, 0);
  EXPECT_NE(Trace().find(" sound bytes=171086 ms=7760\n"), std::string::npos);
  DestroyWindow(hMainWindow);
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

TEST_P(LensTest, SilentWithMusicOff) {
  StartSaver(false);
  for (int i = 0; i < 300; i++) {
    uint32_t before = plat::NowMs();
    Tick();
    ASSERT_EQ(plat::NowMs(), before);
  }
  EXPECT_EQ(SoundLines(), 0);
  DestroyWindow(hMainWindow);
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LensTest,
    testing::Values(Screen{640, 480, 420, 258, 88, -60},
                    Screen{800, 600, 525, 327, 168, 0},
                    Screen{1024, 768, 675, 420, 280, 84},
                    // more than three times as wide as high: the lens is
                    // capped at the height less two steps
                    Screen{1200, 380, 828, 9, 368, -110},
                    // square: every bounce is a corner bounce
                    Screen{600, 600, 393, 393, 68, 0}),
    [](const testing::TestParamInfo<Screen>& info) {
      return std::to_string(info.param.width) + "x" +
             std::to_string(info.param.height);
    });

// On a screen more than three times as wide as it is high, a third of the
// width would not fit: the lens is as high as the screen less two steps,
// so y swings between -3 and 9, it bounces at the edges only (every fourth
// tick at the top or bottom, not at every one), the disc whole.
class FlatScreenTest : public LensTest {};
TEST_P(FlatScreenTest, TheLensFitsAndTravels) {
  const Screen s = GetParam();
  ASSERT_EQ(lenstest::LensSize(s.width, s.height), s.height - 6);
  StartSaver(false);
  // the first ticks may still be coming back from another screen's path
  while (g_lens.y > 9) Tick();
  int bounces = 0;
  for (int i = 0; i < 40; i++) {
    int px = g_lens.x, py = g_lens.y;
    bounces += Tick();
    EXPECT_TRUE(g_lens.y >= -3 && g_lens.y <= s.maxY) << g_lens.y;
    lenstest::Mismatch m =
        i % 8 == 0 ? Compare()
                   : Compare(std::min(px, g_lens.x), std::min(py, g_lens.y),
                             std::max(px, g_lens.x) + s.height,
                             std::max(py, g_lens.y) + s.height);
    ASSERT_TRUE(m.Clean()) << "tick " << i << ": " << m.first;
  }
  EXPECT_LE(bounces, 12);
  DestroyWindow(hMainWindow);
  EXPECT_EQ(plat::CountLive().Total(), 0);
}
INSTANTIATE_TEST_SUITE_P(Flat, FlatScreenTest,
                         testing::Values(Screen{1200, 380, 828, 9, 368, -110},
                                         Screen{3840, 1080, 2769, 9, 1688,
                                                240}),
                         [](const testing::TestParamInfo<Screen>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

// The settings: both switches from the saver's section, 0 when absent.
class SettingsTest : public quibtest::PlatformTest {};
TEST_F(SettingsTest, SwitchesComeFromTheSaverSection) {
  hMainInstance = plat::kernel::ModuleInstance();
  LoadString(hMainInstance, 1007, szSaverSection, sizeof szSaverSection);
  LoadSaverStrings();
  struct Case {
    const char* ini;
    WORD sound, protect;
  } const cases[] = {
      {"", 0, 0},
      {"[ScreenSaver.Quib]\r\nSound=1\r\nPWProtected=1\r\n", 1, 1},
      {"[ScreenSaver.Quib]\r\nSound=7\r\n", 7, 0},
      {"[ScreenSaver]\r\nSound=1\r\nPWProtected=1\r\n", 0, 0},
  };
  for (const Case& c : cases) {
    std::ofstream(WinDir() + "/control.ini", std::ios::trunc) << c.ini;
    wSoundSwitch = wProtectSwitch = 99;
    ReadSaverSettings();
    EXPECT_EQ(wSoundSwitch, c.sound) << c.ini;
    EXPECT_EQ(wProtectSwitch, c.protect) << c.ini;
  }
}

}  // namespace
