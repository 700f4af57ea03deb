// The SDL backend's video. Saver mode: one borderless fullscreen window on
// the desktop's resolution, above the others, holding keyboard and pointer,
// the host pointer hidden while the platform shows none. Configuration
// mode: a normal window that shows the module's top-level window (the
// dialog), titled with its caption. QUIB_SCREEN=WxH gives the saver a
// window of that size instead of the whole display.
//
// The screen goes to the host through one streaming texture; only what
// changed since the last present is uploaded. QUIB_SDL_STATS=1 prints the
// upload figures to stderr when the run ends.
#include "backend/sdl_video.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/cp1252.h"

namespace plat::sdl {
namespace {

// True unless the window is on an X server without direct rendering to a
// GPU (Xvfb, a remote display): there OpenGL runs on a software rasteriser,
// which costs several times what SDL's own software renderer does.
bool GpuRendering(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return true;
  void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!lib) return true;
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  auto query = reinterpret_cast<QueryExtension>(dlsym(lib, "XQueryExtension"));
  bool gpu = true;
  if (query) {
    int op = 0, event = 0, error = 0;
    Display* d = info.info.x11.display;
    gpu = query(d, "DRI3", &op, &event, &error) ||
          query(d, "DRI2", &op, &event, &error) ||
          query(d, "NV-GLX", &op, &event, &error);
  }
  dlclose(lib);
  return gpu;
}

}  // namespace

Video::~Video() {
  if (stats_) PrintStats();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

bool Video::Open(bool saver, bool windowed, bool stats) {
  saver_ = saver;
  stats_ = stats;
  bool fullscreen = saver && !windowed;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
    return false;
  Screen& screen = TheScreen();
  if (fullscreen) {
    screen.Resize(std::min(mode.w, 16384), std::min(mode.h, 16384));
  }
  view_ = {0, 0, screen.Width(), screen.Height()};

  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS |
             SDL_WINDOW_ALWAYS_ON_TOP;
  } else if (!saver) {
    // Shown at the first present, when the dialog is there to be seen.
    flags |= SDL_WINDOW_HIDDEN;
  }
  int x = fullscreen ? 0 : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  // The saver's window is named after the program; a configuration window
  // takes the dialog's caption once the dialog is there.
  title_ = saver ? "Quib" : "";
  window_ =
      SDL_CreateWindow(title_.c_str(), x, x, view_.right, view_.bottom, flags);
  if (!window_) return Fail("window");
  const char* asked = std::getenv("SDL_RENDER_DRIVER");
  if (!(asked && *asked) && !GpuRendering(window_)) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) return Fail("renderer");
  if (!MakeTexture(screen)) return Fail("texture");
  SDL_RenderSetLogicalSize(renderer_, view_.right - view_.left,
                           view_.bottom - view_.top);
  if (saver) {
    SDL_ShowCursor(SDL_DISABLE);
    pointer_visible_ = false;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    shown_ = true;
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
    if (fullscreen) {
      SDL_SetWindowKeyboardGrab(window_, SDL_TRUE);
      SDL_SetWindowMouseGrab(window_, SDL_TRUE);
    }
  }
  return true;
}

void Video::Present(Screen& screen) {
  if (screen.Width() != texture_w_ || screen.Height() != texture_h_) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (!MakeTexture(screen)) return;
  }
  std::vector<PixelRect> dirty = screen.TakeDirty();
  if (full_upload_) {
    dirty.assign(1, PixelRect{0, 0, screen.Width(), screen.Height()});
    full_upload_ = false;
  }
  uint64_t bytes = 0;
  for (PixelRect r : dirty) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, screen.Width());
    r.bottom = std::min(r.bottom, screen.Height());
    if (r.Empty()) continue;
    SDL_Rect sr{r.left, r.top, r.right - r.left, r.bottom - r.top};
    SDL_UpdateTexture(texture_, &sr, screen.Row(r.top) + r.left,
                      screen.Width() * 4);
    bytes += static_cast<uint64_t>(sr.w) * sr.h * 4;
  }
  if (bytes) {
    if (stats_ && uploads_.size() < kMaxStats) uploads_.push_back(bytes);
    total_bytes_ += bytes;
  }
  last_present_ = SDL_GetTicks64();
  if (!bytes && !redraw_ && shown_) return;
  redraw_ = false;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect src{view_.left, view_.top, view_.right - view_.left,
               view_.bottom - view_.top};
  SDL_RenderCopy(renderer_, texture_, &src, nullptr);
  SDL_RenderPresent(renderer_);
  if (!shown_) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    shown_ = true;
  }
}

void Video::Handle(const SDL_Event& e) {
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

void Video::WarpPointer(int x, int y) {
  int lx = x - view_.left, ly = y - view_.top;
  int wx = lx, wy = ly;
  SDL_RenderLogicalToWindow(renderer_, static_cast<float>(lx),
                            static_cast<float>(ly), &wx, &wy);
  SDL_WarpMouseInWindow(window_, wx, wy);
}

void Video::ShowPointer(bool visible) {
  if (visible == pointer_visible_) return;
  pointer_visible_ = visible;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void Video::TopLevelChanged(int l, int t, int r, int b,
                            const std::string& caption) {
  // The saver's window is the screen; only the configuration window
  // follows the module's top-level window.
  if (saver_) return;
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
    SDL_RenderSetLogicalSize(renderer_, r - l, b - t);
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
  texture_w_ = screen.Width();
  texture_h_ = screen.Height();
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
