// Dialog windows from templates: the dialog class and the control classes,
// each dialog's record, the dialog font and its base units, the controls.
#include <memory>
#include <unordered_map>

#include "kits/ctl3d.h"
#include "user/controls/controls.h"
#include "user/dialog_manager.h"
#include "user/user_state.h"

namespace plat::dialogs {
namespace {

struct BaseUnits {
  int cx = 8, cy = 16;
};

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
    int cx = (LOWORD(ext) / 26 + 1) / 2;
    if (cx > 0) b.cx = cx;
  }
  if (old) SelectObject(dc, old);
  ReleaseDC(HWND(), dc);
  return b;
}

int16_t Clamp16(long v) {
  if (v < -32768) return -32768;
  if (v > 32767) return 32767;
  return static_cast<int16_t>(v);
}

// du * units / per, rounded to the nearest pixel, halves away from zero (as
// MulDiv rounds).
int Scale(int du, int units, int per) {
  long p = static_cast<long>(du) * units;
  long half = per / 2;
  return Clamp16(p >= 0 ? (p + half) / per : -((-p + half) / per));
}

// Dialog units are quarters of the average character width and eighths of
// the character height.
int XPixels(int du, int cx) { return Scale(du, cx, 4); }
int YPixels(int du, int cy) { return Scale(du, cy, 8); }

LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) AddDialog(hwnd);
  return DefDlgProc(hwnd, msg, wParam, lParam);
}

bool RegisterOne(const char* name, WNDPROC proc, UINT style, int extra,
                 LPCSTR cursor) {
  WNDCLASS wc{};
  wc.style = CS_GLOBALCLASS | style;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extra;
  wc.hCursor = LoadCursor(HINSTANCE(), cursor);
  wc.lpszClassName = name;
  return RegisterClass(&wc) != 0;  // fails when it is registered already
}

}  // namespace

DialogState* Find(HWND h) {
  if (!user::Running()) return nullptr;
  auto it = user::State().dialogs.find(h.value);
  return it == user::State().dialogs.end() ? nullptr : it->second.get();
}

DialogState& AddDialog(HWND h) {
  auto& slot = user::State().dialogs[h.value];
  slot = std::make_unique<DialogState>();
  return *slot;
}

void ForgetDialog(HWND h) {
  DialogState* s = Find(h);
  if (!s) return;
  if (s->frame) s->frame->destroyed = true;
  if (s->own_font && s->font) DeleteObject(HGDIOBJ(s->font));
  user::State().dialogs.erase(h.value);
}

std::vector<HWND> AllDialogs() {
  std::vector<HWND> all;
  for (const auto& [h, s] : user::State().dialogs) all.push_back(HWND(h));
  return all;
}

void EnsureClasses() {
  // The dialog class is missing only on a fresh platform: no dialog has
  // the 3D look there yet.
  if (RegisterOne(kDialogClass, DialogWindowProc, CS_SAVEBITS, 30, IDC_ARROW))
    kits::ResetCtl3d();
  for (const BuiltinControl& c : BuiltinControls())
    RegisterOne(c.name, c.proc, c.style, 0, c.cursor);
}

void Start() { EnsureClasses(); }

void Stop() {
  // The records go before their windows; the state itself goes with USER's.
  user::State().dialogs.clear();
  user::State().controls.clear();
  kits::ResetCtl3d();
}

bool IsDialogWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

bool ThreeDLook(HWND hwnd) {
  if (DialogState* s = Find(hwnd)) return s->three_d;
  HWND parent = GetParent(hwnd);
  if (DialogState* s = parent ? Find(parent) : nullptr) return s->three_d;
  return false;
}

