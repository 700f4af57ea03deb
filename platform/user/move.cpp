// Moving a window by its caption: the loop of SC_MOVE, driven by the mouse
// (a drag of the caption) or by the arrow keys (from the system menu).
#include <algorithm>

#include "user/user_internal.h"

namespace plat::user {

// Runs its own message loop to move a top-level window; child windows and dead handles return at
// once. Each step goes through place, which holds the total offset from the starting rectangle, so
// drags and arrow keys share dx and dy. Messages the switch does not name are dispatched, so
// windows go on working meanwhile.
void MoveLoop(HWND hwnd, bool by_mouse) {
  Window* w = Get(hwnd);
  if (!w || (w->style & WS_CHILD)) return;
  const PixelRect start = w->rect;
  const int width = start.right - start.left;
  const int px = S().cursor_x, py = S().cursor_y;
  int dx = 0, dy = 0;
  // The caption stays where the pointer can reach it.
  auto place = [&](int nx, int ny) {
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // With left 100, width 300 and a screen 640 wide, dx runs from -392 to 532, leaving 8 columns
    // in view.
    dx = std::clamp(nx, -start.left - width + 8, sw - 8 - start.left);
    dy = std::clamp(ny, -start.top, sh - 8 - start.top);
    SetWindowPos(hwnd, HWND(), start.left + dx, start.top + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  HWND old_capture = SetCapture(hwnd);
  bool done = false;
  while (!done) {
    MSG m{};
    if (!GetMessage(&m, HWND(), 0, 0)) {
      // The quit message is posted again so that the loop outside this one ends too.
      PostQuitMessage(m.wParam);
      break;
    }
    // A dispatched message may have destroyed the window.
    if (!IsWindow(hwnd)) return;
    switch (m.message) {
      case WM_MOUSEMOVE:
        if (by_mouse) place(m.pt.x - px, m.pt.y - py);
        break;
      case WM_LBUTTONUP:
        if (by_mouse) done = true;
        break;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
        if (!by_mouse) done = true;
        break;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        switch (m.wParam) {
          case VK_LEFT:
            place(dx - 8, dy);
            break;
          case VK_RIGHT:
            place(dx + 8, dy);
            break;
          case VK_UP:
            place(dx, dy - 8);
            break;
          case VK_DOWN:
            place(dx, dy + 8);
            break;
          case VK_RETURN:
            done = true;
            break;
          case VK_ESCAPE:
            // Offsets count from the start, so zero undoes the whole move.
            place(0, 0);
            done = true;
            break;
        }
        break;
      case WM_KEYUP:
      case WM_SYSKEYUP:
      case WM_CHAR:
      case WM_SYSCHAR:
      case WM_RBUTTONUP:
      case WM_LBUTTONDBLCLK:
        break;
      default:
        DispatchMessage(&m);
        break;
    }
  }
  if (GetCapture() == hwnd) SetCapture(Get(old_capture) ? old_capture : HWND());
}

}  // namespace plat::user
