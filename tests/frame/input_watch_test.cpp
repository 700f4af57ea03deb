// The saver window's reaction to input: the movement test with its
// baseline, the unlock gate, the pointer nudge, and the messages the window
// refuses. The window under test is a plain full-screen popup whose
// procedure is the frame's default procedure.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime.h"
#include "frame/frame.h"
#include "password/module_fixture.h"
#include "password/password.h"

namespace {

class InputWatch : public quibtest::SaverWindowTest {
 protected:
  InputWatch()
      : SaverWindowTest("InputWatchTest", DefaultSaverProc, CS_DBLCLKS) {}
  void SetUp() override {
    SaverWindowTest::SetUp();
    fBaselineRecorded = FALSE;
    ptBaseline = POINT{0, 0};
    fUnlockInProgress = FALSE;
    Drain();
  }
  void TearDown() override {
    driver_.reset();
    SaverWindowTest::TearDown();
  }

  // The prompts to come answered by `steps`.
  void Answer(std::vector<quibtest::DialogDriver::DialogStep> steps) {
    driver_.emplace(saver_, std::move(steps));
  }
  std::optional<quibtest::DialogDriver> driver_;

  // Takes everything queued so far: paints and timers are handled, the
  // rest is handed back undispatched.
  static std::vector<MSG> TakeQueued() {
    std::vector<MSG> out;
    MSG m;
    for (int guard = 0; guard < 1000 && PeekMessage(&m, NULL, 0, 0, PM_REMOVE);
         ++guard) {
      if (m.message == WM_PAINT || m.message == WM_TIMER)
        DispatchMessage(&m);
      else
        out.push_back(m);
    }
    return out;
  }
  int Closes() {
    int n = 0;
    for (const MSG& m : TakeQueued())
      if (m.message == WM_CLOSE && m.hwnd == saver_) ++n;
    return n;
  }
  // Empties the queue; answers whether a close of the window was in it.
  bool Drain() { return Closes() > 0; }

  // The pointer goes to (x, y) and the window hears of it with coordinates
  // of its own that must not count.
  LRESULT MoveTo(int x, int y) {
    SetCursorPos(x, y);
    return DefaultSaverProc(saver_, WM_MOUSEMOVE, 0, MAKELONG(5, 5));
  }

  // Unlock prompts shown so far.
  size_t Prompts() {
    std::string t = Trace();
    size_t n = 0;
    for (size_t at = t.find("dialog-shown id=2001"); at != std::string::npos;
         at = t.find("dialog-shown id=2001", at + 1))
      ++n;
    return n;
  }

  POINT Cursor() {
    POINT p;
    GetCursorPos(&p);
    return p;
  }
};

TEST_F(InputWatch, MovementBeyondThreeAsksTheGate) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> moves;
    int asks_at;  // index of the move that closes, -1: none
  } cases[] = {
      {"the first move only records", {{100, 100}}, -1},
      {"the first move far away only records", {{600, 400}}, -1},
      {"2 across and 1 down is jitter", {{100, 100}, {102, 101}}, -1},
      {"3 straight down is jitter", {{100, 100}, {100, 103}}, -1},
      {"2 and 2 is not", {{100, 100}, {102, 102}}, 1},
      {"left and up count alike", {{100, 100}, {97, 99}}, 1},
      {"four 1-pixel moves: the fourth",
       {{100, 100}, {101, 100}, {102, 100}, {103, 100}, {104, 100}},
       4},
      {"back and forth around the baseline",
       {{100, 100}, {103, 100}, {100, 100}, {98, 101}, {96, 100}},
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fBaselineRecorded = FALSE;
    fUnlockInProgress = FALSE;
    Drain();
    for (size_t i = 0; i < c.moves.size(); ++i) {
      MoveTo(c.moves[i].first, c.moves[i].second);
      EXPECT_EQ(Drain(), int(i) == c.asks_at) << "move " << i;
    }
  }
}

