// The process entry of quibdib. Headless unless the command opens a window
// on a display; each argument is quoted into the one command line that
// WinMain reads, so file names with blanks stay whole.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "quibdib/quibdib.h"

namespace {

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
  const COMMAND* command = argc > 1 ? FindCommand(argv[1]) : nullptr;
  const char* backend = std::getenv("QUIB_BACKEND");
  // A command that opens a window (show of a file) needs a display, as the
  // saver does: unless a backend is named the platform chooses, and without
  // a display answering it says so in the saver's line and ends with 1
  // before any window. A scripted run names the headless backend, where
  // show draws once and leaves a snapshot. Every other command line, a
  // wrong show among them, runs headless.
  int given = argc - 2;
  bool needs_display = command && command->fWindow &&
                       given >= command->nMinArgs && given <= command->nMaxArgs;
  if (!needs_display && !(backend && *backend))
    setenv("QUIB_BACKEND", "headless", 1);
  std::vector<std::string> quoted;
  for (int i = 1; i < argc; ++i) quoted.push_back(Quoted(argv[i]));
  std::vector<char*> args{argv[0]};
  for (std::string& arg : quoted) args.push_back(arg.data());
  args.push_back(nullptr);
  return plat::HostMain(argc, args.data());
}
