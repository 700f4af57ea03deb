/*
 * Works out how many bytes may be used from a caller's pointer, and spots bits pointers that a
 * header has pushed beyond its own global block. ReachOf finds the holding block and the other
 * functions build on its answer. Inside a block the block's end decides; outside one, a claimed
 * size or the header's own fields do.
 */
#include "gdi/dib_blocks.h"

#include <algorithm>

#include "gdi/dib_codec.h"
#include "kernel/memory.h"

namespace plat::gdi::dib {
namespace {

// How far past the end of a header's block a bits pointer is taken as sent
// there by that header (a colour table or offset larger than the block).
constexpr size_t kPastBlockSlack = size_t{1} << 20;

}  // namespace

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
  // Testing at >= end first keeps the unsigned subtraction from wrapping.
  return at >= end && at - end <= slack;
}

bool PackedPastBlockOf(const void* p, const void* anchor, uint64_t offset) {
  if (!p || !anchor) return false;
  Reach a = ReachOf(anchor);
  // An offset that still fits in the block is no overrun, so the answer is false even when p
  // matches it.
  if (!a.in_block || offset <= a.size) return false;
  return reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(anchor) ==
         offset;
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

std::span<const uint8_t> InfoBytes(const void* info) {
  if (!info) return {};
  Reach r = ReachOf(info);
  const uint8_t* p = static_cast<const uint8_t*>(info);
  if (r.in_block) return {p, r.size};
  StoredHeader h;
  if (!ReadStoredHeader({p, 40}, h)) return {p, 40};
  // With no count given, an uncompressed 40-byte 4-bit header gets 16 colours, so 40 + 64 = 104
  // bytes; above 8 bits full is 0 and no table is added.
  uint32_t full = h.bit_count <= 8 ? 1u << h.bit_count : 0;
  uint32_t n = h.clr_used ? std::min(h.clr_used, full) : full;
  // A 40-byte header's bit fields follow it.
  size_t masks = h.compression == kBiBitfields && h.size < 52 ? 12 : 0;
  return {p, h.size + masks + 4 * size_t{n}};
}

bool SentPastBlock(const void* bits, const void* info, uint32_t header_size,
                   uint32_t entries) {
  if (PastBlockOf(bits, info, kPastBlockSlack)) return true;
  // Only the low 16 bits count: 0x10002 entries give a table of 8 bytes.
  const uint64_t table = 4ull * (entries & 0xFFFF);
  return PackedPastBlockOf(bits, info, header_size + table) ||
         PackedPastBlockOf(bits, info, 40 + table);
}

}  // namespace plat::gdi::dib