TEST_F(InputWatch, LosingActivationIsAMovementTest) {
  SetCursorPos(100, 100);
  // The first loss of activation only records the baseline.
  DefaultSaverProc(saver_, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_TRUE(fBaselineRecorded);
  EXPECT_FALSE(Drain());
  SetCursorPos(103, 100);
  DefaultSaverProc(saver_, WM_ACTIVATEAPP, 0, 0);
  EXPECT_FALSE(Drain());
  // Becoming active is no movement, however far the pointer went.
  SetCursorPos(300, 300);
  DefaultSaverProc(saver_, WM_ACTIVATE, WA_ACTIVE, 0);
  DefaultSaverProc(saver_, WM_ACTIVATEAPP, 1, 0);
  EXPECT_FALSE(Drain());
  DefaultSaverProc(saver_, WM_ACTIVATEAPP, 0, 0);
  EXPECT_TRUE(Drain());
}

TEST_F(InputWatch, KeysAndButtonsAskButOtherInputDoesNot) {
  struct Case {
    UINT msg;
    bool asks;
  } cases[] = {
      {WM_KEYDOWN, true},        {WM_SYSKEYDOWN, true},
      {WM_LBUTTONDOWN, true},    {WM_RBUTTONDOWN, true},
      {WM_MBUTTONDOWN, true},    {WM_KEYUP, false},
      {WM_SYSKEYUP, false},      {WM_CHAR, false},
      {WM_LBUTTONUP, false},     {WM_LBUTTONDBLCLK, false},
      {WM_RBUTTONDBLCLK, false}, {WM_MBUTTONDBLCLK, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.msg);
    fUnlockInProgress = FALSE;
    Drain();
    SetCursorPos(200, 200);
    DefaultSaverProc(saver_, c.msg, 0x20, MAKELONG(200, 200));
    EXPECT_EQ(Drain(), c.asks);
    EXPECT_EQ(fUnlockInProgress != 0, c.asks);
  }
}

TEST_F(InputWatch, AfterYesFurtherInputIsSwallowed) {
  DefaultSaverProc(saver_, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_TRUE(fUnlockInProgress);
  MoveTo(100, 100);
  EXPECT_EQ(DefaultSaverProc(saver_, WM_KEYDOWN, 'A', 0), 0);
  EXPECT_EQ(DefaultSaverProc(saver_, WM_SYSKEYDOWN, VK_F4, 0), 0);
  EXPECT_EQ(DefaultSaverProc(saver_, WM_LBUTTONDOWN, MK_LBUTTON, 0), 0);
  EXPECT_EQ(MoveTo(300, 300), 0);
  // One close only, and the gate stays shut.
  EXPECT_EQ(Closes(), 1);
  EXPECT_TRUE(fUnlockInProgress);
}

TEST_F(InputWatch, ScreenSaveAndCloseCommandsAreDropped) {
  EXPECT_EQ(DefaultSaverProc(saver_, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
  EXPECT_EQ(DefaultSaverProc(saver_, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  SendMessage(saver_, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(Drain());
  EXPECT_TRUE(IsWindow(saver_));
}

// The default procedure acts on a system command by its top twelve bits:
// with protection on, no command the default procedure knows, whatever
// its low four bits, ends the saver, uncovers it or opens the prompt;
// those that would close, start a saver, move or size it are dropped.
TEST_F(InputWatch, NoSystemCommandEndsOrUncoversTheSaver) {
  Protect();
  // Another window, for the window-switching commands to go to.
  ASSERT_TRUE(quibtest::RegisterTestClass("InputWatchOther", DefWindowProc,
                                          hMainInstance));
  HWND other = CreateWindow("InputWatchOther", "", WS_POPUP | WS_VISIBLE, 10,
                            10, 100, 100, NULL, NULL, hMainInstance, NULL);
  ASSERT_TRUE(other);
  SetActiveWindow(saver_);
  const WPARAM refused[] = {SC_CLOSE, SC_SCREENSAVE, SC_MOVE,
                            SC_SIZE,  SC_MINIMIZE,   SC_MAXIMIZE};
  const WPARAM others[] = {SC_TASKLIST, SC_NEXTWINDOW, SC_PREVWINDOW,
                           SC_RESTORE};
  // Each command is sent, then posted, with keys waiting that a move or
  // size loop would take; the keys themselves are not handed on.
  auto send = [&](WPARAM command) {
    SCOPED_TRACE(command);
    plat::headless::Feed("key LEFT\nkey UP\nkey RETURN\n");
    LRESULT r = SendMessage(saver_, WM_SYSCOMMAND, command, 0);
    PostMessage(saver_, WM_SYSCOMMAND, command, 0);
    plat::headless::Feed("key RIGHT\nkey DOWN\nkey RETURN\n");
    MSG m;
    while (PeekMessage(&m, NULL, 0, 0, PM_REMOVE))
      if (m.message < WM_KEYFIRST || m.message > WM_KEYLAST)
        DispatchMessage(&m);
    if (!IsWindow(saver_)) {
      ADD_FAILURE() << "the saver window is gone";
      return r;
    }
    RECT rc;
    GetWindowRect(saver_, &rc);
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(rc.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(rc.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_TRUE(IsWindowVisible(saver_));
    EXPECT_EQ(WindowFromPoint(POINT{20, 20}), saver_);  // nothing above it
    EXPECT_EQ(Prompts(), 0u);
    return r;
  };
  for (WPARAM command : refused)
    for (WPARAM low = 0; low < 16; ++low) EXPECT_EQ(send(command | low), 0);
  for (WPARAM command : others)
    for (WPARAM low = 0; low < 16; ++low) {
      send(command | low);
      SetActiveWindow(saver_);
    }
  DestroyWindow(other);
  UnregisterClass("InputWatchOther", hMainInstance);
}

TEST_F(InputWatch, StaysActiveLookingUnlessUnlocking) {
  EXPECT_EQ(DefaultSaverProc(saver_, WM_NCACTIVATE, FALSE, 0), 0);
  fUnlockInProgress = TRUE;
  EXPECT_EQ(DefaultSaverProc(saver_, WM_NCACTIVATE, FALSE, 0),
            DefWindowProc(saver_, WM_NCACTIVATE, FALSE, 0));
}

TEST_F(InputWatch, DestroyPostsQuit) {
  DestroyWindow(saver_);
  bool quit = false;
  for (const MSG& m : TakeQueued())
    if (m.message == WM_QUIT) {
      quit = true;
      EXPECT_EQ(m.wParam, 0);
    }
  EXPECT_TRUE(quit);
}

TEST_F(InputWatch, ButtonsNudgeThePointer) {
  struct Case {
    int x, y;          // where the button went down
    int end_x, end_y;  // where the pointer is left
  } cases[] = {
      {100, 100, 101, 99},   // one right, one up
      {639, 479, 638, 478},  // the bottom-right corner: one left, one up
      {639, 200, 639, 199},  // the right edge: it cannot go right
      {300, 479, 301, 478},  // the bottom edge
      {0, 0, 1, 0},          // the top edge holds it
  };
  for (UINT msg : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(msg) + " at " + std::to_string(c.x) + "," +
                   std::to_string(c.y));
      fUnlockInProgress = FALSE;
      SetCursorPos(c.x, c.y);
      DefaultSaverProc(saver_, msg, 0, MAKELONG(c.x, c.y));
      POINT p = Cursor();
      EXPECT_EQ(p.x, c.end_x);
      EXPECT_EQ(p.y, c.end_y);
      Drain();
    }
  }
}

TEST_F(InputWatch, RefusalAfterAMoveTakesAFreshBaseline) {
  Protect();
  Answer({quibtest::Press(IDCANCEL), quibtest::Press(IDCANCEL)});
  MoveTo(100, 100);
  MoveTo(110, 100);  // asks; the prompt is cancelled
  EXPECT_EQ(Prompts(), 1u);
  EXPECT_FALSE(Drain());
  EXPECT_FALSE(fUnlockInProgress);
  EXPECT_FALSE(fBaselineRecorded);
  EXPECT_EQ(GetFocus(), saver_);
  MoveTo(111, 100);  // only the new baseline
  MoveTo(114, 100);  // 3 from it
  EXPECT_EQ(Prompts(), 1u);
  MoveTo(115, 100);  // 4 from it: asks again
  EXPECT_EQ(Prompts(), 2u);
  EXPECT_FALSE(Drain());
}

TEST_F(InputWatch, RefusalAfterAKeyKeepsTheBaseline) {
  Protect();
  Answer({quibtest::Press(IDCANCEL), quibtest::Press(IDCANCEL)});
  MoveTo(100, 100);
  DefaultSaverProc(saver_, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(Prompts(), 1u);
  EXPECT_TRUE(fBaselineRecorded);
  EXPECT_FALSE(fUnlockInProgress);
  MoveTo(104, 100);  // 4 from the old baseline
  EXPECT_EQ(Prompts(), 2u);
  EXPECT_FALSE(Drain());
}

TEST_F(InputWatch, InputWhileThePromptRunsIsSwallowed) {
  Protect();
  std::vector<LRESULT> answers;
  Answer(
      {quibtest::Look([&](HWND) {
         SetCursorPos(400, 400);
         answers.push_back(DefaultSaverProc(saver_, WM_KEYDOWN, VK_SPACE, 0));
         answers.push_back(
             DefaultSaverProc(saver_, WM_LBUTTONDOWN, MK_LBUTTON, 0));
         answers.push_back(DefaultSaverProc(saver_, WM_MOUSEMOVE, 0, 0));
         // The prompt can take the activation from the saver.
         answers.push_back(DefaultSaverProc(saver_, WM_NCACTIVATE, FALSE, 0) !=
                           0);
       }),
       quibtest::TypeEntry("")});  // no password stored: unlocks
  MoveTo(100, 100);
  DefaultSaverProc(saver_, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(Prompts(), 1u);
  EXPECT_EQ(answers, (std::vector<LRESULT>{0, 0, 0, 1}));
  EXPECT_TRUE(Drain());  // the empty entry unlocked
  EXPECT_TRUE(fUnlockInProgress);
}

TEST_F(InputWatch, SecondInstanceMakesNoWindow) {
  plat::LiveCounts before = plat::CountLive();
  HWND saved = hMainWindow;
  EXPECT_FALSE(CreateSaverWindow(hMainInstance, HINSTANCE(1)));
  EXPECT_EQ(plat::CountLive().windows, before.windows);
  EXPECT_EQ(hMainWindow, saved);
  // No class was registered either.
  EXPECT_TRUE(quibtest::RegisterTestClass("WindowsScreenSaverClass",
                                          DefaultSaverProc, hMainInstance));
  UnregisterClass("WindowsScreenSaverClass", hMainInstance);
}

}  // namespace
