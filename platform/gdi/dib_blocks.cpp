#include "gdi/dib_blocks.h"

#include <functional>

// PRIVATE SHIM until the kernel offers a lookup of the global block that
// holds a pointer: walk the block table through the kernel's own records.
#include "kernel/internal.h"

namespace plat::gdi::dib {
namespace {

// Global handles are table slots from 0x0100 on.
constexpr uint32_t kFirstGlobal = 0x0100;

}  // namespace

Reach ReachOf(const void* p) {
  Reach r;
  if (!p) return r;
  auto at = reinterpret_cast<uintptr_t>(p);
  for (uint32_t h = kFirstGlobal; h <= 0xFFFF; ++h) {
    kernel::detail::MemBlock* b =
        kernel::detail::GlobalBlock(static_cast<uint16_t>(h));
    if (!b || !b->data) continue;
    auto begin = reinterpret_cast<uintptr_t>(b->data.get());
    if (at < begin || at >= begin + (b->size ? b->size : 1)) continue;
    r.in_block = true;
    r.block = HGLOBAL(h);
    r.size = b->size - (at - begin);
    return r;
  }
  return r;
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
