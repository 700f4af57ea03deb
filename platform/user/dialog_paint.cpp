// How dialogs look: the background, the 3D frames around edit fields, the
// repaint after a colour change, and the drawing helpers the controls share.
#include "user/dialog_manager.h"

namespace plat::dialogs {

void PaintThreeDFrames(HWND dlg, HDC dc) {
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  for (HWND c : Children(dlg)) {
    if (!(Style(c) & WS_VISIBLE)) continue;
    if (!(DlgCode(c) & DLGC_HASSETSEL)) continue;
    RECT r;
    GetWindowRect(c, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(dlg, &tl);
    ScreenToClient(dlg, &br);
    Frame2(dc, tl.x - 1, tl.y - 1, br.x + 1, br.y + 1, shadow, light);
  }
}

void RepaintAllDialogs() {
  for (HWND d : AllDialogs()) {
    InvalidateRect(d, nullptr, TRUE);
    for (HWND c : Children(d)) InvalidateRect(c, nullptr, TRUE);
  }
}

void FillSolid(HDC dc, int l, int t, int r, int b, COLORREF color) {
  if (r <= l || b <= t) return;
  HBRUSH br = CreateSolidBrush(color);
  if (!br) return;
  RECT rc;
  SetRect(&rc, l, t, r, b);
  FillRect(dc, &rc, br);
  DeleteObject(HGDIOBJ(br));
}

void Frame2(HDC dc, int l, int t, int r, int b, COLORREF top_left,
            COLORREF bottom_right) {
  FillSolid(dc, l, t, r - 1, t + 1, top_left);
  FillSolid(dc, l, t, l + 1, b - 1, top_left);
  FillSolid(dc, l, b - 1, r, b, bottom_right);
  FillSolid(dc, r - 1, t, r, b, bottom_right);
}

void FocusDots(HDC dc, const RECT& r) {
  COLORREF black = RGB(0, 0, 0);
  for (int x = r.left; x < r.right; x += 2) {
    SetPixel(dc, x, r.top, black);
    SetPixel(dc, x, r.bottom - 1, black);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    SetPixel(dc, r.left, y, black);
    SetPixel(dc, r.right - 1, y, black);
  }
}

COLORREF DialogBackground(bool three_d) {
  return GetSysColor(three_d ? COLOR_BTNFACE : COLOR_WINDOW);
}

HFONT FontOrSystem(HFONT font) {
  return font ? font : HFONT(GetStockObject(SYSTEM_FONT));
}

}  // namespace plat::dialogs
