// The command line: split into arguments, and numbers read from them.
#include "quibdib/quibdib.h"

/* Splits lpszLine into at most nMaxArgs arguments, copied into lpszBuffer.
   Blanks separate arguments; double quotes group blanks into one, and a
   backslash before a quote makes it literal, so the process entry can pass
   file names with blanks whole. Returns the count, or -1 when the line does
   not fit or holds too many arguments. */
int SplitCommandLine(LPCSTR lpszLine, LPSTR lpszBuffer, int cbBuffer,
                     LPSTR FAR* lpArgs, int nMaxArgs) {
  int nArgs = 0, cb = 0;
  BOOL fQuoted;

  if (!lpszLine) return 0;
  for (;;) {
    while (*lpszLine == ' ' || *lpszLine == '\t') lpszLine++;
    if (!*lpszLine) return nArgs;
    if (nArgs == nMaxArgs) return -1;
    lpArgs[nArgs++] = lpszBuffer + cb;
    fQuoted = FALSE;
    while (*lpszLine && (fQuoted || (*lpszLine != ' ' && *lpszLine != '\t'))) {
      if (*lpszLine == '"') {
        fQuoted = !fQuoted;
        lpszLine++;
        continue;
      }
      if (*lpszLine == '\\' && (lpszLine[1] == '"' || lpszLine[1] == '\\'))
        lpszLine++;
      if (cb + 1 >= cbBuffer) return -1;
      lpszBuffer[cb++] = *lpszLine++;
    }
    if (cb + 1 >= cbBuffer) return -1;
    lpszBuffer[cb++] = '\0';
  }
}

/* A decimal number from dwMin to dwMax, digits only. */
BOOL ParseNumber(LPCSTR lpszText, DWORD dwMin, DWORD dwMax, DWORD FAR* lpdw) {
  DWORD dwValue = 0;

  if (!lpszText || !*lpszText) return FALSE;
  for (; *lpszText; lpszText++) {
    if (*lpszText < '0' || *lpszText > '9') return FALSE;
    dwValue = dwValue * 10 + (DWORD)(*lpszText - '0');
    if (dwValue > dwMax) return FALSE;
  }
  if (dwValue < dwMin) return FALSE;
  *lpdw = dwValue;
  return TRUE;
}
