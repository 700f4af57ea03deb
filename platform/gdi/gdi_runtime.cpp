// Start, stop and live counts of the gdi layer (placeholder until the
// layer is built).
#include "core/runtime.h"

namespace plat::gdi {
void Start(const RuntimeOptions&) {}
void Stop() {}
void AddLiveCounts(LiveCounts&) {}
}  // namespace plat::gdi
