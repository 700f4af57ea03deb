// Surfaces: how GDI stores pixels.
//
// Whatever format a caller sees (24-bit compatible bitmaps, 1-bit,
// 4 planes of 1 bit, 8 bits, packed DIBs), pixels live in a `Surface`:
//   kXrgb32  one uint32_t 0x00RRGGBB per pixel: the screen, compatible
//            bitmaps (so scene -> bitmap -> screen copies are row memcpys).
//   kIndex8  one byte per pixel, an index into the surface's colour table:
//            1-bit, 4-plane and 8-bit device bitmaps, and 8-bit DIBs.
//   kIndex4, kIndex1, kBgr24
//            packed DIB rows (high nibble / most significant bit first;
//            B,G,R bytes), only for surfaces over a DIB's own bits.
// Rows are addressed by a signed stride, so a bottom-up DIB is a surface
// whose first row pointer is its last row in memory and whose stride is
// negative. Raster code reads and writes any format; the fast paths are
// kXrgb32 <-> kXrgb32 and kIndex8 <-> kIndex8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "win.h"

namespace plat::gdi {

enum class PixelFormat : uint8_t { kXrgb32, kIndex8, kIndex4, kIndex1, kBgr24 };

// Pixel memory whose growth leaves the new bytes as they come (clearing
// is asked for explicitly): a surface drawn over whole before anything
// reads it need not be cleared first.
template <class T>
struct UnclearedAllocator : std::allocator<T> {
  template <class U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using PixelBuffer = std::vector<uint8_t, UnclearedAllocator<uint8_t>>;

// Bits per stored pixel of a format.
int FormatBits(PixelFormat f);
// Bytes of a row of `width` pixels, padded to 32 bits (DIB rows).
size_t PaddedRowBytes(PixelFormat f, int width);

// False when a buffer of `pixels` pixels sized by a caller's picture (a
// bitmap, a decoded picture, a rendered line of text) is over the limit a
// test set (testing::LimitPixels).
bool PixelsAllowed(uint64_t pixels);

// A rectangle of pixels in one storage format. Either owns its pixels
// (Allocate) or views someone else's (View: the screen, a locked DIB).
class Surface {
 public:
  Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Owns a zero-filled buffer of width x height; rows top-down, padded to 32
  // bits. Answers false (and stays empty) when the size is refused.
  bool Allocate(PixelFormat f, int width, int height);
  // Like Allocate, but takes the pixels of `spare` when they are of the
  // same size (as they were: the contents are unspecified), else
  // zero-filled ones.
  bool AllocateFrom(PixelBuffer& spare, PixelFormat f, int width, int height);
  // Like Allocate, the pixels left uncleared: for a surface that is drawn
  // over whole at once.
  bool AllocateUncleared(PixelFormat f, int width, int height);
  // Gives up the pixels this surface owns, leaving it empty.
  PixelBuffer Release();
  // Views `top_row` (the first row as drawn) with `stride` bytes from one
  // row to the next (negative for bottom-up memory).
  void View(PixelFormat f, int width, int height, uint8_t* top_row,
            ptrdiff_t stride);

  PixelFormat Format() const { return format_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  ptrdiff_t Stride() const { return stride_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0 || !top_; }
  bool Indexed() const {
    return format_ != PixelFormat::kXrgb32 && format_ != PixelFormat::kBgr24;
  }

  uint8_t* Row(int y) { return top_ + y * stride_; }
  const uint8_t* Row(int y) const { return top_ + y * stride_; }
  uint32_t* Row32(int y) { return reinterpret_cast<uint32_t*>(Row(y)); }
  const uint32_t* Row32(int y) const {
    return reinterpret_cast<const uint32_t*>(Row(y));
  }

  // The colours (0x00RRGGBB) of an indexed surface's indices; indices past
  // its end read as black. Empty for true-colour surfaces.
  std::vector<uint32_t> colors;

  // Stored value of a pixel (colour for kXrgb32/kBgr24, index otherwise)
  // and its colour; (x, y) must be inside.
  uint32_t GetValue(int x, int y) const;
  void SetValue(int x, int y, uint32_t value);
  uint32_t GetColor(int x, int y) const;  // 0x00RRGGBB
  // The stored value that best shows 0x00RRGGBB `rgb` (nearest entry of the
  // colour table for indexed surfaces).
  uint32_t ValueForColor(uint32_t rgb) const;
  // Fills pixels [x0, x1) of row y with a stored value (clipped by caller).
  void FillSpan(int y, int x0, int x1, uint32_t value);

  // True for the view over the screen: writes must be marked dirty.
  bool is_screen = false;
  // A monochrome device bitmap (index 0 black, 1 white): copies between it
  // and colour surfaces go through the DCs' text and background colours.
  bool mono = false;
  // The bits an index may use (1 for 1-bit, 15 for 4-plane, 255 for 8-bit
  // bitmaps); raster operations on indices stay within them.
  uint8_t index_mask = 0xFF;

 private:
  PixelFormat format_ = PixelFormat::kXrgb32;
  int width_ = 0, height_ = 0;
  ptrdiff_t stride_ = 0;
  uint8_t* top_ = nullptr;
  PixelBuffer own_;
  bool Reserve(PixelFormat f, int width, int height, bool clear);
};

// Nearest entry of a colour table to 0x00RRGGBB (squared RGB distance,
// lowest index wins ties); 0 for an empty table.
uint32_t NearestIndex(std::span<const uint32_t> table, uint32_t rgb);

}  // namespace plat::gdi
