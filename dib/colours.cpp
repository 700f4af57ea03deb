// Reducing the colours of a picture: grey versions of packed DIBs, and the
// choice of representative colours from a colour histogram by median cut.
//
// The grey level of a colour is (77 R + 151 G + 28 B) / 256: the weights
// sum to 256, so white stays 255 and the sum fits 16 bits unsigned.
#include <cstdint>
#include <cstring>

#include "dib/dib_internal.h"

#define GREY_HEADER_SIZE 1064L /* header and a table of 256 grey levels */
#define PROGRESS_CONTROL 102
#define CUBE_MAX 31 /* the last cell on each axis of the colour cube */

static const char szGrayNoDIB[] = "GrayDIB: Keine DIB vorhanden!";
static const char szGrayOS2[] =
    "GrayDIB: Keine Unterstützung für OS/2-Bitmaps!";
static const char szGrayRLE[] = "GrayDIB: Keine Unterstützung für RLE-Bitmaps!";
static const char sz24NoDIB[] = "DIB24to8: Keine DIB vorhanden!";
static const char sz24OS2[] = "DIB24to8: Keine Unterstützung für OS/2-Bitmaps!";
static const char sz24RLE[] = "DIB24to8: Keine Unterstützung für RLE-Bitmaps!";
static const char sz24Reduced[] = "DIB24to8: Bitmap ist bereits reduziert!";
static const char sz24Short[] = "DIB24to8: Bitmap ist unvollständig!";
static const char sz24NoMemory[] =
    "DIB24to8: Zu wenig Speicher für DIB vorhanden!";

/* The median cut's state, shared by all calls of one run. The caller sets
   them up before every run; the toolkit only counts the first two up. */
WORD wColorIndex;
WORD wCutCount;
WORD wCutTotal;
HWND hProgressDlg;

static BYTE GreyLevel(BYTE red, BYTE green, BYTE blue) {
  return (BYTE)((WORD)(77 * red + 151 * green + 28 * blue) / 256);
}

/* ---- grey versions of packed DIBs ---- */

HGLOBAL GrayDIB(HGLOBAL hDIB) {
  HGLOBAL hCopy;
  BYTE FAR* lpCopy;
  const BITMAPINFOHEADER FAR* lpbi;
  RGBQUAD FAR* lpTable;
  DWORD cbCopy, nColors, i;

  if (hDIB == NULL) {
    DIBWarning(szGrayNoDIB);
    return NULL;
  }
  if (DIBBitCount(hDIB) == 24) return DIB24to8(hDIB, TRUE);

  hCopy = CopyDIB(hDIB);
  if (hCopy == NULL) return NULL;
  lpCopy = (BYTE FAR*)LockSourceDIB(hCopy, szGrayNoDIB, szGrayOS2, szGrayRLE);
  if (lpCopy == NULL) {
    GlobalFree(hCopy);
    return NULL;
  }
  lpbi = (const BITMAPINFOHEADER FAR*)lpCopy;
  cbCopy = GlobalSize(hCopy);

  /* Only the entries that lie within the block are changed: a table that
     the header promises beyond the block's end is not written past it. */
  nColors = DIBColorCount(lpbi);
  if (nColors > (cbCopy - DIB_HEADER_SIZE) / sizeof(RGBQUAD))
    nColors = (cbCopy - DIB_HEADER_SIZE) / sizeof(RGBQUAD);
  lpTable = (RGBQUAD FAR*)(lpCopy + DIB_HEADER_SIZE);
  for (i = 0; i < nColors; i++) {
    BYTE grey =
        GreyLevel(lpTable[i].rgbRed, lpTable[i].rgbGreen, lpTable[i].rgbBlue);
    lpTable[i].rgbRed = grey;
    lpTable[i].rgbGreen = grey;
    lpTable[i].rgbBlue = grey;
  }
  GlobalUnlock(hCopy);
  return hCopy;
}

/* True when dwRows rows of cbRow bytes from offBits on lie within a block
   of cbBlock bytes; nothing here multiplies, so nothing can wrap. */
static BOOL RowsFitBlock(uint64_t offBits, uint64_t cbRow, DWORD dwRows,
                         DWORD cbBlock) {
  if (offBits > cbBlock) return FALSE;
  return cbRow == 0 || dwRows <= (cbBlock - offBits) / cbRow;
}

