// The queue: retrieval order, timers on the system tick, merged pointer
// moves, message-filter hooks, a nested modal loop.
#include <vector>

#include "backend/backend.h"
#include "core/runtime.h"
#include "user_fixture.h"

namespace usertest {
namespace {

// Keeps the module busy for `ms` of platform time, as a synchronous sound
// does, without taking any message.
void Busy(uint32_t ms) {
  static std::vector<uint8_t> silence(100000, 0x80);
  plat::SoundClip clip;
  clip.samples_per_second = 1000;
  clip.data = std::span<const uint8_t>(silence.data(), ms);
  plat::TheBackend().PlaySound(clip);
}

void Move(int x, int y) {
  plat::InputEvent e;
  e.kind = plat::InputKind::MouseMove;
  e.x = x;
  e.y = y;
  plat::DeliverInput(e);
}

void Button(bool down) {
  plat::InputEvent e;
  e.kind = down ? plat::InputKind::ButtonDown : plat::InputKind::ButtonUp;
  POINT p;
  GetCursorPos(&p);
  e.x = p.x;
  e.y = p.y;
  plat::DeliverInput(e);
}

struct QueueTest : UserTest {
  // A shown, painted window with the focus and a timer due every tick; then
  // `script` is fed.
  HWND FocusedTicker(const std::string& script) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    ValidateRect(hwnd, nullptr);
    SetFocus(hwnd);
    SetTimer(hwnd, 1, 1, nullptr);
    Feed(script);
    return hwnd;
  }
};

TEST_F(QueueTest, PostedThenInputThenPaintThenTimer) {
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  ASSERT_TRUE(hwnd);
  ASSERT_TRUE(SetTimer(hwnd, 5, 1, nullptr));
  Busy(100);  // the timer is due, the window still unpainted
  Move(10, 10);
  ASSERT_TRUE(PostMessage(hwnd, WM_USER, 1, 2));
  std::vector<UINT> order;
  MSG m;
  while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
    order.push_back(m.message);
    DispatchMessage(&m);
    if (m.message == WM_TIMER) break;
  }
  EXPECT_EQ(order,
            (std::vector<UINT>{WM_USER, WM_MOUSEMOVE, WM_PAINT, WM_TIMER}));
}

