// Drawing packed DIBs and device bitmaps, and turning one into the other.
#include "dib/dib.h"

/* Duplicates any global block: the whole size that GlobalSize reports,
   copied in one call that crosses 64 KB boundaries. */
HGLOBAL CopyDIB(HGLOBAL hDIB) {
  DWORD dwSize;
  HGLOBAL hCopy;
  const void FAR* lpSource;
  void FAR* lpCopy;

  if (hDIB == NULL) {
    DIBWarning("CopyDIB: Keine DIB vorhanden!");
    return NULL;
  }
  dwSize = GlobalSize(hDIB);
  hCopy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, dwSize);
  if (hCopy == NULL) {
    DIBWarning("CopyDIB: Zu wenig Speicher für DIB vorhanden!");
    return NULL;
  }
  lpSource = GlobalLock(hDIB);
  lpCopy = GlobalLock(hCopy);
  hmemcpy(lpCopy, lpSource, dwSize);
  GlobalUnlock(hDIB);
  GlobalUnlock(hCopy);
  return hCopy;
}
