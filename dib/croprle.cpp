// Cropping and run-length expansion: two operations that build a new packed
// DIB out of an existing one and leave the source as it was.
//
// Both write the new header and colour table themselves and then fill the
// pixel bits: 1-, 4- and 8-bit crops and the 8-bit expansion are drawn by
// the "DIB" driver into the new block itself; the 24-bit crop and the 4-bit
// expansion are loops of their own. The source is locked only during the
// call, and nothing is read outside its block.
#include <cstdint>
#include <cstring>

#include "dib/dib_internal.h"

/* The texts of one operation's warning boxes. */
typedef struct tagCROPRLETEXTS {
  LPCSTR lpszNoDIB;
  LPCSTR lpszOS2;
  LPCSTR lpszDamaged;
  LPCSTR lpszNoMemory;
  LPCSTR lpszNoDriver;
  LPCSTR lpszTooLarge;
} CROPRLETEXTS;

static const CROPRLETEXTS CropTexts = {
    "CropDIB: Keine DIB vorhanden!",
    "CropDIB: Keine Unterstützung für OS/2-Bitmaps!",
    "CropDIB: Fehlerhafte DIB!",
    "CropDIB: Zu wenig Speicher für DIB vorhanden!",
    "CropDIB: DIB-Treiber konnte nicht geladen werden!",
    "CropDIB: Bitmap ist breiter oder höher als 32767 Pixel!",
};

static const CROPRLETEXTS RLETexts = {
    "RLEtoDIB: Keine DIB vorhanden!",
    "RLEtoDIB: Keine Unterstützung für OS/2-Bitmaps!",
    "RLEtoDIB: Fehlerhafte DIB!",
    "RLEtoDIB: Zu wenig Speicher für DIB vorhanden!",
    "RLEtoDIB: DIB-Treiber konnte nicht geladen werden!",
    "RLEtoDIB: Bitmap ist breiter oder höher als 32767 Pixel!",
};

/* The platform draws at most 32767 pixels a side (its 16-bit signed
   coordinates), and the driver's pictures are drawn by it; the loops of
   this file keep the same limit, so that every bit count reaches as far. */
#define MAX_SIDE 0x7FFF

static BOOL SidesFit(LONG lWidth, LONG lHeight) {
  return lWidth <= MAX_SIDE && lHeight <= MAX_SIDE;
}

/* True when the source's sizes are the toolkit's (one plane, a bit count
   of 1, 4, 8 or 24, a width and height of 16 bits, a colour count in
   biClrUsed's low half) and its colour table, and with fRows its
   uncompressed rows, lie within its block. */
static BOOL SourceFitsBlock(HGLOBAL hDIB, const BITMAPINFOHEADER FAR* lpbi,
                            BOOL fRows) {
  uint64_t cbBits;

  switch (lpbi->biBitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
      break;
    default:
      return FALSE;
  }
  if (lpbi->biPlanes != 1 || lpbi->biWidth < 0 || lpbi->biWidth > 0xFFFF ||
      lpbi->biHeight < 0 || lpbi->biHeight > 0xFFFF || lpbi->biClrUsed > 0xFFFF)
    return FALSE;
  cbBits = fRows ? DIBRowSize((DWORD)lpbi->biWidth, lpbi->biBitCount) *
                       (DWORD)lpbi->biHeight
                 : 0;
  return DIB_HEADER_SIZE + 4 * (uint64_t)DIBColorCount(lpbi) + cbBits <=
         GlobalSize(hDIB);
}

/* Allocates the new packed DIB of wWidth x wHeight pixels with the source's
   bit count and colour table, locks it and writes its header and table.
   The block holds 40 bytes, room for the full table of the bit count (or
   for the source's entries, when there are more) and the bits. NULL, with
   the box shown, when the memory is not there. */
