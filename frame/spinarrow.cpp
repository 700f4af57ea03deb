// The spin arrow "cpArrow": a small child window of two halves, each with a
// triangle. A press on a half tells the parent with WM_VSCROLL, repeats
// while the button is held, and shows the pressed half inverted; the two
// helpers give the control an odd width and turn a reported code into a
// value kept within limits.
#include "frame/frame.h"

/* The half codes of the hit test and of the inverted half. */
#define HALF_UPPER 0
#define HALF_LOWER 1
#define HALF_NONE (-1)

/* The repeat delays. */
#define FIRST_REPEAT_MS 200
#define NEXT_REPEAT_MS 50

/* The tracking state, shared by all spin arrows: only one tracks at a
   time, the one holding the mouse capture. */
static UINT wTrackingMessage; /* WM_LBUTTONDOWN, WM_RBUTTONDOWN or 0 */
static HWND hwndTracking;     /* the control that tracks */
static HWND hwndNotifyParent; /* receives every WM_VSCROLL */
static RECT rcUpperHalf;      /* screen coordinates, taken at the press */
static RECT rcLowerHalf;      /* screen coordinates, taken at the press */
static int nInvertedHalf = HALF_NONE;
static TIMERPROC lpfnRepeatTimer; /* set while the repeat timer runs */
static BOOL fRepeatPress;         /* a press without Shift: ends with 8 */
/* A code is on its way to the parent. The parent may run a message loop
   meanwhile; what would send a code then waits for the send to return, so
   codes never nest: a new press is ignored, a repeat skipped, and the
   SB_ENDSCROLL of a press that ends is sent after the code. */
static BOOL fSendingCode;
static HWND hwndEndPending;       /* the control whose SB_ENDSCROLL waits */
static HWND hwndEndPendingParent; /* and the parent that gets it */

/* The triangles in the 15 x 15 grid of the painting. */
static const POINT ptUpperTriangle[3] = {{7, 1}, {3, 5}, {11, 5}};
static const POINT ptLowerTriangle[3] = {{7, 13}, {3, 9}, {11, 9}};

static void CALLBACK SpinArrowTimerProc(HWND hwnd, UINT msg, UINT idTimer,
                                        DWORD dwTime);

