// The SDL2 backend: the platform's screen on the host display, the host's
// keyboard and mouse, sound through SDL audio, and real time. As SDL keeps
// its own drivers, one concern a file: sdl_video (the window and the
// presentation), sdl_input (host events as the platform's input),
// sdl_audio (the sound device); this file holds the clock and the waits
// that tie them together.
#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backend/backend.h"
#include "backend/end_signal.h"
#include "backend/sdl_audio.h"
#include "backend/sdl_hosts.h"
#include "backend/sdl_input.h"
#include "backend/sdl_lock.h"
#include "backend/sdl_session.h"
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
    // A device that hangs keeps SDL's audio state: quitting SDL as a whole
    // would wait for it.
    bool audio_ended = audio_.Quit();
    lock_.Release();
    // Once a host's window is gone, SDL's display connection still holds
    // requests to it (wake-ups sent to the window), whose errors SDL would
    // end the process with at its quit: the process ends now anyway, and
    // closes the connection itself.
    bool gone = video_ && video_->Gone();
    hosts_.reset();
    video_.reset();
    // The pointer goes back where it was before the saver moved it, once
    // the window is gone: SDL puts it back into a window it takes down.
    if (restore_pointer_) SDL_WarpMouseGlobal(pointer_x_, pointer_y_);
    if (gone) return;
    if (audio_ended) {
      SDL_Quit();
    } else {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
  }

  // Opens the window; false (and nothing left open) when the host has no
  // display that answers.
  bool Open(const RuntimeOptions& o) {
    hosted_ = o.saver_mode && o.hosted;
    if (!o.script_path.empty())
      std::fprintf(stderr,
                   "quib: QUIB_SCRIPT drives the headless backend only "
                   "(QUIB_BACKEND=headless); on the display it is not read\n");
    if (!o.saver_mode && !o.screen_given) {
      // The settings: a host window for each of the platform's windows.
      hosts_ = std::make_unique<sdl::Hosts>();
      if (!hosts_->Open()) return false;
      start_ = SDL_GetTicks64();
      return true;
    }
    sdl::VideoSetup setup;
    setup.saver = o.saver_mode;
    setup.windowed = o.screen_given && !hosted_;
    setup.hosted = hosted_;
    setup.host_window = o.host_window;
    setup.stats = EnvOn("QUIB_SDL_STATS");
    video_ = std::make_unique<sdl::Video>();
    if (!video_->Open(setup)) return false;
    start_ = SDL_GetTicks64();
    event_fd_ = video_->EventFd();
    if (hosted_) {
      CatchEndSignals();
    } else if (o.saver_mode) {
      // Under a window manager the saver holds keyboard and pointer,
      // focus and the top of the stack for as long as it runs.
      locked_ = !setup.windowed && lock_.Open(video_->Window());
      // The platform's pointer starts at the centre of the screen; the
      // host's is put there too, so the first move the saver sees measures
      // from where the pointer really is.
      SDL_GetGlobalMouseState(&pointer_x_, &pointer_y_);
      restore_pointer_ = true;
      WarpPointer(TheScreen().Width() / 2, TheScreen().Height() / 2);
    }
    return true;
  }

  const char* Name() const override { return "sdl"; }

  uint32_t Now() override {
    return static_cast<uint32_t>(SDL_GetTicks64() - start_);
  }

  void Present(Screen& screen) override {
    if (hosts_) return hosts_->Present(screen);
    video_->Present(screen);
  }

  void Poll() override {
    // The module asks at every message it takes, several times a tick; the
    // host's events are read at most every few milliseconds, which no user
    // notices and which keeps an idle saver idle.
    uint64_t now = SDL_GetTicks64();
    if (now - last_drain_ < 4) return;
    // A module that keeps busy without waiting still gets its screen shown.
    uint64_t last = hosts_ ? hosts_->LastPresent() : video_->LastPresent();
    if (now - last >= 16) Present(TheScreen());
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
      // deadline. A hosted saver looks for its end signals meanwhile.
      uint32_t most = hosted_ ? 100 : 1000;
      int timeout =
          deadline == UINT32_MAX
              ? static_cast<int>(most)
              : static_cast<int>(std::min<uint32_t>(deadline - now, most));
      WaitEvents(timeout);
    }
  }

  void PlaySound(const SoundClip& clip) override {
    // The picture as it is at the start of the sound stays on screen while
    // the sound holds the thread.
    Present(TheScreen());
    uint64_t begin = SDL_GetTicks64();
    uint64_t length = clip.DurationMs();
    // The audio thread plays it; the device is waited for no longer than
    // the sound's length and its latency.
    audio_.Start(clip);
    // Input that arrives meanwhile goes into the queue; what would run the
    // module's code (activation, close requests) waits for the end.
    input_.BeginSound();
    for (;;) {
      uint64_t now = SDL_GetTicks64();
      if (now - begin >= length && audio_.Played()) break;
      if (end_sent_) break;  // the host ends the program: no need to wait
      uint64_t left = now - begin < length ? length - (now - begin) : 10;
      WaitEvents(static_cast<int>(
          std::min<uint64_t>(std::max<uint64_t>(left, 1), 20)));
    }
    input_.EndSound();
  }

  void WarpPointer(int x, int y) override {
    if (hosted_) return;
    if (hosts_) {
      hosts_->WarpPointer(x, y);
    } else {
      video_->WarpPointer(x, y);
    }
    input_.Warped(x, y);
  }

  void ShowPointer(bool visible) override {
    if (hosts_) return hosts_->ShowPointer(visible);
    video_->ShowPointer(visible);
  }

  void TopLevelChanged(int l, int t, int r, int b,
                       const std::string& caption) override {
    if (video_) video_->TopLevelChanged(l, t, r, b, caption);
  }

  void TopWindowsChanged(const std::vector<TopWindow>& windows) override {
    if (hosts_) hosts_->Follow(windows);
  }

 private:
  // A hosted saver takes no input: its host owns the keyboard and the
  // pointer, and locks the screen itself.
  void Handle(const SDL_Event& e) {
    if (hosts_) {
      hosts_->Handle(e);
      if (!hosts_->OwnFocusMove(e)) input_.Handle(e, hosts_->ViewOf(e));
      return;
    }
    video_->Handle(e);
    if (hosted_) return;
    if (locked_) {
      lock_.Handle(e);
      // The platform's windows are active while the keyboard is held,
      // whatever SDL thinks of the focus.
      if (e.type == SDL_WINDOWEVENT &&
          (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
           e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED))
        return;
    }
    input_.Handle(e, video_->View());
  }

  // Delivers the host events waiting now.
  void Drain() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    input_.FlushKey();
    if (hosts_)
      for (const InputEvent& h : hosts_->TakeHostInput()) input_.Forward(h);
    int x = 0, y = 0;
    if (hosts_ && hosts_->PointerMoved(x, y)) {
      // A move the host did not report, as one that it did.
      SDL_Event m{};
      m.type = SDL_MOUSEMOTION;
      input_.Handle(m, PixelRect{x, y, x + 1, y + 1});
    }
    if (locked_) {
      lock_.Keep();
      if (lock_.Held() != told_held_) {
        told_held_ = lock_.Held();
        input_.Focus(told_held_);
      }
    }
    last_drain_ = SDL_GetTicks64();
    CheckEnd();
  }

  // A hosted saver's host ends it by a signal or by destroying its window.
  void CheckEnd() {
    if (hosted_ && !end_sent_ && (EndSignal() || video_->Gone())) {
      end_sent_ = true;
      input_.End();
    }
  }

  // Waits up to `timeout_ms` for host events and delivers them; redraws a
  // window the host has exposed. On X the wait is on the connection itself:
  // SDL's own wait may fall back to looking every millisecond.
  void WaitEvents(int timeout_ms) {
    // A drag is followed by asking where the pointer is.
    if (hosts_ && hosts_->ButtonHeld()) timeout_ms = std::min(timeout_ms, 15);
    if (hosts_ && hosts_->Settling()) timeout_ms = std::min(timeout_ms, 100);
    if (locked_) timeout_ms = std::min(timeout_ms, lock_.WaitMs());
    if (event_fd_ >= 0) {
      pollfd p{event_fd_, POLLIN, 0};
      if (video_->EventsWaiting() || ::poll(&p, 1, timeout_ms) > 0) {
        Drain();
      } else {
        CheckEnd();
      }
      if (NeedsRedraw()) Present(TheScreen());
      return;
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, timeout_ms)) Handle(e);
    // Also after a timeout: the end's checks, a drag's pointer.
    Drain();
    if (NeedsRedraw()) Present(TheScreen());
  }

  bool NeedsRedraw() const {
    return hosts_ ? hosts_->NeedsRedraw() : video_->NeedsRedraw();
  }

  std::unique_ptr<sdl::Video> video_;
  std::unique_ptr<sdl::Hosts> hosts_;  // instead of video_ for the settings
  sdl::Input input_;
  sdl::Audio audio_;
  sdl::Lock lock_;
  bool locked_ = false;
  bool told_held_ = true;  // what the platform believes of the keyboard
  bool restore_pointer_ = false;
  int pointer_x_ = 0, pointer_y_ = 0;  // where the saver found the pointer
  uint64_t start_ = 0, last_drain_ = 0;
  int event_fd_ = -1;
  bool hosted_ = false;
  bool end_sent_ = false;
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
  // Alt+Tab reaches the saver as keys; SDL would minimise its window.
  SDL_SetHint(SDL_HINT_ALLOW_ALT_TAB_WHILE_GRABBED, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "Quib");
  // With no display named SDL finds none either, and the libraries under it
  // would say so in lines of their own.
  if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY") &&
      !EnvSet("SDL_VIDEODRIVER")) {
    NoDisplay(options, "neither DISPLAY nor WAYLAND_DISPLAY is set");
    return nullptr;
  }
  sdl::NoSessionBusLaunch();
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
    // A host's window that is not there leaves nothing to run in.
    if (options.saver_mode && options.hosted) {
      backend.reset();
      std::exit(1);
    }
    NoDisplay(options, "the window did not open");
    backend.reset();  // closes what was opened and quits SDL
    TheScreen().Resize(options.screen_width, options.screen_height);
    return nullptr;
  }
  return backend;
}

}  // namespace plat
