// State shared between the files of the kernel layer. Not for other layers:
// they use memory.h, resources.h, icons.h, instance.h, modules.h, text.h and
// testing.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/runtime.h"
#include "win.h"

namespace plat::kernel::detail {

// One block of the global or the local heap. A loaded resource is a global
// block too (resource_index >= 0), with a load count beside its lock count.
// A block's bytes come from calloc, so that a large block costs nothing
// until its pages are written.
struct FreeBytes {
  void operator()(uint8_t* p) const { std::free(p); }
};
using BlockBytes = std::unique_ptr<uint8_t[], FreeBytes>;

struct MemBlock {
  BlockBytes data;
  size_t size = 0;
  UINT flags = 0;
  int locks = 0;
  int resource_index = -1;  // index in the resource directory, or -1
  int load_count = 0;
};

// Memory (memory.cpp).
void StartMemory();
void StopMemory();
void AddMemoryCounts(LiveCounts& counts);
// Makes a global block holding a copy of `bytes` for a loaded resource; 0
// when memory runs out. Failure injection does not apply.
uint16_t NewResourceBlock(const uint8_t* bytes, size_t size, int index);
MemBlock* GlobalBlock(uint16_t handle);
void FreeGlobalBlock(uint16_t handle);

// Resources (resources.cpp).
void StartResources(const RuntimeOptions& options);
void StopResources();
// Called when a resource block goes away by GlobalFree.
void ForgetLoadedResource(int index);

// Files (files.cpp).
void StartFiles();
void StopFiles();
void AddFileCounts(LiveCounts& counts);

// Modules and procedure instances (modules.cpp).
void StartModules();
void StopModules();
void AddModuleCounts(LiveCounts& counts);

// Icons and cursors (icons.cpp).
void StartIcons();
void StopIcons();

// Profile files (profile.cpp).
void StartProfiles();

// The instance lock (instance.cpp).
void ReleaseInstanceLock();

}  // namespace plat::kernel::detail
