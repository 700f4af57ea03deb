// The SDL backend's video. Saver mode: one borderless window above the
// others over every display (fullscreen on a single one), holding keyboard
// and pointer, the host pointer hidden while the platform shows none; the
// platform's screen is the displays' bounding box. Hosted: the window of
// another program (an XScreenSaver hack's), its size the screen's, no
// grabs, no pointer of ours. Configuration mode: a normal window that shows
// the module's top-level window (the dialog), titled with its caption.
// QUIB_SCREEN=WxH gives the saver a window of that size instead.
//
// Only what changed since the last present goes to the display: without a
// GPU behind the renderer, straight into the window's surface, rectangle
// by rectangle; with one, into a streaming texture. QUIB_SDL_STATS=1
// prints the upload figures to stderr when the run ends.
#include "backend/sdl_video.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend/sdl_x11.h"
#include "core/cp1252.h"

namespace plat::sdl {
namespace {

constexpr int kMaxSide = 16384;

int Side(int v) { return std::clamp(v, 1, kMaxSide); }

// The largest rectangle of the view's proportions centred in w x h.
SDL_Rect Fit(int vw, int vh, int w, int h) {
  SDL_Rect r{0, 0, w, h};
  if (static_cast<int64_t>(w) * vh > static_cast<int64_t>(h) * vw) {
    r.w = static_cast<int>(static_cast<int64_t>(h) * vw / vh);
    r.x = (w - r.w) / 2;
  } else {
    r.h = static_cast<int>(static_cast<int64_t>(w) * vh / vw);
    r.y = (h - r.h) / 2;
  }
  return r;
}

// Whether a tile of the screen differs from what the window shows.
template <typename Shown>
bool Differ(Screen& screen, int left, int top, int width, int bottom,
            const Shown& shown) {
  for (int y = top; y < bottom; ++y)
    if (std::memcmp(screen.Row(y) + left, shown(left, y),
                    static_cast<size_t>(width) * 4) != 0)
      return true;
  return false;
}

}  // namespace

Video::~Video() {
  if (setup_.stats) PrintStats();
  TheScreen().SetNotesChanges(false);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  // SDL's handle of a host's window that is gone stays: its last requests
  // to that window would fail, and SDL takes an X error for a fatal one.
  if (window_ && !gone_) SDL_DestroyWindow(window_);
}

bool Video::Open(const VideoSetup& setup) {
  setup_ = setup;
  Screen& screen = TheScreen();
  if (!(setup.hosted ? OpenHosted(screen) : OpenOwn(screen))) return false;
  texture_w_ = screen.Width();
  texture_h_ = screen.Height();
  // The window's own image is compared with what is dirty (DrawSurface).
  screen.SetNotesChanges(surface_);
  if (!setup.saver) return true;
  // The saver's screen is black from the start.
  if (surface_) {
    if (SDL_Surface* s = SDL_GetWindowSurface(window_)) {
      SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
      SDL_UpdateWindowSurface(window_);
    }
  } else {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
  }
  shown_ = true;
  if (setup.hosted) return true;
  SDL_ShowCursor(SDL_DISABLE);
  pointer_visible_ = false;
  SDL_RaiseWindow(window_);
  SDL_SetWindowInputFocus(window_);
  if (!setup.windowed) {
    SDL_SetWindowKeyboardGrab(window_, SDL_TRUE);
    SDL_SetWindowMouseGrab(window_, SDL_TRUE);
  }
  return true;
}

bool Video::OpenHosted(Screen& screen) {
  uint32_t id = setup_.host_window;
  int w = 0, h = 0;
  std::string error;
  if (!x11::FindWindow(id, w, h, error)) {
    std::fprintf(stderr, "quib: %s\n", error.c_str());
    return false;
  }
  screen.Resize(Side(w), Side(h));
  view_ = {0, 0, screen.Width(), screen.Height()};
  window_ = SDL_CreateWindowFrom(reinterpret_cast<void*>(uintptr_t{id}));
  if (!window_) return Fail("window");
  x11::Watch(window_, id);
  // The host's window may have any visual; SDL's own image of the window
  // fits every one, where a renderer would want a window of its making.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  surface_ = true;
  return true;
}

bool Video::OpenOwn(Screen& screen) {
  bool fullscreen = setup_.saver && !setup_.windowed;
  SDL_DisplayMode mode;
  SDL_Rect box;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0 ||
      SDL_GetDisplayBounds(0, &box) != 0)
    return false;
  // Every display: their bounding box, the primary's top-left not always
  // its corner. On X the root window spans them all, also where SDL sees
  // only one monitor (Xinerama without RandR's monitors).
  SDL_Rect primary = box;
  int displays = SDL_GetNumVideoDisplays();
  for (int i = 1; i < displays; ++i) {
    SDL_Rect b;
    if (SDL_GetDisplayBounds(i, &b) == 0) SDL_UnionRect(&box, &b, &box);
  }
  SDL_Rect root{0, 0, 0, 0};
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0 &&
      x11::DesktopSize(root.w, root.h))
    SDL_UnionRect(&box, &root, &box);
  bool span = fullscreen && !SDL_RectEquals(&box, &primary);
  if (span) {
    screen.Resize(Side(box.w), Side(box.h));
    screen.SetPrimary({primary.x - box.x, primary.y - box.y,
                       primary.x - box.x + primary.w,
                       primary.y - box.y + primary.h});
  } else if (fullscreen) {
    screen.Resize(Side(mode.w), Side(mode.h));
  }
  view_ = {0, 0, screen.Width(), screen.Height()};

  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (span) {
    // Window managers keep a fullscreen window to one display; a window
    // they leave alone (as screen lockers' are) covers them all.
    flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
    SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
    x = box.x;
    y = box.y;
  } else if (fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS |
             SDL_WINDOW_ALWAYS_ON_TOP;
    x = y = 0;
  } else if (!setup_.saver) {
    // Shown at the first present, when the dialog is there to be seen.
    flags |= SDL_WINDOW_HIDDEN;
  }
  // The saver's window is named after the program; a configuration window
  // takes the dialog's caption once the dialog is there.
  title_ = setup_.saver ? "Quib" : "";
  window_ =
      SDL_CreateWindow(title_.c_str(), x, y, view_.right, view_.bottom, flags);
  if (span) SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "0");
  if (!window_) return Fail("window");
  const char* asked = std::getenv("SDL_RENDER_DRIVER");
  if (!(asked && *asked) && !x11::GpuRendering(window_)) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    surface_ = true;
    return true;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) return Fail("renderer");
  if (!MakeTexture(screen)) return Fail("texture");
  SDL_RenderSetLogicalSize(renderer_, view_.right - view_.left,
                           view_.bottom - view_.top);
  return true;
}

