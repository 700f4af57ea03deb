// The SDL2 backend: the platform's screen on the host display, the host's
// keyboard and mouse, sound through SDL audio, and real time. As SDL keeps
// its own drivers, one concern a file: sdl_video (the window and the
// presentation), sdl_input (host events as the platform's input),
// sdl_audio (the sound device); this file holds the clock and the waits
// that tie them together.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backend/backend.h"
#include "backend/sdl_audio.h"
#include "backend/sdl_input.h"
#include "backend/sdl_video.h"
#include "core/runtime.h"
#include "core/screen.h"

namespace plat {
namespace {

bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

bool EnvOn(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::strcmp(v, "0") != 0;
}

class Sdl final : public Backend {
 public:
  ~Sdl() override {
    audio_.Close();
    video_.reset();
    SDL_Quit();
  }

  // Opens the window; false (and nothing left open) when the host has no
  // display that answers.
  bool Open(const RuntimeOptions& o) {
    bool saver = o.saver_mode;
    if (!o.script_path.empty())
      std::fprintf(stderr,
                   "quib: QUIB_SCRIPT drives the headless backend only "
                   "(QUIB_BACKEND=headless); on the display it is not read\n");
    video_ = std::make_unique<sdl::Video>();
    if (!video_->Open(saver, o.screen_given, EnvOn("QUIB_SDL_STATS")))
      return false;
    start_ = SDL_GetTicks64();
    if (saver) {
      // The platform's pointer starts at the centre of the screen; the
      // host's is put there too, so the first move the saver sees measures
      // from where the pointer really is.
      WarpPointer(TheScreen().Width() / 2, TheScreen().Height() / 2);
    }
    return true;
  }

  const char* Name() const override { return "sdl"; }

  uint32_t Now() override {
    return static_cast<uint32_t>(SDL_GetTicks64() - start_);
  }

  void Present(Screen& screen) override { video_->Present(screen); }

  void Poll() override {
    // A module that keeps busy without waiting still gets its screen shown.
    if (SDL_GetTicks64() - video_->LastPresent() >= 16) Present(TheScreen());
    Drain();
  }

  void Wait(uint32_t deadline) override {
    Present(TheScreen());
    input_.TakeDelivered();
    Drain();
    while (!input_.TakeDelivered()) {
      uint32_t now = Now();
      if (deadline != UINT32_MAX && now >= deadline) return;
      // Sleeps in the host's event wait: no CPU until an event or the
      // deadline.
      int timeout =
          deadline == UINT32_MAX
              ? 1000
              : static_cast<int>(std::min<uint32_t>(deadline - now, 1000));
      WaitEvents(timeout);
    }
  }

  void PlaySound(const SoundClip& clip) override {
    // The picture as it is at the start of the sound stays on screen while
    // the sound holds the thread.
    Present(TheScreen());
    uint64_t begin = SDL_GetTicks64();
    uint64_t length = clip.DurationMs();
    audio_.Start(clip);
    uint64_t tail = audio_.TailMs();
    // Input that arrives meanwhile goes into the queue; what would run the
    // module's code (activation, close requests) waits for the end.
    input_.BeginSound();
    for (;;) {
      uint64_t now = SDL_GetTicks64();
      bool played = audio_.Played(now);
      if (now - begin >= length && played) break;
      if (now - begin >= length + tail + 2000) break;  // a device that hangs
      uint64_t left = now - begin < length ? length - (now - begin) : 10;
      WaitEvents(static_cast<int>(
          std::min<uint64_t>(std::max<uint64_t>(left, 1), 20)));
    }
    audio_.Close();
    input_.EndSound();
  }

  void WarpPointer(int x, int y) override {
    video_->WarpPointer(x, y);
    input_.Warped(x, y);
  }

  void ShowPointer(bool visible) override { video_->ShowPointer(visible); }

  void TopLevelChanged(int l, int t, int r, int b,
                       const std::string& caption) override {
    video_->TopLevelChanged(l, t, r, b, caption);
  }

 private:
  void Handle(const SDL_Event& e) {
    video_->Handle(e);
    input_.Handle(e, video_->View());
  }

  // Delivers the host events waiting now.
  void Drain() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    input_.FlushKey();
  }

  // Waits up to `timeout_ms` for host events and delivers them; redraws a
  // window the host has exposed.
  void WaitEvents(int timeout_ms) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, timeout_ms)) {
      Handle(e);
      Drain();
    }
    if (video_->NeedsRedraw()) Present(TheScreen());
  }

  std::unique_ptr<sdl::Video> video_;
  sdl::Input input_;
  sdl::Audio audio_;
  uint64_t start_ = 0;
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

// Says why the display is not used when the user asked for it; without
// that the process entry says there is no display.
void NoDisplay(const RuntimeOptions& options, const char* why) {
  if (options.backend != "sdl") return;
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
  // With no display named SDL finds none either, and the libraries under it
  // would say so in lines of their own.
  if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY") &&
      !EnvSet("SDL_VIDEODRIVER")) {
    NoDisplay(options, "neither DISPLAY nor WAYLAND_DISPLAY is set");
    return nullptr;
  }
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
