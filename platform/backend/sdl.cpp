// The SDL2 backend: the platform's screen on the host display, the host's
// keyboard and mouse, sound through SDL audio, and real time.
//
// Saver mode (command line "/s", "-s" or "s"): one borderless fullscreen
// window on the desktop's resolution, above the others, holding keyboard
// and pointer, the host pointer hidden while the platform shows none.
// Configuration mode: a normal window that shows the module's top-level
// window (the dialog), titled with its caption. QUIB_SCREEN=WxH gives the
// saver a window of that size instead of the whole display.
//
// The screen goes to the host through one streaming texture; only what
// changed since the last present is uploaded. QUIB_SDL_STATS=1 prints the
// upload figures to stderr when the run ends.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "backend/sdl_keys.h"
#include "core/cp1252.h"
#include "core/runtime.h"
#include "core/screen.h"

namespace plat {
namespace {

bool SaverCommand(const std::string& cmdline) {
  std::string c;
  for (char ch : cmdline)
    c += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  return c == "/s" || c == "-s" || c == "s";
}

bool EnvOn(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::strcmp(v, "0") != 0;
}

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

class Sdl final : public Backend {
 public:
  ~Sdl() override {
    if (stats_) PrintStats();
    if (audio_) SDL_CloseAudioDevice(audio_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  // Opens the window; false (and nothing left open) when the host has no
  // display that answers.
  bool Open(const RuntimeOptions& o) {
    saver_ = o.saver_mode || SaverCommand(o.command_line);
    fullscreen_ = saver_ && !o.screen_given;
    stats_ = EnvOn("QUIB_SDL_STATS");
    if (!o.script_path.empty())
      std::fprintf(stderr,
                   "quib: QUIB_SCRIPT drives the headless backend only "
                   "(QUIB_BACKEND=headless); on the display it is not read\n");

    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
      return false;
    Screen& screen = TheScreen();
    if (fullscreen_) {
      screen.Resize(std::min(mode.w, 16384), std::min(mode.h, 16384));
    }
    view_ = {0, 0, screen.Width(), screen.Height()};

    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen_) {
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS |
               SDL_WINDOW_ALWAYS_ON_TOP;
    } else if (!saver_) {
      // Shown at the first present, when the dialog is there to be seen.
      flags |= SDL_WINDOW_HIDDEN;
    }
    int x = fullscreen_ ? 0 : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    // The saver's window is named after the program; a configuration window
    // takes the dialog's caption once the dialog is there.
    title_ = saver_ ? "Quib" : "";
    window_ = SDL_CreateWindow(title_.c_str(), x, x, view_.right, view_.bottom,
                               flags);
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
    start_ = SDL_GetTicks64();
    if (saver_) {
      SDL_ShowCursor(SDL_DISABLE);
      pointer_visible_ = false;
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
      SDL_RenderPresent(renderer_);
      shown_ = true;
      SDL_RaiseWindow(window_);
      SDL_SetWindowInputFocus(window_);
      if (fullscreen_) {
        SDL_SetWindowKeyboardGrab(window_, SDL_TRUE);
        SDL_SetWindowMouseGrab(window_, SDL_TRUE);
      }
      // The platform's pointer starts at the centre of the screen; the
      // host's is put there too, so the first move the saver sees measures
      // from where the pointer really is.
      WarpPointer(screen.Width() / 2, screen.Height() / 2);
    }
    return true;
  }

  const char* Name() const override { return "sdl"; }

  uint32_t Now() override {
    return static_cast<uint32_t>(SDL_GetTicks64() - start_);
  }

  void Present(Screen& screen) override {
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

  void Poll() override {
    // A module that keeps busy without waiting still gets its screen shown.
    if (SDL_GetTicks64() - last_present_ >= 16) Present(TheScreen());
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    FlushKey();
  }

  void Wait(uint32_t deadline) override {
    Present(TheScreen());
    delivered_ = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    FlushKey();
    while (!delivered_) {
      uint32_t now = Now();
      if (deadline != UINT32_MAX && now >= deadline) return;
      // Sleeps in the host's event wait: no CPU until an event or the
      // deadline.
      int timeout =
          deadline == UINT32_MAX
              ? 1000
              : static_cast<int>(std::min<uint32_t>(deadline - now, 1000));
      if (SDL_WaitEventTimeout(&e, timeout)) {
        Handle(e);
        while (SDL_PollEvent(&e)) Handle(e);
        FlushKey();
      }
      if (redraw_) Present(TheScreen());
    }
  }

  void PlaySound(const SoundClip& clip) override {
    // The picture as it is at the start of the sound stays on screen while
    // the sound holds the thread.
    Present(TheScreen());
    uint64_t begin = SDL_GetTicks64();
    uint64_t length = clip.DurationMs();
    SDL_AudioDeviceID dev = OpenAudio(clip);
    uint64_t tail = 0;
    if (dev) {
      tail = static_cast<uint64_t>(audio_spec_.samples) * 1000 /
             std::max(audio_spec_.freq, 1);
      if (SDL_QueueAudio(dev, clip.data.data(),
                         static_cast<Uint32>(clip.data.size())) != 0) {
        CloseAudio();
        dev = 0;
        tail = 0;
      } else {
        SDL_PauseAudioDevice(dev, 0);
      }
    }
    // Input that arrives meanwhile goes into the queue; what would run the
    // module's code (activation, close requests) waits for the end.
    in_sound_ = true;
    uint64_t drained = 0;
    for (;;) {
      uint64_t now = SDL_GetTicks64();
      if (dev && !drained && SDL_GetQueuedAudioSize(dev) == 0) drained = now;
      bool played = !dev || (drained && now >= drained + tail);
      if (now - begin >= length && played) break;
      if (now - begin >= length + tail + 2000) break;  // a device that hangs
      uint64_t left = now - begin < length ? length - (now - begin) : 10;
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, static_cast<int>(std::min<uint64_t>(
                                       std::max<uint64_t>(left, 1), 20)))) {
        Handle(e);
        while (SDL_PollEvent(&e)) Handle(e);
        FlushKey();
      }
      if (redraw_) Present(TheScreen());
    }
    in_sound_ = false;
    CloseAudio();
    std::deque<InputEvent> later;
    later.swap(deferred_);
    for (const InputEvent& ev : later) Deliver(ev);
  }

