// GDI objects: pens, brushes, bitmaps, palettes and the stock set; their
// creation, selection into DCs, deletion and description (GetObject).
#include <algorithm>
#include <cstring>
#include <new>

#include "gdi/gdi_state.h"

namespace plat::gdi {
namespace {

constexpr PALETTEENTRY kDefaultEntries[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},
    {128, 128, 0, 0},   {0, 0, 128, 0},     {128, 0, 128, 0},
    {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0},
    {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},
    {0, 255, 255, 0},   {255, 255, 255, 0}};

// The 16 colours in the order 4-bit device bitmaps store them: black, the
// seven dark colours, dark grey, light grey, then the seven bright ones.
constexpr uint32_t kSixteen[16] = {0x000000, 0x800000, 0x008000, 0x808000,
                                   0x000080, 0x800080, 0x008080, 0x808080,
                                   0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                   0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

uint32_t EntryRgb(const PALETTEENTRY& e) {
  return (static_cast<uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
}

template <class T>
T* As(HGDIOBJ h, ObjKind kind) {
  if (!Running()) return nullptr;
  GdiObject* o = State().objects.Get(h.value);
  return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}

HGDIOBJ AddObject(std::unique_ptr<GdiObject> o) {
  if (!Running() || !o) return HGDIOBJ();
  return HGDIOBJ(State().objects.Add(std::move(o)));
}

void AddStock(int index, std::unique_ptr<GdiObject> o) {
  o->stock = true;
  State().stock[index] = AddObject(std::move(o));
  ++State().stock_count;
}

std::unique_ptr<PenRecord> NewPen(int style, int width, COLORREF color) {
  auto p = std::make_unique<PenRecord>();
  p->style = style;
  p->width = width;
  p->color = color;
  return p;
}

std::unique_ptr<BrushRecord> NewBrush(COLORREF color, bool null = false) {
  auto b = std::make_unique<BrushRecord>();
  b->color = color;
  b->null = null;
  return b;
}

// Swaps the selection of `obj` into `slot`, keeping the selection counts.
HGDIOBJ Swap(HGDIOBJ& slot, HGDIOBJ obj) {
  HGDIOBJ old = slot;
  if (GdiObject* o = State().objects.Get(old.value)) --o->selections;
  if (GdiObject* o = State().objects.Get(obj.value)) ++o->selections;
  slot = obj;
  return old;
}

// The same for a DC state's typed slot (pen, brush, font, bitmap, palette).
template <class H>
HGDIOBJ SwapTyped(H& typed, HGDIOBJ obj) {
  HGDIOBJ slot(typed);
  HGDIOBJ old = Swap(slot, obj);
  typed = H(slot);
  return old;
}

}  // namespace

std::span<const uint32_t> SixteenColors() { return kSixteen; }

const std::vector<uint32_t>& SystemColors() {
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(256, 0);
    for (int i = 0; i < 10; ++i) t[i] = EntryRgb(kDefaultEntries[i]);
    for (int i = 0; i < 10; ++i) t[246 + i] = EntryRgb(kDefaultEntries[10 + i]);
    return t;
  }();
  return table;
}

std::vector<uint32_t> PaletteRecord::Colors() const {
  std::vector<uint32_t> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back(EntryRgb(e));
  return out;
}

int BitmapRecord::WidthBytes() const {
  int bits = planes == 1 ? bits_pixel : 1;
  return static_cast<int>(((static_cast<long>(Width()) * bits + 15) / 16) * 2);
}

GdiObject* GetObj(HGDIOBJ h) {
  return Running() ? State().objects.Get(h.value) : nullptr;
}
PenRecord* GetPen(HPEN h) { return As<PenRecord>(HGDIOBJ(h), ObjKind::kPen); }
BrushRecord* GetBrush(HBRUSH h) {
  return As<BrushRecord>(HGDIOBJ(h), ObjKind::kBrush);
}
BitmapRecord* GetBitmap(HBITMAP h) {
  return As<BitmapRecord>(HGDIOBJ(h), ObjKind::kBitmap);
}
PaletteRecord* GetPalette(HPALETTE h) {
  return As<PaletteRecord>(HGDIOBJ(h), ObjKind::kPalette);
}
FontObject* GetFont(HFONT h) {
  return As<FontObject>(HGDIOBJ(h), ObjKind::kFont);
}

HBITMAP AddBitmap(std::unique_ptr<BitmapRecord> bitmap) {
  return HBITMAP(AddObject(std::move(bitmap)));
}
HFONT AddFont(std::unique_ptr<FontObject> font) {
  return HFONT(AddObject(std::move(font)));
}

std::unique_ptr<BitmapRecord> MakeBitmap(int width, int height, int planes,
                                         int bits_pixel, FirstPixels first) {
  if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF)
    return nullptr;
  auto b = std::make_unique<BitmapRecord>();
  b->planes = planes;
  b->bits_pixel = bits_pixel;
  Surface& s = b->surface;
  bool ok = false;
  if (planes == 1 && (bits_pixel == 24 || bits_pixel == 32)) {
    b->bits_pixel = 24;
    switch (first) {
      case FirstPixels::kZero:
        ok = s.Allocate(PixelFormat::kXrgb32, width, height);
        break;
      case FirstPixels::kSpare:
        ok = s.AllocateFrom(State().spare_pixels, PixelFormat::kXrgb32, width,
                            height);
        break;
      case FirstPixels::kUncleared:
        ok = s.AllocateUncleared(PixelFormat::kXrgb32, width, height);
        break;
    }
  } else if (planes == 1 && bits_pixel == 1) {
    ok = s.Allocate(PixelFormat::kIndex8, width, height);
    s.colors = {0x000000, 0xFFFFFF};
    s.mono = true;
    s.index_mask = 1;
  } else if ((planes == 4 && bits_pixel == 1) ||
             (planes == 1 && bits_pixel == 4)) {
    ok = s.Allocate(PixelFormat::kIndex8, width, height);
    s.colors.assign(kSixteen, kSixteen + 16);
    s.index_mask = 0x0F;
  } else if (planes == 1 && bits_pixel == 8) {
    ok = s.Allocate(PixelFormat::kIndex8, width, height);
    s.colors = SystemColors();
    s.index_mask = 0xFF;
  }
  return ok ? std::move(b) : nullptr;
}