ATOM RegisterSpinArrowClass(HINSTANCE hInst) {
  WNDCLASS wc;

  /* No CS_DBLCLKS: a quick second click steps once more, as the first. */
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ARROWCONTROLPROC;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = hInst;
  wc.hIcon = NULL;
  wc.hCursor = LoadCursor(NULL, IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszMenuName = NULL;
  wc.lpszClassName = "cpArrow";
  return RegisterClass(&wc);
}

/* Reports a code to the notify parent, and then the SB_ENDSCROLL of a
   press that ended while the parent handled the code. */
static void NotifySpinArrowParent(HWND hwnd, HWND hwndParent, WORD code) {
  HWND hwndEnd, hwndEndParent;

  fSendingCode = TRUE;
  SendMessage(hwndParent, WM_VSCROLL, code,
              MAKELONG(GetWindowWord(hwnd, GWW_ID), hwnd));
  fSendingCode = FALSE;
  hwndEnd = hwndEndPending;
  hwndEndParent = hwndEndPendingParent;
  hwndEndPending = NULL;
  hwndEndPendingParent = NULL;
  if (hwndEnd && IsWindow(hwndEnd))
    NotifySpinArrowParent(hwndEnd, hwndEndParent, SB_ENDSCROLL);
}

/* Which half lies under the pointer of the current message: 0 upper,
   1 lower, -1 neither (the middle row or off the control). */
static int SpinArrowHitTest(void) {
  DWORD dwPos;
  POINT pt;

  dwPos = GetMessagePos();
  pt.x = (int16_t)LOWORD(dwPos);
  pt.y = (int16_t)HIWORD(dwPos);
  if (PtInRect(&rcUpperHalf, pt)) return HALF_UPPER;
  if (PtInRect(&rcLowerHalf, pt)) return HALF_LOWER;
  return HALF_NONE;
}

/* Splits the control's window rectangle into its halves; the middle row
   belongs to neither. */
static void ComputeSpinArrowHalves(HWND hwnd) {
  int16_t mid;

  GetWindowRect(hwnd, &rcUpperHalf);
  rcLowerHalf = rcUpperHalf;
  mid = (int16_t)((rcUpperHalf.top + rcUpperHalf.bottom) / 2);
  rcUpperHalf.bottom = mid;
  rcLowerHalf.top = (int16_t)(mid + 1);
}

/* Inverts one half on a device context of the control whose origin is the
   client area's top-left. */
static void InvertHalfOnDC(HWND hwnd, HDC hdc, int half) {
  RECT rc;
  POINT pt;

  rc = half == HALF_UPPER ? rcUpperHalf : rcLowerHalf;
  pt.x = rc.left;
  pt.y = rc.top;
  ScreenToClient(hwnd, &pt);
  rc.left = pt.x;
  rc.top = pt.y;
  pt.x = rc.right;
  pt.y = rc.bottom;
  ScreenToClient(hwnd, &pt);
  rc.right = pt.x;
  rc.bottom = pt.y;
  InvertRect(hdc, &rc);
}

/* Toggles the inversion of a half (0 upper, any other value lower) and
   records it as the inverted half. The update region is left alone: a
   paint that comes meanwhile draws the inversion again. */
static void InvertSpinArrowHalf(HWND hwnd, int half) {
  HDC hdc;

  if (half != HALF_UPPER) half = HALF_LOWER;
  nInvertedHalf = half;
  hdc = GetDC(hwnd);
  if (!hdc) return;
  InvertHalfOnDC(hwnd, hdc, half);
  ReleaseDC(hwnd, hdc);
}

/* Ends the tracking of the control: the capture, the inversion and the
   repeat timer go; a press without Shift ends with SB_ENDSCROLL, unless
   the control is being destroyed, and after the code the parent is
   handling, if any. The state is idle before the parent hears of it. */
static void EndSpinArrowTracking(HWND hwnd, BOOL fNotify) {
  HWND hwndParent;
  TIMERPROC lpfnTimer;
  BOOL fEndScroll;

  hwndParent = hwndNotifyParent;
  lpfnTimer = lpfnRepeatTimer;
  fEndScroll = fRepeatPress && fNotify;
  wTrackingMessage = 0;
  hwndTracking = NULL;
  hwndNotifyParent = NULL;
  lpfnRepeatTimer = NULL;
  fRepeatPress = FALSE;
  if (GetCapture() == hwnd) ReleaseCapture();
  if (nInvertedHalf != HALF_NONE) {
    if (fNotify) InvertSpinArrowHalf(hwnd, nInvertedHalf);
    nInvertedHalf = HALF_NONE;
  }
  if (lpfnTimer) {
    KillTimer(hwnd, GetWindowWord(hwnd, GWW_ID));
    FreeProcInstance((FARPROC)lpfnTimer);
  }
  if (!fEndScroll) return;
  if (fSendingCode) {
    hwndEndPending = hwnd;
    hwndEndPendingParent = hwndParent;
    return;
  }
  NotifySpinArrowParent(hwnd, hwndParent, SB_ENDSCROLL);
}

/* Whether the control and the windows it sits in take input: a modal
   window opened over them (say from the parent's handling of a code)
   disables its owner. */
static BOOL SpinArrowEnabled(HWND hwnd) {
  HWND hwndWalk;
  int guard;

  hwndWalk = hwnd;
  for (guard = 0; hwndWalk && guard < 64; guard++) {
    if (!IsWindowEnabled(hwndWalk)) return FALSE;
    if (!(GetWindowLong(hwndWalk, GWL_STYLE) & WS_CHILD)) break;
    hwndWalk = GetParent(hwndWalk);
  }
  return TRUE;
}

/* Whether the control still tracks. A tracking control that has lost the
   mouse capture (another window took it), or that a modal window has
   disabled, stops here. */
static BOOL SpinArrowStillTracks(HWND hwnd) {
  if (!wTrackingMessage || hwndTracking != hwnd) return FALSE;
  if (GetCapture() == hwnd && SpinArrowEnabled(hwnd)) return TRUE;
  EndSpinArrowTracking(hwnd, TRUE);
  return FALSE;
}

static LRESULT SpinArrowPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  RECT rc;
  HDC hdc;
  HBRUSH hbrFace, hbrText;
  HPEN hpen;
  HGDIOBJ hbrOld, hpenOld;

  hdc = BeginPaint(hwnd, &ps);
  if (!hdc) return 0;
  GetClientRect(hwnd, &rc);
  hbrFace = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  if (hbrFace) {
    FillRect(hdc, &rc, hbrFace);
    DeleteObject(hbrFace);
  }
  hbrText = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
  hbrOld = hbrText ? SelectObject(hdc, hbrText) : HGDIOBJ();

  SetMapMode(hdc, MM_ANISOTROPIC);
  SetViewportOrg(hdc, rc.left, rc.top);
  SetViewportExt(hdc, rc.right - rc.left, rc.bottom - rc.top);
  SetWindowOrg(hdc, 0, 0);
  SetWindowExt(hdc, 15, 15);

  /* The centre line in the default pen. */
  MoveTo(hdc, 0, 7);
  LineTo(hdc, 15, 7);

  hpen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
  hpenOld = hpen ? SelectObject(hdc, hpen) : HGDIOBJ();
  Polygon(hdc, ptUpperTriangle, 3);
  Polygon(hdc, ptLowerTriangle, 3);

  if (hbrText) {
    SelectObject(hdc, hbrOld);
    DeleteObject(hbrText);
  }
  if (hpen) {
    SelectObject(hdc, hpenOld);
    DeleteObject(hpen);
  }

  /* A half shown pressed stays so through a repaint. */
  if (hwndTracking == hwnd && nInvertedHalf != HALF_NONE) {
    SetMapMode(hdc, MM_TEXT);
    SetViewportOrg(hdc, 0, 0);
    InvertHalfOnDC(hwnd, hdc, nInvertedHalf);
  }
  EndPaint(hwnd, &ps);
  return 0;
}

