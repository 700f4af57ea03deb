// Pictures for the eye: a packed DIB drawn with DrawDIB onto a 24-bit
// device bitmap, and such a bitmap written as a PNG file (png command).
#include "quibdib/quibdib.h"

BOOL WritePNGRows(LPCSTR lpszFile, LONG lWidth, LONG lHeight,
                  const BYTE FAR* lpBits, DWORD dwStride);

/* A bitmap of the screen's format (24 bits) holding the picture, drawn
   through the picture's own palette; NULL when no such bitmap can be made
   or DrawDIB did not draw the picture. A 24-bit picture is drawn without
   one: a palette selected into a true-colour DC maps every colour to its
   entries, and its own colours are the point. */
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
  if (!hBits) return FALSE;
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
  ReleaseDC(NULL, hdc);
  GlobalUnlock(hBits);
  GlobalFree(hBits);
  return fDone;
}

int CmdPng(int nArgs, LPSTR FAR* lpArgs) {
  HGLOBAL hDIB;
  HBITMAP hbm;
  int nResult;

  (void)nArgs;
  hDIB = ReadPicture(lpArgs[0], FALSE);
  if (!hDIB) return EXIT_FAILED;
  hbm = RenderDIB(hDIB);
  GlobalFree(hDIB);
  if (!hbm) return FileFailed(lpArgs[0], "the picture could not be drawn");
  nResult = WritePNGResult(hbm, lpArgs[1]);
  DeleteObject(hbm);
  return nResult;
}
