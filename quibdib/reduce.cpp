// reduce: a 24-bit picture to an 8-bit one of at most COLORS colours. The
// colours come from one MedianCut run over the picture's histogram of
// 32 x 32 x 32 cells; every pixel then takes the entry nearest the centre
// of its cell, or, with --dither, Floyd-Steinberg error diffusion over the
// same entries.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "quibdib/quibdib.h"
#include "quibdib/resource.h"

#define IDD_PROGRESS "PROGRESS"
#define NO_ENTRY 0xFFFF

static WNDPROC lpfnPercentProc; /* the static control's own procedure */

/* Control 102 mirrored onto the terminal as MedianCut sets it. */
LRESULT CALLBACK PercentSubclassProc(HWND hwnd, UINT msg, WPARAM wParam,
                                     LPARAM lParam) {
  if (msg == WM_SETTEXT && lParam)
    ConsoleProgress((UINT)std::atoi((LPCSTR)LParamToPtr(lParam)));
  return CallWindowProc(lpfnPercentProc, hwnd, msg, wParam, lParam);
}

/* The check of DIB24to8 with its texts: only an uncompressed 24-bit DIB
   with a 40-byte header can be reduced. */
static BOOL CanReduce(const BITMAPINFOHEADER FAR* lpbi) {
  if (lpbi->biSize != 40) {
    DIBWarning("DIB24to8: Keine Unterstützung für OS/2-Bitmaps!");
    return FALSE;
  }
  if (lpbi->biCompression != BI_RGB) {
    DIBWarning("DIB24to8: Keine Unterstützung für RLE-Bitmaps!");
    return FALSE;
  }
  if (lpbi->biBitCount != 24) {
    DIBWarning("DIB24to8: Bitmap ist bereits reduziert!");
    return FALSE;
  }
  return TRUE;
}

/* The picture's geometry, its rows checked against the block. */
typedef struct tagPICTURE {
  DWORD dwWidth, dwRows;
  DWORD dwSourceStride, dwTargetStride;
  const BYTE FAR* lpSource;
} PICTURE;

/* The rows are counted against the block by division, so that no width
   or height can wrap a product into a size that seems to fit. */
static BOOL DescribePicture(HGLOBAL hDIB, const BITMAPINFOHEADER FAR* lpbi,
                            PICTURE FAR* lpPic) {
  uint64_t cbStride, offBits;
  DWORD cbBlock = GlobalSize(hDIB);

  if (lpbi->biWidth <= 0 || lpbi->biHeight <= 0) return FALSE;
  cbStride = ((uint64_t)lpbi->biWidth * 3 + 3) & ~(uint64_t)3;
  offBits = 40 + 4 * (uint64_t)DIBColorCount(lpbi);
  if (offBits > cbBlock ||
      (DWORD)lpbi->biHeight > (cbBlock - offBits) / cbStride)
    return FALSE;
  lpPic->dwWidth = (DWORD)lpbi->biWidth;
  lpPic->dwRows = (DWORD)lpbi->biHeight;
  lpPic->dwSourceStride = (DWORD)cbStride;
  lpPic->dwTargetStride = (lpPic->dwWidth + 3) & ~3UL;
  lpPic->lpSource = (const BYTE FAR*)lpbi + offBits;
  return TRUE;
}

static UINT CellOf(UINT r, UINT g, UINT b) {
  return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
}

/* Cell counts that would pass 65535 stay there; the answer is the sum of
   the cells as stored, which MedianCut takes as the cube's pixels. */
static LONG FillHistogram(const PICTURE FAR* lpPic, WORD FAR* lpHist) {
  DWORD x, y;
  LONG lPixels = 0;

  for (y = 0; y < lpPic->dwRows; y++) {
    const BYTE FAR* p = lpPic->lpSource + y * lpPic->dwSourceStride;
    for (x = 0; x < lpPic->dwWidth; x++, p += 3) {
      WORD FAR* lpCell = &lpHist[CellOf(p[2], p[1], p[0])];
      if (*lpCell != 0xFFFF) (*lpCell)++;
    }
  }
  for (x = 0; x < 32768; x++) lPixels += lpHist[x];
  return lPixels;
}

/* One MedianCut run with the progress dialog. A first run without the
   dialog only counts the calls, so that the real run's last value is 100. */
static void ChooseColours(WORD FAR* lpHist, RGBQUAD FAR* lpTable, WORD wColors,
                          LONG lPixels) {
  HWND hwndPercent;

  BeginMedianCut(0, NULL);
  MedianCut(lpHist, lpTable, 0, 31, 0, 31, 0, 31, wColors, lPixels);

  BeginMedianCut(wCutCount, CreateDialog(hQuibdibInstance, IDD_PROGRESS, NULL,
                                         (DLGPROC)PlainDlgProc));
  hwndPercent = hProgressDlg ? GetDlgItem(hProgressDlg, IDC_PERCENT) : NULL;
  if (hwndPercent) {
    lpfnPercentProc = LongToWndProc(SetWindowLong(
        hwndPercent, GWL_WNDPROC, WndProcToLong(PercentSubclassProc)));
    ShowWindow(hProgressDlg, SW_SHOWNORMAL);
    UpdateWindow(hProgressDlg);
  }
  MedianCut(lpHist, lpTable, 0, 31, 0, 31, 0, 31, wColors, lPixels);
  if (hProgressDlg) DestroyWindow(hProgressDlg);
  hProgressDlg = NULL;
  ConsoleProgressEnd();
}