static HGLOBAL NewDIBLike(const BITMAPINFOHEADER FAR* lpSource, WORD wWidth,
                          WORD wHeight, const CROPRLETEXTS FAR* lpTexts,
                          BYTE FAR* FAR* lplpNew) {
  WORD wBitCount = lpSource->biBitCount;
  WORD nColors = DIBColorCount(lpSource);
  uint64_t cbImage = DIBRowSize(wWidth, wBitCount) * wHeight;
  uint64_t cbReserve = wBitCount == 24 ? 0 : (uint64_t)1 << wBitCount;
  uint64_t cbBlock;
  HGLOBAL hNew = NULL;
  BITMAPINFOHEADER FAR* lpbi;

  if (cbReserve < nColors) cbReserve = nColors;
  cbBlock = DIB_HEADER_SIZE + 4 * cbReserve + cbImage;
  /* A size beyond 32 bits is as much a lack of memory as a failed call. */
  if (cbBlock <= 0xFFFFFFFFu)
    hNew = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)cbBlock);
  if (hNew == NULL) {
    DIBWarning(lpTexts->lpszNoMemory);
    return NULL;
  }
  *lplpNew = (BYTE FAR*)GlobalLock(hNew);
  lpbi = (BITMAPINFOHEADER FAR*)*lplpNew;
  lpbi->biSize = DIB_HEADER_SIZE;
  lpbi->biWidth = wWidth;
  lpbi->biHeight = wHeight;
  lpbi->biPlanes = 1;
  lpbi->biBitCount = wBitCount;
  lpbi->biCompression = BI_RGB;
  lpbi->biSizeImage = (DWORD)cbImage;
  lpbi->biXPelsPerMeter = DIB_PELS_PER_METER;
  lpbi->biYPelsPerMeter = DIB_PELS_PER_METER;
  lpbi->biClrUsed = nColors;
  lpbi->biClrImportant = 0;
  memcpy(*lplpNew + DIB_HEADER_SIZE,
         (const BYTE FAR*)lpSource + DIB_HEADER_SIZE, 4 * (size_t)nColors);
  return hNew;
}

/* Copies the 24-bit rectangle by hand, row by row: cx pixels of source row
   y + r from column x on go to the start of result row r. Columns and rows
   past the source are left out, so their pixels stay 0. */
static void Crop24(const BYTE FAR* lpSrcBits, DWORD dwSrcWidth,
                   DWORD dwSrcHeight, BYTE FAR* lpNewBits, WORD x, WORD y,
                   WORD cx, WORD cy) {
  DWORD dwSrcRow = (DWORD)DIBRowSize(dwSrcWidth, 24);
  DWORD dwNewRow = (DWORD)DIBRowSize(cx, 24);
  DWORD dwPixels, r;

  if (x >= dwSrcWidth) return;
  dwPixels = dwSrcWidth - x < cx ? dwSrcWidth - x : cx;
  for (r = 0; r < cy && y + r < dwSrcHeight; r++)
    memcpy(lpNewBits + r * dwNewRow, lpSrcBits + (y + r) * dwSrcRow + 3L * x,
           3 * (size_t)dwPixels);
}

HGLOBAL CropDIB(HGLOBAL hDIB, WORD x, WORD y, WORD cx, WORD cy) {
  const BYTE FAR* lpDIB;
  const BITMAPINFOHEADER FAR* lpbi;
  const BYTE FAR* lpBits;
  BYTE FAR* lpNew;
  HGLOBAL hNew;
  HDC hdc;

  lpDIB = LockSourceDIB(hDIB, CropTexts.lpszNoDIB, CropTexts.lpszOS2, NULL);
  if (lpDIB == NULL) return NULL;
  lpbi = (const BITMAPINFOHEADER FAR*)lpDIB;
  if (lpbi->biCompression != BI_RGB) {
    DIBWarning("CropDIB: Keine Unterstützung für RLE-Bitmaps!");
    GlobalUnlock(hDIB);
    return NULL;
  }
  if (!SidesFit(lpbi->biWidth, lpbi->biHeight) || !SidesFit(cx, cy)) {
    DIBWarning(CropTexts.lpszTooLarge);
    GlobalUnlock(hDIB);
    return NULL;
  }
  if (!SourceFitsBlock(hDIB, lpbi, TRUE)) {
    DIBWarning(CropTexts.lpszDamaged);
    GlobalUnlock(hDIB);
    return NULL;
  }
  hNew = NewDIBLike(lpbi, cx, cy, &CropTexts, &lpNew);
  if (hNew == NULL) {
    GlobalUnlock(hDIB);
    return NULL;
  }
  lpBits = lpDIB + DIB_HEADER_SIZE + 4 * (DWORD)DIBColorCount(lpbi);

  if (lpbi->biBitCount == 24) {
    Crop24(lpBits, (DWORD)lpbi->biWidth, (DWORD)lpbi->biHeight,
           lpNew + DIB_HEADER_SIZE + 4 * (DWORD)DIBColorCount(lpbi), x, y, cx,
           cy);
  } else if (cx != 0 && cy != 0) {
    /* An empty rectangle has nothing to draw; the driver takes no DIB
       without pixels. */
    hdc = CreateDC("DIB", NULL, NULL, lpNew);
    if (hdc == NULL) {
      DIBWarning(CropTexts.lpszNoDriver);
      GlobalUnlock(hDIB);
      GlobalUnlock(hNew);
      GlobalFree(hNew);
      return NULL;
    }
    /* Same sizes and the same colour table: the rectangle's indices. The
       driver leaves out what lies beyond the source, which stays 0. */
    StretchDIBits(hdc, 0, 0, cx, cy, x, y, cx, cy, lpBits,
                  (const BITMAPINFO FAR*)lpDIB, DIB_RGB_COLORS, SRCCOPY);
    DeleteDC(hdc);
  }
  GlobalUnlock(hDIB);
  GlobalUnlock(hNew);
  return hNew;
}

