#include "backend/sdl_session.h"

#include <cstdlib>

namespace plat::sdl {

void NoSessionBusLaunch() {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (bus && *bus) return;
  // An address of no known transport: a connection to it fails at once.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace plat::sdl
