// The SDL backend's video: the host window, how the platform's screen is
// shown in it, the host pointer over it, and the upload figures.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/screen.h"

namespace plat::sdl {

struct VideoSetup {
  bool saver = false;        // saver mode: the screen is the displays'
  bool windowed = false;     // QUIB_SCREEN: the saver in a window that size
  bool hosted = false;       // the saver in a window another program owns
  uint32_t host_window = 0;  // hosted: its X window, 0 for the root window
  bool stats = false;        // QUIB_SDL_STATS: print the upload figures
};

class Video {
 public:
  ~Video();

  // Opens the window; false (and a line on stderr) when it cannot be made.
  bool Open(const VideoSetup& setup);

  // Shows what changed on the screen since the last call.
  void Present(Screen& screen);
  uint64_t LastPresent() const { return last_present_; }

  // Host window events that concern the picture: exposed, resized, the
  // renderer's textures lost, a host's window destroyed.
  void Handle(const SDL_Event& e);
  bool NeedsRedraw() const { return redraw_ && !gone_; }
  // The host's window is no more: nothing is drawn from now on.
  bool Gone() const { return gone_; }

  SDL_Window* Window() const { return window_; }

  // The part of the screen the window shows.
  const PixelRect& View() const { return view_; }

  // The descriptor that host events arrive on, or -1 when SDL alone knows.
  int EventFd() const;
  // Events that SDL or Xlib hold already, which the descriptor misses.
  bool EventsWaiting() const;

  void WarpPointer(int x, int y);
  void ShowPointer(bool visible);
  void TopLevelChanged(int l, int t, int r, int b, const std::string& caption);

 private:
  bool OpenHosted(Screen& screen);
  bool OpenOwn(Screen& screen);
  bool Fail(const char* what);
  bool MakeTexture(const Screen& screen);
  uint64_t UploadTexture(Screen& screen, const std::vector<PixelRect>& dirty);
  uint64_t DrawSurface(Screen& screen, const std::vector<PixelRect>& dirty,
                       const std::vector<PixelRect>& changed);
  void PrintStats();

  VideoSetup setup_;
  SDL_Window* window_ = nullptr;
  // With a renderer that reaches a GPU, the screen goes up as a streaming
  // texture; without one, straight into the window's own surface.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0, texture_h_ = 0;
  bool surface_ = false;
  PixelRect view_;
  std::string title_;
  bool shown_ = false, redraw_ = true, full_upload_ = true, gone_ = false;
  bool pointer_visible_ = true;
  uint64_t last_present_ = 0;

  static constexpr size_t kMaxStats = 1 << 20;  // presents kept for figures
  uint64_t total_bytes_ = 0;
  std::vector<uint64_t> uploads_;
};

}  // namespace plat::sdl