void CreateStockObjects() {
  AddStock(WHITE_BRUSH, NewBrush(RGB(255, 255, 255)));
  AddStock(LTGRAY_BRUSH, NewBrush(RGB(192, 192, 192)));
  AddStock(GRAY_BRUSH, NewBrush(RGB(128, 128, 128)));
  AddStock(DKGRAY_BRUSH, NewBrush(RGB(64, 64, 64)));
  AddStock(BLACK_BRUSH, NewBrush(RGB(0, 0, 0)));
  AddStock(NULL_BRUSH, NewBrush(0, true));
  AddStock(WHITE_PEN, NewPen(PS_SOLID, 0, RGB(255, 255, 255)));
  AddStock(BLACK_PEN, NewPen(PS_SOLID, 0, RGB(0, 0, 0)));
  AddStock(NULL_PEN, NewPen(PS_NULL, 0, 0));
  auto font = MakeSystemFont();
  if (!font) font = std::make_unique<FontObject>();
  AddStock(SYSTEM_FONT, std::move(font));
  for (int i : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT,
                DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT})
    State().stock[i] = State().stock[SYSTEM_FONT];
  auto pal = std::make_unique<PaletteRecord>();
  pal->entries.assign(std::begin(kDefaultEntries), std::end(kDefaultEntries));
  AddStock(DEFAULT_PALETTE, std::move(pal));
  auto bmp = MakeBitmap(1, 1, 1, 1);
  bmp->stock = true;
  State().default_bitmap = AddBitmap(std::move(bmp));
  ++State().stock_count;
}

/* ---- selection, shared with the DC code ---- */

HGDIOBJ SelectInto(DcRecord& dc, HGDIOBJ h) {
  GdiObject* o = GetObj(h);
  if (!o) return HGDIOBJ();
  DcState& st = dc.state;
  switch (o->kind) {
    case ObjKind::kPen:
      return SwapTyped(st.pen, h);
    case ObjKind::kBrush:
      return SwapTyped(st.brush, h);
    case ObjKind::kFont:
      return SwapTyped(st.font, h);
    case ObjKind::kBitmap: {
      if (dc.kind != DcKind::kMemory) return HGDIOBJ();
      auto* b = static_cast<BitmapRecord*>(o);
      HBITMAP hb(h);
      if (hb == st.bitmap) return h;
      if (!b->stock && b->selected_in) return HGDIOBJ();  // in another DC
      if (BitmapRecord* old = GetBitmap(st.bitmap)) old->selected_in = HDC();
      HGDIOBJ old = SwapTyped(st.bitmap, h);
      if (!b->stock) b->selected_in = dc.self;
      dc.visible = {Bounds(b->surface)};
      ResetClip(dc);
      RefreshTable(dc);
      return old;
    }
    case ObjKind::kPalette:
      return HGDIOBJ();  // palettes go through SelectPalette
  }
  return HGDIOBJ();
}

