// Input state: the pointer and its cursor, mouse capture, the keyboard
// focus, the key state, activation; and the routing of host input to the
// windows that receive it.
#include <algorithm>
#include <cstdlib>

#include "backend/backend.h"
#include "core/runtime.h"
#include "core/trace.h"
#include "user/user_state.h"
#include "user/window_internal.h"

namespace plat::user {
namespace {

bool Down(int vk) { return (S().keys[vk & 0xFF] & 0x80) != 0; }

void UpdatePointer() {
  bool visible = S().cursor_count >= 0 && S().cursor;
  TheBackend().ShowPointer(visible);
}

WPARAM MouseKeys() {
  WPARAM k = 0;
  if (Down(VK_LBUTTON)) k |= MK_LBUTTON;
  if (Down(VK_RBUTTON)) k |= MK_RBUTTON;
  if (Down(VK_MBUTTON)) k |= MK_MBUTTON;
  if (Down(VK_SHIFT)) k |= MK_SHIFT;
  if (Down(VK_CONTROL)) k |= MK_CONTROL;
  return k;
}

int ButtonVk(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      return VK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      return VK_MBUTTON;
  }
  return 0;
}

bool IsButtonDown(UINT msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN ||
         msg == WM_MBUTTONDOWN;
}

bool InSubtree(HWND root, HWND h) { return h == root || IsChild(root, h); }

// Whether a window or any window it lies in is disabled: no input reaches
// it then, whichever way it would come (the capture, the focus, a click).
bool InputBlocked(HWND hwnd) {
  Window* w = Get(hwnd);
  for (int guard = 0; w && guard < 256; ++guard) {
    if (w->style & WS_DISABLED) return true;
    if (!(w->style & WS_CHILD)) break;
    w = Get(w->parent);
  }
  return false;
}

// The window that takes the activation when `gone` leaves: its owner when
// it can, else the topmost other visible enabled top-level window.
HWND NextActive(HWND gone) {
  Window* g = Get(gone);
  if (g) {
    Window* o = Get(g->owner);
    if (o && !o->destroying && (o->style & WS_VISIBLE) &&
        !(o->style & WS_DISABLED))
      return o->hwnd;
  }
  for (HWND h : TopLevel()) {
    if (h == gone) continue;
    Window* w = Get(h);
    if (w && !w->destroying && (w->style & WS_VISIBLE) &&
        !(w->style & WS_DISABLED))
      return h;
  }
  return HWND();
}

void SetAppActive(bool on) {
  if (S().app_active == on) return;
  S().app_active = on;
  std::vector<HWND> all = TopLevel();
  for (HWND h : all)
    if (Get(h)) Call(h, WM_ACTIVATEAPP, on ? TRUE : FALSE, 0);
}

// Where a system command made of input goes instead of `h`: a disabled
// window's last active popup (its modal dialog) answers for it; null when
// nothing enabled does.
HWND CommandTarget(HWND h) {
  if (!Get(h) || !InputBlocked(h)) return h;
  h = GetLastActivePopup(TopLevelOf(h));
  return Get(h) && !InputBlocked(h) ? h : HWND();
}

// The host gives the keyboard to another program, or back: every frame
// is drawn again as it now looks.
void SetHostFocus(bool on) {
  if (S().host_focus == on) return;
  S().host_focus = on;
  for (HWND h : TopLevel())
    if (Window* w = Get(h)) DrawFrame(*w);
}

// Activation without the refusal a window may answer: used when the
// active window goes away.
void DoActivate(HWND hwnd, int how, bool may_refuse) {
  // Whichever way it ends, the backend learns the active window.
  struct Tell {
    ~Tell() { NotifyTopLevel(); }
  } tell;
  HWND old = S().active;
  if (old == hwnd) {
    if (hwnd) RaiseTopLevel(hwnd);
    return;
  }
  if (Window* ow = Get(old)) {
    LRESULT ok = Call(old, WM_NCACTIVATE, FALSE, 0);
    if (!ok && may_refuse && Get(old) && !ow->destroying) return;
    if (Get(old)) Call(old, WM_ACTIVATE, WA_INACTIVE, MAKELONG(hwnd.value, 0));
  }
  S().active = hwnd;
  Window* w = Get(hwnd);
  if (!w) {
    S().active = HWND();
    SetAppActive(false);
    HWND f = S().focus;
    if (f && old && InSubtree(old, f)) SetFocus(HWND());
    return;
  }
  RaiseTopLevel(hwnd);
  // Remember the popup on its owners, so clicking a disabled owner brings
  // its modal popup back.
  for (Window* o = Get(w->owner); o; o = Get(o->owner)) {
    o->last_active_popup = hwnd;
    if (!(o->style & WS_DISABLED)) break;
  }
  SetAppActive(true);
  if (!Get(hwnd)) return;
  Call(hwnd, WM_NCACTIVATE, TRUE, 0);
  if (!Get(hwnd)) return;
  Call(hwnd, WM_ACTIVATE, static_cast<WPARAM>(how), MAKELONG(old.value, 0));
  // The focus does not stay in a window that is no longer active.
  HWND f = S().focus;
  if (f && S().active == hwnd && !InSubtree(hwnd, f)) SetFocus(HWND());
}

}  // namespace

