// Helpers of the desktop test, one command each:
//   probe disc SHOT.ppm       the screenshot shows one disc of picture on
//                             black: exit 0 when the whole disc is in view,
//                             2 while it is cut (or not there yet), 1 when
//                             picture shows where no lens can be
//   probe samples RAW WAV     the disk-audio file RAW holds the samples of
//                             WAV's data chunk (8 bits) as the 16-bit
//                             signed ones the device plays, whole and in
//                             order
//   probe close WINDOW        sends the window manager's close request
//                             (WM_DELETE_WINDOW) to an X window
//   probe state WINDOW        prints the states the window asks the window
//                             manager for (_NET_WM_STATE), one a line
//   probe grabbed             exit 0 when another client holds the keyboard
//                             and the pointer
//   probe wmstate WINDOW      prints the window's WM_STATE: Normal, Iconic,
//                             Withdrawn, or none
//   probe cursor              exit 0 when the pointer shows no pixel (it is
//                             hidden), 1 when it shows
//   probe window WxH          makes a window of that size, prints its id,
//                             keeps it until stdin ends ("resize WxH" lines
//                             resize it)
//   probe hold SECONDS        holds the keyboard that long (as a window
//                             manager's menu does), saying "held" once it
//                             does
//   probe keys NAME           makes a window titled NAME for a window
//                             manager to place and focus, prints its id,
//                             then "key SYM" for each key it receives, until
//                             it is ended
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bytes.h"
#include "files.h"

namespace {

using quibtest::ReadBytes;

// A binary PPM (P6, 8 bits a channel).
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

bool ReadPpm(const char* path, Image& img) {
  std::vector<uint8_t> f;
  if (!ReadBytes(path, f) || f.size() < 2 || f[0] != 'P' || f[1] != '6')
    return false;
  size_t i = 2;
  long fields[3] = {};
  for (long& v : fields) {
    for (;;) {
      while (i < f.size() && std::isspace(f[i])) ++i;
      if (i < f.size() && f[i] == '#') {
        while (i < f.size() && f[i] != '\n') ++i;
        continue;
      }
      break;
    }
    if (i >= f.size() || !std::isdigit(f[i])) return false;
    v = 0;
    while (i < f.size() && std::isdigit(f[i]) && v < 100000)
      v = v * 10 + (f[i++] - '0');
  }
  ++i;  // the one blank after the maximum
  if (fields[0] <= 0 || fields[1] <= 0 || fields[2] != 255) return false;
  size_t need = static_cast<size_t>(fields[0]) * fields[1] * 3;
  if (i > f.size() || f.size() - i < need) return false;
  img.width = static_cast<int>(fields[0]);
  img.height = static_cast<int>(fields[1]);
  img.rgb.assign(f.begin() + static_cast<long>(i),
                 f.begin() + static_cast<long>(i + need));
  return true;
}

int Disc(const char* path) {
  Image img;
  if (!ReadPpm(path, img)) {
    std::fprintf(stderr, "disc: %s is no binary PPM\n", path);
    return 1;
  }
  auto lit = [&](int x, int y) {
    const uint8_t* p = &img.rgb[(static_cast<size_t>(y) * img.width + x) * 3];
    return std::max({p[0], p[1], p[2]}) > 24;
  };
  long count = 0;
  int l = img.width, t = img.height, r = -1, b = -1;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (lit(x, y)) {
        ++count;
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x);
        b = std::max(b, y);
      }
  // A third of the width and 10, never higher than the screen less 6.
  int lens = img.width / 3 + 10;
  if (img.height - 6 > 0) lens = std::min(lens, img.height - 6);
  if (count == 0) {
    std::printf("disc: all black\n");
    return 2;
  }
  int w = r - l + 1, h = b - t + 1;
  std::printf("disc: %ld lit pixels in %dx%d at %d,%d (lens %d)\n", count, w, h,
              l, t, lens);
  if (w > lens || h > lens) {
    std::printf("disc: picture outside one lens square\n");
    return 1;
  }
  // The circle is the square inset by 4 pixels on each side.
  if (w < lens - 8 - 6 || h < lens - 8 - 6) return 2;
  // Whole: the corners of its box are black, and it fills about pi/4 of
  // the box (less where the picture itself is dark).
  int c = w / 10;
  long corner = 0;
  for (int y = 0; y < c; ++y)
    for (int x = 0; x < c; ++x)
      corner += lit(l + x, t + y) + lit(r - x, t + y) + lit(l + x, b - y) +
                lit(r - x, b - y);
  double fill = static_cast<double>(count) / (static_cast<double>(w) * h);
  std::printf("disc: whole, fill %.3f, %ld lit in the corners\n", fill, corner);
  if (corner > 0 || fill < 0.55 || fill > 0.80) {
    std::printf("disc: not round\n");
    return 1;
  }
  return 0;
}

