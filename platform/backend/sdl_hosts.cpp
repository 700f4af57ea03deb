// The SDL backend's settings mode: a host window for each top-level window
// of the platform. The platform draws captions and frames itself, so the
// host windows are borderless; the platform's move loop moves them. Owned
// windows are transient for their owners' host windows, so a window
// manager keeps them above; without one, the raise order does.
#include "backend/sdl_hosts.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>

#include "core/cp1252.h"

namespace plat::sdl {
namespace {

// Focus moves between our own host windows come within this time of the
// platform asking for them.
constexpr uint64_t kOwnFocusMs = 500;
// Keys the host replays to a window that gained the focus come at once.
constexpr uint32_t kReplayedKeysMs = 10;
// A host window is where its window manager put it once no move of the
// platform's has been made for this long.
constexpr uint64_t kSettleMs = 300;

// Where the pointer is on the desktop now, asked of the X server: SDL's
// own answer may be that of an earlier event, and the event's window may
// have moved since it was made. False when the display is not X.
bool PointerOnDesktop(SDL_Window* window, int& x, int& y) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  using QueryPointer = int (*)(Display*, ::Window, ::Window*, ::Window*, int*,
                               int*, int*, int*, unsigned int*);
  static QueryPointer query = [] {
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    return lib ? reinterpret_cast<QueryPointer>(dlsym(lib, "XQueryPointer"))
               : nullptr;
  }();
  if (!query) return false;
  ::Window root = 0, child = 0;
  int wx = 0, wy = 0;
  unsigned int mask = 0;
  return query(info.info.x11.display, info.info.x11.window, &root, &child, &x,
               &y, &wx, &wy, &mask) != 0;
}

PixelRect RectOf(const TopWindow& t) {
  return {t.left, t.top, t.right, t.bottom};
}

}  // namespace

Hosts::Host::~Host() {
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
}

Hosts::~Hosts() {
  // Owned windows before their owners.
  hosts_.clear();
}

bool Hosts::Open() {
  int n = SDL_GetNumVideoDisplays();
  SDL_Rect all{0, 0, 0, 0};
  for (int i = 0; i < n; ++i) {
    SDL_Rect b;
    if (SDL_GetDisplayBounds(i, &b) != 0 || b.w <= 0 || b.h <= 0) continue;
    if (all.w == 0) {
      all = b;
    } else {
      SDL_UnionRect(&all, &b, &all);
    }
  }
  if (all.w <= 0 || all.h <= 0) {
    std::fprintf(stderr, "quib: the desktop's size is unknown: %s\n",
                 SDL_GetError());
    return false;
  }
  // The software renderer draws straight into the X window: no GL driver
  // is loaded for a few small dialogs.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A window the platform shows is not given the keyboard by showing it:
  // the keys follow the platform's active window (a menu takes none).
  SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
  origin_x_ = all.x;
  origin_y_ = all.y;
  TheScreen().Resize(std::min(all.w, 16384), std::min(all.h, 16384));
  return true;
}

Hosts::Host* Hosts::FindWindow(uint32_t window_id) const {
  for (const auto& h : hosts_)
    if (h && h->window && SDL_GetWindowID(h->window) == window_id)
      return h.get();
  return nullptr;
}

bool Hosts::Make(Host& h, SDL_Window* owner) {
  const TopWindow& t = h.top;
  Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
  if (t.popup_menu) {
    flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
  } else if (t.owner) {
    flags |= SDL_WINDOW_SKIP_TASKBAR;
  }
  h.window = SDL_CreateWindow(cp1252::ToUtf8(t.caption).c_str(),
                              t.left + origin_x_, t.top + origin_y_,
                              t.right - t.left, t.bottom - t.top, flags);
  if (!h.window) {
    std::fprintf(stderr, "quib: no host window: %s\n", SDL_GetError());
    return false;
  }
  // Small windows of flat colour: the software renderer is quick enough.
  h.renderer = SDL_CreateRenderer(h.window, -1, SDL_RENDERER_SOFTWARE);
  if (!h.renderer) h.renderer = SDL_CreateRenderer(h.window, -1, 0);
  if (!h.renderer) {
    std::fprintf(stderr, "quib: no renderer: %s\n", SDL_GetError());
    return false;
  }
  if (owner && !t.popup_menu) SDL_SetWindowModalFor(h.window, owner);
  h.placed_at = SDL_GetTicks64();
  return true;
}

void Hosts::Place(Host& h, const TopWindow& t) {
  const TopWindow& was = h.top;
  if (t.left != was.left || t.top != was.top) {
    SDL_SetWindowPosition(h.window, t.left + origin_x_, t.top + origin_y_);
    h.placed_at = SDL_GetTicks64();
  }
  if (t.right - t.left != was.right - was.left ||
      t.bottom - t.top != was.bottom - was.top) {
    SDL_SetWindowSize(h.window, t.right - t.left, t.bottom - t.top);
    h.placed_at = SDL_GetTicks64();
    if (h.texture) SDL_DestroyTexture(h.texture);
    h.texture = nullptr;
    h.full = true;
  }
  if (t.caption != was.caption)
    SDL_SetWindowTitle(h.window, cp1252::ToUtf8(t.caption).c_str());
  if (t.active != was.active) refocus_ = true;
  h.top = t;
}

