// The dialog manager: dialog windows from templates, the modal loop, the
// default dialog procedure and the dialog keys.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "core/trace.h"
#include "kernel/resources.h"
#include "kits/ctl3d.h"
#include "user/dialog_internal.h"

namespace plat::dialogs {
namespace {

// Lives on the stack of RunModal. It outlasts the DialogState, so the loop can still learn that
// the dialog was destroyed under it.
struct ModalFrame {
  bool ended = false;
  int result = 0;
  bool destroyed = false;
};

// Exists from WM_NCCREATE, or from CreateDialogWindow for a window class that did not make one,
// until WM_NCDESTROY.
struct DialogState {
  DLGPROC proc = nullptr;
  HFONT font;
  // True only for a font CreateDialogWindow made itself; a font passed in by the caller is not
  // deleted with the dialog.
  bool own_font = false;
  int cx_char = 8, cy_char = 16;  // base units of the dialog's font
  // 0 means no default button, and Enter then stands for IDOK.
  WORD def_id = 0;
  HWND saved_focus;
  bool three_d = false;
  // Kept here as well as in the frame, because EndDialog may be called during WM_INITDIALOG,
  // before RunModal has a frame to mark.
  bool ended = false;
  int result = 0;
  // Null except while RunModal runs the dialog.
  ModalFrame* frame = nullptr;
  // The controls in template order: the order of Tab, groups and
  // mnemonics, whatever the drawing order of the windows.
  std::vector<HWND> order;
};

// A DialogState keeps its address when the map grows, but not when its window goes. Sending a
// message can destroy the dialog, so code that goes on afterwards must call Find again.
std::unordered_map<uint16_t, std::unique_ptr<DialogState>> g_dialogs;

DialogState* Find(HWND h) {
  auto it = g_dialogs.find(h.value);
  return it == g_dialogs.end() ? nullptr : it->second.get();
}

LONG Style(HWND h) { return GetWindowLong(h, GWL_STYLE); }

UINT DlgCode(HWND h) {
  return static_cast<UINT>(SendMessage(h, WM_GETDLGCODE, 0, 0));
}

bool Focusable(HWND h) {
  LONG s = Style(h);
  return (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

std::vector<HWND> Children(HWND dlg) {
  std::vector<HWND> zorder;
  // The limit ends the walk even if the window list should change into a loop.
  for (HWND c = GetWindow(dlg, GW_CHILD); c && zorder.size() < 4096;
       c = GetWindow(c, GW_HWNDNEXT))
    zorder.push_back(c);
  DialogState* s = Find(dlg);
  if (!s || s->order.empty()) return zorder;
  std::vector<HWND> kids;
  // Template order first, without controls that are gone, then whatever was added later. With the
  // order A, B, C, where B was destroyed and D created afterwards, the result is A, C, D.
  for (HWND c : s->order)
    if (std::find(zorder.begin(), zorder.end(), c) != zorder.end())
      kids.push_back(c);
  for (HWND c : zorder)
    if (std::find(kids.begin(), kids.end(), c) == kids.end()) kids.push_back(c);
  return kids;
}

int IndexOf(const std::vector<HWND>& kids, HWND h) {
  for (size_t i = 0; i < kids.size(); ++i)
    if (kids[i] == h) return static_cast<int>(i);
  return -1;
}

HWND FocusIn(HWND dlg) {
  HWND f = GetFocus();
  return (f && IsChild(dlg, f)) ? f : HWND();
}

// Moves the focus as the dialog manager does: an edit gets all its text
// selected.
void DlgSetFocus(HWND ctl) {
  if (!ctl) return;
  SetFocus(ctl);
  // DLGC_HASSETSEL marks an edit. The low word is the start of the selection and the high word its
  // end, so 0 to 0xFFFF takes in all the text.
  if (DlgCode(ctl) & DLGC_HASSETSEL)
    SendMessage(ctl, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
}

struct BaseUnits {
  int cx = 8, cy = 16;
};

// Gives the width and height that dialog units are scaled by. Without a screen DC, the result
// stays at 8 by 16.
BaseUnits MeasureFont(HFONT font, bool average_of_letters) {
  BaseUnits b;
  HDC dc = GetDC(HWND());
  if (!dc) return b;
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(FontOrSystem(font)));
  TEXTMETRIC tm{};
  if (GetTextMetrics(dc, &tm)) {
    if (tm.tmHeight > 0) b.cy = tm.tmHeight;
    if (tm.tmAveCharWidth > 0) b.cx = tm.tmAveCharWidth;
  }
  if (average_of_letters) {
    static const char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    DWORD ext = GetTextExtent(dc, kLetters, 52);
    // The width of 52 letters divided by 52, rounded to nearest: for 390 pixels, 390 / 26 = 15,
    // and (15 + 1) / 2 = 8.
    int cx = (LOWORD(ext) / 26 + 1) / 2;
    if (cx > 0) b.cx = cx;
  }
  if (old) SelectObject(dc, old);
  ReleaseDC(HWND(), dc);
  return b;
}

// Holds a result at the nearest 16-bit limit, where a plain cast would wrap and throw a window to
// the opposite side.
int16_t Clamp16(long v) {
  if (v < -32768) return -32768;
  if (v > 32767) return 32767;
  return static_cast<int16_t>(v);
}

// A horizontal unit is a quarter of the character width, a vertical one an eighth of its height;
// fractions are cut off. 50 units at width 7 give 350 / 4 = 87 pixels.
int XPixels(int du, int cx) { return Clamp16(static_cast<long>(du) * cx / 4); }
int YPixels(int du, int cy) { return Clamp16(static_cast<long>(du) * cy / 8); }

// The push button that shows the default border: the focused push button,
// else the default button of the dialog.
void UpdateDefaultLook(HWND dlg, HWND focus) {
  DialogState* s = Find(dlg);
  if (!s) return;
  // Stays null when neither case applies; then no button keeps the default border.
  HWND current;
  if (focus && IsChild(dlg, focus) &&
      (DlgCode(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
    current = focus;
  } else if (s->def_id) {
    current = GetDlgItem(dlg, s->def_id);
  }
  for (HWND c : Children(dlg)) {
    UINT code = DlgCode(c);
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) continue;
    bool want_def = c == current;
    bool is_def = (code & DLGC_DEFPUSHBUTTON) != 0;
    // Only buttons whose look is wrong get the message, so that the others are not redrawn at
    // every change of focus.
    if (want_def != is_def)
      SendMessage(c, BM_SETSTYLE, want_def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                  TRUE);
  }
}

void RestoreFocus(HWND dlg) {
  DialogState* s = Find(dlg);
  if (!s) return;
  HWND c = s->saved_focus;
  // The saved control may have been destroyed, hidden or disabled in the meantime; the first tab
  // stop takes its place.
  if (!(c && IsWindow(c) && IsChild(dlg, c) && Focusable(c)))
    c = GetNextDlgTabItem(dlg, HWND(), FALSE);
  // Plain SetFocus, not DlgSetFocus: coming back to the dialog must not change the selection in an
  // edit.
  if (c) SetFocus(c);
}

void SaveFocus(HWND dlg) {
  DialogState* s = Find(dlg);
  HWND f = FocusIn(dlg);
  // With the focus outside the dialog, the earlier choice is kept for RestoreFocus.
  if (s && f) s->saved_focus = f;
}

// Enter: the focused push button, else the default button (IDOK when the
// dialog has none); nothing when that button is disabled.
void PressDefault(HWND dlg) {
  HWND f = FocusIn(dlg);
  if (f && (DlgCode(f) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
    if (!IsWindowEnabled(f)) return;
    SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(f)),
                MAKELONG(f, BN_CLICKED));
    return;
  }
  LRESULT d = SendMessage(dlg, DM_GETDEFID, 0, 0);
  // The high word tells a real default id from the answer 0, which means there is none.
  WORD id = HIWORD(d) == DC_HASDEFID ? LOWORD(d) : WORD(IDOK);
  HWND c = GetDlgItem(dlg, static_cast<int16_t>(id));
  if (c && !IsWindowEnabled(c)) return;
  // Sent even when no control has this id, so a dialog without an OK button still hears of Enter.
  SendMessage(dlg, WM_COMMAND, id, MAKELONG(c, BN_CLICKED));
}

// The mnemonic of a control text: the character after a single '&'.
char MnemonicOf(const char* text) {
  // "Save && E&xit" gives 'x': the doubled '&' is a literal one and is skipped as a pair. A lone
  // '&' at the end gives 0, no mnemonic.
  for (const char* p = text; *p; ++p) {
    if (*p != '&') continue;
    if (p[1] == '&') {
      ++p;
      continue;
    }
    return p[1];
  }
  return 0;
}

char UpperAnsi(char c) {
  char buf[2] = {c, 0};
  AnsiUpper(buf);
  return buf[0];
}

// A push button is clicked without moving the focus first; other buttons take the focus and are
// then clicked; the rest only take the focus.
void ActivateControl(HWND c) {
  UINT code = DlgCode(c);
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    SendMessage(c, kMsgClick, 0, 0);
  } else if (code & DLGC_BUTTON) {
    DlgSetFocus(c);
    SendMessage(c, kMsgClick, 0, 0);
  } else {
    DlgSetFocus(c);
  }
}

bool Mnemonic(HWND dlg, char ch) {
  if (!ch) return false;
  char want = UpperAnsi(ch);
  std::vector<HWND> kids = Children(dlg);
  int n = static_cast<int>(kids.size());
  if (n == 0) return false;
  // -1 when the focus is elsewhere, which makes the search below begin at control 0. Otherwise it
  // begins after the focused control and comes to that one last, so controls that share a letter
  // take turns.
  int start = IndexOf(kids, FocusIn(dlg));
  for (int k = 1; k <= n; ++k) {
    HWND c = kids[((start + k) % n + n) % n];
    if (!Focusable(c)) continue;
    UINT code = DlgCode(c);
    // The text of an edit or a list is content, so an '&' in it is no mnemonic.
    if (!(code & (DLGC_STATIC | DLGC_BUTTON))) continue;
    LONG st = Style(c);
    if ((code & DLGC_STATIC) && ((st & SS_NOPREFIX) || (st & 0x0F) == SS_ICON))
      continue;
    char text[256];
    GetWindowText(c, text, sizeof text);
    char m = MnemonicOf(text);
    if (!m || UpperAnsi(m) != want) continue;
    if (code & DLGC_STATIC) {
      // A label hands its mnemonic to the next control that takes input.
      int i = IndexOf(kids, c);
      for (int j = 1; j < n; ++j) {
        HWND next = kids[(i + j) % n];
        if (Focusable(next) && !(DlgCode(next) & DLGC_STATIC)) {
          ActivateControl(next);
          break;
        }
      }
      // The key counts as used even when no control after the label could take it.
      return true;
    }
    ActivateControl(c);
    return true;
  }
  return false;
}

void MoveInGroup(HWND dlg, bool previous) {
  HWND f = FocusIn(dlg);
  if (!f) return;
  HWND c = f;
  for (int guard = 0; guard < 4096; ++guard) {
    c = GetNextDlgGroupItem(dlg, c, previous);
    // Back at the start, or nowhere else to go: the focus stays.
    if (!c || c == f) return;
    UINT code = DlgCode(c);
    if (code & DLGC_STATIC) continue;
    DlgSetFocus(c);
    // Arrow keys select a radio button as well as moving to it.
    if (code & DLGC_RADIOBUTTON) SendMessage(c, kMsgClick, 0, 0);
    return;
  }
}

void PaintThreeDFrames(HWND dlg, HDC dc) {
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  for (HWND c : Children(dlg)) {
    if (!(Style(c) & WS_VISIBLE)) continue;
    // Only edits get the frame. It lies one pixel outside the control, on the dialog's own
    // surface, with the shadow at the top left so that the edit looks sunken.
    if (!(DlgCode(c) & DLGC_HASSETSEL)) continue;
    RECT r;
    GetWindowRect(c, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(dlg, &tl);
    ScreenToClient(dlg, &br);
    Frame2(dc, tl.x - 1, tl.y - 1, br.x + 1, br.y + 1, shadow, light);
  }
}

LRESULT DefaultHandling(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogState* s = Find(dlg);
  if (!s) return DefWindowProc(dlg, msg, wParam, lParam);
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(dlg, &rc);
      FillSolid(HDC(wParam), rc.left, rc.top, rc.right, rc.bottom,
                DialogBackground(s->three_d));
      return 1;
    }
    case WM_PAINT: {
      if (!s->three_d) break;
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(dlg, &ps);
      if (dc) PaintThreeDFrames(dlg, dc);
      EndPaint(dlg, &ps);
      return 0;
    }
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dlg, IDCANCEL);
      // A disabled Cancel button also blocks closing by the system menu.
      if (cancel && !IsWindowEnabled(cancel)) return 0;
      // Closing is only a request here: the dialog stays until its procedure answers IDCANCEL,
      // usually with EndDialog.
      SendMessage(dlg, WM_COMMAND, IDCANCEL, MAKELONG(cancel, BN_CLICKED));
      return 0;
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        // A greyed or disabled Close in the system menu refuses it.
        HMENU menu = GetSystemMenu(dlg, FALSE);
        UINT state =
            menu ? GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) : UINT(0xFFFF);
        if (state != UINT(0xFFFF) && (state & (MF_GRAYED | MF_DISABLED)))
          return 0;
        SendMessage(dlg, WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    case WM_ACTIVATE:
      if (wParam != WA_INACTIVE) {
        RestoreFocus(dlg);
      } else {
        SaveFocus(dlg);
      }
      return 0;
    // The dialog window does not keep the focus itself but gives it to a control.
    case WM_SETFOCUS:
      RestoreFocus(dlg);
      return 0;
    case WM_SHOWWINDOW:
      // Saved while the focus is still inside; hiding the window can take it away.
      if (!wParam) SaveFocus(dlg);
      break;
    case WM_NEXTDLGCTL: {
      HWND target;
      // A nonzero low word means that wParam is the control's handle; otherwise wParam only gives
      // the direction, nonzero for backwards.
      if (LOWORD(static_cast<DWORD>(lParam))) {
        target = HWND(wParam);
      } else {
        target = GetNextDlgTabItem(dlg, FocusIn(dlg), wParam != 0);
      }
      if (target && IsChild(dlg, target)) DlgSetFocus(target);
      return 0;
    }
    case DM_SETDEFID:
      s->def_id = wParam;
      UpdateDefaultLook(dlg, GetFocus());
      return TRUE;
    case DM_GETDEFID:
      return s->def_id ? MAKELONG(s->def_id, DC_HASDEFID) : 0;
    case WM_GETFONT:
      return s->font.value;
    case WM_NCDESTROY: {
      // The frame is told before the state goes. After the erase below, s points to freed memory
      // and must not be used.
      if (s->frame) s->frame->destroyed = true;
      if (s->own_font && s->font) DeleteObject(HGDIOBJ(s->font));
      g_dialogs.erase(dlg.value);
      return DefWindowProc(dlg, msg, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProc(dlg, msg, wParam, lParam);
}

LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The state must exist before DefDlgProc sees the message, since both it and DefaultHandling
  // look it up.
  if (msg == WM_NCCREATE)
    g_dialogs[hwnd.value] = std::make_unique<DialogState>();
  return DefDlgProc(hwnd, msg, wParam, lParam);
}

bool RegisterOne(const char* name, WNDPROC proc, UINT style, int extra,
                 LPCSTR cursor = IDC_ARROW) {
  WNDCLASS wc{};
  wc.style = CS_GLOBALCLASS | style;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extra;
  wc.hCursor = LoadCursor(HINSTANCE(), cursor);
  wc.lpszClassName = name;
  // EnsureClasses takes success for the dialog class as the sign of a fresh platform.
  return RegisterClass(&wc) != 0;  // fails when it is registered already
}

}  // namespace

void EnsureClasses() {
  // The dialog class is missing only on a fresh platform: what is left of
  // an earlier run is forgotten then.
  if (RegisterOne(kDialogClass, DialogWindowProc, CS_SAVEBITS, 30)) {
    g_dialogs.clear();
    ForgetControls();
    kits::ResetCtl3d();
  }
  // Results are ignored: on later calls these classes are there already and registering them
  // simply fails.
  RegisterOne("STATIC", StaticProc, 0, 0);
  RegisterOne("BUTTON", ButtonProc, CS_HREDRAW | CS_VREDRAW, 0);
  RegisterOne("EDIT", EditProc, 0, 0, IDC_IBEAM);
}

void Start() { EnsureClasses(); }

void Stop() {
  g_dialogs.clear();
  ForgetControls();
  kits::ResetCtl3d();
}

bool IsDialogWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

// Answers for a dialog or a direct child of one; a window deeper inside gets false.
bool ThreeDLook(HWND hwnd) {
  if (DialogState* s = Find(hwnd)) return s->three_d;
  HWND parent = GetParent(hwnd);
  if (DialogState* s = parent ? Find(parent) : nullptr) return s->three_d;
  return false;
}

void RepaintAllDialogs() {
  // The handles are copied first, so the map is not being walked while other calls run.
  std::vector<HWND> all;
  for (const auto& [h, s] : g_dialogs) all.push_back(HWND(h));
  for (HWND d : all) {
    InvalidateRect(d, nullptr, TRUE);
    for (HWND c : Children(d)) InvalidateRect(c, nullptr, TRUE);
  }
}

// Moves the default border when the focus changes. If new_focus is outside the dialog or not a
// push button, the border returns to the default button.
void ControlFocusChanged(HWND control, HWND new_focus) {
  HWND dlg = GetParent(control);
  if (dlg && Find(dlg)) UpdateDefaultLook(dlg, new_focus);
}

HWND TopLevelOf(HWND hwnd) {
  for (int guard = 0; hwnd && guard < 256; ++guard) {
    if (!(Style(hwnd) & WS_CHILD)) return hwnd;
    HWND p = GetParent(hwnd);
    if (!p) return hwnd;
    hwnd = p;
  }
  return hwnd;
}

// Builds the dialog hidden: font and base units, window, controls, then WM_INITDIALOG and the
// first focus. Returns null if a window cannot be created or if the dialog is destroyed on the
// way.
HWND CreateDialogWindow(HINSTANCE inst, const DialogTemplate& tmpl, HWND owner,
                        DLGPROC proc, LPARAM init, bool pixel_units,
                        HFONT font_override) {
  EnsureClasses();
  HFONT font = font_override;
  bool own_font = false;
  if (!font && tmpl.has_font) {
    int dpi = 96;
    if (HDC sdc = GetDC(HWND())) {
      int d = GetDeviceCaps(sdc, LOGPIXELSY);
      if (d > 0) dpi = d;
      ReleaseDC(HWND(), sdc);
    }
    // Points to pixels, rounded: 8 points at 96 dpi give (768 + 36) / 72 = 11. The minus sign asks
    // for the height of the characters, without the font's internal leading.
    int height = -((tmpl.point_size * dpi + 36) / 72);
    int weight = tmpl.weight ? tmpl.weight : FW_BOLD;
    font = CreateFont(height, 0, 0, 0, weight, tmpl.italic, 0, 0, ANSI_CHARSET,
                      0, 0, 0, VARIABLE_PITCH | FF_SWISS, tmpl.face.c_str());
    own_font = static_cast<bool>(font);
  }
  BaseUnits bu = MeasureFont(font, tmpl.has_font || font_override);
  auto px = [&](int v) { return pixel_units ? v : XPixels(v, bu.cx); };
  auto py = [&](int v) { return pixel_units ? v : YPixels(v, bu.cy); };

  // Kept invisible while the controls are made; RunModal shows the finished dialog.
  DWORD style = tmpl.style & ~static_cast<DWORD>(WS_VISIBLE);
  DWORD ex = tmpl.ex_style;
  if (style & DS_MODALFRAME) ex |= WS_EX_DLGMODALFRAME;

  int cw = px(tmpl.cx), ch = py(tmpl.cy);
  int x = px(tmpl.x), y = py(tmpl.y);
  // Template positions count from the owner's client area unless DS_ABSALIGN makes them screen
  // positions.
  if (owner && !(style & DS_ABSALIGN)) {
    POINT o{0, 0};
    ClientToScreen(owner, &o);
    x += o.x;
    y += o.y;
  }
  const char* cls = tmpl.window_class.text.empty()
                        ? kDialogClass
                        : tmpl.window_class.text.c_str();
  // The template gives the client area; the frame comes around it.
  RECT frame;
  SetRect(&frame, x, y, Clamp16(static_cast<long>(x) + cw),
          Clamp16(static_cast<long>(y) + ch));
  AdjustWindowRectEx(&frame, style, FALSE, ex);
  int left = frame.left, top = frame.top;
  int ww = frame.right - frame.left, wh = frame.bottom - frame.top;
  auto keep_on_screen = [&] {
    if (style & WS_CHILD) return;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Right and bottom come first and left and top last, so a window too big for the screen shows
    // its upper left corner. 700 pixels wide on a 640 screen: left becomes -60, then 0.
    if (left + ww > sw) left = sw - ww;
    if (top + wh > sh) top = sh - wh;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
  };
  keep_on_screen();
  HWND dlg = CreateWindowEx(ex, cls, tmpl.caption.c_str(), style, left, top, ww,
                            wh, owner, HMENU(), inst, nullptr);
  if (!dlg) {
    // The dialog state does not own the font yet, so nothing else would delete it.
    if (own_font) DeleteObject(HGDIOBJ(font));
    return HWND();
  }
  // A template may name its own window class, whose procedure need not have made a state.
  if (!Find(dlg)) g_dialogs[dlg.value] = std::make_unique<DialogState>();
  DialogState* s = Find(dlg);
  s->font = font;
  s->own_font = own_font;
  s->cx_char = bu.cx;
  s->cy_char = bu.cy;
  s->three_d = kits::Ctl3dDialogsSubclassed();

  // Should the frame the window got differ from the one computed, the
  // window is fitted around the client area it must have.
  RECT wr, cr;
  GetWindowRect(dlg, &wr);
  GetClientRect(dlg, &cr);
  if (cr.right != cw || cr.bottom != ch) {
    POINT origin{0, 0};
    ClientToScreen(dlg, &origin);
    int dx = origin.x - wr.left, dy = origin.y - wr.top;
    // Client size wanted plus the real frame: for a client width of 200, where a window of 208
    // came with a client of 196, the new width is 200 + 208 - 196 = 212.
    ww = cw + (wr.right - wr.left) - cr.right;
    wh = ch + (wr.bottom - wr.top) - cr.bottom;
    left = x - dx;
    top = y - dy;
    keep_on_screen();
    MoveWindow(dlg, left, top, ww, wh, FALSE);
  }

  std::vector<HWND> group_boxes;
  for (const TemplateItem& item : tmpl.items) {
    std::string cls_name = item.window_class.is_ordinal
                               ? BuiltinClassName(item.window_class.ordinal)
                               : item.window_class.text;
    // A built-in name in any case is changed to capitals, because the comparisons below are exact.
    for (const char* builtin : {"BUTTON", "EDIT", "STATIC"})
      if (lstrcmpi(cls_name.c_str(), builtin) == 0) cls_name = builtin;
    bool icon_static = cls_name == "STATIC" && (item.style & 0x0F) == SS_ICON;
    // The title of an icon static names a resource, so it must not become the window text.
    const char* title =
        (item.title.is_ordinal || icon_static) ? "" : item.title.text.c_str();
    HWND c = CreateWindowEx(item.ex_style | WS_EX_NOPARENTNOTIFY,
                            cls_name.c_str(), title, item.style | WS_CHILD,
                            px(item.x), py(item.y), px(item.cx), py(item.cy),
                            dlg, HMENU(item.id), inst, nullptr);
    if (!c) {
      // One missing control fails the whole dialog. Destroying it runs WM_NCDESTROY, which frees
      // the state and the font.
      DestroyWindow(dlg);
      return HWND();
    }
    if (font) SendMessage(c, WM_SETFONT, font.value, FALSE);
    if (icon_static && !item.title.Empty()) {
      LPCSTR name = item.title.is_ordinal ? MAKEINTRESOURCE(item.title.ordinal)
                                          : item.title.text.c_str();
      HICON icon = LoadIcon(inst, name);
      if (icon) SendMessage(c, STM_SETICON, icon.value, 0);
    }
    // Creating the control and sending to it may have run code that destroyed the dialog, so s is
    // looked up afresh.
    s = Find(dlg);
    if (!s) return HWND();
    // Recorded here because the group boxes change places in the window order below; Children
    // still goes by this list.
    s->order.push_back(c);
    // The first default button in the template wins; later ones do not replace it.
    if (!s->def_id && cls_name == "BUTTON" &&
        (item.style & 0x0F) == BS_DEFPUSHBUTTON)
      s->def_id = item.id;
    if (cls_name == "BUTTON" && (item.style & 0x0F) == BS_GROUPBOX)
      group_boxes.push_back(c);
  }
  // Group boxes frame other controls: they go beneath them, so that what
  // they frame shows and takes the mouse.
  for (HWND g : group_boxes)
    SetWindowPos(g, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
  s = Find(dlg);
  if (!s) return HWND();
  // Attached only now, so that the dialog procedure hears nothing of the creation and can find all
  // its controls in WM_INITDIALOG.
  s->proc = proc;

  HWND first = GetNextDlgTabItem(dlg, HWND(), FALSE);
  LRESULT r = SendMessage(dlg, WM_INITDIALOG, first.value, init);
  if (!IsWindow(dlg) || !Find(dlg)) return HWND();
  if (r) {
    // Looked up again, since WM_INITDIALOG may have disabled or hidden the first choice. A zero
    // answer means the procedure has set the focus itself.
    first = GetNextDlgTabItem(dlg, HWND(), FALSE);
    if (first) DlgSetFocus(first);
  }
  // Remembered for the first WM_ACTIVATE, when RestoreFocus puts the focus back on this control.
  SaveFocus(dlg);
  UpdateDefaultLook(dlg, GetFocus());
  return dlg;
}

// Runs the dialog until EndDialog, its destruction or WM_QUIT, and leaves no dialog window behind.
// Returns the result of EndDialog, or -1 when there is none.
int RunModal(HWND dlg, HWND owner, const std::vector<HWND>& also_disable,
             const std::string& trace_id) {
  DialogState* s = Find(dlg);
  if (!s) return -1;
  ModalFrame frame;
  frame.ended = s->ended;
  frame.result = s->result;
  s->frame = &frame;

  std::vector<HWND> disabled;
  auto disable = [&](HWND w) {
    // Only windows that were enabled are noted. One that was disabled before stays so afterwards,
    // and one named twice is noted once.
    if (w && w != dlg && IsWindow(w) && IsWindowEnabled(w)) {
      EnableWindow(w, FALSE);
      disabled.push_back(w);
    }
  };
  HWND top = owner ? TopLevelOf(owner) : HWND();
  disable(top);
  for (HWND w : also_disable) disable(w);

  // If EndDialog was called during WM_INITDIALOG, the dialog is never shown and the loop is
  // skipped.
  if (!frame.ended && !frame.destroyed) {
    if (!IsWindowVisible(dlg)) ShowWindow(dlg, SW_SHOWNORMAL);
    // Each of these steps sends messages that may destroy the dialog, so the flag is read again
    // before the next.
    if (!frame.destroyed && GetActiveWindow() != dlg) SetActiveWindow(dlg);
    if (!frame.destroyed) UpdateWindow(dlg);
    if (!frame.destroyed && !trace_id.empty() && trace::Enabled()) {
      RECT r;
      GetWindowRect(dlg, &r);
      char caption[256] = "";
      GetWindowText(dlg, caption, sizeof caption);
      HWND f = FocusIn(dlg);
      std::string rect = std::to_string(r.left) + "," + std::to_string(r.top) +
                         "," + std::to_string(r.right) + "," +
                         std::to_string(r.bottom);
      trace::Line("dialog-shown")
          .Raw("id", trace_id)
          .Num("hwnd", dlg.value)
          .Text("caption", caption)
          .Raw("rect", rect)
          .Num("focus", f ? GetDlgCtrlID(f) : 0);
    }
  }
  while (!frame.ended && !frame.destroyed) {
    MSG msg{};
    if (!GetMessage(&msg, HWND(), 0, 0)) {
      // WM_QUIT is meant for the whole program: it is posted again so that the outer message loop
      // ends too.
      PostQuitMessage(msg.wParam);
      frame.result = -1;
      break;
    }
    if (CallMsgFilter(&msg, MSGF_DIALOGBOX)) continue;
    // Messages for other windows are dispatched here, so that they still repaint while the dialog
    // is up.
    if (!IsDialogMessage(dlg, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  // Destroyed without EndDialog counts as a failure; if EndDialog came first, its result stands.
  int result = frame.destroyed && !frame.ended ? -1 : frame.result;
  if (!trace_id.empty()) {
    trace::Line("dialog-end").Raw("id", trace_id).Num("result", result);
  }
  // The owner is enabled before the dialog goes: with it still disabled, the activation could pass
  // to some other window.
  for (HWND w : disabled)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  if (!frame.destroyed) {
    if (top && IsWindow(top) && GetActiveWindow() == dlg) SetActiveWindow(top);
    // The frame ends with this call, so the state must not keep pointing to it.
    if (DialogState* st = Find(dlg)) st->frame = nullptr;
    ShowWindow(dlg, SW_HIDE);
    DestroyWindow(dlg);
  } else if (top && IsWindow(top)) {
    SetActiveWindow(top);
  }
  return result;
}

// ---- drawing helpers ----

void FillSolid(HDC dc, int l, int t, int r, int b, COLORREF color) {
  // Right and bottom are exclusive, and an empty or reversed rectangle draws nothing.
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
  // The top and left edges stop one pixel short, so the top right and bottom left corners take the
  // bottom_right colour. For 0 to 10, the top line covers 0 to 8 and the right edge is 9.
  FillSolid(dc, l, t, r - 1, t + 1, top_left);
  FillSolid(dc, l, t, l + 1, b - 1, top_left);
  FillSolid(dc, l, b - 1, r, b, bottom_right);
  FillSolid(dc, r - 1, t, r, b, bottom_right);
}

void FocusDots(HDC dc, const RECT& r) {
  COLORREF black = RGB(0, 0, 0);
  // Every second pixel along all four sides, the last row and column being bottom - 1 and right -
  // 1. The dots are set, not inverted, so removing them takes a repaint.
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

using namespace plat::dialogs;

// ---- the public calls ----

LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogState* s = Find(dlg);
  if (s && s->proc) {
    // The dialog procedure comes first and may destroy the dialog, so s is not used after this
    // call.
    BOOL handled = s->proc(dlg, msg, wParam, lParam);
    if (handled) {
      // The procedure's answer mostly means just "handled". Two messages pass it on as a value, a
      // brush in the case of WM_CTLCOLOR. WM_NCACTIVATE must give TRUE, or the change of
      // activation would be refused.
      switch (msg) {
        case WM_INITDIALOG:
        case WM_CTLCOLOR:
          return handled;
        case WM_NCACTIVATE:
          return TRUE;
        default:
          return 0;
      }
    }
    // Zero tells CreateDialogWindow to leave the focus as it is.
    if (msg == WM_INITDIALOG) return 0;
  }
  return DefaultHandling(dlg, msg, wParam, lParam);
}

int DialogBoxParam(HINSTANCE inst, LPCSTR tmpl, HWND owner, DLGPROC proc,
                   LPARAM init) {
  std::span<const uint8_t> bytes =
      plat::kernel::FindResourceBytes(RT_DIALOG, tmpl);
  std::optional<DialogTemplate> parsed;
  if (!bytes.empty()) parsed = ParseDialogTemplate(bytes);
  if (!parsed) return -1;

  // A named template appears quoted, with nothing in its name that could
  // break the trace line.
  std::string id;
  if (IS_INTRESOURCE(tmpl)) {
    id = std::to_string(reinterpret_cast<uintptr_t>(tmpl));
  } else {
    id = "\"";
    // The opening quote counts towards the 64, so at most 63 characters of the name appear.
    for (const char* p = tmpl; *p && id.size() < 64; ++p) {
      uint8_t c = static_cast<uint8_t>(*p);
      id += (c < 0x20 || c == '"' || c == '\\' || c >= 0x7F) ? '?' : *p;
    }
    id += "\"";
  }
  HWND top = owner ? TopLevelOf(owner) : HWND();
  HWND dlg = CreateDialogWindow(inst, *parsed, top, proc, init, false, HFONT());
  if (!dlg) return -1;
  return RunModal(dlg, top, {}, id);
}

int DialogBox(HINSTANCE inst, LPCSTR tmpl, HWND owner, DLGPROC proc) {
  return DialogBoxParam(inst, tmpl, owner, proc, 0);
}

void EndDialog(HWND dlg, int result) {
  DialogState* s = Find(dlg);
  if (!s) return;
  // Only marks the end: the procedure that called this goes on, and RunModal destroys the dialog
  // once its loop sees the mark.
  s->ended = true;
  s->result = result;
  if (s->frame) {
    s->frame->ended = true;
    s->frame->result = result;
  }
}

BOOL IsDialogMessage(HWND dlg, MSG FAR* msg) {
  if (!msg || !dlg || !IsWindow(dlg)) return FALSE;
  HWND h = msg->hwnd;
  // TRUE from here on means the message is dealt with, dispatched if need be; the caller must not
  // dispatch it again.
  if (!h || !(h == dlg || IsChild(dlg, h))) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN: {
      UINT code = DlgCode(h);
      // Leaves the switch for the dispatch at the end, so the control gets the key itself.
      if (code & DLGC_WANTALLKEYS) break;
      switch (msg->wParam) {
        case VK_TAB: {
          if (code & DLGC_WANTTAB) break;
          bool back = GetKeyState(VK_SHIFT) < 0;
          HWND next = GetNextDlgTabItem(dlg, FocusIn(dlg), back);
          if (next) DlgSetFocus(next);
          return TRUE;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          if (code & DLGC_WANTARROWS) break;
          MoveInGroup(dlg, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
          return TRUE;
        case VK_RETURN:
          PressDefault(dlg);
          return TRUE;
        case VK_ESCAPE:
          SendMessage(dlg, WM_COMMAND, IDCANCEL,
                      MAKELONG(GetDlgItem(dlg, IDCANCEL), BN_CLICKED));
          return TRUE;
        default:
          break;
      }
      break;
    }
    case WM_CHAR: {
      UINT code = DlgCode(h);
      if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
      char ch = static_cast<char>(msg->wParam & 0xFF);
      // Space and control characters are no mnemonics; Space has to reach a focused button.
      if (static_cast<uint8_t>(ch) <= ' ') break;
      if (Mnemonic(dlg, ch)) return TRUE;
      break;
    }
    // With Alt held the control's wishes are not asked, so a mnemonic works even from inside an
    // edit.
    case WM_SYSCHAR: {
      char ch = static_cast<char>(msg->wParam & 0xFF);
      if (static_cast<uint8_t>(ch) > ' ' && Mnemonic(dlg, ch)) return TRUE;
      break;
    }
    default:
      break;
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

HWND GetDlgItem(HWND dlg, int id) {
  if (!dlg) return HWND();
  // Ids are compared as 16-bit words, so -1 and 65535 name the same control. When an id occurs
  // twice, the first child in window order is found.
  WORD want = static_cast<WORD>(id);
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (GetWindowWord(c, GWW_ID) == want) return c;
  return HWND();
}

int GetDlgCtrlID(HWND hwnd) {
  // Sign-extended, so a label with the id 0xFFFF reports -1.
  return static_cast<int16_t>(GetWindowWord(hwnd, GWW_ID));
}

void SetDlgItemText(HWND dlg, int id, LPCSTR text) {
  HWND c = GetDlgItem(dlg, id);
  if (c) SetWindowText(c, text ? text : "");
}

int GetDlgItemText(HWND dlg, int id, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  // Emptied first, so the caller has a valid string even when the control does not exist.
  out[0] = 0;
  HWND c = GetDlgItem(dlg, id);
  return c ? GetWindowText(c, out, size) : 0;
}

void SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
  char buf[16];
  if (isSigned) {
    // Only the low 16 bits count, as a signed number: 65535 is shown as -1.
    wsprintf(buf, "%d", static_cast<int>(static_cast<int16_t>(value)));
  } else {
    wsprintf(buf, "%u", static_cast<unsigned>(value));
  }
  SetDlgItemText(dlg, id, buf);
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL FAR* translated, BOOL isSigned) {
  // Cleared first, so each early return below reports failure; the 0 it returns could also be a
  // real value.
  if (translated) *translated = FALSE;
  char buf[64];
  if (!GetDlgItemText(dlg, id, buf, sizeof buf) && !GetDlgItem(dlg, id))
    return 0;
  const char* p = buf;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (isSigned && *p == '-') {
    negative = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return 0;
  long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    // Tested at each digit, so a long row of digits cannot overflow v.
    if (v > 65535) return 0;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return 0;
  if (negative) v = -v;
  // Signed, "-32768" passes and "40000" is refused; unsigned, "40000" passes.
  if (isSigned ? (v < -32768 || v > 32767) : v > 65535) return 0;
  if (translated) *translated = TRUE;
  // A negative number comes back as its 16-bit pattern: -5 gives 65531.
  return static_cast<UINT>(v & 0xFFFF);
}

void CheckDlgButton(HWND dlg, int id, UINT check) {
  SendDlgItemMessage(dlg, id, BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  return static_cast<UINT>(SendDlgItemMessage(dlg, id, BM_GETCHECK, 0, 0));
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam,
                           LPARAM lParam) {
  HWND c = GetDlgItem(dlg, id);
  // A missing control answers 0, which IsDlgButtonChecked reports as not checked.
  return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> kids = Children(dlg);
  int n = static_cast<int>(kids.size());
  if (n == 0) return HWND();
  int i = IndexOf(kids, ctl);
  for (int k = 1; k <= n; ++k) {
    int j;
    if (i < 0) {
      // With no starting control, the search begins at the last one going back and at the first
      // one going forward.
      j = previous ? n - k : k - 1;
    } else {
      // Going back from control 0 of 5: (-1 % 5 + 5) % 5 = 4. The second + n is needed because %
      // keeps the minus sign.
      j = previous ? ((i - k) % n + n) % n : (i + k) % n;
    }
    HWND c = kids[j];
    if ((Style(c) & WS_TABSTOP) && Focusable(c)) return c;
  }
  // No tab stop at all: the caller gets back its own control, which may be null.
  return ctl;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> kids = Children(dlg);
  int n = static_cast<int>(kids.size());
  int i = IndexOf(kids, ctl);
  if (i < 0) return HWND();
  int first = 0;
  // A group begins at the nearest control with WS_GROUP, here or before, and ends ahead of the
  // next one. With the style on controls 2 and 5, control 3 belongs to the group 2 to 4.
  for (int j = i; j >= 0; --j) {
    if (Style(kids[j]) & WS_GROUP) {
      first = j;
      break;
    }
  }
  int last = n - 1;
  for (int j = i + 1; j < n; ++j) {
    if (Style(kids[j]) & WS_GROUP) {
      last = j - 1;
      break;
    }
  }
  int size = last - first + 1;
  for (int k = 1; k < size; ++k) {
    int off = i - first;
    // Wraps inside the group: from control 3 in the group 2 to 4, forward gives 4 and then 2.
    int j = previous ? first + ((off - k) % size + size) % size
                     : first + (off + k) % size;
    if (Focusable(kids[j])) return kids[j];
  }
  return ctl;
}

void MapDialogRect(HWND dlg, RECT FAR* rect) {
  if (!rect) return;
  int cx, cy;
  if (DialogState* s = Find(dlg)) {
    // Uses the base units measured at creation, so the result matches the controls. At a character
    // width of 6, 40 units become 60 pixels.
    cx = s->cx_char;
    cy = s->cy_char;
  } else {
    LONG units = GetDialogBaseUnits();
    cx = LOWORD(units);
    cy = HIWORD(units);
  }
  rect->left = XPixels(rect->left, cx);
  rect->right = XPixels(rect->right, cx);
  rect->top = YPixels(rect->top, cy);
  rect->bottom = YPixels(rect->bottom, cy);
}

LONG GetDialogBaseUnits(void) {
  // Measured from the system font by its average character width; the low word is the width, the
  // high word the height.
  BaseUnits b = MeasureFont(HFONT(), false);
  return MAKELONG(static_cast<WORD>(b.cx), static_cast<WORD>(b.cy));
}
