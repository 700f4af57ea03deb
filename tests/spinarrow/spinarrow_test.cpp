// The spin arrow driven in-process: a parent window that records every
// WM_VSCROLL with the platform time, a control on it, and input through the
// headless backend's script feed. The clock ticks every millisecond, so the
// repeat rhythm shows exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/headless.h"
#include "core/runtime.h"
#include "core/screen.h"
#include "frame/frame.h"
#include "support/platform_test.h"

namespace {

struct Notice {
  uint32_t time;
  WORD code;
  WORD id;
  HWND from;
  bool nested;  // it came while the parent handled another code
};
std::vector<Notice> g_notices;
int g_handling = 0;  // codes the parent is handling now
// Called at every notice, once, then cleared: lets a test act from the
// parent's handling (take the capture, destroy the control...).
void (*g_on_notice)(HWND control) = nullptr;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_VSCROLL) {
    g_notices.push_back({plat::NowMs(), static_cast<WORD>(wParam),
                         LOWORD(lParam), HWND(HIWORD(lParam)), g_handling > 0});
    ++g_handling;
    if (auto f = g_on_notice) {
      g_on_notice = nullptr;
      f(HWND(HIWORD(lParam)));
    }
    --g_handling;
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

constexpr uint32_t kFace = 0xC0C0C0;  // COLOR_BTNFACE
constexpr uint32_t kText = 0x000000;  // COLOR_BTNTEXT
constexpr uint32_t kInvertedFace = 0x3F3F3F;
constexpr WORD kId = 77;

class SpinArrow : public quibtest::PlatformTest {
 protected:
  void Configure(plat::RuntimeOptions& options) override {
    options.tick_ms = 1;
  }
  void SetUp() override {
    PlatformTest::SetUp();
    hMainInstance = HINSTANCE(1);
    g_notices.clear();
    g_on_notice = nullptr;
    ASSERT_TRUE(RegisterSpinArrowClass(hMainInstance));
    WNDCLASS wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = hMainInstance;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "SpinParent";
    ASSERT_TRUE(RegisterClass(&wc));
    parent_ = CreateWindow("SpinParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300,
                           200, NULL, NULL, hMainInstance, NULL);
    ASSERT_TRUE(parent_);
    arrow_ = MakeArrow(50, 40, 15, 23, kId);
    ASSERT_TRUE(arrow_);
    Run("");
  }
  void TearDown() override {
    // Ends any press still held, so no state passes to the next test.
    Run("up left\nup right\n");
    if (IsWindow(parent_)) DestroyWindow(parent_);
    UnregisterClass("SpinParent", hMainInstance);
    UnregisterClass("cpArrow", hMainInstance);
    EXPECT_EQ(plat::CountLive().procs, 0);
    PlatformTest::TearDown();
  }

  HWND MakeArrow(int x, int y, int w, int h, WORD id) {
    return CreateWindow("cpArrow", "", WS_CHILD | WS_VISIBLE, x, y, w, h,
                        parent_, HMENU(id), hMainInstance, NULL);
  }

  // Feeds input and runs the module's loop until the input has run out.
  static void Run(const std::string& script) {
    std::string error;
    ASSERT_TRUE(plat::headless::Feed(script, &error)) << error;
    MSG msg;
    for (int guard = 0; guard < 100000 && GetMessage(&msg, NULL, 0, 0);
         ++guard) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  // A press with Shift held: the script has no held modifiers, so the
  // button message is posted at the pointer the script moved to.
  void ShiftPress(int x, int y, UINT msg) {
    Run("move " + std::to_string(x) + " " + std::to_string(y) + "\n");
    WORD button = msg == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON;
    POINT pt{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    ScreenToClient(arrow_, &pt);
    PostMessage(arrow_, msg, MK_SHIFT | button,
                MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
    Run("");
  }

  std::vector<WORD> Codes() const {
    std::vector<WORD> out;
    for (const Notice& n : g_notices) out.push_back(n.code);
    return out;
  }
  static uint32_t Pixel(int x, int y) {
    return plat::TheScreen().Row(y)[x] & 0xFFFFFF;
  }
  // The look of each half, at a point of its face away from the triangle:
  // 'n' normal, 'i' inverted.
  char UpperLook() const { return Look(Pixel(51, 41)); }
  char LowerLook() const { return Look(Pixel(51, 61)); }
  static char Look(uint32_t p) {
    return p == kFace ? 'n' : p == kInvertedFace ? 'i' : '?';
  }

  HWND parent_{}, arrow_{};
};

// The control at (50, 40), 15 x 23: the upper half is rows 40 to 50, the
// middle row 51, the lower half rows 52 to 62.
constexpr int kX = 57, kUpperY = 44, kMiddleY = 51, kLowerY = 58;

TEST_F(SpinArrow, GesturesOfEachButtonAndHalf) {
  struct Case {
    const char* button;
    int y;
    std::vector<WORD> at_press;  // codes at once
    std::vector<WORD> at_release;
  } cases[] = {
      {"left", kUpperY, {SB_LINEUP}, {SB_ENDSCROLL}},
      {"left", kLowerY, {SB_LINEDOWN}, {SB_ENDSCROLL}},
      {"right", kUpperY, {SB_PAGEUP}, {SB_ENDSCROLL}},
      {"right", kLowerY, {SB_PAGEDOWN}, {SB_ENDSCROLL}},
      // The middle row belongs to no half: nothing at the press, but the
      // release of a plain press still ends it.
      {"left", kMiddleY, {}, {SB_ENDSCROLL}},
      {"right", kMiddleY, {}, {SB_ENDSCROLL}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " y=" + std::to_string(c.y));
    g_notices.clear();
    Run("move " + std::to_string(kX) + " " + std::to_string(c.y) + "\ndown " +
        c.button + "\n");
    EXPECT_EQ(Codes(), c.at_press);
    for (const Notice& n : g_notices) {
      EXPECT_EQ(n.id, kId);
      EXPECT_EQ(n.from, arrow_);
    }
    EXPECT_EQ(UpperLook(), c.y == kUpperY ? 'i' : 'n');
    EXPECT_EQ(LowerLook(), c.y == kLowerY ? 'i' : 'n');
    EXPECT_EQ(plat::CountLive().procs, 1);  // the repeat timer's instance
    g_notices.clear();
    Run(std::string("up ") + c.button + "\n");
    EXPECT_EQ(Codes(), c.at_release);
    EXPECT_EQ(UpperLook(), 'n');
    EXPECT_EQ(LowerLook(), 'n');
    EXPECT_EQ(plat::CountLive().procs, 0);
  }
}

TEST_F(SpinArrow, ShiftPressesJumpAndEndAtOnce) {
  struct Case {
    UINT msg;
    int y;
    std::vector<WORD> codes;
  } cases[] = {
      {WM_LBUTTONDOWN, kUpperY, {SB_TOP, SB_ENDSCROLL}},
      {WM_LBUTTONDOWN, kLowerY, {SB_BOTTOM, SB_ENDSCROLL}},
      {WM_RBUTTONDOWN, kUpperY, {4, SB_ENDSCROLL}},
      {WM_RBUTTONDOWN, kLowerY, {5, SB_ENDSCROLL}},
      {WM_LBUTTONDOWN, kMiddleY, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("msg=" + std::to_string(c.msg) + " y=" + std::to_string(c.y));
    g_notices.clear();
    ShiftPress(kX, c.y, c.msg);
    EXPECT_EQ(Codes(), c.codes);
    EXPECT_EQ(UpperLook(), c.y == kUpperY ? 'i' : 'n');
    EXPECT_EQ(LowerLook(), c.y == kLowerY ? 'i' : 'n');
    EXPECT_EQ(plat::CountLive().procs, 0);  // no repeat timer
    // Held: no repeats; the release sends nothing more.
    Run("wait 400\n");
    EXPECT_EQ(Codes(), c.codes);
    Run(c.msg == WM_LBUTTONDOWN ? "up left\n" : "up right\n");
    EXPECT_EQ(Codes(), c.codes);
    EXPECT_EQ(UpperLook(), 'n');
    EXPECT_EQ(LowerLook(), 'n');
  }
}

// Two quick clicks are two steps (the class takes no double-clicks); a
// double-click message sent to the control jumps as a Shift press does.
TEST_F(SpinArrow, DoubleClicksStepTwiceAndSentOnesJump) {
  Run("move 57 44\nclick left\nclick left\n");
  EXPECT_EQ(Codes(), (std::vector<WORD>{SB_LINEUP, SB_ENDSCROLL, SB_LINEUP,
                                        SB_ENDSCROLL}));
  g_notices.clear();
  Run("move 57 58\n");
  PostMessage(arrow_, WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELONG(7, 18));
  PostMessage(arrow_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELONG(7, 18));
  Run("");
  EXPECT_EQ(Codes(),
            (std::vector<WORD>{5, SB_ENDSCROLL, SB_BOTTOM, SB_ENDSCROLL}));
  EXPECT_EQ(GetCapture(), HWND());
  EXPECT_EQ(LowerLook(), 'n');
  EXPECT_EQ(plat::CountLive().procs, 0);
}

TEST_F(SpinArrow, RepeatsAfter200MsThenEvery50Ms) {
  Run("move 57 44\ndown left\nwait 420\n");
  // Once at the press, then at +200, +250, +300, +350, +400.
  ASSERT_EQ(g_notices.size(), 6u);
  uint32_t t0 = g_notices[0].time;
  for (size_t i = 0; i < g_notices.size(); ++i) {
    EXPECT_EQ(g_notices[i].code, SB_LINEUP);
    EXPECT_EQ(g_notices[i].time - t0, i == 0 ? 0u : 150u + 50u * i) << i;
  }
  Run("up left\nwait 300\n");
  ASSERT_EQ(g_notices.size(), 7u);
  EXPECT_EQ(g_notices.back().code, SB_ENDSCROLL);
  EXPECT_EQ(plat::CountLive().procs, 0);

  // The right button pages at every repeat.
  g_notices.clear();
  Run("move 57 58\ndown right\nwait 260\nup right\n");
  EXPECT_EQ(Codes(), (std::vector<WORD>{SB_PAGEDOWN, SB_PAGEDOWN, SB_PAGEDOWN,
                                        SB_ENDSCROLL}));
  EXPECT_EQ(plat::CountLive().procs, 0);
}

TEST_F(SpinArrow, InversionAndRepeatsFollowADrag) {
  Run("move 57 44\ndown left\nwait 210\n");
  EXPECT_EQ(Codes(), (std::vector<WORD>{SB_LINEUP, SB_LINEUP}));
  EXPECT_EQ(UpperLook(), 'i');

  // Down to the lower half: the inversion moves, the repeats step down.
  g_notices.clear();
  Run("move 57 58\nwait 100\n");
  EXPECT_EQ(UpperLook(), 'n');
  EXPECT_EQ(LowerLook(), 'i');
  EXPECT_EQ(Codes(), (std::vector<WORD>{SB_LINEDOWN, SB_LINEDOWN}));

  // Off the control: no half shown, the timer runs on but sends nothing.
  g_notices.clear();
  Run("move 150 150\nwait 200\n");
  EXPECT_EQ(UpperLook(), 'n');
  EXPECT_EQ(LowerLook(), 'n');
  EXPECT_TRUE(g_notices.empty());
  EXPECT_EQ(plat::CountLive().procs, 1);

  // Onto the middle row, then back up.
  Run("move 57 51\nwait 100\n");
  EXPECT_EQ(UpperLook(), 'n');
  EXPECT_EQ(LowerLook(), 'n');
  EXPECT_TRUE(g_notices.empty());
  Run("move 57 44\nwait 50\n");
  EXPECT_EQ(UpperLook(), 'i');
  EXPECT_EQ(LowerLook(), 'n');
  EXPECT_EQ(Codes(), (std::vector<WORD>{SB_LINEUP}));

  // Released off the control: one end, the look restored.
  g_notices.clear();
  Run("move 150 150\nup left\n");
  EXPECT_EQ(Codes(), (std::vector<WORD>{SB_ENDSCROLL}));
  EXPECT_EQ(UpperLook(), 'n');
  EXPECT_EQ(plat::CountLive().procs, 0);
}

TEST_F(SpinArrow, TheOtherButtonIsIgnoredWhileTracking) {
  Run("move 57 44\ndown left\ndown right\nup right\nwait 10\n");
  EXPECT_EQ(Codes(), (std::vector<WORD>{SB_LINEUP}));
  EXPECT_EQ(UpperLook(), 'i');
  Run("up left\n");
  EXPECT_EQ(Codes(), (std::vector<WORD>{SB_LINEUP, SB_ENDSCROLL}));
}

TEST_F(SpinArrow, OnlyOneControlTracksAtATime) {
  HWND other = MakeArrow(100, 40, 15, 23, 78);
  ASSERT_TRUE(other);
  Run("move 57 44\ndown left\n");
  // A message reaching the other control meanwhile changes nothing.
  PostMessage(other, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(7, 4));
  PostMessage(other, WM_LBUTTONUP, 0, MAKELONG(7, 4));
  PostMessage(other, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(7, 4));
  Run("wait 10\n");
  EXPECT_EQ(Codes(), (std::vector<WORD>{SB_LINEUP}));
  EXPECT_EQ(UpperLook(), 'i');
  Run("up left\n");
  EXPECT_EQ(Codes(), (std::vector<WORD>{SB_LINEUP, SB_ENDSCROLL}));
  // Then the other one tracks in its turn.
  g_notices.clear();
  Run("move 107 58\ndown left\nup left\n");
  ASSERT_EQ(g_notices.size(), 2u);
  EXPECT_EQ(g_notices[0].code, SB_LINEDOWN);
  EXPECT_EQ(g_notices[0].id, 78);
  EXPECT_EQ(g_notices[0].from, other);
}

// Losing the capture while tracking (another window takes it, here from
// the parent's handling of a code) ends the press: the timer stops with
// one SB_ENDSCROLL, the look is restored, and the next press works.
TEST_F(SpinArrow, LosingTheCaptureEndsThePress) {
  g_on_notice = [](HWND) { SetCapture(GetParent(GetCapture())); };
  Run("move 57 44\ndown left\nwait 500\n");
  EXPECT_EQ(Codes(), (std::vector<WORD>{SB_LINEUP, SB_ENDSCROLL}));
  EXPECT_EQ(UpperLook(), 'n');
  EXPECT_EQ(plat::CountLive().procs, 0);
  ReleaseCapture();
  Run("up left\n");

  // Taken while the button is held, between repeats.
  g_notices.clear();
  Run("down left\nwait 210\n");
  SetCapture(parent_);
  Run("wait 100\n");
  EXPECT_EQ(Codes(), (std::vector<WORD>{SB_LINEUP, SB_LINEUP, SB_ENDSCROLL}));
  EXPECT_EQ(UpperLook(), 'n');
  EXPECT_EQ(plat::CountLive().procs, 0);
  ReleaseCapture();
  Run("up left\n");

  // A press without repeats that lost its capture gives way to the next.
  g_notices.clear();
  ShiftPress(kX, kLowerY, WM_LBUTTONDOWN);
  SetCapture(parent_);
  ReleaseCapture();
  Run("move 57 44\ndown left\nup left\n");
  EXPECT_EQ(Codes(), (std::vector<WORD>{SB_BOTTOM, SB_ENDSCROLL, SB_LINEUP,
                                        SB_ENDSCROLL}));
  EXPECT_EQ(UpperLook(), 'n');
  EXPECT_EQ(LowerLook(), 'n');

  // WM_CANCELMODE ends a press the same way.
  g_notices.clear();
  Run("down left\n");
  SendMessage(arrow_, WM_CANCELMODE, 0, 0);
  EXPECT_EQ(Codes(), (std::vector<WORD>{SB_LINEUP, SB_ENDSCROLL}));
  EXPECT_EQ(GetCapture(), HWND());
  EXPECT_EQ(UpperLook(), 'n');
  EXPECT_EQ(plat::CountLive().procs, 0);
  Run("up left\n");
}

// The parent opens a message box from its handling of the first code: the
// box disables the parent, which ends the press instead of letting it step
// on behind the box; its SB_ENDSCROLL comes once the first code has been
// handled, and the box gets the mouse.
TEST_F(SpinArrow, AModalWindowOverTheParentEndsThePress) {
  static int answer;
  answer = 0;
  g_on_notice = [](HWND control) {
    answer = MessageBox(GetParent(control), "Weiter?", "Quib", MB_OKCANCEL);
  };
  Run("move 57 44\ndown left\nwait 400\nkey RETURN\nwait 300\nup left\n");
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(Codes(), (std::vector<WORD>{SB_LINEUP, SB_ENDSCROLL}));
  EXPECT_EQ(g_notices[1].time - g_notices[0].time, 400u);
  EXPECT_FALSE(g_notices[1].nested);
  EXPECT_EQ(GetCapture(), HWND());
  EXPECT_EQ(UpperLook(), 'n');
  EXPECT_EQ(plat::CountLive().procs, 0);
}

// A parent that runs a message loop of its own while it handles the first
// code: the repeats start only when that code has been handled, 200 ms
// later, and a release meanwhile ends the press after it; no code ever
// comes inside the handling of another.
TEST_F(SpinArrow, CodesNeverNestWhenTheParentPumpsMessages) {
  static uint32_t pumped_until;
  struct Case {
    const char* name;
    uint32_t pump_ms;  // how long the parent's loop runs
    std::vector<WORD> codes;
  } const cases[] = {
      // Held through the loop: the repeats follow it.
      {"held", 100, {SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_ENDSCROLL}},
      // Released inside the loop (at 380 ms).
      {"released", 500, {SB_LINEUP, SB_ENDSCROLL}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_notices.clear();
    static uint32_t pump_ms;
    pump_ms = c.pump_ms;
    g_on_notice = [](HWND control) {
      uint32_t until = plat::NowMs() + pump_ms;
      // A timer of the parent's wakes its loop at the end.
      SetTimer(GetParent(control), 9, pump_ms, nullptr);
      MSG msg;
      while (plat::NowMs() < until && GetMessage(&msg, NULL, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      KillTimer(GetParent(control), 9);
      pumped_until = plat::NowMs();
    };
    Run("move 57 44\ndown left\nwait 380\nup left\nwait 200\n");
    EXPECT_EQ(Codes(), c.codes);
    ASSERT_GE(g_notices.size(), 2u);
    for (const Notice& n : g_notices) EXPECT_FALSE(n.nested) << n.code;
    if (c.codes.size() > 2) {
      // The first repeat 200 ms after the loop returned, then every 50.
      EXPECT_EQ(g_notices[1].time, pumped_until + 200);
      EXPECT_EQ(g_notices[2].time, pumped_until + 250);
    } else {
      EXPECT_EQ(g_notices[1].time, pumped_until);
    }
    EXPECT_EQ(GetCapture(), HWND());
    EXPECT_EQ(UpperLook(), 'n');
    EXPECT_EQ(plat::CountLive().procs, 0);
  }
}

// The parent ends the press from its handling of the first code, as a
// parent that destroys the control or runs a modal loop would.
TEST_F(SpinArrow, APressEndedByTheParentLeavesNothingBehind) {
  g_on_notice = [](HWND control) { DestroyWindow(control); };
  Run("move 57 44\ndown left\nwait 400\nup left\n");
  EXPECT_EQ(Codes(), (std::vector<WORD>{SB_LINEUP}));
  EXPECT_EQ(plat::CountLive().procs, 0);
  EXPECT_EQ(GetCapture(), HWND());

  // Another control still tracks afterwards.
  arrow_ = MakeArrow(50, 40, 15, 23, kId);
  g_notices.clear();
  Run("move 57 58\ndown left\nup left\n");
  EXPECT_EQ(Codes(), (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL}));
}

// A repaint while a half is pressed keeps it shown pressed, and the
// release restores the normal look.
TEST_F(SpinArrow, ARepaintKeepsThePressedHalf) {
  Run("move 57 58\ndown left\n");
  EXPECT_EQ(LowerLook(), 'i');
  InvalidateRect(arrow_, NULL, TRUE);
  Run("wait 10\n");
  EXPECT_EQ(LowerLook(), 'i');
  EXPECT_EQ(UpperLook(), 'n');
  Run("up left\n");
  EXPECT_EQ(LowerLook(), 'n');
  EXPECT_EQ(UpperLook(), 'n');
}

// The painting at two sizes: the face, the two triangles in the text
// colour, the centre line, and the pressed half inverted.
TEST_F(SpinArrow, PaintsTrianglesAndCentreLineAtAnySize) {
  struct Size {
    int w, h;
  } sizes[] = {{15, 23}, {31, 47}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    DestroyWindow(arrow_);
    arrow_ = MakeArrow(50, 40, s.w, s.h, kId);
    Run("");
    auto at = [&](int gx, int gy) {  // the pixel of a grid point's centre
      return Pixel(50 + (2 * gx + 1) * s.w / 30, 40 + (2 * gy + 1) * s.h / 30);
    };
    // Triangle insides, just below the upper tip and above the lower one.
    EXPECT_EQ(at(7, 3), kText);
    EXPECT_EQ(at(7, 11), kText);
    // Face beside them, and the corners.
    EXPECT_EQ(at(1, 3), kFace);
    EXPECT_EQ(at(13, 11), kFace);
    EXPECT_EQ(Pixel(50, 40), kFace);
    EXPECT_EQ(Pixel(50 + s.w - 1, 40 + s.h - 1), kFace);
    // The centre line across the whole width, at the row of y = 7
    // (rounded to the nearest pixel row).
    int line_y = 40 + (14 * s.h + 15) / 30;
    for (int x = 50; x < 50 + s.w; ++x)
      EXPECT_EQ(Pixel(x, line_y), kText) << "x=" << x;

    // Pressed on the lower half: only that half inverts.
    int mid = 40 + (40 + 40 + s.h) / 2 - 40;
    Run("move " + std::to_string(50 + s.w / 2) + " " +
        std::to_string(40 + s.h - 3) + "\ndown left\n");
    EXPECT_EQ(at(13, 11), kInvertedFace);
    EXPECT_EQ(at(7, 11), 0xFFFFFFu);
    EXPECT_EQ(at(1, 3), kFace);
    EXPECT_EQ(Pixel(50 + s.w - 1, mid + 1), kInvertedFace);
    EXPECT_NE(Pixel(50 + s.w - 1, mid), kInvertedFace);  // the middle row
    std::string name = "spinarrow_" + std::to_string(s.w) + "x" +
                       std::to_string(s.h) + "_pressed.png";
    std::string error;
    EXPECT_TRUE(plat::headless::WriteSnapshot(name, &error)) << error;
    Run("up left\n");
    EXPECT_EQ(at(13, 11), kFace);
  }
}

TEST_F(SpinArrow, MakeWidthOddWidensAnEvenControlByOne) {
  HWND even = MakeArrow(20, 30, 16, 23, 80);
  ASSERT_TRUE(even);
  EXPECT_EQ(MakeSpinArrowWidthOdd(even), 0);
  RECT rc;
  GetWindowRect(even, &rc);
  EXPECT_EQ(rc.left, 20);
  EXPECT_EQ(rc.top, 30);
  EXPECT_EQ(rc.right - rc.left, 17);
  EXPECT_EQ(rc.bottom - rc.top, 23);

  EXPECT_NE(MakeSpinArrowWidthOdd(even), 0);  // now odd: left alone
  GetWindowRect(even, &rc);
  EXPECT_EQ(rc.right - rc.left, 17);
  EXPECT_EQ(rc.left, 20);
}

TEST(SpinArrowCode, AppliesEachCodeWithinLimits) {
  const SpinRange base = {1, -1, 10, -10, 100, -5, 50, -2, 0xFF};
  struct Case {
    WORD code;
    int16_t value;
    int16_t expect;
    BYTE status;
  } cases[] = {
      {SB_LINEUP, 7, 8, 0},
      {SB_LINEDOWN, 7, 6, 0},
      {SB_PAGEUP, 7, 17, 0},
      {SB_PAGEDOWN, 7, -3, 0},
      {4, 7, 50, 0},  // to the up preset
      {5, 7, -2, 0},  // to the down preset
      {SB_TOP, 7, 100, 0},
      {SB_BOTTOM, 7, -5, 0},
      {SB_ENDSCROLL, 7, 7, 0},
      {9, 7, 7, 0},               // no meaning: kept
      {0xFFFF, 7, 7, 0},          // a negative code too
      {SB_LINEUP, 100, 100, 2},   // at the maximum
      {SB_PAGEUP, 95, 100, 2},    // past it
      {SB_PAGEDOWN, 0, -5, 4},    // below the minimum
      {SB_ENDSCROLL, -9, -5, 4},  // already below
      {SB_ENDSCROLL, 200, 100, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code=" + std::to_string(c.code) +
                 " value=" + std::to_string(c.value));
    SpinRange r = base;
    EXPECT_EQ(ApplySpinArrowCode(c.code, c.value, &r), c.expect);
    EXPECT_EQ(r.status, c.status);
  }
}

TEST(SpinArrowCode, StepsWrapIn16BitsAndMaximumComesFirst) {
  // A step past 32767 wraps to a negative sum, which the minimum catches.
  SpinRange wide = {1, -1, 1000, -1000, 32767, -32768, 0, 0, 0};
  EXPECT_EQ(ApplySpinArrowCode(SB_LINEUP, 32767, &wide), -32768);
  EXPECT_EQ(wide.status, 0);
  SpinRange narrow = {1, -1, 1000, -1000, 32767, 0, 0, 0, 0};
  EXPECT_EQ(ApplySpinArrowCode(SB_PAGEUP, 32000, &narrow), 0);
  EXPECT_EQ(narrow.status, 4);
  EXPECT_EQ(ApplySpinArrowCode(SB_PAGEDOWN, -32000, &wide), 32536);
  EXPECT_EQ(wide.status, 0);

  // Minimum above maximum: anything above the maximum answers it.
  SpinRange crossed = {1, -1, 10, -10, 10, 20, 0, 0, 0};
  EXPECT_EQ(ApplySpinArrowCode(SB_ENDSCROLL, 15, &crossed), 10);
  EXPECT_EQ(crossed.status, 2);
  EXPECT_EQ(ApplySpinArrowCode(SB_ENDSCROLL, 5, &crossed), 20);
  EXPECT_EQ(crossed.status, 4);
  EXPECT_EQ(ApplySpinArrowCode(SB_BOTTOM, 5, &crossed), 10);
  EXPECT_EQ(crossed.status, 2);

  // No range: the value comes back.
  EXPECT_EQ(ApplySpinArrowCode(SB_LINEUP, 3, nullptr), 3);
}

}  // namespace
