// The process entry of quibdib. Headless unless the command shows a picture
// on a display; each argument is quoted into the one command line that
// WinMain reads, so file names with blanks stay whole.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"

namespace {

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// An argument as the command line's splitter reads it back.
std::string Quoted(const char* arg) {
  if (*arg && !std::strpbrk(arg, " \t\"\\")) return arg;
  std::string quoted = "\"";
  for (; *arg; ++arg) {
    if (*arg == '"' || *arg == '\\') quoted += '\\';
    quoted += *arg;
  }
  return quoted + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  bool shows = argc > 1 && std::strcmp(argv[1], "show") == 0;
  const char* backend = std::getenv("QUIB_BACKEND");
  bool chosen = backend && *backend;
  // show needs a display, as the saver does; a scripted run names the
  // headless backend, which draws once and leaves a snapshot.
  if (shows && argc == 3 && !chosen && !HasDisplay()) {
    std::fputs(
        "quibdib: no display: set DISPLAY, or QUIB_BACKEND=headless for a "
        "scripted run\n",
        stderr);
    return 1;
  }
  if (!chosen) setenv("QUIB_BACKEND", shows ? "sdl" : "headless", 1);
  std::vector<std::string> quoted;
  for (int i = 1; i < argc; ++i) quoted.push_back(Quoted(argv[i]));
  std::vector<char*> args{argv[0]};
  for (std::string& arg : quoted) args.push_back(arg.data());
  args.push_back(nullptr);
  return plat::HostMain(argc, args.data());
}
