// Drawing packed DIBs and device bitmaps, and turning one into the other.
//
// Every operation that selects a palette selects it with the background
// flag FALSE and puts the palette it found back before it returns. The
// stretching operations set COLORONCOLOR on the target and leave it set.
#include <cstdint>
#include <cstring>

#include "dib/dib_internal.h"

static const char szNoDIB[] = "DrawDIB: Keine DIB vorhanden!";
static const char szNoMemory[] =
    "DDBtoDIB: Zu wenig Speicher für DIB vorhanden!";

/* Locks a packed DIB and finds its bits after DIBColorCount entries; NULL
   (and the block left unlocked) when it cannot hold a header: there is
   nothing the platform could draw. */
static const BYTE FAR* LockDIBBits(HGLOBAL hDIB,
                                   const BITMAPINFOHEADER FAR** lplpbi) {
  const BYTE FAR* lpDIB = (const BYTE FAR*)GlobalLock(hDIB);

  if (lpDIB == NULL) return NULL;
  if (GlobalSize(hDIB) < DIB_HEADER_SIZE) {
    GlobalUnlock(hDIB);
    return NULL;
  }
  *lplpbi = (const BITMAPINFOHEADER FAR*)lpDIB;
  return lpDIB + DIB_HEADER_SIZE + 4 * (DWORD)DIBColorCount(*lplpbi);
}

/* Draws a packed DIB at its own size (fStretch FALSE) or into the
   rectangle x, y, cx, cy. TRUE once the platform has drawn it; a transfer
   that the platform refuses (a form it cannot draw, bits beyond the block)
   answers 0, so that no picture is reported drawn that was not. */
static BOOL PaintDIB(HDC hdc, HGLOBAL hDIB, HPALETTE hPal, int16_t x, int16_t y,
                     int16_t cx, int16_t cy, BOOL fStretch) {
  const BITMAPINFOHEADER FAR* lpbi;
  const BYTE FAR* lpBits;
  HPALETTE hOldPal = NULL;
  int16_t nWidth, nHeight;
  int nScans;

  if (hDIB == NULL) {
    DIBWarning(szNoDIB);
    return 0;
  }
  lpBits = LockDIBBits(hDIB, &lpbi);
  if (lpBits == NULL) return 0; /* as a refused platform call */
  nWidth = (int16_t)LOWORD(lpbi->biWidth);
  nHeight = (int16_t)LOWORD(lpbi->biHeight);

  if (hPal) {
    hOldPal = SelectPalette(hdc, hPal, FALSE);
    RealizePalette(hdc);
  }
  if (fStretch) {
    SetStretchBltMode(hdc, COLORONCOLOR);
    nScans =
        StretchDIBits(hdc, x, y, cx, cy, 0, 0, nWidth, nHeight, lpBits,
                      (const BITMAPINFO FAR*)lpbi, DIB_RGB_COLORS, SRCCOPY);
  } else {
    nScans =
        SetDIBitsToDevice(hdc, x, y, nWidth, nHeight, 0, 0, 0, (UINT)nHeight,
                          lpBits, (const BITMAPINFO FAR*)lpbi, DIB_RGB_COLORS);
  }
  if (hPal) SelectPalette(hdc, hOldPal, FALSE);
  GlobalUnlock(hDIB);
  return nScans != 0 ? TRUE : 0;
}

BOOL DrawDIB(HDC hdc, HGLOBAL hDIB, HPALETTE hPal, int16_t x, int16_t y) {
  return PaintDIB(hdc, hDIB, hPal, x, y, 0, 0, FALSE);
}

/* Reports a missing DIB with DrawDIB's text, as it always has. */
BOOL StretchDIB(HDC hdc, HGLOBAL hDIB, HPALETTE hPal, int16_t x, int16_t y,
                int16_t width, int16_t height) {
  return PaintDIB(hdc, hDIB, hPal, x, y, width, height, TRUE);
}

/* Draws a device bitmap through a memory DC, at its own size (fStretch
   FALSE) or into the rectangle x, y, cx, cy. */
