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
    int height = -((tmpl.point_size * dpi + 36) / 72);
    int weight = tmpl.weight ? tmpl.weight : FW_BOLD;
    font = CreateFont(height, 0, 0, 0, weight, tmpl.italic, 0, 0, ANSI_CHARSET,
                      0, 0, 0, VARIABLE_PITCH | FF_SWISS, tmpl.face.c_str());
    own_font = static_cast<bool>(font);
  }
  BaseUnits bu = MeasureFont(font, tmpl.has_font || font_override);
  auto px = [&](int v) { return pixel_units ? v : XPixels(v, bu.cx); };
  auto py = [&](int v) { return pixel_units ? v : YPixels(v, bu.cy); };

  DWORD style = tmpl.style & ~static_cast<DWORD>(WS_VISIBLE);
  DWORD ex = tmpl.ex_style;
  if (style & DS_MODALFRAME) ex |= WS_EX_DLGMODALFRAME;

  int cw = px(tmpl.cx), ch = py(tmpl.cy);
  int x = px(tmpl.x), y = py(tmpl.y);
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
    if (left + ww > sw) left = sw - ww;
    if (top + wh > sh) top = sh - wh;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
  };
  keep_on_screen();
  HWND dlg = CreateWindowEx(ex, cls, tmpl.caption.c_str(), style, left, top, ww,
                            wh, owner, HMENU(), inst, nullptr);
  if (!dlg) {
    if (own_font) DeleteObject(HGDIOBJ(font));
    return HWND();
  }
  if (!Find(dlg)) AddDialog(dlg);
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
    ww = cw + (wr.right - wr.left) - cr.right;
    wh = ch + (wr.bottom - wr.top) - cr.bottom;
    left = x - dx;
    top = y - dy;
    keep_on_screen();
    MoveWindow(dlg, left, top, ww, wh, FALSE);
  }

  for (const TemplateItem& item : tmpl.items) {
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
                            px(item.x), py(item.y), px(item.cx), py(item.cy),
                            dlg, HMENU(item.id), inst, nullptr);
    if (!c) {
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
    s = Find(dlg);
    if (!s) return HWND();
    s->order.push_back(c);
    if (!s->def_id && cls_name == "BUTTON" &&
        (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      s->def_id = item.id;
  }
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
