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

// AltGr (the host's mode switch) is Ctrl and Alt held together on the
// platform's keyboards: these two keys, pressed in this order.
bool IsAltGr(const SDL_Keysym& key);
extern const uint16_t kAltGrKeys[2];

}  // namespace plat::sdl
