// DIB transfers at the size of the saver's picture (465 x 600, 8 bits):
// CreateDIBitmap (what the saver does once at start), StretchDIBits at 1:1
// onto a 24-bit bitmap, and GetDIBits back to 8 bits with colour matching,
// each next to a memcpy of the 24-bit bitmap's bytes in the same run. The
// "ratio" counter is transfer time / memcpy time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/runtime.h"
#include "core/screen.h"
#include "gdi/for_user.h"
#include "gdi_ratio.h"
#include "win.h"

namespace {

constexpr int kW = 465, kH = 600;

enum class Transfer { kCreateDIBitmap, kStretchDIBits, kGetDIBits };

struct Setup {
  HDC screen, mem;
  HBITMAP bmp;
  HGDIOBJ old;
  HPALETTE pal, old_pal;
  HGLOBAL dib, out;
  uint8_t *p, *q;
  size_t stride = (kW + 3) & ~3;

  Setup() {
    plat::RuntimeOptions o;
    o.backend = "headless";
    o.windir = "/tmp";
    plat::StartRuntime(o);
    plat::PixelRect all{0, 0, plat::TheScreen().Width(),
                        plat::TheScreen().Height()};
    screen = plat::gdi::CreateScreenDC(0, 0, {&all, 1});
    // A packed DIB with a 256-colour table and a pattern of all of them.
    size_t size = 40 + 1024 + stride * kH;
    dib = GlobalAlloc(GHND, static_cast<DWORD>(size));
    out = GlobalAlloc(GHND, static_cast<DWORD>(size));
    p = static_cast<uint8_t*>(GlobalLock(dib));
    q = static_cast<uint8_t*>(GlobalLock(out));
    BITMAPINFOHEADER h{40, kW, kH, 1, 8, BI_RGB, 0, 2953, 2953, 256, 0};
    std::memcpy(p, &h, 40);
    std::memcpy(q, &h, 40);
    std::vector<uint8_t> lp(8 + 1024);
    auto* log = reinterpret_cast<LOGPALETTE*>(lp.data());
    log->palVersion = 0x300;
    log->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
      RGBQUAD c{static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                static_cast<BYTE>(i * 7), 0};
      std::memcpy(p + 40 + 4 * i, &c, 4);
      log->palPalEntry[i] = {c.rgbRed, c.rgbGreen, c.rgbBlue, 0};
    }
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        p[40 + 1024 + y * stride + x] = static_cast<uint8_t>(x * 3 + y);
    pal = CreatePalette(log);
    old_pal = SelectPalette(screen, pal, FALSE);
    mem = CreateCompatibleDC(screen);
    bmp = CreateCompatibleBitmap(screen, kW, kH);
    old = SelectObject(mem, HGDIOBJ(bmp));
  }
  ~Setup() {
    SelectObject(mem, old);
    DeleteObject(HGDIOBJ(bmp));
    DeleteDC(mem);
    SelectPalette(screen, old_pal, FALSE);
    DeleteObject(HGDIOBJ(pal));
    GlobalUnlock(dib);
    GlobalFree(dib);
    GlobalUnlock(out);
    GlobalFree(out);
    plat::gdi::DeleteScreenDC(screen);
    plat::StopRuntime();
  }

  void Run(Transfer t) {
    auto* info = reinterpret_cast<BITMAPINFO*>(p);
    switch (t) {
      case Transfer::kCreateDIBitmap: {
        HBITMAP b = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, p + 1064,
                                   info, DIB_RGB_COLORS);
        DeleteObject(HGDIOBJ(b));
        break;
      }
      case Transfer::kStretchDIBits:
        StretchDIBits(mem, 0, 0, kW, kH, 0, 0, kW, kH, p + 1064, info,
                      DIB_RGB_COLORS, SRCCOPY);
        break;
      case Transfer::kGetDIBits:
        GetDIBits(screen, bmp, 0, kH, q + 1064,
                  reinterpret_cast<BITMAPINFO*>(q), DIB_RGB_COLORS);
        break;
    }
  }
};

void BM_Dib(benchmark::State& state, Transfer t) {
  Setup s;
  s.Run(Transfer::kStretchDIBits);  // the bitmap GetDIBits reads
  const size_t bytes = size_t{kW} * kH * 4;
  gdibench::TimeAgainstMemcpy(state, bytes, [&] { s.Run(t); });
}

BENCHMARK_CAPTURE(BM_Dib, create_dibitmap, Transfer::kCreateDIBitmap)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Dib, stretch_dibits, Transfer::kStretchDIBits)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Dib, get_dibits, Transfer::kGetDIBits)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
