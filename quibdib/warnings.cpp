// The toolkit's warning boxes, echoed on standard error in the order they
// come. A timer without a window ticks on through every box's modal loop;
// at each tick the active window is looked at, and a message box not yet
// echoed is written out and, where no one sits at a display, answered with
// OK.
#include "quibdib/quibdib.h"

/* The static control that holds a message box's text; once echoed it is
   renumbered, so that no box is echoed twice, whatever handle it has. */
#define IDC_BOXTEXT 0xFFFE
#define IDC_BOXTEXT_ECHOED 0xFFFD
#define ECHO_INTERVAL 55

static TIMERPROC lpfnEchoTimer;
static UINT idEchoTimer;
static BOOL fAnswerBoxes;
static UINT nEchoed;

void CALLBACK WarningEchoTimer(HWND hwnd, UINT msg, UINT idTimer,
                               DWORD dwTime) {
  char szText[1024];
  HWND hwndBox, hwndText;

  (void)hwnd;
  (void)msg;
  (void)idTimer;
  (void)dwTime;
  hwndBox = GetActiveWindow();
  hwndText = hwndBox ? GetDlgItem(hwndBox, IDC_BOXTEXT) : NULL;
  if (!hwndText) return;

  GetWindowText(hwndText, szText, sizeof(szText));
  SetWindowWord(hwndText, GWW_ID, IDC_BOXTEXT_ECHOED);
  ConsoleWarning(szText);
  nEchoed++;
  if (fAnswerBoxes) PostMessage(hwndBox, WM_COMMAND, IDOK, 0L);
}

void InstallWarningEcho(HINSTANCE hInst, BOOL fAnswer) {
  fAnswerBoxes = fAnswer;
  lpfnEchoTimer = (TIMERPROC)MakeProcInstance((FARPROC)WarningEchoTimer, hInst);
  if (!lpfnEchoTimer) return;
  idEchoTimer = SetTimer(NULL, 0, ECHO_INTERVAL, lpfnEchoTimer);
}

/* Whether the boxes from now on are answered at once. */
void AnswerWarnings(BOOL fAnswer) { fAnswerBoxes = fAnswer; }

/* How many boxes were echoed so far. */
UINT WarningsEchoed(void) { return nEchoed; }

void RemoveWarningEcho(void) {
  if (idEchoTimer) KillTimer(NULL, idEchoTimer);
  idEchoTimer = 0;
  if (lpfnEchoTimer) FreeProcInstance((FARPROC)lpfnEchoTimer);
  lpfnEchoTimer = NULL;
}