  void WarpPointer(int x, int y) override {
    int lx = x - view_.left, ly = y - view_.top;
    int wx = lx, wy = ly;
    SDL_RenderLogicalToWindow(renderer_, static_cast<float>(lx),
                              static_cast<float>(ly), &wx, &wy);
    SDL_WarpMouseInWindow(window_, wx, wy);
    warps_.push_back({x, y});
    if (warps_.size() > 8) warps_.pop_front();
  }

  void ShowPointer(bool visible) override {
    if (visible == pointer_visible_) return;
    pointer_visible_ = visible;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }

  void TopLevelChanged(int l, int t, int r, int b,
                       const std::string& caption) override {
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

 private:
  bool Fail(const char* what) {
    std::fprintf(stderr, "quib: no %s on the display: %s\n", what,
                 SDL_GetError());
    return false;
  }

  bool MakeTexture(const Screen& screen) {
    texture_ = SDL_CreateTexture(
        renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
        std::max(screen.Width(), 1), std::max(screen.Height(), 1));
    if (!texture_) return false;
    texture_w_ = screen.Width();
    texture_h_ = screen.Height();
    full_upload_ = true;
    return true;
  }

  // Input goes to the platform at once, except while a sound plays, when
  // only keys and the mouse may go into the queue.
  void Deliver(const InputEvent& e) {
    bool queued_only =
        e.kind == InputKind::KeyDown || e.kind == InputKind::KeyUp ||
        e.kind == InputKind::MouseMove || e.kind == InputKind::ButtonDown ||
        e.kind == InputKind::ButtonUp;
    if (in_sound_ && !queued_only) {
      if (deferred_.size() < 64) deferred_.push_back(e);
      return;
    }
    DeliverInput(e);
    delivered_ = true;
  }

  // An event that carries nothing but its kind.
  void DeliverKind(InputKind kind) {
    InputEvent e;
    e.kind = kind;
    Deliver(e);
  }

  // A key down waits for the text the host sends right after it, so the
  // character travels with its key.
  void FlushKey() {
    if (!key_pending_) return;
    key_pending_ = false;
    Deliver(pending_key_);
  }

  // AltGr reaches the platform as Ctrl and Alt held together. The host's
  // mode switch is AltGr at once; a right Alt is found to be one when a key
  // pressed under it types a character of another level. The Ctrl is let go
  // with the Alt, and only if it was ours.
  void HoldAltGrCtrl() {
    if (altgr_ctrl_ || (SDL_GetModState() & KMOD_CTRL)) return;
    InputEvent k;
    k.kind = InputKind::KeyDown;
    k.vk = sdl::kAltGrKeys[0];
    Deliver(k);
    altgr_ctrl_ = true;
  }

  void ReleaseAltGrCtrl() {
    if (!altgr_ctrl_) return;
    altgr_ctrl_ = false;
    InputEvent k;
    k.kind = InputKind::KeyUp;
    k.vk = sdl::kAltGrKeys[0];
    Deliver(k);
  }

  void Text(const char* utf8) {
    std::string ansi = cp1252::FromUtf8(utf8);
    size_t i = 0;
    if (key_pending_ && !ansi.empty()) {
      pending_key_.ch = static_cast<uint8_t>(ansi[0]);
      if (sdl::TypedUnderAltGr(pending_keysym_, pending_key_.ch))
        HoldAltGrCtrl();
      i = 1;
    }
    FlushKey();
    // Characters without a key of their own (an input method's, a
    // composed one) arrive as a press of no key.
    for (; i < ansi.size(); ++i) {
      InputEvent d;
      d.kind = InputKind::KeyDown;
      d.ch = static_cast<uint8_t>(ansi[i]);
      Deliver(d);
      InputEvent u;
      u.kind = InputKind::KeyUp;
      Deliver(u);
    }
  }

  bool PlatformPoint(int wx, int wy, int& x, int& y) {
    x = wx + view_.left;
    y = wy + view_.top;
    return true;
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        FlushKey();
        if (sdl::IsAltGr(e.key.keysym) && e.type == SDL_KEYDOWN)
          HoldAltGrCtrl();
        uint16_t vk = sdl::VirtualKey(e.key.keysym);
        InputEvent k;
        k.kind = e.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp;
        k.vk = vk;
        if (e.type == SDL_KEYUP) {
          if (vk) Deliver(k);
          if (sdl::MayBeAltGr(e.key.keysym)) ReleaseAltGrCtrl();
          return;
        }
        if (!vk) return;
        k.ch = sdl::ControlChar(e.key.keysym, vk);
        if (k.ch) {
          Deliver(k);
        } else {
          pending_key_ = k;
          pending_keysym_ = e.key.keysym;
          key_pending_ = true;
        }
        return;
      }
      case SDL_TEXTINPUT:
        Text(e.text.text);
        return;
      case SDL_MOUSEMOTION: {
        FlushKey();
        InputEvent m;
        m.kind = InputKind::MouseMove;
        PlatformPoint(e.motion.x, e.motion.y, m.x, m.y);
        // The host reports the moves the platform asked for itself; the
        // platform knows of them already.
        if (!warps_.empty()) {
          bool ours = warps_.front().x == m.x && warps_.front().y == m.y;
          warps_.pop_front();
          if (ours) return;
          warps_.clear();
        }
        Deliver(m);
        return;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        FlushKey();
        InputEvent b;
        b.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputKind::ButtonDown
                                               : InputKind::ButtonUp;
        switch (e.button.button) {
          case SDL_BUTTON_LEFT:
            b.button = MouseButton::Left;
            break;
          case SDL_BUTTON_RIGHT:
            b.button = MouseButton::Right;
            break;
          case SDL_BUTTON_MIDDLE:
            b.button = MouseButton::Middle;
            break;
          default:
            return;
        }
        PlatformPoint(e.button.x, e.button.y, b.x, b.y);
        warps_.clear();
        Deliver(b);
        return;
      }
      case SDL_WINDOWEVENT:
        FlushKey();
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            DeliverKind(InputKind::CloseRequest);
            return;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            DeliverKind(InputKind::FocusLost);
            return;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            DeliverKind(InputKind::FocusGained);
            return;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
            redraw_ = true;
            return;
        }
        return;
      case SDL_QUIT:
        // The host asks the program to end: for the module a close request
        // of its window (a saver drops it, a dialog cancels).
        FlushKey();
        DeliverKind(InputKind::CloseRequest);
        return;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        full_upload_ = true;
        redraw_ = true;
        return;
    }
  }

