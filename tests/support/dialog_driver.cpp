#include "dialog_driver.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "backend/headless.h"
#include "kernel/resources.h"
#include "platform_test.h"
#include "resources/resource.h"

namespace quibtest {
namespace {

constexpr UINT kDriverTimer = 0x7A11;

// What the one driver alive does; the timer's procedure reaches it here.
struct Run {
  std::vector<DialogDriver::DialogStep> steps;
  size_t next = 0;
  bool for_dialog = false;  // steps wait for a dialog and are handed it
  HWND timer_window = HWND();
  std::vector<HWND> dialogs_seen;
  int idle_ticks = 0;
};

Run g_run;

// The top-level window of the focus, when it is a window other than the
// timer's: the dialog running its modal loop.
HWND ActiveDialog() {
  HWND h = GetFocus();
  if (!h) h = GetActiveWindow();
  if (!h) return HWND();
  while (GetWindowLong(h, GWL_STYLE) & WS_CHILD) {
    HWND parent = GetParent(h);
    if (!parent) break;
    h = parent;
  }
  return h == g_run.timer_window ? HWND() : h;
}

void CALLBACK Tick(HWND, UINT, UINT, DWORD) {
  HWND dlg = HWND();
  if (g_run.for_dialog) {
    dlg = ActiveDialog();
    if (!dlg) return;
    if (g_run.dialogs_seen.empty() || g_run.dialogs_seen.back() != dlg)
      g_run.dialogs_seen.push_back(dlg);
  }
  if (g_run.next < g_run.steps.size()) {
    g_run.idle_ticks = 0;
    g_run.steps[g_run.next++](dlg);
    return;
  }
  ++g_run.idle_ticks;
  if (g_run.for_dialog) {
    if (g_run.idle_ticks > 20) PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  } else if (g_run.idle_ticks == 40) {
    ADD_FAILURE() << "the dialog is still open after the last step";
    HWND active = GetActiveWindow();
    if (active) PostMessage(active, WM_COMMAND, IDCANCEL, 0L);
  }
}

}  // namespace

DialogDriver::DialogDriver(std::vector<Step> steps) {
  g_run = Run{};
  for (Step& s : steps)
    g_run.steps.push_back([s = std::move(s)](HWND) { s(); });
  WNDCLASS wc = {};
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = plat::kernel::ModuleInstance();
  wc.lpszClassName = "QuibTestDriver";
  RegisterClass(&wc);
  own_window_ = CreateWindow("QuibTestDriver", "", WS_POPUP, 0, 0, 1, 1, HWND(),
                             HMENU(), plat::kernel::ModuleInstance(), nullptr);
  EXPECT_TRUE(own_window_);
  timer_window_ = g_run.timer_window = own_window_;
  SetTimer(timer_window_, kDriverTimer, 10, &Tick);
}

DialogDriver::DialogDriver(HWND window, std::vector<DialogStep> steps) {
  g_run = Run{};
  g_run.steps = std::move(steps);
  g_run.for_dialog = true;
  timer_window_ = g_run.timer_window = window;
  SetTimer(timer_window_, kDriverTimer, 10, &Tick);
  plat::headless::Feed("wait 600000\n");
}

DialogDriver::~DialogDriver() {
  KillTimer(timer_window_, kDriverTimer);
  if (own_window_) {
    DestroyWindow(own_window_);
    EXPECT_EQ(g_run.next, g_run.steps.size()) << "steps left undone";
  }
  g_run = Run{};
}

const std::vector<HWND>& DialogDriver::DialogsSeen() const {
  return g_run.dialogs_seen;
}

DialogDriver::DialogStep TypeEntry(std::string text) {
  return [text](HWND dlg) {
    SetDlgItemText(dlg, IDC_UNLOCK_PASSWORD, text.c_str());
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  };
}

DialogDriver::DialogStep Press(int id) {
  return [id](HWND dlg) { PostMessage(dlg, WM_COMMAND, WPARAM(id), 0); };
}

DialogDriver::DialogStep Look(std::function<void(HWND)> f) { return f; }

void Feed(const std::string& commands) {
  std::string error;
  EXPECT_TRUE(plat::headless::Feed(commands, &error)) << error;
}

void Key(const std::string& name) { Feed("key " + name + "\n"); }

void Type(const std::string& text) {
  if (!text.empty()) Feed("type " + text + "\n");
}

void Click(HWND hwnd) {
  ASSERT_TRUE(hwnd);
  RECT r;
  GetWindowRect(hwnd, &r);
  Feed("move " + std::to_string((r.left + r.right) / 2) + " " +
       std::to_string((r.top + r.bottom) / 2) + "\nclick left\n");
}

::testing::AssertionResult LinesKept(const std::string& text,
                                     const std::string& lines) {
  std::istringstream want(lines);
  size_t at = 0;
  for (std::string line; std::getline(want, line);) {
    size_t found = text.find(line + "\n", at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "lost: " << line << "\n" << text;
    // The next search starts behind this match, so order counts and a line wanted twice must occur
    // twice.
    at = found + line.size();
  }
  return ::testing::AssertionSuccess();
}

void IniRunTest::SetUp() { windir_ = MakeTempDir(); }

void IniRunTest::TearDown() {
  RemoveTree(windir_);
  for (const auto& d : dirs_) RemoveTree(d);
}

void IniRunTest::WriteIni(const std::string& text) {
  std::ofstream(windir_ + "/control.ini", std::ios::binary) << text;
}

std::string IniRunTest::Ini() const {
  return ReadFile(windir_ + "/control.ini");
}

QuibResult IniRunTest::Run(std::vector<std::string> args,
                           const std::string& script) {
  QuibRun run;
  run.args = std::move(args);
  run.script = script;
  run.windir = windir_;
  QuibResult r = RunQuib(run);
  // Kept until TearDown, so a test can still read the files of each run.
  dirs_.push_back(r.dir);
  return r;
}

}  // namespace quibtest
