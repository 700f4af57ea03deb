// The settings file under faults: a process killed (SIGKILL) at random
// moments in the middle of writing it, over many rounds. The file is
// always the old or the new whole file, keeps its mode, and a write
// killed halfway leaves nothing that a later write would trip on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "support/platform_test.h"
#include "win.h"

namespace {

class ProfileKill : public quibtest::PlatformTest {
 protected:
  std::string Path() const { return WinDir() + "/control.ini"; }
  std::string Read() const {
    std::ifstream f(Path(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Files beside control.ini and the lock.
  int Others() const {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(WinDir())) {
      std::string name = e.path().filename().string();
      if (name != "control.ini" && name != "quib-profile.lock") ++n;
    }
    return n;
  }
};

// The file after the write of Counter=i: a large value first, so that a
// write takes long enough to be caught in the middle.
std::string FileAt(const std::string& pad, long i) {
  return "[S]\r\nPad=" + pad + "\r\nCounter=" + std::to_string(i) + "\r\n";
}

TEST_F(ProfileKill, AKilledWriterLeavesTheOldOrTheNewFileWhole) {
  const std::string pad(256 * 1024, 'p');
  ASSERT_TRUE(
      WritePrivateProfileString("S", "Pad", pad.c_str(), "control.ini"));
  ASSERT_TRUE(WritePrivateProfileString("S", "Counter", "0", "control.ini"));
  ASSERT_EQ(Read(), FileAt(pad, 0));

  constexpr int kRounds = 150;
  std::mt19937 rng(20);
  long done = 0;  // the last value the file is known to hold
  int torn = 0;   // kills that left a temporary file behind
  int advanced = 0;
  for (int round = 0; round < kRounds; ++round) {
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(acks[0]);
      for (long i = done + 1;; ++i) {
        if (!WritePrivateProfileString(
                "S", "Counter", std::to_string(i).c_str(), "control.ini"))
          _exit(1);
        if (write(acks[1], &i, sizeof i) != sizeof i) _exit(1);
      }
    }
    close(acks[1]);
    // Into the loop, then killed anywhere within a few writes.
    long acked = done;
    ASSERT_EQ(read(acks[0], &acked, sizeof acked),
              static_cast<ssize_t>(sizeof acked));
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";
    for (long v; read(acks[0], &v, sizeof v) == sizeof v;) acked = v;
    close(acks[0]);

    // The old or the new whole file: the last acknowledged write, or the
    // one after it that had been renamed into place when the kill came.
    std::string text = Read();
    long held = -1;
    for (long i : {acked, acked + 1})
      if (text == FileAt(pad, i)) held = i;
    ASSERT_NE(held, -1) << "round " << round << ": a torn file of "
                        << text.size() << " bytes";
    struct stat st;
    ASSERT_EQ(stat(Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "round " << round;
    if (held > done) ++advanced;
    if (Others() > 0) ++torn;

    // The next write goes through and clears what the kill left.
    done = held + 1;
    ASSERT_TRUE(WritePrivateProfileString(
        "S", "Counter", std::to_string(done).c_str(), "control.ini"));
    ASSERT_EQ(Read(), FileAt(pad, done));
    ASSERT_EQ(Others(), 0) << "round " << round;
  }
  std::printf(
      "kill test: %d rounds, %d kills left a temporary file, the file "
      "moved on in %d, %ld writes in all\n",
      kRounds, torn, advanced, done);
  EXPECT_GT(torn, 0) << "no kill came in the middle of a write";
}

}  // namespace
