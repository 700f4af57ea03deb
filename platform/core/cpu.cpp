#include "core/cpu.h"

#include <cstdlib>
#include <cstring>

namespace plat {

bool ExtendedInstructionsAllowed() {
  static const bool allowed = [] {
    const char* v = std::getenv("QUIB_CPU");
    return !(v && std::strcmp(v, "baseline") == 0);
  }();
  return allowed;
}

}  // namespace plat
