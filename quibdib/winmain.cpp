// quibdib's entry: the command line read, the command chosen and run, the
// toolkit's warnings echoed while it runs. Every failure ends with one line
// of quibdib's own: what went wrong, for a usage error after the usage it
// breaks; the file and the cause, for a failure of the work.
#include "quibdib/quibdib.h"

HINSTANCE hQuibdibInstance;
static const COMMAND FAR* lpRunning; /* the command being read or run */

int UsageFailed(LPCSTR lpszText) {
  if (lpRunning)
    PrintCommandUsage(lpRunning);
  else
    PrintUsage(TRUE);
  ConsoleError(lpszText);
  return EXIT_USAGE;
}

int FileFailed(LPCSTR lpszFile, LPCSTR lpszCause) {
  char szText[1200];

  wsprintf(szText, "%.900s: %.250s", lpszFile, lpszCause);
  ConsoleError(szText);
  return EXIT_FAILED;
}

/* An operation that gave nothing: its warning, when it showed one, says
   why; the line names the file and the operation either way. */
int OperationFailed(LPCSTR lpszFile, LPCSTR lpszOperation, UINT nWarnings) {
  char szCause[200];

  wsprintf(szCause,
           WarningsEchoed() != nWarnings ? "%s refused it (see the warning "
                                           "above)"
                                         : "%s failed",
           lpszOperation);
  return FileFailed(lpszFile, szCause);
}

/* Arguments that begin with two dashes are flags; a command knows at most
   one. */
static LPCSTR UnknownFlag(const COMMAND FAR* lpCommand, int nArgs,
                          LPSTR FAR* lpArgs) {
  int i;

  for (i = 0; i < nArgs; i++) {
    if (lpArgs[i][0] != '-' || lpArgs[i][1] != '-') continue;
    if (lpCommand->lpszFlag && lstrcmp(lpArgs[i], lpCommand->lpszFlag) == 0)
      continue;
    return lpArgs[i];
  }
  return NULL;
}

int PASCAL WinMain(HINSTANCE hInst, HINSTANCE hPrevInst, LPSTR lpszCmdLine,
                   int nCmdShow) {
  static char szArgs[2048];
  char szText[300];
  LPSTR aArgs[MAX_ARGS];
  LPCSTR lpszFlag;
  int nArgs, nResult;

  (void)hPrevInst;
  (void)nCmdShow;
  hQuibdibInstance = hInst;
  lpRunning = NULL;

  nArgs =
      SplitCommandLine(lpszCmdLine, szArgs, sizeof(szArgs), aArgs, MAX_ARGS);
  if (nArgs < 0) return UsageFailed("the command line is too long");
  if (nArgs == 0) return UsageFailed("no command given");
  if (lstrcmp(aArgs[0], "help") == 0 || lstrcmp(aArgs[0], "--help") == 0) {
    PrintUsage(FALSE);
    return EXIT_DONE;
  }
  lpRunning = FindCommand(aArgs[0]);
  if (!lpRunning) {
    wsprintf(szText, "unknown command %.200s", aArgs[0]);
    return UsageFailed(szText);
  }
  lpszFlag = UnknownFlag(lpRunning, nArgs - 1, aArgs + 1);
  if (lpszFlag) {
    wsprintf(szText, "%s: unknown flag %.200s", lpRunning->lpszName, lpszFlag);
    return UsageFailed(szText);
  }
  if (nArgs - 1 < lpRunning->nMinArgs || nArgs - 1 > lpRunning->nMaxArgs) {
    wsprintf(szText, "%s takes %s", lpRunning->lpszName, lpRunning->lpszArgs);
    return UsageFailed(szText);
  }

  InstallWarningEcho(hInst, TRUE);
  nResult = lpRunning->lpfnRun(nArgs - 1, aArgs + 1);
  RemoveWarningEcho();
  ConsoleProgressEnd();
  return nResult;
}
