// The input stage: a BMP file as the commands take it. A file in a form the
// toolkit reads (a 40-byte or OS/2 header, 1, 4, 8 or 24 bits, bottom-up
// rows) is read with ReadDIB. Every other BMP file people have (16 and 32
// bits, bit fields, top-down rows, V4 and V5 headers) is loaded by the
// platform with LoadImage and turned by DDBtoDIB into a plain bottom-up
// DIB: 24 bits for more than 8 bits, the file's own bit count and colours
// otherwise. A file that cannot be read is named with the cause, before
// the toolkit sees it where that can be told from its first bytes.
#include <cstdint>
#include <cstring>

#include "quibdib/quibdib.h"

#define BMP_TYPE 0x4D42 /* "BM" */
#define FILE_HEADER_SIZE 14
#define CORE_HEADER_SIZE 12
#define INFO_HEADER_SIZE 40
#define MAX_HEADER_SIZE 124 /* the V5 header */
#define MAX_BLOCK 0x7FFFFFFFUL

/* The fields of a file's info header that decide how it is read, in the
   40-byte layout whatever its own size (an OS/2 header's widened). */
static BOOL HeaderFields(const BYTE FAR* lpInfo, UINT cbInfo,
                         BITMAPINFOHEADER FAR* lpbi) {
  BITMAPCOREHEADER bc;
  DWORD dwSize;

  if (cbInfo < 4) return FALSE;
  memcpy(&dwSize, lpInfo, 4);
  memset(lpbi, 0, sizeof(*lpbi));
  if (dwSize == CORE_HEADER_SIZE) {
    if (cbInfo < CORE_HEADER_SIZE) return FALSE;
    memcpy(&bc, lpInfo, CORE_HEADER_SIZE);
    lpbi->biSize = CORE_HEADER_SIZE;
    lpbi->biWidth = (int16_t)bc.bcWidth;
    lpbi->biHeight = (int16_t)bc.bcHeight;
    lpbi->biPlanes = bc.bcPlanes;
    lpbi->biBitCount = bc.bcBitCount;
    return TRUE;
  }
  /* Shorter forms (OS/2's 16-byte one) hold the first fields only. */
  if (dwSize < 16 || cbInfo < 16) return FALSE;
  memcpy(lpbi, lpInfo, cbInfo < INFO_HEADER_SIZE ? cbInfo : INFO_HEADER_SIZE);
  if (dwSize < INFO_HEADER_SIZE)
    memset((BYTE FAR*)lpbi + dwSize, 0, INFO_HEADER_SIZE - dwSize);
  lpbi->biSize = dwSize;
  return TRUE;
}

/* Whether the toolkit's reader and operations take a header as it is. */
static BOOL ToolkitForm(const BITMAPINFOHEADER FAR* lpbi) {
  if (lpbi->biSize != INFO_HEADER_SIZE && lpbi->biSize != CORE_HEADER_SIZE)
    return FALSE;
  switch (lpbi->biBitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
      break;
    default:
      return FALSE;
  }
  if (lpbi->biHeight < 0) return FALSE; /* top-down rows */
  switch (lpbi->biCompression) {
    case BI_RGB:
      return TRUE;
    case BI_RLE8:
      return lpbi->biBitCount == 8;
    case BI_RLE4:
      return lpbi->biBitCount == 4;
  }
  return FALSE;
}

/* The bytes that the header's picture takes as a packed DIB of wBits bits
   with the full table; 0xFFFFFFFF when that is more than a block holds. */
DWORD PlainSize(const BITMAPINFOHEADER FAR* lpbi, WORD wBits) {
  DWORD dwWidth = (DWORD)lpbi->biWidth;
  DWORD dwRows = (DWORD)(lpbi->biHeight < 0 ? -(int64_t)lpbi->biHeight
                                            : (int64_t)lpbi->biHeight);
  uint64_t cbRow = ((uint64_t)dwWidth * wBits + 31) / 32 * 4;
  uint64_t cbTable = wBits <= 8 ? 4u << wBits : 0;

  if (cbRow != 0 && dwRows > (MAX_BLOCK - INFO_HEADER_SIZE - cbTable) / cbRow)
    return 0xFFFFFFFFUL;
  return (DWORD)(INFO_HEADER_SIZE + cbTable + cbRow * dwRows);
}