/* Eight bytes of 4-bit pixels as one word, the first byte on top: pixel i
   of the eight bytes then lies in the nibble 4 * i bits below the top. */
static uint64_t LoadNibbles(const BYTE FAR* p) {
  uint64_t v;

  memcpy(&v, p, 8);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}

static void StoreNibbles(BYTE FAR* p, uint64_t v) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  memcpy(p, &v, 8);
}

/* Encoded run of a 4-bit stream: n pixels from column x on take the high
   nibble of bPair, the low one, the high one and so on, cut at the end of
   the row. A byte whose first pixel is written is stored whole (clearing
   its second); a second pixel is OR-ed into its byte. */
static void PutRLE4Run(BYTE FAR* lpRow, DWORD x, DWORD n, BYTE bPair,
                       WORD wWidth) {
  BYTE bHigh = (BYTE)(bPair >> 4), bLow = (BYTE)(bPair & 0x0F);
  BYTE bBytes;
  DWORD dwEnd, dwPairs;

  if (x >= wWidth) return;
  dwEnd = x + n < wWidth ? x + n : wWidth;
  if (x & 1) {
    /* From an odd column the pairs of each byte are low, high. */
    lpRow[x / 2] |= bHigh;
    x++;
    bBytes = (BYTE)(bLow << 4 | bHigh);
    bHigh = bLow;
  } else {
    bBytes = bPair;
  }
  if (x >= dwEnd) return;
  dwPairs = (dwEnd - x) / 2;
  memset(lpRow + x / 2, bBytes, dwPairs);
  if ((dwEnd - x) & 1) lpRow[x / 2 + dwPairs] = (BYTE)(bHigh << 4);
}

/* Absolute run of a 4-bit stream: n indices from lpData, two a byte, high
   nibble first, written from column x on and cut at the end of the row. */
static void PutRLE4Absolute(BYTE FAR* lpRow, DWORD x, DWORD n,
                            const BYTE FAR* lpData, WORD wWidth) {
  DWORD dwEnd, dwPixels, dwFull, i;

  if (x >= wWidth || n == 0) return;
  dwEnd = x + n < wWidth ? x + n : wWidth;
  dwPixels = dwEnd - x;
  if ((x & 1) == 0) {
    memcpy(lpRow + x / 2, lpData, dwPixels / 2);
    if (dwPixels & 1)
      lpRow[x / 2 + dwPixels / 2] = (BYTE)(lpData[dwPixels / 2] & 0xF0);
    return;
  }
  /* From an odd column every byte takes the low nibble of one data byte
     and the high nibble of the next. */
  lpRow[x / 2] |= (BYTE)(lpData[0] >> 4);
  lpRow += x / 2 + 1;
  dwFull = (dwPixels - 1) / 2;
  /* Eight bytes at a time, each from nine of the data. */
  for (i = 0; i + 8 <= dwFull; i += 8)
    StoreNibbles(lpRow + i, LoadNibbles(lpData + i) << 4 | lpData[i + 8] >> 4);
  for (; i < dwFull; i++)
    lpRow[i] = (BYTE)(lpData[i] << 4 | lpData[i + 1] >> 4);
  if ((dwPixels - 1) & 1) lpRow[i] = (BYTE)(lpData[i] << 4);
}