/* Writes the grey levels of the source's rows into the new rows, bottom row
   first as both lie in memory; the paddings are skipped and stay 0. Built
   again for processors with AVX2 and with AVX-512, where the compiler turns
   the pixel loop into vector code; the loader picks the build that fits. */
__attribute__((target_clones("default", "avx2", "arch=x86-64-v4"))) static void
GreyRows(const BYTE FAR* lpSrc, DWORD dwSrcRow, BYTE FAR* lpDst, DWORD dwDstRow,
         DWORD dwWidth, DWORD dwHeight) {
  DWORD x, y;

  /* Rows of no pixels: nothing to write, however many the header says. */
  if (dwWidth == 0) return;
  for (y = 0; y < dwHeight; y++) {
    const BYTE FAR* lpIn = lpSrc + (size_t)y * dwSrcRow;
    BYTE FAR* lpOut = lpDst + (size_t)y * dwDstRow;
    for (x = 0; x < dwWidth; x++)
      lpOut[x] = GreyLevel(lpIn[3 * (size_t)x + 2], lpIn[3 * (size_t)x + 1],
                           lpIn[3 * (size_t)x]);
  }
}

HGLOBAL DIB24to8(HGLOBAL hDIB, BOOL fGray) {
  const BYTE FAR* lpDIB;
  const BITMAPINFOHEADER FAR* lpbi;
  BITMAPINFOHEADER FAR* lpNewbi;
  BYTE FAR* lpNew;
  RGBQUAD FAR* lpTable;
  HGLOBAL hNew;
  DWORD dwWidth, dwHeight;
  uint64_t cbSrcRow, cbDstRow, offSrcBits, cbNew;
  int i;

  if (hDIB == NULL) {
    DIBWarning(sz24NoDIB);
    return NULL;
  }
  /* Only the reduction to grey levels is offered. */
  if (!fGray) return NULL;

  lpDIB = LockSourceDIB(hDIB, sz24NoDIB, sz24OS2, sz24RLE);
  if (lpDIB == NULL) return NULL;
  lpbi = (const BITMAPINFOHEADER FAR*)lpDIB;
  if (lpbi->biBitCount != 24) {
    DIBWarning(sz24Reduced);
    GlobalUnlock(hDIB);
    return NULL;
  }

  /* Width and height are 32-bit unsigned. Whether the rows fit is asked
     by division, rows against the room after the table: a product of row
     size and height can wrap even 64 bits (0xAAAAAAAA x 0x80000000 gives
     0) and so pass for a picture of no bytes. */
  dwWidth = (DWORD)lpbi->biWidth;
  dwHeight = (DWORD)lpbi->biHeight;
  cbSrcRow = (uint64_t)DIBRowSize(dwWidth, 24);
  cbDstRow = (uint64_t)DIBRowSize(dwWidth, 8);
  offSrcBits = DIB_HEADER_SIZE + 4 * (uint64_t)lpbi->biClrUsed;
  if (!RowsFitBlock(offSrcBits, cbSrcRow, dwHeight, GlobalSize(hDIB))) {
    /* the header promises more rows than the block holds */
    DIBWarning(sz24Short);
    GlobalUnlock(hDIB);
    return NULL;
  }
  /* New rows are never longer than the source's, so this fits 32 bits. */
  cbNew = GREY_HEADER_SIZE + cbDstRow * dwHeight;
  hNew = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)cbNew);
  if (hNew == NULL) {
    DIBWarning(sz24NoMemory);
    GlobalUnlock(hDIB);
    return NULL;
  }

  lpNew = (BYTE FAR*)GlobalLock(hNew);
  lpNewbi = (BITMAPINFOHEADER FAR*)lpNew;
  lpNewbi->biSize = DIB_HEADER_SIZE;
  lpNewbi->biWidth = lpbi->biWidth;
  lpNewbi->biHeight = lpbi->biHeight;
  lpNewbi->biPlanes = 1;
  lpNewbi->biBitCount = 8;
  lpNewbi->biCompression = BI_RGB;
  lpNewbi->biSizeImage = (DWORD)(cbDstRow * dwHeight);
  lpNewbi->biXPelsPerMeter = DIB_PELS_PER_METER;
  lpNewbi->biYPelsPerMeter = DIB_PELS_PER_METER;
  lpNewbi->biClrUsed = 256;
  lpNewbi->biClrImportant = 0;
  lpTable = (RGBQUAD FAR*)(lpNew + DIB_HEADER_SIZE);
  for (i = 0; i < 256; i++) {
    lpTable[i].rgbBlue = (BYTE)i;
    lpTable[i].rgbGreen = (BYTE)i;
    lpTable[i].rgbRed = (BYTE)i;
    lpTable[i].rgbReserved = 0;
  }

  GreyRows(lpDIB + offSrcBits, (DWORD)cbSrcRow, lpNew + GREY_HEADER_SIZE,
           (DWORD)cbDstRow, dwWidth, dwHeight);
  GlobalUnlock(hNew);
  GlobalUnlock(hDIB);
  return hNew;
}

