// Dialog units in the tests: the platform's MulDiv and the base units of a
// dialog font, from which a template's rectangles are worked out in pixels.
#pragma once

#include <cstdlib>

#include "win.h"

namespace quibtest {

// The platform's MulDiv: a * b / c rounded to the nearest integer, halves
// away from zero; -1 when c is 0.
inline int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = 1LL * a * b, d = std::llabs(c);
  long long q = (std::llabs(p) + d / 2) / d;
  return static_cast<int>((p < 0) != (c < 0) ? -q : q);
}

// The base units of a dialog font: the average width of the 52 letters,
// rounded, and the font's height.
inline void DialogFontUnits(HFONT font, int* cx, int* cy) {
  HDC dc = GetDC(HWND());
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(font));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  DWORD ext = GetTextExtent(
      dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52);
  *cx = (LOWORD(ext) / 26 + 1) / 2;
  *cy = tm.tmHeight;
  SelectObject(dc, old);
  ReleaseDC(HWND(), dc);
}

}  // namespace quibtest