static BOOL PaintDDB(HDC hdc, HBITMAP hBitmap, HPALETTE hPal, int16_t x,
                     int16_t y, int16_t cx, int16_t cy, BOOL fStretch,
                     LPCSTR lpszNoDDB, LPCSTR lpszNoDC) {
  HDC hdcMem;
  HPALETTE hOldPal = NULL, hOldMemPal = NULL;
  HBITMAP hOldBitmap;
  BITMAP bm;

  if (hBitmap == NULL) {
    DIBWarning(lpszNoDDB);
    return 0;
  }
  hdcMem = CreateCompatibleDC(hdc);
  if (hdcMem == NULL) {
    DIBWarning(lpszNoDC);
    return 0;
  }
  if (hPal) {
    hOldPal = SelectPalette(hdc, hPal, FALSE);
    hOldMemPal = SelectPalette(hdcMem, hPal, FALSE);
    RealizePalette(hdc);
    RealizePalette(hdcMem);
  }
  memset(&bm, 0, sizeof(bm));
  GetObject(hBitmap, sizeof(bm), &bm);
  if (fStretch) SetStretchBltMode(hdc, COLORONCOLOR);
  hOldBitmap = (HBITMAP)SelectObject(hdcMem, hBitmap);

  if (fStretch)
    StretchBlt(hdc, x, y, cx, cy, hdcMem, 0, 0, bm.bmWidth, bm.bmHeight,
               SRCCOPY);
  else
    BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, hdcMem, 0, 0, SRCCOPY);

  if (hPal) {
    SelectPalette(hdc, hOldPal, FALSE);
    SelectPalette(hdcMem, hOldMemPal, FALSE);
  }
  /* the bitmap leaves the memory DC before the DC goes */
  if (hOldBitmap) SelectObject(hdcMem, hOldBitmap);
  DeleteDC(hdcMem);
  return TRUE;
}

BOOL DrawDDB(HDC hdc, HBITMAP hBitmap, HPALETTE hPal, int16_t x, int16_t y) {
  return PaintDDB(hdc, hBitmap, hPal, x, y, 0, 0, FALSE,
                  "DrawDDB: Keine DDB vorhanden!",
                  "DrawDDB: Kein Speicherausgabekontext verfügbar!");
}

BOOL StretchDDB(HDC hdc, HBITMAP hBitmap, HPALETTE hPal, int16_t x, int16_t y,
                int16_t width, int16_t height) {
  return PaintDDB(hdc, hBitmap, hPal, x, y, width, height, TRUE,
                  "StretchDDB: Keine DDB vorhanden!",
                  "StretchDDB: Kein Speicherausgabekontext verfügbar!");
}

/* The byte size of uncompressed bits: whole 32-bit words per row. Reckoned
   in 64 bits, so that a bit count and width whose product wraps 32 bits
   give their true size rather than a small one; sizes past 32 bits (asked
   by division, never by a product that could wrap) answer 0xFFFFFFFF,
   which no block can hold. */
static DWORD ImageSize(const BITMAPINFOHEADER FAR* lpbi) {
  int64_t cbRow;

  cbRow = DIBRowSize(lpbi->biWidth, lpbi->biBitCount);
  if (cbRow < 0 || lpbi->biHeight < 0) return 0xFFFFFFFF;
  if (cbRow != 0 && lpbi->biHeight > 0xFFFFFFFF / cbRow) return 0xFFFFFFFF;
  return (DWORD)(cbRow * lpbi->biHeight);
}

/* Gives up a conversion after the screen DC was taken: the previous
   palette selected back, the DC released and the block freed. */
static HGLOBAL AbandonDIB(HGLOBAL hDIB, HDC hdc, HPALETTE hOldPal) {
  SelectPalette(hdc, hOldPal, FALSE);
  ReleaseDC(NULL, hdc);
  GlobalFree(hDIB);
  return NULL;
}

/* A new packed DIB of the bitmap's pixels in the bit count (0: the
   bitmap's own) and compression asked for, its colours matched to the
   palette (the default palette when none is given). */