  SDL_AudioDeviceID OpenAudio(const SoundClip& clip) {
    if (audio_failed_) return 0;
    if (clip.samples_per_second < 1000 || clip.samples_per_second > 192000 ||
        clip.channels < 1 || clip.channels > 8 ||
        (clip.bits_per_sample != 8 && clip.bits_per_sample != 16) ||
        clip.data.empty())
      return 0;
    if (!SDL_WasInit(SDL_INIT_AUDIO) &&
        SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      audio_failed_ = true;  // no audio on this host: sounds take their time
      return 0;
    }
    // The device plays the clip's own format; SDL converts to what the
    // hardware takes.
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(clip.samples_per_second);
    want.format = clip.bits_per_sample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(clip.channels);
    want.samples = 2048;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &audio_spec_, 0);
    return audio_;
  }

  void CloseAudio() {
    if (audio_) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
  }

  void PrintStats() {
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

  struct Point {
    int x, y;
  };

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0, texture_h_ = 0;
  PixelRect view_;  // the part of the screen the window shows
  std::string title_;
  bool saver_ = false, fullscreen_ = false;
  bool shown_ = false, redraw_ = true, full_upload_ = true;
  bool pointer_visible_ = true;
  uint64_t start_ = 0, last_present_ = 0;

  bool delivered_ = false;
  bool key_pending_ = false;
  bool altgr_ctrl_ = false;  // the Ctrl that AltGr pressed for the platform
  InputEvent pending_key_;
  SDL_Keysym pending_keysym_{};
  std::deque<Point> warps_;
  bool in_sound_ = false;
  std::deque<InputEvent> deferred_;

  SDL_AudioDeviceID audio_ = 0;
  SDL_AudioSpec audio_spec_{};
  bool audio_failed_ = false;

  static constexpr size_t kMaxStats = 1 << 20;  // presents kept for figures
  bool stats_ = false;
  uint64_t total_bytes_ = 0;
  std::vector<uint64_t> uploads_;
};

