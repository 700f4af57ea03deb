// The SDL backend's video: the host window, how the platform's screen is
// shown in it, the host pointer over it, and the upload figures.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/screen.h"

namespace plat::sdl {

class Video {
 public:
  ~Video();

  // Opens the window; false (and a line on stderr) when it cannot be made.
  // Saver mode covers the display and holds the keyboard and the pointer,
  // unless `windowed` (QUIB_SCREEN) asks for a window of the screen's size.
  bool Open(bool saver, bool windowed, bool stats);

  // Shows what changed on the screen since the last call.
  void Present(Screen& screen);
  uint64_t LastPresent() const { return last_present_; }

  // Host window events that concern the picture: exposed, resized, the
  // renderer's textures lost.
  void Handle(const SDL_Event& e);
  bool NeedsRedraw() const { return redraw_; }

  // The part of the screen the window shows.
  const PixelRect& View() const { return view_; }

  void WarpPointer(int x, int y);
  void ShowPointer(bool visible);
  void TopLevelChanged(int l, int t, int r, int b, const std::string& caption);

 private:
  bool Fail(const char* what);
  bool MakeTexture(const Screen& screen);
  void PrintStats();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0, texture_h_ = 0;
  PixelRect view_;
  std::string title_;
  bool saver_ = false;
  bool shown_ = false, redraw_ = true, full_upload_ = true;
  bool pointer_visible_ = true;
  uint64_t last_present_ = 0;

  static constexpr size_t kMaxStats = 1 << 20;  // presents kept for figures
  bool stats_ = false;
  uint64_t total_bytes_ = 0;
  std::vector<uint64_t> uploads_;
};

}  // namespace plat::sdl