/* ---- median cut ---- */

/* Sets up the state of a run: no colours made, no calls counted, wTotal
   calls expected and hDlg showing the progress. */
void BeginMedianCut(WORD wTotal, HWND hDlg) {
  wColorIndex = 0;
  wCutCount = 0;
  wCutTotal = wTotal;
  hProgressDlg = hDlg;
}

static WORD Cell(const WORD FAR* lpHistogram, WORD r, WORD g, WORD b) {
  return lpHistogram[(DWORD)r * 1024 + (DWORD)g * 32 + b];
}

/* Enters the colour of cell coordinates r, g, b into the next table entry;
   rgbReserved stays as it was. */
static void AddColor(RGBQUAD FAR* lpColors, WORD r, WORD g, WORD b) {
  lpColors[wColorIndex].rgbRed = (BYTE)(8 * r);
  lpColors[wColorIndex].rgbGreen = (BYTE)(8 * g);
  lpColors[wColorIndex].rgbBlue = (BYTE)(8 * b);
  wColorIndex++;
}

/* The mean of a coordinate, truncated, kept within the box's bounds: an
   lPixels below the box's true count would otherwise carry it out. */
static WORD MeanCoordinate(uint64_t sum, LONG lPixels, WORD min, WORD max) {
  int64_t mean = (int64_t)sum / lPixels;
  if (mean < min) return min;
  if (mean > max) return max;
  return (WORD)mean;
}

/* Sums of count x coordinate over the box: 64 bits, since a full histogram
   of 16-bit counts carries them beyond 32. */
static void AddBoxMean(const WORD FAR* lpHistogram, RGBQUAD FAR* lpColors,
                       WORD rmin, WORD rmax, WORD gmin, WORD gmax, WORD bmin,
                       WORD bmax, LONG lPixels) {
  uint64_t sumR = 0, sumG = 0, sumB = 0;
  WORD r, g, b;

  for (r = rmin; r <= rmax; r++)
    for (g = gmin; g <= gmax; g++)
      for (b = bmin; b <= bmax; b++) {
        WORD count = Cell(lpHistogram, r, g, b);
        sumR += (uint64_t)count * r;
        sumG += (uint64_t)count * g;
        sumB += (uint64_t)count * b;
      }
  AddColor(lpColors, MeanCoordinate(sumR, lPixels, rmin, rmax),
           MeanCoordinate(sumG, lPixels, gmin, gmax),
           MeanCoordinate(sumB, lPixels, bmin, bmax));
}

/* The count of one plane of the box across an axis: the cells whose
   coordinate on that axis is k (0 red, 1 green, 2 blue). */
static LONG PlaneCount(const WORD FAR* lpHistogram, int axis, WORD k,
                       const WORD lo[3], const WORD hi[3]) {
  LONG lCount = 0;
  WORD c[3];
  int u = axis == 0 ? 1 : 0, v = axis == 2 ? 1 : 2;

  c[axis] = k;
  for (c[u] = lo[u]; c[u] <= hi[u]; c[u]++)
    for (c[v] = lo[v]; c[v] <= hi[v]; c[v]++)
      lCount += Cell(lpHistogram, c[0], c[1], c[2]);
  return lCount;
}

