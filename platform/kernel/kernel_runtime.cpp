// Start, stop and live counts of the kernel layer (placeholder until the
// layer is built).
#include "core/runtime.h"

namespace plat::kernel {
void Start(const RuntimeOptions&) {}
void Stop() {}
void AddLiveCounts(LiveCounts&) {}
}  // namespace plat::kernel
