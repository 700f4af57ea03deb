// The screen-saver kit: the saver's command-line forms, those of a host
// that lends the saver a window (XScreenSaver: --root, --window-id,
// XSCREENSAVER_WINDOW), and ScreenSaverMode, the module's view of them.
#include "kits/screensaver.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/words.h"
#include "kernel/text.h"
#include "win.h"

namespace plat {
namespace {

bool Is(std::string_view word, std::string_view form) {
  return kernel::AnsiCompareNoCase(word, form) == 0;
}

// An X window number: decimal or 0x hex, not 0, at most 32 bits.
bool WindowNumber(std::string_view text, uint32_t& out) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  uint64_t v = 0;
  if (!ParseUnsigned(text, 10, v, base) || v == 0 || v > UINT32_MAX)
    return false;
  out = static_cast<uint32_t>(v);
  return true;
}

bool IsSaverWord(std::string_view w) {
  return Is(w, "/s") || Is(w, "-s") || Is(w, "s");
}

bool IsRoot(std::string_view w) { return Is(w, "-root") || Is(w, "--root"); }

bool IsWindowId(std::string_view w) {
  return Is(w, "-window-id") || Is(w, "--window-id");
}

bool IsHostWord(std::string_view w) {
  return IsRoot(w) || IsWindowId(w) || Is(w, "--preview");
}

bool Has(const std::vector<std::string_view>& words,
         bool (*match)(std::string_view)) {
  for (std::string_view w : words)
    if (match(w)) return true;
  return false;
}

// A hosted line: every word is the host's or the saver's; the last window
// named wins.
void ReadHosted(const std::vector<std::string_view>& words, uint32_t env_window,
                Launch& l) {
  bool named = false;
  uint32_t window = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    std::string_view w = words[i];
    if (IsRoot(w)) {
      named = true;
      window = env_window;  // 0: the root window itself
    } else if (IsWindowId(w)) {
      if (i + 1 >= words.size() || !WindowNumber(words[i + 1], window)) {
        l.error = std::string(w) + " wants a window number (decimal or 0x hex)";
        return;
      }
      named = true;
      ++i;
    } else if (Is(w, "--preview")) {
      l.preview = true;
    } else if (!IsSaverWord(w)) {
      l.error = "\"" + std::string(w) +
                "\" is not understood here; a host's window is named by "
                "--root, --window-id ID or XSCREENSAVER_WINDOW (with "
                "--preview for its demo window)";
      return;
    }
  }
  if (!named && !env_window) {
    l.error = "--preview wants --window-id ID or XSCREENSAVER_WINDOW";
    return;
  }
  l.mode = LaunchMode::kHosted;
  l.window = named ? window : env_window;
}

}  // namespace

Launch ReadLaunch(const std::string& cmdline, const char* host_window) {
  Launch l;
  uint32_t env_window = 0;
  if (host_window && *host_window && !WindowNumber(host_window, env_window))
    l.warning = std::string("XSCREENSAVER_WINDOW=\"") + host_window +
                "\" is no window number; it is not used";

  if (IsSaverWord(cmdline)) {
    l.mode = env_window ? LaunchMode::kHosted : LaunchMode::kSaver;
    l.window = env_window;
    return l;
  }
  std::vector<std::string_view> words = Words(cmdline);
  if (Has(words, [](std::string_view w) { return Is(w, "--help"); })) {
    l.mode = LaunchMode::kHelp;
  } else if (Has(words,
                 [](std::string_view w) { return Is(w, "--version"); })) {
    l.mode = LaunchMode::kVersion;
  } else if (Has(words, IsHostWord)) {
    ReadHosted(words, env_window, l);
  }
  return l;
}

Launch ReadLaunch(const std::string& cmdline) {
  return ReadLaunch(cmdline, std::getenv("XSCREENSAVER_WINDOW"));
}

const char kLaunchUsage[] =
    "usage: quib [/s | /c | --help | --version]\n"
    "       quib --root | --window-id ID [--preview]\n"
    "\n"
    "  /s, -s, s         the saver, over every display\n"
    "  /c, or any other  the settings dialog\n"
    "  --root            hack mode (XScreenSaver): in XSCREENSAVER_WINDOW's\n"
    "                    window, else the root window (also -root)\n"
    "  --window-id ID    hack mode in the X window ID, decimal or 0x hex\n"
    "                    (also -window-id); the last window named wins\n"
    "  --preview         a settings program's small demo window\n"
    "\n"
    "Hack mode ends on SIGTERM or SIGINT, then by that signal, and when its\n"
    "window is destroyed (exit code 0). See quib(1).\n";

}  // namespace plat

UINT ScreenSaverMode(LPCSTR lpszCmdLine) {
  if (!lpszCmdLine) return SSM_CONFIGURE;
  switch (plat::ReadLaunch(lpszCmdLine).mode) {
    case plat::LaunchMode::kSaver:
      return SSM_SAVER;
    case plat::LaunchMode::kHosted:
      return SSM_HOSTED;
    default:
      return SSM_CONFIGURE;
  }
}
