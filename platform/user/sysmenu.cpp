// The system menu as the platform shows it: its items in German, greyed
// where the window's styles or its menu state refuse them, the popup under
// the system-menu box, and its loop (mouse and keys) that posts the chosen
// WM_SYSCOMMAND.
#include <algorithm>
#include <string>
#include <vector>

#include "user/user_state.h"

namespace plat::user {
namespace {

// Runs the system menu as a modal loop around one shared OpenMenu record in the module's state.
// TrackSystemMenu has OpenPopup decide which items are enabled, measure them and create the popup,
// then passes messages to TrackMessage until the Track is done. The mouse and key helpers either
// move the selection, which repaints the popup, or record a command in the Track. Painting and hit
// testing both read the positions Measure stored, so Measure has to run before the popup is
// created. The chosen command is posted to the owner after the popup is destroyed.
constexpr const char* kMenuClass = "#32768";

struct Item {
  UINT id;
  const char* text;   // '&' marks the mnemonic
  const char* accel;  // shown right-aligned
  bool separator_before;
};

constexpr Item kItems[] = {
    {SC_RESTORE, "&Wiederherstellen", "", false},
    {SC_MOVE, "&Verschieben", "", false},
    {SC_SIZE, "&Größe ändern", "", false},
    {SC_MINIMIZE, "Mi&nimieren", "", false},
    {SC_MAXIMIZE, "Ma&ximieren", "", false},
    {SC_CLOSE, "&Schließen", "Alt+F4", true},
};
constexpr int kCount = static_cast<int>(std::size(kItems));
constexpr int kSeparatorHeight = 8;
constexpr int kMarginX = 16;  // left of the text, and right of the accelerator
constexpr int kAccelGap = 24;

// The open-menu record's per-item values are indexed by position in kItems, so both counts must
// agree.
static_assert(kCount == kSysMenuItems);

OpenMenu& Menu() { return State().open_menu; }

// What the window's styles allow, within what its menu state allows.
bool StyleAllows(const Window& w, UINT id) {
  switch (id) {
    case SC_RESTORE:
      return false;  // windows here are never minimized or maximized
    case SC_MOVE:
      // WS_CAPTION consists of two bits, one of them WS_BORDER, so a plain nonzero test would also
      // accept a window with just a border.
      return (w.style & WS_CAPTION) == WS_CAPTION;
    case SC_SIZE:
      return (w.style & WS_THICKFRAME) != 0;
    case SC_MINIMIZE:
      return (w.style & WS_MINIMIZEBOX) != 0;
    case SC_MAXIMIZE:
      return (w.style & WS_MAXIMIZEBOX) != 0;
    default:
      return true;
  }
}

char MnemonicOf(const char* text) {
  // "Mi&nimieren" yields 'n'. An '&' at the very end marks nothing, and a text without a mark
  // yields 0.
  for (const char* p = text; *p; ++p)
    if (*p == '&' && p[1]) return p[1];
  return 0;
}

char Upper(char c) {
  char buf[2] = {c, 0};
  AnsiUpper(buf);
  return buf[0];
}

int ItemAt(int x, int y) {
  if (x < 0 || x >= Menu().width) return -1;
  // The separator gap and the border lines belong to no item, so a point there gives -1 like one
  // outside.
  for (int i = 0; i < kCount; ++i)
    if (y >= Menu().top[i] && y < Menu().top[i] + Menu().item_h) return i;
  return -1;
}

void Select(int i) {
  // Mouse moves within one row end here and cause no repaint.
  if (i == Menu().selected) return;
  Menu().selected = i;
  InvalidateRect(Menu().popup, nullptr, TRUE);
}

void Step(int delta) {
  int i = Menu().selected;
  // With nothing selected, Down must reach the first item and Up the last: -1 + 1 gives 0, and 0 -
  // 1 wraps to 5 of the six items. Greyed items are stepped onto as well; Choose is what refuses
  // them.
  if (i < 0) i = delta > 0 ? -1 : 0;
  Select(((i + delta) % kCount + kCount) % kCount);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT all;
  GetClientRect(hwnd, &all);
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_MENU));
  HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
  HBRUSH high = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
  FillRect(dc, &all, face);
  FrameRect(dc, &all, frame);
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < kCount; ++i) {
    const Item& it = kItems[i];
    if (it.separator_before) {
      // The line runs through the middle of the gap that Measure left above the item.
      int y = Menu().top[i] - kSeparatorHeight / 2;
      RECT line{1, static_cast<int16_t>(y), static_cast<int16_t>(all.right - 1),
                static_cast<int16_t>(y + 1)};
      FillRect(dc, &line, frame);
    }
    RECT row{1, static_cast<int16_t>(Menu().top[i]),
             static_cast<int16_t>(all.right - 1),
             static_cast<int16_t>(Menu().top[i] + Menu().item_h)};
    bool sel = i == Menu().selected;
    if (sel) FillRect(dc, &row, high);
    // Disabled is tested before selected, so a greyed item keeps its grey text even on the
    // highlight bar.
    COLORREF text = !Menu().enabled[i] ? GetSysColor(COLOR_GRAYTEXT)
                    : sel              ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                       : GetSysColor(COLOR_MENUTEXT);
    SetTextColor(dc, text);
    RECT tr = row;
    tr.left = kMarginX;
    tr.right = static_cast<int16_t>(all.right - kMarginX);
    DrawText(dc, it.text, -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (*it.accel)
      DrawText(dc, it.accel, -1, &tr,
               DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  DeleteObject(face);
  DeleteObject(frame);
  DeleteObject(high);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK MenuProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills it all
    case WM_MOUSEACTIVATE:
      // A click on the popup must not take activation away from the owner.
      return MA_NOACTIVATE;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

bool EnsureClass() {
  if (FindClass(kMenuClass, HINSTANCE())) return true;
  WNDCLASS wc{};
  wc.style = CS_GLOBALCLASS | CS_SAVEBITS;
  wc.lpfnWndProc = MenuProc;
  wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
  wc.lpszClassName = kMenuClass;
  if (!RegisterClass(&wc)) return false;
  return true;
}

// Lays the items out and measures them with the system font.
void Measure() {
  HDC dc = GetDC(HWND());
  // These values stand if no DC can be had: the menu then still gets usable rows, with no width
  // for text.
  int text_w = 0, accel_w = 0, height = 16;
  if (dc) {
    TEXTMETRIC tm{};
    if (GetTextMetrics(dc, &tm) && tm.tmHeight > 0) height = tm.tmHeight;
    for (const Item& it : kItems) {
      std::string plain;
      // The '&' is not drawn as a character, so it must not count towards the width.
      for (const char* p = it.text; *p; ++p)
        if (*p != '&') plain += *p;
      text_w = std::max<int>(
          text_w, LOWORD(GetTextExtent(dc, plain.c_str(),
                                       static_cast<int>(plain.size()))));
      accel_w = std::max<int>(
          accel_w, LOWORD(GetTextExtent(dc, it.accel, lstrlen(it.accel))));
    }
    ReleaseDC(HWND(), dc);
  }
  Menu().item_h = std::max(GetSystemMetrics(SM_CYMENU), height + 2);
  Menu().width = kMarginX + text_w + kAccelGap + accel_w + kMarginX;
  // Starts at 1 to leave room for the frame line. With item_h 20 the tops are 1, 21, 41, 61, 81
  // and, after the 8-pixel separator gap, 109; MenuHeight then gives 109 + 20 + 1 = 130.
  int y = 1;
  for (int i = 0; i < kCount; ++i) {
    if (kItems[i].separator_before) y += kSeparatorHeight;
    Menu().top[i] = y;
    y += Menu().item_h;
  }
}

int MenuHeight() { return Menu().top[kCount - 1] + Menu().item_h + 1; }

// The system-menu box of a window, in screen coordinates.
PixelRect SysBox(const Window& w) {
  PixelRect c = ClientScreenRect(w);
  int bar = GetSystemMetrics(SM_CYCAPTION) - 1;
  // A square directly above the client area's left corner: with a caption metric of 20 and the
  // client area at (4,23), bar is 19 and the box is {4,4,22,22}.
  return {c.left, c.top - bar, c.left + bar - 1, c.top - 1};
}

// Opens the popup below the system-menu box, kept on the screen; null
// when it cannot be made.
HWND OpenPopup(Window& w, bool keyboard) {
  HWND hwnd = w.hwnd;
  // Starting from a fresh record drops the selection and layout of the previous menu.
  Menu() = OpenMenu{};
  Menu().owner = hwnd;
  for (int i = 0; i < kCount; ++i)
    Menu().enabled[i] =
        StyleAllows(w, kItems[i].id) && SysCommandEnabled(w, kItems[i].id);
  Measure();
  PixelRect c = ClientScreenRect(w);
  PixelRect box = SysBox(w);
  int h = MenuHeight();
  // The inner max keeps the upper bound from going below 0 when the menu is wider than the screen,
  // which std::clamp does not allow.
  int x = std::clamp(box.left, 0,
                     std::max(0, GetSystemMetrics(SM_CXSCREEN) - Menu().width));
  int y = c.top;
  // Without room below, the popup goes above the box: at c.top 400 and height 130 on a 480-line
  // screen, 530 is too far, so it ends at box.top.
  if (y + h > GetSystemMetrics(SM_CYSCREEN)) y = std::max(0, box.top - h);
  HWND popup =
      CreateWindowEx(WS_EX_TOPMOST, kMenuClass, "", WS_POPUP, x, y,
                     Menu().width, h, hwnd, HMENU(), HINSTANCE(), nullptr);
  if (!popup) return HWND();
  Menu().popup = popup;
  if (keyboard) Menu().selected = 0;
  ShowWindow(popup, SW_SHOWNA);
  UpdateWindow(popup);
  return popup;
}

// One run of the menu's loop: what was chosen, and whether it is over.
struct Track {
  HWND owner, popup;
  bool keyboard = false;
  uint32_t opened_at = 0;
  UINT chosen = 0;
  bool done = false;

  void Choose(int i) {
    // No item or a greyed one leaves the menu open.
    if (i < 0 || !Menu().enabled[i]) return;
    chosen = kItems[i].id;
    done = true;
  }
};

int ItemAtLParam(LPARAM lParam) {
  // The sign matters: while the popup has the capture, a point left of or above it has negative
  // coordinates, and unsigned they would read as large positive ones.
  return ItemAt(static_cast<int16_t>(LOWORD(lParam)),
                static_cast<int16_t>(HIWORD(lParam)));
}

// A press outside the popup closes the menu.
void TrackButtonDown(Track& t, const MSG& m) {
  Window* pw = Get(t.popup);
  // A press inside does nothing yet; the item is chosen when the button is released.
  if (pw && ScreenRect(*pw).Contains(m.pt.x, m.pt.y)) return;
  // A second click on the box soon after the one that opened the menu is a
  // double-click: it closes the window.
  Window* ow = Get(t.owner);
  if (!t.keyboard && m.message != WM_RBUTTONDOWN && ow &&
      SysBox(*ow).Contains(m.pt.x, m.pt.y) &&
      m.time - t.opened_at <= kDoubleClickMs &&
      SysCommandEnabled(*ow, SC_CLOSE))
    t.chosen = SC_CLOSE;
  t.done = true;
}

void TrackKeyDown(Track& t, MSG& m) {
  switch (m.wParam) {
    case VK_UP:
      Step(-1);
      break;
    case VK_DOWN:
      Step(1);
      break;
    case VK_RETURN:
      t.Choose(Menu().selected);
      break;
    case VK_ESCAPE:
      t.done = true;
      break;
    case VK_MENU:
    case VK_F10:
      // Bit 30 is set when the key was already down, so auto-repeat of a held key does not close
      // the menu.
      if (!(m.lParam & (1L << 30))) t.done = true;  // a fresh press
      break;
    default:
      // This puts the character at the front of the posted messages, and the loop then brings it
      // to TrackChar.
      TranslateMessage(&m);
      break;
  }
}

void TrackChar(Track& t, const MSG& m) {
  char want = Upper(static_cast<char>(m.wParam & 0xFF));
  for (int i = 0; i < kCount; ++i)
    if (Upper(MnemonicOf(kItems[i].text)) == want) {
      t.Choose(i);
      return;
    }
}

void TrackMessage(Track& t, MSG& m) {
  switch (m.message) {
    case WM_MOUSEMOVE:
      // Over no item this selects -1, which clears the highlight.
      if (m.hwnd == t.popup) Select(ItemAtLParam(m.lParam));
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      TrackButtonDown(t, m);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      // Releasing the button over the box after the opening click hits no item, because the popup
      // lies beside the box, so the menu stays open.
      if (m.hwnd == t.popup) t.Choose(ItemAtLParam(m.lParam));
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      TrackKeyDown(t, m);
      break;
    case WM_CHAR:
    case WM_SYSCHAR:
      TrackChar(t, m);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      break;
    default:
      // Paint, timer and other messages still go to their windows while the menu is open.
      DispatchMessage(&m);
      break;
  }
}

}  // namespace

void TrackSystemMenu(HWND hwnd, bool keyboard) {
  Window* w = Get(hwnd);
  // An open popup is refused a second one, because both would share the single OpenMenu record.
  if (!w || !(w->style & WS_SYSMENU) || Menu().popup || !EnsureClass()) return;
  Track t;
  t.owner = hwnd;
  t.keyboard = keyboard;
  t.opened_at = CurrentMessage().time;
  t.popup = OpenPopup(*w, keyboard);
  if (!t.popup) return;
  // With the capture, presses outside the popup also reach this loop, which needs them to close
  // the menu.
  HWND old_capture = SetCapture(t.popup);
  while (!t.done) {
    MSG m{};
    if (!GetMessage(&m, HWND(), 0, 0)) {
      // Taking WM_QUIT cleared the quit flag, so it is raised again for the loop that called this
      // one.
      PostQuitMessage(m.wParam);
      break;
    }
    // A handler run meanwhile may have destroyed either window, and the tracking code needs both.
    if (!IsWindow(t.popup) || !IsWindow(hwnd)) break;
    TrackMessage(t, m);
  }
  // The capture is given back only if the popup still holds it, and only to a window that still
  // exists.
  if (GetCapture() == t.popup)
    SetCapture(Get(old_capture) ? old_capture : HWND());
  Menu().popup = HWND();
  DestroyWindow(t.popup);
  // Posted rather than sent, so the owner handles it from its message loop once this one has
  // returned.
  if (t.chosen && IsWindow(hwnd)) PostMessage(hwnd, WM_SYSCOMMAND, t.chosen, 0);
}

}  // namespace plat::user
