// Where windows are: rectangles in screen coordinates, the visible parts
// and the window under a point, showing, moving and sizing, and what the
// backend is told of the top-level windows.
#include <algorithm>

#include "backend/backend.h"
#include "core/runtime.h"
#include "user/user_state.h"
#include "user/window_internal.h"

namespace plat::user {

void TraceRect(trace::Line& line, const PixelRect& r) {
  line.Raw("rect", std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                       std::to_string(r.right) + "," +
                       std::to_string(r.bottom));
}

// Tells the backend where the module's top-level windows are: the union of
// the visible ones and the caption of the topmost window without an owner.
// Tells a backend with host windows of its own every visible top-level
// window, when any of them changed.
void NotifyTopWindows() {
  std::vector<TopWindow> all;
  for (HWND h : TopLevel()) {
    Window* w = Get(h);
    if (!w || !(w->style & WS_VISIBLE) || w->destroying) continue;
    PixelRect r = ScreenRect(*w);
    TopWindow t;
    t.id = h.value;
    t.owner = w->owner.value;
    t.left = r.left;
    t.top = r.top;
    t.right = r.right;
    t.bottom = r.bottom;
    t.active = S().active == h;
    t.caption = w->text;
    t.popup_menu = w->cls && w->cls->name == "#32768";
    all.push_back(std::move(t));
  }
  if (all == State().told_windows) return;
  State().told_windows = all;
  TheBackend().TopWindowsChanged(all);
}

void NotifyTopLevel() {
  NotifyTopWindows();
  PixelRect& last_rect = State().told_rect;
  std::string& last_caption = State().told_caption;
  PixelRect all;
  std::string caption;
  bool named = false;
  for (HWND h : TopLevel()) {
    Window* w = Get(h);
    if (!w || !(w->style & WS_VISIBLE) || w->destroying) continue;
    all = Union(all, ScreenRect(*w));
    if (!named && !w->owner) {
      caption = w->text;
      named = true;
    }
  }
  if (all.Empty()) return;
  if (all.left == last_rect.left && all.top == last_rect.top &&
      all.right == last_rect.right && all.bottom == last_rect.bottom &&
      caption == last_caption)
    return;
  last_rect = all;
  last_caption = caption;
  TheBackend().TopLevelChanged(all.left, all.top, all.right, all.bottom,
                               caption);
}

PixelRect ScreenRect(const Window& w) {
  PixelRect r = w.rect;
  if (w.style & WS_CHILD) {
    if (Window* p = Get(w.parent)) {
      PixelRect pc = ClientScreenRect(*p);
      r = r.Offset(pc.left, pc.top);
    }
  }
  return r;
}

PixelRect ClientScreenRect(const Window& w) {
  PixelRect r = ScreenRect(w);
  PixelRect in = FrameInsets(w.style, w.exstyle);
  PixelRect c{r.left + in.left, r.top + in.top, r.right - in.right,
              r.bottom - in.bottom};
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

bool ReallyVisible(const Window& w) {
  const Window* p = &w;
  for (int guard = 0; p && guard < 256; ++guard) {
    if (!(p->style & WS_VISIBLE)) return false;
    if (!(p->style & WS_CHILD)) return true;
    p = Get(p->parent);
  }
  return false;
}

std::vector<PixelRect> VisibleParts(const Window& w,
                                    const PixelRect& screen_rect) {
  std::vector<PixelRect> parts;
  if (!ReallyVisible(w)) return parts;
  PixelRect r = screen_rect;
  // Clip to the ancestors' client areas.
  const Window* c = &w;
  for (int guard = 0; (c->style & WS_CHILD) && guard < 256; ++guard) {
    const Window* p = Get(c->parent);
    if (!p) break;
    r = Intersect(r, ClientScreenRect(*p));
    c = p;
  }
  r = Intersect(r, {0, 0, TheScreen().Width(), TheScreen().Height()});
  if (r.Empty()) return parts;
  parts.push_back(r);
  // Remove what lies above: the top-level windows above its top-level
  // window, and siblings above each child of the chain that clips them
  // (WS_CLIPSIBLINGS; other children draw over their siblings).
  c = &w;
  for (int guard = 0; guard < 256; ++guard) {
    const std::vector<HWND>* sibs = &TopLevel();
    const Window* p = nullptr;
    if (c->style & WS_CHILD) {
      p = Get(c->parent);
      if (!p) break;
      sibs = &p->children;
    }
    const bool clips = !p || (c->style & WS_CLIPSIBLINGS);
    for (HWND s : *sibs) {
      if (!clips || s == c->hwnd) break;
      const Window* sw = Get(s);
      if (sw && (sw->style & WS_VISIBLE)) Subtract(parts, ScreenRect(*sw));
    }
    if (!p) break;
    c = p;
  }
  return parts;
}

HWND WindowAt(int x, int y) {
  for (HWND h : TopLevel()) {
    Window* w = Get(h);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    if (!ScreenRect(*w).Contains(x, y)) continue;
    // Descend into the children under the point; a disabled window keeps
    // the point, nothing inside it is hit.
    for (int guard = 0; guard < 256 && !(w->style & WS_DISABLED); ++guard) {
      PixelRect cr = ClientScreenRect(*w);
      if (!cr.Contains(x, y)) break;
      Window* hit = nullptr;
      for (HWND c : w->children) {
        Window* cw = Get(c);
        if (cw && (cw->style & WS_VISIBLE) && ScreenRect(*cw).Contains(x, y)) {
          hit = cw;
          break;
        }
      }
      if (!hit || (hit->style & WS_DISABLED)) break;
      w = hit;
    }
    return w->hwnd;
  }
  return HWND();
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;

BOOL ShowWindow(HWND hwnd, int cmd) {
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  bool was = (w->style & WS_VISIBLE) != 0;
  if (cmd == SW_HIDE) {
    if (!was) return FALSE;
    Call(hwnd, WM_SHOWWINDOW, FALSE, 0);
    w = Get(hwnd);
    if (!w) return TRUE;
    PixelRect old = ScreenRect(*w);
    bool seen = ReallyVisible(*w);
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (seen) Expose(old);
    LayoutChanged();
    WindowGone(hwnd);
    if (IsTopLevel(*w)) NotifyTopLevel();
    return TRUE;
  }
  if (!was) {
    Call(hwnd, WM_SHOWWINDOW, TRUE, 0);
    w = Get(hwnd);
    if (!w) return FALSE;
    w->style |= WS_VISIBLE;
    if (IsTopLevel(*w)) {
      RaiseTopLevel(hwnd);
      NotifyTopLevel();
    }
    InvalidateAll(*w, true);
    LayoutChanged();
  }
  bool activate = cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE &&
                  cmd != SW_SHOWMINNOACTIVE && cmd != SW_MINIMIZE;
  if (activate && IsTopLevel(*w) && !(w->style & WS_DISABLED))
    ActivateWindow(hwnd, WA_ACTIVE);
  return was ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy,
                  UINT flags) {
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  bool seen = ReallyVisible(*w);
  PixelRect old_screen = ScreenRect(*w);
  PixelRect old = w->rect;
  PixelRect nr = old;
  x = std::clamp(x, -0x8000, 0x7FFF);
  y = std::clamp(y, -0x8000, 0x7FFF);
  if (!(flags & SWP_NOMOVE)) nr = nr.Offset(x - old.left, y - old.top);
  if (!(flags & SWP_NOSIZE)) {
    nr.right = nr.left + std::clamp(cx, 0, 0x7FFF);
    nr.bottom = nr.top + std::clamp(cy, 0, 0x7FFF);
  }
  bool moved = nr.left != old.left || nr.top != old.top;
  bool sized = (nr.right - nr.left) != (old.right - old.left) ||
               (nr.bottom - nr.top) != (old.bottom - old.top);
  w->rect = nr;
  bool zorder = false;
  if (!(flags & SWP_NOZORDER)) {
    zorder = true;
    Restack(*w, after);
  }
  if (flags & SWP_HIDEWINDOW) {
    ShowWindow(hwnd, SW_HIDE);
  }
  w = Get(hwnd);
  if (!w) return TRUE;
  bool redraw = !(flags & SWP_NOREDRAW);
  if (seen && redraw && (moved || sized || zorder)) {
    Expose(old_screen);
    InvalidateAll(*w, true);
  } else if (seen && (moved || sized)) {
    InvalidateAll(*w, true);
  }
  if (moved || sized) {
    PixelRect cr = ClientScreenRect(*w);
    if (sized)
      Call(hwnd, WM_SIZE, 0,
           MAKELONG(static_cast<WORD>(cr.right - cr.left),
                    static_cast<WORD>(cr.bottom - cr.top)));
    if (moved && Get(hwnd)) {
      Window* p = (w->style & WS_CHILD) ? Get(w->parent) : nullptr;
      PixelRect pc = p ? ClientScreenRect(*p) : PixelRect{};
      Call(hwnd, WM_MOVE, 0,
           MAKELONG(static_cast<WORD>(cr.left - pc.left),
                    static_cast<WORD>(cr.top - pc.top)));
    }
  }
  w = Get(hwnd);
  if (!w) return TRUE;
  if (moved || sized || zorder) LayoutChanged();
  if (IsTopLevel(*w) && (moved || sized || zorder)) NotifyTopLevel();
  if (flags & SWP_SHOWWINDOW) {
    ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  } else if (!(flags & SWP_NOACTIVATE) && !(flags & SWP_HIDEWINDOW) &&
             IsTopLevel(*w) && (w->style & WS_VISIBLE) && zorder &&
             after != HWND_BOTTOM) {
    ActivateWindow(hwnd, WA_ACTIVE);
  }
  return TRUE;
}

void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  SetWindowPos(hwnd, HWND(), x, y, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

/* ---- geometry ---- */

void GetWindowRect(HWND hwnd, RECT FAR* rect) {
  if (!rect) return;
  Window* w = Get(hwnd);
  if (!w) {
    if (!hwnd)
      *rect = ToRECT({0, 0, TheScreen().Width(), TheScreen().Height()});
    return;
  }
  *rect = ToRECT(ScreenRect(*w));
}

void GetClientRect(HWND hwnd, RECT FAR* rect) {
  if (!rect) return;
  Window* w = Get(hwnd);
  if (!w) {
    if (!hwnd)
      *rect = ToRECT({0, 0, TheScreen().Width(), TheScreen().Height()});
    return;
  }
  PixelRect c = ClientScreenRect(*w);
  *rect = ToRECT({0, 0, c.right - c.left, c.bottom - c.top});
}

void ClientToScreen(HWND hwnd, POINT FAR* pt) {
  Window* w = Get(hwnd);
  if (!w || !pt) return;
  PixelRect c = ClientScreenRect(*w);
  pt->x = static_cast<int16_t>(pt->x + c.left);
  pt->y = static_cast<int16_t>(pt->y + c.top);
}

void ScreenToClient(HWND hwnd, POINT FAR* pt) {
  Window* w = Get(hwnd);
  if (!w || !pt) return;
  PixelRect c = ClientScreenRect(*w);
  pt->x = static_cast<int16_t>(pt->x - c.left);
  pt->y = static_cast<int16_t>(pt->y - c.top);
}

HWND WindowFromPoint(POINT pt) { return WindowAt(pt.x, pt.y); }