/* The jump of a Shift press or a double-click on half h: to the top or
   bottom (left button) or to a preset (right button), then the end. */
static void SpinArrowJump(HWND hwnd, int h, BOOL fRight) {
  HWND hwndParent;

  hwndParent = GetParent(hwnd);
  NotifySpinArrowParent(hwnd, hwndParent, (WORD)(h + (fRight ? 4 : 6)));
  if (IsWindow(hwnd)) NotifySpinArrowParent(hwnd, hwndParent, SB_ENDSCROLL);
}

/* A double-click jumps as a Shift press does, without tracking. The class
   has no CS_DBLCLKS, so this comes only from a caller that sends it. */
static LRESULT SpinArrowDoubleClick(HWND hwnd, UINT msg) {
  int h;

  if (wTrackingMessage || fSendingCode) return 0;
  ComputeSpinArrowHalves(hwnd);
  h = SpinArrowHitTest();
  if (h != HALF_NONE) SpinArrowJump(hwnd, h, msg == WM_RBUTTONDBLCLK);
  return 0;
}

/* Whether the press just reported still holds: the control tracks it, has
   the capture and takes input, and the button is still down. */
static BOOL SpinArrowPressHolds(HWND hwnd, UINT msg) {
  if (wTrackingMessage != msg || hwndTracking != hwnd) return FALSE;
  if (GetCapture() != hwnd || !SpinArrowEnabled(hwnd)) return FALSE;
  return GetKeyState(msg == WM_RBUTTONDOWN ? VK_RBUTTON : VK_LBUTTON) < 0;
}

static LRESULT SpinArrowPress(HWND hwnd, UINT msg, WPARAM wParam) {
  int h;
  BOOL fRight;
  UINT idTimer;

  if (fSendingCode) return 0;
  /* A tracking control that lost the capture without hearing of it
     gives way to the new press. */
  if (wTrackingMessage &&
      (GetCapture() != hwndTracking || !SpinArrowEnabled(hwndTracking)))
    EndSpinArrowTracking(hwndTracking, TRUE);
  if (wTrackingMessage) return 0;

  wTrackingMessage = msg;
  hwndTracking = hwnd;
  SetCapture(hwnd);
  hwndNotifyParent = GetParent(hwnd);
  ComputeSpinArrowHalves(hwnd);
  fRight = msg == WM_RBUTTONDOWN;

  h = SpinArrowHitTest();
  if (h != HALF_NONE)
    InvertSpinArrowHalf(hwnd, h);
  else
    nInvertedHalf = HALF_NONE;

  if (wParam & MK_SHIFT) {
    if (h != HALF_NONE) SpinArrowJump(hwnd, h, fRight);
    SpinArrowStillTracks(hwnd);
    return 0;
  }

  /* The first code, then the repeat timer, only if the press outlived
     the parent's handling of the code: released, cancelled or covered by
     a modal window meanwhile, it ends here with SB_ENDSCROLL. */
  fRepeatPress = TRUE;
  if (h != HALF_NONE)
    NotifySpinArrowParent(hwnd, hwndNotifyParent, (WORD)(h + (fRight ? 2 : 0)));
  if (!SpinArrowPressHolds(hwnd, msg)) {
    if (wTrackingMessage && hwndTracking == hwnd)
      EndSpinArrowTracking(hwnd, TRUE);
    return 0;
  }
  idTimer = GetWindowWord(hwnd, GWW_ID);
  lpfnRepeatTimer =
      (TIMERPROC)MakeProcInstance((FARPROC)SpinArrowTimerProc, hMainInstance);
  if (lpfnRepeatTimer &&
      !SetTimer(hwnd, idTimer, FIRST_REPEAT_MS, lpfnRepeatTimer)) {
    FreeProcInstance((FARPROC)lpfnRepeatTimer);
    lpfnRepeatTimer = NULL;
  }
  return 0;
}

