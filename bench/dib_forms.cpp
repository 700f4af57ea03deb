// DIB transfers of the later forms at a screen's size (1920 x 1080):
// StretchDIBits at 1:1 onto a 24-bit bitmap from 5-6-5 bit fields, 8-8-8
// words and top-down 8-8-8 rows, and GetDIBits back to 32 bits, each next
// to a memcpy of the bitmap's bytes in the same run ("ratio" = transfer
// time / memcpy time).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/runtime.h"
#include "gdi/for_user.h"
#include "gdi_ratio.h"
#include "win.h"

namespace {

constexpr int kW = 1920, kH = 1080;

enum class Form { k565, k888, k888TopDown, kGet32 };

struct Setup {
  HDC screen, mem;
  HBITMAP bmp;
  HGDIOBJ old;
  std::vector<uint8_t> info = std::vector<uint8_t>(52, 0);
  std::vector<uint8_t> bits;

  explicit Setup(Form f) {
    plat::RuntimeOptions o;
    o.backend = "headless";
    o.windir = "/tmp";
    plat::StartRuntime(o);
    plat::PixelRect all{0, 0, 640, 480};
    screen = plat::gdi::CreateScreenDC(0, 0, {&all, 1});
    mem = CreateCompatibleDC(screen);
    bmp = CreateCompatibleBitmap(screen, kW, kH);
    old = SelectObject(mem, HGDIOBJ(bmp));
    const bool sixteen = f == Form::k565;
    BITMAPINFOHEADER h{40,
                       kW,
                       f == Form::k888TopDown ? -kH : kH,
                       1,
                       static_cast<WORD>(sixteen ? 16 : 32),
                       static_cast<DWORD>(sixteen ? BI_BITFIELDS : BI_RGB),
                       0,
                       0,
                       0,
                       0,
                       0};
    std::memcpy(info.data(), &h, 40);
    const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(info.data() + 40, masks, 12);
    const size_t stride = size_t{kW} * (sixteen ? 2 : 4);
    bits.resize(stride * kH);
    for (size_t i = 0; i < bits.size(); ++i)
      bits[i] = static_cast<uint8_t>(i * 7 + i / stride);
    Run(Form::k888);  // the bitmap GetDIBits reads
  }
  ~Setup() {
    SelectObject(mem, old);
    DeleteObject(HGDIOBJ(bmp));
    DeleteDC(mem);
    plat::gdi::DeleteScreenDC(screen);
    plat::StopRuntime();
  }

  void Run(Form f) {
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    if (f == Form::kGet32) {
      GetDIBits(screen, bmp, 0, kH, bits.data(), bi, DIB_RGB_COLORS);
      return;
    }
    StretchDIBits(mem, 0, 0, kW, kH, 0, 0, kW, kH, bits.data(), bi,
                  DIB_RGB_COLORS, SRCCOPY);
  }
};

void BM_Form(benchmark::State& state, Form f) {
  Setup s(f);
  gdibench::TimeAgainstMemcpy(state, size_t{kW} * kH * 4, [&] { s.Run(f); });
}

BENCHMARK_CAPTURE(BM_Form, stretch_dibits_565, Form::k565)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Form, stretch_dibits_888, Form::k888)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Form, stretch_dibits_888_top_down, Form::k888TopDown)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Form, get_dibits_32, Form::kGet32)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
