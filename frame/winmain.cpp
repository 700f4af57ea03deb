// The module's entry: start-up, the choice between saver and configuration
// mode, and the shut-down that undoes what start-up did.
#include "frame/frame.h"
#include "resources/resource.h"
#include "reveal/reveal.h"

HINSTANCE hMainInstance;
char szSaverSection[40];
UINT wHelpMessage;

/* "RegisterPenApp" of Pen Windows: flags, then register (1) or not (0). */
typedef void(FAR PASCAL* PENAPPPROC)(WORD wFlags, BOOL fRegister);

#define RPA_DEFAULT 1

static PENAPPPROC FindRegisterPenApp(void) {
  HMODULE hPenWin = (HMODULE)GetSystemMetrics(SM_PENWINDOWS);
  if (!hPenWin) return NULL;
  return (PENAPPPROC)GetProcAddress(hPenWin, "RegisterPenApp");
}

/* The whole command line picks the mode. The screen-saver kit knows its
   forms: "/s", "-s" and "s", compared without regard to case, start the
   saver, and so do those of a host that lends the saver a window of its
   own; anything else configures. */
static BOOL IsSaverCommandLine(LPCSTR lpszCmdLine) {
  return ScreenSaverMode(lpszCmdLine) != SSM_CONFIGURE;
}

static int RunSaver(HINSTANCE hInst, HINSTANCE hPrevInst) {
  MSG msg;

  if (!CreateSaverWindow(hInst, hPrevInst)) return 0;
  while (GetMessage(&msg, NULL, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return (int)msg.wParam;
}

int PASCAL WinMain(HINSTANCE hInst, HINSTANCE hPrevInst, LPSTR lpszCmdLine,
                   int nCmdShow) {
  PENAPPPROC lpfnRegisterPenApp;
  int nExitCode;

  (void)nCmdShow;
  hMainInstance = hInst;

  lpfnRegisterPenApp = FindRegisterPenApp();
  if (lpfnRegisterPenApp) (*lpfnRegisterPenApp)(RPA_DEFAULT, TRUE);

  LoadString(hInst, IDS_SAVERSECTION, szSaverSection, sizeof(szSaverSection));
  wHelpMessage = RegisterWindowMessage(szSaverSection);
  if (wHelpMessage) InstallHelpHook(hInst);

  if (IsSaverCommandLine(lpszCmdLine))
    nExitCode = RunSaver(hInst, hPrevInst);
  else
    nExitCode = ConfigureSaver(hInst);

  if (lpfnRegisterPenApp) (*lpfnRegisterPenApp)(RPA_DEFAULT, FALSE);
  if (wHelpMessage) RemoveHelpHook();
  return nExitCode;
}

int ConfigureSaver(HINSTANCE hInst) {
  ShowSaverConfigDialog(hInst);
  return 1;
}
