// Global and local memory: blocks reached by handle, with lock counts, and
// the failure hooks for tests.
//
// A block's bytes live on the host heap. GlobalReAlloc always moves a block
// to fresh storage (the platform may move any movable block), so a pointer
// kept across it is stale at once rather than by chance. Blocks may be far
// beyond 64 KB, as large as the host's memory allows up to kMaxBlock (2 GB,
// what a 32-bit signed size reaches): a 24-megapixel photo takes 72 MB.
// Fresh storage is zeroed by calloc, whose pages of a large block stay
// untouched (and cost nothing) until written, so a size read from bad
// input costs no more than what is then really read into it.
#include <cstdlib>
#include <cstring>

#include "core/handle_table.h"
#include "kernel/internal.h"
#include "kernel/memory.h"
#include "kernel/testing.h"

namespace plat::kernel {
namespace {

using detail::BlockBytes;
using detail::MemBlock;

constexpr size_t kMaxBlock = size_t{2} << 30;  // 2 GB

HandleTable<MemBlock> g_global(0x0100);
HandleTable<MemBlock> g_local(0x0010);

int g_fail_next = 0;
DWORD g_fail_above = 0;
int g_injected = 0;

// True when the hooks make this request fail (and use one up).
bool InjectFailure(size_t bytes) {
  if (g_fail_next > 0) {
    --g_fail_next;
    ++g_injected;
    return true;
  }
  if (g_fail_above != 0 && bytes > g_fail_above) {
    ++g_injected;
    return true;
  }
  return false;
}

// Host storage for `bytes` (at least one byte, so a block of size 0 has an
// address), always zeroed; nullptr when the host has none.
BlockBytes NewStorage(size_t bytes) {
  if (bytes > kMaxBlock) return nullptr;
  return BlockBytes(static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1)));
}

uint16_t Alloc(HandleTable<MemBlock>& table, UINT flags, size_t bytes) {
  if (InjectFailure(bytes)) return 0;
  auto block = std::make_unique<MemBlock>();
  // Every fresh block is zeroed, with or without the zero-init flag: a
  // block never shows leftovers of earlier ones.
  block->data = NewStorage(bytes);
  if (!block->data) return 0;
  block->size = bytes;
  block->flags = flags;
  return table.Add(std::move(block));
}

// Moves the block to storage of `bytes`, keeping the contents and the lock
// count; growth is zeroed, with or without the zero-init flag (see Alloc).
bool Resize(MemBlock& b, size_t bytes) {
  if (InjectFailure(bytes)) return false;
  auto data = NewStorage(bytes);
  if (!data) return false;
  std::memcpy(data.get(), b.data.get(), bytes < b.size ? bytes : b.size);
  b.data = std::move(data);
  b.size = bytes;
  return true;
}

// One more lock (the count stops at 255, as the platform's byte does).
void* Lock(MemBlock* b) {
  if (!b) return nullptr;
  if (b->locks < 0xFF) ++b->locks;
  return b->data.get();
}

// One lock less; nonzero while locks remain.
BOOL Unlock(MemBlock* b) {
  if (!b || b->locks == 0) return FALSE;
  --b->locks;
  return b->locks != 0;
}

}  // namespace

namespace detail {

void StartMemory() {
  g_global.Clear();
  g_local.Clear();
  testing::ResetAllocationFailures();
  g_injected = 0;
}

void StopMemory() {
  g_global.Clear();
  g_local.Clear();
}

void AddMemoryCounts(LiveCounts& counts) {
  g_global.ForEach([&](uint16_t, const MemBlock& b) {
    if (b.resource_index >= 0)
      ++counts.resources;
    else
      ++counts.global;
  });
  counts.local += static_cast<long>(g_local.Count());
}

uint16_t NewResourceBlock(const uint8_t* bytes, size_t size, int index) {
  auto block = std::make_unique<MemBlock>();
  block->data = NewStorage(size);
  if (!block->data) return 0;
  if (size) std::memcpy(block->data.get(), bytes, size);
  block->size = size;
  block->flags = GMEM_MOVEABLE;
  block->resource_index = index;
  block->load_count = 1;
  return g_global.Add(std::move(block));
}

MemBlock* GlobalBlock(uint16_t handle) { return g_global.Get(handle); }

void FreeGlobalBlock(uint16_t handle) { g_global.Remove(handle); }

}  // namespace detail

