// The screen-saver kit: how the host started a saver, read from its
// command line and the environment. One reading serves the module (through
// ScreenSaverMode in win.h), the process entry and the display backend.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

enum class LaunchMode : uint8_t {
  kConfigure,  // any other command line: the settings dialog
  kSaver,      // "/s", "-s" or "s": the saver on a screen of its own
  kHosted,     // a window another program owns (an XScreenSaver hack)
};

struct Launch {
  LaunchMode mode = LaunchMode::kConfigure;
  uint32_t window = 0;   // kHosted: the host's X window; 0 is the root window
  bool preview = false;  // --preview: the host's small demo window
  std::string error;     // a hosted command line that cannot be read
  std::string warning;   // an XSCREENSAVER_WINDOW that is no window number
};

// `cmdline` is the whole command line (code page 1252); `host_window` is
// XSCREENSAVER_WINDOW, or null when it is not set.
//   "/s", "-s", "s" (whole, any case): the saver; in the window of
//       XSCREENSAVER_WINDOW when that holds one.
//   -root: XSCREENSAVER_WINDOW's window, else the root window.
//   -window-id ID: that window, ID decimal or 0x hex.
//   --preview: with either of those, or alone with XSCREENSAVER_WINDOW.
// A line that begins with one of these words and is not one of these forms
// gives `error` (and kConfigure); anything else configures.
Launch ReadLaunch(const std::string& cmdline, const char* host_window);

// The same with the process's XSCREENSAVER_WINDOW.
Launch ReadLaunch(const std::string& cmdline);

}  // namespace plat
