// Device contexts: memory, screen and surface DCs, their state (colours,
// modes, mapping, clipping, saved states) and their device capabilities.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "gdi/gdi_state.h"
#include "kernel/memory.h"

namespace plat::gdi {

HGDIOBJ SelectInto(DcRecord& dc, HGDIOBJ h);
void ReleaseSelections(DcRecord& dc);
void SelectDefaults(DcRecord& dc);
HPALETTE SelectPaletteInto(DcRecord& dc, HPALETTE pal);

namespace {

// a * b / c rounded to nearest, halves away from zero; c != 0.
long long MulDivRound(long long a, long long b, long long c) {
  if (c == 0) return 0;
  long long n = a * b;
  long long q = n / c, r = n % c;
  if (2 * std::llabs(r) >= std::llabs(c)) q += ((n < 0) != (c < 0)) ? -1 : 1;
  return q;
}

// Device coordinates stay within +-2^28, so that sums of a few of them
// never overflow, however large the logical values or the scale.
constexpr long long kCoordLimit = 1LL << 28;
int ClampCoord(long long v) {
  return static_cast<int>(std::clamp(v, -kCoordLimit, kCoordLimit));
}
// One axis of a mapping: `v` measured from `from_org`, scaled by to_ext /
// from_ext and placed at `to_org`.
int MapAxis(int v, int from_org, int from_ext, int to_ext, int to_org) {
  return ClampCoord(MulDivRound(1LL * v - from_org, to_ext, from_ext) + to_org);
}
// Extents and origins as the 16-bit platform kept them.
int Clamp16(int v) { return std::clamp(v, -32768, 32767); }

HDC AddDc(std::unique_ptr<DcRecord> r) {
  if (!Running()) return HDC();
  DcRecord* raw = r.get();
  HDC h(State().dcs.Add(std::move(r)));
  if (!h) return h;
  raw->self = h;
  SelectDefaults(*raw);
  ResetClip(*raw);
  return h;
}

void EndDc(HDC h) {
  DcRecord* r = GetDc(h);
  if (!r) return;
  ReleaseSelections(*r);
  for (DcState& saved : r->saved) {
    for (HGDIOBJ o :
         {HGDIOBJ(saved.pen), HGDIOBJ(saved.brush), HGDIOBJ(saved.bitmap),
          HGDIOBJ(saved.palette), HGDIOBJ(saved.font)})
      if (GdiObject* g = GetObj(o)) --g->selections;
  }
  State().dcs.Remove(h.value);
}

bool IEquals(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) !=
        std::toupper(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

// Appends the parts of `c` outside `cut` (up to four: above, below, left
// and right of it).
void Subtract(const PixelRect& c, const PixelRect& x,
              std::vector<PixelRect>& out) {
  PixelRect cut = Intersect(c, x);
  if (cut.Empty()) {
    out.push_back(c);
    return;
  }
  const PixelRect pieces[4] = {{c.left, c.top, c.right, cut.top},
                               {c.left, cut.bottom, c.right, c.bottom},
                               {c.left, cut.top, cut.left, cut.bottom},
                               {cut.right, cut.top, c.right, cut.bottom}};
  for (const PixelRect& p : pieces)
    if (!p.Empty()) out.push_back(p);
}

// The region type of a clip list.
int RegionType(const std::vector<PixelRect>& clip) {
  if (clip.empty()) return NULLREGION;
  return clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Fixed scales of the metric and English modes at 96 pixels an inch.
void FixedExtents(DcState& st, int units_per_inch) {
  st.window_ext_x = st.window_ext_y = units_per_inch;
  st.view_ext_x = 96;
  st.view_ext_y = -96;
}

void AdjustIsotropic(DcState& st) {
  if (st.map_mode != MM_ISOTROPIC) return;
  // Keep one scale on both axes: shrink the larger viewport extent.
  double sx = std::abs(static_cast<double>(st.view_ext_x) / st.window_ext_x);
  double sy = std::abs(static_cast<double>(st.view_ext_y) / st.window_ext_y);
  if (sx > sy) {
    long long v =
        MulDivRound(std::abs(st.window_ext_x), std::abs(st.view_ext_y),
                    std::abs(st.window_ext_y));
    v = std::max(v, 1LL);
    st.view_ext_x = static_cast<int>(st.view_ext_x < 0 ? -v : v);
  } else if (sy > sx) {
    long long v =
        MulDivRound(std::abs(st.window_ext_y), std::abs(st.view_ext_x),
                    std::abs(st.window_ext_x));
    v = std::max(v, 1LL);
    st.view_ext_y = static_cast<int>(st.view_ext_y < 0 ? -v : v);
  }
}

DWORD Pair(int x, int y) {
  return static_cast<DWORD>(
      MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

void Retain(const DcState& st, int delta) {
  for (HGDIOBJ o : {HGDIOBJ(st.pen), HGDIOBJ(st.brush), HGDIOBJ(st.bitmap),
                    HGDIOBJ(st.palette), HGDIOBJ(st.font)})
    if (GdiObject* g = GetObj(o)) g->selections += delta;
}

// Sets one field of a DC's state and answers what it held; `fail` for a
// handle that names no DC.
template <class T>
T Exchange(HDC dc, T DcState::*field, T value, T fail) {
  DcRecord* r = GetDc(dc);
  return r ? std::exchange(r->state.*field, value) : fail;
}
template <class T>
T Read(HDC dc, T DcState::*field, T fail) {
  DcRecord* r = GetDc(dc);
  return r ? r->state.*field : fail;
}

// A window or viewport origin: set as the 16-bit platform kept it, the
// previous one answered as a packed pair.
DWORD SetOrigin(HDC dc, int DcState::*fx, int DcState::*fy, int x, int y) {
  DcRecord* r = GetDc(dc);
  if (!r) return 0;
  DcState& st = r->state;
  DWORD old = Pair(st.*fx, st.*fy);
  st.*fx = Clamp16(x);
  st.*fy = Clamp16(y);
  return old;
}

// A window or viewport extent: only the scalable modes take one, and never
// a zero.
DWORD SetExtent(HDC dc, int DcState::*fx, int DcState::*fy, int x, int y) {
  DcRecord* r = GetDc(dc);
  if (!r) return 0;
  DcState& st = r->state;
  DWORD old = Pair(st.*fx, st.*fy);
  if (st.map_mode != MM_ISOTROPIC && st.map_mode != MM_ANISOTROPIC) return old;
  if (x == 0 || y == 0) return 0;
  st.*fx = Clamp16(x);
  st.*fy = Clamp16(y);
  AdjustIsotropic(st);
  return old;
}

// Converts points in place, logical to device or back, as 16-bit values.
BOOL ConvertPoints(HDC dc, POINT FAR* points, int count,
                   void (DcRecord::*convert)(int&, int&) const) {
  DcRecord* r = GetDc(dc);
  if (!r || (!points && count > 0) || count < 0) return FALSE;
  for (int i = 0; i < count; ++i) {
    int x = points[i].x, y = points[i].y;
    (r->*convert)(x, y);
    points[i].x = static_cast<int16_t>(x);
    points[i].y = static_cast<int16_t>(y);
  }
  return TRUE;
}

}  // namespace

DcRecord* GetDc(HDC h) {
  return Running() ? State().dcs.Get(h.value) : nullptr;
}

namespace {
// True while a surface over a global block still has that block, where it
// was and at least as large.
bool SurfaceBlockHolds(const DcRecord& dc) {
  if (!dc.view_begin) return true;
  HGLOBAL block;
  const uint8_t* begin = nullptr;
  size_t size = 0;
  return kernel::FindGlobalBlock(dc.view_begin, &block, &begin, &size) &&
         block == dc.view_block && begin == dc.view_begin &&
         size >= dc.view_need;
}
}  // namespace

Surface& DcRecord::Target() {
  switch (kind) {
    case DcKind::kScreen: {
      Screen& scr = TheScreen();
      Surface& s = State().screen_view;
      s.View(PixelFormat::kXrgb32, scr.Width(), scr.Height(),
             reinterpret_cast<uint8_t*>(scr.Pixels().data()),
             static_cast<ptrdiff_t>(scr.Width()) * 4);
      s.is_screen = true;
      return s;
    }
    case DcKind::kMemory:
      if (BitmapRecord* b = GetBitmap(state.bitmap)) return b->surface;
      break;
    case DcKind::kSurface:
      if (own_surface && SurfaceBlockHolds(*this)) return *own_surface;
      break;
  }
  return State().empty;
}

void DcRecord::LpToDp(int& x, int& y) const {
  const DcState& s = state;
  x = MapAxis(x, s.window_org_x, s.window_ext_x, s.view_ext_x, s.view_org_x);
  y = MapAxis(y, s.window_org_y, s.window_ext_y, s.view_ext_y, s.view_org_y);
}

void DcRecord::DpToLp(int& x, int& y) const {
  const DcState& s = state;
  x = MapAxis(x, s.view_org_x, s.view_ext_x, s.window_ext_x, s.window_org_x);
  y = MapAxis(y, s.view_org_y, s.view_ext_y, s.window_ext_y, s.window_org_y);
}

int DcRecord::ScaleX(int w) const {
  return ClampCoord(
      std::llabs(MulDivRound(w, state.view_ext_x, state.window_ext_x)));
}
int DcRecord::ScaleY(int h) const {
  return ClampCoord(
      std::llabs(MulDivRound(h, state.view_ext_y, state.window_ext_y)));
}

void ResetClip(DcRecord& dc) {
  PixelRect b = Bounds(dc.Target());
  dc.state.clip.clear();
  for (const PixelRect& v : dc.visible) {
    PixelRect r = Intersect(v, b);
    if (!r.Empty()) dc.state.clip.push_back(r);
  }
}

PixelRect LogicalToSurface(const DcRecord& dc, int l, int t, int r, int b) {
  dc.LpToDp(l, t);
  dc.LpToDp(r, b);
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return {l + dc.origin_x, t + dc.origin_y, r + dc.origin_x, b + dc.origin_y};
}

void FillSpanClipped(DcRecord& dc, Surface& s, int y, int x0, int x1,
                     uint32_t value) {
  if (y < 0 || y >= s.Height()) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, s.Width());
  if (x1 <= x0) return;
  for (const PixelRect& c : dc.state.clip) {
    if (y < c.top || y >= c.bottom) continue;
    int a = std::max(x0, c.left), b = std::min(x1, c.right);
    if (a < b) s.FillSpan(y, a, b, value);
  }
}

void MarkDirty(DcRecord& dc, PixelRect r) {
  if (dc.kind == DcKind::kScreen) TheScreen().MarkDirty(r);
}

void FillRectClipped(DcRecord& dc, PixelRect r, uint32_t value) {
  Surface& s = dc.Target();
  r = Intersect(r, Bounds(s));
  if (r.Empty()) return;
  DirtyBox dirty;
  for (const PixelRect& c : dc.state.clip) {
    PixelRect p = Intersect(r, c);
    if (p.Empty()) continue;
    dirty.Add(p);
    for (int y = p.top; y < p.bottom; ++y)
      s.FillSpan(y, p.left, p.right, value);
  }
  MarkDirty(dc, dirty.box);
}

uint32_t ColorToRgb(const DcRecord& dc, COLORREF color) {
  if ((color >> 24) == 1) {
    PaletteRecord* p = GetPalette(dc.state.palette);
    WORD i = static_cast<WORD>(color & 0xFFFF);
    if (p && i < p->entries.size()) {
      const PALETTEENTRY& e = p->entries[i];
      return (static_cast<uint32_t>(e.peRed) << 16) | (e.peGreen << 8) |
             e.peBlue;
    }
    return 0;
  }
  return RefToXrgb(color & 0xFFFFFF);
}

uint32_t ColorToValue(DcRecord& dc, COLORREF color) {
  Surface& s = dc.Target();
  if (!s.Indexed()) return ColorToRgb(dc, color);
  if ((color >> 24) == 1 && s.index_mask == 0xFF && !s.mono &&
      dc.kind == DcKind::kMemory) {
    WORD i = static_cast<WORD>(color & 0xFFFF);
    if (i < s.colors.size() &&
        dc.state.palette != HPALETTE(State().stock[DEFAULT_PALETTE]))
      return i;
  }
  return s.ValueForColor(ColorToRgb(dc, color));
}

HDC CreateScreenDC(int origin_x, int origin_y,
                   std::span<const PixelRect> visible) {
  auto r = std::make_unique<DcRecord>();
  r->kind = DcKind::kScreen;
  r->user_owned = true;
  r->origin_x = origin_x;
  r->origin_y = origin_y;
  // Kept disjoint, so that an inverting operation touches each pixel once
  // even where the given rectangles overlap.
  for (const PixelRect& v : visible) {
    std::vector<PixelRect> parts = {v}, next;
    for (const PixelRect& have : r->visible) {
      next.clear();
      for (const PixelRect& p : parts) Subtract(p, have, next);
      parts.swap(next);
    }
    for (const PixelRect& p : parts)
      if (!p.Empty()) r->visible.push_back(p);
  }
  return AddDc(std::move(r));
}

void DeleteScreenDC(HDC dc) {
  DcRecord* r = GetDc(dc);
  if (r && r->kind == DcKind::kScreen) EndDc(dc);
}

void FollowScreenDC(HDC dc, std::span<const PixelRect> visible,
                    const PixelRect* client) {
  DcRecord* rec = GetDc(dc);
  if (!rec) return;
  // Only a DC without a clip of its own follows: its clip is its area.
  bool plain = rec->state.clip.size() == rec->visible.size();
  for (size_t i = 0; plain && i < rec->visible.size(); ++i) {
    const PixelRect& a = rec->visible[i];
    const PixelRect& b = rec->state.clip[i];
    plain = a.left == b.left && a.top == b.top && a.right == b.right &&
            a.bottom == b.bottom;
  }
  if (!plain) return;
  rec->visible.assign(visible.begin(), visible.end());
  rec->state.clip = rec->visible;
  if (client) {
    rec->origin_x = client->left;
    rec->origin_y = client->top;
  }
}

HDC CreateSurfaceDC(std::unique_ptr<Surface> surface,
                    std::shared_ptr<void> keep_alive) {
  if (!surface) return HDC();
  auto r = std::make_unique<DcRecord>();
  r->kind = DcKind::kSurface;
  r->visible = {Bounds(*surface)};
  r->own_surface = std::move(surface);
  r->keep_alive = std::move(keep_alive);
  return AddDc(std::move(r));
}

}  // namespace plat::gdi

using namespace plat::gdi;
using plat::PixelRect;

HDC CreateDC(LPCSTR driver, LPCSTR /*device*/, LPCSTR /*output*/,
             const void FAR* initData) {
  if (!Running() || !driver) return HDC();
  if (IEquals(driver, "DIB"))
    return initData ? CreateDibDriverDC(initData) : HDC();
  if (IEquals(driver, "DISPLAY")) {
    auto r = std::make_unique<DcRecord>();
    r->kind = DcKind::kScreen;
    r->visible = {
        {0, 0, plat::TheScreen().Width(), plat::TheScreen().Height()}};
    return AddDc(std::move(r));
  }
  return HDC();
}

HDC CreateCompatibleDC(HDC dc) {
  if (!Running() || (dc && !GetDc(dc))) return HDC();
  auto r = std::make_unique<DcRecord>();
  r->kind = DcKind::kMemory;
  r->visible = {{0, 0, 1, 1}};
  return AddDc(std::move(r));
}

BOOL DeleteDC(HDC dc) {
  DcRecord* r = GetDc(dc);
  if (!r || r->user_owned) return FALSE;
  EndDc(dc);
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
  DcRecord* r = GetDc(dc);
  if (!r) return HGDIOBJ();
  return SelectInto(*r, obj);
}

int GetDeviceCaps(HDC dc, int index) {
  DcRecord* r = GetDc(dc);
  if (!r) return 0;
  const plat::Screen& scr = plat::TheScreen();
  int bits = 24;
  if (r->kind == DcKind::kSurface && r->own_surface)
    bits = FormatBits(r->own_surface->Format()) == 32
               ? 24
               : FormatBits(r->own_surface->Format());
  int w = scr.Width(), h = scr.Height();
  if (r->kind == DcKind::kSurface) {
    w = r->Target().Width();
    h = r->Target().Height();
  }
  switch (index) {
    case DRIVERVERSION:
      return 0x300;
    case TECHNOLOGY:
      return DT_RASDISPLAY;
    case HORZSIZE:
      return static_cast<int>(MulDivRound(w, 254, 960));
    case VERTSIZE:
      return static_cast<int>(MulDivRound(h, 254, 960));
    case HORZRES:
      return w;
    case VERTRES:
      return h;
    case BITSPIXEL:
      return bits;
    case PLANES:
      return 1;
    case NUMCOLORS:
      return bits > 8 ? -1 : (1 << bits);
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_STRETCHBLT |
             RC_STRETCHDIB | (bits <= 8 ? RC_PALETTE : 0);
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    case SIZEPALETTE:
      return bits <= 8 ? (1 << bits) : 0;
    case NUMRESERVED:
      return bits <= 8 ? 20 : 0;
    case COLORRES:
      return 24;
  }
  return 0;
}

int SaveDC(HDC dc) {
  DcRecord* r = GetDc(dc);
  if (!r || r->saved.size() >= 1024) return 0;
  r->saved.push_back(r->state);
  Retain(r->state, +1);
  return static_cast<int>(r->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
  DcRecord* r = GetDc(dc);
  if (!r || r->saved.empty()) return FALSE;
  int n = static_cast<int>(r->saved.size());
  int target = saved < 0 ? n + saved + 1 : saved;
  if (target < 1 || target > n) return FALSE;
  // Drop the states saved after the one restored.
  while (static_cast<int>(r->saved.size()) > target) {
    Retain(r->saved.back(), -1);
    r->saved.pop_back();
  }
  DcState st = std::move(r->saved.back());
  r->saved.pop_back();
  // Select the saved objects through the normal path, then let go of the
  // references the saved copy held.
  HBITMAP cur_bitmap = r->state.bitmap;
  if (st.bitmap && st.bitmap != cur_bitmap) SelectInto(*r, HGDIOBJ(st.bitmap));
  SelectInto(*r, HGDIOBJ(st.pen));
  SelectInto(*r, HGDIOBJ(st.brush));
  SelectInto(*r, HGDIOBJ(st.font));
  SelectPaletteInto(*r, st.palette);
  Retain(st, -1);
  DcState& now = r->state;
  st.pen = now.pen;
  st.brush = now.brush;
  st.bitmap = now.bitmap;
  st.palette = now.palette;
  st.font = now.font;
  now = std::move(st);
  return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  return Exchange(dc, &DcState::text_color, color, kClrInvalid);
}
COLORREF GetTextColor(HDC dc) {
  return Read<COLORREF>(dc, &DcState::text_color, 0);
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
  return Exchange(dc, &DcState::bk_color, color, kClrInvalid);
}
COLORREF GetBkColor(HDC dc) {
  return Read<COLORREF>(dc, &DcState::bk_color, 0);
}
int SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return Exchange(dc, &DcState::bk_mode, mode, 0);
}
int GetBkMode(HDC dc) { return Read(dc, &DcState::bk_mode, 0); }
int SetStretchBltMode(HDC dc, int mode) {
  if (mode < BLACKONWHITE || mode > COLORONCOLOR) return 0;
  return Exchange(dc, &DcState::stretch_mode, mode, 0);
}
int GetStretchBltMode(HDC dc) { return Read(dc, &DcState::stretch_mode, 0); }

COLORREF GetNearestColor(HDC dc, COLORREF color) {
  DcRecord* r = GetDc(dc);
  if (!r) return kClrInvalid;
  Surface& s = r->Target();
  uint32_t rgb = ColorToRgb(*r, color);
  if (s.Indexed() && !s.colors.empty())
    rgb = s.colors[NearestIndex(s.colors, rgb)];
  return XrgbToRef(rgb);
}

/* ---- mapping modes ---- */

int SetMapMode(HDC dc, int mode) {
  DcRecord* r = GetDc(dc);
  if (!r || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  DcState& st = r->state;
  int old = st.map_mode;
  st.map_mode = mode;
  // Logical units per inch of the metric and English modes, by mode.
  static constexpr int kUnitsPerInch[] = {0, 0, 254, 2540, 100, 1000, 1440};
  if (mode == MM_TEXT) {
    st.window_ext_x = st.window_ext_y = st.view_ext_x = st.view_ext_y = 1;
  } else if (mode <= MM_TWIPS) {
    FixedExtents(st, kUnitsPerInch[mode]);
  } else {
    // Entered from a fixed mode the extents stay; from MM_TEXT they are
    // 1:1 until set.
    AdjustIsotropic(st);
  }
  return old;
}

int GetMapMode(HDC dc) { return Read(dc, &DcState::map_mode, 0); }

DWORD SetWindowOrg(HDC dc, int x, int y) {
  return SetOrigin(dc, &DcState::window_org_x, &DcState::window_org_y, x, y);
}

DWORD SetViewportOrg(HDC dc, int x, int y) {
  return SetOrigin(dc, &DcState::view_org_x, &DcState::view_org_y, x, y);
}

DWORD SetWindowExt(HDC dc, int x, int y) {
  return SetExtent(dc, &DcState::window_ext_x, &DcState::window_ext_y, x, y);
}

DWORD SetViewportExt(HDC dc, int x, int y) {
  return SetExtent(dc, &DcState::view_ext_x, &DcState::view_ext_y, x, y);
}

BOOL LPtoDP(HDC dc, POINT FAR* points, int count) {
  return ConvertPoints(dc, points, count, &DcRecord::LpToDp);
}

BOOL DPtoLP(HDC dc, POINT FAR* points, int count) {
  return ConvertPoints(dc, points, count, &DcRecord::DpToLp);
}

/* ---- clipping ---- */

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  DcRecord* r = GetDc(dc);
  if (!r) return ERROR_REGION;
  PixelRect box = LogicalToSurface(*r, left, top, right, bottom);
  std::vector<PixelRect> out;
  for (const PixelRect& c : r->state.clip) {
    PixelRect p = Intersect(c, box);
    if (!p.Empty()) out.push_back(p);
  }
  r->state.clip = std::move(out);
  return RegionType(r->state.clip);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  DcRecord* r = GetDc(dc);
  if (!r) return ERROR_REGION;
  PixelRect x = LogicalToSurface(*r, left, top, right, bottom);
  std::vector<PixelRect> out;
  for (const PixelRect& c : r->state.clip) Subtract(c, x, out);
  r->state.clip = std::move(out);
  return RegionType(r->state.clip);
}
