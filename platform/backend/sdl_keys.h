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

}  // namespace plat::sdl
