// BMP files: testing a named file for the format, reading the headers and
// the colour table from an open file, reading a whole file into a packed DIB
// and writing a packed DIB out.
//
// The reader takes the 40-byte Windows info header and the 12-byte OS/2 core
// header and always builds the 40-byte form in memory; the writer writes the
// 40-byte form. Sizes and offsets taken from a file are reckoned so that
// nothing wraps: a block is never smaller than what is then read into it,
// whatever the header claims.
#include <cstdint>
#include <cstring>

#include "dib/dib_internal.h"

#define BMP_TYPE 0x4D42 /* "BM" */
#define FILE_HEADER_SIZE 14
#define CORE_HEADER_SIZE 12
#define LREAD_MAX 0xFFFFL     /* the most bytes one _lread moves */
#define HREAD_MAX 0x7FFFFFFFL /* the most bytes one _hread moves */
#define NO_SIZE 0xFFFFFFFFUL  /* an image size no block can hold */

static const char szReadInfoHeader[] =
    "ReadDIBInfo: Fehler beim Lesen des DIB-Informationsblocks!";

/* Turns the 12-byte core header at the start of *lpbi (read as 40 bytes)
   into the 40-byte form. Width and height are 16-bit signed values. */
static void CoreToInfoHeader(BITMAPINFOHEADER FAR* lpbi) {
  BITMAPCOREHEADER bc;

  memcpy(&bc, lpbi, sizeof(bc));
  memset(lpbi, 0, sizeof(*lpbi));
  lpbi->biSize = DIB_HEADER_SIZE;
  lpbi->biWidth = (int16_t)bc.bcWidth;
  lpbi->biHeight = (int16_t)bc.bcHeight;
  lpbi->biPlanes = bc.bcPlanes;
  lpbi->biBitCount = bc.bcBitCount;
  lpbi->biCompression = BI_RGB;
  lpbi->biXPelsPerMeter = DIB_PELS_PER_METER;
  lpbi->biYPelsPerMeter = DIB_PELS_PER_METER;
}

/* The byte size of the header's bits uncompressed: whole 32-bit words per
   row, times the rows. A top-down file (negative height) has as many rows
   as the height's magnitude. Reckoned in 64 bits; a size that does not fit
   the 32-bit field, or that a negative width makes negative, is NO_SIZE,
   which no block can hold. */
static DWORD UncompressedSize(const BITMAPINFOHEADER FAR* lpbi) {
  int64_t cbRow, cRows;

  /* a row fits 64 bits: 32-bit width times 16-bit bit count */
  cbRow = DIBRowSize(lpbi->biWidth, lpbi->biBitCount);
  cRows = lpbi->biHeight < 0 ? -(int64_t)lpbi->biHeight : lpbi->biHeight;
  if (cbRow == 0 || cRows == 0) return 0;
  if (cbRow < 0 || cRows > (int64_t)NO_SIZE / cbRow) return NO_SIZE;
  return (DWORD)(cbRow * cRows);
}

/* Reads cb bytes; a colour table of more than 64 KB (a file may claim up
   to 65535 entries) goes through _hread. What arrives is not counted: the
   block is zeroed, so a short table leaves its rest 0. */
static void ReadTable(HFILE hFile, BYTE FAR* lpTable, DWORD cb) {
  if (cb <= LREAD_MAX)
    _lread(hFile, lpTable, (UINT)cb);
  else
    _hread(hFile, lpTable, (LONG)cb);
}

/* Widens n RGBTRIPLEs at the start of lpTable into RGBQUADs in place. Going
   from the last entry to the first, no triple is overwritten before it has
   been moved. */
static void WidenTriples(BYTE FAR* lpTable, WORD nColors) {
  DWORD i;
  BYTE bBlue, bGreen, bRed;

  for (i = nColors; i-- > 0;) {
    bBlue = lpTable[3 * i];
    bGreen = lpTable[3 * i + 1];
    bRed = lpTable[3 * i + 2];
    lpTable[4 * i] = bBlue;
    lpTable[4 * i + 1] = bGreen;
    lpTable[4 * i + 2] = bRed;
    lpTable[4 * i + 3] = 0;
  }
}

