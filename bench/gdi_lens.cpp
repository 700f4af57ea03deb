// The lens animation's three drawing primitives at full-HD and 4K screens,
// each next to a memcpy of the same number of bytes measured in the same
// run: scene -> lens BitBlt, the wide-pen Ellipse that masks the lens, and
// lens -> screen BitBlt. The "ratio" counter is primitive time / memcpy
// time (the target is below 2).
#include <benchmark/benchmark.h>

#include "core/runtime.h"
#include "core/screen.h"
#include "gdi/for_user.h"
#include "gdi_ratio.h"
#include "win.h"

namespace {

enum class Primitive { kSceneToLens, kEllipse, kLensToScreen };

struct Setup {
  int width, height, lens;
  HDC screen, scene_dc, lens_dc;
  HBITMAP scene, lens_bmp;
  HGDIOBJ old_scene, old_lens, old_brush, old_pen;
  HPEN pen;

  Setup(int w, int h) : width(w), height(h), lens(w / 3 + 10) {
    plat::RuntimeOptions o;
    o.backend = "headless";
    o.screen_width = w;
    o.screen_height = h;
    o.screen_given = true;
    o.windir = "/tmp";
    plat::StartRuntime(o);
    if (plat::TheScreen().Width() != w || plat::TheScreen().Height() != h)
      plat::TheScreen().Resize(w, h);
    plat::PixelRect all{0, 0, w, h};
    screen = plat::gdi::CreateScreenDC(0, 0, {&all, 1});
    scene_dc = CreateCompatibleDC(screen);
    scene = CreateCompatibleBitmap(screen, w, h);
    old_scene = SelectObject(scene_dc, HGDIOBJ(scene));
    PatBlt(scene_dc, 0, 0, w, h, WHITENESS);
    lens_dc = CreateCompatibleDC(screen);
    lens_bmp = CreateCompatibleBitmap(screen, lens, lens);
    old_lens = SelectObject(lens_dc, HGDIOBJ(lens_bmp));
    old_brush = SelectObject(lens_dc, GetStockObject(NULL_BRUSH));
    pen = CreatePen(PS_SOLID, lens, RGB(0, 0, 0));
    old_pen = SelectObject(lens_dc, HGDIOBJ(pen));
  }
  ~Setup() {
    SelectObject(lens_dc, old_pen);
    SelectObject(lens_dc, old_brush);
    SelectObject(lens_dc, old_lens);
    SelectObject(scene_dc, old_scene);
    DeleteObject(HGDIOBJ(pen));
    DeleteObject(HGDIOBJ(lens_bmp));
    DeleteObject(HGDIOBJ(scene));
    DeleteDC(lens_dc);
    DeleteDC(scene_dc);
    plat::gdi::DeleteScreenDC(screen);
    plat::StopRuntime();
  }

  void Run(Primitive p, int x, int y) {
    switch (p) {
      case Primitive::kSceneToLens:
        BitBlt(lens_dc, 0, 0, lens, lens, scene_dc, x, y, SRCCOPY);
        break;
      case Primitive::kEllipse: {
        int lo = -lens / 2 + 4, hi = lens / 2 + lens - 4;
        Ellipse(lens_dc, lo, lo, hi, hi);
        break;
      }
      case Primitive::kLensToScreen:
        BitBlt(screen, x, y, lens, lens, lens_dc, 0, 0, SRCCOPY);
        plat::TheScreen().TakeDirty();
        break;
    }
  }
};

void BM_Lens(benchmark::State& state, Primitive p) {
  const int w = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  Setup s(w, h);
  const size_t bytes = static_cast<size_t>(s.lens) * s.lens * 4;
  int x = 3, y = 3;
  gdibench::TimeAgainstMemcpy(state, bytes, [&] {
    s.Run(p, x, y);
    x = (x + 3) % (w - s.lens);
    y = (y + 3) % (h - s.lens);
  });
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({1920, 1080})
      ->Args({3840, 2160})
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(BM_Lens, scene_to_lens, Primitive::kSceneToLens)
    ->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Lens, wide_pen_ellipse, Primitive::kEllipse)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Lens, lens_to_screen, Primitive::kLensToScreen)
    ->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
