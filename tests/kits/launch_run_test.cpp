// What each command line runs in the real quib: the saver in a host's
// window for the forms XScreenSaver's daemon and its settings tool send,
// the settings dialog for lines without a host's word, and for the rest an
// answer on the terminal before anything starts.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/frame_e2e.h"

namespace {

using namespace frame_e2e;

enum class Runs { kSaver, kSettings, kRefused, kHelp, kVersion };

TEST(LaunchRun, EachFormRunsWhatItNames) {
  const struct {
    std::vector<std::string> args;
    Runs runs;
  } cases[] = {
      {{"--root"}, Runs::kSaver},
      {{"--root", "--window-id", "0x401D7C"}, Runs::kSaver},
      {{"-root", "-window-id", "5"}, Runs::kSaver},
      {{"-s", "--window-id", "77"}, Runs::kSaver},
      {{"--window-id", "42", "--preview"}, Runs::kSaver},
      {{"/c"}, Runs::kSettings},
      {{}, Runs::kSettings},
      {{"-fps"}, Runs::kSettings},
      {{"-fps", "--root"}, Runs::kRefused},
      {{"--root", "--window-id"}, Runs::kRefused},
      {{"--preview"}, Runs::kRefused},
      {{"--help"}, Runs::kHelp},
      {{"--version"}, Runs::kVersion},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    QuibRun run;
    run.args = c.args;
    run.script = "wait 200\nkey ESCAPE\nwait 200\nkey ESCAPE\n";
    QuibResult r = RunQuib(run);
    switch (c.runs) {
      case Runs::kSaver:
        EXPECT_EQ(SaverWindows(r).size(), 1u);
        EXPECT_TRUE(r.Events("dialog-shown").empty());
        ExpectCleanEnd(r, 0);
        break;
      case Runs::kSettings:
        EXPECT_TRUE(SaverWindows(r).empty());
        EXPECT_FALSE(r.Events("dialog-shown").empty());
        ExpectCleanEnd(r, 1);
        break;
      case Runs::kRefused:
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.stderr_text.rfind("quib: ", 0), 0u) << r.stderr_text;
        EXPECT_EQ(std::count(r.stderr_text.begin(), r.stderr_text.end(), '\n'),
                  1);
        EXPECT_TRUE(r.trace.empty());
        break;
      case Runs::kHelp:
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.stdout_text.rfind("usage: quib ", 0), 0u) << r.stdout_text;
        EXPECT_NE(r.stdout_text.find("--window-id ID"), std::string::npos);
        EXPECT_EQ(r.stderr_text, "");
        EXPECT_TRUE(r.trace.empty());
        break;
      case Runs::kVersion:
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.stdout_text.rfind("quib ", 0), 0u) << r.stdout_text;
        EXPECT_EQ(std::count(r.stdout_text.begin(), r.stdout_text.end(), '\n'),
                  1);
        EXPECT_TRUE(r.trace.empty());
        break;
    }
  }
}

// The instance lock is the saver's: the saver of its own and its settings
// take it, a saver in a host's window and quibdib never do (so a picture
// open in quibdib keeps no saver from starting).
TEST(LaunchRun, OnlyTheSaverOfItsOwnTakesTheInstanceLock) {
  const struct {
    std::string exe;
    std::vector<std::string> args;
    bool locks;
  } cases[] = {
      {"", {"/s"}, true},
      {"", {"/c"}, true},
      {"", {"--root"}, false},
      {"", {"-s", "--window-id", "7"}, false},
      {QUIBDIB_EXE, {"info", QUIB_SOURCE_DIR "/resources/zel.bmp"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    QuibRun run;
    run.exe = c.exe;
    run.args = c.args;
    run.script = "wait 200\nkey ESCAPE\n";
    QuibResult r = RunQuib(run);
    EXPECT_EQ(std::filesystem::exists(r.windir + "/quib.lock"), c.locks);
  }
}

}  // namespace
