// Output files: a picture written to a temporary name beside the file it
// replaces and renamed into place only once all of it is written, so a
// failed command leaves no file behind and never a half-written one. An
// output named by a symbolic link goes to the link's target; a file that
// is replaced keeps its mode.
#include "quibdib/quibdib.h"

BOOL WriteBitmapPNG(HBITMAP hbm, LPCSTR lpszFile);

/* The target and the temporary name of an output; FALSE, with the
   failure's line, when the names do not fit. */
static BOOL OutputNames(LPCSTR lpszOut, LPSTR lpszTarget, LPSTR lpszTemp,
                        int cbName) {
  if (OutputTarget(lpszOut, lpszTarget, cbName) &&
      MakeTempName(lpszTarget, lpszTemp, cbName))
    return TRUE;
  FileFailed(lpszOut, "the file name is too long");
  return FALSE;
}

/* The finished temporary file put in place of the target. */
static int Commit(LPCSTR lpszOut, LPCSTR lpszTemp, LPCSTR lpszTarget) {
  LPCSTR lpszCause = CommitOutput(lpszTemp, lpszTarget);

  if (lpszCause) return FileFailed(lpszOut, lpszCause);
  return EXIT_DONE;
}

int WriteResult(HGLOBAL hDIB, LPCSTR lpszOut) {
  char szTarget[1024], szTemp[1024];

  if (!OutputNames(lpszOut, szTarget, szTemp, sizeof(szTemp)))
    return EXIT_FAILED;
  if (!WriteDIB(szTemp, hDIB)) {
    LPCSTR lpszCause = CreateError(szTemp);
    DiscardOutput(szTemp);
    return FileFailed(lpszOut, lpszCause);
  }
  return Commit(lpszOut, szTemp, szTarget);
}

int WritePNGResult(HBITMAP hbm, LPCSTR lpszOut) {
  char szTarget[1024], szTemp[1024];

  if (!OutputNames(lpszOut, szTarget, szTemp, sizeof(szTemp)))
    return EXIT_FAILED;
  if (!WriteBitmapPNG(hbm, szTemp)) {
    LPCSTR lpszCause = CreateError(szTemp);
    DiscardOutput(szTemp);
    return FileFailed(lpszOut, lpszCause);
  }
  return Commit(lpszOut, szTemp, szTarget);
}
