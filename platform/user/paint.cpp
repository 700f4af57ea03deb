// Painting: update rectangles, WM_PAINT made when asked for, BeginPaint and
// EndPaint with erase, window DCs clipped to what of the window is visible,
// the desktop behind the windows.
#include <algorithm>

#include "core/runtime.h"
#include "gdi/for_user.h"
#include "user/user_state.h"

namespace plat::user {
namespace {

// Keeps one update rectangle per window, in client coordinates, with flags for erasing and for the
// frame, and turns them into painting on demand. Invalidate grows the rectangle, ValidateRect and
// BeginPaint shrink or empty it, and NextPaintWindow looks for a window that still has something
// to paint. BeginPaint and GetDC get their DCs from MakeDC, which enters them in State().dcs;
// FreeDC accepts just the handles found there. LayoutChanged recomputes the clip of DCs that
// follow their window, and Expose marks what an uncovered screen area touches.
uint32_t Pixel(COLORREF c) {
  return (static_cast<uint32_t>(GetRValue(c)) << 16) |
         (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

}  // namespace

void FillScreen(const std::vector<PixelRect>& clip, const PixelRect& r,
                COLORREF color) {
  Screen& scr = TheScreen();
  uint32_t px = Pixel(color);
  for (const PixelRect& c : clip) {
    PixelRect i = Intersect(r, {c.left, c.top, c.right, c.bottom});
    // Row is written to directly, so the part must lie inside the screen first. Right and bottom
    // are exclusive: r {10,10,20,20} with a clip part {0,0,15,100} fills columns 10 to 14 of rows
    // 10 to 19.
    i = Intersect(i, {0, 0, scr.Width(), scr.Height()});
    if (i.Empty()) continue;
    for (int y = i.top; y < i.bottom; ++y)
      std::fill(scr.Row(y) + i.left, scr.Row(y) + i.right, px);
    scr.MarkDirty(i);
  }
}

HDC MakeDC(HWND owner, int ox, int oy, const std::vector<PixelRect>& vis) {
  if (!Running()) return HDC();
  HDC dc = plat::gdi::CreateScreenDC(ox, oy, vis);
  if (dc) State().dcs[dc.value] = {owner, false};
  return dc;
}

bool FreeDC(HDC dc) {
  if (!Running()) return false;
  auto it = State().dcs.find(dc.value);
  // A handle that is not in the table, such as a null one or one already freed, is refused without
  // touching gdi.
  if (it == State().dcs.end()) return false;
  State().dcs.erase(it);
  plat::gdi::DeleteScreenDC(dc);
  return true;
}

std::vector<PixelRect> Clip(std::vector<PixelRect> parts, const PixelRect& r) {
  std::vector<PixelRect> out;
  for (const PixelRect& p : parts) {
    PixelRect i = Intersect(r, {p.left, p.top, p.right, p.bottom});
    if (!i.Empty()) out.push_back(i);
  }
  return out;
}

namespace {

void Invalidate(Window& w, const PixelRect& client_rect, bool erase) {
  PixelRect c = ClientScreenRect(w);
  PixelRect full{0, 0, c.right - c.left, c.bottom - c.top};
  // Cutting to the client area is what lets callers pass 0x7FFF as right and bottom to mean
  // everything.
  PixelRect r = Intersect(client_rect, full);
  if (r.Empty()) return;
  // One rectangle has to hold it all, so {0,0,10,10} and {50,50,60,60} give {0,0,60,60}, including
  // the area between them.
  w.update = Union(w.update, r);
  // The flag is only raised here: a later call without erase does not cancel an erase still owed.
  if (erase) w.erase = true;
}

}  // namespace

std::vector<PixelRect> ClientVisible(const Window& w);

void LayoutChanged() {
  PointerLayoutChanged();
  for (auto& [value, owner] : State().dcs) {
    // DCs from BeginPaint and the whole-screen DC are not marked, so they keep the clip they were
    // made with.
    if (!owner.follows) continue;
    Window* w = Get(owner.hwnd);
    std::vector<PixelRect> vis;
    PixelRect c;
    // If the window is gone, vis stays empty and the client pointer is null, but the DC remains in
    // the table until it is released.
    if (w) {
      c = ClientScreenRect(*w);
      vis = ClientVisible(*w);
    }
    PixelRect client = c;
    plat::gdi::FollowScreenDC(HDC(value), vis, w ? &client : nullptr);
  }
}

void ReleaseWindowDCs(HWND) {
  // A DC the module took and never released stays counted as live.
}

void ReleaseAllDCs() {
  // The handles are copied first because FreeDC erases from the map, which would invalidate the
  // iterator of a loop over it.
  std::vector<uint16_t> all;
  for (auto& entry : State().dcs) all.push_back(entry.first);
  for (uint16_t dc : all) FreeDC(HDC(dc));
  State().dcs.clear();
}

void InvalidateAll(Window& w, bool erase) {
  PixelRect in = FrameInsets(w.style, w.exstyle);
  if (in.left || in.top || in.right || in.bottom) w.ncpaint = true;
  Invalidate(w, {0, 0, 0x7FFF, 0x7FFF}, erase);
  for (HWND c : w.children)
    if (Window* cw = Get(c)) InvalidateAll(*cw, erase);
}

void Expose(const PixelRect& r) {
  if (r.Empty()) return;
  for (HWND h : AllWindows()) {
    Window* w = Get(h);
    if (!w || !ReallyVisible(*w)) continue;
    PixelRect wr = ScreenRect(*w);
    PixelRect i = Intersect(wr, r);
    if (i.Empty()) continue;
    PixelRect c = ClientScreenRect(*w);
    PixelRect ci = Intersect(c, r);
    if (!ci.Empty()) Invalidate(*w, ci.Offset(-c.left, -c.top), true);
    // The frame needs repainting only if the exposed part reaches outside the client area. With a
    // client area {10,30,110,130} and r {0,0,50,50}, the update grows by {0,0,40,20}, and a frame
    // around it is marked as well.
    if (!(i.left >= c.left && i.top >= c.top && i.right <= c.right &&
          i.bottom <= c.bottom))
      w->ncpaint = true;
  }
  // What no window covers shows the desktop, black as the screen starts.
  std::vector<PixelRect> bare{r};
  for (HWND h : TopLevel()) {
    Window* w = Get(h);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    Subtract(bare, ScreenRect(*w));
  }
  FillScreen(bare, r, RGB(0, 0, 0));
}

HWND NextPaintWindow(HWND filter) {
  for (HWND h : AllWindows()) {
    Window* w = Get(h);
    // A window in the middle of its WM_ERASEBKGND is passed over, so a message loop run from that
    // handler is not handed a paint for it again.
    if (!w || w->painting) continue;
    if (!w->ncpaint && w->update.Empty()) continue;
    if (!ReallyVisible(*w)) continue;
    if (filter && h != filter && !IsChild(filter, h)) continue;
    return h;
  }
  return HWND();
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;

/* ---- update regions ---- */

void InvalidateRect(HWND hwnd, const RECT FAR* rect, BOOL erase) {
  Window* w = Get(hwnd);
  if (!w) {
    if (!hwnd) {
      for (HWND h : AllWindows())
        if (Window* x = Get(h)) InvalidateAll(*x, erase);
    }
    return;
  }
  if (!ReallyVisible(*w)) return;
  PixelRect r = rect ? FromRECT(*rect) : PixelRect{0, 0, 0x7FFF, 0x7FFF};
  Invalidate(*w, r, erase);
  // Without WS_CLIPCHILDREN the parent paints over its children, so the
  // children under the rectangle repaint after it.
  if (w->style & WS_CLIPCHILDREN) return;
  PixelRect c = ClientScreenRect(*w);
  // Screen coordinates link parent and child: with the parent's client area at (100,100),
  // {0,0,50,50} becomes {100,100,150,150}, and a large enough child at (120,120) is invalidated in
  // {0,0,30,30}. The recursion carries this down to grandchildren until a window clips its
  // children.
  PixelRect screen = r.Offset(c.left, c.top);
  for (HWND k : w->children) {
    Window* kw = Get(k);
    if (!kw || !(kw->style & WS_VISIBLE)) continue;
    PixelRect kc = ClientScreenRect(*kw);
    PixelRect i = Intersect(kc, screen);
    if (!i.Empty()) {
      RECT kr = ToRECT(i.Offset(-kc.left, -kc.top));
      InvalidateRect(k, &kr, erase);
    }
    PixelRect in = FrameInsets(kw->style, kw->exstyle);
    if ((in.left || in.top || in.right || in.bottom) &&
        !Intersect(ScreenRect(*kw), screen).Empty())
      kw->ncpaint = true;
  }
}

void ValidateRect(HWND hwnd, const RECT FAR* rect) {
  Window* w = Get(hwnd);
  if (!w) return;
  if (!rect) {
    w->update = {};
    w->erase = false;
    return;
  }
  PixelRect v = FromRECT(*rect);
  PixelRect u = w->update;
  // Rectangles only: a validated band across a whole side shrinks the
  // update rectangle, one that covers it empties it.
  if (v.left <= u.left && v.right >= u.right) {
    if (v.top <= u.top && v.bottom >= u.bottom) {
      u = {};
    } else if (v.top <= u.top && v.bottom > u.top) {
      u.top = v.bottom;
    } else if (v.bottom >= u.bottom && v.top < u.bottom) {
      u.bottom = v.top;
    }
  } else if (v.top <= u.top && v.bottom >= u.bottom) {
    if (v.left <= u.left && v.right > u.left) {
      u.left = v.right;
    } else if (v.right >= u.right && v.left < u.right) {
      u.right = v.left;
    }
  }
  if (u.Empty()) u = {};
  w->update = u;
  if (u.Empty()) w->erase = false;
}

void UpdateWindow(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w || !ReallyVisible(*w)) return;
  if (!w->update.Empty() || w->ncpaint) {
    uint32_t before = w->begin_paints;
    Call(hwnd, WM_PAINT, 0, 0);
    Window* after = Get(hwnd);
    // An unchanged count means the procedure did not call BeginPaint, so the update is dropped
    // here; otherwise NextPaintWindow would keep reporting the window.
    if (after && after->begin_paints == before) {
      after->update = {};
      after->erase = false;
      after->ncpaint = false;
    }
  }
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) UpdateWindow(c);
}

BOOL GetUpdateRect(HWND hwnd, RECT FAR* rect, BOOL erase) {
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = ToRECT(w->update);
  (void)erase;
  return w->update.Empty() ? FALSE : TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT FAR* ps) {
  Window* w = Get(hwnd);
  if (!w || !ps) return HDC();
  *ps = PAINTSTRUCT{};
  ++w->begin_paints;
  if (w->ncpaint) {
    w->ncpaint = false;
    Call(hwnd, WM_NCPAINT, 1, 0);
    // The WM_NCPAINT handler may have destroyed the window, so the pointer is looked up again.
    w = Get(hwnd);
    if (!w) return HDC();
  }
  // The update is taken and cleared before the erase and the caller's drawing, so whatever they
  // invalidate starts a new rectangle for a later WM_PAINT.
  PixelRect upd = w->update;
  bool erase = w->erase;
  w->update = {};
  w->erase = false;
  PixelRect c = ClientScreenRect(*w);
  std::vector<PixelRect> vis =
      Clip(VisibleParts(*w, c), upd.Offset(c.left, c.top));
  HDC dc = MakeDC(hwnd, c.left, c.top, vis);
  ps->hdc = dc;
  ps->rcPaint = ToRECT(upd);
  ps->fErase = TRUE;
  if (erase && dc) {
    w->painting = true;
    LRESULT done = Call(hwnd, WM_ERASEBKGND, dc.value, 0);
    if (Window* after = Get(hwnd)) after->painting = false;
    // A nonzero answer means the background is done; fErase stays TRUE only when an erase was due
    // and the procedure declined it.
    ps->fErase = done ? FALSE : TRUE;
  } else {
    ps->fErase = FALSE;
  }
  return dc;
}

void EndPaint(HWND, const PAINTSTRUCT FAR* ps) {
  // Only the DC is left to release, since BeginPaint already emptied the update.
  if (ps) FreeDC(ps->hdc);
}

namespace plat::user {
// The visible part of a window's client area (without its children when
// it clips them).
std::vector<PixelRect> ClientVisible(const Window& w) {
  PixelRect c = ClientScreenRect(w);
  std::vector<PixelRect> vis = VisibleParts(w, c);
  if (!(w.style & WS_CLIPCHILDREN)) return vis;
  for (HWND k : w.children) {
    Window* kw = Get(k);
    if (!kw || !(kw->style & WS_VISIBLE)) continue;
    // The child's whole window rectangle is taken out, frame included, not just its client area.
    Subtract(vis, ScreenRect(*kw));
  }
  return vis;
}
}  // namespace plat::user

HDC GetDC(HWND hwnd) {
  if (!hwnd) {
    std::vector<PixelRect> all{
        {0, 0, plat::TheScreen().Width(), plat::TheScreen().Height()}};
    return MakeDC(HWND(), 0, 0, all);
  }
  Window* w = Get(hwnd);
  if (!w) return HDC();
  PixelRect c = ClientScreenRect(*w);
  HDC dc = MakeDC(hwnd, c.left, c.top, ClientVisible(*w));
  // MakeDC enters the DC as not following; from here on LayoutChanged keeps its clip in step with
  // the window.
  if (dc) State().dcs[dc.value].follows = true;
  return dc;
}

int ReleaseDC(HWND, HDC dc) { return FreeDC(dc) ? 1 : 0; }