HGLOBAL DDBtoDIB(HBITMAP hBitmap, HPALETTE hPal, WORD wBitCount,
                 WORD wCompression) {
  BITMAP bm;
  BITMAPINFOHEADER bi;
  LPBITMAPINFOHEADER lpbi;
  HGLOBAL hDIB, hResized;
  HDC hdc;
  HPALETTE hOldPal;
  DWORD dwTable, dwSize;
  int nScans;

  if (hBitmap == NULL) {
    DIBWarning("DDBtoDIB: Keine DDB vorhanden!");
    return NULL;
  }
  if (hPal == NULL) hPal = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
  memset(&bm, 0, sizeof(bm));
  GetObject(hBitmap, sizeof(bm), &bm);
  if (wBitCount == 0) wBitCount = (WORD)(bm.bmPlanes * bm.bmBitsPixel);

  memset(&bi, 0, sizeof(bi));
  bi.biSize = DIB_HEADER_SIZE;
  bi.biWidth = bm.bmWidth;
  bi.biHeight = bm.bmHeight;
  bi.biPlanes = 1;
  bi.biBitCount = wBitCount;
  bi.biCompression = wCompression;
  bi.biSizeImage = 0;
  bi.biXPelsPerMeter = DIB_PELS_PER_METER;
  bi.biYPelsPerMeter = DIB_PELS_PER_METER;
  bi.biClrUsed = 0;
  bi.biClrUsed = DIBColorCount(&bi);
  bi.biClrImportant = 0;

  hDIB = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                     DIB_HEADER_SIZE + 4 * bi.biClrUsed);
  if (hDIB == NULL) {
    DIBWarning(szNoMemory);
    return NULL;
  }
  lpbi = (LPBITMAPINFOHEADER)GlobalLock(hDIB);
  *lpbi = bi;

  hdc = GetDC(NULL);
  hOldPal = SelectPalette(hdc, hPal, FALSE);
  RealizePalette(hdc);

  /* Without bits the call fills in the header and the colour table. */
  GetDIBits(hdc, hBitmap, 0, LOWORD(bi.biHeight), NULL, (LPBITMAPINFO)lpbi,
            DIB_RGB_COLORS);
  bi = *lpbi;
  GlobalUnlock(hDIB);

  if (bi.biSizeImage == 0) {
    if (bi.biCompression != BI_RGB) {
      DIBWarning("DDBtoDIB: Fehler in GetDIBits bei RLE-DIBs!");
      return AbandonDIB(hDIB, hdc, hOldPal);
    }
    bi.biSizeImage = ImageSize(&bi);
  }

  /* The block ends where the bits end. A size past 32 bits is more than
     any block holds. */
  dwTable = DIB_HEADER_SIZE + 4 * (DWORD)DIBColorCount(&bi);
  dwSize = dwTable + bi.biSizeImage;
  hResized = dwSize >= dwTable
                 ? GlobalReAlloc(hDIB, dwSize, GMEM_MOVEABLE | GMEM_ZEROINIT)
                 : NULL;
  if (hResized == NULL) {
    DIBWarning(szNoMemory);
    return AbandonDIB(hDIB, hdc, hOldPal);
  }
  hDIB = hResized;

  lpbi = (LPBITMAPINFOHEADER)GlobalLock(hDIB);
  *lpbi = bi;
  nScans = GetDIBits(
      hdc, hBitmap, 0, LOWORD(bi.biHeight),
      (BYTE FAR*)lpbi + DIB_HEADER_SIZE + 4 * (DWORD)DIBColorCount(lpbi),
      (LPBITMAPINFO)lpbi, DIB_RGB_COLORS);
  GlobalUnlock(hDIB);
  SelectPalette(hdc, hOldPal, FALSE);
  ReleaseDC(NULL, hdc);

  if (nScans == 0) {
    DIBWarning("DDBtoDIB: Fehler in GetDIBits bei Datenübertragung!");
    GlobalFree(hDIB);
    return NULL;
  }
  return hDIB;
}

/* Duplicates any global block: the whole size that GlobalSize reports,
   copied in one call that crosses 64 KB boundaries. */
HGLOBAL CopyDIB(HGLOBAL hDIB) {
  DWORD dwSize;
  HGLOBAL hCopy;
  const void FAR* lpSource;
  void FAR* lpCopy;

  if (hDIB == NULL) {
    DIBWarning("CopyDIB: Keine DIB vorhanden!");
    return NULL;
  }
  dwSize = GlobalSize(hDIB);
  hCopy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, dwSize);
  if (hCopy == NULL) {
    DIBWarning("CopyDIB: Zu wenig Speicher für DIB vorhanden!");
    return NULL;
  }
  lpSource = GlobalLock(hDIB);
  lpCopy = GlobalLock(hCopy);
  hmemcpy(lpCopy, lpSource, dwSize);
  GlobalUnlock(hDIB);
  GlobalUnlock(hCopy);
  return hCopy;
}
