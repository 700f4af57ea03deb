// The "BUTTON" class: push buttons (the default one with its heavier
// border), check boxes (the automatic ones check themselves), radio buttons
// and group boxes. Clicked by the mouse or by Space; a click tells the
// parent with WM_COMMAND BN_CLICKED.
#include "user/controls/controls.h"

namespace plat::dialogs {
namespace {

// The kind of button is not kept here: it is read from the window style at each use, so a
// BM_SETSTYLE takes effect at the next message or paint.
struct ButtonState final : ControlState {
  // 0 is clear, 1 is checked and 2 is the third state, set by the three-state kinds alone.
  UINT check = 0;
  bool pushed = false;  // drawn pressed
  bool focused = false;
  bool tracking = false;  // the mouse button went down on it
  bool space = false;     // Space went down on it
  void Paint(HWND hwnd, HDC dc) override;
};

// Null before WM_NCCREATE and after WM_NCDESTROY. Code that has sent a message or moved the focus
// asks again, because the window may be gone by then.
ButtonState* Find(HWND h) { return StateOf<ButtonState>(h); }

int Kind(HWND h) { return GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK; }

bool IsPush(int kind) {
  return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON ||
         kind == BS_USERBUTTON || kind == BS_OWNERDRAW;
}
bool IsCheck(int kind) {
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
         kind == BS_AUTO3STATE;
}
bool IsRadio(int kind) {
  return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

void Redraw(HWND h) { InvalidateRect(h, nullptr, TRUE); }

// Unchecks the other automatic radio buttons of the group.
void UncheckGroup(HWND hwnd) {
  // GetNextDlgGroupItem goes round the group in a ring, so the walk ends when it comes back to
  // hwnd. The message makes each automatic radio button update its own state, and repaint if it
  // was checked.
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  for (HWND c = GetNextDlgGroupItem(parent, hwnd, FALSE); c && c != hwnd;
       c = GetNextDlgGroupItem(parent, c, FALSE)) {
    if (Kind(c) == BS_AUTORADIOBUTTON) SendMessage(c, BM_SETCHECK, 0, 0);
  }
}

// The common end of a mouse click, a Space press and kMsgClick. The check changes before the
// parent is told, so a BM_GETCHECK sent while handling BN_CLICKED gets the new value.
void Click(HWND hwnd) {
  ButtonState* s = Find(hwnd);
  if (!s) return;
  int kind = Kind(hwnd);
  if (kind == BS_GROUPBOX) return;
  if (kind == BS_AUTOCHECKBOX) {
    s->check = s->check ? 0 : 1;
    Redraw(hwnd);
  } else if (kind == BS_AUTO3STATE) {
    // Cycles 0, 1, 2 and back to 0: (2 + 1) % 3 is 0.
    s->check = (s->check + 1) % 3;
    Redraw(hwnd);
  } else if (kind == BS_AUTORADIOBUTTON) {
    UncheckGroup(hwnd);
    // UncheckGroup sent messages to other windows, so the pointer taken at the top may be stale
    // and the state is looked up afresh.
    if (ButtonState* again = Find(hwnd)) again->check = 1;
    Redraw(hwnd);
  }
  // Comes last: the parent may destroy the button while it handles this, so nothing may touch the
  // state afterwards.
  NotifyParent(hwnd, BN_CLICKED);
}

void DrawLabel(HDC dc, HWND hwnd, ButtonState& s, RECT area, UINT format,
               bool focus_rect) {
  std::string text = WindowText(hwnd);
  LONG style = GetWindowLong(hwnd, GWL_STYLE);
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(FontOrSystem(s.font)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(
      dc, GetSysColor((style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  if (!text.empty())
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &area,
             format | DT_SINGLELINE | DT_VCENTER);
  // The dotted frame fits the text, not the area. With the area from 10 to 110 and a centred text
  // 40 wide, left is 10 + (100 - 40) / 2 = 40 and the frame runs from 38 to 82.
  if (focus_rect && s.focused) {
    RECT calc = area;
    if (!text.empty())
      DrawText(dc, text.c_str(), static_cast<int>(text.size()), &calc,
               DT_CALCRECT | DT_SINGLELINE);
    int w = calc.right - calc.left, h = calc.bottom - calc.top;
    RECT f;
    int left = area.left;
    if (format & DT_CENTER) left = area.left + (area.right - area.left - w) / 2;
    int top = area.top + (area.bottom - area.top - h) / 2;
    SetRect(&f, left - 2, top - 1, left + w + 2, top + h + 1);
    IntersectRect(&f, &f, &area);
    FocusDots(dc, f);
  }
  if (old) SelectObject(dc, old);
}

void PaintPush(HDC dc, HWND hwnd, ButtonState& s, const RECT& rc, int kind) {
  COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
  FillSolid(dc, l, t, r, b, ControlBackground(hwnd));
  // The black outline with its corners cut off.
  FillSolid(dc, l + 1, t, r - 1, t + 1, frame);
  FillSolid(dc, l + 1, b - 1, r - 1, b, frame);
  FillSolid(dc, l, t + 1, l + 1, b - 1, frame);
  FillSolid(dc, r - 1, t + 1, r, b - 1, frame);
  int in = 1;
  if (kind == BS_DEFPUSHBUTTON) {
    Frame2(dc, l + 1, t + 1, r - 1, b - 1, frame, frame);
    in = 2;
  }
  l += in, t += in, r -= in, b -= in;
  FillSolid(dc, l, t, r, b, face);
  if (s.pushed) {
    FillSolid(dc, l, t, r, t + 1, shadow);
    FillSolid(dc, l, t, l + 1, b, shadow);
  } else {
    FillSolid(dc, l, t, r - 1, t + 1, light);
    FillSolid(dc, l, t, l + 1, b - 1, light);
    FillSolid(dc, l, b - 2, r, b, shadow);
    FillSolid(dc, r - 2, t, r, b, shadow);
    FillSolid(dc, l + 1, b - 2, l + 2, b - 1, light);
    FillSolid(dc, r - 2, t + 1, r - 1, t + 2, light);
  }
  RECT area;
  SetRect(&area, l + 2, t + 1, r - 2, b - 2);
  if (s.pushed) OffsetRect(&area, 1, 1);
  DrawLabel(dc, hwnd, s, area, DT_CENTER, true);
}

// Draws the check mark or cross inside a box.
void PaintMark(HDC dc, int x, int y, int size, UINT check, bool three_d) {
  COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
  // A checkerboard: even rows start at column 0 and odd rows at column 1, with every second pixel
  // set.
  if (check == 2) {
    for (int j = 0; j < size; ++j)
      for (int i = (j & 1); i < size; i += 2) SetPixel(dc, x + i, y + j, ink);
    return;
  }
  if (!check) return;
  if (three_d) {
    // A tick: down from the left, then up to the right, three pixels thick.
    int mid = size / 3;
    // With size 9, mid is 3: the stroke starts at row 4 in column 1, goes down to row 6 in column
    // 3 and climbs to row 2 in column 7. The first and last columns stay empty.
    for (int i = 0; i < size; ++i) {
      int yy = i <= mid ? size / 2 + i - 1 : size / 2 + mid - (i - mid) - 1;
      for (int k = 0; k < 3; ++k) {
        int py = yy + k;
        if (py >= 0 && py < size && i > 0 && i < size - 1)
          SetPixel(dc, x + i, y + py, ink);
      }
    }
    return;
  }
  for (int i = 0; i < size; ++i) {
    SetPixel(dc, x + i, y + i, ink);
    SetPixel(dc, x + size - 1 - i, y + i, ink);
  }
}

void PaintCheck(HDC dc, HWND hwnd, ButtonState& s, const RECT& rc, int kind) {
  bool three_d = ThreeDLook(hwnd);
  FillSolid(dc, rc.left, rc.top, rc.right, rc.bottom, ControlBackground(hwnd));
  LONG style = GetWindowLong(hwnd, GWL_STYLE);
  const int box = 13;
  bool left_text = (style & BS_LEFTTEXT) != 0;
  int bx = left_text ? rc.right - box : rc.left;
  int by = rc.top + (rc.bottom - rc.top - box) / 2;
  COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  COLORREF window = GetSysColor(COLOR_WINDOW);
  bool disabled = (style & WS_DISABLED) != 0;
  COLORREF inside =
      (s.pushed || disabled) && three_d ? GetSysColor(COLOR_BTNFACE) : window;
  if (three_d) {
    // Sunken: shadow and highlight outside, dark and face inside.
    Frame2(dc, bx, by, bx + box, by + box, GetSysColor(COLOR_BTNSHADOW),
           GetSysColor(COLOR_BTNHIGHLIGHT));
    Frame2(dc, bx + 1, by + 1, bx + box - 1, by + box - 1, frame,
           GetSysColor(COLOR_BTNFACE));
    FillSolid(dc, bx + 2, by + 2, bx + box - 2, by + box - 2, inside);
    PaintMark(dc, bx + 2, by + 2, box - 4, s.check, true);
  } else {
    Frame2(dc, bx, by, bx + box, by + box, frame, frame);
    if (s.pushed)
      Frame2(dc, bx + 1, by + 1, bx + box - 1, by + box - 1, frame, frame);
    FillSolid(dc, bx + (s.pushed ? 2 : 1), by + (s.pushed ? 2 : 1),
              bx + box - (s.pushed ? 2 : 1), by + box - (s.pushed ? 2 : 1),
              inside);
    PaintMark(dc, bx + 1, by + 1, box - 2, s.check, false);
  }
  if (IsRadio(kind) && s.check) {
    COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    FillSolid(dc, bx + 4, by + 4, bx + box - 4, by + box - 4, ink);
  }
  RECT area;
  if (left_text) {
    SetRect(&area, rc.left, rc.top, bx - 4, rc.bottom);
  } else {
    SetRect(&area, bx + box + 4, rc.top, rc.right, rc.bottom);
  }
  DrawLabel(dc, hwnd, s, area, DT_LEFT, true);
}

// Draws the frame and the caption but does not fill the inside, so the controls shown within the
// box are not painted over.
void PaintGroup(HDC dc, HWND hwnd, ButtonState& s, const RECT& rc) {
  bool three_d = ThreeDLook(hwnd);
  std::string text = WindowText(hwnd);
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(FontOrSystem(s.font)));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  int th = tm.tmHeight > 0 ? tm.tmHeight : 16;
  int top = rc.top + th / 2;
  if (three_d) {
    // Two frames one pixel apart, the light one drawn second, give the look of a groove.
    Frame2(dc, rc.left, top, rc.right - 1, rc.bottom - 1,
           GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    Frame2(dc, rc.left + 1, top + 1, rc.right, rc.bottom,
           GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT));
  } else {
    COLORREF c = GetSysColor(COLOR_WINDOWFRAME);
    Frame2(dc, rc.left, top, rc.right, rc.bottom, c, c);
  }
  if (!text.empty()) {
    RECT calc;
    SetRect(&calc, 0, 0, rc.right, th);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &calc,
             DT_CALCRECT | DT_SINGLELINE);
    int x = rc.left + 8;
    int w = calc.right - calc.left;
    // Keeps a long caption inside the box: with rc.left at 0, rc.right at 50 and a text 60 wide, x
    // is 8 and w is cut to 40.
    if (x + w + 2 > rc.right) w = rc.right - x - 2;
    // Must follow the frame and precede the text: it wipes a gap in the top line, two pixels wider
    // than the caption on both sides.
    FillSolid(dc, x - 2, rc.top, x + w + 2, rc.top + th,
              ControlBackground(hwnd));
    RECT area;
    SetRect(&area, x, rc.top, x + w, rc.top + th);
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor((style & WS_DISABLED) ? COLOR_GRAYTEXT
                                                       : COLOR_WINDOWTEXT));
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &area,
             DT_LEFT | DT_SINGLELINE);
  }
  if (old) SelectObject(dc, old);
}

void ButtonState::Paint(HWND hwnd, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int kind = Kind(hwnd);
  if (kind == BS_GROUPBOX) {
    PaintGroup(dc, hwnd, *this, rc);
  } else if (IsCheck(kind) || IsRadio(kind)) {
    PaintCheck(dc, hwnd, *this, rc, kind);
  } else {
    PaintPush(dc, hwnd, *this, rc, kind);
  }
}

// Ends a press by mouse or Space without clicking. The flags are cleared before the capture is let
// go, so that code run by ReleaseCapture finds the press already over. A Space press never took
// the capture, hence was_tracking.
void StopTracking(HWND hwnd, ButtonState& s) {
  bool was_tracking = s.tracking;
  s.tracking = false;
  s.space = false;
  if (s.pushed) {
    s.pushed = false;
    Redraw(hwnd);
  }
  if (was_tracking && GetCapture() == hwnd) ReleaseCapture();
}

// BS_DEFPUSHBUTTON has to be tested before IsPush, which is true for it as well; otherwise the
// dialog would be told that it is not the default.
LRESULT ButtonGetDlgCode(int kind) {
  if (kind == BS_GROUPBOX) return DLGC_STATIC;
  if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (IsPush(kind)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  return DLGC_BUTTON;
}

void ButtonSetCheck(HWND hwnd, ButtonState& s, int kind, WPARAM wParam) {
  if (!(IsCheck(kind) || IsRadio(kind))) return;
  // Brings wParam into range: the three-state kinds keep 0 to 2 and take anything higher as 1, the
  // others take any nonzero value as 1. So 2 stays 2 for BS_3STATE but becomes 1 for BS_CHECKBOX.
  UINT v = (kind == BS_3STATE || kind == BS_AUTO3STATE)
               ? (wParam > 2 ? 1 : wParam)
               : (wParam ? 1 : 0);
  if (v == s.check) return;
  s.check = v;
  InvalidateRect(hwnd, nullptr, TRUE);
}

void ButtonSetStyle(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  LONG style = GetWindowLong(hwnd, GWL_STYLE);
  SetWindowLong(hwnd, GWL_STYLE,
                (style & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK));
  if (LOWORD(static_cast<DWORD>(lParam))) InvalidateRect(hwnd, nullptr, TRUE);
}

void SetPushed(HWND hwnd, ButtonState& s, bool pushed) {
  if (s.pushed == pushed) return;
  s.pushed = pushed;
  Redraw(hwnd);
}

void ButtonLButtonDown(HWND hwnd, ButtonState& s) {
  // The press is recorded before SetFocus, which can run other code and even destroy the window; s
  // is not used after it.
  s.tracking = true;
  s.pushed = true;
  SetCapture(hwnd);
  if (GetFocus() != hwnd) SetFocus(hwnd);
  if (Find(hwnd)) Redraw(hwnd);  // the focus change may have destroyed it
}

void ButtonMouseMove(HWND hwnd, ButtonState& s, LPARAM lParam) {
  if (!s.tracking) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Dragging off the button lifts it and dragging back presses it again; the capture keeps the
  // moves coming from outside the window.
  SetPushed(hwnd, s, PtInRect(&rc, MAKEPOINT(static_cast<DWORD>(lParam))) != 0);
}

void ButtonLButtonUp(HWND hwnd, ButtonState& s) {
  if (!s.tracking) return;
  // Read before StopTracking clears it. It is false when the pointer was off the button at the
  // last move, and then there is no click.
  bool click = s.pushed;
  StopTracking(hwnd, s);
  if (click) Click(hwnd);
}

// Space pushes the button and its release clicks it; false for the other
// keys.
bool ButtonKeyDown(HWND hwnd, ButtonState& s, int kind, WPARAM vk) {
  // The s.space test turns away the repeats of a held key, and s.tracking keeps Space from mixing
  // with a mouse press.
  if (vk != VK_SPACE || kind == BS_GROUPBOX || s.tracking || s.space)
    return false;
  s.space = true;
  s.pushed = true;
  Redraw(hwnd);
  return true;
}

bool ButtonKeyUp(HWND hwnd, ButtonState& s, WPARAM vk) {
  // Space counts only if it went down here: when the focus left in between, StopTracking cleared
  // the flag and the release does nothing.
  if (vk != VK_SPACE || !s.space) return false;
  StopTracking(hwnd, s);
  Click(hwnd);
  return true;
}

void ButtonFocus(HWND hwnd, ButtonState& s, bool focused, HWND new_focus) {
  s.focused = focused;
  if (!focused) StopTracking(hwnd, s);
  ControlFocusChanged(hwnd, new_focus);
  if (Find(hwnd)) Redraw(hwnd);
}

}  // namespace

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE)
    AdoptControlState(hwnd, std::make_unique<ButtonState>());
  ButtonState* s = Find(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  int kind = Kind(hwnd);
  // The message is consumed even if no sibling took it, so the mouse cases below do not see group
  // boxes.
  if (kind == BS_GROUPBOX && msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
    ForwardMouseBeneath(hwnd, msg, wParam, lParam);
    return 0;
  }
  switch (msg) {
    case WM_GETDLGCODE:
      return ButtonGetDlgCode(kind);
    case BM_GETCHECK:
      return (IsCheck(kind) || IsRadio(kind)) ? s->check : 0;
    case BM_SETCHECK:
      ButtonSetCheck(hwnd, *s, kind, wParam);
      return 0;
    case BM_GETSTATE:
      // The check is in the low two bits: a checked, pressed and focused button gives 1 + 4 + 8 =
      // 13.
      return static_cast<LRESULT>(s->check | (s->pushed ? 4 : 0) |
                                  (s->focused ? 8 : 0));
    case BM_SETSTATE:
      SetPushed(hwnd, *s, wParam != 0);
      return 0;
    case BM_SETSTYLE:
      ButtonSetStyle(hwnd, wParam, lParam);
      return 0;
    case kMsgClick:
      Click(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (kind != BS_GROUPBOX) ButtonLButtonDown(hwnd, *s);
      return 0;
    case WM_MOUSEMOVE:
      ButtonMouseMove(hwnd, *s, lParam);
      return 0;
    case WM_LBUTTONUP:
      ButtonLButtonUp(hwnd, *s);
      return 0;
    case WM_KEYDOWN:
      if (ButtonKeyDown(hwnd, *s, kind, wParam)) return 0;
      break;
    case WM_KEYUP:
      if (ButtonKeyUp(hwnd, *s, wParam)) return 0;
      break;
    case WM_CHAR:
      return 0;
    case WM_SETFOCUS:
      ButtonFocus(hwnd, *s, true, hwnd);
      return 0;
    case WM_KILLFOCUS:
      ButtonFocus(hwnd, *s, false, HWND(wParam));
      return 0;
    case WM_CANCELMODE:
      StopTracking(hwnd, *s);
      return 0;
    case WM_ENABLE:
      // A button disabled in mid-press must not click later; DefControlProc then repaints it.
      if (!wParam) StopTracking(hwnd, *s);
      break;
  }
  return DefControlProc(hwnd, msg, wParam, lParam);
}

}  // namespace plat::dialogs