TEST_F(QueueTest, TimersTickOnTheSystemTickAndNeverPileUp) {
  HWND hwnd = Make(WS_POPUP, 0, 0, 10, 10);
  ASSERT_EQ(SetTimer(hwnd, 1, 1, nullptr), 1);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, HWND(), 0, 0, PM_REMOVE));
  Feed("wait 120\n");
  std::vector<long> times;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(GetMessage(&m, HWND(), 0, 0));
    ASSERT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 1);
    times.push_back(GetMessageTime());
  }
  EXPECT_EQ(times, (std::vector<long>{55, 110}));
  // Busy for a second: one tick waits, not eighteen.
  Busy(1000);
  ASSERT_TRUE(PeekMessage(&m, HWND(), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_FALSE(PeekMessage(&m, HWND(), 0, 0, PM_REMOVE));
  // Setting the same id again restarts it from now.
  uint32_t now = plat::NowMs();
  ASSERT_EQ(SetTimer(hwnd, 1, 500, nullptr), 1);
  Feed("wait 2000\n");
  ASSERT_TRUE(GetMessage(&m, HWND(), 0, 0));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(static_cast<uint32_t>(GetMessageTime()),
            (now + 500 + 54) / 55 * 55);
  EXPECT_TRUE(KillTimer(hwnd, 1));
  EXPECT_FALSE(KillTimer(hwnd, 1));
}

int g_proc_calls = 0;
void CALLBACK CountingTimerProc(HWND, UINT msg, UINT, DWORD) {
  if (msg == WM_TIMER) ++g_proc_calls;
}

TEST_F(QueueTest, TimerProcedureIsCalledByDispatch) {
  g_logged = {WM_TIMER};
  HWND hwnd = Make(WS_POPUP, 0, 0, 10, 10);
  g_proc_calls = 0;
  ASSERT_TRUE(SetTimer(hwnd, 9, 100, CountingTimerProc));
  UINT own = SetTimer(HWND(), 0, 100, CountingTimerProc);
  EXPECT_NE(own, 0);
  Feed("wait 230\n");
  Loop();
  EXPECT_EQ(g_proc_calls, 4);  // both timers at 110 and 220
  EXPECT_TRUE(Log().empty());  // the window procedure saw none
  EXPECT_TRUE(KillTimer(HWND(), own));
}

struct TickConfig : UserTest {
  void Configure(plat::RuntimeOptions& o) override { o.tick_ms = 10; }
};

TEST_F(TickConfig, TickLengthComesFromTheOptions) {
  HWND hwnd = Make(WS_POPUP, 0, 0, 10, 10);
  SetTimer(hwnd, 1, 1, nullptr);
  Feed("wait 25\n");
  MSG m;
  ASSERT_TRUE(GetMessage(&m, HWND(), 0, 0));
  EXPECT_EQ(GetMessageTime(), 10);
  ASSERT_TRUE(GetMessage(&m, HWND(), 0, 0));
  EXPECT_EQ(GetMessageTime(), 20);
}

TEST_F(QueueTest, PointerMovesMergeUpToTheNextOtherInput) {
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  ValidateRect(hwnd, nullptr);
  Move(10, 10);
  Move(20, 25);
  Button(true);
  Move(30, 30);
  std::vector<std::string> got;
  MSG m;
  std::vector<DWORD> pos;
  while (PeekMessage(&m, HWND(), WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    got.push_back(Name(m.message) + "@" + std::to_string(LOWORD(m.lParam)) +
                  "," + std::to_string(HIWORD(m.lParam)));
    pos.push_back(GetMessagePos());
  }
  EXPECT_EQ(got, (std::vector<std::string>{"WM_MOUSEMOVE@20,25",
                                           "WM_LBUTTONDOWN@20,25",
                                           "WM_MOUSEMOVE@30,30"}));
  // Each message tells where the pointer was when it was made.
  EXPECT_EQ(pos, (std::vector<DWORD>{MAKELONG(20, 25), MAKELONG(20, 25),
                                     MAKELONG(30, 30)}));
  // The button is down in the state of the messages taken so far.
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
}

// A loop run from a message that routing sends (here WM_SETCURSOR) takes
// the input behind the entry being routed, and never that entry itself.
std::vector<std::string> g_taken;
bool g_peeking = false;
bool PeekOnceAtSetCursor(HWND, UINT msg, WPARAM, LPARAM, LRESULT*) {
  if (msg != WM_SETCURSOR || g_peeking) return false;
  g_peeking = true;
  MSG m;
  if (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE))
    g_taken.push_back("nested " + Name(m.message));
  g_peeking = false;
  return false;
}

TEST_F(QueueTest, ALoopRunWhileInputIsRoutedTakesEveryInputOnce) {
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  ValidateRect(hwnd, nullptr);
  Move(10, 10);
  Button(true);
  Button(false);
  g_taken.clear();
  g_override = PeekOnceAtSetCursor;
  MSG m;
  while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE))
    g_taken.push_back(Name(m.message));
  EXPECT_EQ(g_taken,
            (std::vector<std::string>{"nested WM_LBUTTONDOWN", "WM_MOUSEMOVE",
                                      "WM_LBUTTONUP"}));
}