void Hosts::Follow(const std::vector<TopWindow>& windows) {
  std::vector<uint16_t> before;
  for (const auto& h : hosts_) before.push_back(h->top.id);
  // Bottom first, so that an owner's host exists before its owned ones.
  std::vector<std::unique_ptr<Host>> next;
  for (auto t = windows.rbegin(); t != windows.rend(); ++t) {
    if (t->right <= t->left || t->bottom <= t->top) continue;
    std::unique_ptr<Host> h;
    for (auto& old : hosts_)
      if (old && old->top.id == t->id) h = std::move(old);
    if (h) {
      Place(*h, *t);
    } else {
      h = std::make_unique<Host>();
      h->top = *t;
      // An owner lies lower: its host is in `next` already.
      SDL_Window* owner = nullptr;
      for (const auto& n : next)
        if (t->owner && n->top.id == t->owner) owner = n->window;
      if (!Make(*h, owner)) continue;
    }
    next.push_back(std::move(h));
  }
  std::reverse(next.begin(), next.end());
  // What is left of the old list has no window any more: owned ones first.
  for (auto& old : hosts_) old.reset();
  hosts_ = std::move(next);
  std::vector<uint16_t> after;
  for (const auto& h : hosts_) after.push_back(h->top.id);
  if (after != before) restack_ = true;
}

void Hosts::Draw(Host& h, Screen& screen, const std::vector<PixelRect>& dirty) {
  PixelRect r = RectOf(h.top);
  int w = r.right - r.left, ht = r.bottom - r.top;
  if (!h.texture) {
    h.texture = SDL_CreateTexture(h.renderer, SDL_PIXELFORMAT_RGB888,
                                  SDL_TEXTUREACCESS_STREAMING, w, ht);
    if (!h.texture) return;
    h.full = true;
  }
  std::vector<PixelRect> parts;
  if (h.full) {
    parts.push_back(r);
  } else {
    for (const PixelRect& d : dirty) {
      PixelRect i{std::max(d.left, r.left), std::max(d.top, r.top),
                  std::min(d.right, r.right), std::min(d.bottom, r.bottom)};
      if (!i.Empty()) parts.push_back(i);
    }
  }
  bool uploaded = false;
  for (PixelRect p : parts) {
    // Only what lies on the screen has pixels.
    p.left = std::max(p.left, 0);
    p.top = std::max(p.top, 0);
    p.right = std::min(p.right, screen.Width());
    p.bottom = std::min(p.bottom, screen.Height());
    if (p.Empty()) continue;
    SDL_Rect sr{p.left - r.left, p.top - r.top, p.right - p.left,
                p.bottom - p.top};
    SDL_UpdateTexture(h.texture, &sr, screen.Row(p.top) + p.left,
                      screen.Width() * 4);
    uploaded = true;
  }
  h.full = false;
  if (!uploaded && !h.redraw && h.shown) return;
  h.redraw = false;
  SDL_RenderCopy(h.renderer, h.texture, nullptr, nullptr);
  SDL_RenderPresent(h.renderer);
  if (!h.shown) {
    // Shown once it has its picture: no empty window first.
    SDL_ShowWindow(h.window);
    h.shown = true;
    restack_ = true;
  }
}

void Hosts::Present(Screen& screen) {
  std::vector<PixelRect> dirty = screen.TakeDirty();
  // Bottom first: a window shown later lies above.
  for (auto it = hosts_.rbegin(); it != hosts_.rend(); ++it)
    Draw(**it, screen, dirty);
  last_present_ = SDL_GetTicks64();
  redraw_ = false;
  if (restack_) {
    restack_ = false;
    refocus_ = true;
    // Bottom first, each raised above the last. A menu is mapped above
    // the others already, and raising it would take the keyboard's focus.
    for (auto it = hosts_.rbegin(); it != hosts_.rend(); ++it)
      if ((*it)->shown && !(*it)->top.popup_menu)
        SDL_RaiseWindow((*it)->window);
  }
  if (!refocus_) return;
  refocus_ = false;
  for (const auto& h : hosts_) {
    if (!h->top.active || !h->shown) continue;
    // The keys go where the platform's active window is. A focus moved
    // to where it is already would make the host report the keys held.
    if (SDL_GetKeyboardFocus() != h->window) {
      SDL_SetWindowInputFocus(h->window);
      focus_moved_at_ = SDL_GetTicks64();
      if (focus_asked_.size() >= 8) focus_asked_.erase(focus_asked_.begin());
      focus_asked_.push_back({SDL_GetWindowID(h->window), focus_moved_at_});
    }
  }
}

void Hosts::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MOVED:
          if (Host* h = FindWindow(e.window.windowID)) h->moved = true;
          return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (Host* h = FindWindow(e.window.windowID)) h->moved = true;
          [[fallthrough]];
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          if (Host* h = FindWindow(e.window.windowID)) {
            h->redraw = true;
            redraw_ = true;
          }
          return;
      }
      return;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      for (auto& h : hosts_) {
        h->full = true;
        h->redraw = true;
      }
      redraw_ = true;
      return;
  }
}

