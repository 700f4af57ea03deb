// Pictures for the eye: a packed DIB drawn with DrawDIB onto a 24-bit
// device bitmap, and such a bitmap written as a PNG file (png command).
#include "quibdib/quibdib.h"

BOOL WritePNGRows(LPCSTR lpszFile, LONG lWidth, LONG lHeight,
                  const BYTE FAR* lpBits, DWORD dwStride);

/* A bitmap of the screen's format (24 bits) holding the picture, drawn
   through the picture's own palette; NULL when the toolkit failed. A 24-bit
   picture is drawn without one: a palette selected into a true-colour DC
   maps every colour to its entries, and its own colours are the point. */
HBITMAP RenderDIB(HGLOBAL hDIB) {
  BITMAPINFOHEADER FAR* lpbi;
  LONG lWidth, lHeight;
  HDC hdcScreen, hdcMem;
  HBITMAP hbm, hbmOld;
  HPALETTE hPal;
  BOOL fDrawn, fTrueColour;

  lpbi = (BITMAPINFOHEADER FAR*)GlobalLock(hDIB);
  lWidth = lpbi->biWidth;
  lHeight = lpbi->biHeight < 0 ? -lpbi->biHeight : lpbi->biHeight;
  fTrueColour = lpbi->biBitCount == 24;
  GlobalUnlock(hDIB);

  hPal = fTrueColour ? NULL : CreateDIBPalette(hDIB);
  hdcScreen = GetDC(NULL);
  hbm = CreateCompatibleBitmap(hdcScreen, (int)lWidth, (int)lHeight);
  hdcMem = CreateCompatibleDC(hdcScreen);
  ReleaseDC(NULL, hdcScreen);
  if (!hbm || !hdcMem) {
    ConsoleError("the picture is too large to draw");
    if (hdcMem) DeleteDC(hdcMem);
    if (hbm) DeleteObject(hbm);
    if (hPal) DeleteObject(hPal);
    return NULL;
  }
  hbmOld = (HBITMAP)SelectObject(hdcMem, hbm);
  fDrawn = DrawDIB(hdcMem, hDIB, hPal, 0, 0);
  SelectObject(hdcMem, hbmOld);
  DeleteDC(hdcMem);
  if (hPal) DeleteObject(hPal);
  if (!fDrawn) {
    DeleteObject(hbm);
    return NULL;
  }
  return hbm;
}

/* The bitmap's pixels read back as a 24-bit DIB, bottom row first, and
   handed to the PNG writer. */
BOOL WriteBitmapPNG(HBITMAP hbm, LPCSTR lpszFile) {
  BITMAP bm;
  BITMAPINFOHEADER bi;
  DWORD dwStride;
  HGLOBAL hBits;
  BYTE FAR* lpBits;
  HDC hdc;
  BOOL fDone = FALSE;

  GetObject(hbm, sizeof(bm), &bm);
  dwStride = ((DWORD)bm.bmWidth * 3 + 3) & ~3UL;
  hBits = GlobalAlloc(GMEM_MOVEABLE, dwStride * (DWORD)bm.bmHeight);
  if (!hBits) {
    ConsoleError("not enough memory for the PNG file");
    return FALSE;
  }
  lpBits = (BYTE FAR*)GlobalLock(hBits);
  bi.biSize = sizeof(bi);
  bi.biWidth = bm.bmWidth;
  bi.biHeight = bm.bmHeight;
  bi.biPlanes = 1;
  bi.biBitCount = 24;
  bi.biCompression = BI_RGB;
  bi.biSizeImage = dwStride * (DWORD)bm.bmHeight;
  bi.biXPelsPerMeter = bi.biYPelsPerMeter = 0;
  bi.biClrUsed = bi.biClrImportant = 0;
  hdc = GetDC(NULL);
  if (GetDIBits(hdc, hbm, 0, (UINT)bm.bmHeight, lpBits, (LPBITMAPINFO)&bi,
                DIB_RGB_COLORS) == bm.bmHeight)
    fDone = WritePNGRows(lpszFile, bm.bmWidth, bm.bmHeight, lpBits, dwStride);
  else
    ConsoleError("the picture could not be read back");
  ReleaseDC(NULL, hdc);
  GlobalUnlock(hBits);
  GlobalFree(hBits);
  return fDone;
}

int CmdPng(int nArgs, LPSTR FAR* lpArgs) {
  char szTemp[300];
  HGLOBAL hDIB;
  HBITMAP hbm;
  BOOL fDone;

  (void)nArgs;
  hDIB = ReadDIB(lpArgs[0]);
  if (!hDIB) return EXIT_FAILED;
  hbm = RenderDIB(hDIB);
  GlobalFree(hDIB);
  if (!hbm) return EXIT_FAILED;
  if (!MakeTempName(lpArgs[1], szTemp, sizeof(szTemp))) {
    DeleteObject(hbm);
    ConsoleError("output file name too long");
    return EXIT_FAILED;
  }
  fDone = WriteBitmapPNG(hbm, szTemp);
  DeleteObject(hbm);
  if (!fDone) {
    DiscardOutput(szTemp);
    return EXIT_FAILED;
  }
  if (!CommitOutput(szTemp, lpArgs[1])) {
    ConsoleError("the output file could not be put in place");
    return EXIT_FAILED;
  }
  return EXIT_DONE;
}