void Video::Present(Screen& screen) {
  last_present_ = SDL_GetTicks64();
  std::vector<PixelRect> dirty, changed;
  screen.TakeDirty(dirty, changed);
  if (setup_.hosted && x11::Gone()) gone_ = true;
  if (gone_) return;
  if (screen.Width() != texture_w_ || screen.Height() != texture_h_) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (!surface_ && !MakeTexture(screen)) return;
    texture_w_ = screen.Width();
    texture_h_ = screen.Height();
    full_upload_ = true;
  }
  if (full_upload_) {
    dirty.assign(1, PixelRect{0, 0, screen.Width(), screen.Height()});
    changed.clear();
    full_upload_ = false;
  }
  // A texture takes every rectangle as it comes.
  if (!surface_) {
    dirty.insert(dirty.end(), changed.begin(), changed.end());
    changed.clear();
  }
  for (PixelRect& r : dirty) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, screen.Width());
    r.bottom = std::min(r.bottom, screen.Height());
  }
  uint64_t bytes = surface_ ? DrawSurface(screen, dirty, changed)
                            : UploadTexture(screen, dirty);
  if (bytes) {
    if (setup_.stats && uploads_.size() < kMaxStats) uploads_.push_back(bytes);
    total_bytes_ += bytes;
  }
  if (!bytes && !redraw_ && shown_) return;
  if (!surface_) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect src{view_.left, view_.top, view_.right - view_.left,
                 view_.bottom - view_.top};
    SDL_RenderCopy(renderer_, texture_, &src, nullptr);
    SDL_RenderPresent(renderer_);
  }
  redraw_ = false;
  if (!shown_) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    shown_ = true;
  }
}