TEST_F(QueueTest, FilteredWaitsLetTimersRunWithoutTakingThem) {
  HWND hwnd = FocusedTicker("wait 300\nkey RETURN\n");
  MSG m;
  ASSERT_TRUE(GetMessage(&m, HWND(), WM_KEYFIRST, WM_KEYLAST));
  EXPECT_EQ(m.message, WM_KEYDOWN);
  EXPECT_EQ(m.wParam, VK_RETURN);
  EXPECT_EQ(m.hwnd, hwnd);
  EXPECT_EQ(GetMessageTime(), 300);
  // The ticks meanwhile left one WM_TIMER, still there for a peek.
  ASSERT_TRUE(PeekMessage(&m, HWND(), WM_TIMER, WM_TIMER, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessage(&m, HWND(), WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_FALSE(PeekMessage(&m, HWND(), WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(QueueTest, ScriptTimeRunsOnWhileASoundHoldsTheModule) {
  FocusedTicker("wait 200\nkey RETURN\n");
  int ticks = 0;
  MSG m;
  while (GetMessage(&m, HWND(), 0, 0)) {
    if (m.message == WM_TIMER) {
      ++ticks;
      Busy(1000);  // every tick holds the module for a second
    }
    if (m.message == WM_KEYDOWN) break;
  }
  EXPECT_EQ(m.message, WM_KEYDOWN);
  EXPECT_EQ(ticks, 1);  // the key waited in the queue, ahead of the tick
  DWORD when = m.time;  // MSG is packed: copy before comparing
  EXPECT_EQ(when, 200u);
  EXPECT_EQ(plat::NowMs(), 1055u);
}

TEST_F(QueueTest, GetMessageAnswersTheQuitCode) {
  PostQuitMessage(7);
  PostMessage(HWND(), WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, HWND(), 0, 0));
  EXPECT_EQ(m.message, WM_USER);  // posted messages first
  EXPECT_FALSE(GetMessage(&m, HWND(), 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 7);
}

TEST_F(QueueTest, RegisteredMessagesShareNumbersByNameIgnoringCase) {
  UINT a = RegisterWindowMessage("ScreenSaver.Quib");
  EXPECT_GE(a, 0xC000);
  EXPECT_EQ(RegisterWindowMessage("SCREENSAVER.QUIB"), a);
  EXPECT_NE(RegisterWindowMessage("Other"), a);
  // Case over the whole ANSI set, as lstrcmpi: s caron and S caron too.
  UINT b = RegisterWindowMessage("\x9A\xE4");
  EXPECT_EQ(RegisterWindowMessage("\x8A\xC4"), b);
  EXPECT_EQ(RegisterWindowMessage(""), 0);
}

// ---- message-filter hooks ----

std::vector<std::string> g_hook_log;
HOOKPROC g_next_a, g_next_b, g_next_c;
int g_swallow_in = 0;  // which hook swallows: 'a', 'b', 'c' or 0

LRESULT CALLBACK HookA(int code, WPARAM w, LPARAM l) {
  g_hook_log.push_back("a");
  if (code < 0 || g_swallow_in != 'a')
    return DefHookProc(code, w, l, &g_next_a);
  return 1;
}
LRESULT CALLBACK HookB(int code, WPARAM w, LPARAM l) {
  g_hook_log.push_back("b");
  if (code < 0 || g_swallow_in != 'b')
    return DefHookProc(code, w, l, &g_next_b);
  return 1;
}
LRESULT CALLBACK HookC(int code, WPARAM w, LPARAM l) {
  auto* msg = static_cast<MSG*>(LParamToPtr(l));
  g_hook_log.push_back(std::string("c") + (msg ? Name(msg->message) : "?"));
  if (code < 0 || g_swallow_in != 'c')
    return DefHookProc(code, w, l, &g_next_c);
  return 1;
}

TEST_F(QueueTest, MessageFilterChainPassesOnAndSwallows) {
  g_hook_log.clear();
  g_next_a = SetWindowsHook(WH_MSGFILTER, HookA);
  g_next_b = SetWindowsHook(WH_MSGFILTER, HookB);
  g_next_c = SetWindowsHook(WH_MSGFILTER, HookC);
  EXPECT_EQ(g_next_a, nullptr);
  EXPECT_EQ(g_next_b, HookA);
  EXPECT_EQ(g_next_c, HookB);
  MSG m{};
  m.message = WM_KEYDOWN;
  g_swallow_in = 0;
  EXPECT_FALSE(CallMsgFilter(&m, MSGF_DIALOGBOX));
  EXPECT_EQ(g_hook_log, (std::vector<std::string>{"cWM_KEYDOWN", "b", "a"}));
  g_hook_log.clear();
  g_swallow_in = 'b';
  EXPECT_TRUE(CallMsgFilter(&m, MSGF_DIALOGBOX));
  EXPECT_EQ(g_hook_log, (std::vector<std::string>{"cWM_KEYDOWN", "b"}));
  // Taking the middle hook out: the one above still reaches the one below.
  EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, HookB));
  EXPECT_FALSE(UnhookWindowsHook(WH_MSGFILTER, HookB));
  g_hook_log.clear();
  g_swallow_in = 'a';
  EXPECT_TRUE(CallMsgFilter(&m, MSGF_DIALOGBOX));
  EXPECT_EQ(g_hook_log, (std::vector<std::string>{"cWM_KEYDOWN", "a"}));
  EXPECT_EQ(plat::CountLive().hooks, 2);
  EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, HookC));
  EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, HookA));
  EXPECT_FALSE(CallMsgFilter(&m, MSGF_DIALOGBOX));
  EXPECT_EQ(plat::CountLive().hooks, 0);
}

