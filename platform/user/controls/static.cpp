// The "STATIC" class: text (left, centred, right; word-wrapped unless
// SS_LEFTNOWORDWRAP or SS_SIMPLE), icons (SS_ICON, STM_SETICON) and plain
// rectangles and frames.
#include <memory>
#include <unordered_map>

#include "user/controls/controls.h"

namespace plat::dialogs {
namespace {

struct StaticState {
  HFONT font;
  HICON icon;
};

std::unordered_map<uint16_t, std::unique_ptr<StaticState>> g_statics;

StaticState* Find(HWND h) {
  auto it = g_statics.find(h.value);
  return it == g_statics.end() ? nullptr : it->second.get();
}

void Paint(HWND hwnd, StaticState& s) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) {
    EndPaint(hwnd, &ps);
    return;
  }
  RECT rc;
  GetClientRect(hwnd, &rc);
  LONG style = GetWindowLong(hwnd, GWL_STYLE);
  int kind = style & 0x0F;
  COLORREF bg = ControlBackground(hwnd);
  switch (kind) {
    case SS_ICON:
      FillSolid(dc, rc.left, rc.top, rc.right, rc.bottom, bg);
      if (s.icon) DrawIcon(dc, 0, 0, s.icon);
      break;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
      int idx = kind == SS_BLACKRECT  ? COLOR_WINDOWFRAME
                : kind == SS_GRAYRECT ? COLOR_BACKGROUND
                                      : COLOR_WINDOW;
      FillSolid(dc, rc.left, rc.top, rc.right, rc.bottom, GetSysColor(idx));
      break;
    }
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
      int idx = kind == SS_BLACKFRAME  ? COLOR_WINDOWFRAME
                : kind == SS_GRAYFRAME ? COLOR_BACKGROUND
                                       : COLOR_WINDOW;
      COLORREF c = GetSysColor(idx);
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
      HGDIOBJ old = SelectObject(dc, HGDIOBJ(FontOrSystem(s.font)));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor((style & WS_DISABLED) ? COLOR_GRAYTEXT
                                                         : COLOR_WINDOWTEXT));
      DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rc, format);
      if (old) SelectObject(dc, old);
      break;
    }
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

void ForgetStatics() { g_statics.clear(); }

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE)
    g_statics[hwnd.value] = std::make_unique<StaticState>();
  StaticState* s = Find(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
    ForwardMouseBeneath(hwnd, msg, wParam, lParam);
    return 0;
  }
  switch (msg) {
    case WM_SETFONT:
      s->font = HFONT(wParam);
      if (LOWORD(static_cast<DWORD>(lParam)))
        InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return s->font.value;
    case STM_SETICON: {
      HICON old = s->icon;
      s->icon = HICON(wParam);
      if ((GetWindowLong(hwnd, GWL_STYLE) & 0x0F) == SS_ICON) {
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
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(hwnd, *s);
      return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_NCDESTROY:
      g_statics.erase(hwnd.value);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace plat::dialogs
