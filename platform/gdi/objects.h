// GDI objects: one handle space for pens, brushes, bitmaps, palettes and
// fonts, so HGDIOBJ values name any of them; the standard colour tables.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "gdi/surface.h"
#include "win.h"

namespace plat::gdi {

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
// What a new true-colour bitmap's pixels hold: zeros; or anything, the
// pixels of the last one deleted when they fit; or anything, for a bitmap
// drawn over whole at once.
enum class FirstPixels { kZero, kSpare, kUncleared };
// A device bitmap in the caller-visible format (planes x bits_pixel), pixels
// zeroed but for a true-colour one made otherwise; nullptr when the format
// or size is refused.
std::unique_ptr<BitmapRecord> MakeBitmap(
    int width, int height, int planes, int bits_pixel,
    FirstPixels first = FirstPixels::kZero);

// The 16 colours of 4-plane bitmaps.
std::span<const uint32_t> SixteenColors();

}  // namespace plat::gdi
