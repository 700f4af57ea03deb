/*
 * Runs a list of test steps from a window's timer, one per tick, so that they go on inside modal
 * loops. The constructor fills the shared step list and starts the timer, the window procedure
 * walks the list, and the destructor stops the timer before it checks and clears the list. Input
 * helpers reduce to one script feed whose failure fails the test. The fixture below them runs the
 * program in a child process on one settings directory for the whole test.
 */
#include "dialog_driver.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "backend/headless.h"
#include "kernel/resources.h"
#include "platform_test.h"

namespace quibtest {
namespace {

constexpr UINT kDriverTimer = 77;
constexpr int kIdleTicksBeforeCancel = 40;

// File-wide because the window procedure is given no driver object, so only one driver can live at
// a time.
std::vector<std::function<void()>> g_steps;
size_t g_next_step = 0;
int g_idle_ticks = 0;

LRESULT DriverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER && wParam == kDriverTimer) {
    if (g_next_step < g_steps.size()) {
      // The index moves on before the step runs: a step that opens a modal dialog is still running
      // when the next tick re-enters here, and that tick must take the following step.
      g_steps[g_next_step++]();
    } else if (++g_idle_ticks == kIdleTicksBeforeCancel) {
      // The equality test lets this happen once, at the 40th tick after the steps ran out, about
      // 400 ms with the 10 ms timer.
      ADD_FAILURE() << "the dialog is still open after the last step";
      HWND active = GetActiveWindow();
      if (active) PostMessage(active, WM_COMMAND, IDCANCEL, 0L);
    }
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

DialogDriver::DialogDriver(std::vector<std::function<void()>> steps) {
  g_steps = std::move(steps);
  g_next_step = 0;
  g_idle_ticks = 0;
  WNDCLASS wc = {};
  wc.lpfnWndProc = DriverProc;
  wc.hInstance = plat::kernel::ModuleInstance();
  wc.lpszClassName = "QuibTestDriver";
  RegisterClass(&wc);
  hwnd_ = CreateWindow("QuibTestDriver", "", WS_POPUP, 0, 0, 1, 1, HWND(),
                       HMENU(), plat::kernel::ModuleInstance(), nullptr);
  EXPECT_TRUE(hwnd_);
  SetTimer(hwnd_, kDriverTimer, 10, nullptr);
}

DialogDriver::~DialogDriver() {
  KillTimer(hwnd_, kDriverTimer);
  DestroyWindow(hwnd_);
  EXPECT_EQ(g_next_step, g_steps.size()) << "steps left undone";
  g_steps.clear();
}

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

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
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