// ---- a nested modal loop ----

HWND g_saver, g_prompt;
int g_ticks = 0;
bool g_prompt_done = false;
int g_filtered = 0;

LRESULT CALLBACK CountFilter(int code, WPARAM, LPARAM l) {
  auto* msg = static_cast<MSG*>(LParamToPtr(l));
  if (code == MSGF_DIALOGBOX && msg && msg->message == WM_TIMER) ++g_filtered;
  return 0;
}

bool ModalOverride(HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* r) {
  if (hwnd == g_saver && msg == WM_TIMER) {
    if (++g_ticks == 10) PostMessage(g_prompt, WM_USER, 0, 0);
    *r = 0;
    return true;
  }
  if (hwnd == g_prompt && msg == WM_USER) {
    g_prompt_done = true;
    *r = 0;
    return true;
  }
  return false;
}

TEST_F(QueueTest, NestedModalLoopStillDispatchesTheOwnersTimer) {
  g_saver = Make(WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, HWND(), WS_EX_TOPMOST);
  ASSERT_TRUE(SetTimer(g_saver, 200, 1, nullptr));
  g_prompt = Make(WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, g_saver);
  g_ticks = 0;
  g_prompt_done = false;
  g_filtered = 0;
  g_override = ModalOverride;
  SetWindowsHook(WH_MSGFILTER, CountFilter);
  Feed("wait 5000\n");
  // The loop of a modal dialog: owner disabled, filter first, then dispatch.
  EnableWindow(g_saver, FALSE);
  MSG m;
  while (!g_prompt_done && GetMessage(&m, HWND(), 0, 0)) {
    if (CallMsgFilter(&m, MSGF_DIALOGBOX)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  EnableWindow(g_saver, TRUE);
  EXPECT_TRUE(g_prompt_done);
  EXPECT_EQ(g_ticks, 10);
  EXPECT_EQ(g_filtered, 10);
  EXPECT_EQ(plat::NowMs(), 550u);
  UnhookWindowsHook(WH_MSGFILTER, CountFilter);
  DestroyWindow(g_saver);  // the prompt goes with its owner
  EXPECT_FALSE(IsWindow(g_prompt));
}

TEST_F(QueueTest, FarPointersRoundTrip) {
  int x = 5;
  LPARAM l = PtrToLParam(&x);
  EXPECT_NE(l, 0);
  EXPECT_EQ(LParamToPtr(l), &x);
  EXPECT_EQ(PtrToLParam(&x), l);
  EXPECT_EQ(PtrToLParam(nullptr), 0);
  EXPECT_EQ(LParamToPtr(0), nullptr);
  EXPECT_EQ(LParamToPtr(12345), nullptr);  // no pointer behind a number
  EXPECT_EQ(LongToWndProc(WndProcToLong(RecProc)), RecProc);
}

}  // namespace
}  // namespace usertest
