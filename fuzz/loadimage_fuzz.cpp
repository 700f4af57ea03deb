// LoadImage of a fuzzed BMP file (LR_LOADFROMFILE, IMAGE_BITMAP): whatever
// the file's headers declare, the call reads only the file, answers null
// for what is no picture it takes, and otherwise a device bitmap of the
// size asked for (the file's own for 0), which is selected, read back with
// GetDIBits and deleted. The size and the flags come from the input's last
// three bytes.
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > quibfuzz::kMaxDibInput) return 0;
  std::span<const uint8_t> file(data, size);
  quibfuzz::Tail p(file, 3);
  int cx = p.Byte() % 4 == 0 ? 0 : p.Range(1, 80);
  int cy = cx == 0 ? 0 : p.Range(1, 80);
  static const UINT kFlags[] = {0, LR_MONOCHROME, LR_CREATEDIBSECTION,
                                LR_DEFAULTSIZE};
  UINT flags = LR_LOADFROMFILE | kFlags[p.Byte() % 4];
  std::string path = quibfuzz::WorkDir() + "/image.bmp";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  }
  quibfuzz::Platform platform;
  auto bmp = HBITMAP(
      LoadImage(HINSTANCE(), path.c_str(), IMAGE_BITMAP, cx, cy, flags));
  if (!bmp) return 0;
  BITMAP info{};
  FUZZ_CHECK(GetObject(HGDIOBJ(bmp), sizeof info, &info) == sizeof info);
  FUZZ_CHECK(info.bmWidth > 0 && info.bmHeight > 0);
  if (cx != 0) FUZZ_CHECK(info.bmWidth == cx && info.bmHeight == cy);
  HDC screen = GetDC(HWND());
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, HGDIOBJ(bmp));
  BitBlt(screen, 0, 0, info.bmWidth, info.bmHeight, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  // Read back as 24 bits, a row of the picture at most.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD table[256];
  } out{};
  out.h.biSize = sizeof out.h;
  out.h.biWidth = info.bmWidth;
  out.h.biHeight = info.bmHeight;
  out.h.biPlanes = 1;
  out.h.biBitCount = 24;
  std::vector<uint8_t> row((static_cast<size_t>(info.bmWidth) * 3 + 3) & ~3u);
  FUZZ_CHECK(GetDIBits(mem, bmp, 0, 1, row.data(),
                       reinterpret_cast<BITMAPINFO*>(&out),
                       DIB_RGB_COLORS) == 1);
  DeleteDC(mem);
  ReleaseDC(HWND(), screen);
  DeleteObject(HGDIOBJ(bmp));
  return 0;
}
