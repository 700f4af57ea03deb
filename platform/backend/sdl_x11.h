// The SDL backend's dealings with the X server that SDL leaves to its
// caller: whether rendering reaches a GPU, and a window another program
// owns (an XScreenSaver hack's): finding it, following its size, and
// learning that it went.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace plat::sdl::x11 {

// True unless the window is on an X server without direct rendering to a
// GPU (Xvfb, a remote display): there OpenGL runs on a software
// rasteriser, which costs several times what a plain image upload does.
bool GpuRendering(SDL_Window* window);

// The X screen's root window spans every monitor: its size, on a
// connection of its own. False when no X display answers.
bool DesktopSize(int& width, int& height);

// The X connection's descriptor behind the window, or -1 off X; and
// whether events already wait in Xlib's queue, read while waiting for a
// reply, which the descriptor no longer tells of.
int ConnectionFd(SDL_Window* window);
bool EventsQueued(SDL_Window* window);

// Looks up the host's window on the display DISPLAY names; `id` 0 asks for
// the root window and comes back as its number. False with `error` when the
// display or the window is not there.
bool FindWindow(uint32_t& id, int& width, int& height, std::string& error);

// From now on an X error about window `id` (the host destroyed it while we
// drew) is no fault of ours: it marks the window gone instead of ending the
// process. Then asks SDL's connection for the window's size changes,
// exposures and its destruction (SDL_SYSWMEVENT).
void Watch(SDL_Window* window, uint32_t id);

// True when the event tells that the watched window was destroyed, or an
// X error said it was.
bool Gone(const SDL_Event& e);
bool Gone();

}  // namespace plat::sdl::x11
