// One saver at a time: a second saver start while one runs ends at once
// with 0 and makes no window. Savers in a host's window (one a head) take
// no lock, and a settings directory that cannot be used leaves the saver
// running, said on stderr.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "files.h"
#include "frame_e2e.h"

#ifndef QUIB_EXE
#define QUIB_EXE "quib"
#endif

namespace {

using namespace frame_e2e;

using quibtest::ReadFile;

// A saver that runs until this test ends it, sharing `windir`.
class RunningSaver {
 public:
  explicit RunningSaver(const std::string& windir) {
    dir_ = TempDir();
    std::ofstream(dir_ + "/script.txt") << "wait 100000000\n";
    trace_ = dir_ + "/trace.txt";
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(126);
      setenv("QUIB_BACKEND", "headless", 1);
      setenv("QUIB_SCRIPT", (dir_ + "/script.txt").c_str(), 1);
      setenv("QUIB_TRACE", trace_.c_str(), 1);
      setenv("QUIB_WINDIR", windir.c_str(), 1);
      setenv("QUIB_LIMIT_MS", "200000000", 1);
      execl(QUIB_EXE, QUIB_EXE, "/s", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~RunningSaver() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    RemoveTree(dir_);
  }
  // Waits (real time, at most 20 s) until the saver window is up.
  bool WaitForWindow() {
    for (int i = 0; i < 2000; ++i) {
      if (ReadFile(trace_).find("WindowsScreenSaverClass") != std::string::npos)
        return true;
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  bool StillRunning() {
    return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
  }

 private:
  std::string dir_, trace_;
  pid_t pid_ = -1;
};

TEST(FrameInstance, ASecondSaverEndsAtOnce) {
  std::string windir = TempDir();
  {
    RunningSaver first(windir);
    ASSERT_TRUE(first.WaitForWindow());
    QuibRun run;
    run.args = {"/s"};
    run.windir = windir;
    run.script = "wait 5000\nkey SPACE\n";
    QuibResult second = RunQuib(run);
    EXPECT_TRUE(SaverWindows(second).empty());
    EXPECT_TRUE(second.Events("window-create").empty());
    ExpectCleanEnd(second, 0);
    auto exit_line = second.Events("exit");
    ASSERT_EQ(exit_line.size(), 1u);
    EXPECT_LT(second.times[size_t(Find(second, "exit"))], 5000);
    EXPECT_TRUE(first.StillRunning());
  }
  // With the first gone, a saver starts again.
  QuibRun run;
  run.args = {"/s"};
  run.windir = windir;
  run.script = "wait 100\nkey SPACE\n";
  QuibResult third = RunQuib(run);
  EXPECT_EQ(SaverWindows(third).size(), 1u);
  ExpectCleanEnd(third, 0);
  RemoveTree(windir);
}

TEST(FrameInstance, SaversInAHostsWindowRunBesideAnother) {
  std::string windir = TempDir();
  {
    RunningSaver first(windir);
    ASSERT_TRUE(first.WaitForWindow());
    for (const char* form : {"--root", "-s"}) {
      SCOPED_TRACE(form);
      QuibRun run;
      run.args = {form};
      run.windir = windir;
      run.env["XSCREENSAVER_WINDOW"] = "0x600008";
      run.script = "wait 300\nkey SPACE\n";
      QuibResult r = RunQuib(run);
      EXPECT_EQ(SaverWindows(r).size(), 1u);
      EXPECT_GE(SaverDestroyedAt(r), 300);
      ExpectCleanEnd(r, 0);
      EXPECT_EQ(r.stderr_text, "");
    }
    EXPECT_TRUE(first.StillRunning());
  }
  RemoveTree(windir);
}

TEST(FrameInstance, AnUnusableSettingsDirectoryIsNamed) {
  std::string dir = TempDir();
  std::ofstream(dir + "/file") << "not a directory\n";
  QuibRun run;
  run.args = {"/s"};
  run.windir = dir + "/file/quib";
  run.script = "wait 300\nkey SPACE\n";
  QuibResult r = RunQuib(run);
  EXPECT_EQ(SaverWindows(r).size(), 1u);
  EXPECT_GE(SaverDestroyedAt(r), 300);
  ExpectCleanEnd(r, 0);
  EXPECT_EQ(r.stderr_text, "quib: the settings directory \"" + run.windir +
                               "\" cannot be made (Not a directory); running "
                               "without the instance lock\n");
  RemoveTree(dir);
}

}  // namespace
