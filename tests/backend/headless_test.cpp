// The headless backend: the winprobe program run with a script (trace,
// snapshots, the limit, bad scripts), and the backend's in-process controls.

#include "core/runtime.h"
#include "e2e.h"
#include "files.h"
#include "user_fixture.h"

#ifndef WINPROBE_EXE
#define WINPROBE_EXE "winprobe"
#endif

namespace usertest {
namespace {

// The winprobe program run headless in a fresh directory.
quibtest::QuibResult RunProbe(const std::string& script,
                              const std::vector<std::string>& args,
                              uint32_t limit_ms = 60000) {
  quibtest::QuibRun run;
  run.exe = WINPROBE_EXE;
  run.args = args;
  run.script = script;
  run.limit_ms = limit_ms;
  return quibtest::RunQuib(run);
}

TEST(ScriptedRun, TraceAndSnapshotsOfAWindowWithAChild) {
  quibtest::QuibResult r = RunProbe(
      "# a comment\nwait 500\nsnap probe.bmp\nsnap probe.png\n"
      "key RETURN\n",
      {});
  EXPECT_EQ(r.exit_code, 3) << r.stderr_text;
  const std::vector<std::string> want = {
      "start cmdline=\"\" screen=640x480",
      "window-create hwnd=32 class=\"ProbeWindow\" caption=\"Probe \xC3\x84\" "
      "style=0x10C80000 exstyle=0x00000000 rect=40,30,340,230",
      "window-create hwnd=33 class=\"ProbeChild\" caption=\"\" "
      "style=0x50000000 exstyle=0x00000000 rect=51,60,101,90",
      "snap file=\"probe.bmp\"",
      "snap file=\"probe.png\"",
      "window-destroy hwnd=33",
      "window-destroy hwnd=32",
      "exit code=3",
      "live objects=0 windows=0 dcs=0 gdi=0 global=0 local=0 resources=0 "
      "procs=0 files=0 hooks=0"};
  EXPECT_EQ(r.trace, want);
  ASSERT_EQ(r.times.size(), want.size());
  EXPECT_EQ(r.times[3], 500);
  quibtest::Picture p = quibtest::ReadBmpSnapshot(r.dir + "/probe.bmp");
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 480);
  EXPECT_EQ(p.At(320, 35), 0x000080u);   // the active caption bar
  EXPECT_EQ(p.At(45, 35), 0xC0C0C0u);    // the system menu box
  EXPECT_EQ(p.At(150, 150), 0x008000u);  // the class brush
  EXPECT_EQ(p.At(70, 75), 0xFFFFFFu);    // the child, COLOR_WINDOW + 1
  EXPECT_EQ(p.At(40, 100), 0x000000u);   // the border
  std::string png = quibtest::ReadFile(r.dir + "/probe.png");
  EXPECT_EQ(png.substr(1, 3), "PNG");
  quibtest::RemoveTree(r.dir);
}

TEST(ScriptedRun, ARunThatNeverEndsStopsAtTheLimit) {
  quibtest::QuibResult r =
      RunProbe("key RETURN\nwait 100\n", {"/forever"}, 3000);
  EXPECT_EQ(r.exit_code, 124) << r.stderr_text;
  // `limit`, then what the run still held, both at the limit.
  ASSERT_GE(r.trace.size(), 2u);
  EXPECT_EQ(r.trace[r.trace.size() - 2], "limit");
  EXPECT_EQ(r.trace.back().rfind("live objects=", 0), 0u) << r.trace.back();
  EXPECT_EQ(r.times[r.times.size() - 2], 3000);
  EXPECT_EQ(r.times.back(), 3000);
  for (auto& l : r.trace) EXPECT_NE(l.rfind("exit", 0), 0u) << l;
  quibtest::RemoveTree(r.dir);
}

TEST(ScriptedRun, BadScriptsStopTheRunNamingTheLine) {
  const struct {
    const char* script;
    const char* says;
  } cases[] = {
      {"wait 10\njump 3\n", "line 2: unknown command 'jump'"},
      {"move 1\n", "line 1: move needs X and Y"},
      {"wait -5\n", "line 1:"},
      {"\n\nkey F13\n", "line 3: unknown key 'F13'"},
      {"key hyper+A\n", "line 1: unknown modifier"},
      {"click sideways\n", "line 1:"},
      {"snap ../out.png\n", "line 1:"},
      {"snap /tmp/out.png\n", "line 1:"},
      {"snap out.gif\n", "line 1:"},
      {"wait 99999999999\n", "line 1:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    quibtest::QuibResult r = RunProbe(c.script, {});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.stderr_text.find(c.says), std::string::npos) << r.stderr_text;
    EXPECT_NE(r.stderr_text.find("script.txt"), std::string::npos)
        << r.stderr_text;
    for (auto& l : r.trace) EXPECT_NE(l.rfind("window-create", 0), 0u);
    quibtest::RemoveTree(r.dir);
  }
}

// A setting that cannot be read is named on stderr; the run goes on with
// its default.
TEST(ScriptedRun, UnreadableSettingsAreNamedAndTheDefaultsUsed) {
  const struct {
    const char* name;
    const char* value;
  } cases[] = {
      {"QUIB_SCREEN", "800x"},          {"QUIB_SCREEN", "0x480"},
      {"QUIB_SCREEN", "640x480x8"},     {"QUIB_TICK_MS", "-5"},
      {"QUIB_TICK_MS", "55ms"},         {"QUIB_LIMIT_MS", "1e3"},
      {"QUIB_LIMIT_MS", "99999999999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    quibtest::QuibRun run;
    run.exe = WINPROBE_EXE;
    run.script = "wait 200\nkey RETURN\n";
    run.env[c.name] = c.value;
    quibtest::QuibResult r = quibtest::RunQuib(run);
    EXPECT_EQ(r.exit_code, 3) << r.stderr_text;
    EXPECT_NE(r.stderr_text.find(std::string(c.name) + "=\"" + c.value),
              std::string::npos)
        << r.stderr_text;
    ASSERT_FALSE(r.trace.empty());
    EXPECT_EQ(r.trace[0], "start cmdline=\"\" screen=640x480");
    quibtest::RemoveTree(r.dir);
  }
  // An unknown backend is chosen as when none is named: with no display
  // that is the one line that says so, and exit code 1.
  {
    quibtest::QuibRun run;
    run.exe = WINPROBE_EXE;
    run.env["QUIB_BACKEND"] = "fancy";
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
      run.env[v] = "";
    quibtest::QuibResult r = quibtest::RunQuib(run);
    EXPECT_EQ(r.exit_code, 1) << r.stderr_text;
    EXPECT_EQ(r.stderr_text,
              "quib: QUIB_BACKEND=\"fancy\" is not sdl or headless; the "
              "default is used\nquib: no display: set DISPLAY, or "
              "QUIB_BACKEND=headless for a scripted run\n");
    quibtest::RemoveTree(r.dir);
  }
  // A trace that cannot be written: the run goes on without it.
  quibtest::QuibRun run;
  run.exe = WINPROBE_EXE;
  run.script = "key RETURN\n";
  run.env["QUIB_TRACE"] = "no/such/dir/trace.txt";
  quibtest::QuibResult r = quibtest::RunQuib(run);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_NE(r.stderr_text.find("no/such/dir/trace.txt"), std::string::npos)
      << r.stderr_text;
  quibtest::RemoveTree(r.dir);
}

using HeadlessTest = UserTest;

TEST_F(HeadlessTest, FeedRefusesBadTextWhole) {
  std::string err;
  EXPECT_FALSE(plat::headless::Feed("move 1 2\nbogus\n", &err));
  EXPECT_NE(err.find("line 2"), std::string::npos);
  EXPECT_TRUE(plat::headless::ScriptDone());  // nothing of it was added
  EXPECT_TRUE(plat::headless::Feed("  # only a comment\n\n", &err));
}

TEST_F(HeadlessTest, AMinuteOfTimerTicksAndThenTheScriptRunsOut) {
  HWND h = Make(WS_POPUP, 0, 0, 10, 10);
  SetTimer(h, 1, 1, nullptr);
  Feed("wait 60000\n");
  int ticks = 0;
  MSG m;
  while (GetMessage(&m, HWND(), 0, 0))
    if (m.message == WM_TIMER) ++ticks;
  EXPECT_EQ(ticks, 60000 / 55);
  EXPECT_EQ(plat::NowMs(), 60000u);
  EXPECT_TRUE(plat::headless::ScriptDone());
  // Once run out, every wait answers WM_QUIT at once.
  EXPECT_FALSE(GetMessage(&m, HWND(), 0, 0));
  EXPECT_FALSE(plat::headless::LimitReached());
}

struct LimitTest : UserTest {
  void Configure(plat::RuntimeOptions& o) override { o.limit_ms = 1000; }
};

TEST_F(LimitTest, InProcessTheLimitEndsTheLoopsNotTheProcess) {
  HWND h = Make(WS_POPUP, 0, 0, 10, 10);
  SetTimer(h, 1, 1, nullptr);
  plat::headless::SetRunOut(plat::headless::RunOut::kRunToLimit);
  Loop();
  EXPECT_TRUE(plat::headless::LimitReached());
  EXPECT_NE(Trace().find("1000 limit\n"), std::string::npos);
  EXPECT_FALSE(plat::headless::Feed("wait 10\n") &&
               GetMessage(nullptr, HWND(), 0, 0));
}

}  // namespace
}  // namespace usertest
