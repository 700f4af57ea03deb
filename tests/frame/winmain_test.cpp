// Start-up and shut-down: the Pen Windows registration, the help message
// and the F1 hook, in their order, around a saver start that is refused.
#include <gtest/gtest.h>

#include <vector>

#include "core/runtime.h"
#include "frame/frame.h"
#include "kernel/testing.h"
#include "support/platform_test.h"

namespace {

struct PenCall {
  WORD flags;
  BOOL reg;
  bool hook_installed;  // the F1 hook was in place at the call
};
std::vector<PenCall> g_pen_calls;

void StandInRegisterPenApp(WORD flags, BOOL reg) {
  g_pen_calls.push_back({flags, reg, bool(lpfnHelpHook)});
}

class Startup : public quibtest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    g_pen_calls.clear();
  }
  int RunRefusedSaver() {
    char cmd[] = "/s";
    return WinMain(HINSTANCE(1), HINSTANCE(1), cmd, SW_SHOWNORMAL);
  }
};

TEST_F(Startup, PenWindowsIsRegisteredAroundTheRunAndTheHookInside) {
  ASSERT_TRUE(plat::kernel::testing::InstallPenWindows(
      {{"RegisterPenApp",
        reinterpret_cast<FARPROC>(
            reinterpret_cast<void (*)()>(&StandInRegisterPenApp))}}));
  EXPECT_EQ(RunRefusedSaver(), 0);
  ASSERT_EQ(g_pen_calls.size(), 2u);
  EXPECT_EQ(g_pen_calls[0].flags, 1);
  EXPECT_EQ(g_pen_calls[0].reg, 1);
  EXPECT_FALSE(g_pen_calls[0].hook_installed);
  EXPECT_EQ(g_pen_calls[1].flags, 1);
  EXPECT_EQ(g_pen_calls[1].reg, 0);
  EXPECT_TRUE(g_pen_calls[1].hook_installed);  // unregistered first
  EXPECT_FALSE(lpfnHelpHook);
}

TEST_F(Startup, WithoutPenWindowsNothingIsCalled) {
  // A module of another name offers the entry: it is not Pen Windows.
  ASSERT_TRUE(plat::kernel::testing::InstallModule(
      "NOTPEN", {{"RegisterPenApp",
                  reinterpret_cast<FARPROC>(
                      reinterpret_cast<void (*)()>(&StandInRegisterPenApp))}}));
  EXPECT_EQ(RunRefusedSaver(), 0);
  EXPECT_TRUE(g_pen_calls.empty());
}

TEST_F(Startup, PenWindowsWithoutTheEntryIsLeftAlone) {
  ASSERT_TRUE(plat::kernel::testing::InstallPenWindows({}));
  EXPECT_EQ(RunRefusedSaver(), 0);
  EXPECT_TRUE(g_pen_calls.empty());
}

TEST_F(Startup, HelpMessageIsTheSectionNameAndAllIsUndone) {
  EXPECT_EQ(RunRefusedSaver(), 0);
  EXPECT_STREQ(szSaverSection, "ScreenSaver.Quib");
  EXPECT_NE(wHelpMessage, 0);
  EXPECT_EQ(wHelpMessage, RegisterWindowMessage("SCREENSAVER.QUIB"));
  EXPECT_EQ(hMainInstance, HINSTANCE(1));
  plat::LiveCounts live = plat::CountLive();
  EXPECT_EQ(live.windows, 0);
  EXPECT_EQ(live.procs, 0);
  EXPECT_EQ(live.hooks, 0);
  EXPECT_EQ(live.Total(), 0);
}

}  // namespace
