// The "STATIC" class: text (left, centred, right; word-wrapped unless
// SS_LEFTNOWORDWRAP or SS_SIMPLE), icons (SS_ICON, STM_SETICON) and plain
// rectangles and frames.
#include "user/controls/controls.h"

namespace plat::dialogs {
namespace {

struct StaticState final : ControlState {
  HICON icon;
  void Paint(HWND hwnd, HDC dc) override;
};

// The system colour of the black, grey and white rectangles and frames.
int ShapeColor(int kind) {
  switch (kind) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME:
      return COLOR_WINDOWFRAME;
    case SS_GRAYRECT:
    case SS_GRAYFRAME:
      return COLOR_BACKGROUND;
    default:
      return COLOR_WINDOW;
  }
}

void StaticState::Paint(HWND hwnd, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  LONG style = GetWindowLong(hwnd, GWL_STYLE);
  int kind = style & kStaticKindMask;
  COLORREF bg = ControlBackground(hwnd);
  switch (kind) {
    case SS_ICON:
      FillSolid(dc, rc.left, rc.top, rc.right, rc.bottom, bg);
      if (icon) DrawIcon(dc, 0, 0, icon);
      break;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
      FillSolid(dc, rc.left, rc.top, rc.right, rc.bottom,
                GetSysColor(ShapeColor(kind)));
      break;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
      COLORREF c = GetSysColor(ShapeColor(kind));
      Frame2(dc, rc.left, rc.top, rc.right, rc.bottom, c, c);
      break;
    }
    default: {
      FillSolid(dc, rc.left, rc.top, rc.right, rc.bottom, bg);
      std::string text = WindowText(hwnd);
      if (text.empty()) break;
      UINT format = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS;
      if (kind == SS_CENTER) format = DT_CENTER | DT_WORDBREAK;
      if (kind == SS_RIGHT) format = DT_RIGHT | DT_WORDBREAK;
      if (kind == SS_LEFTNOWORDWRAP) format = DT_LEFT | DT_EXPANDTABS;
      if (kind == SS_SIMPLE) format = DT_LEFT | DT_SINGLELINE;
      if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
      HGDIOBJ old = SelectObject(dc, HGDIOBJ(FontOrSystem(font)));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor((style & WS_DISABLED) ? COLOR_GRAYTEXT
                                                         : COLOR_WINDOWTEXT));
      DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rc, format);
      if (old) SelectObject(dc, old);
      break;
    }
  }
}

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE)
    AdoptControlState(hwnd, std::make_unique<StaticState>());
  StaticState* s = StateOf<StaticState>(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
    ForwardMouseBeneath(hwnd, msg, wParam, lParam);
    return 0;
  }
  switch (msg) {
    case STM_SETICON: {
      HICON old = s->icon;
      s->icon = HICON(wParam);
      if ((GetWindowLong(hwnd, GWL_STYLE) & kStaticKindMask) == SS_ICON) {
        // An icon static takes the icon's size.
        SetWindowPos(hwnd, HWND(), 0, 0, GetSystemMetrics(SM_CXICON),
                     GetSystemMetrics(SM_CYICON),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return old.value;
    }
    case STM_GETICON:
      return s->icon.value;
    case WM_SETTEXT: {
      // A static shows its new text at once, not at the next WM_PAINT: a
      // progress line changes while its program computes without taking
      // messages.
      LRESULT r = DefControlProc(hwnd, msg, wParam, lParam);
      if (IsWindowVisible(hwnd)) UpdateWindow(hwnd);
      return r;
    }
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    default:
      return DefControlProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace plat::dialogs
