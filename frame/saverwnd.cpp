// The saver window: one black, topmost popup over the whole screen, and the
// watch on the user's input that asks the unlock gate whether to close.
#include "frame/frame.h"
#include "password/password.h"
#include "resources/resource.h"
#include "reveal/reveal.h"

HWND hMainWindow;

BOOL fBaselineRecorded;
POINT ptBaseline;
BOOL fUnlockInProgress;

/* Pointer movement of no more than this many pixels (x and y distances
   added) is jitter. */
#define MOVE_THRESHOLD 3

BOOL CreateSaverWindow(HINSTANCE hInst, HINSTANCE hPrevInst) {
  WNDCLASS wc;

  /* Only one saver runs at a time. */
  if (hPrevInst) return FALSE;

  wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = SCREENSAVERPROC;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = hInst;
  wc.hIcon = LoadIcon(hInst, MAKEINTRESOURCE(IDI_QUIB));
  wc.hCursor = NULL;
  wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  wc.lpszMenuName = NULL;
  wc.lpszClassName = "WindowsScreenSaverClass";
  if (!RegisterClass(&wc)) return FALSE;

  hMainWindow =
      CreateWindowEx(WS_EX_TOPMOST, "WindowsScreenSaverClass", "",
                     WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                     GetSystemMetrics(SM_CYSCREEN), NULL, NULL, hInst, NULL);
  return hMainWindow ? TRUE : FALSE;
}

/* Asks the unlock gate whether the saver may end, and closes the window
   when it may. Input that arrives while the gate runs or after it has said
   yes is swallowed. */
static LRESULT UnlockGate(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (fUnlockInProgress) return 0;

  fUnlockInProgress = TRUE;
  if (AskUnlockPassword(hMainWindow)) {
    PostMessage(hwnd, WM_CLOSE, 0, 0L);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  fUnlockInProgress = FALSE;
  SetFocus(hwnd);
  if (msg == WM_MOUSEMOVE) fBaselineRecorded = FALSE;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

/* The pointer's own position, never the message's, is measured against
   the baseline, which small movements leave where it is. */
static LRESULT MovementTest(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT pt;
  int16_t dx, dy;

  if (!fBaselineRecorded) {
    GetCursorPos(&ptBaseline);
    fBaselineRecorded = TRUE;
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  GetCursorPos(&pt);
  dx = (int16_t)(pt.x - ptBaseline.x);
  dy = (int16_t)(pt.y - ptBaseline.y);
  if (dx < 0) dx = (int16_t)-dx;
  if (dy < 0) dy = (int16_t)-dy;
  if ((int16_t)(dx + dy) <= MOVE_THRESHOLD)
    return DefWindowProc(hwnd, msg, wParam, lParam);
  return UnlockGate(hwnd, msg, wParam, lParam);
}

/* Moves the pointer by a pixel, so that the press is followed by the
   pointer's own movement: one to the right and one up, or one to the left
   and one up where it could move neither right nor down. */
static void NudgePointer(void) {
  POINT pt, ptNow;

  GetCursorPos(&pt);
  pt.x = (int16_t)(pt.x + 1);
  pt.y = (int16_t)(pt.y + 1);
  SetCursorPos(pt.x, pt.y);
  GetCursorPos(&ptNow);
  if (ptNow.x != pt.x && ptNow.y != pt.y) pt.x = (int16_t)(pt.x - 2);
  pt.y = (int16_t)(pt.y - 2);
  SetCursorPos(pt.x, pt.y);
}

LRESULT DefaultSaverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      PostQuitMessage(0);
      break;

    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
      if (!wParam) return MovementTest(hwnd, msg, wParam, lParam);
      break;

    case WM_SETCURSOR:
      SetCursor(NULL);
      break;

    case WM_NCACTIVATE:
      if (!wParam && !fUnlockInProgress) return 0;
      break;

    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return UnlockGate(hwnd, msg, wParam, lParam);

    case WM_SYSCOMMAND:
      /* The default procedure acts on the command without its low four
         bits, so the refused ones are known by the same bits. The window
         covers the screen: it is never moved, sized, minimized or
         maximized either, which would uncover what it hides. */
      switch (wParam & 0xFFF0) {
        case SC_SCREENSAVE:
        case SC_CLOSE:
        case SC_MOVE:
        case SC_SIZE:
        case SC_MINIMIZE:
        case SC_MAXIMIZE:
          return 0;
      }
      break;

    case WM_MOUSEMOVE:
      return MovementTest(hwnd, msg, wParam, lParam);

    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      NudgePointer();
      return UnlockGate(hwnd, msg, wParam, lParam);
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
