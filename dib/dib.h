// The DIB toolkit: operations on packed DIBs and device bitmaps, each
// reporting its failures in a German warning box.
#ifndef QUIB_DIB_H
#define QUIB_DIB_H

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

#endif
