// MessageBox: a dialog built in memory around its text, its icon and its
// buttons (German labels), centred on the screen and run by the dialog
// manager's modal loop. With an owner only the owner is disabled; a
// task-modal box disables every top-level window of the task.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/trace.h"
#include "user/dialog_internal.h"
#include "user/testing.h"
#include "user/user_state.h"

namespace plat::dialogs {

// The id serves as the control id in the template and as the value MessageBox returns when that
// button is pressed.
struct BoxButton {
  WORD id;
  const char* label;
};

// Lives on the stack of MessageBox. Both tables below hold plain pointers to it and own nothing,
// so it has to outlast its dialog window.
struct BoxInfo {
  std::vector<BoxButton> buttons;
  HICON icon;
  WORD default_id = IDOK;
  bool has_cancel = false;
  bool ok_only = false;
};

namespace {

std::vector<BoxButton> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{IDOK, "OK"}, {IDCANCEL, "Abbrechen"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "Abbrechen"},
              {IDRETRY, "Wiederholen"},
              {IDIGNORE, "Ignorieren"}};
    case MB_YESNOCANCEL:
      return {{IDYES, "Ja"}, {IDNO, "Nein"}, {IDCANCEL, "Abbrechen"}};
    case MB_YESNO:
      return {{IDYES, "Ja"}, {IDNO, "Nein"}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, "Wiederholen"}, {IDCANCEL, "Abbrechen"}};
    default:
      return {{IDOK, "OK"}};
  }
}

LPCSTR IconNameOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      return IDI_HAND;
    case MB_ICONQUESTION:
      return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
      return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
      return IDI_ASTERISK;
    default:
      return nullptr;
  }
}

// Takes on the box being opened, shows its icon, centres it on the work
// area and gives its default button the focus (FALSE: the focus is set).
BOOL BoxInitDialog(HWND dlg, LPARAM index_of_opening) {
  size_t index = static_cast<size_t>(index_of_opening);
  if (index >= user::State().boxes_opening.size()) return TRUE;
  BoxInfo* info = user::State().boxes_opening[index];
  user::State().boxes_open[dlg.value] = info;
  if (info->icon) {
    HWND ic = GetDlgItem(dlg, -1);
    if (ic) SendMessage(ic, STM_SETICON, info->icon.value, 0);
  }
  RECT r;
  GetWindowRect(dlg, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  RECT p;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &p, 0);
  int x = p.left + (p.right - p.left - w) / 2;
  int y = p.top + (p.bottom - p.top - h) / 2;
  MoveWindow(dlg, std::max(0, x), std::max(0, y), w, h, FALSE);
  HWND def = GetDlgItem(dlg, info->default_id);
  if (def) SetFocus(def);
  return FALSE;
}

// A button ends the box with its id; Escape ends a box with a cancel
// button as that button, a box with OK alone as OK.
void BoxCommand(HWND dlg, WORD id) {
  auto it = user::State().boxes_open.find(dlg.value);
  if (it == user::State().boxes_open.end()) return;
  const BoxInfo* info = it->second;
  if (id == IDCANCEL && !info->has_cancel) {
    if (info->ok_only) EndDialog(dlg, IDOK);
    return;
  }
  for (const BoxButton& b : info->buttons) {
    if (b.id == id) {
      EndDialog(dlg, id);
      return;
    }
  }
}

BOOL BoxProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      return BoxInitDialog(dlg, lParam);
    case WM_COMMAND:
      BoxCommand(dlg, static_cast<WORD>(wParam));
      return TRUE;
    case WM_NCDESTROY:
      user::State().boxes_open.erase(dlg.value);
      return FALSE;
    default:
      return FALSE;
  }
}

// GetTextExtent packs the width in the low word and the height in the high word.
int TextWidth(HDC dc, const char* s) {
  return LOWORD(GetTextExtent(dc, s, lstrlen(s)));
}

// The buttons, the default one and the icon of a box's type.
BoxInfo InfoOf(UINT type) {
  BoxInfo info;
  info.buttons = ButtonsOf(type);
  for (const BoxButton& b : info.buttons)
    if (b.id == IDCANCEL) info.has_cancel = true;
  info.ok_only = info.buttons.size() == 1;
  size_t def =
      std::min<size_t>((type & MB_DEFMASK) >> 8, info.buttons.size() - 1);
  info.default_id = info.buttons[def].id;
  return info;
}

// What the box's font makes of its text, labels and caption.
struct Measures {
  int cx = 8, cy = 16;  // average character width, character height
  int text_w = 0, text_h = 0, label_w = 0, caption_w = 0;
};

Measures Measure(HFONT font, const BoxInfo& info, const char* text,
                 const char* caption) {
  Measures m;
  HDC dc = GetDC(HWND());
  if (dc) {
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(font));
    TEXTMETRIC tm{};
    if (GetTextMetrics(dc, &tm)) {
      if (tm.tmAveCharWidth > 0) m.cx = tm.tmAveCharWidth;
      if (tm.tmHeight > 0) m.cy = tm.tmHeight;
    }
    RECT calc;
    SetRect(&calc, 0, 0,
            std::max(m.cx * 8, GetSystemMetrics(SM_CXSCREEN) * 5 / 8), 0);
    if (*text) {
      DrawText(dc, text, -1, &calc,
               DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
      m.text_w = calc.right - calc.left;
      m.text_h = calc.bottom - calc.top;
    }
    for (const BoxButton& b : info.buttons)
      m.label_w = std::max(m.label_w, TextWidth(dc, b.label));
    m.caption_w = TextWidth(dc, caption);
    if (old) SelectObject(dc, old);
    ReleaseDC(HWND(), dc);
  }
  if (m.text_h < m.cy) m.text_h = m.cy;
  return m;
}

