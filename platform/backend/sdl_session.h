// What the libraries under SDL would start on their own and leave running
// after the saver.
#pragma once

namespace plat::sdl {

// Without a session bus named in DBUS_SESSION_BUS_ADDRESS, libdbus starts
// one of its own for the X display (dbus-launch --autolaunch, a
// dbus-daemon) that outlives the process. The saver needs no bus that is
// not already there: an address no bus answers on keeps the libraries from
// launching one. Call before SDL starts.
void NoSessionBusLaunch();

}  // namespace plat::sdl
