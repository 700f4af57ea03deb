/*
 * Keeps the state of the controls in one map, keyed by window handle, and answers the messages
 * they share. A class procedure hands its state over at WM_NCCREATE, finds it again at later
 * messages and passes what it does not handle to DefControlProc, which erases the state at
 * WM_NCDESTROY. The map owns the states, so a pointer from FindControlState dies with its entry
 * and must be fetched again after a call that can destroy the window.
 */
#include <unordered_map>
#include <vector>

#include "user/controls/controls.h"
#include "user/user_state.h"

namespace plat::dialogs {

void AdoptControlState(HWND hwnd, std::unique_ptr<ControlState> state) {
  user::State().controls[hwnd.value] = std::move(state);
}

ControlState* FindControlState(HWND hwnd) {
  if (!user::Running()) return nullptr;
  auto it = user::State().controls.find(hwnd.value);
  return it == user::State().controls.end() ? nullptr : it->second.get();
}

LRESULT DefControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ControlState* s = FindControlState(hwnd);
  switch (msg) {
    case WM_SETFONT:
      if (!s) break;
      s->font = HFONT(wParam);
      if (LOWORD(static_cast<DWORD>(lParam)))
        InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return s ? s->font.value : 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // BeginPaint and EndPaint run even when there is no state, since without them the area stays
      // invalid and WM_PAINT keeps coming.
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc && s) s->Paint(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_NCDESTROY:
      // s points at freed memory after this, so the code below must not use it.
      user::State().controls.erase(hwnd.value);
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

const char* TextOfLParam(LPARAM lParam) {
  const char* p = static_cast<const char*>(LParamToPtr(lParam));
  return p ? p : "";
}

char* BufferOfLParam(LPARAM lParam) {
  return static_cast<char*>(LParamToPtr(lParam));
}

bool ForwardMouseBeneath(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg < WM_MOUSEFIRST || msg > WM_MOUSELAST) return false;
  POINT pt = MAKEPOINT(static_cast<DWORD>(lParam));
  ClientToScreen(hwnd, &pt);
  int guard = 0;
  for (HWND s = GetWindow(hwnd, GW_HWNDNEXT); s && guard < 4096;
       s = GetWindow(s, GW_HWNDNEXT), ++guard) {
    LONG style = GetWindowLong(s, GWL_STYLE);
    if (!(style & WS_VISIBLE)) continue;
    RECT r;
    GetWindowRect(s, &r);
    if (!PtInRect(&r, pt)) continue;
    // A disabled sibling on top ends the search: the message is not passed to windows further
    // down.
    if (style & WS_DISABLED) return false;
    POINT local = pt;
    ScreenToClient(s, &local);
    SendMessage(
        s, msg, wParam,
        MAKELONG(static_cast<WORD>(local.x), static_cast<WORD>(local.y)));
    return true;
  }
  return false;
}

std::string WindowText(HWND hwnd) {
  int len = GetWindowTextLength(hwnd);
  if (len <= 0) return {};
  std::vector<char> buf(static_cast<size_t>(len) + 1, 0);
  int got = GetWindowText(hwnd, buf.data(), len + 1);
  if (got < 0) got = 0;
  return std::string(buf.data(), static_cast<size_t>(got));
}

COLORREF ControlBackground(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (parent && IsDialogWindow(parent))
    return DialogBackground(ThreeDLook(parent));
  return GetSysColor(COLOR_WINDOW);
}

void NotifyParent(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  // The parent handles this before SendMessage returns and may destroy the control meanwhile.
  SendMessage(parent, WM_COMMAND, GetWindowWord(control, GWW_ID),
              MAKELONG(control, code));
}

}  // namespace plat::dialogs