using quibtest::Le32;

int Samples(const char* raw_path, const char* wav_path) {
  std::vector<uint8_t> raw, wav;
  if (!ReadBytes(raw_path, raw)) {
    std::printf("samples: no audio file %s\n", raw_path);
    return 1;
  }
  if (!ReadBytes(wav_path, wav) || wav.size() < 12 ||
      std::memcmp(wav.data(), "RIFF", 4) != 0) {
    std::fprintf(stderr, "samples: %s is no RIFF file\n", wav_path);
    return 1;
  }
  size_t i = 12;
  while (i + 8 <= wav.size()) {
    uint32_t size = Le32(&wav[i + 4]);
    if (size > wav.size() - i - 8) break;
    if (std::memcmp(&wav[i], "data", 4) == 0) {
      std::vector<uint8_t> want;
      for (uint32_t k = 0; k < size; ++k) {
        want.push_back(0);
        want.push_back(static_cast<uint8_t>(wav[i + 8 + k] - 128));
      }
      auto at = std::search(raw.begin(), raw.end(), want.begin(), want.end());
      if (size == 0 || at == raw.end()) {
        std::printf("samples: the %u samples are not in %s (%zu bytes)\n", size,
                    raw_path, raw.size());
        return 1;
      }
      std::printf("samples: %u samples at offset %ld of %zu bytes\n", size,
                  static_cast<long>(at - raw.begin()), raw.size());
      return 0;
    }
    i += 8 + size + (size & 1);
  }
  std::fprintf(stderr, "samples: %s has no data chunk\n", wav_path);
  return 1;
}

int Close(const char* window) {
  char* end = nullptr;
  unsigned long id = std::strtoul(window, &end, 0);
  if (!end || *end || id == 0) {
    std::fprintf(stderr, "close: bad window id '%s'\n", window);
    return 1;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "close: no display\n");
    return 1;
  }
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = id;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] =
      static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  Status ok = XSendEvent(d, id, False, NoEventMask, &ev);
  XSync(d, False);
  XCloseDisplay(d);
  return ok ? 0 : 1;
}

int State(const char* window) {
  char* end = nullptr;
  unsigned long id = std::strtoul(window, &end, 0);
  Display* d = XOpenDisplay(nullptr);
  if (!end || *end || id == 0 || !d) {
    std::fprintf(stderr, "state: bad window id '%s' or no display\n", window);
    if (d) XCloseDisplay(d);
    return 1;
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int r =
      XGetWindowProperty(d, id, XInternAtom(d, "_NET_WM_STATE", False), 0, 64,
                         False, XA_ATOM, &type, &format, &count, &after, &data);
  if (r == Success && type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(d, atoms[i]);
      if (name) std::printf("%s\n", name);
      XFree(name);
    }
  }
  if (data) XFree(data);
  XCloseDisplay(d);
  return r == Success ? 0 : 1;
}

int Grabbed() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "grabbed: no display\n");
    return 2;
  }
  ::Window root = DefaultRootWindow(d);
  int k =
      XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (k == GrabSuccess) XUngrabKeyboard(d, CurrentTime);
  int p = XGrabPointer(d, root, False, ButtonPressMask, GrabModeAsync,
                       GrabModeAsync, None, None, CurrentTime);
  if (p == GrabSuccess) XUngrabPointer(d, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
  bool kh = k == AlreadyGrabbed, ph = p == AlreadyGrabbed;
  std::printf("grabbed: keyboard %s, pointer %s\n", kh ? "yes" : "no",
              ph ? "yes" : "no");
  return kh && ph ? 0 : 1;
}

