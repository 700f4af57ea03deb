// Helpers of the GDI tests: a started platform with a 640 x 480 screen and
// memory DCs over 24-bit bitmaps whose pixels the tests read back.
#pragma once

#include <string>
#include <vector>

#include "core/screen.h"
#include "gdi/dc_state.h"
#include "gdi/for_user.h"
#include "gdi/objects.h"
#include "gdi/text_paint.h"
#include "support/platform_test.h"
#include "win.h"

namespace gditest {

class GdiTest : public quibtest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    if (plat::TheScreen().Width() != 640 || plat::TheScreen().Height() != 480)
      plat::TheScreen().Resize(640, 480);
    plat::PixelRect all{0, 0, 640, 480};
    screen_ = plat::gdi::CreateScreenDC(0, 0, {&all, 1});
  }
  void TearDown() override {
    for (auto& m : mems_) {
      SelectObject(m.dc, m.old);
      DeleteObject(HGDIOBJ(m.bmp));
      DeleteDC(m.dc);
    }
    plat::gdi::DeleteScreenDC(screen_);
    PlatformTest::TearDown();
  }

  // A memory DC holding a new bitmap (24-bit unless planes/bits say).
  HDC Mem(int w, int h, int planes = 0, int bits = 0) {
    HDC dc = CreateCompatibleDC(screen_);
    HBITMAP bmp = planes ? CreateBitmap(w, h, planes, bits, nullptr)
                         : CreateCompatibleBitmap(screen_, w, h);
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(bmp));
    mems_.push_back({dc, bmp, old});
    return dc;
  }

  // The DC's pixels as text, one line a row: '#' where the pixel is
  // `ink`, '.' elsewhere.
  static std::string Art(HDC dc, int w, int h, COLORREF ink) {
    std::string s;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) s += GetPixel(dc, x, y) == ink ? '#' : '.';
      s += '\n';
    }
    return s;
  }

  HDC screen_;

 private:
  struct MemDc {
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
  };
  std::vector<MemDc> mems_;
};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

}  // namespace gditest
