// The DIB toolkit's operations on a fuzzed packed DIB in a global block:
// the field readers, then one group chosen by a parameter byte: the
// operations on blocks (a copy, CropDIB with a fuzzed rectangle, RLEtoDIB,
// GrayDIB, DIB24to8), the conversions (CreateDIBPalette, DIBtoDDB with or
// without the palette, DDBtoDIB back with a fuzzed bit count and
// compression), or drawing (DrawDIB, StretchDIB). Each answers its failure
// (a warning box, a null handle) or its result, and gives back what it made
// on every path.
#include "dib/dib.h"
#include "fuzz_support.h"

namespace {

void BlockOperations(HGLOBAL block, const WORD crop[4], BOOL gray) {
  HGLOBAL made[5] = {
      CopyDIB(block),        CropDIB(block, crop[0], crop[1], crop[2], crop[3]),
      RLEtoDIB(block),       GrayDIB(block),
      DIB24to8(block, gray),
  };
  for (HGLOBAL h : made)
    if (h) GlobalFree(h);
}

void Conversions(HGLOBAL block, WORD bits, WORD compression, bool mapped) {
  HPALETTE pal = CreateDIBPalette(block);
  HBITMAP ddb = DIBtoDDB(block, mapped ? pal : HPALETTE());
  if (ddb) {
    HGLOBAL back = DDBtoDIB(ddb, pal, bits, compression);
    if (back) GlobalFree(back);
    DeleteObject(HGDIOBJ(ddb));
  }
  if (pal) DeleteObject(HGDIOBJ(pal));
}

void Drawing(HGLOBAL block, int x, int y, int w, int h, bool mapped) {
  HPALETTE pal = mapped ? CreateDIBPalette(block) : HPALETTE();
  HDC screen = GetDC(HWND());
  DrawDIB(screen, block, pal, static_cast<int16_t>(x), static_cast<int16_t>(y));
  StretchDIB(screen, block, pal, static_cast<int16_t>(x),
             static_cast<int16_t>(y), static_cast<int16_t>(w),
             static_cast<int16_t>(h));
  ReleaseDC(HWND(), screen);
  if (pal) DeleteObject(HGDIOBJ(pal));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto in = quibfuzz::SplitDibInput(data, size, 24);
  if (!in) return 0;
  quibfuzz::Tail& p = in->params;
  int x = static_cast<int8_t>(p.Byte()), y = static_cast<int8_t>(p.Byte());
  int w = p.Range(0, 200), h = p.Range(0, 200);
  static const WORD kBits[] = {0, 1, 4, 8, 24, 2, 32};
  WORD bits = kBits[p.Byte() % 7];
  WORD compression = static_cast<WORD>(p.Byte() % 4);
  WORD crop[4];
  for (WORD& c : crop) c = static_cast<WORD>(p.Int16());
  if (p.Byte() & 1)  // mostly within the picture
    for (WORD& c : crop) c %= 64;
  BOOL gray = p.Byte() & 1;
  uint8_t mode = p.Byte();
  bool mapped = mode & 4;

  quibfuzz::Platform platform;
  HGLOBAL block = quibfuzz::BlockOf(in->dib);
  FUZZ_CHECK(block);
  DIBWidth(block);
  DIBHeight(block);
  DIBBitCount(block);
  switch (mode % 3) {
    case 0:
      BlockOperations(block, crop, gray);
      break;
    case 1:
      Conversions(block, bits, compression, mapped);
      break;
    default:
      Drawing(block, x, y, w, h, mapped);
      break;
  }
  GlobalFree(block);
  return 0;
}
