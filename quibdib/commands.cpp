// The commands that read a BMP file, hand it to one toolkit operation and
// write what it gives: info, copy, expand, crop, grey, convert.
#include <algorithm>
#include <cstdint>

#include "quibdib/quibdib.h"

/* The result of an operation written to OUT, or the failure named; both
   blocks freed. */
static int Finish(LPCSTR lpszIn, HGLOBAL hSource, HGLOBAL hResult,
                  LPCSTR lpszOut, LPCSTR lpszOperation, UINT nWarnings) {
  int nResult;

  if (hResult) {
    nResult = WriteResult(hResult, lpszOut);
    GlobalFree(hResult);
  } else {
    nResult = OperationFailed(lpszIn, lpszOperation, nWarnings);
  }
  GlobalFree(hSource);
  return nResult;
}

static void PrintField(LPCSTR lpszName, DWORD dwValue, BOOL fSigned) {
  char szLine[64];

  wsprintf(szLine, fSigned ? "%s=%ld" : "%s=%lu", lpszName, dwValue);
  ConsoleOut(szLine);
}

static void PrintHeader(const BITMAPINFOHEADER FAR* lpbi, DWORD dwColors,
                        DWORD dwBlockSize) {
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
  PrintField("colors", dwColors, FALSE);
  PrintField("blocksize", dwBlockSize, FALSE);
}

/* The header only: ReadDIBInfo's for the toolkit's forms, the file's own
   fields for the others; colors and blocksize are those of the packed DIB
   that the input stage makes of the file. */
int CmdInfo(int nArgs, LPSTR FAR* lpArgs) {
  PICTUREHEAD head;
  OFSTRUCT of;
  HFILE hFile;
  HGLOBAL hInfo;
  BITMAPINFOHEADER FAR* lpbi;
  BITMAPINFOHEADER bi;
  WORD wBits;
  UINT nWarnings = WarningsEchoed();

  (void)nArgs;
  if (!ReadPictureHead(lpArgs[0], &head)) return EXIT_FAILED;
  if (!head.fToolkit) {
    wBits = PlainBitCount(&head.bi);
    PrintHeader(&head.bi, wBits <= 8 ? 1u << wBits : 0,
                PlainSize(&head.bi, wBits));
    return EXIT_DONE;
  }
  hFile = OpenFile(lpArgs[0], &of, OF_READ);
  hInfo = hFile == HFILE_ERROR ? NULL : ReadDIBInfo(hFile);
  if (hFile != HFILE_ERROR) _lclose(hFile);
  if (!hInfo) return OperationFailed(lpArgs[0], "ReadDIBInfo", nWarnings);
  lpbi = (BITMAPINFOHEADER FAR*)GlobalLock(hInfo);
  bi = *lpbi;
  /* a size claimed past 32 bits shows as the most a DWORD holds */
  PrintHeader(&bi, DIBColorCount(&bi),
              (DWORD)std::min<uint64_t>(
                  (uint64_t)GlobalSize(hInfo) + bi.biSizeImage, 0xFFFFFFFFu));
  GlobalUnlock(hInfo);
  GlobalFree(hInfo);
  return EXIT_DONE;
}

int CmdCopy(int nArgs, LPSTR FAR* lpArgs) {
  HGLOBAL hDIB;
  int nResult;

  (void)nArgs;
  hDIB = ReadPicture(lpArgs[0], FALSE);
  if (!hDIB) return EXIT_FAILED;
  nResult = WriteResult(hDIB, lpArgs[1]);
  GlobalFree(hDIB);
  return nResult;
}

/* IN read, one operation that takes only the DIB, its result to OUT. */
static int ApplyToFile(LPSTR FAR* lpArgs, BOOL fPlain,
                       HGLOBAL (*lpfnOperation)(HGLOBAL),
                       LPCSTR lpszOperation) {
  HGLOBAL hDIB;
  UINT nWarnings;

  hDIB = ReadPicture(lpArgs[0], fPlain);
  if (!hDIB) return EXIT_FAILED;
  nWarnings = WarningsEchoed();
  return Finish(lpArgs[0], hDIB, lpfnOperation(hDIB), lpArgs[1], lpszOperation,
                nWarnings);
}

