// The SDL backend's input: host keyboard, mouse and window events as the
// platform's input events, delivered to USER.
#pragma once

#include <SDL.h>

#include <deque>

#include "backend/backend.h"
#include "core/screen.h"

namespace plat::sdl {

class Input {
 public:
  // Translates one host event; `view` is the part of the screen the window
  // shows, so window coordinates become screen coordinates. Events that
  // carry no input are left alone.
  void Handle(const SDL_Event& e, const PixelRect& view);

  // Delivers a key down that still waits for its text.
  void FlushKey();

  // The platform's windows gain or lose the keyboard.
  void Focus(bool gained) {
    DeliverKind(gained ? InputKind::FocusGained : InputKind::FocusLost);
  }

  // What the host did to the windows itself (moved one, activated one).
  void Forward(const InputEvent& e) { Deliver(e); }

  // The host ends the program: the module's window is to close.
  void End() { DeliverKind(InputKind::EndRequest); }

  // True when something was delivered since the last call.
  bool TakeDelivered();

  // The platform moved the pointer there; the host's report of that move
  // is not input.
  void Warped(int x, int y);

  // While a sound plays only keys and the mouse go into the queue; what
  // would run the module's code (activation, close requests) waits until
  // EndSound, which delivers it.
  void BeginSound() { in_sound_ = true; }
  void EndSound();

 private:
  void Deliver(const InputEvent& e);
  void DeliverKind(InputKind kind);
  void HoldAltGrCtrl();
  void ReleaseAltGrCtrl();
  void Text(const char* utf8);
  void Key(const SDL_KeyboardEvent& e);
  void Button(const SDL_MouseButtonEvent& e, const PixelRect& view);
  void Window(const SDL_WindowEvent& e);

  struct Point {
    int x, y;
  };

  bool delivered_ = false;
  bool key_pending_ = false;
  bool altgr_ctrl_ = false;  // the Ctrl that AltGr pressed for the platform
  bool drop_text_ = false;   // the text of a key that types nothing
  InputEvent pending_key_;
  SDL_Keysym pending_keysym_{};
  std::deque<Point> warps_;
  bool in_sound_ = false;
  std::deque<InputEvent> deferred_;
};

}  // namespace plat::sdl
