// DefWindowProc as the platform's, and the system menu's item states.
#include <algorithm>
#include <map>

#include "user/user_state.h"

namespace plat::user {
namespace {

constexpr UINT kDefaultItems[] = {SC_RESTORE,  SC_MOVE,     SC_SIZE,
                                  SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE,
                                  SC_TASKLIST};

void EnsureMenu(Window& w) {
  if (!w.sysmenu.empty()) return;
  for (UINT id : kDefaultItems) w.sysmenu.push_back({id, MF_ENABLED});
}

SysMenuItem* FindItem(Window& w, UINT id, UINT flags) {
  EnsureMenu(w);
  if (flags & MF_BYPOSITION) {
    if (id >= w.sysmenu.size()) return nullptr;
    return &w.sysmenu[id];
  }
  for (auto& it : w.sysmenu)
    if (it.id == id) return &it;
  return nullptr;
}

Window* MenuWindow(HMENU menu) {
  if (!Running()) return nullptr;
  auto it = State().menus.find(menu.value);
  return it == State().menus.end() ? nullptr : Get(it->second);
}

// Fills the client area with the class brush; (COLOR_xxx + 1) means the
// system colour.
LRESULT EraseBackground(Window& w, HDC dc) {
  HBRUSH brush = w.cls->background;
  if (!brush || !dc) return 0;
  PixelRect c = ClientScreenRect(w);
  RECT r = ToRECT({0, 0, c.right - c.left, c.bottom - c.top});
  if (brush.value <= COLOR_BTNHIGHLIGHT + 1) {
    HBRUSH sys = ::CreateSolidBrush(GetSysColor(brush.value - 1));
    if (!sys) return 0;
    ::FillRect(dc, &r, sys);
    ::DeleteObject(sys);
    return 1;
  }
  ::FillRect(dc, &r, brush);
  return 1;
}

// Next or previous top-level window that can be active.
void SwitchWindow(HWND from, bool previous) {
  const std::vector<HWND>& top = TopLevel();
  std::vector<HWND> can;
  for (HWND h : top) {
    Window* w = Get(h);
    if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && !w->owner)
      can.push_back(h);
  }
  if (can.size() < 2) return;
  HWND cur = TopLevelOf(from);
  auto it = std::find(can.begin(), can.end(), cur);
  size_t i = it == can.end() ? 0 : static_cast<size_t>(it - can.begin());
  size_t n =
      previous ? (i + can.size() - 1) % can.size() : (i + 1) % can.size();
  HWND target = GetLastActivePopup(can[n]);
  ActivateWindow(target, WA_ACTIVE);
}

LRESULT DefMouseActivate(Window& w, WPARAM wParam, LPARAM lParam) {
  if (w.style & WS_CHILD) {
    LRESULT r = SendMessage(w.parent, WM_MOUSEACTIVATE, wParam, lParam);
    if (r) return r;
  }
  return MA_ACTIVATE;
}

// The parent may set the cursor first; in the client area the class cursor
// shows, a click where nothing is beeps.
LRESULT DefSetCursor(Window& w, WPARAM wParam, LPARAM lParam) {
  if (w.style & WS_CHILD) {
    if (SendMessage(w.parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
  }
  int hit = static_cast<int16_t>(LOWORD(lParam));
  if (hit == HTERROR) {
    UINT m = HIWORD(lParam);
    if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN)
      MessageBeep(0);
    return FALSE;
  }
  if (hit == HTCLIENT) {
    SetCursor(w.cls->cursor);
    return TRUE;
  }
  return FALSE;
}

// Alt+F4 closes the top-level window; Alt+Tab and Alt+Esc switch windows.
void DefSysKeyDown(HWND hwnd, WPARAM vk, LPARAM lParam) {
  bool alt = (lParam & (1L << 29)) != 0;
  if (!alt) return;
  HWND top = TopLevelOf(hwnd);
  Window* tw = Get(top);
  if (!tw) return;
  if (vk == VK_F4) {
    if (SysCommandEnabled(*tw, SC_CLOSE))
      SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (vk == VK_TAB || vk == VK_ESCAPE) {
    SendMessage(top, WM_SYSCOMMAND,
                GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
  }
}

void DefNcLButtonDown(Window& w, WPARAM hit, LPARAM lParam) {
  if (!IsTopLevel(w)) return;
  if (hit == HTCAPTION)
    SendMessage(w.hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
  else if (hit == HTSYSMENU && (w.style & WS_SYSMENU))
    SendMessage(w.hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, lParam);
}

void DefSysCommand(Window& w, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = w.hwnd;
  switch (wParam & 0xFFF0) {
    case SC_CLOSE:
      SendMessage(hwnd, WM_CLOSE, 0, 0);
      return;
    case SC_MOVE:
      if (IsTopLevel(w)) MoveLoop(hwnd, (wParam & 0x000F) == HTCAPTION);
      return;
    case SC_MOUSEMENU:
      if (IsTopLevel(w)) TrackSystemMenu(hwnd, false);
      return;
    case SC_KEYMENU:
      if (IsTopLevel(w) && lParam == ' ') TrackSystemMenu(hwnd, true);
      return;
    case SC_NEXTWINDOW:
      SwitchWindow(hwnd, false);
      return;
    case SC_PREVWINDOW:
      SwitchWindow(hwnd, true);
      return;
  }
}

}  // namespace

bool SysCommandEnabled(const Window& cw, UINT id) {
  Window& w = const_cast<Window&>(cw);
  if (id == SC_CLOSE && (w.cls->style & CS_NOCLOSE)) return false;
  SysMenuItem* it = FindItem(w, id, MF_BYCOMMAND);
  if (!it) return id != SC_CLOSE || (w.style & WS_SYSMENU);
  return !(it->state & (MF_GRAYED | MF_DISABLED));
}

void ForgetMenus(HWND hwnd) {
  std::erase_if(State().menus, [&](const auto& p) { return p.second == hwnd; });
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      return DefText(*w, msg, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCPAINT:
      DrawFrame(*w);
      return 0;
    case WM_ERASEBKGND:
      return EraseBackground(*w, HDC(wParam));
    case WM_NCACTIVATE:
      w->nc_active = wParam != 0;
      if (IsTopLevel(*w)) DrawFrame(*w);
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && IsTopLevel(*w)) SetFocus(hwnd);
      return 0;
    case WM_MOUSEACTIVATE:
      return DefMouseActivate(*w, wParam, lParam);
    case WM_NCHITTEST:
      return NonClientHitTest(*w, static_cast<int16_t>(LOWORD(lParam)),
                              static_cast<int16_t>(HIWORD(lParam)));
    case WM_SETCURSOR:
      return DefSetCursor(*w, wParam, lParam);
    case WM_SYSKEYDOWN:
      DefSysKeyDown(hwnd, wParam, lParam);
      return 0;
    case WM_NCLBUTTONDOWN:
      DefNcLButtonDown(*w, wParam, lParam);
      return 0;
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTSYSMENU && IsTopLevel(*w) &&
          SysCommandEnabled(*w, SC_CLOSE))
        SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      return 0;
    case WM_SYSCHAR:
      // Alt+Space opens the system menu of the top-level window.
      if (wParam == ' ' && (lParam & (1L << 29)))
        SendMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, ' ');
      return 0;
    case WM_SYSCOMMAND:
      DefSysCommand(*w, wParam, lParam);
      return 0;
    case WM_CTLCOLOR:
      ::SetTextColor(HDC(wParam), GetSysColor(COLOR_WINDOWTEXT));
      return static_cast<LRESULT>(::GetStockObject(WHITE_BRUSH).value);
    case WM_NCDESTROY:
      ForgetMenus(hwnd);
      return 0;
  }
  return 0;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam,
                       LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

HWND GetDesktopWindow(void) { return HWND(); }

/* ---- the system menu ---- */

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  Window* w = Get(hwnd);
  if (!w) return HMENU();
  if (revert) {
    w->sysmenu.clear();
    return HMENU();
  }
  EnsureMenu(*w);
  if (!w->sysmenu_handle) {
    w->sysmenu_handle = HMENU(State().next_menu++);
    State().menus[w->sysmenu_handle.value] = hwnd;
  }
  return w->sysmenu_handle;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags) {
  Window* w = MenuWindow(menu);
  if (!w) return -1;
  SysMenuItem* it = FindItem(*w, id, flags);
  if (!it) return -1;
  UINT old = it->state & (MF_GRAYED | MF_DISABLED);
  it->state = (it->state & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) |
              (flags & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
  Window* w = MenuWindow(menu);
  if (!w) return static_cast<UINT>(-1);
  SysMenuItem* it = FindItem(*w, id, flags);
  if (!it) return static_cast<UINT>(-1);
  return it->state;
}