/* The entry nearest a colour, ties to the lower index. */
static WORD NearestEntry(const RGBQUAD FAR* lpTable, WORD wEntries, int r,
                         int g, int b) {
  WORD i, wBest = 0;
  LONG lBest = 0x7FFFFFFFL, lDistance;

  for (i = 0; i < wEntries; i++) {
    lDistance = SumOfSquares3((int16_t)(lpTable[i].rgbRed - r),
                              (int16_t)(lpTable[i].rgbGreen - g),
                              (int16_t)(lpTable[i].rgbBlue - b));
    if (lDistance < lBest) {
      lBest = lDistance;
      wBest = i;
    }
  }
  return wBest;
}

/* The entry of a cell, measured from its centre once and then kept. */
static WORD EntryOfCell(WORD FAR* lpCellEntry, const RGBQUAD FAR* lpTable,
                        WORD wEntries, UINT wCell) {
  if (lpCellEntry[wCell] == NO_ENTRY)
    lpCellEntry[wCell] = NearestEntry(
        lpTable, wEntries, (int)((wCell >> 10) * 8 + 4),
        (int)(((wCell >> 5) & 31) * 8 + 4), (int)((wCell & 31) * 8 + 4));
  return lpCellEntry[wCell];
}

static void MapPixels(const PICTURE FAR* lpPic, BYTE FAR* lpTarget,
                      WORD FAR* lpCellEntry, const RGBQUAD FAR* lpTable,
                      WORD wEntries) {
  DWORD x, y;

  for (y = 0; y < lpPic->dwRows; y++) {
    const BYTE FAR* p = lpPic->lpSource + y * lpPic->dwSourceStride;
    BYTE FAR* q = lpTarget + y * lpPic->dwTargetStride;
    for (x = 0; x < lpPic->dwWidth; x++, p += 3)
      q[x] = (BYTE)EntryOfCell(lpCellEntry, lpTable, wEntries,
                               CellOf(p[2], p[1], p[0]));
  }
}

static int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

/* Floyd-Steinberg: each pixel's error (its colour less its entry's) goes
   7/16 to the right, 3/16 below left, 5/16 below and 1/16 below right. */
static void DitherPixels(const PICTURE FAR* lpPic, BYTE FAR* lpTarget,
                         WORD FAR* lpCellEntry, const RGBQUAD FAR* lpTable,
                         WORD wEntries) {
  std::vector<int> current((lpPic->dwWidth + 2) * 3, 0);
  std::vector<int> next((lpPic->dwWidth + 2) * 3, 0);
  DWORD x, y;

  for (y = 0; y < lpPic->dwRows; y++) {
    const BYTE FAR* p = lpPic->lpSource + y * lpPic->dwSourceStride;
    BYTE FAR* q = lpTarget + y * lpPic->dwTargetStride;
    for (x = 0; x < lpPic->dwWidth; x++, p += 3) {
      int* e = &current[(x + 1) * 3];
      int r = Clamp255(p[2] + e[0] / 16);
      int g = Clamp255(p[1] + e[1] / 16);
      int b = Clamp255(p[0] + e[2] / 16);
      WORD wEntry = EntryOfCell(lpCellEntry, lpTable, wEntries,
                                CellOf((UINT)r, (UINT)g, (UINT)b));
      int aError[3] = {r - lpTable[wEntry].rgbRed, g - lpTable[wEntry].rgbGreen,
                       b - lpTable[wEntry].rgbBlue};
      q[x] = (BYTE)wEntry;
      for (int c = 0; c < 3; c++) {
        e[3 + c] += aError[c] * 7;
        next[x * 3 + c] += aError[c] * 3;
        next[(x + 1) * 3 + c] += aError[c] * 5;
        next[(x + 2) * 3 + c] += aError[c];
      }
    }
    current.swap(next);
    std::fill(next.begin(), next.end(), 0);
  }
}

/* The 8-bit DIB: the source's header fields where they still hold, the
   chosen colours as its table, then the mapped pixels. */