int WmState(const char* window) {
  char* end = nullptr;
  unsigned long id = std::strtoul(window, &end, 0);
  Display* d = XOpenDisplay(nullptr);
  if (!end || *end || id == 0 || !d) {
    std::fprintf(stderr, "wmstate: bad window id '%s' or no display\n", window);
    if (d) XCloseDisplay(d);
    return 1;
  }
  Atom wm_state = XInternAtom(d, "WM_STATE", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const char* name = "none";
  if (XGetWindowProperty(d, id, wm_state, 0, 2, False, wm_state, &type, &format,
                         &count, &after, &data) == Success &&
      type == wm_state && format == 32 && count >= 1) {
    long v = reinterpret_cast<long*>(data)[0];
    name = v == NormalState      ? "Normal"
           : v == IconicState    ? "Iconic"
           : v == WithdrawnState ? "Withdrawn"
                                 : "other";
  }
  if (data) XFree(data);
  XCloseDisplay(d);
  std::printf("%s\n", name);
  return 0;
}

int PointerShown() {
  Display* d = XOpenDisplay(nullptr);
  int event = 0, error = 0;
  if (!d || !XFixesQueryExtension(d, &event, &error)) {
    std::fprintf(stderr, "cursor: no display with XFIXES\n");
    if (d) XCloseDisplay(d);
    return 2;
  }
  XFixesCursorImage* img = XFixesGetCursorImage(d);
  long shown = 0;
  if (img) {
    // One ARGB value a pixel, in longs; a pixel shows when its alpha does.
    for (long i = 0; i < static_cast<long>(img->width) * img->height; ++i)
      shown += (img->pixels[i] >> 24 & 0xFF) != 0;
    std::printf("cursor: %ux%u, %ld pixels shown\n", img->width, img->height,
                shown);
    XFree(img);
  }
  XCloseDisplay(d);
  if (!img) return 2;
  return shown == 0 ? 0 : 1;
}

// Makes a mapped window of WxH at 0,0 (a host's window, as XScreenSaver
// makes one for its hacks), prints its id, and keeps it until stdin ends
// or the process is ended; "resize WxH" lines on stdin resize it.
int HostWindow(const char* size) {
  unsigned w = 0, h = 0;
  if (std::sscanf(size, "%ux%u", &w, &h) != 2 || !w || !h) {
    std::fprintf(stderr, "window: bad size '%s'\n", size);
    return 1;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "window: no display\n");
    return 1;
  }
  XSetWindowAttributes a{};
  a.background_pixel = WhitePixel(d, DefaultScreen(d));
  a.override_redirect = True;
  ::Window win = XCreateWindow(d, DefaultRootWindow(d), 0, 0, w, h, 0,
                               CopyFromParent, InputOutput, CopyFromParent,
                               CWBackPixel | CWOverrideRedirect, &a);
  XMapRaised(d, win);
  XSync(d, False);
  std::printf("0x%lx\n", win);
  std::fflush(stdout);
  char line[64];
  while (std::fgets(line, sizeof line, stdin)) {
    if (std::sscanf(line, "resize %ux%u", &w, &h) == 2 && w && h) {
      XResizeWindow(d, win, w, h);
      XSync(d, False);
      std::printf("resized\n");
      std::fflush(stdout);
    }
  }
  XDestroyWindow(d, win);
  XCloseDisplay(d);
  return 0;
}

int Hold(const char* seconds) {
  int s = std::atoi(seconds);
  Display* d = XOpenDisplay(nullptr);
  if (!d || s <= 0) {
    std::fprintf(stderr, "hold: no display or bad time '%s'\n", seconds);
    if (d) XCloseDisplay(d);
    return 1;
  }
  // A grab that another client is just letting go of is waited for.
  int r = AlreadyGrabbed;
  for (int i = 0; i < 40 && r != GrabSuccess; ++i) {
    if (i) usleep(50000);
    r = XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync,
                      GrabModeAsync, CurrentTime);
  }
  XSync(d, False);
  if (r != GrabSuccess) {
    std::printf("hold: the keyboard is held by another (%d)\n", r);
    XCloseDisplay(d);
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  sleep(static_cast<unsigned>(s));
  XUngrabKeyboard(d, CurrentTime);
  XCloseDisplay(d);
  return 0;
}

// A plain application window: the window manager decorates, places and
// focuses it. Every key it receives is printed.
int KeyWindow(const char* name) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "keys: no display\n");
    return 1;
  }
  ::Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), 40, 40, 320, 200,
                                     0, 0, WhitePixel(d, DefaultScreen(d)));
  XStoreName(d, win, name);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(d, win, &hints);
  XSelectInput(d, win, KeyPressMask);
  XMapRaised(d, win);
  XSync(d, False);
  std::printf("0x%lx\n", win);
  std::fflush(stdout);
  // The keys as they come, until the process is ended.
  for (;;) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type != KeyPress) continue;
    const char* sym = XKeysymToString(XLookupKeysym(&ev.xkey, 0));
    std::printf("key %s\n", sym ? sym : "?");
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "disc" && argc == 3) return Disc(argv[2]);
  if (cmd == "samples" && argc == 4) return Samples(argv[2], argv[3]);
  if (cmd == "close" && argc == 3) return Close(argv[2]);
  if (cmd == "state" && argc == 3) return State(argv[2]);
  if (cmd == "grabbed" && argc == 2) return Grabbed();
  if (cmd == "cursor" && argc == 2) return PointerShown();
  if (cmd == "window" && argc == 3) return HostWindow(argv[2]);
  if (cmd == "wmstate" && argc == 3) return WmState(argv[2]);
  if (cmd == "keys" && argc == 3) return KeyWindow(argv[2]);
  if (cmd == "hold" && argc == 3) return Hold(argv[2]);
  std::fprintf(
      stderr,
      "usage: probe disc SHOT.ppm | samples RAW WAV | close WINDOW | "
      "state WINDOW | grabbed | cursor | window WxH | wmstate WINDOW | "
      "keys NAME | hold SECONDS\n");
  return 1;
}