namespace {

// The font a template names, at the screen's resolution; null when it
// names none or it cannot be made.
HFONT TemplateFont(const DialogTemplate& tmpl) {
  if (!tmpl.has_font) return HFONT();
  int dpi = 96;
  if (HDC sdc = GetDC(HWND())) {
    int d = GetDeviceCaps(sdc, LOGPIXELSY);
    if (d > 0) dpi = d;
    ReleaseDC(HWND(), sdc);
  }
  int height = -((tmpl.point_size * dpi + 36) / 72);
  int weight = tmpl.weight ? tmpl.weight : FW_BOLD;
  return CreateFont(height, 0, 0, 0, weight, tmpl.italic, 0, 0, ANSI_CHARSET, 0,
                    0, 0, VARIABLE_PITCH | FF_SWISS, tmpl.face.c_str());
}

// Template coordinates to pixels: dialog units, or pixels already.
struct Units {
  BaseUnits base;
  bool pixels = false;
  int X(int v) const { return pixels ? v : XPixels(v, base.cx); }
  int Y(int v) const { return pixels ? v : YPixels(v, base.cy); }
};

// A top-level dialog's window rectangle moved onto the screen.
void KeepOnScreen(DWORD style, int& left, int& top, int ww, int wh) {
  if (style & WS_CHILD) return;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (left + ww > sw) left = sw - ww;
  if (top + wh > sh) top = sh - wh;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
}

// Where the dialog window goes: the template's client area (x, y, cw, ch)
// in screen pixels and the window rectangle around it.
struct Frame {
  DWORD style = 0, ex = 0;
  int x = 0, y = 0, cw = 0, ch = 0;
  int left = 0, top = 0, ww = 0, wh = 0;
};

Frame PlaceFrame(const DialogTemplate& tmpl, HWND owner, const Units& u) {
  Frame f;
  f.style = tmpl.style & ~static_cast<DWORD>(WS_VISIBLE);
  f.ex = tmpl.ex_style;
  if (f.style & DS_MODALFRAME) f.ex |= WS_EX_DLGMODALFRAME;
  f.cw = u.X(tmpl.cx);
  f.ch = u.Y(tmpl.cy);
  f.x = u.X(tmpl.x);
  f.y = u.Y(tmpl.y);
  if (owner && !(f.style & DS_ABSALIGN)) {
    POINT o{0, 0};
    ClientToScreen(owner, &o);
    f.x += o.x;
    f.y += o.y;
  }
  // The template gives the client area; the frame comes around it.
  RECT frame;
  SetRect(&frame, f.x, f.y, Clamp16(static_cast<long>(f.x) + f.cw),
          Clamp16(static_cast<long>(f.y) + f.ch));
  AdjustWindowRectEx(&frame, f.style, FALSE, f.ex);
  f.left = frame.left;
  f.top = frame.top;
  f.ww = frame.right - frame.left;
  f.wh = frame.bottom - frame.top;
  KeepOnScreen(f.style, f.left, f.top, f.ww, f.wh);
  return f;
}

// Should the frame the window got differ from the one computed, the window
// is fitted around the client area it must have.
void FitClientArea(HWND dlg, const Frame& f) {
  RECT wr, cr;
  GetWindowRect(dlg, &wr);
  GetClientRect(dlg, &cr);
  if (cr.right == f.cw && cr.bottom == f.ch) return;
  POINT origin{0, 0};
  ClientToScreen(dlg, &origin);
  int dx = origin.x - wr.left, dy = origin.y - wr.top;
  int ww = f.cw + (wr.right - wr.left) - cr.right;
  int wh = f.ch + (wr.bottom - wr.top) - cr.bottom;
  int left = f.x - dx, top = f.y - dy;
  KeepOnScreen(f.style, left, top, ww, wh);
  MoveWindow(dlg, left, top, ww, wh, FALSE);
}

// One control of the template, with the dialog's font and, for an icon
// static, its icon; false when the dialog is gone (it is destroyed when
// the control cannot be made).
bool CreateItem(HWND dlg, HINSTANCE inst, const TemplateItem& item,
                const Units& u, HFONT font) {
  std::string cls_name = item.window_class.is_ordinal
                             ? BuiltinClassName(item.window_class.ordinal)
                             : item.window_class.text;
  for (const BuiltinControl& c : BuiltinControls())
    if (lstrcmpi(cls_name.c_str(), c.name) == 0) cls_name = c.name;
  bool icon_static =
      cls_name == "STATIC" && (item.style & kStaticKindMask) == SS_ICON;
  const char* title =
      (item.title.is_ordinal || icon_static) ? "" : item.title.text.c_str();
  HWND c = CreateWindowEx(item.ex_style | WS_EX_NOPARENTNOTIFY,
                          cls_name.c_str(), title, item.style | WS_CHILD,
                          u.X(item.x), u.Y(item.y), u.X(item.cx), u.Y(item.cy),
                          dlg, HMENU(item.id), inst, nullptr);
  if (!c) {
    DestroyWindow(dlg);
    return false;
  }
  if (font) SendMessage(c, WM_SETFONT, font.value, FALSE);
  if (icon_static && !item.title.Empty()) {
    LPCSTR name = item.title.is_ordinal ? MAKEINTRESOURCE(item.title.ordinal)
                                        : item.title.text.c_str();
    HICON icon = LoadIcon(inst, name);
    if (icon) SendMessage(c, STM_SETICON, icon.value, 0);
  }
  DialogState* s = Find(dlg);
  if (!s) return false;
  s->order.push_back(c);
  if (!s->def_id && cls_name == "BUTTON" &&
      (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
    s->def_id = item.id;
  return true;
}

}  // namespace

HWND CreateDialogWindow(HINSTANCE inst, const DialogTemplate& tmpl, HWND owner,
                        DLGPROC proc, LPARAM init, bool pixel_units,
                        HFONT font_override) {
  EnsureClasses();
  HFONT font = font_override;
  bool own_font = false;
  if (!font) {
    font = TemplateFont(tmpl);
    own_font = static_cast<bool>(font);
  }
  Units u{MeasureFont(font, tmpl.has_font || font_override), pixel_units};
  Frame f = PlaceFrame(tmpl, owner, u);
  const char* cls = tmpl.window_class.text.empty()
                        ? kDialogClass
                        : tmpl.window_class.text.c_str();
  HWND dlg = CreateWindowEx(f.ex, cls, tmpl.caption.c_str(), f.style, f.left,
                            f.top, f.ww, f.wh, owner, HMENU(), inst, nullptr);
  if (!dlg) {
    if (own_font) DeleteObject(HGDIOBJ(font));
    return HWND();
  }
  if (!Find(dlg)) AddDialog(dlg);
  DialogState* s = Find(dlg);
  s->font = font;
  s->own_font = own_font;
  s->cx_char = u.base.cx;
  s->cy_char = u.base.cy;
  s->three_d = kits::Ctl3dDialogsSubclassed();
  FitClientArea(dlg, f);

  for (const TemplateItem& item : tmpl.items)
    if (!CreateItem(dlg, inst, item, u, font)) return HWND();
  s = Find(dlg);
  if (!s) return HWND();
  s->proc = proc;

  HWND first = GetNextDlgTabItem(dlg, HWND(), FALSE);
  LRESULT r = SendMessage(dlg, WM_INITDIALOG, first.value, init);
  if (!IsWindow(dlg) || !Find(dlg)) return HWND();
  if (r) {
    first = GetNextDlgTabItem(dlg, HWND(), FALSE);
    if (first) DlgSetFocus(first);
  }
  SaveFocus(dlg);
  UpdateDefaultLook(dlg, GetFocus());
  return dlg;
}

}  // namespace plat::dialogs

using namespace plat::dialogs;

void MapDialogRect(HWND dlg, RECT FAR* rect) {
  if (!rect) return;
  int cx, cy;
  if (DialogState* s = Find(dlg)) {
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
  BaseUnits b = MeasureFont(HFONT(), false);
  return MAKELONG(static_cast<WORD>(b.cx), static_cast<WORD>(b.cy));
}
