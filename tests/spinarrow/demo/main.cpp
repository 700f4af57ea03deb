// spinarrow_demo: dialog 100, a number field with a spin arrow beside it.
// The arrow steps the number within 0 to 20 (presets 15 and 5); every
// WM_VSCROLL is written to standard output with the time, so a scripted
// run shows what the control sent and when. OK or Escape ends the run.
//   arrow L T R B                  the arrow's window rectangle (screen)
//   vscroll t=MS code=C id=I value=V status=S
//   end value=V
#include <cstdio>

#include "frame/frame.h"

HINSTANCE hMainInstance;

#define ID_VALUE 101
#define ID_ARROW 102

static SpinRange srCounter = {1, -1, 5, -5, 20, 0, 15, 5, 0};
static int16_t nCounter = 10;

BOOL CALLBACK DemoDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwndArrow, hwndValue;
  RECT rc;
  POINT pt;

  switch (msg) {
    case WM_INITDIALOG:
      /* The arrow 16 x 23 pixels beside the field, then made odd. */
      hwndArrow = GetDlgItem(hDlg, ID_ARROW);
      hwndValue = GetDlgItem(hDlg, ID_VALUE);
      GetWindowRect(hwndValue, &rc);
      pt.x = rc.right;
      pt.y = rc.top;
      ScreenToClient(hDlg, &pt);
      MoveWindow(hwndArrow, pt.x + 2, pt.y, 16, 23, FALSE);
      MakeSpinArrowWidthOdd(hwndArrow);
      SetDlgItemInt(hDlg, ID_VALUE, (UINT)nCounter, TRUE);
      /* Where the arrow is on the screen is known once the dialog is at
         its place. */
      PostMessage(hDlg, WM_USER, 0, 0L);
      return TRUE;
    case WM_USER:
      GetWindowRect(GetDlgItem(hDlg, ID_ARROW), &rc);
      std::printf("arrow %d %d %d %d\n", rc.left, rc.top, rc.right, rc.bottom);
      return TRUE;
    case WM_VSCROLL:
      nCounter = ApplySpinArrowCode(wParam, nCounter, &srCounter);
      std::printf("vscroll t=%lu code=%u id=%u value=%d status=%u\n",
                  (unsigned long)GetTickCount(), (unsigned)wParam,
                  (unsigned)LOWORD(lParam), nCounter,
                  (unsigned)srCounter.status);
      SetDlgItemInt(hDlg, ID_VALUE, (UINT)nCounter, TRUE);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) {
        EndDialog(hDlg, 0);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

int PASCAL WinMain(HINSTANCE hInst, HINSTANCE, LPSTR, int) {
  DLGPROC lpfnDlg;

  hMainInstance = hInst;
  if (!RegisterSpinArrowClass(hInst)) return 1;
  lpfnDlg = (DLGPROC)MakeProcInstance((FARPROC)DemoDlgProc, hInst);
  DialogBox(hInst, MAKEINTRESOURCE(100), NULL, lpfnDlg);
  FreeProcInstance((FARPROC)lpfnDlg);
  UnregisterClass("cpArrow", hInst);
  std::printf("end value=%d\n", nCounter);
  std::fflush(stdout);
  return 0;
}
