// The DIB toolkit's operations on a fuzzed packed DIB in a global block:
// the field readers, CreateDIBPalette, DIBtoDDB with and without the
// palette and DDBtoDIB back, drawing it, a copy, CropDIB with a fuzzed
// rectangle, RLEtoDIB, GrayDIB and DIB24to8. Each answers its failure (a
// warning box, a null handle) or its result, and gives back what it made on
// every path.
#include "dib/dib.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto in = quibfuzz::SplitDibInput(data, size, 24);
  if (!in) return 0;
  quibfuzz::Tail& p = in->params;
  quibfuzz::Platform platform;
  HGLOBAL block = quibfuzz::BlockOf(in->dib);
  FUZZ_CHECK(block);
  DIBWidth(block);
  DIBHeight(block);
  DIBBitCount(block);
  HPALETTE pal = CreateDIBPalette(block);
  HBITMAP plain = DIBtoDDB(block, HPALETTE());
  HBITMAP mapped = pal ? DIBtoDDB(block, pal) : HBITMAP();
  HDC screen = GetDC(HWND());
  int x = static_cast<int8_t>(p.Byte()), y = static_cast<int8_t>(p.Byte());
  int w = p.Range(0, 200), h = p.Range(0, 200);
  DrawDIB(screen, block, pal, static_cast<int16_t>(x), static_cast<int16_t>(y));
  StretchDIB(screen, block, pal, static_cast<int16_t>(x),
             static_cast<int16_t>(y), static_cast<int16_t>(w),
             static_cast<int16_t>(h));
  ReleaseDC(HWND(), screen);
  static const WORD kBits[] = {0, 1, 4, 8, 24, 2, 32};
  WORD bits = kBits[p.Byte() % 7];
  WORD compression = static_cast<WORD>(p.Byte() % 4);
  WORD crop[4];
  for (WORD& c : crop) c = static_cast<WORD>(p.Int16());
  if (p.Byte() & 1)  // mostly within the picture
    for (WORD& c : crop) c %= 64;
  BOOL gray = p.Byte() & 1;

  HGLOBAL made[6] = {
      CopyDIB(block),
      plain ? DDBtoDIB(plain, pal, bits, compression) : HGLOBAL(),
      CropDIB(block, crop[0], crop[1], crop[2], crop[3]),
      RLEtoDIB(block),
      GrayDIB(block),
      DIB24to8(block, gray),
  };
  for (HGLOBAL h : made)
    if (h) GlobalFree(h);
  if (plain) DeleteObject(HGDIOBJ(plain));
  if (mapped) DeleteObject(HGDIOBJ(mapped));
  if (pal) DeleteObject(HGDIOBJ(pal));
  GlobalFree(block);
  return 0;
}