uint64_t Video::UploadTexture(Screen& screen,
                              const std::vector<PixelRect>& dirty) {
  uint64_t bytes = 0;
  for (const PixelRect& r : dirty) {
    if (r.Empty()) continue;
    SDL_Rect sr{r.left, r.top, r.right - r.left, r.bottom - r.top};
    SDL_UpdateTexture(texture_, &sr, screen.Row(r.top) + r.left,
                      screen.Width() * 4);
    bytes += static_cast<uint64_t>(sr.w) * sr.h * 4;
  }
  return bytes;
}

uint64_t Video::DrawSurface(Screen& screen, const std::vector<PixelRect>& dirty,
                            const std::vector<PixelRect>& changed) {
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return 0;
  const int vw = view_.right - view_.left, vh = view_.bottom - view_.top;
  if (s->w != vw || s->h != vh) {
    // A window of another size than the view (a host's window that was
    // resized): the view scaled into it whole, its proportions kept, black
    // around it.
    bool any = redraw_ || !changed.empty();
    for (const PixelRect& r : dirty) any = any || !r.Empty();
    if (!any || vw <= 0 || vh <= 0) return 0;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(
        screen.Row(view_.top) + view_.left, vw, vh, 32, screen.Width() * 4,
        SDL_PIXELFORMAT_RGB888);
    if (!src) return 0;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_Rect dst = Fit(vw, vh, s->w, s->h);
    SDL_BlitScaled(src, nullptr, s, &dst);
    SDL_FreeSurface(src);
    SDL_UpdateWindowSurface(window_);
    return static_cast<uint64_t>(s->w) * s->h * 4;
  }
  auto* base = static_cast<uint8_t*>(s->pixels);
  const int bpp = s->format->BytesPerPixel;
  // The usual X visual keeps the screen's own 0x00RRGGBB words: the window's
  // image then tells what it shows, and only tiles that differ from it go
  // out (a moving lens changes its rim, not the whole square).
  const bool same_layout = bpp == 4 && s->format->Rmask == 0xFF0000 &&
                           s->format->Gmask == 0xFF00 &&
                           s->format->Bmask == 0xFF;
  auto shown = [&](int x, int y) {  // screen coordinates
    return reinterpret_cast<uint32_t*>(
        base + static_cast<size_t>(y - view_.top) * s->pitch +
        static_cast<size_t>(x - view_.left) * 4);
  };
  auto in_view = [&](PixelRect r) {
    r.left = std::max(r.left, view_.left);
    r.top = std::max(r.top, view_.top);
    r.right = std::min(r.right, view_.right);
    r.bottom = std::min(r.bottom, view_.bottom);
    return r;
  };
  // What is known to have changed goes out as it is where the rest is
  // compared with what the window shows.
  std::vector<PixelRect> parts;
  std::vector<PixelRect> compared =
      redraw_ ? std::vector<PixelRect>{view_} : dirty;
  if (!redraw_ && same_layout) {
    for (const PixelRect& c : changed)
      if (PixelRect r = in_view(c); !r.Empty()) parts.push_back(r);
  } else if (!redraw_) {
    compared.insert(compared.end(), changed.begin(), changed.end());
  }
  for (PixelRect r : compared) {
    r = in_view(r);
    if (r.Empty()) continue;
    if (!same_layout || redraw_) {
      parts.push_back(r);
      continue;
    }
    constexpr int kTileW = 32, kTileH = 8;
    for (int top = r.top; top < r.bottom; top += kTileH) {
      int bottom = std::min(top + kTileH, r.bottom);
      int run = -1;  // where the current run of changed tiles began
      for (int left = r.left; left < r.right; left += kTileW) {
        int width = std::min(kTileW, r.right - left);
        bool changed = Differ(screen, left, top, width, bottom, shown);
        if (changed && run < 0) run = left;
        if (!changed && run >= 0) {
          parts.push_back({run, top, left, bottom});
          run = -1;
        }
      }
      if (run >= 0) parts.push_back({run, top, r.right, bottom});
    }
  }
  std::vector<SDL_Rect> rects;
  uint64_t bytes = 0;
  for (const PixelRect& r : parts) {
    SDL_Rect d{r.left - view_.left, r.top - view_.top, r.right - r.left,
               r.bottom - r.top};
    if (same_layout) {
      for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(shown(r.left, y), screen.Row(y) + r.left,
                    static_cast<size_t>(d.w) * 4);
    } else {
      SDL_ConvertPixels(d.w, d.h, SDL_PIXELFORMAT_RGB888,
                        screen.Row(r.top) + r.left, screen.Width() * 4,
                        s->format->format,
                        base + static_cast<size_t>(d.y) * s->pitch +
                            static_cast<size_t>(d.x) * bpp,
                        s->pitch);
    }
    rects.push_back(d);
    bytes += static_cast<uint64_t>(d.w) * d.h * 4;
  }
  if (!rects.empty())
    SDL_UpdateWindowSurfaceRects(window_, rects.data(),
                                 static_cast<int>(rects.size()));
  return bytes;
}

