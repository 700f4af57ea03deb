// The commands that read a BMP file, hand it to one toolkit operation and
// write what it gives: info, copy, expand, crop, grey, convert.
#include "quibdib/quibdib.h"

/* The result of an operation written to OUT; both blocks freed. */
static int Finish(HGLOBAL hSource, HGLOBAL hResult, LPCSTR lpszOut) {
  int nResult = EXIT_FAILED;

  if (hResult) {
    nResult = WriteResult(hResult, lpszOut);
    GlobalFree(hResult);
  }
  GlobalFree(hSource);
  return nResult;
}

static void PrintField(LPCSTR lpszName, DWORD dwValue, BOOL fSigned) {
  char szLine[64];

  wsprintf(szLine, fSigned ? "%s=%ld" : "%s=%lu", lpszName, dwValue);
  ConsoleOut(szLine);
}

int CmdInfo(int nArgs, LPSTR FAR* lpArgs) {
  HGLOBAL hDIB;
  BITMAPINFOHEADER FAR* lpbi;

  (void)nArgs;
  hDIB = ReadDIB(lpArgs[0]);
  if (!hDIB) return EXIT_FAILED;
  lpbi = (BITMAPINFOHEADER FAR*)GlobalLock(hDIB);
  PrintField("biSize", lpbi->biSize, FALSE);
  PrintField("biWidth", (DWORD)lpbi->biWidth, TRUE);
  PrintField("biHeight", (DWORD)lpbi->biHeight, TRUE);
  PrintField("biPlanes", lpbi->biPlanes, FALSE);
  PrintField("biBitCount", lpbi->biBitCount, FALSE);
  PrintField("biCompression", lpbi->biCompression, FALSE);
  PrintField("biSizeImage", lpbi->biSizeImage, FALSE);
  PrintField("biXPelsPerMeter", (DWORD)lpbi->biXPelsPerMeter, TRUE);
  PrintField("biYPelsPerMeter", (DWORD)lpbi->biYPelsPerMeter, TRUE);
  PrintField("biClrUsed", lpbi->biClrUsed, FALSE);
  PrintField("biClrImportant", lpbi->biClrImportant, FALSE);
  PrintField("colors", DIBColorCount(lpbi), FALSE);
  PrintField("blocksize", GlobalSize(hDIB), FALSE);
  GlobalUnlock(hDIB);
  GlobalFree(hDIB);
  return EXIT_DONE;
}

int CmdCopy(int nArgs, LPSTR FAR* lpArgs) {
  HGLOBAL hDIB;
  int nResult;

  (void)nArgs;
  hDIB = ReadDIB(lpArgs[0]);
  if (!hDIB) return EXIT_FAILED;
  nResult = WriteResult(hDIB, lpArgs[1]);
  GlobalFree(hDIB);
  return nResult;
}

/* IN read, one operation that takes only the DIB, its result to OUT. */
static int ApplyToFile(LPSTR FAR* lpArgs, HGLOBAL (*lpfnOperation)(HGLOBAL)) {
  HGLOBAL hDIB;

  hDIB = ReadDIB(lpArgs[0]);
  if (!hDIB) return EXIT_FAILED;
  return Finish(hDIB, lpfnOperation(hDIB), lpArgs[1]);
}

int CmdExpand(int nArgs, LPSTR FAR* lpArgs) {
  (void)nArgs;
  return ApplyToFile(lpArgs, RLEtoDIB);
}

int CmdCrop(int nArgs, LPSTR FAR* lpArgs) {
  DWORD aValues[4];
  HGLOBAL hDIB;
  int i;

  (void)nArgs;
  for (i = 0; i < 4; i++) {
    if (!ParseNumber(lpArgs[2 + i], 0, 65535, &aValues[i])) {
      ConsoleError("crop: X, Y, CX and CY are numbers from 0 to 65535");
      PrintUsage(TRUE);
      return EXIT_USAGE;
    }
  }
  hDIB = ReadDIB(lpArgs[0]);
  if (!hDIB) return EXIT_FAILED;
  return Finish(hDIB,
                CropDIB(hDIB, (WORD)aValues[0], (WORD)aValues[1],
                        (WORD)aValues[2], (WORD)aValues[3]),
                lpArgs[1]);
}

int CmdGrey(int nArgs, LPSTR FAR* lpArgs) {
  (void)nArgs;
  return ApplyToFile(lpArgs, GrayDIB);
}

/* The compression named on the command line; rgb when none is. */
static BOOL ParseCompression(int nArgs, LPSTR FAR* lpArgs,
                             WORD FAR* lpwCompression) {
  if (nArgs < 4 || lstrcmpi(lpArgs[3], "rgb") == 0)
    *lpwCompression = BI_RGB;
  else if (lstrcmpi(lpArgs[3], "rle8") == 0)
    *lpwCompression = BI_RLE8;
  else if (lstrcmpi(lpArgs[3], "rle4") == 0)
    *lpwCompression = BI_RLE4;
  else
    return FALSE;
  return TRUE;
}

int CmdConvert(int nArgs, LPSTR FAR* lpArgs) {
  DWORD dwBits;
  WORD wCompression;
  HGLOBAL hDIB, hResult;
  HPALETTE hPal = NULL;
  HBITMAP hbm;

  if (!ParseNumber(lpArgs[2], 0, 32, &dwBits) ||
      !ParseCompression(nArgs, lpArgs, &wCompression)) {
    ConsoleError(
        "convert: BITS is a number, the compression rgb, rle8 or rle4");
    PrintUsage(TRUE);
    return EXIT_USAGE;
  }
  hDIB = ReadDIB(lpArgs[0]);
  if (!hDIB) return EXIT_FAILED;
  if (DIBBitCount(hDIB) != 24) {
    hPal = CreateDIBPalette(hDIB);
    if (!hPal) {
      GlobalFree(hDIB);
      return EXIT_FAILED;
    }
  }
  hbm = DIBtoDDB(hDIB, hPal);
  hResult = NULL;
  if (hbm) {
    hResult = DDBtoDIB(hbm, hPal, (WORD)dwBits, wCompression);
    DeleteObject(hbm);
  }
  if (hPal) DeleteObject(hPal);
  return Finish(hDIB, hResult, lpArgs[1]);
}
