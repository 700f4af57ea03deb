// show: a picture in a window of its own, stretched to the client area in
// its proportions, on black; Escape or closing the window ends it. Where no
// display is (the headless backend) it draws once and writes what the
// window shows as a snapshot, show.png.
#include <cstdlib>
#include <cstring>

#include "quibdib/quibdib.h"

#define SNAPSHOT_FILE "show.png"

static HGLOBAL hShownDIB;
static HPALETTE hShownPal;
static LONG lShownWidth, lShownHeight;

/* The largest rectangle of the picture's proportions centred in the client
   area. */
static void FitPicture(const RECT FAR* lprcClient, RECT FAR* lprc) {
  LONG cxClient = lprcClient->right, cyClient = lprcClient->bottom;
  LONG cx = cxClient, cy = cxClient * lShownHeight / lShownWidth;

  if (cy > cyClient) {
    cy = cyClient;
    cx = cyClient * lShownWidth / lShownHeight;
  }
  lprc->left = (int16_t)((cxClient - cx) / 2);
  lprc->top = (int16_t)((cyClient - cy) / 2);
  lprc->right = (int16_t)(lprc->left + cx);
  lprc->bottom = (int16_t)(lprc->top + cy);
}

static void PaintPicture(HWND hwnd) {
  PAINTSTRUCT ps;
  RECT rcClient, rc;
  HDC hdc;

  hdc = BeginPaint(hwnd, &ps);
  GetClientRect(hwnd, &rcClient);
  FillRect(hdc, &rcClient, (HBRUSH)GetStockObject(BLACK_BRUSH));
  FitPicture(&rcClient, &rc);
  if (rc.right > rc.left && rc.bottom > rc.top)
    StretchDIB(hdc, hShownDIB, hShownPal, rc.left, rc.top,
               (int16_t)(rc.right - rc.left), (int16_t)(rc.bottom - rc.top));
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK ShowWndProc(HWND hwnd, UINT msg, WPARAM wParam,
                             LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      PaintPicture(hwnd);
      return 0;
    case WM_SIZE:
      InvalidateRect(hwnd, NULL, FALSE);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

/* The client area's pixels, copied into a bitmap and written as PNG. */
static BOOL SnapshotWindow(HWND hwnd) {
  RECT rc;
  HDC hdcWindow, hdcMem;
  HBITMAP hbm, hbmOld;
  BOOL fDone = FALSE;

  GetClientRect(hwnd, &rc);
  hdcWindow = GetDC(hwnd);
  hbm = CreateCompatibleBitmap(hdcWindow, rc.right, rc.bottom);
  hdcMem = CreateCompatibleDC(hdcWindow);
  if (hbm && hdcMem) {
    hbmOld = (HBITMAP)SelectObject(hdcMem, hbm);
    BitBlt(hdcMem, 0, 0, rc.right, rc.bottom, hdcWindow, 0, 0, SRCCOPY);
    SelectObject(hdcMem, hbmOld);
    fDone = WriteBitmapPNG(hbm, SNAPSHOT_FILE);
  }
  if (hdcMem) DeleteDC(hdcMem);
  if (hbm) DeleteObject(hbm);
  ReleaseDC(hwnd, hdcWindow);
  if (fDone) ConsoleOut("snapshot=" SNAPSHOT_FILE);
  return fDone;
}

/* Headless nobody sees the window nor ends it: it is drawn once. */
static BOOL DrawsOnce(void) {
  const char* lpszBackend = std::getenv("QUIB_BACKEND");
  return lpszBackend && std::strcmp(lpszBackend, "headless") == 0;
}

/* The window's size: the picture's, within the screen. */
static void WindowSize(int FAR* lpcx, int FAR* lpcy) {
  RECT rc;
  LONG cxMax = GetSystemMetrics(SM_CXSCREEN);
  LONG cyMax = GetSystemMetrics(SM_CYSCREEN);

  SetRect(&rc, 0, 0, 0, 0);
  AdjustWindowRect(&rc, WS_OVERLAPPEDWINDOW, FALSE);
  cxMax -= rc.right - rc.left;
  cyMax -= rc.bottom - rc.top;
  RECT rcMax = {0, 0, (int16_t)cxMax, (int16_t)cyMax}, rcFit;
  if (lShownWidth <= cxMax && lShownHeight <= cyMax) {
    rcFit.right = (int16_t)lShownWidth;
    rcFit.bottom = (int16_t)lShownHeight;
  } else {
    FitPicture(&rcMax, &rcFit);
    rcFit.right -= rcFit.left;
    rcFit.bottom -= rcFit.top;
  }
  *lpcx = rcFit.right + (rc.right - rc.left);
  *lpcy = rcFit.bottom + (rc.bottom - rc.top);
}

int CmdShow(int nArgs, LPSTR FAR* lpArgs) {
  BITMAPINFOHEADER FAR* lpbi;
  WNDCLASS wc = {};
  HWND hwnd;
  MSG msg;
  int cx, cy, nResult = EXIT_DONE;

  (void)nArgs;
  /* The picture is read before any window opens: a file that cannot be
     read ends here, named, with no window and no box on the display. */
  hShownDIB = ReadPicture(lpArgs[0], FALSE);
  if (!hShownDIB) return EXIT_FAILED;
  lpbi = (BITMAPINFOHEADER FAR*)GlobalLock(hShownDIB);
  lShownWidth = lpbi->biWidth;
  lShownHeight = lpbi->biHeight < 0 ? -lpbi->biHeight : lpbi->biHeight;
  GlobalUnlock(hShownDIB);
  if (lShownWidth <= 0 || lShownHeight <= 0) {
    GlobalFree(hShownDIB);
    return FileFailed(lpArgs[0], "the picture has no pixels");
  }
  /* Someone at the display answers the boxes from now on. */
  if (!DrawsOnce()) AnswerWarnings(FALSE);
  hShownPal = DIBBitCount(hShownDIB) == 24 ? NULL : CreateDIBPalette(hShownDIB);

  wc.lpfnWndProc = ShowWndProc;
  wc.hInstance = hQuibdibInstance;
  wc.hCursor = LoadCursor(NULL, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  wc.lpszClassName = "QuibdibShow";
  RegisterClass(&wc);
  WindowSize(&cx, &cy);
  hwnd =
      CreateWindow("QuibdibShow", lpArgs[0], WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                   CW_USEDEFAULT, cx, cy, NULL, NULL, hQuibdibInstance, NULL);
  if (hwnd) {
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    if (DrawsOnce()) {
      if (!SnapshotWindow(hwnd))
        nResult =
            FileFailed(SNAPSHOT_FILE, "the snapshot could not be written");
      DestroyWindow(hwnd);
    }
    while (GetMessage(&msg, NULL, 0, 0)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  } else {
    nResult = FileFailed(lpArgs[0], "no window could be made for it");
  }
  UnregisterClass("QuibdibShow", hQuibdibInstance);
  if (hShownPal) DeleteObject(hShownPal);
  GlobalFree(hShownDIB);
  return nResult;
}