static void CALLBACK SpinArrowTimerProc(HWND hwnd, UINT, UINT idTimer, DWORD) {
  int h;

  /* The parent still handles the last code: this repeat is skipped. */
  if (fSendingCode) return;
  if (!SpinArrowStillTracks(hwnd) || !lpfnRepeatTimer) {
    /* A timer left over from a press that has ended. */
    if (hwndTracking != hwnd) KillTimer(hwnd, idTimer);
    return;
  }
  h = SpinArrowHitTest();
  if (h != HALF_NONE)
    NotifySpinArrowParent(
        hwnd, hwndNotifyParent,
        (WORD)(h + (wTrackingMessage == WM_RBUTTONDOWN ? 2 : 0)));
  /* The parent may have ended the press meanwhile. */
  if (!SpinArrowStillTracks(hwnd) || !lpfnRepeatTimer) return;
  SetTimer(hwnd, idTimer, NEXT_REPEAT_MS, lpfnRepeatTimer);
}

/* The inverted half follows the pointer. */
static LRESULT SpinArrowMouseMove(HWND hwnd) {
  int h;

  if (!SpinArrowStillTracks(hwnd)) return 0;
  h = SpinArrowHitTest();
  if (h == HALF_NONE) {
    if (nInvertedHalf != HALF_NONE) {
      InvertSpinArrowHalf(hwnd, nInvertedHalf);
      nInvertedHalf = HALF_NONE;
    }
    return 0;
  }
  /* Inverting the other half back leaves it recorded, so h follows. */
  if (nInvertedHalf != HALF_NONE && nInvertedHalf != h)
    InvertSpinArrowHalf(hwnd, nInvertedHalf);
  if (nInvertedHalf != h) InvertSpinArrowHalf(hwnd, h);
  return 0;
}

LRESULT CALLBACK ARROWCONTROLPROC(HWND hwnd, UINT msg, WPARAM wParam,
                                  LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      return SpinArrowPaint(hwnd);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      return SpinArrowPress(hwnd, msg, wParam);
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      return SpinArrowDoubleClick(hwnd, msg);
    case WM_MOUSEMOVE:
      return SpinArrowMouseMove(hwnd);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      if (!wTrackingMessage || hwndTracking != hwnd) return 0;
      if (msg != wTrackingMessage + 1) return 0;
      EndSpinArrowTracking(hwnd, TRUE);
      return 0;
    case WM_CANCELMODE:
      if (wTrackingMessage && hwndTracking == hwnd)
        EndSpinArrowTracking(hwnd, TRUE);
      return 0;
    case WM_DESTROY:
      if (wTrackingMessage && hwndTracking == hwnd)
        EndSpinArrowTracking(hwnd, FALSE);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

WORD MakeSpinArrowWidthOdd(HWND hwnd) {
  RECT rc;
  POINT ptTopLeft;
  int16_t width, remainder;
  HWND hwndParent;

  GetWindowRect(hwnd, &rc);
  width = (int16_t)(rc.right - rc.left);
  remainder = (int16_t)(width % 2);
  if (remainder) return (WORD)remainder;

  rc.right = (int16_t)(rc.right + 1);
  ptTopLeft.x = rc.left;
  ptTopLeft.y = rc.top;
  hwndParent = GetParent(hwnd);
  if (hwndParent) ScreenToClient(hwndParent, &ptTopLeft);
  MoveWindow(hwnd, ptTopLeft.x, ptTopLeft.y, (int16_t)(width + 1),
             (int16_t)(rc.bottom - rc.top), FALSE);
  return 0;
}

int16_t ApplySpinArrowCode(WORD code, int16_t value, SpinRange FAR* range) {
  int16_t newValue;

  if (!range) return value;
  switch (code) {
    case SB_LINEUP:
      newValue = (int16_t)(value + range->lineUpStep);
      break;
    case SB_LINEDOWN:
      newValue = (int16_t)(value + range->lineDownStep);
      break;
    case SB_PAGEUP:
      newValue = (int16_t)(value + range->pageUpStep);
      break;
    case SB_PAGEDOWN:
      newValue = (int16_t)(value + range->pageDownStep);
      break;
    case SB_THUMBPOSITION:
      newValue = range->upPreset;
      break;
    case SB_THUMBTRACK:
      newValue = range->downPreset;
      break;
    case SB_TOP:
      newValue = range->maximum;
      break;
    case SB_BOTTOM:
      newValue = range->minimum;
      break;
    default:
      /* SB_ENDSCROLL and codes of no meaning keep the value. */
      newValue = value;
      break;
  }
  if (newValue > range->maximum) {
    range->status = 2;
    return range->maximum;
  }
  if (newValue < range->minimum) {
    range->status = 4;
    return range->minimum;
  }
  range->status = 0;
  return newValue;
}