/* The data bytes a code of RunsRLE4 may read: the code and the longest
   absolute run (128 bytes); a shorter run reads two words. */
#define RLE4_REACH (2 + 128)

/* The pixels RunsRLE4 may write on a row: its width, and no further than
   leaves two words of the bits from the byte after the last pixel's. */
static DWORD RunsLimit(const BYTE FAR* lpRow, const BYTE FAR* lpEnd,
                       WORD wWidth) {
  uint64_t cbLeft = (uint64_t)(lpEnd - lpRow);

  if (cbLeft < 16) return 0;
  return 2 * (cbLeft - 16) < wWidth ? (DWORD)(2 * (cbLeft - 16)) : wWidth;
}

/* The masks of the first n nibbles of a pair of words, n = 0 to 30. */
typedef struct tagFILLMASKS {
  uint64_t aqwNibbles[31][2];
} FILLMASKS;

static void MakeFillMasks(FILLMASKS FAR* lpFill) {
  int n;

  for (n = 0; n <= 30; n++) {
    lpFill->aqwNibbles[n][0] = n >= 16 ? ~0ULL : ~(~0ULL >> (4 * n));
    lpFill->aqwNibbles[n][1] = n <= 16 ? 0 : ~(~0ULL >> (4 * (n - 16)));
  }
}

/* qwYes where qwWhich is all ones, qwNo where it is 0: worked out, not
   branched on, for choices that come at random. */
static uint64_t Pick(uint64_t qwWhich, uint64_t qwYes, uint64_t qwNo) {
  return qwNo ^ ((qwNo ^ qwYes) & qwWhich);
}

/* Decodes the encoded and absolute runs from *lpdwPos on that lie wholly
   on the row before column dwLimit and leave RLE4_REACH bytes of data,
   and stops at the first other code (escapes, runs near an edge) for the
   general walk. A run of up to 30 pixels, as most are, is put together in
   two words, pixel i of the bytes from the run's first whole one in the
   nibble 4 * i bits below the top of the pair, and stored as they are,
   with no branch on its kind or length: the bits past the run are written
   0, which they are still, as decoding only moves forward over zeroed
   bits. From an odd column the run's first pixel completes its byte. */
static void RunsRLE4(const BYTE FAR* lpData, DWORD cbData, DWORD FAR* lpdwPos,
                     BYTE FAR* lpRow, DWORD FAR* lpx, DWORD dwLimit,
                     const FILLMASKS FAR* lpFill) {
  DWORD dwPos = *lpdwPos, x = *lpx;

  while (cbData - dwPos >= RLE4_REACH) {
    DWORD bFirst = lpData[dwPos], bSecond = lpData[dwPos + 1];
    const BYTE FAR* lpRun = lpData + dwPos + 2;
    /* All ones for an absolute run: the kind is worked in, not branched
       on, as the two come mixed at random. */
    DWORD dwAbsolute = (DWORD)0 - (bFirst == 0);
    DWORD dwCount = bFirst | (bSecond & dwAbsolute);

    /* End of line, end of bitmap and delta: 00 00, 00 01, 00 02. */
    if ((bFirst << 8 | bSecond) < 3 || x + dwCount > dwLimit) break;
    dwPos += 2 + ((((bSecond + 1) / 2 + 1) & ~1UL) & dwAbsolute);
    if (dwCount <= 30) {
      /* All ones from an odd column. */
      uint64_t qwOdd = (uint64_t)0 - (x & 1);
      uint64_t qwPair = bSecond * 0x0101010101010101ULL;
      uint64_t qwData = (uint64_t)0 - (dwAbsolute & 1);
      /* The run's pixels: the pair repeated, or the data as it stands. */
      uint64_t qwA = Pick(qwData, LoadNibbles(lpRun), qwPair);
      uint64_t qwB = Pick(qwData, LoadNibbles(lpRun + 8), qwPair);
      /* From an odd column, from its second pixel on (29 at most). */
      uint64_t qwWord0 = Pick(qwOdd, qwA << 4 | qwB >> 60, qwA);
      uint64_t qwWord1 = Pick(qwOdd, qwB << 4, qwB);
      const uint64_t FAR* lpqwFill = lpFill->aqwNibbles[dwCount - (x & 1)];

      lpRow[x / 2] |= (BYTE)((qwA >> 60) & qwOdd);
      StoreNibbles(lpRow + (x + 1) / 2, qwWord0 & lpqwFill[0]);
      StoreNibbles(lpRow + (x + 1) / 2 + 8, qwWord1 & lpqwFill[1]);
    } else if (bFirst != 0) {
      PutRLE4Run(lpRow, x, dwCount, (BYTE)bSecond, (WORD)dwLimit);
    } else {
      PutRLE4Absolute(lpRow, x, dwCount, lpRun, (WORD)dwLimit);
    }
    x += dwCount;
  }
  *lpdwPos = dwPos;
  *lpx = x;
}