InputState& S() { return State().input; }

void StartInput() {
  S().cursor_x = TheScreen().Width() / 2;
  S().cursor_y = TheScreen().Height() / 2;
}

void SetKeyDown(int vk, bool down) {
  uint8_t& k = S().keys[vk & 0xFF];
  if (down) {
    if (!(k & 0x80)) k ^= 0x01;  // each press toggles
    k |= 0x80;
  } else {
    k &= static_cast<uint8_t>(~0x80);
  }
}

void ActivateWindow(HWND hwnd, int how, bool hidden_too) {
  Window* w = Get(hwnd);
  if (!w) return;
  hwnd = TopLevelOf(hwnd);
  w = Get(hwnd);
  if (!w || (w->style & WS_DISABLED)) return;
  if (!hidden_too && !(w->style & WS_VISIBLE)) return;
  DoActivate(hwnd, how, true);
}

void WindowGone(HWND hwnd) {
  if (S().capture && InSubtree(hwnd, S().capture)) S().capture = HWND();
  if (S().focus && InSubtree(hwnd, S().focus)) {
    Window* w = Get(hwnd);
    HWND parent = w && (w->style & WS_CHILD) ? w->parent : HWND();
    Window* p = Get(parent);
    if (p && !p->destroying) {
      SetFocus(parent);
    } else if (S().active != hwnd) {
      SetFocus(HWND());
    }
  }
  if (S().active == hwnd) DoActivate(NextActive(hwnd), WA_ACTIVE, false);
  if (S().focus && InSubtree(hwnd, S().focus)) S().focus = HWND();
  for (HWND h : TopLevel()) {
    Window* o = Get(h);
    if (o && o->last_active_popup == hwnd) o->last_active_popup = HWND();
  }
}

void QueuePointerMove(int x, int y) {
  QueuedInput in;
  in.msg.message = WM_MOUSEMOVE;
  in.msg.time = NowMs();
  in.msg.pt.x = static_cast<int16_t>(x);
  in.msg.pt.y = static_cast<int16_t>(y);
  QueueInput(in);
}

void PointerLayoutChanged() {
  HWND h = WindowAt(S().cursor_x, S().cursor_y);
  Window* w = Get(h);
  PixelRect r = w ? ScreenRect(*w) : PixelRect{};
  const PixelRect& o = State().beneath.rect;
  if (h == State().beneath.hwnd && r.left == o.left && r.top == o.top &&
      r.right == o.right && r.bottom == o.bottom)
    return;
  State().beneath = {h, r};
  // As if the pointer had moved: the window now under it hears where it is.
  if (w) QueuePointerMove(S().cursor_x, S().cursor_y);
}