static HGLOBAL BuildReduced(const BITMAPINFOHEADER FAR* lpbi,
                            const PICTURE FAR* lpPic,
                            const RGBQUAD FAR* lpTable, WORD wEntries,
                            BOOL fDither) {
  std::vector<WORD> aCellEntry(32768, NO_ENTRY);
  BITMAPINFOHEADER FAR* lpNew;
  RGBQUAD FAR* lpNewTable;
  DWORD cbImage;
  HGLOBAL hNew;
  WORD i;

  cbImage = lpPic->dwTargetStride * lpPic->dwRows;
  hNew = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                     40 + 4 * (DWORD)wEntries + cbImage);
  if (!hNew) {
    DIBWarning("DIB24to8: Zu wenig Speicher für DIB vorhanden!");
    return NULL;
  }
  lpNew = (BITMAPINFOHEADER FAR*)GlobalLock(hNew);
  *lpNew = *lpbi;
  lpNew->biBitCount = 8;
  lpNew->biSizeImage = cbImage;
  lpNew->biClrUsed = wEntries;
  lpNew->biClrImportant = 0;
  lpNewTable = (RGBQUAD FAR*)(lpNew + 1);
  for (i = 0; i < wEntries; i++) {
    lpNewTable[i] = lpTable[i];
    lpNewTable[i].rgbReserved = 0;
  }
  if (wEntries > 0) {
    if (fDither)
      DitherPixels(lpPic, (BYTE FAR*)(lpNewTable + wEntries), aCellEntry.data(),
                   lpNewTable, wEntries);
    else
      MapPixels(lpPic, (BYTE FAR*)(lpNewTable + wEntries), aCellEntry.data(),
                lpNewTable, wEntries);
  }
  GlobalUnlock(hNew);
  return hNew;
}

/* Pictures of other bit counts (or run-length bits) are brought to 24 bits
   through a device bitmap first, so that every picture can be reduced. */
static HGLOBAL ReadTrueColour(LPCSTR lpszFile) {
  HGLOBAL hDIB, hTrue;
  UINT nWarnings;

  hDIB = ReadPicture(lpszFile, TRUE);
  if (!hDIB || DIBBitCount(hDIB) == 24) return hDIB;
  nWarnings = WarningsEchoed();
  hTrue = ConvertDIB(hDIB, 24, BI_RGB);
  GlobalFree(hDIB);
  if (!hTrue) OperationFailed(lpszFile, "the conversion to 24 bits", nWarnings);
  return hTrue;
}

/* The reduction of a 24-bit packed DIB, without files: an 8-bit DIB of at
   most wColors colours, or NULL after the warning that says why (a DIB
   whose rows do not fit its block is refused as incomplete). */
HGLOBAL ReduceDIB(HGLOBAL hDIB, WORD wColors, BOOL fDither) {
  static RGBQUAD aTable[256];
  BITMAPINFOHEADER FAR* lpbi;
  PICTURE pic;
  HGLOBAL hHist, hNew = NULL;
  WORD FAR* lpHist;
  LONG lPixels;

  lpbi = (BITMAPINFOHEADER FAR*)GlobalLock(hDIB);
  if (!lpbi || GlobalSize(hDIB) < sizeof(*lpbi) || !CanReduce(lpbi)) {
    if (lpbi) GlobalUnlock(hDIB);
    return NULL;
  }
  if (!DescribePicture(hDIB, lpbi, &pic)) {
    DIBWarning("DIB24to8: Bitmap ist unvollständig!");
    GlobalUnlock(hDIB);
    return NULL;
  }
  hHist = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 32768L * 2);
  if (hHist) {
    lpHist = (WORD FAR*)GlobalLock(hHist);
    lPixels = FillHistogram(&pic, lpHist);
    ChooseColours(lpHist, aTable, wColors, lPixels);
    GlobalUnlock(hHist);
    GlobalFree(hHist);
    hNew = BuildReduced(lpbi, &pic, aTable, wColorIndex, fDither);
  } else {
    DIBWarning("DIB24to8: Zu wenig Speicher für DIB vorhanden!");
  }
  GlobalUnlock(hDIB);
  return hNew;
}

int CmdReduce(int nArgs, LPSTR FAR* lpArgs) {
  DWORD dwColors = 256;
  BOOL fDither = FALSE, fColorsGiven = FALSE;
  HGLOBAL hDIB, hNew;
  char szText[300];
  UINT nWarnings;
  int i;

  for (i = 2; i < nArgs; i++) {
    if (lstrcmp(lpArgs[i], "--dither") == 0 && !fDither) {
      fDither = TRUE;
    } else if (!fColorsGiven && ParseNumber(lpArgs[i], 1, 256, &dwColors)) {
      fColorsGiven = TRUE;
    } else {
      wsprintf(szText,
               fColorsGiven || lstrcmp(lpArgs[i], "--dither") == 0
                   ? "reduce takes COLORS and --dither once each, not also "
                     "%.200s"
                   : "reduce: COLORS is a number from 1 to 256, not %.200s",
               lpArgs[i]);
      return UsageFailed(szText);
    }
  }
  hDIB = ReadTrueColour(lpArgs[0]);
  if (!hDIB) return EXIT_FAILED;
  nWarnings = WarningsEchoed();
  hNew = ReduceDIB(hDIB, (WORD)dwColors, fDither);
  GlobalFree(hDIB);
  if (!hNew) return OperationFailed(lpArgs[0], "DIB24to8", nWarnings);
  i = WriteResult(hNew, lpArgs[1]);
  GlobalFree(hNew);
  return i;
}