/* Decodes BI_RLE4 data of cbData bytes into the zeroed bits of a new DIB
   of wWidth x wHeight pixels, rows of dwRowSize bytes, bottom row first.
   Decoding only moves forward and up. It never writes outside the bits nor
   reads past the data: a run past the end of a row is cut there; an end
   of line or delta past the last row ends decoding; data that ends without
   an end-of-bitmap code (mid-code, or mid-run: the pixels whose bytes are
   there are kept) ends it too. What was decoded stays; skipped pixels
   stay 0. */
static void DecodeRLE4(const BYTE FAR* lpData, DWORD cbData, BYTE FAR* lpBits,
                       WORD wWidth, WORD wHeight, DWORD dwRowSize) {
  DWORD dwPos = 0, x = 0, y = 0, dwCount, dwBytes, dwHave;
  const BYTE FAR* lpEnd = lpBits + dwRowSize * wHeight;
  BYTE FAR* lpRow;
  FILLMASKS Fill;
  BYTE bFirst, bSecond;

  if (wHeight == 0) return;
  MakeFillMasks(&Fill);
  while (cbData - dwPos >= 2) {
    lpRow = lpBits + y * dwRowSize;
    RunsRLE4(lpData, cbData, &dwPos, lpRow, &x, RunsLimit(lpRow, lpEnd, wWidth),
             &Fill);
    if (cbData - dwPos < 2) return;
    bFirst = lpData[dwPos];
    bSecond = lpData[dwPos + 1];
    dwPos += 2;
    /* Columns past the row are dropped alike: keep x from growing on. */
    if (x > wWidth) x = wWidth;
    if (bFirst != 0) {
      PutRLE4Run(lpBits + y * dwRowSize, x, bFirst, bSecond, wWidth);
      x += bFirst;
      continue;
    }
    switch (bSecond) {
      case 0: /* end of line */
        x = 0;
        if (++y >= wHeight) return;
        break;
      case 1: /* end of bitmap */
        return;
      case 2: /* delta: right and up */
        if (cbData - dwPos < 2) return;
        x += lpData[dwPos];
        y += lpData[dwPos + 1];
        dwPos += 2;
        if (y >= wHeight) return;
        break;
      default: /* absolute run, padded to a 16-bit boundary */
        dwBytes = (bSecond + 1) / 2;
        dwHave = cbData - dwPos < dwBytes ? cbData - dwPos : dwBytes;
        dwCount = bSecond < 2 * dwHave ? bSecond : 2 * dwHave;
        PutRLE4Absolute(lpBits + y * dwRowSize, x, dwCount, lpData + dwPos,
                        wWidth);
        x += bSecond;
        dwBytes = (dwBytes + 1) & ~1UL;
        dwPos += cbData - dwPos < dwBytes ? cbData - dwPos : dwBytes;
        break;
    }
  }
}

/* Draws the 8-bit runs through the driver on the new block, with the
   source's palette selected and realised. FALSE when the driver cannot be
   opened. */
