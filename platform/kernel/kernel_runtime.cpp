// Start, stop and live counts of the kernel layer.
#include "core/runtime.h"
#include "kernel/internal.h"

namespace plat::kernel {

void Start(const RuntimeOptions& options) {
  detail::StartMemory();
  detail::StartResources(options);
}

void Stop() {
  detail::StopResources();
  detail::StopMemory();
}

void AddLiveCounts(LiveCounts& counts) { detail::AddMemoryCounts(counts); }

}  // namespace plat::kernel
