#include <string>

#include "core/linked_resources.h"
#include "core/runtime.h"
#include "core/trace.h"
#include "host/host.h"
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
  trace::Open(options.trace_path);
  StartRuntime(options);
  trace::Line("start").Text("cmdline", cmdline);
  int code = WinMain(HINSTANCE(1), HINSTANCE(0), options.command_line.data(),
                     SW_SHOWNORMAL);
  trace::Line("exit").Num("code", code);
  TraceLive();
  StopRuntime();
  trace::Close();
  return code;
}

}  // namespace plat
