// What the toolkit's own files share about a packed DIB: the size of its
// header, the resolution written into new headers, the size of a row, and
// the lock of a DIB given to an operation. Not for the toolkit's callers.
#ifndef QUIB_DIB_INTERNAL_H
#define QUIB_DIB_INTERNAL_H

#include <cstdint>

#include "dib/dib.h"

/* The 40-byte BITMAPINFOHEADER, the only header form the toolkit keeps in
   memory; the colour table follows it. */
#define DIB_HEADER_SIZE 40L

/* biXPelsPerMeter and biYPelsPerMeter of every header the toolkit makes:
   2953 pixels per metre are 75 dots per inch. */
#define DIB_PELS_PER_METER 2953L

/* Bytes of one uncompressed row, whole 32-bit words. Reckoned in 64 bits,
   so that no 32-bit width times a bit count wraps; a negative width gives
   no size or a negative one, which the callers refuse. */
inline int64_t DIBRowSize(int64_t lWidth, WORD wBitCount) {
  return (lWidth * wBitCount + 31) / 32 * 4;
}

/* Locks a DIB given to an operation, after its null test, and checks that
   it holds the 40-byte header and, when lpszRLE is given, uncompressed
   bits. NULL, with the box of the first fault shown and the block
   unlocked, when it cannot be used. A block too short for the 40-byte
   header holds no header of it, and is refused as the OS/2 form is. */
const BYTE FAR* LockSourceDIB(HGLOBAL hDIB, LPCSTR lpszNoDIB, LPCSTR lpszOS2,
                              LPCSTR lpszRLE);

#endif