bool FindGlobalBlock(const void* p, HGLOBAL* block, const uint8_t** begin,
                     size_t* size) {
  if (!p) return false;
  const auto at = reinterpret_cast<uintptr_t>(p);
  uint16_t inside = 0, at_end = 0;
  // Live blocks are few; the table is walked by its live slots only.
  g_global.ForEach([&](uint16_t h, const MemBlock& b) {
    if (inside || !b.data) return;
    const auto first = reinterpret_cast<uintptr_t>(b.data.get());
    if (at < first) return;
    if (at - first < b.size)
      inside = h;
    else if (at - first == b.size && !at_end)
      at_end = h;
  });
  const uint16_t h = inside ? inside : at_end;
  if (!h) return false;
  const MemBlock* b = g_global.Get(h);
  if (block) *block = HGLOBAL(h);
  if (begin) *begin = b->data.get();
  if (size) *size = b->size;
  return true;
}

namespace testing {

void FailNextAllocations(int count) { g_fail_next = count > 0 ? count : 0; }
void FailAllocationsAbove(DWORD bytes) { g_fail_above = bytes; }
void ResetAllocationFailures() {
  g_fail_next = 0;
  g_fail_above = 0;
}
int InjectedFailures() { return g_injected; }

}  // namespace testing
}  // namespace plat::kernel

using plat::kernel::detail::MemBlock;
namespace pk = plat::kernel;

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
  return HGLOBAL(pk::Alloc(pk::g_global, flags & ~GMEM_MODIFY, bytes));
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) {
  MemBlock* b = pk::g_global.Get(mem.value);
  if (!b) return nullptr;
  if (flags & GMEM_MODIFY) {  // changes the flags only
    b->flags = (b->flags & ~(GMEM_MOVEABLE | GMEM_DISCARDABLE)) |
               (flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE));
    return mem;
  }
  if (b->resource_index >= 0) return nullptr;  // resources keep their size
  if (!pk::Resize(*b, bytes)) return nullptr;
  return mem;
}

void FAR* GlobalLock(HGLOBAL mem) {
  return pk::Lock(pk::g_global.Get(mem.value));
}

BOOL GlobalUnlock(HGLOBAL mem) {
  return pk::Unlock(pk::g_global.Get(mem.value));
}

DWORD GlobalSize(HGLOBAL mem) {
  MemBlock* b = pk::g_global.Get(mem.value);
  return b ? static_cast<DWORD>(b->size) : 0;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  MemBlock* b = pk::g_global.Get(mem.value);
  if (!b) return mem;  // names no block: the call fails
  if (b->resource_index >= 0)
    plat::kernel::detail::ForgetLoadedResource(b->resource_index);
  pk::g_global.Remove(mem.value);
  return nullptr;
}

UINT GlobalFlags(HGLOBAL mem) {
  MemBlock* b = pk::g_global.Get(mem.value);
  if (!b) return 0;
  return static_cast<UINT>((b->flags & GMEM_DISCARDABLE) | (b->locks & 0xFF));
}

void hmemcpy(void FAR* dest, const void FAR* src, LONG bytes) {
  if (bytes <= 0 || !dest || !src) return;
  std::memmove(dest, src, static_cast<size_t>(bytes));
}

HLOCAL LocalAlloc(UINT flags, UINT bytes) {
  return HLOCAL(pk::Alloc(pk::g_local, flags & ~LMEM_MODIFY, bytes));
}

HLOCAL LocalFree(HLOCAL mem) {
  if (!pk::g_local.Remove(mem.value)) return mem;
  return nullptr;
}

void NEAR* LocalLock(HLOCAL mem) {
  return pk::Lock(pk::g_local.Get(mem.value));
}

BOOL LocalUnlock(HLOCAL mem) { return pk::Unlock(pk::g_local.Get(mem.value)); }

UINT LocalSize(HLOCAL mem) {
  MemBlock* b = pk::g_local.Get(mem.value);
  return b ? static_cast<UINT>(b->size) : 0;
}