BOOL IsBMPFile(LPCSTR lpszFileName) {
  OFSTRUCT of;
  HFILE hFile;
  BITMAPFILEHEADER bf;
  BYTE abInfo[DIB_HEADER_SIZE];
  DWORD dwSize;

  if (lpszFileName == NULL) {
    DIBWarning("IsBMPFile: Keine Dateiname vorhanden!");
    return 0;
  }
  hFile = OpenFile(lpszFileName, &of, OF_READ);
  if (hFile == HFILE_ERROR) {
    DIBWarning("IsBMPFile: Fehler beim Öffnen der Datei!");
    return 0;
  }
  if (_lread(hFile, &bf, FILE_HEADER_SIZE) != FILE_HEADER_SIZE) {
    DIBWarning("IsBMPFile: Fehler beim Lesen des BMP-Dateikopfs!");
    _lclose(hFile);
    return 0;
  }
  if (bf.bfType != BMP_TYPE) {
    _lclose(hFile);
    return 0;
  }
  if (_lread(hFile, abInfo, DIB_HEADER_SIZE) != DIB_HEADER_SIZE) {
    DIBWarning(szReadInfoHeader);
    _lclose(hFile);
    return 0;
  }
  _lclose(hFile);
  memcpy(&dwSize, abInfo, sizeof(dwSize));
  return dwSize == DIB_HEADER_SIZE || dwSize == CORE_HEADER_SIZE;
}

HGLOBAL ReadDIBInfo(HFILE hFile) {
  BITMAPFILEHEADER bf;
  BITMAPINFOHEADER bi;
  BOOL fTriples = FALSE;
  DWORD cbImage;
  WORD nColors;
  HGLOBAL hDIB;
  BYTE FAR* lpDIB;

  if (hFile == HFILE_ERROR) {
    DIBWarning("ReadDIBInfo: Keine Gültige Dateihandle vorhanden!");
    return NULL;
  }
  if (_lread(hFile, &bf, FILE_HEADER_SIZE) != FILE_HEADER_SIZE) {
    DIBWarning("ReadDIBInfo: Fehler beim Lesen des BMP-Dateikopfs!");
    return NULL;
  }
  if (bf.bfType != BMP_TYPE) {
    DIBWarning("ReadDIBInfo: Keine gültige BMP-Datei!");
    return NULL;
  }
  if (_lread(hFile, &bi, DIB_HEADER_SIZE) != DIB_HEADER_SIZE) {
    DIBWarning(szReadInfoHeader);
    return NULL;
  }
  if (bi.biSize == CORE_HEADER_SIZE) {
    /* the colour table of this form begins right after its 12 bytes */
    CoreToInfoHeader(&bi);
    _llseek(hFile, -(DIB_HEADER_SIZE - CORE_HEADER_SIZE), 1);
    fTriples = TRUE;
  }
  if (bi.biSize != DIB_HEADER_SIZE) {
    DIBWarning("ReadDIBInfo: Unbekanntes DIB-Format!");
    return NULL;
  }
  /* Rows run left to right; a negative width, whatever its size and
     compression, describes no picture. */
  if (bi.biWidth < 0) {
    DIBWarning("ReadDIBInfo: Negative Bildbreite!");
    return NULL;
  }

  /* Uncompressed bits always take their exact size; run-length bits keep a
     size the file gives. */
  cbImage = UncompressedSize(&bi);
  if (bi.biSizeImage == 0) bi.biSizeImage = cbImage;
  if (bi.biCompression == BI_RGB && bi.biSizeImage != cbImage)
    bi.biSizeImage = cbImage;

  nColors = DIBColorCount(&bi);
  if (bi.biClrUsed == 0) bi.biClrUsed = nColors;

  /* 40 + 4 x n in 32 bits: a table of 16374 entries or more does not fit a
     16-bit size. */
  hDIB = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                     DIB_HEADER_SIZE + 4 * (DWORD)nColors);
  if (hDIB == NULL) {
    DIBWarning("ReadDIBInfo: Zu wenig Speicher für DIB vorhanden!");
    return NULL;
  }
  lpDIB = (BYTE FAR*)GlobalLock(hDIB);
  if (lpDIB == NULL) {
    GlobalFree(hDIB);
    DIBWarning("ReadDIBInfo: Zu wenig Speicher für DIB vorhanden!");
    return NULL;
  }
  memcpy(lpDIB, &bi, DIB_HEADER_SIZE);
  if (nColors != 0) {
    if (fTriples) {
      ReadTable(hFile, lpDIB + DIB_HEADER_SIZE, 3 * (DWORD)nColors);
      WidenTriples(lpDIB + DIB_HEADER_SIZE, nColors);
    } else {
      ReadTable(hFile, lpDIB + DIB_HEADER_SIZE, 4 * (DWORD)nColors);
    }
  }
  GlobalUnlock(hDIB);

  /* An offset beyond what _llseek reaches lies past the end of any file it
     can open: the bits are then read from the end, so they come out 0
     rather than from the bytes after the table. */
  if (bf.bfOffBits > (DWORD)HREAD_MAX)
    _llseek(hFile, 0, 2);
  else if (bf.bfOffBits != 0)
    _llseek(hFile, (LONG)bf.bfOffBits, 0);
  return hDIB;
}

