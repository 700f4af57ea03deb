// The GDI calls USER draws through, declared weak: USER links and runs while
// parts of GDI are still being built, and each use checks that the call is
// there (a missing one draws nothing).
#pragma once

#include "gdi/gdi_internal.h"
#include "win.h"

namespace plat::gdi {
HDC CreateScreenDC(int origin_x, int origin_y,
                   std::span<const PixelRect> visible) __attribute__((weak));
void DeleteScreenDC(HDC dc) __attribute__((weak));
}  // namespace plat::gdi

namespace plat::kernel {
HMODULE PenWindowsModule() __attribute__((weak));
}  // namespace plat::kernel

int FillRect(HDC dc, const RECT FAR* rect, HBRUSH brush) __attribute__((weak));
int DrawText(HDC dc, LPCSTR text, int count, RECT FAR* rect, UINT format)
    __attribute__((weak));
HBRUSH CreateSolidBrush(COLORREF color) __attribute__((weak));
BOOL DeleteObject(HGDIOBJ obj) __attribute__((weak));
COLORREF SetTextColor(HDC dc, COLORREF color) __attribute__((weak));
int SetBkMode(HDC dc, int mode) __attribute__((weak));
HGDIOBJ GetStockObject(int index) __attribute__((weak));
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) __attribute__((weak));
