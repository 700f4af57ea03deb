#include <cstdio>
#include <string>

#include "backend/backend.h"
#include "backend/end_signal.h"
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

// Starts the platform, calls WinMain and stops again. `launch` is the
// saver's reading of its command line, null for another program.
int Run(const std::string& cmdline, const Launch* launch) {
  RuntimeOptions options = OptionsFromEnvironment();
  options.command_line = cmdline;
  if (launch) {
    options.saver_mode = launch->mode != LaunchMode::kConfigure;
    options.hosted = launch->mode == LaunchMode::kHosted;
    options.host_window = launch->window;
  }
  options.resources = LinkedResourceImage();
  options.exit_at_limit = true;
  trace::Open(options.trace_path);
  StartRuntime(options);
  // Unless a backend was asked for, a run without a display is a mistake:
  // scripted runs name the headless backend.
  if (options.backend.empty() && ChosenBackend().named_only) {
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
  // The saver of its own and its settings are one instance per settings
  // directory: another quib holding the lock makes this one a second. A
  // saver in a host's window is one of several (one a head) and takes no
  // lock; a directory that cannot be used leaves the saver running without.
  bool second = false;
  if (launch && !options.hosted) {
    std::string why;
    switch (kernel::AcquireInstanceLock(&why)) {
      case kernel::InstanceLock::kHeld:
        break;
      case kernel::InstanceLock::kOther:
        second = true;
        break;
      case kernel::InstanceLock::kUnusable:
        std::fprintf(stderr, "quib: %s; running without the instance lock\n",
                     why.c_str());
        break;
    }
  }
  int code =
      WinMain(kernel::ModuleInstance(), second ? HINSTANCE(2) : HINSTANCE(0),
              options.command_line.data(), SW_SHOWNORMAL);
  trace::Line("exit").Num("code", code);
  TraceLive();
  StopRuntime();
  trace::Close();
  return code;
}

}  // namespace

int HostMain(int argc, char** argv) {
  return Run(CommandLine(argc, argv), nullptr);
}

int SaverMain(int argc, char** argv) {
  std::string cmdline = CommandLine(argc, argv);
  Launch launch = ReadLaunch(cmdline);
  // The warning quotes the environment as it is; the error, words of the
  // command line, which is code page 1252.
  if (!launch.warning.empty())
    std::fprintf(stderr, "quib: %s\n", launch.warning.c_str());
  if (!launch.error.empty()) {
    std::fprintf(stderr, "quib: %s\n", cp1252::ToUtf8(launch.error).c_str());
    return 2;
  }
  if (launch.mode == LaunchMode::kHelp) {
    std::fputs(kLaunchUsage, stdout);
    return 0;
  }
  if (launch.mode == LaunchMode::kVersion) {
    std::printf("quib %s\n", QUIB_VERSION);
    return 0;
  }
  int code = Run(cmdline, &launch);
  // The host ended the saver by a signal: the process ends by it too.
  RaiseEndSignal();
  return code;
}

}  // namespace plat
