// The backends the platform can run on: a backend is added here with its
// name and its maker, and nowhere else.
#include <memory>

#include "backend/backend.h"

namespace plat {

std::unique_ptr<Backend> MakeSdlBackend(const RuntimeOptions& options);
std::unique_ptr<Backend> MakeHeadlessBackend(const RuntimeOptions& options);

namespace {

// SDL gives nullptr when no display answers; the headless backend always
// starts, and is taken without its name only for want of a display.
constexpr BackendEntry kBackends[] = {
    {"sdl", MakeSdlBackend, false},
    {"headless", MakeHeadlessBackend, true},
};

}  // namespace

std::span<const BackendEntry> Backends() { return kBackends; }

const BackendEntry* FindBackend(std::string_view name) {
  for (const BackendEntry& b : kBackends)
    if (name == b.name) return &b;
  return nullptr;
}

}  // namespace plat
