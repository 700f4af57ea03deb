// The "DIB" driver: a DC whose surface is the bits of a packed DIB in a
// global block, drawn into in place (bottom-up rows of 1, 4, 8 or 24 bits).
#include <algorithm>
#include <memory>

#include "gdi/dib_blocks.h"
#include "gdi/dib_codec.h"
#include "gdi/gdi_state.h"
#include "kernel/memory.h"

namespace plat::gdi {
namespace {

PixelFormat SurfaceFormat(uint16_t bit_count) {
  switch (bit_count) {
    case 1:
      return PixelFormat::kIndex1;
    case 4:
      return PixelFormat::kIndex4;
    case 8:
      return PixelFormat::kIndex8;
  }
  return PixelFormat::kBgr24;
}

}  // namespace

HDC CreateDibDriverDC(const void* packed_dib) {
  if (!packed_dib) return HDC();
  dib::Reach reach = dib::ReachOf(packed_dib);
  dib::Format f;
  // The driver draws into the index and 24-bit forms, stored bottom-up.
  if (!dib::ParseInfo(dib::InfoBytes(packed_dib), f) || f.Compressed() ||
      f.top_down || f.bit_count == 16 || f.bit_count == 32)
    return HDC();
  // The packed layout: the bits follow the colour table (biClrUsed, its
  // low word, or the full table of the bit count).
  uint32_t entries = f.table_entries;
  if (entries > 0xFFFF) entries &= 0xFFFF;
  uint64_t offset = uint64_t{f.header_size} + 4ull * entries;
  uint64_t need = offset + f.image_bytes;
  if (!reach.in_block) return HDC();  // a driver surface must be a block
  if (need > reach.size) return HDC();
  auto surface = std::make_unique<Surface>();
  uint8_t* bits =
      const_cast<uint8_t*>(static_cast<const uint8_t*>(packed_dib)) + offset;
  // Bottom-up rows: the top row drawn is the last row in memory.
  uint8_t* top = bits + static_cast<size_t>(f.height - 1) * f.stride;
  surface->View(SurfaceFormat(f.bit_count), f.width, f.height, top,
                -static_cast<ptrdiff_t>(f.stride));
  if (f.Indexed()) {
    uint32_t n = std::max<uint32_t>(f.color_count, 1);
    surface->colors.assign(f.colors.begin(), f.colors.begin() + n);
    surface->index_mask =
        static_cast<uint8_t>(f.bit_count == 8 ? 0xFF : (1u << f.bit_count) - 1);
  }
  HDC dc = CreateSurfaceDC(std::move(surface), nullptr);
  if (DcRecord* r = GetDc(dc)) {
    const uint8_t* begin = nullptr;
    size_t size = 0;
    if (kernel::FindGlobalBlock(packed_dib, &r->view_block, &begin, &size)) {
      r->view_begin = begin;
      r->view_need = static_cast<size_t>(
          static_cast<const uint8_t*>(packed_dib) - begin + need);
    }
  }
  return dc;
}

}  // namespace plat::gdi
