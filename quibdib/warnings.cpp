// The toolkit's warning boxes, echoed on standard error in the order they
// come. A message-filter hook sees the first message of every box's modal
// loop; where no one sits at a display, it also answers the box with OK.
#include "quibdib/quibdib.h"

/* The static control that holds a message box's text; once echoed it is
   renumbered, so that no box is echoed twice, whatever handle it has. */
#define IDC_BOXTEXT 0xFFFE
#define IDC_BOXTEXT_ECHOED 0xFFFD

static HOOKPROC lpfnWarningHook;
static HOOKPROC lpfnNextWarningHook;
static BOOL fAnswerBoxes;

static HWND TopLevelOf(HWND hwnd) {
  HWND hwndParent;

  while (hwnd && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) {
    hwndParent = GetParent(hwnd);
    if (!hwndParent) break;
    hwnd = hwndParent;
  }
  return hwnd;
}

LRESULT CALLBACK WarningFilterHook(int nCode, WPARAM wParam, LPARAM lParam) {
  LPMSG lpMsg = (LPMSG)LParamToPtr(lParam);
  char szText[1024];
  HWND hwndBox, hwndText;

  if (nCode < 0 || !lpMsg || !lpMsg->hwnd)
    return DefHookProc(nCode, wParam, lParam, &lpfnNextWarningHook);
  hwndBox = TopLevelOf(lpMsg->hwnd);
  hwndText = GetDlgItem(hwndBox, IDC_BOXTEXT);
  if (!hwndText)
    return DefHookProc(nCode, wParam, lParam, &lpfnNextWarningHook);

  GetWindowText(hwndText, szText, sizeof(szText));
  SetWindowWord(hwndText, GWW_ID, IDC_BOXTEXT_ECHOED);
  ConsoleWarning(szText);
  if (fAnswerBoxes) PostMessage(hwndBox, WM_COMMAND, IDOK, 0L);
  return DefHookProc(nCode, wParam, lParam, &lpfnNextWarningHook);
}

void InstallWarningEcho(HINSTANCE hInst, BOOL fAnswer) {
  fAnswerBoxes = fAnswer;
  lpfnWarningHook =
      (HOOKPROC)MakeProcInstance((FARPROC)WarningFilterHook, hInst);
  if (!lpfnWarningHook) return;
  lpfnNextWarningHook = SetWindowsHook(WH_MSGFILTER, lpfnWarningHook);
}

void RemoveWarningEcho(void) {
  if (!lpfnWarningHook) return;
  UnhookWindowsHook(WH_MSGFILTER, lpfnWarningHook);
  FreeProcInstance((FARPROC)lpfnWarningHook);
  lpfnWarningHook = NULL;
  lpfnNextWarningHook = NULL;
}
