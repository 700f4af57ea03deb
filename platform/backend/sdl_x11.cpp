// The SDL backend's X11 side. SDL makes the window from a foreign handle
// but selects no events on it and treats an X error as fatal; a window
// that its owner may destroy at any moment needs both handled here.
#include "backend/sdl_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>

namespace plat::sdl::x11 {
namespace {

XErrorHandler g_previous = nullptr;
unsigned long g_watched = 0;
bool g_gone = false;

int OnXError(Display* display, XErrorEvent* e) {
  if (g_watched && e->resourceid == g_watched) {
    g_gone = true;
    return 0;
  }
  return g_previous ? g_previous(display, e) : 0;
}

// While a lookup runs on a connection of its own: any error is the
// window's absence.
bool g_lookup_failed = false;
int OnLookupError(Display*, XErrorEvent*) {
  g_lookup_failed = true;
  return 0;
}

}  // namespace

bool GpuRendering(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return true;
  int op = 0, event = 0, error = 0;
  Display* d = info.info.x11.display;
  return XQueryExtension(d, "DRI3", &op, &event, &error) ||
         XQueryExtension(d, "DRI2", &op, &event, &error) ||
         XQueryExtension(d, "NV-GLX", &op, &event, &error);
}

int ConnectionFd(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return -1;
  return ConnectionNumber(info.info.x11.display);
}

bool EventsQueued(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  return XEventsQueued(info.info.x11.display, QueuedAlready) > 0;
}

bool DesktopSize(int& width, int& height) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  width = DisplayWidth(d, DefaultScreen(d));
  height = DisplayHeight(d, DefaultScreen(d));
  XCloseDisplay(d);
  return true;
}

bool FindWindow(uint32_t& id, int& width, int& height, std::string& error) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    error = "no X display answers";
    return false;
  }
  if (id == 0) id = static_cast<uint32_t>(DefaultRootWindow(d));
  XErrorHandler before = XSetErrorHandler(OnLookupError);
  g_lookup_failed = false;
  XWindowAttributes a{};
  Status ok = XGetWindowAttributes(d, id, &a);
  XSync(d, False);
  XSetErrorHandler(before);
  XCloseDisplay(d);
  if (!ok || g_lookup_failed) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "no window 0x%lx on the display",
                  static_cast<unsigned long>(id));
    error = buf;
    return false;
  }
  width = a.width;
  height = a.height;
  return true;
}

void Watch(SDL_Window* window, uint32_t id) {
  g_watched = id;
  g_gone = false;
  XErrorHandler before = XSetErrorHandler(OnXError);
  if (before != OnXError) g_previous = before;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return;
  // Only what tells of the window itself: no keys, no pointer, which its
  // owner keeps.
  XSelectInput(info.info.x11.display, id, StructureNotifyMask | ExposureMask);
  XFlush(info.info.x11.display);
}

bool Gone(const SDL_Event& e) {
  if (e.type == SDL_SYSWMEVENT && e.syswm.msg &&
      e.syswm.msg->subsystem == SDL_SYSWM_X11) {
    const XEvent& x = e.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == g_watched)
      g_gone = true;
  }
  return g_gone;
}

bool Gone() { return g_gone; }

}  // namespace plat::sdl::x11
