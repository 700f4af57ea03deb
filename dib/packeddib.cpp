// The packed DIB: its field readers, its colour count, and the palette and
// device bitmap made from it.
//
// A packed DIB is one global block: the 40-byte BITMAPINFOHEADER, the colour
// table of DIBColorCount entries from offset 40, then the pixel bits. Every
// operation here locks the block after its null test and unlocks it on every
// way out, and reads nothing beyond the block's size: a header whose colour
// table or bits would reach past the end of the block is refused.
#include <cstring>

#include "dib/dib.h"

namespace {

const DWORD kHeaderSize = 40;

/* The locked block and its size; null when the handle gives no memory. */
struct LockedDIB {
  const BYTE FAR* bytes;
  DWORD size;
};

LockedDIB LockDIB(HGLOBAL hDIB) {
  LockedDIB dib;
  dib.bytes = static_cast<const BYTE FAR*>(GlobalLock(hDIB));
  dib.size = dib.bytes ? GlobalSize(hDIB) : 0;
  return dib;
}

DWORD ReadDword(const BYTE FAR* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
         (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

WORD ReadWord(const BYTE FAR* p) {
  return static_cast<WORD>(p[0] | (p[1] << 8));
}

/* Reads the 16-bit field at `offset` (the low half of a 32-bit field is its
   first two bytes). Zero when the block is too short to hold it. */
WORD ReadField(HGLOBAL hDIB, LPCSTR nullText, DWORD offset) {
  if (hDIB == NULL) {
    DIBWarning(nullText);
    return 0;
  }
  LockedDIB dib = LockDIB(hDIB);
  if (dib.bytes == NULL) {
    DIBWarning(nullText);
    return 0;
  }
  WORD value = 0;
  if (dib.size >= offset + 2) value = ReadWord(dib.bytes + offset);
  GlobalUnlock(hDIB);
  return value;
}

/* Byte size of the pixel bits that a transfer of this header reads:
   whole 32-bit words per row for uncompressed bits, biSizeImage for
   run-length bits. Returns false for sizes no block can hold. */
bool BitsSize(const BITMAPINFOHEADER FAR* lpbi, uint64_t& bytes) {
  if (lpbi->biCompression != BI_RGB) {
    bytes = lpbi->biSizeImage;
    return true;
  }
  int64_t width = lpbi->biWidth;
  int64_t height = lpbi->biHeight;
  if (width < 0) return false;
  if (height < 0) height = -height;
  uint64_t stride =
      static_cast<uint64_t>((width * lpbi->biBitCount + 31) / 32) * 4;
  bytes = stride * static_cast<uint64_t>(height);
  return true;
}

}  // namespace

int16_t DIBWidth(HGLOBAL hDIB) {
  return static_cast<int16_t>(ReadField(hDIB, "Fehler 1", 4));
}

int16_t DIBHeight(HGLOBAL hDIB) {
  return static_cast<int16_t>(ReadField(hDIB, "Fehler 2 ", 8));
}

WORD DIBBitCount(HGLOBAL hDIB) { return ReadField(hDIB, "Fehler 3", 14); }

/* Number of colour-table entries: biClrUsed when set, none for 24 bits
   (and for the other deep formats), else the full table of the bit count. */
WORD DIBColorCount(const BITMAPINFOHEADER FAR* lpbi) {
  if (lpbi->biClrUsed != 0) return LOWORD(lpbi->biClrUsed);
  if (lpbi->biBitCount > 8) return 0;
  return static_cast<WORD>(1u << lpbi->biBitCount);
}

HPALETTE CreateDIBPalette(HGLOBAL hDIB) {
  if (hDIB == NULL) {
    DIBWarning("Fehler 3");
    return NULL;
  }
  LockedDIB dib = LockDIB(hDIB);
  if (dib.bytes == NULL) {
    DIBWarning("Fehler 3");
    return NULL;
  }
  if (dib.size < kHeaderSize || ReadDword(dib.bytes) != kHeaderSize) {
    DIBWarning("Fehler 4");
    GlobalUnlock(hDIB);
    return NULL;
  }
  BITMAPINFOHEADER bi;
  memcpy(&bi, dib.bytes, sizeof bi);
  DWORD nColors = DIBColorCount(&bi);
  bool cube = (nColors == 0 && bi.biBitCount == 24);
  if (nColors == 0 && !cube) {
    GlobalUnlock(hDIB);
    return NULL;
  }
  if (!cube && kHeaderSize + 4 * nColors > dib.size) {
    /* the colour table reaches past the end of the block */
    GlobalUnlock(hDIB);
    return NULL;
  }
  DWORD nEntries = cube ? 256 : nColors;
  /* The size is reckoned in 32 bits: a table that would not fit a local
     block of 64 KB is as much a lack of memory as a failed allocation. */
  DWORD cbPalette = sizeof(LOGPALETTE) + 4 * nEntries;
  HLOCAL hPal = NULL;
  if (cbPalette <= 0xFFFF)
    hPal = LocalAlloc(LMEM_ZEROINIT, static_cast<UINT>(cbPalette));
  LOGPALETTE* lpPal =
      hPal ? static_cast<LOGPALETTE*>(LocalLock(hPal)) : nullptr;
  if (lpPal == nullptr) {
    if (hPal) LocalFree(hPal);
    DIBWarning("CreateDIBPalette: Zu wenig Speicher vorhanden!");
    GlobalUnlock(hDIB);
    return NULL;
  }
  lpPal->palVersion = 0x300;
  lpPal->palNumEntries = static_cast<WORD>(nEntries);
  PALETTEENTRY* entries = lpPal->palPalEntry;
  for (DWORD i = 0; i < nEntries; i++) {
    if (cube) {
      entries[i].peRed = static_cast<BYTE>(32 * (i % 8));
      entries[i].peGreen = static_cast<BYTE>(32 * ((i / 8) % 8));
      entries[i].peBlue = static_cast<BYTE>(64 * (i / 64));
    } else {
      const BYTE FAR* quad = dib.bytes + kHeaderSize + 4 * i;
      entries[i].peRed = quad[2];
      entries[i].peGreen = quad[1];
      entries[i].peBlue = quad[0];
    }
    entries[i].peFlags = 0;
  }
  HPALETTE hPalette = CreatePalette(lpPal);
  LocalUnlock(hPal);
  LocalFree(hPal);
  GlobalUnlock(hDIB);
  return hPalette;
}

HBITMAP DIBtoDDB(HGLOBAL hDIB, HPALETTE hPal) {
  if (hDIB == NULL) {
    DIBWarning("DIBtoDDB: Keine DIB vorhanden!");
    return NULL;
  }
  LockedDIB dib = LockDIB(hDIB);
  if (dib.bytes == NULL) {
    DIBWarning("DIBtoDDB: Keine DIB vorhanden!");
    return NULL;
  }
  if (dib.size < kHeaderSize) {
    GlobalUnlock(hDIB);
    return NULL;
  }
  const BITMAPINFOHEADER FAR* lpbi =
      reinterpret_cast<const BITMAPINFOHEADER FAR*>(dib.bytes);
  DWORD offBits = kHeaderSize + 4 * static_cast<DWORD>(DIBColorCount(lpbi));
  uint64_t cbBits = 0;
  if (!BitsSize(lpbi, cbBits) || offBits + cbBits > dib.size) {
    /* the colour table or the bits reach past the end of the block */
    GlobalUnlock(hDIB);
    return NULL;
  }
  HDC hdc = GetDC(NULL);
  HPALETTE hOldPal = NULL;
  if (hPal) {
    hOldPal = SelectPalette(hdc, hPal, FALSE);
    RealizePalette(hdc);
  }
  HBITMAP hBitmap = CreateDIBitmap(
      hdc, lpbi, CBM_INIT, dib.bytes + offBits,
      reinterpret_cast<const BITMAPINFO FAR*>(dib.bytes), DIB_RGB_COLORS);
  if (hPal) SelectPalette(hdc, hOldPal, FALSE);
  ReleaseDC(NULL, hdc);
  GlobalUnlock(hDIB);
  return hBitmap;
}