namespace {

bool RouteKey(MSG& m) {
  // System keys that never reach a window: Ctrl+Esc opens the task list.
  bool up = (m.lParam & 0x80000000) != 0;
  if (m.wParam == VK_ESCAPE && (S().keys[VK_CONTROL] & 0x80) && !up &&
      !(m.lParam & (1L << 29))) {
    if (HWND to = CommandTarget(S().active))
      PostMessage(to, WM_SYSCOMMAND, SC_TASKLIST, 0);
    return false;
  }
  HWND target = S().focus;
  if (!target) {
    // With no focus the active window gets keys as system keys.
    target = S().active;
    if (m.message == WM_KEYDOWN) m.message = WM_SYSKEYDOWN;
    if (m.message == WM_KEYUP) m.message = WM_SYSKEYUP;
  }
  if (!Get(target) || InputBlocked(target)) return false;
  m.hwnd = target;
  return true;
}

// The window under the pointer, asked where the pointer is (`hit`), for
// its cursor and, on a press, whether it activates; null when the message
// is dropped on the way.
HWND PointedWindow(MSG& m, int vk, int& hit) {
  int sx = m.pt.x, sy = m.pt.y;
  HWND target = WindowAt(sx, sy);
  if (!Get(target)) {
    if (vk) SetKeyDown(vk, IsButtonDown(m.message));
    return HWND();
  }
  if (InputBlocked(target)) {
    // A disabled window: its popup comes forward, the click is lost.
    Call(target, WM_SETCURSOR, target.value,
         MAKELONG(static_cast<WORD>(HTERROR), static_cast<WORD>(m.message)));
    if (IsButtonDown(m.message)) {
      HWND popup = GetLastActivePopup(TopLevelOf(target));
      if (popup && popup != target) ActivateWindow(popup, WA_CLICKACTIVE);
      MessageBeep(0);
    }
    if (vk) SetKeyDown(vk, IsButtonDown(m.message));
    return HWND();
  }
  hit = static_cast<int16_t>(
      Call(target, WM_NCHITTEST, 0,
           MAKELONG(static_cast<WORD>(sx), static_cast<WORD>(sy))));
  if (!Get(target)) return HWND();
  Call(target, WM_SETCURSOR, target.value,
       MAKELONG(static_cast<WORD>(hit), static_cast<WORD>(m.message)));
  if (!Get(target)) return HWND();
  if (!IsButtonDown(m.message)) return target;
  HWND top = TopLevelOf(target);
  if (top == S().active) return target;
  LRESULT ma =
      Call(target, WM_MOUSEACTIVATE, top.value,
           MAKELONG(static_cast<WORD>(hit), static_cast<WORD>(m.message)));
  if (ma != MA_NOACTIVATE && ma != MA_NOACTIVATEANDEAT)
    ActivateWindow(top, WA_CLICKACTIVE);
  if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) {
    SetKeyDown(vk, true);
    return HWND();
  }
  return Get(target) ? target : HWND();
}

