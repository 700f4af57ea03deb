// The screen-saver kit: the saver's command-line forms, those of a host
// that lends the saver a window (XScreenSaver: -root, -window-id,
// XSCREENSAVER_WINDOW), and ScreenSaverMode, the module's view of them.
#include "kits/screensaver.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "kernel/text.h"
#include "win.h"

namespace plat {
namespace {

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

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
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : 99;
    if (d >= base) return false;
    v = v * base + d;
  }
  if (v == 0 || v > UINT32_MAX) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

Launch ReadLaunch(const std::string& cmdline, const char* host_window) {
  Launch l;
  uint32_t env_window = 0;
  if (host_window && *host_window && !WindowNumber(host_window, env_window))
    l.warning = std::string("XSCREENSAVER_WINDOW=\"") + host_window +
                "\" is no window number; it is not used";

  if (Is(cmdline, "/s") || Is(cmdline, "-s") || Is(cmdline, "s")) {
    l.mode = env_window ? LaunchMode::kHosted : LaunchMode::kSaver;
    l.window = env_window;
    return l;
  }
  std::vector<std::string_view> words = Words(cmdline);
  if (words.empty() || !(Is(words[0], "-root") || Is(words[0], "-window-id") ||
                         Is(words[0], "--preview")))
    return l;

  bool root = false, given = false;
  uint32_t window = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    std::string_view w = words[i];
    if (Is(w, "-root") && !root) {
      root = true;
    } else if (Is(w, "--preview") && !l.preview) {
      l.preview = true;
    } else if (Is(w, "-window-id") && !given) {
      if (i + 1 >= words.size() || !WindowNumber(words[i + 1], window)) {
        l.error = "-window-id wants a window number (decimal or 0x hex)";
        return l;
      }
      given = true;
      ++i;
    } else {
      l.error = "\"" + std::string(w) +
                "\" is not understood here; a host's window is named by "
                "-root, -window-id ID or --preview";
      return l;
    }
  }
  if (root && given) {
    l.error = "-root and -window-id name two windows; give one";
    return l;
  }
  if (!root && !given && !env_window) {
    l.error = "--preview wants -window-id ID or XSCREENSAVER_WINDOW";
    return l;
  }
  l.mode = LaunchMode::kHosted;
  l.window = given ? window : env_window;  // -root alone: the root window
  return l;
}

Launch ReadLaunch(const std::string& cmdline) {
  return ReadLaunch(cmdline, std::getenv("XSCREENSAVER_WINDOW"));
}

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
