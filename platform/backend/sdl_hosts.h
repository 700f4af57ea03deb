// The SDL backend's settings mode on a desktop: one borderless host window
// per visible top-level window of the platform, at its place on the
// desktop (the platform's screen is the desktop), stacked as the platform
// stacks them, each showing its part of the screen.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "core/screen.h"

namespace plat::sdl {

class Hosts {
 public:
  ~Hosts();

  // Makes the screen the size of the desktop; false (and a line on
  // stderr) when the desktop cannot be measured.
  bool Open();

  // Shows what changed on the screen in the host windows it touches.
  void Present(Screen& screen);
  uint64_t LastPresent() const { return last_present_; }

  // Host window events that concern the picture; NeedsRedraw when one was
  // exposed.
  void Handle(const SDL_Event& e);
  bool NeedsRedraw() const { return redraw_; }

  // The screen rectangle the window coordinates of a mouse event count
  // from (the pointer's place on the desktop makes it, so a host window
  // that moves under the pointer does not shift it).
  PixelRect ViewOf(const SDL_Event& e) const;

  // True for a focus event between two host windows of ours (the platform
  // keeps its activation, as it moved the focus itself) and for the keys
  // the host replays after such a move.
  bool OwnFocusMove(const SDL_Event& e);

  // What the host did to the windows on its own since the last call: a
  // host window that its window manager moved or sized (once it has kept
  // still a while: the echoes of the platform's own moves come late), one
  // that it gave the focus. Settling is true while a move may still come.
  std::vector<InputEvent> TakeHostInput();
  bool Settling() const;

  // While a button is held (a drag may move a host window under the
  // pointer, and the host reports no motion then), where the pointer went
  // since it was last seen; false when it did not move.
  bool ButtonHeld() const;
  bool PointerMoved(int& x, int& y);

  void WarpPointer(int x, int y);
  void ShowPointer(bool visible);
  void Follow(const std::vector<TopWindow>& windows);

 private:
  struct Host {
    TopWindow top;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texture_w = 0, texture_h = 0;
    bool shown = false, full = true, redraw = false;
    bool moved = false;      // the host reported a move or a new size
    uint64_t placed_at = 0;  // when the platform last placed it
    ~Host();
  };
  Host* FindWindow(uint32_t window_id) const;
  // Opens the host window of `h.top`, transient for `owner` when given.
  bool Make(Host& h, SDL_Window* owner);
  void Place(Host& h, const TopWindow& t);
  void Draw(Host& h, Screen& screen, const std::vector<PixelRect>& dirty);

  std::vector<std::unique_ptr<Host>> hosts_;  // topmost first
  int origin_x_ = 0, origin_y_ = 0;  // the desktop's place of screen (0, 0)
  bool redraw_ = false;
  bool restack_ = false;     // the stacking order changed
  bool refocus_ = false;     // the active window changed
  bool focus_ours_ = false;  // the platform was told it has the focus
  uint64_t focus_moved_at_ = 0;
  struct FocusAsk {
    uint32_t window;
    uint64_t at;
  };
  std::vector<FocusAsk> focus_asked_;  // the platform's last focus moves
  std::vector<InputEvent> host_input_;
  uint32_t quiet_until_ = 0;  // keys replayed by a focus move end here
  mutable int seen_x_ = -1, seen_y_ = -1;  // the pointer as last delivered
  bool pointer_visible_ = true;
  uint64_t last_present_ = 0;
};

}  // namespace plat::sdl
