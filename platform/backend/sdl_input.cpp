// The SDL backend's input: keys with the text they type, AltGr as Ctrl and
// Alt, pointer moves less the echoes of the platform's own warps, buttons,
// and the window manager's close and focus events.
#include "backend/sdl_input.h"

#include <string>

#include "backend/sdl_keys.h"
#include "core/cp1252.h"

namespace plat::sdl {

void Input::Handle(const SDL_Event& e, const PixelRect& view) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      Key(e.key);
      return;
    case SDL_TEXTINPUT:
      Text(e.text.text);
      return;
    case SDL_MOUSEMOTION: {
      FlushKey();
      InputEvent m;
      m.kind = InputKind::MouseMove;
      m.x = e.motion.x + view.left;
      m.y = e.motion.y + view.top;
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
    case SDL_MOUSEBUTTONUP:
      Button(e.button, view);
      return;
    case SDL_WINDOWEVENT:
      Window(e.window);
      return;
    case SDL_QUIT:
      // The host asks the program to end: for the module a close request
      // of its window (a saver drops it, a dialog cancels).
      FlushKey();
      DeliverKind(InputKind::CloseRequest);
      return;
  }
}

void Input::FlushKey() {
  if (!key_pending_) return;
  key_pending_ = false;
  Deliver(pending_key_);
}

bool Input::TakeDelivered() {
  bool d = delivered_;
  delivered_ = false;
  return d;
}

void Input::Warped(int x, int y) {
  warps_.push_back({x, y});
  if (warps_.size() > 8) warps_.pop_front();
}

void Input::EndSound() {
  in_sound_ = false;
  std::deque<InputEvent> later;
  later.swap(deferred_);
  for (const InputEvent& ev : later) Deliver(ev);
}

// Input goes to the platform at once, except while a sound plays, when
// only keys and the mouse may go into the queue.
void Input::Deliver(const InputEvent& e) {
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
void Input::DeliverKind(InputKind kind) {
  InputEvent e;
  e.kind = kind;
  Deliver(e);
}

// AltGr reaches the platform as Ctrl and Alt held together. The host's
// mode switch is AltGr at once; a right Alt is found to be one when a key
// pressed under it types a character of another level. The Ctrl is let go
// with the Alt, and only if it was ours.
void Input::HoldAltGrCtrl() {
  if (altgr_ctrl_ || (SDL_GetModState() & KMOD_CTRL)) return;
  InputEvent k;
  k.kind = InputKind::KeyDown;
  k.vk = kAltGrKeys[0];
  Deliver(k);
  altgr_ctrl_ = true;
}

void Input::ReleaseAltGrCtrl() {
  if (!altgr_ctrl_) return;
  altgr_ctrl_ = false;
  InputEvent k;
  k.kind = InputKind::KeyUp;
  k.vk = kAltGrKeys[0];
  Deliver(k);
}

// A key down waits for the text the host sends right after it, so the
// character travels with its key.
void Input::Key(const SDL_KeyboardEvent& e) {
  FlushKey();
  drop_text_ = false;
  if (IsAltGr(e.keysym) && e.type == SDL_KEYDOWN) HoldAltGrCtrl();
  uint16_t vk = VirtualKey(e.keysym);
  InputEvent k;
  k.kind = e.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp;
  k.vk = vk;
  if (e.type == SDL_KEYUP) {
    if (vk) Deliver(k);
    if (MayBeAltGr(e.keysym)) ReleaseAltGrCtrl();
    return;
  }
  if (!vk) return;
  if (TypesNothing(e.keysym)) {
    // Its text, which the host sends next, is dropped too.
    Deliver(k);
    drop_text_ = true;
    return;
  }
  k.ch = ControlChar(e.keysym, vk);
  if (k.ch) {
    Deliver(k);
  } else {
    pending_key_ = k;
    pending_keysym_ = e.keysym;
    key_pending_ = true;
  }
}

void Input::Text(const char* utf8) {
  if (drop_text_) {
    drop_text_ = false;
    return;
  }
  std::string ansi = cp1252::FromUtf8(utf8);
  size_t i = 0;
  if (key_pending_ && !ansi.empty()) {
    pending_key_.ch = static_cast<uint8_t>(ansi[0]);
    if (TypedUnderAltGr(pending_keysym_, pending_key_.ch)) HoldAltGrCtrl();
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

void Input::Button(const SDL_MouseButtonEvent& e, const PixelRect& view) {
  FlushKey();
  InputEvent b;
  b.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputKind::ButtonDown
                                         : InputKind::ButtonUp;
  switch (e.button) {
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
  b.x = e.x + view.left;
  b.y = e.y + view.top;
  warps_.clear();
  Deliver(b);
}

void Input::Window(const SDL_WindowEvent& e) {
  FlushKey();
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      DeliverKind(InputKind::CloseRequest);
      return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      DeliverKind(InputKind::FocusLost);
      return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      DeliverKind(InputKind::FocusGained);
      return;
  }
}

}  // namespace plat::sdl
