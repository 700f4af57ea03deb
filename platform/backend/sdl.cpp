// The SDL2 backend (placeholder until it is built: no display).
#include "backend.h"

namespace plat {
std::unique_ptr<Backend> MakeSdlBackend(const RuntimeOptions&) {
  return nullptr;
}
}  // namespace plat
