// Host keys as the platform's virtual-key codes, and the characters of key
// presses that bring no text of their own (Return, Escape, Ctrl+letter...).
#pragma once

#include <SDL.h>

#include <cstdint>

namespace plat::sdl {

// The virtual-key code of a host key, or 0 for a key the platform has none
// for. Letters follow the keyboard layout (the key that types Z is VK 'Z').
uint16_t VirtualKey(const SDL_Keysym& key);

// The code page 1252 character a key down types when the host sends no text
// for it: control characters and Ctrl+letter; 0 otherwise.
uint8_t ControlChar(const SDL_Keysym& key, uint16_t vk);

// A key pressed with Super (the window manager's modifier; the platform's
// keyboards have none) types no character: it still arrives as a key.
bool TypesNothing(const SDL_Keysym& key);

// AltGr is Ctrl and Alt held together on the platform's keyboards: these
// two keys, pressed in this order. The host's mode switch is AltGr; a right
// Alt may be one, which shows when a key pressed under it (and under no
// other Alt or Ctrl) types a character other than the key's own.
extern const uint16_t kAltGrKeys[2];
bool IsAltGr(const SDL_Keysym& key);
bool MayBeAltGr(const SDL_Keysym& key);
bool TypedUnderAltGr(const SDL_Keysym& key, uint8_t ch);

}  // namespace plat::sdl