HGLOBAL ReadDIB(LPCSTR lpszFileName) {
  OFSTRUCT of;
  HFILE hFile;
  HGLOBAL hDIB, hResized;
  const BITMAPINFOHEADER FAR* lpbi;
  BYTE FAR* lpDIB;
  DWORD cbBits, offBits;
  uint64_t cbTotal;

  if (lpszFileName == NULL) {
    DIBWarning("ReadDIB: Keine Dateiname vorhanden!");
    return NULL;
  }
  hFile = OpenFile(lpszFileName, &of, OF_READ);
  if (hFile == HFILE_ERROR) {
    DIBWarning("ReadDIB: Fehler beim Öffnen der Datei!");
    return NULL;
  }
  hDIB = ReadDIBInfo(hFile);
  if (hDIB == NULL) {
    DIBWarning("ReadDIB: Fehler beim Lesen der BMP-Datei!");
    _lclose(hFile);
    return NULL;
  }

  lpbi = (const BITMAPINFOHEADER FAR*)GlobalLock(hDIB);
  cbBits = lpbi->biSizeImage;
  offBits = lpbi->biSize + 4 * (DWORD)DIBColorCount(lpbi);
  GlobalUnlock(hDIB);

  /* The new length in 64 bits: a biSizeImage near 4 GB must not wrap it
     into a short block that the read then overruns. */
  cbTotal = (uint64_t)offBits + cbBits;
  hResized =
      cbTotal <= (uint64_t)HREAD_MAX
          ? GlobalReAlloc(hDIB, (DWORD)cbTotal, GMEM_MOVEABLE | GMEM_ZEROINIT)
          : NULL;
  if (hResized == NULL) {
    DIBWarning("ReadDIB: Zu wenig Speicher für DIB vorhanden!");
    GlobalFree(hDIB);
    _lclose(hFile);
    return NULL;
  }
  hDIB = hResized;

  /* all the bits in one call; a short file leaves the rest 0 */
  lpDIB = (BYTE FAR*)GlobalLock(hDIB);
  _hread(hFile, lpDIB + offBits, (LONG)cbBits);
  GlobalUnlock(hDIB);
  _lclose(hFile);
  return hDIB;
}

/* Writes the file header and then the whole block as GlobalSize reports
   it. The header's biSize is not tested: a block in another header form is
   written all the same, with the bits counted from offset 54 + 4 x
   DIBColorCount of its first 40 bytes. */
BOOL WriteDIB(LPCSTR lpszFileName, HGLOBAL hDIB) {
  OFSTRUCT of;
  HFILE hFile;
  BITMAPFILEHEADER bf;
  BITMAPINFOHEADER bi;
  const BYTE FAR* lpDIB;
  DWORD cbBlock;

  if (hDIB == NULL) {
    DIBWarning("WriteDIB: Keine DIB vorhanden!");
    return 0;
  }
  if (lpszFileName == NULL) {
    DIBWarning("WriteDIB: Keine Dateiname vorhanden!");
    return 0;
  }
  /* A handle that names no block is refused before the file is cut. */
  lpDIB = (const BYTE FAR*)GlobalLock(hDIB);
  if (lpDIB == NULL) {
    DIBWarning("WriteDIB: Keine DIB vorhanden!");
    return 0;
  }
  hFile = OpenFile(lpszFileName, &of, OF_CREATE | OF_WRITE);
  if (hFile == HFILE_ERROR) {
    DIBWarning("WriteDIB: Fehler beim Erzeugen der Datei!");
    GlobalUnlock(hDIB);
    return 0;
  }
  cbBlock = GlobalSize(hDIB);

  /* The header as far as the block holds one; missing fields count 0. */
  memset(&bi, 0, sizeof(bi));
  memcpy(&bi, lpDIB, cbBlock < sizeof(bi) ? cbBlock : sizeof(bi));

  bf.bfType = BMP_TYPE;
  bf.bfSize = cbBlock + FILE_HEADER_SIZE;
  bf.bfReserved1 = 0;
  bf.bfReserved2 = 0;
  /* in 32 bits: 54 + 4 x n passes 64 KB from 16371 entries on */
  bf.bfOffBits =
      FILE_HEADER_SIZE + DIB_HEADER_SIZE + 4 * (DWORD)DIBColorCount(&bi);
  _lwrite(hFile, &bf, FILE_HEADER_SIZE);

  if (_hwrite(hFile, lpDIB, (LONG)cbBlock) != (LONG)cbBlock) {
    DIBWarning("WriteDIB: Fehler beim Schreiben in die Datei!");
    GlobalUnlock(hDIB);
    _lclose(hFile);
    return 0;
  }
  GlobalUnlock(hDIB);
  _lclose(hFile);
  return TRUE;
}
