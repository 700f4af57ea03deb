// The process entry of every executable built on the platform: reads the
// environment, starts the platform with the executable's own resources, calls
// the module's WinMain, writes `exit` and `live`, and answers the exit code.
#pragma once

namespace plat {
int HostMain(int argc, char** argv);
}
