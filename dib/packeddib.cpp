// The packed DIB: its field readers, its colour count, and the palette and
// device bitmap made from it.
//
// A packed DIB is one global block: the 40-byte BITMAPINFOHEADER, the colour
// table of DIBColorCount entries from offset 40, then the pixel bits. Every
// operation here locks the block after its null test and unlocks it on every
// way out, and reads nothing beyond the block's size: a header whose colour
// table or bits would reach past the end of the block is refused.
#include <cstdint>
#include <cstring>

#include "dib/dib_internal.h"

static const char szNoMemory[] =
    "CreateDIBPalette: Zu wenig Speicher vorhanden!";
static const char szNoDIB[] = "DIBtoDDB: Keine DIB vorhanden!";

/* Reads the 16-bit field at wOffset of the locked block (the low half of a
   32-bit field is its first two bytes); 0 when the block is too short. */
static WORD ReadDIBField(HGLOBAL hDIB, LPCSTR lpszNullText, WORD wOffset) {
  const BYTE FAR* lpBits;
  WORD wValue = 0;

  if (hDIB == NULL) {
    DIBWarning(lpszNullText);
    return 0;
  }
  lpBits = (const BYTE FAR*)GlobalLock(hDIB);
  if (lpBits == NULL) {
    DIBWarning(lpszNullText);
    return 0;
  }
  if (GlobalSize(hDIB) >= (DWORD)wOffset + 2)
    wValue = (WORD)(lpBits[wOffset] | (lpBits[wOffset + 1] << 8));
  GlobalUnlock(hDIB);
  return wValue;
}

const BYTE FAR* LockSourceDIB(HGLOBAL hDIB, LPCSTR lpszNoDIB, LPCSTR lpszOS2,
                              LPCSTR lpszRLE) {
  const BYTE FAR* lpDIB;
  const BITMAPINFOHEADER FAR* lpbi;

  if (hDIB == NULL) {
    DIBWarning(lpszNoDIB);
    return NULL;
  }
  lpDIB = (const BYTE FAR*)GlobalLock(hDIB);
  if (lpDIB == NULL) {
    DIBWarning(lpszNoDIB);
    return NULL;
  }
  lpbi = (const BITMAPINFOHEADER FAR*)lpDIB;
  if (GlobalSize(hDIB) < DIB_HEADER_SIZE || lpbi->biSize != DIB_HEADER_SIZE) {
    DIBWarning(lpszOS2);
    GlobalUnlock(hDIB);
    return NULL;
  }
  if (lpszRLE != NULL && lpbi->biCompression != BI_RGB) {
    DIBWarning(lpszRLE);
    GlobalUnlock(hDIB);
    return NULL;
  }
  return lpDIB;
}

/* True when the pixel bits that a transfer of this header reads lie within
   a block of cbBlock bytes from offBits on: whole 32-bit words per row for
   uncompressed bits, biSizeImage for run-length bits. The rows are counted
   against the room by division: their product with the row size could
   wrap even 64 bits (a row of 2^44 bytes times 2^31 rows). */
static BOOL BitsFitBlock(const BITMAPINFOHEADER FAR* lpbi, DWORD offBits,
                         DWORD cbBlock) {
  int64_t cx, cy;
  uint64_t cbRow, cbRoom;

  if (offBits > cbBlock) return FALSE;
  cbRoom = cbBlock - offBits;
  if (lpbi->biCompression != BI_RGB) return lpbi->biSizeImage <= cbRoom;
  cx = lpbi->biWidth;
  cy = lpbi->biHeight;
  if (cx < 0) return FALSE;
  if (cy < 0) cy = -cy;
  cbRow = (uint64_t)DIBRowSize(cx, lpbi->biBitCount);
  return cbRow == 0 || (uint64_t)cy <= cbRoom / cbRow;
}

int16_t DIBWidth(HGLOBAL hDIB) {
  return (int16_t)ReadDIBField(hDIB, "Fehler 1", 4);
}

int16_t DIBHeight(HGLOBAL hDIB) {
  return (int16_t)ReadDIBField(hDIB, "Fehler 2 ", 8);
}

WORD DIBBitCount(HGLOBAL hDIB) { return ReadDIBField(hDIB, "Fehler 3", 14); }

/* Number of colour-table entries: biClrUsed when set, none for 24 bits
   (and for the other deep formats), else the full table of the bit count. */
WORD DIBColorCount(const BITMAPINFOHEADER FAR* lpbi) {
  if (lpbi->biClrUsed != 0) return LOWORD(lpbi->biClrUsed);
  if (lpbi->biBitCount > 8) return 0;
  return (WORD)(1u << lpbi->biBitCount);
}

/* Fills the palette's entries: from the colour table (red and blue change
   places), or the fixed colour cube of a true-colour DIB. */