/* One box of a median-cut run (bounds inclusive, in cells of 0 to 31):
   shows the progress, then makes the box's colour or cuts it in two at the
   median plane of its longest axis, the lower part first.

   Beyond the run's contract: with wCutTotal 0 or no hProgressDlg the
   progress is counted but not shown; a box for which no colour is wanted
   (nColors 0), or whose bounds leave the cube, makes none and ends; an
   lPixels above the box's count never carries the median scan past the
   box's last plane, so the single-cell check reports it. Every call with
   nColors 2 or more halves nColors for both parts, and every part lies
   within the box, so the recursion is at most 16 calls deep. */
void MedianCut(const WORD FAR* lpHistogram, RGBQUAD FAR* lpColors, WORD rmin,
               WORD rmax, WORD gmin, WORD gmax, WORD bmin, WORD bmax,
               WORD nColors, LONG lPixels) {
  WORD lo[3], hi[3], loUpper[3], hiLower[3], k;
  int axis;
  LONG lHalf, lTotal, lBefore;

  wCutCount++;
  if (wCutTotal != 0 && hProgressDlg != NULL)
    SetDlgItemInt(hProgressDlg, PROGRESS_CONTROL,
                  (WORD)(wCutCount * 100) / wCutTotal, FALSE);

  if (lPixels == 0) return;
  if (nColors == 0 || lpHistogram == NULL || lpColors == NULL) return;
  if (rmin > rmax || gmin > gmax || bmin > bmax || rmax > CUBE_MAX ||
      gmax > CUBE_MAX || bmax > CUBE_MAX)
    return;

  if (rmin == rmax && gmin == gmax && bmin == bmax) {
    if (Cell(lpHistogram, rmin, gmin, bmin) != 0)
      AddColor(lpColors, rmin, gmin, bmin);
    else
      DIBWarning("MedianCut: Programmfehler: lPixels != 0");
    return;
  }
  if (nColors == 1) {
    AddBoxMean(lpHistogram, lpColors, rmin, rmax, gmin, gmax, bmin, bmax,
               lPixels);
    return;
  }

  /* The longest axis; on equal extents red before green before blue. */
  if (bmax - bmin > rmax - rmin && bmax - bmin > gmax - gmin)
    axis = 2;
  else if (gmax - gmin > rmax - rmin)
    axis = 1;
  else
    axis = 0;
  lo[0] = rmin, lo[1] = gmin, lo[2] = bmin;
  hi[0] = rmax, hi[1] = gmax, hi[2] = bmax;

  /* The median plane k: planes are summed from the axis's min until half
     the pixels are reached, at most up to the axis's max. With half 0 no
     plane is summed and k lies just below the box. */
  lHalf = lPixels / 2;
  lTotal = 0;
  lBefore = 0;
  k = (WORD)(lo[axis] - 1);
  while (lTotal < lHalf && k != hi[axis]) {
    k++;
    lBefore = lTotal;
    lTotal += PlaneCount(lpHistogram, axis, k, lo, hi);
  }
  if (k == hi[axis]) {
    /* reached only in the last plane: that plane is cut off alone */
    k--;
    lTotal = lBefore;
  }

  memcpy(loUpper, lo, sizeof(lo));
  memcpy(hiLower, hi, sizeof(hi));
  hiLower[axis] = k;
  loUpper[axis] = (WORD)(k + 1);
  MedianCut(lpHistogram, lpColors, lo[0], hiLower[0], lo[1], hiLower[1], lo[2],
            hiLower[2], nColors / 2, lTotal);
  MedianCut(lpHistogram, lpColors, loUpper[0], hi[0], loUpper[1], hi[1],
            loUpper[2], hi[2], nColors / 2, lPixels - lTotal);
}

/* ---- the small helpers of the interface ---- */

/* A dialog procedure that handles nothing but the dialog's start. */
BOOL CALLBACK PlainDlgProc(HWND, UINT msg, WPARAM, LPARAM) {
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

/* a² + b² + c² in 32 bits. Three squares of -32768 make 3 × 2^30, beyond
   the signed range: such sums stop at its largest value instead of turning
   negative. */
LONG SumOfSquares3(int16_t a, int16_t b, int16_t c) {
  int64_t sum = (int64_t)a * a + (int64_t)b * b + (int64_t)c * c;
  return sum > 0x7FFFFFFF ? (LONG)0x7FFFFFFF : (LONG)sum;
}