// A press soon after the last one on the same window, close by, becomes a
// double-click for classes that ask for them (the frame always does).
void MarkDoubleClick(const Window& w, MSG& m, int hit) {
  int sx = m.pt.x, sy = m.pt.y;
  LastClick& last = State().last_click;
  bool dbl = ((w.cls->style & CS_DBLCLKS) || hit != HTCLIENT) &&
             last.hwnd == w.hwnd && last.message == m.message &&
             !last.was_double && m.time - last.time <= kDoubleClickMs &&
             std::abs(sx - last.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
             std::abs(sy - last.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  last = {w.hwnd, m.message, m.time, sx, sy, dbl};
  if (dbl) m.message = static_cast<UINT>(m.message + 2);
}

// Mouse messages: the capture, else the window under the pointer.
bool RouteMouse(MSG& m) {
  int sx = m.pt.x, sy = m.pt.y;
  int vk = ButtonVk(m.message);
  HWND target = S().capture;
  int hit = HTCLIENT;
  if (Get(target) && InputBlocked(target)) {
    // A capture inside a disabled window takes nothing.
    if (vk) SetKeyDown(vk, IsButtonDown(m.message));
    return false;
  }
  if (!Get(target)) target = PointedWindow(m, vk, hit);
  Window* w = Get(target);
  if (!w) return false;
  if (vk) SetKeyDown(vk, IsButtonDown(m.message));
  // The answers on the way (activation above all) may have disabled it.
  if (InputBlocked(target)) return false;
  if (IsButtonDown(m.message)) MarkDoubleClick(*w, m, hit);
  m.hwnd = target;
  if (hit == HTCLIENT) {
    PixelRect c = ClientScreenRect(*w);
    m.lParam =
        MAKELONG(static_cast<WORD>(sx - c.left), static_cast<WORD>(sy - c.top));
    m.wParam = MouseKeys();
  } else {
    m.message = static_cast<UINT>(m.message - WM_MOUSEMOVE + WM_NCMOUSEMOVE);
    m.wParam = static_cast<WPARAM>(static_cast<int16_t>(hit));
    m.lParam = MAKELONG(static_cast<WORD>(sx), static_cast<WORD>(sy));
  }
  return true;
}

}  // namespace

bool RouteInput(QueuedInput& in) {
  return in.key ? RouteKey(in.msg) : RouteMouse(in.msg);
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;

namespace plat {

namespace {

void DeliverKey(const InputEvent& e) {
  QueuedInput in;
  MSG& m = in.msg;
  m.time = NowMs();
  uint8_t* async = State().async;
  bool down = e.kind == InputKind::KeyDown;
  int vk = e.vk & 0xFF;
  bool was = (async[vk] & 0x80) != 0;
  if (down) {
    async[vk] |= 0x80;
  } else {
    async[vk] &= static_cast<uint8_t>(~0x80);
  }
  bool alt = (async[VK_MENU] & 0x80) != 0 || (vk == VK_MENU && !down);
  // Alt with Ctrl is no system key: it is how AltGr arrives, and the
  // characters it types belong to the focus as WM_CHAR.
  bool ctrl = (async[VK_CONTROL] & 0x80) != 0;
  bool sys = ((alt || vk == VK_MENU) && !ctrl) || vk == VK_F10;
  m.message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN)
                   : (sys ? WM_SYSKEYUP : WM_KEYUP);
  m.wParam = static_cast<WPARAM>(vk);
  DWORD lp = 1;
  if (alt && vk != VK_MENU) lp |= 1u << 29;
  if (vk == VK_MENU && down) lp |= 1u << 29;
  if (down && was) lp |= 1u << 30;
  if (!down) lp |= 3u << 30;
  m.lParam = static_cast<LPARAM>(lp);
  m.pt.x = static_cast<int16_t>(S().cursor_x);
  m.pt.y = static_cast<int16_t>(S().cursor_y);
  in.key = true;
  in.ch = down ? e.ch : 0;
  QueueInput(in);
}

void DeliverMouse(const InputEvent& e) {
  QueuedInput in;
  MSG& m = in.msg;
  m.time = NowMs();
  InputState& s = S();
  s.cursor_x = std::clamp(e.x, 0, std::max(TheScreen().Width() - 1, 0));
  s.cursor_y = std::clamp(e.y, 0, std::max(TheScreen().Height() - 1, 0));
  m.pt.x = static_cast<int16_t>(s.cursor_x);
  m.pt.y = static_cast<int16_t>(s.cursor_y);
  if (e.kind == InputKind::MouseMove) {
    m.message = WM_MOUSEMOVE;
  } else {
    bool down = e.kind == InputKind::ButtonDown;
    UINT base = e.button == MouseButton::Left    ? WM_LBUTTONDOWN
                : e.button == MouseButton::Right ? WM_RBUTTONDOWN
                                                 : WM_MBUTTONDOWN;
    m.message = down ? base : base + 1;
  }
  QueueInput(in);
}

// Whom a request of the host is for: the active window, else the topmost.
HWND RequestTarget() {
  HWND target = S().active;
  if (!target && !TopLevel().empty()) target = TopLevel().front();
  return target;
}

// A window manager moved or sized a host window: the window follows.
void HostMoved(const InputEvent& e) {
  HWND h(e.window);
  Window* w = Get(h);
  if (!w || (w->style & WS_CHILD) || w->destroying) return;
  PixelRect r = ScreenRect(*w);
  if (r.left == e.x && r.top == e.y && r.right - r.left == e.width &&
      r.bottom - r.top == e.height)
    return;
  {
    trace::Line line("host-moved");
    line.Num("hwnd", h.value);
    TraceRect(line, {e.x, e.y, e.x + e.width, e.y + e.height});
  }
  SetWindowPos(h, HWND(), e.x, e.y, e.width, e.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void DeliverInput(const InputEvent& e) {
  if (!Running()) return;
  switch (e.kind) {
    case InputKind::KeyDown:
    case InputKind::KeyUp:
      DeliverKey(e);
      return;
    case InputKind::MouseMove:
    case InputKind::ButtonDown:
    case InputKind::ButtonUp:
      DeliverMouse(e);
      return;
    case InputKind::CloseRequest:
      if (HWND target = CommandTarget(RequestTarget()))
        PostMessage(target, WM_SYSCOMMAND, SC_CLOSE, 0);
      return;
    case InputKind::EndRequest:
      if (HWND target = RequestTarget()) PostMessage(target, WM_CLOSE, 0, 0);
      return;
    case InputKind::FocusLost:
      SetHostFocus(false);
      if (S().active) DoActivate(HWND(), WA_INACTIVE, false);
      return;
    case InputKind::FocusGained: {
      SetHostFocus(true);
      HWND target = S().active;
      if (!target) target = NextActive(HWND());
      if (target) ActivateWindow(target, WA_ACTIVE);
      return;
    }
    case InputKind::HostMoved:
      HostMoved(e);
      return;
    case InputKind::HostActivated: {
      // A disabled window's modal popup takes the activation for it.
      HWND h = CommandTarget(HWND(e.window));
      if (Get(h) && h != S().active) ActivateWindow(h, WA_ACTIVE);
      return;
    }
  }
}

}  // namespace plat

/* ---- the pointer ---- */

void GetCursorPos(POINT FAR* pt) {
  if (!pt || !Running()) return;
  pt->x = static_cast<int16_t>(S().cursor_x);
  pt->y = static_cast<int16_t>(S().cursor_y);
}

void SetCursorPos(int x, int y) {
  if (!Running()) return;
  InputState& s = S();
  int nx = std::clamp(x, 0, std::max(plat::TheScreen().Width() - 1, 0));
  int ny = std::clamp(y, 0, std::max(plat::TheScreen().Height() - 1, 0));
  bool moved = nx != s.cursor_x || ny != s.cursor_y;
  s.cursor_x = nx;
  s.cursor_y = ny;
  plat::TheBackend().WarpPointer(nx, ny);
  if (moved) QueuePointerMove(nx, ny);
}

HCURSOR SetCursor(HCURSOR cursor) {
  if (!Running()) return HCURSOR();
  HCURSOR old = S().cursor;
  S().cursor = cursor;
  UpdatePointer();
  return old;
}

int ShowCursor(BOOL show) {
  if (!Running()) return 0;
  S().cursor_count += show ? 1 : -1;
  UpdatePointer();
  return S().cursor_count;
}

/* ---- capture ---- */

HWND SetCapture(HWND hwnd) {
  if (!Running()) return HWND();
  HWND old = S().capture;
  S().capture = Get(hwnd) ? hwnd : HWND();
  return old;
}

void ReleaseCapture(void) {
  if (Running()) S().capture = HWND();
}

HWND GetCapture(void) { return Running() ? S().capture : HWND(); }

/* ---- focus ---- */

HWND SetFocus(HWND hwnd) {
  if (!Running()) return HWND();
  InputState& s = S();
  HWND old = s.focus;
  if (hwnd) {
    Window* w = Get(hwnd);
    if (!w) return HWND();
    HWND top = TopLevelOf(hwnd);
    if (top != s.active) {
      // A hidden window takes the focus too: a dialog procedure sets it
      // while its dialog initialises, before the dialog is shown.
      ActivateWindow(top, WA_ACTIVE, true);
      if (s.active != top) return HWND();
      old = s.focus;
    }
  }
  if (old == hwnd) return old;
  if (Get(old)) Call(old, WM_KILLFOCUS, hwnd.value, 0);
  // The old window may have moved the focus on its own.
  s.focus = Get(hwnd) ? hwnd : HWND();
  if (s.focus) Call(s.focus, WM_SETFOCUS, Get(old) ? old.value : 0, 0);
  return old;
}

HWND GetFocus(void) { return Running() ? S().focus : HWND(); }

int GetKeyState(int vk) {
  if (!Running()) return 0;
  uint8_t k = S().keys[vk & 0xFF];
  int v = k & 0x01;
  if (k & 0x80) v |= 0x8000;
  return static_cast<int16_t>(v);
}

/* ---- activation ---- */

HWND SetActiveWindow(HWND hwnd) {
  Window* w = Get(hwnd);
  HWND old = w ? S().active : HWND();
  if (!w || (w->style & WS_CHILD)) return HWND();
  ActivateWindow(hwnd, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow(void) { return Running() ? S().active : HWND(); }

HWND GetLastActivePopup(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) return HWND();
  Window* p = Get(w->last_active_popup);
  if (p && (p->style & WS_VISIBLE) && !(p->style & WS_DISABLED)) return p->hwnd;
  return hwnd;
}

void MessageBeep(UINT) {}
