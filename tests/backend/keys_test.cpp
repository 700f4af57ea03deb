// Host keys as virtual-key codes and the characters of keys without text.
#include <gtest/gtest.h>

#include "backend/sdl_keys.h"
#include "win.h"

namespace {

SDL_Keysym Key(SDL_Keycode sym, SDL_Scancode scan, Uint16 mod = KMOD_NONE) {
  SDL_Keysym k{};
  k.sym = sym;
  k.scancode = scan;
  k.mod = mod;
  return k;
}

struct Case {
  const char* what;
  SDL_Keysym key;
  uint16_t vk;
  uint8_t ch;
};

TEST(SdlKeys, VirtualKeysAndControlCharacters) {
  const Case cases[] = {
      {"letter", Key(SDLK_a, SDL_SCANCODE_A), 'A', 0},
      // A German layout types Z on the key where US has Y: the letter wins.
      {"layout letter", Key(SDLK_z, SDL_SCANCODE_Y), 'Z', 0},
      {"digit", Key(SDLK_7, SDL_SCANCODE_7), '7', 0},
      {"F1", Key(SDLK_F1, SDL_SCANCODE_F1), VK_F1, 0},
      {"F12", Key(SDLK_F12, SDL_SCANCODE_F12), VK_F12, 0},
      {"keypad 0", Key(SDLK_KP_0, SDL_SCANCODE_KP_0), VK_NUMPAD0, 0},
      {"keypad 9", Key(SDLK_KP_9, SDL_SCANCODE_KP_9), VK_NUMPAD0 + 9, 0},
      {"return", Key(SDLK_RETURN, SDL_SCANCODE_RETURN), VK_RETURN, '\r'},
      {"keypad enter", Key(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER), VK_RETURN,
       '\r'},
      {"escape", Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), VK_ESCAPE, 0x1B},
      {"backspace", Key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), VK_BACK, 8},
      {"tab", Key(SDLK_TAB, SDL_SCANCODE_TAB), VK_TAB, '\t'},
      {"right shift", Key(SDLK_RSHIFT, SDL_SCANCODE_RSHIFT), VK_SHIFT, 0},
      {"left ctrl", Key(SDLK_LCTRL, SDL_SCANCODE_LCTRL), VK_CONTROL, 0},
      {"right alt", Key(SDLK_RALT, SDL_SCANCODE_RALT), VK_MENU, 0},
      {"page up", Key(SDLK_PAGEUP, SDL_SCANCODE_PAGEUP), VK_PRIOR, 0},
      {"delete", Key(SDLK_DELETE, SDL_SCANCODE_DELETE), VK_DELETE, 0},
      {"ctrl+c", Key(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL), 'C', 3},
      {"ctrl+alt+q", Key(SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT), 'Q',
       0},
      // Punctuation by its place; a non-Latin letter by the key's place.
      {"minus", Key(SDLK_MINUS, SDL_SCANCODE_MINUS), 0xBD, 0},
      {"umlaut key", Key(0xF6, SDL_SCANCODE_SEMICOLON), 0xBA, 0},
      {"cyrillic", Key(0x444, SDL_SCANCODE_A), 'A', 0},
      {"unknown", Key(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), 0, 0},
  };
  for (const Case& c : cases) {
    uint16_t vk = plat::sdl::VirtualKey(c.key);
    EXPECT_EQ(vk, c.vk) << c.what;
    EXPECT_EQ(plat::sdl::ControlChar(c.key, vk), c.ch) << c.what;
  }
}

// AltGr: the mode switch always; a right Alt when the key pressed under it
// types another level's character. Right Alt with the key's own character,
// and any combination with the left Alt or Ctrl, stays Alt.
TEST(SdlKeys, AltGrByModeSwitchOrByTheCharacterTyped) {
  using plat::sdl::TypedUnderAltGr;
  EXPECT_TRUE(plat::sdl::IsAltGr(Key(SDLK_MODE, SDL_SCANCODE_RALT)));
  EXPECT_FALSE(plat::sdl::IsAltGr(Key(SDLK_RALT, SDL_SCANCODE_RALT)));
  EXPECT_TRUE(plat::sdl::MayBeAltGr(Key(SDLK_RALT, SDL_SCANCODE_RALT)));
  EXPECT_FALSE(plat::sdl::MayBeAltGr(Key(SDLK_LALT, SDL_SCANCODE_LALT)));
  EXPECT_EQ(plat::sdl::kAltGrKeys[0], VK_CONTROL);
  EXPECT_EQ(plat::sdl::kAltGrKeys[1], VK_MENU);
  struct Case {
    const char* what;
    SDL_Keysym key;
    uint8_t ch;
    bool altgr;
  } const cases[] = {
      {"ralt+q types @", Key(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT), '@', true},
      {"ralt+e types euro", Key(SDLK_e, SDL_SCANCODE_E, KMOD_RALT), 0x80, true},
      {"ralt+7 types {", Key(SDLK_7, SDL_SCANCODE_7, KMOD_RALT), '{', true},
      {"mode+q", Key(SDLK_q, SDL_SCANCODE_Q, KMOD_MODE), 'q', true},
      {"ralt+q types q", Key(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT), 'q', false},
      {"ralt+shift+q types Q",
       Key(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT | KMOD_LSHIFT), 'Q', false},
      {"ralt+o umlaut types its capital",
       Key(0xF6, SDL_SCANCODE_SEMICOLON, KMOD_RALT | KMOD_LSHIFT), 0xD6, false},
      {"lalt+q types @", Key(SDLK_q, SDL_SCANCODE_Q, KMOD_LALT), '@', false},
      {"ctrl+ralt+q", Key(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT | KMOD_LCTRL), '@',
       false},
      {"q alone", Key(SDLK_q, SDL_SCANCODE_Q), '@', false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TypedUnderAltGr(c.key, c.ch), c.altgr) << c.what;
}

}  // namespace

// Super belongs to the window manager: Super+D is a key, not a "d".
TEST(SdlKeys, SuperTypesNothing) {
  EXPECT_TRUE(plat::sdl::TypesNothing(Key(SDLK_d, SDL_SCANCODE_D, KMOD_LGUI)));
  EXPECT_TRUE(plat::sdl::TypesNothing(
      Key(SDLK_d, SDL_SCANCODE_D, KMOD_RGUI | KMOD_LSHIFT)));
  EXPECT_FALSE(plat::sdl::TypesNothing(Key(SDLK_d, SDL_SCANCODE_D)));
  EXPECT_FALSE(plat::sdl::TypesNothing(Key(SDLK_d, SDL_SCANCODE_D, KMOD_RALT)));
}
