// GDI's own state and the helpers its files share (not for other layers).
#pragma once

#include <algorithm>

#include "core/handle_table.h"
#include "gdi/dc_state.h"
#include "gdi/for_user.h"
#include "gdi/nearest_color.h"
#include "gdi/objects.h"
#include "gdi/surface.h"
#include "gdi/text_paint.h"

namespace plat::gdi {

constexpr int kStockCount = 17;

struct GdiState {
  HandleTable<GdiObject> objects{0x40};
  HandleTable<DcRecord> dcs{0x400};
  HGDIOBJ stock[kStockCount] = {};
  HBITMAP default_bitmap;  // the 1 x 1 monochrome bitmap of new memory DCs
  size_t stock_count = 0;
  Surface screen_view;  // refreshed from the screen at every use
  Surface empty;
  bool no_compressed_size = false;  // tests: see gdi/testing.h
  // The colour matches of the tables used last, most recent first
  // (dib_transfer.cpp).
  std::vector<std::unique_ptr<dib::NearestColor>> matches;
  // The pixels of the true-colour bitmap deleted last, for the next
  // compatible bitmap of its size (a lens made and dropped at every tick
  // then neither allocates nor clears).
  PixelBuffer spare_pixels;
};

// The state of the running platform (created by Start, dropped by Stop).
GdiState& State();
bool Running();

// COLORREF (0x00BBGGRR) <-> stored true colour (0x00RRGGBB).
constexpr uint32_t RefToXrgb(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF XrgbToRef(uint32_t x) {
  return ((x >> 16) & 0xFF) | (x & 0xFF00) | ((x & 0xFF) << 16);
}
constexpr COLORREF kClrInvalid = 0xFFFFFFFF;

inline PixelRect Bounds(const Surface& s) {
  return {0, 0, s.Width(), s.Height()};
}

// The union of the rectangles painted by one call, marked dirty at once.
struct DirtyBox {
  PixelRect box;
  void Add(const PixelRect& r) {
    if (r.Empty()) return;
    if (box.Empty()) {
      box = r;
      return;
    }
    box = {std::min(box.left, r.left), std::min(box.top, r.top),
           std::max(box.right, r.right), std::max(box.bottom, r.bottom)};
  }
};

// Sets the clip region back to the visible area, within the target.
void ResetClip(DcRecord& dc);
// Gives an 8-bit device bitmap selected in `dc` the colours of the DC's
// palette (or the system layout of the default palette).
void RefreshTable(DcRecord& dc);
// The 256-entry system layout: the 20 static colours at 0-9 and 246-255.
const std::vector<uint32_t>& SystemColors();

// A logical rectangle as surface pixels, normalized (left <= right).
PixelRect LogicalToSurface(const DcRecord& dc, int l, int t, int r, int b);

// Fills [x0, x1) of surface row y with a stored value, within the clip.
void FillSpanClipped(DcRecord& dc, Surface& s, int y, int x0, int x1,
                     uint32_t value);

}  // namespace plat::gdi