// Display drivers that stand for a desktop; others (offscreen, dummy, the
// console's framebuffer) only when SDL_VIDEODRIVER asks for them.
bool DesktopDriver() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked && *asked) return true;
  const char* d = SDL_GetCurrentVideoDriver();
  if (!d) return false;
  return std::strcmp(d, "x11") == 0 || std::strcmp(d, "wayland") == 0 ||
         std::strcmp(d, "cocoa") == 0 || std::strcmp(d, "windows") == 0;
}

// Says why the display is not used when the user asked for it or the
// environment names one; without either, headless is the expected choice.
void NoDisplay(const RuntimeOptions& options, const char* why) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (options.backend != "sdl" && !(x11 && *x11) && !(wayland && *wayland))
    return;
  std::fprintf(stderr, "quib: no display answers (%s); running headless\n",
               why);
}

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend(const RuntimeOptions& options) {
  // Signals keep their usual effect: ending the process ends it.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "Quib");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    NoDisplay(options, SDL_GetError());
    return nullptr;
  }
  if (!DesktopDriver() || SDL_GetNumVideoDisplays() < 1) {
    NoDisplay(options, "SDL has no desktop video driver here");
    SDL_Quit();
    return nullptr;
  }
  auto backend = std::make_unique<Sdl>();
  if (!backend->Open(options)) {
    NoDisplay(options, "the window did not open");
    backend.reset();  // closes what was opened and quits SDL
    TheScreen().Resize(options.screen_width, options.screen_height);
    return nullptr;
  }
  return backend;
}

}  // namespace plat
