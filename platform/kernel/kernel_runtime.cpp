// Start, stop and live counts of the kernel layer.
#include "core/runtime.h"
#include "kernel/internal.h"

namespace plat::kernel {

void Start(const RuntimeOptions& options) {
  detail::ReleaseInstanceLock();
  detail::StartMemory();
  detail::StartResources(options);
  detail::StartFiles();
  detail::StartProfiles();
  detail::StartModules();
  detail::StartIcons();
}

void Stop() {
  detail::StopIcons();
  detail::StopModules();
  detail::StopFiles();
  detail::StopResources();
  detail::StopMemory();
  detail::ReleaseInstanceLock();
}

void AddLiveCounts(LiveCounts& counts) {
  detail::AddMemoryCounts(counts);
  detail::AddFileCounts(counts);
  detail::AddModuleCounts(counts);
}

}  // namespace plat::kernel
