// The DIB transfers on a fuzzed packed DIB in a global block (header,
// colour table and bits; BI_RGB, BI_RLE8, BI_RLE4): CreateDIBitmap with and
// without its bits, SetDIBits into those and a bitmap of each device
// format, SetDIBitsToDevice and StretchDIBits into a memory DC of each
// device format, GetDIBits back into the block. Positions, sizes, scan
// lines and the raster operation come from the input's last bytes.
#include "fuzz_support.h"

namespace {

constexpr DWORD kRops[] = {SRCCOPY,    SRCPAINT,  SRCAND,    SRCINVERT,
                           NOTSRCCOPY, DSTINVERT, BLACKNESS, PATCOPY,
                           MERGECOPY,  0x12345678};

// A memory DC on a small bitmap of one of the device formats.
HDC MemoryDC(HDC screen, int format, HBITMAP& bmp) {
  static const UINT kFormats[][2] = {{1, 24}, {1, 1}, {4, 1}, {1, 4}, {1, 8}};
  const UINT* f = kFormats[format % 5];
  bmp = format == 0 ? CreateCompatibleBitmap(screen, 48, 40)
                    : CreateBitmap(48, 40, f[0], f[1], nullptr);
  HDC dc = CreateCompatibleDC(screen);
  if (dc && bmp) SelectObject(dc, HGDIOBJ(bmp));
  return dc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto in = quibfuzz::SplitDibInput(data, size, 24);
  if (!in) return 0;
  quibfuzz::Tail& p = in->params;
  std::span<const uint8_t> dib = in->dib;
  quibfuzz::Platform platform;
  HGLOBAL block = quibfuzz::BlockOf(dib);
  FUZZ_CHECK(block);
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  auto* info = reinterpret_cast<BITMAPINFO*>(bytes);
  const uint8_t* bits = bytes + quibfuzz::PackedBitsOffset(dib);
  UINT usage = p.Byte() % 4 == 3 ? DIB_PAL_COLORS : DIB_RGB_COLORS;

  HDC screen = GetDC(HWND());
  HBITMAP made =
      CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, usage);
  HBITMAP bare =
      CreateDIBitmap(screen, &info->bmiHeader, 0, nullptr, nullptr, usage);
  HBITMAP target;
  HDC mem = MemoryDC(screen, p.Byte(), target);
  FUZZ_CHECK(mem && target);
  int x = p.Int16() % 80, y = p.Int16() % 80;
  int w = p.Range(0, 96), h = p.Range(0, 96);
  int xs = p.Int16() % 600, ys = p.Int16() % 600;
  UINT start = p.Byte();
  UINT scans = p.Byte();
  SetDIBitsToDevice(mem, x, y, w, h, xs, ys, start, scans, bits, info, usage);
  SetDIBitsToDevice(screen, x, y, w, h, 0, 0, 0, 0x7FFF, bits, info, usage);
  if (bare) SetDIBits(screen, bare, start, scans, bits, info, usage);
  SetDIBits(mem, target, start, scans, bits, info, usage);
  int ws = p.Range(-2, 120), hs = p.Range(-2, 120);
  DWORD rop = kRops[p.Byte() % 10];
  int wd = p.Int16() % 200, hd = p.Int16() % 200;
  StretchDIBits(mem, x, y, wd, hd, xs, ys, ws, hs, bits, info, usage, rop);
  // GetDIBits writes the block's header, table and bits as they say.
  HBITMAP source = made ? made : target;
  uint8_t* out = bytes + quibfuzz::PackedBitsOffset(dib);
  GetDIBits(mem, source, start, scans, nullptr, info, DIB_RGB_COLORS);
  GetDIBits(mem, source, start, scans, out, info, DIB_RGB_COLORS);

  DeleteDC(mem);
  DeleteObject(HGDIOBJ(target));
  if (made) DeleteObject(HGDIOBJ(made));
  if (bare) DeleteObject(HGDIOBJ(bare));
  ReleaseDC(HWND(), screen);
  GlobalUnlock(block);
  GlobalFree(block);
  return 0;
}
