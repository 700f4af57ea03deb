// Output files: a packed DIB written to a temporary name beside OUT and
// renamed into place only once WriteDIB has written all of it, so a failed
// command leaves no file behind and never a half-written one.
#include "quibdib/quibdib.h"

int WriteResult(HGLOBAL hDIB, LPCSTR lpszOut) {
  char szTemp[300];

  if (!MakeTempName(lpszOut, szTemp, sizeof(szTemp))) {
    ConsoleError("output file name too long");
    return EXIT_FAILED;
  }
  if (!WriteDIB(szTemp, hDIB)) {
    DiscardOutput(szTemp);
    return EXIT_FAILED;
  }
  if (!CommitOutput(szTemp, lpszOut)) {
    ConsoleError("the output file could not be put in place");
    return EXIT_FAILED;
  }
  return EXIT_DONE;
}
