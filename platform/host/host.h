// The process entry of every executable built on the platform: reads the
// environment, starts the platform with the executable's own resources, calls
// the module's WinMain, writes `exit` and `live`, and answers the exit code.
#pragma once

namespace plat {

// A program on the platform (quibdib): its command line goes to WinMain as
// it is.
int HostMain(int argc, char** argv);

// The saver: its command line picks the mode first (the saver, a host's
// window, the settings dialog, --help, --version), the saver of its own
// takes the instance lock, and a saver in a host's window ends by the
// signal that ended it.
int SaverMain(int argc, char** argv);

}  // namespace plat
