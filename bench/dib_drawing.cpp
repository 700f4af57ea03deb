// The toolkit's drawing and conversion at full-screen size, each next to a
// memcpy of the bytes it outputs, in the same run ("ratio" = operation /
// memcpy): StretchDIB of the saver's picture (465 x 600, 8 bits) onto a
// 1920 x 1080 bitmap in the screen's format, and DDBtoDIB of that bitmap
// (the stretched picture) to 24 bits and, through the picture's palette,
// to 8 bits (also next to a memcpy of the bitmap's own bytes). DDBtoDIB's
// time includes its allocations and frees the block.
#include <benchmark/benchmark.h>

#include "core/linked_resources.h"
#include "core/runtime.h"
#include "dib/dib.h"
#include "gdi_ratio.h"
#include "kernel/resources.h"
#include "win.h"

namespace {

constexpr int kW = 1920, kH = 1080;

enum class Op { kStretchDIB, kDDBtoDIB24, kDDBtoDIB8 };

struct Setup {
  HGLOBAL picture;
  HPALETTE pal;
  HDC mem;
  HBITMAP bmp;
  HGDIOBJ old;

  Setup() {
    plat::RuntimeOptions o;
    o.backend = "headless";
    o.windir = "/tmp";
    o.screen_width = kW;
    o.screen_height = kH;
    o.screen_given = true;
    o.resources = plat::LinkedResourceImage();
    plat::StartRuntime(o);
    HINSTANCE inst = plat::kernel::ModuleInstance();
    picture = LoadResource(inst, FindResource(inst, "ZEL", RT_BITMAP));
    pal = CreateDIBPalette(picture);
    HDC screen = GetDC(NULL);
    mem = CreateCompatibleDC(screen);
    bmp = CreateCompatibleBitmap(screen, kW, kH);
    ReleaseDC(NULL, screen);
    old = SelectObject(mem, bmp);
    StretchDIB(mem, picture, pal, 0, 0, kW, kH);
  }
  ~Setup() {
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    DeleteObject(pal);
    FreeResource(picture);
    plat::StopRuntime();
  }

  void Run(Op op) {
    switch (op) {
      case Op::kStretchDIB:
        StretchDIB(mem, picture, pal, 0, 0, kW, kH);
        break;
      case Op::kDDBtoDIB24:
        GlobalFree(DDBtoDIB(bmp, NULL, 24, BI_RGB));
        break;
      case Op::kDDBtoDIB8:
        GlobalFree(DDBtoDIB(bmp, pal, 8, BI_RGB));
        break;
    }
  }
};

// With `source` the memcpy is of the bitmap's own 32-bit pixels instead:
// for a conversion to fewer bits the bigger side is the fair baseline.
void BM_Drawing(benchmark::State& state, Op op, bool source = false) {
  Setup s;
  // The bytes each operation outputs: the 32-bit pixels of the screen's
  // format, or the new DIB's rows.
  const size_t bytes = op == Op::kStretchDIB || source ? size_t{kW} * kH * 4
                       : op == Op::kDDBtoDIB24         ? size_t{kW} * 3 * kH
                                                       : size_t{kW} * kH;
  gdibench::TimeAgainstMemcpy(state, bytes, [&] { s.Run(op); });
}

BENCHMARK_CAPTURE(BM_Drawing, stretch_dib_8_to_1920x1080, Op::kStretchDIB)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Drawing, ddb_to_dib_24, Op::kDDBtoDIB24)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Drawing, ddb_to_dib_8, Op::kDDBtoDIB8)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Drawing, ddb_to_dib_8_vs_source, Op::kDDBtoDIB8, true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