PixelRect Hosts::ViewOf(const SDL_Event& e) const {
  int ex = 0, ey = 0;
  if (e.type == SDL_MOUSEMOTION) {
    ex = e.motion.x;
    ey = e.motion.y;
  } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
    ex = e.button.x;
    ey = e.button.y;
  } else {
    return {};
  }
  int gx = 0, gy = 0;
  Host* h = FindWindow(e.type == SDL_MOUSEMOTION ? e.motion.windowID
                                                 : e.button.windowID);
  if (!h || !PointerOnDesktop(h->window, gx, gy))
    SDL_GetGlobalMouseState(&gx, &gy);
  seen_x_ = gx - origin_x_;
  seen_y_ = gy - origin_y_;
  int left = seen_x_ - ex, top = seen_y_ - ey;
  return {left, top, left + 1, top + 1};
}

bool Hosts::ButtonHeld() const {
  return SDL_GetMouseState(nullptr, nullptr) != 0 && !hosts_.empty();
}

bool Hosts::PointerMoved(int& x, int& y) {
  if (!ButtonHeld()) return false;
  int gx = 0, gy = 0;
  if (!PointerOnDesktop(hosts_.front()->window, gx, gy)) return false;
  x = gx - origin_x_;
  y = gy - origin_y_;
  if (x == seen_x_ && y == seen_y_) return false;
  seen_x_ = x;
  seen_y_ = y;
  return true;
}

bool Hosts::OwnFocusMove(const SDL_Event& e) {
  // A window that gains the keyboard gets the keys the host believes held
  // as fresh presses and releases: after a move between our own windows
  // they are no input (a menu would take such an Alt for the user's).
  if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) &&
      SDL_TICKS_PASSED(quiet_until_, e.key.timestamp))
    return true;
  if (e.type != SDL_WINDOWEVENT) return false;
  if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
    // The window manager gave the focus to a window that the platform did
    // not make active: the platform makes it active (or, if it is
    // disabled, its modal popup, where the focus then goes back to).
    Host* h = FindWindow(e.window.windowID);
    uint64_t now = SDL_GetTicks64();
    bool asked = false;
    for (const FocusAsk& a : focus_asked_)
      asked =
          asked || (a.window == e.window.windowID && now - a.at < kOwnFocusMs);
    if (h && !h->top.active && !asked) {
      InputEvent a;
      a.kind = InputKind::HostActivated;
      a.window = h->top.id;
      host_input_.push_back(a);
      refocus_ = true;
    }
    if (focus_ours_) {
      quiet_until_ = e.window.timestamp + kReplayedKeysMs;
      return true;
    }
    focus_ours_ = true;
    return false;
  }
  if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
  // A host window that went with its platform window: the platform has
  // moved its activation already.
  if (!FindWindow(e.window.windowID)) return true;
  SDL_Window* k = SDL_GetKeyboardFocus();
  if (k && FindWindow(SDL_GetWindowID(k))) return true;
  // Losing it right after the platform moved it to another of ours is that
  // move, reported before the other window's gain.
  if (SDL_GetTicks64() - focus_moved_at_ < kOwnFocusMs && !hosts_.empty())
    return true;
  focus_ours_ = false;
  return false;
}

std::vector<InputEvent> Hosts::TakeHostInput() {
  uint64_t now = SDL_GetTicks64();
  for (auto& h : hosts_) {
    if (!h->moved || now - h->placed_at < kSettleMs) continue;
    h->moved = false;
    int x = 0, y = 0, w = 0, ht = 0;
    SDL_GetWindowPosition(h->window, &x, &y);
    SDL_GetWindowSize(h->window, &w, &ht);
    x -= origin_x_;
    y -= origin_y_;
    TopWindow& t = h->top;
    if (x == t.left && y == t.top && w == t.right - t.left &&
        ht == t.bottom - t.top)
      continue;
    if (w <= 0 || ht <= 0) continue;
    // The platform hears of it as the host sees it now; its answer comes
    // back through Follow, which then has nothing to move.
    if (w != t.right - t.left || ht != t.bottom - t.top) {
      if (h->texture) SDL_DestroyTexture(h->texture);
      h->texture = nullptr;
      h->full = true;
    }
    t.left = x;
    t.top = y;
    t.right = x + w;
    t.bottom = y + ht;
    InputEvent m;
    m.kind = InputKind::HostMoved;
    m.window = t.id;
    m.x = x;
    m.y = y;
    m.width = w;
    m.height = ht;
    host_input_.push_back(m);
  }
  std::vector<InputEvent> out;
  out.swap(host_input_);
  return out;
}

bool Hosts::Settling() const {
  for (const auto& h : hosts_)
    if (h->moved) return true;
  return false;
}

void Hosts::WarpPointer(int x, int y) {
  SDL_WarpMouseGlobal(x + origin_x_, y + origin_y_);
}

void Hosts::ShowPointer(bool visible) {
  if (visible == pointer_visible_) return;
  pointer_visible_ = visible;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace plat::sdl
