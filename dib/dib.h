// The DIB toolkit: operations on packed DIBs and device bitmaps, each
// reporting its failures in a German warning box.
#ifndef QUIB_DIB_H
#define QUIB_DIB_H

#include <cstdint>

#include "win.h"

/* The warning box of every toolkit failure. */
void DIBWarning(LPCSTR text);

/* ---- packed DIB, palette and device bitmap ---- */
int16_t DIBWidth(HGLOBAL hDIB);
int16_t DIBHeight(HGLOBAL hDIB);
WORD DIBBitCount(HGLOBAL hDIB);
WORD DIBColorCount(const BITMAPINFOHEADER FAR* lpbi);
HPALETTE CreateDIBPalette(HGLOBAL hDIB);
HBITMAP DIBtoDDB(HGLOBAL hDIB, HPALETTE hPal);

/* ---- drawing and DDB-to-DIB conversion ---- */
BOOL DrawDIB(HDC hdc, HGLOBAL hDIB, HPALETTE hPal, int16_t x, int16_t y);
BOOL StretchDIB(HDC hdc, HGLOBAL hDIB, HPALETTE hPal, int16_t x, int16_t y,
                int16_t width, int16_t height);
BOOL DrawDDB(HDC hdc, HBITMAP hBitmap, HPALETTE hPal, int16_t x, int16_t y);
BOOL StretchDDB(HDC hdc, HBITMAP hBitmap, HPALETTE hPal, int16_t x, int16_t y,
                int16_t width, int16_t height);
HGLOBAL DDBtoDIB(HBITMAP hBitmap, HPALETTE hPal, WORD wBitCount,
                 WORD wCompression);
HGLOBAL CopyDIB(HGLOBAL hDIB);

/* ---- BMP files ---- */
BOOL IsBMPFile(LPCSTR lpszFileName);
HGLOBAL ReadDIBInfo(HFILE hFile);
HGLOBAL ReadDIB(LPCSTR lpszFileName);
BOOL WriteDIB(LPCSTR lpszFileName, HGLOBAL hDIB);

/* ---- cropping and run-length expansion ---- */
HGLOBAL CropDIB(HGLOBAL hDIB, WORD x, WORD y, WORD cx, WORD cy);
HGLOBAL RLEtoDIB(HGLOBAL hDIB);

/* ---- grey conversion and median-cut colour selection ---- */
/* The state of a median-cut run: set up by the caller before every run
   (wColorIndex and wCutCount 0, wCutTotal the calls expected, hProgressDlg
   the dialog whose control 102 shows the per cent), never reset by
   MedianCut. BeginMedianCut sets all four for a run. */
extern WORD wColorIndex;
extern WORD wCutCount;
extern WORD wCutTotal;
extern HWND hProgressDlg;

void BeginMedianCut(WORD wTotal, HWND hDlg);

HGLOBAL GrayDIB(HGLOBAL hDIB);
HGLOBAL DIB24to8(HGLOBAL hDIB, BOOL fGray);
void MedianCut(const WORD FAR* lpHistogram, RGBQUAD FAR* lpColors, WORD rmin,
               WORD rmax, WORD gmin, WORD gmax, WORD bmin, WORD bmax,
               WORD nColors, LONG lPixels);
BOOL CALLBACK PlainDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
LONG SumOfSquares3(int16_t a, int16_t b, int16_t c);

#endif
