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

// The mode switch that layouts such as the German one put on AltGr is Ctrl
// and Alt for the platform; the right Alt of other layouts stays Alt.
TEST(SdlKeys, ModeSwitchIsAltGr) {
  EXPECT_TRUE(plat::sdl::IsAltGr(Key(SDLK_MODE, SDL_SCANCODE_RALT)));
  EXPECT_FALSE(plat::sdl::IsAltGr(Key(SDLK_RALT, SDL_SCANCODE_RALT)));
  EXPECT_EQ(plat::sdl::kAltGrKeys[0], VK_CONTROL);
  EXPECT_EQ(plat::sdl::kAltGrKeys[1], VK_MENU);
}

}  // namespace