int CmdExpand(int nArgs, LPSTR FAR* lpArgs) {
  (void)nArgs;
  return ApplyToFile(lpArgs, FALSE, RLEtoDIB, "RLEtoDIB");
}

int CmdGrey(int nArgs, LPSTR FAR* lpArgs) {
  (void)nArgs;
  return ApplyToFile(lpArgs, TRUE, GrayDIB, "GrayDIB");
}

/* The rectangle clipped to the picture: the part of it inside. A rectangle
   with no pixel inside asks for nothing that can be made. */
int CmdCrop(int nArgs, LPSTR FAR* lpArgs) {
  DWORD aValues[4];
  HGLOBAL hDIB;
  LONG lWidth, lHeight;
  DWORD cx, cy;
  char szText[200];
  int i;
  UINT nWarnings;

  (void)nArgs;
  for (i = 0; i < 4; i++) {
    if (!ParseNumber(lpArgs[2 + i], 0, 65535, &aValues[i]))
      return UsageFailed("crop: X, Y, CX and CY are numbers from 0 to 65535");
  }
  hDIB = ReadPicture(lpArgs[0], TRUE);
  if (!hDIB) return EXIT_FAILED;
  lWidth = DIBWidth(hDIB) & 0xFFFFL;
  lHeight = DIBHeight(hDIB) & 0xFFFFL;
  if (aValues[0] >= (DWORD)lWidth || aValues[1] >= (DWORD)lHeight ||
      aValues[2] == 0 || aValues[3] == 0) {
    GlobalFree(hDIB);
    wsprintf(szText,
             "crop: the rectangle %lu,%lu %lux%lu has no pixel inside the "
             "picture of %ldx%ld",
             aValues[0], aValues[1], aValues[2], aValues[3], lWidth, lHeight);
    return UsageFailed(szText);
  }
  cx = aValues[2] < (DWORD)lWidth - aValues[0] ? aValues[2]
                                               : (DWORD)lWidth - aValues[0];
  cy = aValues[3] < (DWORD)lHeight - aValues[1] ? aValues[3]
                                                : (DWORD)lHeight - aValues[1];
  nWarnings = WarningsEchoed();
  return Finish(
      lpArgs[0], hDIB,
      CropDIB(hDIB, (WORD)aValues[0], (WORD)aValues[1], (WORD)cx, (WORD)cy),
      lpArgs[1], "CropDIB", nWarnings);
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

/* A DIB through a device bitmap into a new DIB of the bit count and
   compression asked for, its colours matched to its own palette (the
   default palette for a 24-bit picture). */
HGLOBAL ConvertDIB(HGLOBAL hDIB, WORD wBits, WORD wCompression) {
  HPALETTE hPal = NULL;
  HBITMAP hbm;
  HGLOBAL hResult = NULL;

  if (DIBBitCount(hDIB) != 24) {
    hPal = CreateDIBPalette(hDIB);
    if (!hPal) return NULL;
  }
  hbm = DIBtoDDB(hDIB, hPal);
  if (hbm) {
    hResult = DDBtoDIB(hbm, hPal, wBits, wCompression);
    DeleteObject(hbm);
  }
  if (hPal) DeleteObject(hPal);
  return hResult;
}

int CmdConvert(int nArgs, LPSTR FAR* lpArgs) {
  DWORD dwBits;
  WORD wCompression;
  HGLOBAL hDIB;
  char szText[300];
  UINT nWarnings;

  if (!ParseNumber(lpArgs[2], 0, 0xFFFF, &dwBits) ||
      (dwBits != 1 && dwBits != 4 && dwBits != 8 && dwBits != 24)) {
    wsprintf(szText, "convert writes 1, 4, 8 or 24 bits, not %.200s",
             lpArgs[2]);
    return UsageFailed(szText);
  }
  if (!ParseCompression(nArgs, lpArgs, &wCompression)) {
    wsprintf(szText, "convert compresses with rgb, rle8 or rle4, not %.200s",
             lpArgs[3]);
    return UsageFailed(szText);
  }
  hDIB = ReadPicture(lpArgs[0], FALSE);
  if (!hDIB) return EXIT_FAILED;
  nWarnings = WarningsEchoed();
  return Finish(lpArgs[0], hDIB, ConvertDIB(hDIB, (WORD)dwBits, wCompression),
                lpArgs[1], "the conversion through a device bitmap", nWarnings);
}