WORD PlainBitCount(const BITMAPINFOHEADER FAR* lpbi) {
  return lpbi->biBitCount > 8 ? 24 : lpbi->biBitCount;
}

/* Reads the file's first bytes: the file header, the info header and, for
   the pictures of 8 bits or fewer, the colour table, which follows the info
   header (3 bytes an entry after an OS/2 one). FALSE, with the cause,
   when the file is no BMP file or cannot be opened. */
static BOOL ReadFileHead(LPCSTR lpszFile, PICTUREHEAD FAR* lpHead,
                         LPCSTR FAR* lplpszCause) {
  OFSTRUCT of;
  HFILE hFile;
  BYTE abInfo[MAX_HEADER_SIZE];
  UINT cbInfo, i, cbEntry;
  BITMAPFILEHEADER bf;
  BYTE abTable[256 * 4];

  memset(lpHead, 0, sizeof(*lpHead));
  *lplpszCause = HostFileError(lpszFile);
  if (*lplpszCause) return FALSE;
  hFile = OpenFile(lpszFile, &of, OF_READ);
  if (hFile == HFILE_ERROR) {
    *lplpszCause = "it cannot be opened";
    return FALSE;
  }
  if (_lread(hFile, &bf, FILE_HEADER_SIZE) != FILE_HEADER_SIZE ||
      bf.bfType != BMP_TYPE) {
    _lclose(hFile);
    *lplpszCause = "not a BMP file";
    return FALSE;
  }
  cbInfo = _lread(hFile, abInfo, sizeof(abInfo));
  if (cbInfo == (UINT)HFILE_ERROR ||
      !HeaderFields(abInfo, cbInfo, &lpHead->bi) ||
      (lpHead->bi.biSize <= MAX_HEADER_SIZE && cbInfo < lpHead->bi.biSize)) {
    _lclose(hFile);
    *lplpszCause = "the file ends inside its header";
    return FALSE;
  }
  lpHead->dwOffBits = bf.bfOffBits;

  /* The table of up to 256 entries, read where it lies. */
  if (lpHead->bi.biBitCount <= 8 && lpHead->bi.biSize <= MAX_HEADER_SIZE) {
    cbEntry = lpHead->bi.biSize == CORE_HEADER_SIZE ? 3 : 4;
    lpHead->nColors = (WORD)(1u << lpHead->bi.biBitCount);
    if (lpHead->bi.biClrUsed != 0 && lpHead->bi.biClrUsed < lpHead->nColors)
      lpHead->nColors = (WORD)lpHead->bi.biClrUsed;
    /* In one read; entries past the file's end stay black. */
    memset(abTable, 0, sizeof(abTable));
    _llseek(hFile, FILE_HEADER_SIZE + (LONG)lpHead->bi.biSize, 0);
    _lread(hFile, abTable, cbEntry * lpHead->nColors);
    for (i = 0; i < lpHead->nColors; i++) {
      lpHead->aColors[i].rgbBlue = abTable[cbEntry * i];
      lpHead->aColors[i].rgbGreen = abTable[cbEntry * i + 1];
      lpHead->aColors[i].rgbRed = abTable[cbEntry * i + 2];
      lpHead->aColors[i].rgbReserved = 0;
    }
  }
  _lclose(hFile);
  lpHead->fToolkit = ToolkitForm(&lpHead->bi);
  return TRUE;
}

BOOL ReadPictureHead(LPCSTR lpszFile, PICTUREHEAD FAR* lpHead) {
  LPCSTR lpszCause;

  if (ReadFileHead(lpszFile, lpHead, &lpszCause)) return TRUE;
  FileFailed(lpszFile, lpszCause);
  return FALSE;
}