// Lets go of everything a DC state holds (the DC is going away).
void ReleaseSelections(DcRecord& dc) {
  DcState& st = dc.state;
  for (HGDIOBJ h : {HGDIOBJ(st.pen), HGDIOBJ(st.brush), HGDIOBJ(st.bitmap),
                    HGDIOBJ(st.palette), HGDIOBJ(st.font)})
    if (GdiObject* o = GetObj(h)) --o->selections;
  if (BitmapRecord* b = GetBitmap(st.bitmap)) b->selected_in = HDC();
  st.pen = HPEN();
  st.brush = HBRUSH();
  st.bitmap = HBITMAP();
  st.palette = HPALETTE();
  st.font = HFONT();
}

// The default selections of a new DC.
void SelectDefaults(DcRecord& dc) {
  DcState& st = dc.state;
  auto take = [](int i) {
    HGDIOBJ h = State().stock[i];
    if (GdiObject* o = GetObj(h)) ++o->selections;
    return h;
  };
  st.pen = HPEN(take(BLACK_PEN));
  st.brush = HBRUSH(take(WHITE_BRUSH));
  st.palette = HPALETTE(take(DEFAULT_PALETTE));
  st.font = HFONT(take(SYSTEM_FONT));
  if (dc.kind == DcKind::kMemory) {
    if (GdiObject* o = GetObj(State().default_bitmap)) ++o->selections;
    st.bitmap = State().default_bitmap;
  }
}

HPALETTE SelectPaletteInto(DcRecord& dc, HPALETTE pal) {
  if (!GetPalette(pal)) return HPALETTE();
  HGDIOBJ old = SwapTyped(dc.state.palette, HGDIOBJ(pal));
  RefreshTable(dc);
  return HPALETTE(old);
}

void RefreshTable(DcRecord& dc) {
  if (dc.kind != DcKind::kMemory) return;
  BitmapRecord* b = GetBitmap(dc.state.bitmap);
  if (!b || b->planes != 1 || b->bits_pixel != 8) return;
  PaletteRecord* p = GetPalette(dc.state.palette);
  if (!p || dc.state.palette == HPALETTE(State().stock[DEFAULT_PALETTE]))
    b->surface.colors = SystemColors();
  else
    b->surface.colors = p->Colors();
  // An 8-bit bitmap has 256 values to name colours with.
  if (b->surface.colors.size() > 256) b->surface.colors.resize(256);
}

}  // namespace plat::gdi

using namespace plat::gdi;

