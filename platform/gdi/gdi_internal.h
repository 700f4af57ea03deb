// The inside of GDI, shared by its files and by USER: how pixels are stored,
// the records behind DC and object handles, and the few primitives other
// parts draw through (coverage for text, screen DCs for windows).
//
// Storage. Whatever format a caller sees (24-bit compatible bitmaps, 1-bit,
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
#include <vector>

#include "core/screen.h"
#include "win.h"

namespace plat::gdi {

enum class PixelFormat : uint8_t { kXrgb32, kIndex8, kIndex4, kIndex1, kBgr24 };

// Bits per stored pixel of a format.
int FormatBits(PixelFormat f);
// Bytes of a row of `width` pixels, padded to 32 bits (DIB rows).
size_t PaddedRowBytes(PixelFormat f, int width);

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
  std::vector<uint8_t> own_;
};

// Nearest entry of a colour table to 0x00RRGGBB (squared RGB distance,
// lowest index wins ties); 0 for an empty table.
uint32_t NearestIndex(std::span<const uint32_t> table, uint32_t rgb);

/* ---- GDI objects: one handle space for pens, brushes, bitmaps, palettes
   and fonts, so HGDIOBJ values name any of them. ---- */

enum class ObjKind : uint8_t { kPen, kBrush, kBitmap, kPalette, kFont };

struct GdiObject {
  explicit GdiObject(ObjKind k) : kind(k) {}
  virtual ~GdiObject() = default;
  ObjKind kind;
  bool stock = false;  // survives DeleteObject; not counted as live
  int selections = 0;  // DCs it is selected into; deleting waits for 0
};

struct PenRecord : GdiObject {
  PenRecord() : GdiObject(ObjKind::kPen) {}
  int style = PS_SOLID;
  int width = 0;  // logical units; 0 and 1 draw one pixel wide
  COLORREF color = 0;
};

struct BrushRecord : GdiObject {
  BrushRecord() : GdiObject(ObjKind::kBrush) {}
  bool null = false;  // NULL_BRUSH: paints nothing
  COLORREF color = 0;
};

struct BitmapRecord : GdiObject {
  BitmapRecord() : GdiObject(ObjKind::kBitmap) {}
  // The format the caller sees (GetObject): 24 bits 1 plane for compatible
  // bitmaps; 1, 4 planes x 1, or 8 bits for CreateBitmap.
  int planes = 1, bits_pixel = 1;
  Surface surface;  // the pixels (kXrgb32 or kIndex8)
  HDC selected_in;  // the memory DC it is selected into, if any
  int Width() const { return surface.Width(); }
  int Height() const { return surface.Height(); }
  // Bytes of one of the caller's rows (even, as the platform counts them).
  int WidthBytes() const;
};

struct PaletteRecord : GdiObject {
  PaletteRecord() : GdiObject(ObjKind::kPalette) {}
  std::vector<PALETTEENTRY> entries;
  std::vector<uint32_t> Colors() const;  // entries as 0x00RRGGBB
};

// Fonts are built by the text code; GDI stores and selects them.
struct FontObject : GdiObject {
  FontObject() : GdiObject(ObjKind::kFont) {}
  // GetObject of the font (a LOGFONT, at most `size` bytes); bytes written.
  virtual int GetObjectData(int /*size*/, void* /*out*/) const { return 0; }
};

GdiObject* GetObj(HGDIOBJ h);
PenRecord* GetPen(HPEN h);
BrushRecord* GetBrush(HBRUSH h);
BitmapRecord* GetBitmap(HBITMAP h);
PaletteRecord* GetPalette(HPALETTE h);
FontObject* GetFont(HFONT h);

// Registers a new object (counted as live until DeleteObject); the null
// handle when the table is full.
HBITMAP AddBitmap(std::unique_ptr<BitmapRecord> bitmap);
HFONT AddFont(std::unique_ptr<FontObject> font);
// A device bitmap in the caller-visible format (planes x bits_pixel), pixels
// zeroed; nullptr when the format or size is refused.
std::unique_ptr<BitmapRecord> MakeBitmap(int width, int height, int planes,
                                         int bits_pixel);

// The system font for the SYSTEM_FONT stock slot (text.cpp).
std::unique_ptr<FontObject> MakeSystemFont();

// The standard colour tables: the 20 static colours of DEFAULT_PALETTE,
// the 16 colours of 4-plane bitmaps, black and white of 1-bit bitmaps.
std::span<const PALETTEENTRY> DefaultPaletteEntries();
std::span<const uint32_t> SixteenColors();

/* ---- device contexts ---- */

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

// A DC on the screen with logical (0, 0) at screen pixel (origin_x,
// origin_y), clipped to the union of `visible` (screen pixels).
HDC CreateScreenDC(int origin_x, int origin_y,
                   std::span<const PixelRect> visible);
void DeleteScreenDC(HDC dc);
// A DC drawing into a surface of its own (the "DIB" driver); `keep_alive`
// is released with the DC.
HDC CreateSurfaceDC(std::unique_ptr<Surface> surface,
                    std::shared_ptr<void> keep_alive);

// CreateDC("DIB", ...): a DC over the pixels of a packed DIB (header,
// colour table and bits in one locked block), the null handle when the
// header does not fit the block (dib_transfer.cpp, through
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

// Blends `color` over the DC's target by an 8-bit coverage mask (0 leaves
// the pixel, 255 paints it): w x h values, row y at alpha + y*alpha_stride,
// placed at device pixel (dev_x, dev_y). Clipped; marks the screen dirty.
// Indexed targets take the colour where coverage is at least half.
void DrawCoverage(HDC dc, int dev_x, int dev_y, int w, int h,
                  const uint8_t* alpha, int alpha_stride, COLORREF color);

}  // namespace plat::gdi
