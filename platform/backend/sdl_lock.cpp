// The saver's hold on an X desktop. The X server's active grabs keep every
// key and button with the saver whatever the focus says, but they end when
// the window is unmapped, and SDL lets them go at each focus change it
// sees. So the X events that tell of a loss come as SDL_SYSWMEVENT, and
// after each batch of events whatever was lost is taken back: the window
// mapped, raised and focused, the grabs taken again, the window manager
// asked again to keep it above.
#include "backend/sdl_lock.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace plat::sdl {
namespace {

Display* Dpy(void* d) { return static_cast<Display*>(d); }

// The requests made here may meet a window that went meanwhile; such an
// error is no reason to end, which Xlib's default handler would.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

class QuietErrors {
 public:
  explicit QuietErrors(Display* d) : d_(d) {
    before_ = XSetErrorHandler(IgnoreError);
  }
  ~QuietErrors() {
    XSync(d_, False);
    XSetErrorHandler(before_);
  }

 private:
  Display* d_;
  XErrorHandler before_;
};

// A request to the window manager about `window`, as a pager sends it
// (window managers grant those without the checks applications get).
void AskManager(Display* d, Window root, Window window, Atom type, long l0,
                long l1) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = l0;
  ev.xclient.data.l[1] = l1;
  ev.xclient.data.l[2] = 0;
  ev.xclient.data.l[3] = 2;
  XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask,
             &ev);
}

// The window that a root property names, 0 when none.
Window WindowProperty(Display* d, Window w, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window found = 0;
  if (XGetWindowProperty(d, w, property, 0, 1, False, XA_WINDOW, &type, &format,
                         &count, &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1)
    found = *reinterpret_cast<Window*>(data);
  if (data) XFree(data);
  return found;
}

bool HasAtom(Display* d, Window w, Atom property, Atom atom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(d, w, property, 0, 64, False, XA_ATOM, &type, &format,
                         &count, &after, &data) == Success &&
      type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == atom;
  }
  if (data) XFree(data);
  return found;
}

}  // namespace

bool Lock::Open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  Display* d = info.info.x11.display;
  display_ = d;
  window_ = info.info.x11.window;
  root_ = DefaultRootWindow(d);
  net_state_ = XInternAtom(d, "_NET_WM_STATE", False);
  net_above_ = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
  net_active_ = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  // What SDL selects already, and besides: on the window its visibility,
  // on the root the windows mapped and restacked and the active one.
  XWindowAttributes a{};
  XGetWindowAttributes(d, window_, &a);
  XSelectInput(d, window_,
               a.your_event_mask | FocusChangeMask | StructureNotifyMask |
                   PropertyChangeMask | VisibilityChangeMask);
  XGetWindowAttributes(d, root_, &a);
  XSelectInput(d, root_,
               a.your_event_mask | SubstructureNotifyMask | PropertyChangeMask);
  // The window manager's frame, if it has put one around the window yet.
  frame_ = window_;
  for (Window w = window_;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) break;
    if (children) XFree(children);
    if (!parent || parent == root_) break;
    frame_ = w = parent;
  }
  XFlush(d);
  return true;
}

void Lock::Release() {
  if (!display_) return;
  Display* d = Dpy(display_);
  XUngrabPointer(d, CurrentTime);
  XUngrabKeyboard(d, CurrentTime);
  XFlush(d);
  display_ = nullptr;
  held_ = false;
}

bool Lock::Ours(unsigned long window) const {
  return window == window_ || window == frame_;
}

void Lock::Handle(const SDL_Event& e) {
  if (!display_) return;
  if (e.type == SDL_WINDOWEVENT) {
    switch (e.window.event) {
      case SDL_WINDOWEVENT_FOCUS_LOST:
      case SDL_WINDOWEVENT_HIDDEN:
      case SDL_WINDOWEVENT_MINIMIZED:
        lost_ = focus_ = raise_ = true;
        return;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
        lost_ = true;
        return;
    }
    return;
  }
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg ||
      e.syswm.msg->subsystem != SDL_SYSWM_X11)
    return;
  const XEvent& x = e.syswm.msg->msg.x11.event;
  switch (x.type) {
    case FocusOut:
      if (x.xfocus.window != window_ || x.xfocus.detail == NotifyInferior ||
          x.xfocus.detail == NotifyPointer)
        return;
      lost_ = true;
      if (x.xfocus.mode != NotifyGrab && x.xfocus.mode != NotifyUngrab)
        focus_ = raise_ = true;
      return;
    case UnmapNotify:
      if (x.xunmap.window == window_) lost_ = focus_ = raise_ = true;
      return;
    case MapNotify:
      if (x.xmap.window == window_) {
        lost_ = true;
      } else if (x.xmap.event == root_ && !Ours(x.xmap.window)) {
        raise_ = true;
      }
      return;
    case ReparentNotify:
      if (x.xreparent.window == window_)
        frame_ = x.xreparent.parent == root_ ? window_ : x.xreparent.parent;
      return;
    case ConfigureNotify:
      // Another window put right above ours.
      if (x.xconfigure.event == root_ && !Ours(x.xconfigure.window) &&
          x.xconfigure.above != 0 && Ours(x.xconfigure.above))
        raise_ = true;
      return;
    case VisibilityNotify:
      if (x.xvisibility.window == window_ &&
          x.xvisibility.state != VisibilityUnobscured)
        raise_ = true;
      return;
    case PropertyNotify:
      if (x.xproperty.window == window_ && x.xproperty.atom == net_state_)
        restate_ = true;
      if (x.xproperty.window == root_ && x.xproperty.atom == net_active_)
        active_changed_ = true;
      return;
  }
}

void Lock::Keep() {
  if (!display_) return;
  uint64_t now = SDL_GetTicks64();
  bool due = now - checked_at_ >= static_cast<uint64_t>(WaitMs());
  if (!lost_ && !focus_ && !raise_ && !restate_ && !active_changed_ && !due)
    return;
  checked_at_ = now;
  Display* d = Dpy(display_);
  QuietErrors quiet(d);
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, window_, &a)) return;
  if (a.map_state != IsViewable) {
    // Iconified or hidden by another: a window that asks to be mapped is
    // given back its place. The grabs wait until it is there again.
    XMapRaised(d, window_);
    held_ = false;
    lost_ = focus_ = raise_ = true;
    return;
  }
  if (active_changed_) {
    active_changed_ = false;
    Window active = WindowProperty(d, root_, net_active_);
    if (active && !Ours(active)) focus_ = raise_ = true;
  }
  if (raise_) {
    raise_ = false;
    XRaiseWindow(d, window_);
  }
  if (focus_) {
    focus_ = false;
    XSetInputFocus(d, window_, RevertToParent, CurrentTime);
    AskManager(d, root_, window_, net_active_, 2, CurrentTime);
  }
  if (restate_) {
    restate_ = false;
    if (!HasAtom(d, window_, net_state_, net_above_))
      AskManager(d, root_, window_, net_state_, 1,
                 static_cast<long>(net_above_));
  }
  int k = XGrabKeyboard(d, window_, False, GrabModeAsync, GrabModeAsync,
                        CurrentTime);
  XGrabPointer(d, window_, False,
               ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
               GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  held_ = k == GrabSuccess;
  lost_ = !held_;
}

}  // namespace plat::sdl