HGDIOBJ GetStockObject(int index) {
  if (!Running() || index < 0 || index >= kStockCount) return HGDIOBJ();
  return State().stock[index];
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return HPEN();
  return HPEN(AddObject(NewPen(style, width < 0 ? -width : width, color)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  return HBRUSH(AddObject(NewBrush(color)));
}

BOOL DeleteObject(HGDIOBJ obj) {
  GdiObject* o = GetObj(obj);
  if (!o) return FALSE;
  if (o->stock) return TRUE;  // stock objects stay
  // An object still selected into a DC stays alive: the DC would draw with
  // a dangling handle otherwise.
  if (o->selections > 0) return FALSE;
  if (o->kind == ObjKind::kBitmap) {
    Surface& s = static_cast<BitmapRecord*>(o)->surface;
    if (s.Format() == PixelFormat::kXrgb32) State().spare_pixels = s.Release();
  }
  State().objects.Remove(obj.value);
  return TRUE;
}

int GetObject(HGDIOBJ obj, int size, void FAR* out) {
  GdiObject* o = GetObj(obj);
  if (!o || size < 0) return 0;
  auto give = [&](const void* data, int n) {
    if (!out) return n;
    n = std::min(n, size);
    std::memcpy(out, data, n);
    return n;
  };
  switch (o->kind) {
    case ObjKind::kBitmap: {
      auto* b = static_cast<BitmapRecord*>(o);
      BITMAP bm{};
      bm.bmType = 0;
      bm.bmWidth = static_cast<int16_t>(b->Width());
      bm.bmHeight = static_cast<int16_t>(b->Height());
      bm.bmWidthBytes = static_cast<int16_t>(b->WidthBytes());
      bm.bmPlanes = static_cast<BYTE>(b->planes);
      bm.bmBitsPixel = static_cast<BYTE>(b->bits_pixel);
      bm.bmBits = 0;
      return give(&bm, sizeof bm);
    }
    case ObjKind::kPen: {
      auto* p = static_cast<PenRecord*>(o);
      LOGPEN lp{};
      lp.lopnStyle = static_cast<UINT>(p->style);
      lp.lopnWidth.x = static_cast<int16_t>(p->width);
      lp.lopnColor = p->color;
      return give(&lp, sizeof lp);
    }
    case ObjKind::kBrush: {
      auto* b = static_cast<BrushRecord*>(o);
      LOGBRUSH lb{};
      lb.lbStyle = b->null ? BS_NULL : BS_SOLID;
      lb.lbColor = b->color;
      return give(&lb, sizeof lb);
    }
    case ObjKind::kPalette: {
      WORD n =
          static_cast<WORD>(static_cast<PaletteRecord*>(o)->entries.size());
      return give(&n, sizeof n);
    }
    case ObjKind::kFont:
      if (!out) return static_cast<int>(sizeof(LOGFONT));
      return static_cast<FontObject*>(o)->GetObjectData(size, out);
  }
  return 0;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel,
                     const void FAR* bits) {
  if (width == 0 || height == 0) {
    width = height = 1;
    planes = bitsPixel = 1;
  }
  auto b = MakeBitmap(width, height, planes, bitsPixel);
  if (!b) return HBITMAP();
  if (bits) {
    // Device rows are top-down, padded to 16 bits; 4-plane bitmaps hold the
    // planes of each row one after another, plane 0 the lowest index bit.
    const auto* src = static_cast<const uint8_t*>(bits);
    int wb = b->WidthBytes();
    Surface& s = b->surface;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint32_t v = 0;
        if (b->planes == 4) {
          const uint8_t* row = src + static_cast<size_t>(y) * wb * 4;
          for (int p = 0; p < 4; ++p)
            v |= ((row[p * wb + (x >> 3)] >> (7 - (x & 7))) & 1u) << p;
        } else {
          const uint8_t* row = src + static_cast<size_t>(y) * wb;
          switch (b->bits_pixel) {
            case 1:
              v = (row[x >> 3] >> (7 - (x & 7))) & 1;
              break;
            case 4:
              v = (x & 1) ? (row[x >> 1] & 0xF) : (row[x >> 1] >> 4);
              break;
            case 8:
              v = row[x];
              break;
            default: {  // 24: blue, green, red
              const uint8_t* p = row + 3 * x;
              v = (static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
            }
          }
        }
        s.SetValue(x, y, v);
      }
    }
  }
  return AddBitmap(std::move(b));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (!Running() || width < 0 || height < 0) return HBITMAP();
  int planes = 1, bits = 24;
  if (dc) {
    DcRecord* r = GetDc(dc);
    if (!r) return HBITMAP();
    if (r->kind == DcKind::kMemory) {
      if (BitmapRecord* b = GetBitmap(r->state.bitmap)) {
        planes = b->planes;
        bits = b->bits_pixel;
      }
    }
  }
  if (width == 0 || height == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
  // A compatible bitmap's first contents are unspecified: a true-colour one
  // may take the last deleted one's pixels, uncleared.
  auto b = MakeBitmap(width, height, planes, bits, FirstPixels::kSpare);
  if (!b) return HBITMAP();
  if (DcRecord* r = GetDc(dc)) {
    if (b->bits_pixel == 8 && r->kind == DcKind::kMemory)
      if (BitmapRecord* cur = GetBitmap(r->state.bitmap))
        b->surface.colors = cur->surface.colors;
  }
  return AddBitmap(std::move(b));
}

HPALETTE CreatePalette(const LOGPALETTE FAR* lp) {
  // Any count palNumEntries can hold; the host may still lack the memory.
  if (!lp || lp->palNumEntries == 0) return HPALETTE();
  auto p = std::make_unique<PaletteRecord>();
  try {
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  } catch (const std::bad_alloc&) {
    return HPALETTE();
  }
  return HPALETTE(AddObject(std::move(p)));
}

HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL /*forceBackground*/) {
  DcRecord* r = GetDc(dc);
  if (!r) return HPALETTE();
  return SelectPaletteInto(*r, pal);
}

UINT RealizePalette(HDC dc) {
  DcRecord* r = GetDc(dc);
  if (!r) return 0;
  RefreshTable(*r);
  // The screen is true colour: every entry shows as it is, and the default
  // palette's colours are there already.
  if (r->state.palette == HPALETTE(State().stock[DEFAULT_PALETTE])) return 0;
  PaletteRecord* p = GetPalette(r->state.palette);
  return p ? static_cast<UINT>(p->entries.size()) : 0;
}

UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color) {
  PaletteRecord* p = GetPalette(pal);
  if (!p) return 0;
  return static_cast<UINT>(NearestIndex(p->Colors(), RefToXrgb(color)));
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count,
                       PALETTEENTRY FAR* out) {
  PaletteRecord* p = GetPalette(pal);
  if (!p) return 0;
  size_t n = p->entries.size();
  if (!out) return static_cast<UINT>(n);
  if (start >= n) return 0;
  size_t k = std::min<size_t>(count, n - start);
  std::copy_n(p->entries.begin() + start, k, out);
  return static_cast<UINT>(k);
}
