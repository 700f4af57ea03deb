// quibdib's entry: the command line read, the command chosen and run, the
// toolkit's warnings echoed while it runs.
#include <cstdio>

#include "quibdib/quibdib.h"

HINSTANCE hQuibdibInstance;

static int UsageError(LPCSTR lpszWhat, LPCSTR lpszArg) {
  char szText[300];

  if (lpszArg) {
    wsprintf(szText, "%s: %.200s", lpszWhat, lpszArg);
    ConsoleError(szText);
  } else {
    ConsoleError(lpszWhat);
  }
  PrintUsage(TRUE);
  return EXIT_USAGE;
}

int PASCAL WinMain(HINSTANCE hInst, HINSTANCE hPrevInst, LPSTR lpszCmdLine,
                   int nCmdShow) {
  static char szArgs[2048];
  LPSTR aArgs[MAX_ARGS];
  const COMMAND FAR* lpCommand;
  int nArgs, nResult;

  (void)hPrevInst;
  (void)nCmdShow;
  hQuibdibInstance = hInst;

  nArgs =
      SplitCommandLine(lpszCmdLine, szArgs, sizeof(szArgs), aArgs, MAX_ARGS);
  if (nArgs < 0) return UsageError("command line too long", NULL);
  if (nArgs == 0 || lstrcmp(aArgs[0], "help") == 0 ||
      lstrcmp(aArgs[0], "--help") == 0) {
    PrintUsage(FALSE);
    return EXIT_DONE;
  }
  lpCommand = FindCommand(aArgs[0]);
  if (!lpCommand) return UsageError("unknown command", aArgs[0]);
  if (nArgs - 1 < lpCommand->nMinArgs || nArgs - 1 > lpCommand->nMaxArgs)
    return UsageError("wrong number of arguments for", aArgs[0]);

  InstallWarningEcho(hInst, lpCommand->lpfnRun != CmdShow);
  nResult = lpCommand->lpfnRun(nArgs - 1, aArgs + 1);
  RemoveWarningEcho();
  ConsoleProgressEnd();
  std::fflush(stdout);
  return nResult;
}