static void FillPaletteEntries(LPLOGPALETTE lpPal, const BYTE FAR* lpTable,
                               BOOL fCube) {
  PALETTEENTRY FAR* lpEntry = lpPal->palPalEntry;
  WORD i;

  for (i = 0; i < lpPal->palNumEntries; i++, lpEntry++) {
    if (fCube) {
      lpEntry->peRed = (BYTE)(32 * (i % 8));
      lpEntry->peGreen = (BYTE)(32 * ((i / 8) % 8));
      lpEntry->peBlue = (BYTE)(64 * (i / 64));
    } else {
      lpEntry->peRed = lpTable[4 * i + 2];
      lpEntry->peGreen = lpTable[4 * i + 1];
      lpEntry->peBlue = lpTable[4 * i];
    }
    lpEntry->peFlags = 0;
  }
}

HPALETTE CreateDIBPalette(HGLOBAL hDIB) {
  const BYTE FAR* lpDIB;
  BITMAPINFOHEADER bi;
  DWORD cbBlock, nColors, cbPalette;
  BOOL fCube;
  HLOCAL hPal;
  LPLOGPALETTE lpPal;
  HPALETTE hPalette;

  if (hDIB == NULL) {
    DIBWarning("Fehler 3");
    return NULL;
  }
  lpDIB = (const BYTE FAR*)GlobalLock(hDIB);
  if (lpDIB == NULL) {
    DIBWarning("Fehler 3");
    return NULL;
  }
  cbBlock = GlobalSize(hDIB);
  if (cbBlock < DIB_HEADER_SIZE) {
    DIBWarning("Fehler 4");
    GlobalUnlock(hDIB);
    return NULL;
  }
  memcpy(&bi, lpDIB, sizeof(bi));
  if (bi.biSize != DIB_HEADER_SIZE) {
    DIBWarning("Fehler 4");
    GlobalUnlock(hDIB);
    return NULL;
  }

  nColors = DIBColorCount(&bi);
  fCube = nColors == 0 && bi.biBitCount == 24;
  if (nColors == 0 && !fCube) {
    GlobalUnlock(hDIB);
    return NULL;
  }
  if (!fCube && DIB_HEADER_SIZE + 4 * nColors > cbBlock) {
    /* the colour table reaches past the end of the block */
    GlobalUnlock(hDIB);
    return NULL;
  }
  if (fCube) nColors = 256;

  /* The size is reckoned in 32 bits: a table that would not fit a local
     block of 64 KB is as much a lack of memory as a failed allocation. */
  cbPalette = sizeof(LOGPALETTE) + 4 * nColors;
  hPal =
      cbPalette <= 0xFFFF ? LocalAlloc(LMEM_ZEROINIT, (UINT)cbPalette) : NULL;
  if (hPal == NULL) {
    DIBWarning(szNoMemory);
    GlobalUnlock(hDIB);
    return NULL;
  }
  lpPal = (LPLOGPALETTE)LocalLock(hPal);
  if (lpPal == NULL) {
    LocalFree(hPal);
    DIBWarning(szNoMemory);
    GlobalUnlock(hDIB);
    return NULL;
  }
  lpPal->palVersion = 0x300;
  lpPal->palNumEntries = (WORD)nColors;
  FillPaletteEntries(lpPal, lpDIB + DIB_HEADER_SIZE, fCube);

  hPalette = CreatePalette(lpPal);
  LocalUnlock(hPal);
  LocalFree(hPal);
  GlobalUnlock(hDIB);
  return hPalette;
}

HBITMAP DIBtoDDB(HGLOBAL hDIB, HPALETTE hPal) {
  const BYTE FAR* lpDIB;
  const BITMAPINFOHEADER FAR* lpbi;
  DWORD offBits;
  HDC hdc;
  HPALETTE hOldPal = NULL;
  HBITMAP hBitmap;

  if (hDIB == NULL) {
    DIBWarning(szNoDIB);
    return NULL;
  }
  lpDIB = (const BYTE FAR*)GlobalLock(hDIB);
  if (lpDIB == NULL) {
    DIBWarning(szNoDIB);
    return NULL;
  }
  if (GlobalSize(hDIB) < DIB_HEADER_SIZE) {
    GlobalUnlock(hDIB);
    return NULL;
  }
  lpbi = (const BITMAPINFOHEADER FAR*)lpDIB;
  /* The table and the bits are found after a 40-byte header: a longer or
     shorter one would make a wrong picture. */
  if (lpbi->biSize != DIB_HEADER_SIZE) {
    DIBWarning("Fehler 4");
    GlobalUnlock(hDIB);
    return NULL;
  }
  offBits = DIB_HEADER_SIZE + 4 * (DWORD)DIBColorCount(lpbi);
  if (!BitsFitBlock(lpbi, offBits, GlobalSize(hDIB))) {
    /* the colour table or the bits reach past the end of the block */
    GlobalUnlock(hDIB);
    return NULL;
  }

  hdc = GetDC(NULL);
  if (hPal) {
    hOldPal = SelectPalette(hdc, hPal, FALSE);
    RealizePalette(hdc);
  }
  hBitmap = CreateDIBitmap(hdc, lpbi, CBM_INIT, lpDIB + offBits,
                           (const BITMAPINFO FAR*)lpDIB, DIB_RGB_COLORS);
  if (hPal) SelectPalette(hdc, hOldPal, FALSE);
  ReleaseDC(NULL, hdc);
  GlobalUnlock(hDIB);
  return hBitmap;
}
