#include "gdi/dib_blocks.h"

#include <functional>

// PRIVATE SHIM until the kernel offers a lookup of the global block that
// holds a pointer: walk the block table through the kernel's own records.
#include "kernel/internal.h"

namespace plat::gdi::dib {
namespace {

// Global handles are table slots from 0x0100 on.
constexpr uint32_t kFirstGlobal = 0x0100;

// The block that answered last: transfers ask about the same block for
// header, table and bits, so it is tried first (and checked again, since
// blocks move and go away).
uint32_t g_last = 0;

bool Inside(uint32_t h, uintptr_t at, Reach& r) {
  kernel::detail::MemBlock* b =
      kernel::detail::GlobalBlock(static_cast<uint16_t>(h));
  if (!b || !b->data) return false;
  auto begin = reinterpret_cast<uintptr_t>(b->data.get());
  if (at < begin || at >= begin + b->size) return false;
  r.in_block = true;
  r.block = HGLOBAL(h);
  r.size = b->size - (at - begin);
  return true;
}

}  // namespace

Reach ReachOf(const void* p) {
  Reach r, at_end;
  if (!p) return r;
  auto at = reinterpret_cast<uintptr_t>(p);
  if (g_last && Inside(g_last, at, r)) return r;
  for (uint32_t h = kFirstGlobal; h <= 0xFFFF; ++h) {
    if (Inside(h, at, r)) {
      g_last = h;
      return r;
    }
    kernel::detail::MemBlock* b =
        kernel::detail::GlobalBlock(static_cast<uint16_t>(h));
    if (b && b->data && !at_end.in_block &&
        at == reinterpret_cast<uintptr_t>(b->data.get()) + b->size) {
      at_end.in_block = true;
      at_end.block = HGLOBAL(h);
      at_end.size = 0;
    }
  }
  return at_end;
}

bool PastBlockOf(const void* p, const void* anchor, size_t slack) {
  if (!p || !anchor || ReachOf(p).in_block) return false;
  Reach a = ReachOf(anchor);
  if (!a.in_block) return false;
  auto end = reinterpret_cast<uintptr_t>(anchor) + a.size;
  auto at = reinterpret_cast<uintptr_t>(p);
  return at >= end && at - end <= slack;
}

std::span<const uint8_t> Readable(const void* p, size_t claimed) {
  if (!p) return {};
  Reach r = ReachOf(p);
  return {static_cast<const uint8_t*>(p), r.in_block ? r.size : claimed};
}

std::span<uint8_t> Writable(void* p, size_t claimed) {
  if (!p) return {};
  Reach r = ReachOf(p);
  return {static_cast<uint8_t*>(p), r.in_block ? r.size : claimed};
}

}  // namespace plat::gdi::dib