void Video::Handle(const SDL_Event& e) {
  if (setup_.hosted && !gone_ && x11::Gone(e)) {
    gone_ = true;
    return;
  }
  switch (e.type) {
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          redraw_ = true;
          return;
      }
      return;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      full_upload_ = true;
      redraw_ = true;
      return;
  }
}

int Video::EventFd() const { return window_ ? x11::ConnectionFd(window_) : -1; }

bool Video::EventsWaiting() const {
  return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) ||
         (window_ && x11::EventsQueued(window_));
}

void Video::WarpPointer(int x, int y) {
  // The pointer over a host's window is the host's.
  if (setup_.hosted) return;
  int lx = x - view_.left, ly = y - view_.top;
  int wx = lx, wy = ly;
  if (renderer_)
    SDL_RenderLogicalToWindow(renderer_, static_cast<float>(lx),
                              static_cast<float>(ly), &wx, &wy);
  SDL_WarpMouseInWindow(window_, wx, wy);
}

void Video::ShowPointer(bool visible) {
  if (setup_.hosted || visible == pointer_visible_) return;
  pointer_visible_ = visible;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void Video::TopLevelChanged(int l, int t, int r, int b,
                            const std::string& caption) {
  // The saver's window is the screen; only the configuration window
  // follows the module's top-level window.
  if (setup_.saver) return;
  const Screen& screen = TheScreen();
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, screen.Width());
  b = std::min(b, screen.Height());
  if (r <= l || b <= t) return;
  if (l != view_.left || t != view_.top || r != view_.right ||
      b != view_.bottom) {
    view_ = {l, t, r, b};
    SDL_SetWindowSize(window_, r - l, b - t);
    if (renderer_) SDL_RenderSetLogicalSize(renderer_, r - l, b - t);
    if (!shown_)
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED,
                            SDL_WINDOWPOS_CENTERED);
    redraw_ = true;
  }
  if (caption != title_) {
    title_ = caption;
    SDL_SetWindowTitle(window_, cp1252::ToUtf8(caption).c_str());
  }
}

bool Video::Fail(const char* what) {
  std::fprintf(stderr, "quib: no %s on the display: %s\n", what,
               SDL_GetError());
  return false;
}

bool Video::MakeTexture(const Screen& screen) {
  texture_ = SDL_CreateTexture(
      renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
      std::max(screen.Width(), 1), std::max(screen.Height(), 1));
  if (!texture_) return false;
  full_upload_ = true;
  return true;
}

void Video::PrintStats() {
  uint64_t first = 0, median = 0, max_after = 0;
  if (!uploads_.empty()) {
    first = uploads_.front();
    std::vector<uint64_t> rest(uploads_.begin() + 1, uploads_.end());
    if (!rest.empty()) {
      max_after = *std::max_element(rest.begin(), rest.end());
      std::nth_element(rest.begin(), rest.begin() + rest.size() / 2,
                       rest.end());
      median = rest[rest.size() / 2];
    }
  }
  std::fprintf(stderr,
               "quib: sdl screen=%dx%d presents=%zu bytes=%llu first=%llu "
               "median=%llu max=%llu\n",
               texture_w_, texture_h_, uploads_.size(),
               static_cast<unsigned long long>(total_bytes_),
               static_cast<unsigned long long>(first),
               static_cast<unsigned long long>(median),
               static_cast<unsigned long long>(max_after));
}

}  // namespace plat::sdl