/* A palette of the file's own colours, for the pictures of 8 bits or
   fewer: made by the toolkit from a packed header and table. */
static HPALETTE FilePalette(const PICTUREHEAD FAR* lpHead) {
  HGLOBAL hTable;
  BITMAPINFOHEADER FAR* lpbi;
  HPALETTE hPal;

  if (lpHead->nColors == 0) return NULL;
  hTable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                       INFO_HEADER_SIZE + 4 * (DWORD)lpHead->nColors);
  if (!hTable) return NULL;
  lpbi = (BITMAPINFOHEADER FAR*)GlobalLock(hTable);
  lpbi->biSize = INFO_HEADER_SIZE;
  lpbi->biWidth = 1;
  lpbi->biHeight = 1;
  lpbi->biPlanes = 1;
  lpbi->biBitCount = lpHead->bi.biBitCount;
  lpbi->biClrUsed = lpHead->nColors;
  memcpy(lpbi + 1, lpHead->aColors, 4 * (size_t)lpHead->nColors);
  GlobalUnlock(hTable);
  hPal = CreateDIBPalette(hTable);
  GlobalFree(hTable);
  return hPal;
}

/* A file of another form: the platform's device bitmap of it, turned into
   a packed DIB of the plain form. */
static HGLOBAL LoadPlatformPicture(LPCSTR lpszFile,
                                   const PICTUREHEAD FAR* lpHead) {
  char szCause[200];
  HBITMAP hbm;
  HPALETTE hPal;
  HGLOBAL hDIB;
  WORD wBits = PlainBitCount(&lpHead->bi);

  hbm = (HBITMAP)LoadImage(NULL, lpszFile, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  if (!hbm) {
    wsprintf(szCause,
             "a form of BMP file quibdib cannot read (%lu-byte header, %u "
             "bits, compression %lu)",
             lpHead->bi.biSize, lpHead->bi.biBitCount,
             lpHead->bi.biCompression);
    FileFailed(lpszFile, szCause);
    return NULL;
  }
  hPal = wBits <= 8 ? FilePalette(lpHead) : NULL;
  hDIB = DDBtoDIB(hbm, hPal, wBits, BI_RGB);
  if (hPal) DeleteObject(hPal);
  DeleteObject(hbm);
  if (!hDIB) FileFailed(lpszFile, "its pixels could not be read back");
  return hDIB;
}

HGLOBAL ReadPicture(LPCSTR lpszFile, BOOL fPlain) {
  PICTUREHEAD head;
  HGLOBAL hDIB, hPlain;
  BITMAPINFOHEADER FAR* lpbi;
  BOOL fCompressed;

  if (!ReadPictureHead(lpszFile, &head)) return NULL;
  if (head.bi.biWidth < 0) {
    FileFailed(lpszFile, "its width is negative");
    return NULL;
  }
  if (PlainSize(&head.bi, PlainBitCount(&head.bi)) > MAX_BLOCK) {
    FileFailed(lpszFile, "its picture would take more than 2 GB");
    return NULL;
  }
  if (!head.fToolkit) return LoadPlatformPicture(lpszFile, &head);

  hDIB = ReadDIB(lpszFile);
  if (!hDIB) {
    FileFailed(lpszFile, "the toolkit could not read it");
    return NULL;
  }
  /* Run-length bits expanded for the operations that take rows. */
  lpbi = (BITMAPINFOHEADER FAR*)GlobalLock(hDIB);
  fCompressed = lpbi->biCompression != BI_RGB;
  GlobalUnlock(hDIB);
  if (!fPlain || !fCompressed) return hDIB;
  hPlain = RLEtoDIB(hDIB);
  GlobalFree(hDIB);
  if (!hPlain)
    FileFailed(lpszFile, "its run-length bits could not be expanded");
  return hPlain;
}
