#include <cstdio>
#include <string>

#include "backend/headless.h"
#include "core/linked_resources.h"
#include "core/runtime.h"
#include "core/screen.h"
#include "core/trace.h"
#include "host/host.h"
#include "kernel/instance.h"
#include "win.h"

namespace plat {

int HostMain(int argc, char** argv) {
  RuntimeOptions options = OptionsFromEnvironment();
  std::string cmdline;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) cmdline += ' ';
    cmdline += argv[i];
  }
  options.command_line = cmdline;
  options.resources = LinkedResourceImage();
  options.exit_at_limit = true;
  trace::Open(options.trace_path);
  StartRuntime(options);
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
  int code = WinMain(HINSTANCE(1), first ? HINSTANCE(0) : HINSTANCE(2),
                     options.command_line.data(), SW_SHOWNORMAL);
  trace::Line("exit").Num("code", code);
  TraceLive();
  StopRuntime();
  trace::Close();
  return code;
}

}  // namespace plat
