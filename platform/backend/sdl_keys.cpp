#include "backend/sdl_keys.h"

#include "win.h"

namespace plat::sdl {
namespace {

struct KeyCode {
  SDL_Keycode sym;
  uint16_t vk;
};

constexpr KeyCode kByKeycode[] = {
    {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_HOME, VK_HOME},
    {SDLK_END, VK_END},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_UP, VK_UP},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_HELP, VK_HELP},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
};

// Punctuation keys by their place on the keyboard, as the platform's OEM
// codes name them.
struct ScanCode {
  SDL_Scancode scan;
  uint16_t vk;
};

constexpr ScanCode kByScancode[] = {
    {SDL_SCANCODE_SEMICOLON, 0xBA},  {SDL_SCANCODE_EQUALS, 0xBB},
    {SDL_SCANCODE_COMMA, 0xBC},      {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_PERIOD, 0xBE},     {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_GRAVE, 0xC0},      {SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_BACKSLASH, 0xDC},  {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_APOSTROPHE, 0xDE}, {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    {SDL_SCANCODE_NONUSHASH, 0xDC},
};

}  // namespace

uint16_t VirtualKey(const SDL_Keysym& key) {
  SDL_Keycode sym = key.sym;
  if (sym >= SDLK_a && sym <= SDLK_z)
    return static_cast<uint16_t>('A' + (sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9)
    return static_cast<uint16_t>('0' + (sym - SDLK_0));
  if (sym >= SDLK_F1 && sym <= SDLK_F12)
    return static_cast<uint16_t>(VK_F1 + (sym - SDLK_F1));
  if (sym >= SDLK_F13 && sym <= SDLK_F24)
    return static_cast<uint16_t>(VK_F1 + 12 + (sym - SDLK_F13));
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
    return static_cast<uint16_t>(VK_NUMPAD0 + 1 + (sym - SDLK_KP_1));
  if (sym == SDLK_KP_0) return VK_NUMPAD0;
  for (const KeyCode& k : kByKeycode)
    if (k.sym == sym) return k.vk;
  SDL_Scancode sc = key.scancode;
  for (const ScanCode& k : kByScancode)
    if (k.scan == sc) return k.vk;
  // Layouts whose letter keys type no Latin letters: the key's place.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<uint16_t>('A' + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<uint16_t>('1' + (sc - SDL_SCANCODE_1));
  if (sc == SDL_SCANCODE_0) return '0';
  return 0;
}

uint8_t ControlChar(const SDL_Keysym& key, uint16_t vk) {
  switch (vk) {
    case VK_RETURN:
      return '\r';
    case VK_ESCAPE:
      return 0x1B;
    case VK_BACK:
      return 0x08;
    case VK_TAB:
      return '\t';
  }
  bool ctrl = (key.mod & KMOD_CTRL) != 0;
  bool alt = (key.mod & (KMOD_ALT | KMOD_MODE)) != 0;
  if (ctrl && !alt && vk >= 'A' && vk <= 'Z')
    return static_cast<uint8_t>(vk - 'A' + 1);
  return 0;
}

const uint16_t kAltGrKeys[2] = {VK_CONTROL, VK_MENU};

bool IsAltGr(const SDL_Keysym& key) { return key.sym == SDLK_MODE; }

bool MayBeAltGr(const SDL_Keysym& key) {
  return key.sym == SDLK_MODE || key.sym == SDLK_RALT;
}

bool TypedUnderAltGr(const SDL_Keysym& key, uint8_t ch) {
  if (!(key.mod & (KMOD_RALT | KMOD_MODE))) return false;
  if (key.mod & (KMOD_LALT | KMOD_CTRL)) return false;
  if (key.mod & KMOD_MODE) return true;
  // The key's own character, in either case, is a plain Alt combination.
  SDL_Keycode own = key.sym;
  if (own == ch) return false;
  if (own >= 'a' && own <= 'z' && ch == own - 'a' + 'A') return false;
  if (own >= 0xE0 && own <= 0xFE && own != 0xF7 && ch == own - 0x20)
    return false;
  return true;
}

bool TypesNothing(const SDL_Keysym& key) { return (key.mod & KMOD_GUI) != 0; }

}  // namespace plat::sdl
