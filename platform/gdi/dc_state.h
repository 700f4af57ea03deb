// Device contexts: the state a DC carries (selected objects, mapping,
// colours, clip region), where it draws, and the clipped fills and colour
// conversions the drawing files share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/screen.h"
#include "gdi/surface.h"
#include "win.h"

namespace plat::gdi {

enum class DcKind : uint8_t { kScreen, kMemory, kSurface };

struct DcState {
  HPEN pen;
  HBRUSH brush;
  HBITMAP bitmap;  // memory DCs
  HPALETTE palette;
  HFONT font;
  int map_mode = MM_TEXT;
  int window_org_x = 0, window_org_y = 0, window_ext_x = 1, window_ext_y = 1;
  int view_org_x = 0, view_org_y = 0, view_ext_x = 1, view_ext_y = 1;
  int stretch_mode = BLACKONWHITE;
  COLORREF text_color = RGB(0, 0, 0);
  COLORREF bk_color = RGB(255, 255, 255);
  int bk_mode = OPAQUE;
  int cur_x = 0, cur_y = 0;  // MoveTo position, logical
  // Clip region in surface pixels: a union of disjoint rectangles, already
  // inside the surface and inside the DC's visible area.
  std::vector<PixelRect> clip;
};

struct DcRecord {
  DcKind kind = DcKind::kMemory;
  HDC self;  // this record's handle
  // Screen DCs made by CreateScreenDC belong to USER: DeleteDC refuses them,
  // DeleteScreenDC (through ReleaseDC, EndPaint...) ends them.
  bool user_owned = false;
  // Surface pixel of device (0, 0): the window's client origin on the
  // screen for screen DCs, (0, 0) otherwise.
  int origin_x = 0, origin_y = 0;
  // The visible area in surface pixels (screen DCs: the window's visible
  // rectangles); clipping never reaches outside it.
  std::vector<PixelRect> visible;
  DcState state;
  std::vector<DcState> saved;  // SaveDC stack
  // kSurface DCs (the "DIB" driver): the surface they draw into, and the
  // object that keeps its memory locked while the DC lives.
  std::unique_ptr<Surface> own_surface;
  std::shared_ptr<void> keep_alive;
  // A surface over a global block (the "DIB" driver): the block, where its
  // bytes began and how many of them the surface needs. Drawing goes
  // nowhere once the block is freed, moved or shrunk under the DC.
  HGLOBAL view_block;
  const uint8_t* view_begin = nullptr;
  size_t view_need = 0;

  // The surface drawing goes to (the screen, the selected bitmap's pixels,
  // or own_surface); never null, possibly empty.
  Surface& Target();
  // Logical <-> device conversions through the map mode; device pixel
  // (x, y) is surface pixel (x + origin_x, y + origin_y).
  void LpToDp(int& x, int& y) const;
  void DpToLp(int& x, int& y) const;
  int ScaleX(int logical_width) const;  // a length along x in device pixels
  int ScaleY(int logical_height) const;
};

DcRecord* GetDc(HDC h);

// A DC drawing into a surface of its own (the "DIB" driver); `keep_alive`
// is released with the DC.
HDC CreateSurfaceDC(std::unique_ptr<Surface> surface,
                    std::shared_ptr<void> keep_alive);

// CreateDC("DIB", ...): a DC over the pixels of a packed DIB (header,
// colour table and bits in one locked block), the null handle when the
// header does not fit the block (dib_driver.cpp, through
// CreateSurfaceDC).
HDC CreateDibDriverDC(const void* packed_dib);

// The stored value an indexed or true-colour target uses for a COLORREF
// under the DC's palette (PALETTEINDEX, PALETTERGB and plain RGB).
uint32_t ColorToValue(DcRecord& dc, COLORREF color);
// The 0x00RRGGBB a COLORREF shows as in this DC (through its palette).
uint32_t ColorToRgb(const DcRecord& dc, COLORREF color);

// Tells the screen that a rectangle of it changed, when `dc` draws there.
void MarkDirty(DcRecord& dc, PixelRect surface_rect);

// Fills a rectangle of surface pixels with a stored value, clipped to the
// DC's clip region; marks the screen dirty.
void FillRectClipped(DcRecord& dc, PixelRect surface_rect, uint32_t value);

}  // namespace plat::gdi