// The box as a dialog template in pixels: the icon, the text beside it,
// the buttons centred in a row below.
DialogTemplate LayOut(const BoxInfo& info, Measures m, const char* text,
                      const char* caption) {
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  const int cx = m.cx, cy = m.cy;
  const int margin = cy * 3 / 4;
  const int icon_size = info.icon ? GetSystemMetrics(SM_CXICON) : 0;
  const int bw = std::max(m.label_w + 2 * cx, 10 * cx);
  const int bh = cy * 14 / 8;
  const int gap = cx * 2;
  int n = static_cast<int>(info.buttons.size());
  int text_x = margin + (icon_size ? icon_size + margin : 0);
  int text_y = margin;
  // The box fits the screen with its frame: text too tall for it is cut off
  // at the bottom, so the buttons stay in sight.
  RECT frame;
  SetRect(&frame, 0, 0, 0, 0);
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
  const int max_w =
      std::max(0, GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left));
  const int max_h =
      std::max(0, GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top));
  int text_h =
      std::max(cy, std::min(m.text_h, max_h - (text_y + 2 * margin + bh)));
  if (icon_size && text_h < icon_size) text_y += (icon_size - text_h) / 2;
  int body_bottom = std::max(text_y + text_h, margin + icon_size);
  int client_w =
      std::max({text_x + m.text_w + margin, n * bw + (n - 1) * gap + 2 * margin,
                m.caption_w + 4 * cy});
  client_w = std::min(client_w, max_w);
  int buttons_y = body_bottom + margin;
  int client_h = std::min(buttons_y + bh + margin, max_h);

  DialogTemplate t;
  t.style = style;
  t.cx = static_cast<int16_t>(client_w);
  t.cy = static_cast<int16_t>(client_h);
  t.caption = caption;
  auto add = [&](uint16_t cls, uint32_t item_style, int x, int y, int w, int h,
                 uint16_t id, const char* title) {
    TemplateItem item;
    item.style = item_style | WS_CHILD | WS_VISIBLE;
    item.x = static_cast<int16_t>(x);
    item.y = static_cast<int16_t>(y);
    item.cx = static_cast<int16_t>(w);
    item.cy = static_cast<int16_t>(h);
    item.id = id;
    item.window_class.is_ordinal = true;
    item.window_class.ordinal = cls;
    item.title.text = title;
    t.items.push_back(std::move(item));
  };
  if (info.icon)
    add(0x82, SS_ICON, margin, margin, icon_size, icon_size, 0xFFFF, "");
  add(0x82, SS_LEFT | SS_NOPREFIX | WS_GROUP, text_x, text_y, m.text_w, text_h,
      0xFFFE, text);
  int bx = (client_w - (n * bw + (n - 1) * gap)) / 2;
  for (int i = 0; i < n; ++i) {
    const BoxButton& b = info.buttons[i];
    uint32_t button_style =
        WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
        (b.id == info.default_id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    add(0x80, button_style, bx + i * (bw + gap), buttons_y, bw, bh, b.id,
        b.label);
  }
  return t;
}

// Every top-level window of the task (a task-modal box disables them).
std::vector<HWND> TaskWindows() {
  std::vector<HWND> all;
  for (HWND w = GetTopWindow(HWND()); w && all.size() < 4096;
       w = GetWindow(w, GW_HWNDNEXT))
    all.push_back(w);
  return all;
}

}  // namespace

}  // namespace plat::dialogs

namespace plat::user::testing {

void AnswerMessageBoxes(bool on) {
  if (Running()) State().answer_boxes_at_once = on;
}

}  // namespace plat::user::testing

using namespace plat::dialogs;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (!text) text = "";
  if (!caption) caption = "Fehler";
  if (owner && !IsWindow(owner)) owner = HWND();
  plat::trace::Line("messagebox")
      .Num("owner", owner.value)
      .Text("caption", caption)
      .Text("text", text)
      .Hex("type", type, 4);
  EnsureClasses();

  BoxInfo info = InfoOf(type);
  if (plat::user::State().answer_boxes_at_once) {
    plat::trace::Line("messagebox-end").Num("result", info.default_id);
    return info.default_id;
  }
  if (LPCSTR icon = IconNameOf(type)) info.icon = LoadIcon(HINSTANCE(), icon);
  HFONT font = HFONT(GetStockObject(SYSTEM_FONT));
  DialogTemplate t =
      LayOut(info, Measure(font, info, text, caption), text, caption);
  std::vector<HWND> also;
  if (type & (MB_TASKMODAL | MB_SYSTEMMODAL)) also = TaskWindows();
  HWND top = owner ? TopLevelOf(owner) : HWND();
  auto& opening = plat::user::State().boxes_opening;
  opening.push_back(&info);
  HWND dlg =
      CreateDialogWindow(HINSTANCE(), t, top, BoxProc,
                         static_cast<LPARAM>(opening.size() - 1), true, font);
  opening.pop_back();
  int result = 0;
  if (dlg) result = RunModal(dlg, top, also, "");
  if (result < 0) result = 0;
  plat::trace::Line("messagebox-end").Num("result", result);
  return result;
}
