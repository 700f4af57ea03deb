// Where a pointer handed to a DIB transfer may reach: the rest of the global
// memory block that holds it. Transfers check every header, colour table and
// bit array against this reach before they read or write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "win.h"

namespace plat::gdi::dib {

struct Reach {
  bool in_block = false;  // the pointer lies in a live global block
  HGLOBAL block;          // that block
  size_t size = 0;        // bytes from the pointer to the block's end
};

// The block holding `p` and how far `p` may reach in it. A pointer just
// past a block's end belongs to it with nothing left to reach.
Reach ReachOf(const void* p);

// True when `p` is no block's but lies beyond the end of the block that
// holds `anchor` (within `slack` bytes): a pointer that a header sent past
// its own block, which must not be followed as if it were the caller's
// own memory.
bool PastBlockOf(const void* p, const void* anchor, size_t slack);

// True when `p` is exactly `offset` bytes from `anchor` and that lies past
// the end of the block holding `anchor`: where a packed DIB's header puts
// its bits (header and colour table first) when it claims more than its
// block holds. Such a pointer is refused whatever block now lies there.
bool PackedPastBlockOf(const void* p, const void* anchor, uint64_t offset);

// The bytes a transfer may read from `p`: to the end of its block, or,
// for memory outside the global heap (the caller's own buffers), the
// `claimed` size the header implies.
std::span<const uint8_t> Readable(const void* p, size_t claimed);
std::span<uint8_t> Writable(void* p, size_t claimed);

// The bytes of a BITMAPINFO (header and colour table) that a transfer may
// read: the rest of its block, or for memory outside the global heap what
// its own header says it holds.
std::span<const uint8_t> InfoBytes(const void* info);

// True when `bits` is a pointer that the header at `info` sent past the
// end of its own block: just beyond it, or where the packed layout (header,
// then `entries` colours, as the toolkit counts them) would put the bits.
bool SentPastBlock(const void* bits, const void* info, uint32_t header_size,
                   uint32_t entries);

}  // namespace plat::gdi::dib
