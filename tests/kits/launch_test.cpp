// How the host started the saver: the saver's own forms, those of a host
// that lends it a window (what XScreenSaver's daemon and its settings tool
// send), --help and --version, and the lines that cannot be read; the
// module's mode follows the same reading.
#include <gtest/gtest.h>

#include "kits/screensaver.h"
#include "win.h"

namespace {

using plat::LaunchMode;

TEST(Launch, FormsAndTheirWindows) {
  const struct {
    const char* line;
    const char* env;  // XSCREENSAVER_WINDOW, or null
    LaunchMode mode;
    uint32_t window;
    bool preview;
  } cases[] = {
      {"/s", nullptr, LaunchMode::kSaver, 0, false},
      {"S", "", LaunchMode::kSaver, 0, false},
      {"-S", "0x2a", LaunchMode::kHosted, 42, false},
      {"/s", "123", LaunchMode::kHosted, 123, false},
      // the daemon: the line's -root becomes --root, in its own window
      {"--root", "0x600008", LaunchMode::kHosted, 0x600008, false},
      {"--root", nullptr, LaunchMode::kHosted, 0, false},
      {"-root", nullptr, LaunchMode::kHosted, 0, false},
      {"-root", "0x400001", LaunchMode::kHosted, 0x400001, false},
      // the settings tool's preview: --window-id ID appended
      {"--root --window-id 0x401D7C", "0x600008", LaunchMode::kHosted, 0x401D7C,
       false},
      {"-root --window-id 4201852", nullptr, LaunchMode::kHosted, 4201852,
       false},
      {"-s --window-id 0x2b", "0x10", LaunchMode::kHosted, 0x2b, false},
      {"--window-id 9 /S", nullptr, LaunchMode::kHosted, 9, false},
      {"-window-id 77", "0x10", LaunchMode::kHosted, 77, false},
      {"-window-id 0XfF", nullptr, LaunchMode::kHosted, 255, false},
      // the last window named wins
      {"--window-id 5 --window-id 6", nullptr, LaunchMode::kHosted, 6, false},
      {"--window-id 5 --root", "0x30", LaunchMode::kHosted, 0x30, false},
      {"--window-id 5 -root", nullptr, LaunchMode::kHosted, 0, false},
      {"-root -root", nullptr, LaunchMode::kHosted, 0, false},
      {"-window-id   0x1fffffff  --preview", nullptr, LaunchMode::kHosted,
       0x1fffffff, true},
      {"--preview -window-id 5", nullptr, LaunchMode::kHosted, 5, true},
      {"--preview", "9", LaunchMode::kHosted, 9, true},
      {"-s --preview", "9", LaunchMode::kHosted, 9, true},
      {"-ROOT --Preview", nullptr, LaunchMode::kHosted, 0, true},
      // no host's word: the saver's forms are whole lines, the rest configures
      {"/s -s", "9", LaunchMode::kConfigure, 0, false},
      {"/s ", "9", LaunchMode::kConfigure, 0, false},
      {"/c", "9", LaunchMode::kConfigure, 0, false},
      {"", "9", LaunchMode::kConfigure, 0, false},
      {"-fps", nullptr, LaunchMode::kConfigure, 0, false},
      {"--rooted -window", nullptr, LaunchMode::kConfigure, 0, false},
      // no host passes these
      {"--help", "9", LaunchMode::kHelp, 0, false},
      {"--root --HELP", nullptr, LaunchMode::kHelp, 0, false},
      {"--version", nullptr, LaunchMode::kVersion, 0, false},
      {"/c --version junk", nullptr, LaunchMode::kVersion, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " / " + (c.env ? c.env : "unset"));
    plat::Launch l = plat::ReadLaunch(c.line, c.env);
    EXPECT_EQ(l.mode, c.mode);
    EXPECT_EQ(l.window, c.window);
    EXPECT_EQ(l.preview, c.preview);
    EXPECT_EQ(l.error, "");
    EXPECT_EQ(l.warning, "");
  }
}

TEST(Launch, MalformedHostedLinesAreRefused) {
  const struct {
    const char* line;
    const char* env;
    const char* error;
  } cases[] = {
      {"-window-id", nullptr, "-window-id wants a window number"},
      {"--window-id", "9", "--window-id wants a window number"},
      {"-window-id 0", nullptr, "-window-id wants a window number"},
      {"-window-id 0x", nullptr, "-window-id wants a window number"},
      {"-window-id 12ab", nullptr, "-window-id wants a window number"},
      {"-window-id -5", nullptr, "-window-id wants a window number"},
      {"-window-id 4294967296", nullptr, "-window-id wants a window number"},
      {"-window-id 0x100000000", nullptr, "-window-id wants a window number"},
      {"--window-id --root", nullptr, "--window-id wants a window number"},
      {"--root --window-id 5 -window-id", nullptr,
       "-window-id wants a window number"},
      {"-fps --root", "9", "\"-fps\" is not understood here"},
      {"--root -fps", "9", "\"-fps\" is not understood here"},
      {"/c --window-id 5", nullptr, "\"/c\" is not understood here"},
      {"--root --window-id 5 x", nullptr, "\"x\" is not understood here"},
      {"--preview", nullptr, "--preview wants --window-id ID"},
      {"--preview /s", nullptr, "--preview wants --window-id ID"},
      {"--preview", "junk", "--preview wants --window-id ID"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    plat::Launch l = plat::ReadLaunch(c.line, c.env);
    EXPECT_EQ(l.mode, LaunchMode::kConfigure);
    EXPECT_EQ(l.window, 0u);
    EXPECT_EQ(l.error.rfind(c.error, 0), 0u) << l.error;
  }
}

// An XSCREENSAVER_WINDOW that names no window is named and left aside.
TEST(Launch, UnreadableHostWindowIsNamed) {
  for (const char* env : {"x", "0x", "0", "-1", "0x1g", "99999999999"}) {
    SCOPED_TRACE(env);
    plat::Launch l = plat::ReadLaunch("/s", env);
    EXPECT_EQ(l.mode, LaunchMode::kSaver);
    EXPECT_NE(l.warning.find(std::string("XSCREENSAVER_WINDOW=\"") + env),
              std::string::npos);
    l = plat::ReadLaunch("--root", env);
    EXPECT_EQ(l.mode, LaunchMode::kHosted);
    EXPECT_EQ(l.window, 0u);
  }
}

TEST(Launch, TheModuleSeesTheSameModes) {
  unsetenv("XSCREENSAVER_WINDOW");
  EXPECT_EQ(ScreenSaverMode(nullptr), SSM_CONFIGURE);
  EXPECT_EQ(ScreenSaverMode("/c"), SSM_CONFIGURE);
  EXPECT_EQ(ScreenSaverMode("-window-id"), SSM_CONFIGURE);
  EXPECT_EQ(ScreenSaverMode("--help"), SSM_CONFIGURE);
  EXPECT_EQ(ScreenSaverMode("/S"), SSM_SAVER);
  EXPECT_EQ(ScreenSaverMode("-root"), SSM_HOSTED);
  EXPECT_EQ(ScreenSaverMode("--root --window-id 0x401D7C"), SSM_HOSTED);
  EXPECT_EQ(ScreenSaverMode("-window-id 0x20"), SSM_HOSTED);
  setenv("XSCREENSAVER_WINDOW", "0x20", 1);
  EXPECT_EQ(ScreenSaverMode("s"), SSM_HOSTED);
  unsetenv("XSCREENSAVER_WINDOW");
}

}  // namespace
