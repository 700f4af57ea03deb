/*
 * Finds how many bytes may be touched behind a pointer by looking up the global block that holds
 * it. ReachOf does the lookup, and the other functions use it to recognise pointers sent past
 * their block or to size a span.
 */
#include "gdi/dib_blocks.h"

#include "kernel/memory.h"

namespace plat::gdi::dib {

Reach ReachOf(const void* p) {
  Reach r;
  const uint8_t* begin = nullptr;
  size_t size = 0;
  if (!kernel::FindGlobalBlock(p, &r.block, &begin, &size)) return r;
  r.in_block = true;
  r.size = size - static_cast<size_t>(static_cast<const uint8_t*>(p) - begin);
  return r;
}

bool PastBlockOf(const void* p, const void* anchor, size_t slack) {
  if (!p || !anchor || ReachOf(p).in_block) return false;
  Reach a = ReachOf(anchor);
  if (!a.in_block) return false;
  auto end = reinterpret_cast<uintptr_t>(anchor) + a.size;
  auto at = reinterpret_cast<uintptr_t>(p);
  // The order matters: below `end` the unsigned difference would wrap to a huge number.
  return at >= end && at - end <= slack;
}

bool PackedPastBlockOf(const void* p, const void* anchor, uint64_t offset) {
  if (!p || !anchor) return false;
  Reach a = ReachOf(anchor);
  if (!a.in_block || offset <= a.size) return false;
  return reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(anchor) ==
         offset;
}

std::span<const uint8_t> Readable(const void* p, size_t claimed) {
  if (!p) return {};
  Reach r = ReachOf(p);
  // Inside a block the real remainder replaces the claim, whether it is smaller or larger.
  return {static_cast<const uint8_t*>(p), r.in_block ? r.size : claimed};
}

std::span<uint8_t> Writable(void* p, size_t claimed) {
  if (!p) return {};
  Reach r = ReachOf(p);
  return {static_cast<uint8_t*>(p), r.in_block ? r.size : claimed};
}

}  // namespace plat::gdi::dib
