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
  kHelp,       // --help: the usage on standard output
  kVersion,    // --version: the version on standard output
};

struct Launch {
  LaunchMode mode = LaunchMode::kConfigure;
  uint32_t window = 0;   // kHosted: the host's X window; 0 is the root window
  bool preview = false;  // --preview: the host's small demo window
  std::string error;     // a hosted command line that cannot be read
  std::string warning;   // an XSCREENSAVER_WINDOW that is no window number
};

// `cmdline` is the whole command line (code page 1252); `host_window` is
// XSCREENSAVER_WINDOW, or null when it is not set. Words compare without
// regard to case.
//   "/s", "-s", "s" (the whole line): the saver; in the window of
//       XSCREENSAVER_WINDOW when that holds one.
//   A line with a host's word (-root, --root, -window-id ID,
//   --window-id ID, --preview) is a hosted one; its words may come in any
//   order, with the saver's words among them:
//     -root, --root: XSCREENSAVER_WINDOW's window, else the root window;
//     -window-id ID, --window-id ID: that window, ID decimal or 0x hex;
//     the last window named wins; none named: XSCREENSAVER_WINDOW's;
//     --preview: the host's small demo window.
//   A hosted line with any other word gives `error` (and kConfigure).
//   --help or --version anywhere: kHelp or kVersion.
//   Anything else configures.
Launch ReadLaunch(const std::string& cmdline, const char* host_window);

// The same with the process's XSCREENSAVER_WINDOW.
Launch ReadLaunch(const std::string& cmdline);

// What --help prints: the command lines and what each runs.
extern const char kLaunchUsage[];

}  // namespace plat
