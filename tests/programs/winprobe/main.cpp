// winprobe: a captioned top-level window with one child and a timer.
// RETURN ends it with exit code 3; with "/forever" on the command line it
// ignores keys and runs until the platform stops it.
#include "win.h"

// Registers a parent and a child class, opens the parent and pumps messages until it is destroyed.
// ProbeWndProc already runs inside CreateWindow, where WM_CREATE makes the child and starts the
// timer, so hInstProbe and both classes must be ready before that call. Destroying the window
// stops the timer and posts the quit message that ends the loop.
static HINSTANCE hInstProbe;
static HBRUSH hbrClient;
static UINT nTicks;
static BOOL fForever;

LRESULT CALLBACK ProbeWndProc(HWND hwnd, UINT msg, WPARAM wParam,
                              LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      CreateWindow("ProbeChild", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 30,
                   hwnd, HMENU(7), hInstProbe, NULL);
      SetTimer(hwnd, 1, 100, NULL);
      return 0;
    case WM_TIMER:
      nTicks++;
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN && !fForever) DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd, 1);
      // The 3 comes back as msg.wParam of the quit message, and WinMain returns it; 1 stands for a
      // failed start.
      PostQuitMessage(3);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

int PASCAL WinMain(HINSTANCE hInst, HINSTANCE, LPSTR lpCmdLine, int) {
  WNDCLASS wc;
  MSG msg;
  HWND hwnd;

  hInstProbe = hInst;
  // Compares the entire command line, ignoring case: "/FOREVER" matches, "/forever x" does not.
  fForever = lstrcmpi(lpCmdLine, "/forever") == 0;
  hbrClient = CreateSolidBrush(RGB(0, 128, 0));

  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ProbeWndProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = hInst;
  wc.hIcon = HICON();
  wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
  wc.hbrBackground = hbrClient;
  wc.lpszMenuName = NULL;
  wc.lpszClassName = "ProbeWindow";
  if (!RegisterClass(&wc)) return 1;
  wc.lpfnWndProc = DefWindowProc;
  // The added 1 keeps a system colour index distinct from a null brush.
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = "ProbeChild";
  if (!RegisterClass(&wc)) return 1;

  hwnd = CreateWindow("ProbeWindow", "Probe Ä",
                      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                      40, 30, 300, 200, HWND(), HMENU(), hInst, NULL);
  if (!hwnd) return 1;
  while (GetMessage(&msg, HWND(), 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  UnregisterClass("ProbeChild", hInst);
  UnregisterClass("ProbeWindow", hInst);
  DeleteObject(hbrClient);
  return msg.wParam;
}
