#include <cstdio>
#include <cstring>
#include <string>

#include "backend/backend.h"
#include "backend/headless.h"
#include "core/cp1252.h"
#include "core/linked_resources.h"
#include "core/runtime.h"
#include "core/screen.h"
#include "core/trace.h"
#include "host/host.h"
#include "kernel/instance.h"
#include "kernel/resources.h"
#include "kits/screensaver.h"
#include "win.h"

namespace plat {
namespace {

// The command line as the module reads it: the arguments joined by blanks,
// in code page 1252.
std::string CommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return cp1252::FromUtf8(line);
}

}  // namespace

int HostMain(int argc, char** argv) {
  RuntimeOptions options = OptionsFromEnvironment();
  std::string cmdline = CommandLine(argc, argv);
  options.command_line = cmdline;
  Launch launch = ReadLaunch(cmdline);
  if (!launch.warning.empty())
    std::fprintf(stderr, "quib: %s\n", launch.warning.c_str());
  if (!launch.error.empty()) {
    std::fprintf(stderr, "quib: %s\n", launch.error.c_str());
    return 2;
  }
  options.saver_mode = launch.mode != LaunchMode::kConfigure;
  options.hosted = launch.mode == LaunchMode::kHosted;
  options.host_window = launch.window;
  options.resources = LinkedResourceImage();
  options.exit_at_limit = true;
  trace::Open(options.trace_path);
  StartRuntime(options);
  // Unless a backend was asked for, a run without a display is a mistake:
  // scripted runs name the headless backend.
  if (options.backend.empty() &&
      std::strcmp(TheBackend().Name(), "headless") == 0) {
    std::fprintf(stderr,
                 "quib: no display: set DISPLAY, or QUIB_BACKEND=headless for "
                 "a scripted run\n");
    StopRuntime();
    trace::Close();
    return 1;
  }
  if (!headless::ScriptError().empty()) {
    std::fprintf(stderr, "quib: script error: %s\n",
                 headless::ScriptError().c_str());
    StopRuntime();
    trace::Close();
    return 2;
  }
  trace::Line("start")
      .Text("cmdline", cmdline)
      .Raw("screen", std::to_string(TheScreen().Width()) + "x" +
                         std::to_string(TheScreen().Height()));
  // Another quib holding the lock makes this one a second instance.
  bool first = kernel::AcquireInstanceLock();
  int code =
      WinMain(kernel::ModuleInstance(), first ? HINSTANCE(0) : HINSTANCE(2),
              options.command_line.data(), SW_SHOWNORMAL);
  trace::Line("exit").Num("code", code);
  TraceLive();
  StopRuntime();
  trace::Close();
  return code;
}

}  // namespace plat
