// Global memory seen from the other layers of the platform: which global
// block a pointer lies in, so that a call handed a pointer into a locked
// block (a packed DIB, a sound image) can check what it reads and writes
// against that block's end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win.h"

namespace plat::kernel {

// Finds the live global block whose bytes hold `p`, and answers its handle,
// its first byte and its size (GlobalSize) through the pointers that are
// not null. A pointer just past a block's last byte belongs to that block
// (the bytes left to it are then none) unless it lies inside another block.
// Answers false, and leaves the outputs alone, when `p` is null or lies in
// no global block: memory of the caller's own, a local block, a freed block.
// Valid until the next call that allocates, moves or frees global memory.
bool FindGlobalBlock(const void* p, HGLOBAL* block, const uint8_t** begin,
                     size_t* size);

}  // namespace plat::kernel
