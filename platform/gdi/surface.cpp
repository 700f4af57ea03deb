// Pixel storage: surfaces in their formats, colour tables and matching.
#include <algorithm>
#include <cstring>
#include <new>

#include "core/dib_row.h"
#include "gdi/surface.h"

namespace plat::gdi {
namespace {

// Largest pixel buffer a bitmap may own (a 16-bit platform never asked for
// more; the bound keeps a huge request from exhausting the host).
constexpr size_t kMaxSurfaceBytes = size_t{512} << 20;

uint64_t g_pixel_limit = 0;  // testing::LimitPixels; 0: none

}  // namespace

namespace testing {

void LimitPixels(uint64_t pixels) { g_pixel_limit = pixels; }

}  // namespace testing

bool PixelsAllowed(uint64_t pixels) {
  return g_pixel_limit == 0 || pixels <= g_pixel_limit;
}

int FormatBits(PixelFormat f) {
  switch (f) {
    case PixelFormat::kXrgb32:
      return 32;
    case PixelFormat::kIndex8:
      return 8;
    case PixelFormat::kIndex4:
      return 4;
    case PixelFormat::kIndex1:
      return 1;
    case PixelFormat::kBgr24:
      return 24;
  }
  return 8;
}

size_t PaddedRowBytes(PixelFormat f, int width) {
  if (width <= 0) return 0;
  return static_cast<size_t>(DibRowBytes(static_cast<uint64_t>(width),
                                         static_cast<unsigned>(FormatBits(f))));
}

bool Surface::Allocate(PixelFormat f, int width, int height) {
  return Reserve(f, width, height, true);
}

bool Surface::AllocateUncleared(PixelFormat f, int width, int height) {
  return Reserve(f, width, height, false);
}

bool Surface::Reserve(PixelFormat f, int width, int height, bool clear) {
  own_.clear();
  top_ = nullptr;
  width_ = height_ = 0;
  stride_ = 0;
  format_ = f;
  if (width <= 0 || height <= 0) return false;
  if (!PixelsAllowed(uint64_t{static_cast<uint32_t>(width)} *
                     static_cast<uint32_t>(height)))
    return false;
  size_t row = PaddedRowBytes(f, width);
  if (row == 0 || static_cast<size_t>(height) > kMaxSurfaceBytes / row)
    return false;
  try {
    own_.resize(row * height);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // One memset: the allocator's per-element construction of a fill is a
  // loop a byte at a time where the compiler does not fold it.
  if (clear) std::memset(own_.data(), 0, own_.size());
  width_ = width;
  height_ = height;
  stride_ = static_cast<ptrdiff_t>(row);
  top_ = own_.data();
  return true;
}

bool Surface::AllocateFrom(PixelBuffer& spare, PixelFormat f, int width,
                           int height) {
  const size_t row = PaddedRowBytes(f, width);
  if (width <= 0 || height <= 0 || spare.empty() ||
      spare.size() != row * static_cast<size_t>(height))
    return Allocate(f, width, height);
  own_ = std::move(spare);
  spare.clear();
  format_ = f;
  width_ = width;
  height_ = height;
  stride_ = static_cast<ptrdiff_t>(row);
  top_ = own_.data();
  return true;
}

PixelBuffer Surface::Release() {
  PixelBuffer pixels = std::move(own_);
  own_.clear();
  top_ = nullptr;
  width_ = height_ = 0;
  stride_ = 0;
  return pixels;
}

void Surface::View(PixelFormat f, int width, int height, uint8_t* top_row,
                   ptrdiff_t stride) {
  own_.clear();
  format_ = f;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  top_ = top_row;
  stride_ = stride;
}

uint32_t Surface::GetValue(int x, int y) const {
  const uint8_t* row = Row(y);
  switch (format_) {
    case PixelFormat::kXrgb32:
      return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    case PixelFormat::kIndex8:
      return row[x];
    case PixelFormat::kIndex4:
      return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case PixelFormat::kIndex1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case PixelFormat::kBgr24: {
      const uint8_t* p = row + 3 * x;
      return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
    }
  }
  return 0;
}

void Surface::SetValue(int x, int y, uint32_t v) {
  uint8_t* row = Row(y);
  switch (format_) {
    case PixelFormat::kXrgb32:
      reinterpret_cast<uint32_t*>(row)[x] = v & 0xFFFFFF;
      return;
    case PixelFormat::kIndex8:
      row[x] = static_cast<uint8_t>(v);
      return;
    case PixelFormat::kIndex4: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (v & 0x0F))
                  : static_cast<uint8_t>((b & 0x0F) | ((v & 0x0F) << 4));
      return;
    }
    case PixelFormat::kIndex1: {
      uint8_t& b = row[x >> 3];
      uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      b = (v & 1) ? (b | bit) : (b & ~bit);
      return;
    }
    case PixelFormat::kBgr24: {
      uint8_t* p = row + 3 * x;
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      p[2] = static_cast<uint8_t>(v >> 16);
      return;
    }
  }
}

uint32_t Surface::GetColor(int x, int y) const {
  uint32_t v = GetValue(x, y);
  if (!Indexed()) return v;
  return v < colors.size() ? colors[v] : 0;
}

uint32_t Surface::ValueForColor(uint32_t rgb) const {
  rgb &= 0xFFFFFF;
  if (!Indexed()) return rgb;
  return NearestIndex(colors, rgb);
}

void Surface::FillSpan(int y, int x0, int x1, uint32_t v) {
  if (x1 <= x0) return;
  uint8_t* row = Row(y);
  switch (format_) {
    case PixelFormat::kXrgb32:
      std::fill(reinterpret_cast<uint32_t*>(row) + x0,
                reinterpret_cast<uint32_t*>(row) + x1, v & 0xFFFFFF);
      return;
    case PixelFormat::kIndex8:
      std::memset(row + x0, static_cast<uint8_t>(v), x1 - x0);
      return;
    default:
      for (int x = x0; x < x1; ++x) SetValue(x, y, v);
      return;
  }
}

uint32_t NearestIndex(std::span<const uint32_t> table, uint32_t rgb) {
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  uint32_t best = 0;
  long best_d = -1;
  for (size_t i = 0; i < table.size(); ++i) {
    int dr = r - static_cast<int>((table[i] >> 16) & 0xFF);
    int dg = g - static_cast<int>((table[i] >> 8) & 0xFF);
    int db = b - static_cast<int>(table[i] & 0xFF);
    long d = 1L * dr * dr + 1L * dg * dg + 1L * db * db;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = static_cast<uint32_t>(i);
      if (d == 0) break;
    }
  }
  return best;
}

}  // namespace plat::gdi
