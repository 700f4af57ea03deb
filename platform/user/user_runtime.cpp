// Start, stop and live counts of the user layer (placeholder until the
// layer is built).
#include "core/runtime.h"

namespace plat::user {
void Start(const RuntimeOptions&) {}
void Stop() {}
void AddLiveCounts(LiveCounts&) {}
}  // namespace plat::user

#include "backend/backend.h"
namespace plat {
void DeliverInput(const InputEvent&) {}
}  // namespace plat
