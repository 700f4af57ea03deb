// The saver's hold on an X desktop under a window manager: the keyboard and
// the pointer grabbed for as long as the saver runs, its window mapped, on
// top and focused. SDL grabs only while it believes its window focused and
// lets go whenever that changes; a window manager or another client may
// take the focus, iconify the window or map one above it. Each of those is
// answered at once by taking back what was lost.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace plat::sdl {

class Lock {
 public:
  ~Lock() { Release(); }

  // Takes hold of the desktop for `window`; false off X, where SDL's own
  // grabs are all there is.
  bool Open(SDL_Window* window);

  // Notes what a host event tells: SDL's focus and visibility changes
  // (after which SDL has let its grabs go) and the X events behind them.
  void Handle(const SDL_Event& e);

  // Takes back whatever was lost, and checks the grabs now and then in
  // case something let them go unseen. Called after each batch of events.
  void Keep();

  // Whether the keyboard is held now: while it is not, keys may reach
  // another window, and the platform's windows are drawn inactive.
  bool Held() const { return held_; }

  // How long the backend may wait for events before Keep wants to run.
  int WaitMs() const { return held_ ? 500 : 50; }

  // Lets go of the grabs (the saver ends).
  void Release();

 private:
  bool Ours(unsigned long window) const;

  void* display_ = nullptr;  // SDL's X connection (Display*)
  unsigned long window_ = 0, root_ = 0;
  unsigned long frame_ = 0;  // the window manager's frame around it
  unsigned long net_state_ = 0, net_above_ = 0, net_active_ = 0;
  bool held_ = false;
  bool lost_ = true;             // something was lost: take it all back now
  bool focus_ = true;            // the focus is to be taken back
  bool raise_ = true;            // the window is to be raised
  bool restate_ = false;         // its "above" state is to be asked for again
  bool active_changed_ = false;  // the window manager's active window
  uint64_t checked_at_ = 0;
};

}  // namespace plat::sdl