static BOOL ExpandRLE8(HGLOBAL hDIB, const BYTE FAR* lpDIB,
                       const BYTE FAR* lpData, BYTE FAR* lpNew, WORD wWidth,
                       WORD wHeight) {
  HDC hdc;
  HPALETTE hPal, hOldPal = NULL;

  hdc = CreateDC("DIB", NULL, NULL, lpNew);
  if (hdc == NULL) return FALSE;
  /* Without a palette the expansion goes on: CreateDIBPalette has said
     why in its own box. */
  hPal = CreateDIBPalette(hDIB);
  if (hPal) {
    hOldPal = SelectPalette(hdc, hPal, FALSE);
    RealizePalette(hdc);
  }
  SetStretchBltMode(hdc, COLORONCOLOR);
  /* The source header still says BI_RLE8: the drawing call decodes. */
  StretchDIBits(hdc, 0, 0, wWidth, wHeight, 0, 0, wWidth, wHeight, lpData,
                (const BITMAPINFO FAR*)lpDIB, DIB_RGB_COLORS, SRCCOPY);
  if (hPal) {
    SelectPalette(hdc, hOldPal, FALSE);
    DeleteObject(hPal);
  }
  DeleteDC(hdc);
  return TRUE;
}

HGLOBAL RLEtoDIB(HGLOBAL hDIB) {
  const BYTE FAR* lpDIB;
  const BITMAPINFOHEADER FAR* lpbi;
  DWORD offBits, cbData;
  WORD wWidth, wHeight;
  BYTE FAR* lpNew;
  HGLOBAL hNew;
  BOOL fDrawn = TRUE;

  lpDIB = LockSourceDIB(hDIB, RLETexts.lpszNoDIB, RLETexts.lpszOS2, NULL);
  if (lpDIB == NULL) return NULL;
  lpbi = (const BITMAPINFOHEADER FAR*)lpDIB;
  if (lpbi->biCompression == BI_RGB) {
    DIBWarning("RLEtoDIB: Es liegt keine RLE-Bitmap vor!");
    GlobalUnlock(hDIB);
    return NULL;
  }
  /* Runs of 8 bits come with 8 bits per pixel, runs of 4 with 4, and
     there is no other run-length form. */
  if (!(lpbi->biCompression == BI_RLE8 && lpbi->biBitCount == 8) &&
      !(lpbi->biCompression == BI_RLE4 && lpbi->biBitCount == 4)) {
    DIBWarning("RLEtoDIB: Keine gültige RLE-Bitmap!");
    GlobalUnlock(hDIB);
    return NULL;
  }
  if (!SidesFit(lpbi->biWidth, lpbi->biHeight)) {
    DIBWarning(RLETexts.lpszTooLarge);
    GlobalUnlock(hDIB);
    return NULL;
  }
  /* The runs are as long as the block allows, so only the table must fit. */
  if (!SourceFitsBlock(hDIB, lpbi, FALSE)) {
    DIBWarning(RLETexts.lpszDamaged);
    GlobalUnlock(hDIB);
    return NULL;
  }
  wWidth = LOWORD(lpbi->biWidth);
  wHeight = LOWORD(lpbi->biHeight);
  hNew = NewDIBLike(lpbi, wWidth, wHeight, &RLETexts, &lpNew);
  if (hNew == NULL) {
    GlobalUnlock(hDIB);
    return NULL;
  }
  offBits = DIB_HEADER_SIZE + 4 * (DWORD)DIBColorCount(lpbi);
  cbData = GlobalSize(hDIB) - offBits;

  /* A picture without pixels has nothing to decode; the driver takes no
     DIB without pixels. */
  if (wWidth != 0 && wHeight != 0) {
    if (lpbi->biBitCount == 8)
      fDrawn = ExpandRLE8(hDIB, lpDIB, lpDIB + offBits, lpNew, wWidth, wHeight);
    else
      DecodeRLE4(lpDIB + offBits, cbData, lpNew + offBits, wWidth, wHeight,
                 (DWORD)DIBRowSize(wWidth, 4));
  }
  if (!fDrawn) {
    DIBWarning(RLETexts.lpszNoDriver);
    GlobalUnlock(hDIB);
    GlobalUnlock(hNew);
    GlobalFree(hNew);
    return NULL;
  }
  GlobalUnlock(hDIB);
  GlobalUnlock(hNew);
  return hNew;
}
