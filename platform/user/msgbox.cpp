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

namespace plat::dialogs {
namespace {

struct BoxButton {
  WORD id;
  const char* label;
};

struct BoxInfo {
  std::vector<BoxButton> buttons;
  HICON icon;
  WORD default_id = IDOK;
  bool has_cancel = false;
  bool ok_only = false;
};

// The boxes being opened, by the index passed with WM_INITDIALOG, and the
// open ones by window.
std::vector<BoxInfo*> g_opening;
std::unordered_map<uint16_t, BoxInfo*> g_open;

bool g_answer_at_once = false;  // testing::AnswerMessageBoxes

std::vector<BoxButton> ButtonsOf(UINT type) {
  switch (type & 0x0F) {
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
  switch (type & 0xF0) {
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

BOOL BoxProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      size_t index = static_cast<size_t>(lParam);
      if (index >= g_opening.size()) return TRUE;
      BoxInfo* info = g_opening[index];
      g_open[dlg.value] = info;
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
    case WM_COMMAND: {
      auto it = g_open.find(dlg.value);
      if (it == g_open.end()) return TRUE;
      BoxInfo* info = it->second;
      WORD id = wParam;
      if (id == IDCANCEL && !info->has_cancel) {
        if (info->ok_only) EndDialog(dlg, IDOK);
        return TRUE;
      }
      for (const BoxButton& b : info->buttons) {
        if (b.id == id) {
          EndDialog(dlg, id);
          break;
        }
      }
      return TRUE;
    }
    case WM_NCDESTROY:
      g_open.erase(dlg.value);
      return FALSE;
    default:
      return FALSE;
  }
}

int TextWidth(HDC dc, const char* s) {
  return LOWORD(GetTextExtent(dc, s, lstrlen(s)));
}

}  // namespace

}  // namespace plat::dialogs

namespace plat::user::testing {

void AnswerMessageBoxes(bool on) { dialogs::g_answer_at_once = on; }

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

  BoxInfo info;
  info.buttons = ButtonsOf(type);
  for (const BoxButton& b : info.buttons)
    if (b.id == IDCANCEL) info.has_cancel = true;
  info.ok_only = info.buttons.size() == 1;
  size_t def = std::min<size_t>((type >> 8) & 0x0F, info.buttons.size() - 1);
  info.default_id = info.buttons[def].id;
  if (g_answer_at_once) {
    plat::trace::Line("messagebox-end").Num("result", info.default_id);
    return info.default_id;
  }
  if (LPCSTR icon = IconNameOf(type)) info.icon = LoadIcon(HINSTANCE(), icon);

  // Measure with the system font.
  HFONT font = HFONT(GetStockObject(SYSTEM_FONT));
  int cx = 8, cy = 16;
  int text_w = 0, text_h = 0, label_w = 0, caption_w = 0;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (HDC dc = GetDC(HWND())) {
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(font));
    TEXTMETRIC tm{};
    if (GetTextMetrics(dc, &tm)) {
      if (tm.tmAveCharWidth > 0) cx = tm.tmAveCharWidth;
      if (tm.tmHeight > 0) cy = tm.tmHeight;
    }
    RECT calc;
    SetRect(&calc, 0, 0, std::max(cx * 8, sw * 5 / 8), 0);
    if (*text) {
      DrawText(dc, text, -1, &calc,
               DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
      text_w = calc.right - calc.left;
      text_h = calc.bottom - calc.top;
    }
    for (const BoxButton& b : info.buttons)
      label_w = std::max(label_w, TextWidth(dc, b.label));
    caption_w = TextWidth(dc, caption);
    if (old) SelectObject(dc, old);
    ReleaseDC(HWND(), dc);
  }
  if (text_h < cy) text_h = cy;

  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  const int margin = cy * 3 / 4;
  const int icon_size = info.icon ? GetSystemMetrics(SM_CXICON) : 0;
  const int bw = std::max(label_w + 2 * cx, 10 * cx);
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
  const int max_w = std::max(0, sw - (frame.right - frame.left));
  const int max_h = std::max(0, sh - (frame.bottom - frame.top));
  text_h = std::max(cy, std::min(text_h, max_h - (text_y + 2 * margin + bh)));
  if (icon_size && text_h < icon_size) text_y += (icon_size - text_h) / 2;
  int body_bottom = std::max(text_y + text_h, margin + icon_size);
  int client_w =
      std::max({text_x + text_w + margin, n * bw + (n - 1) * gap + 2 * margin,
                caption_w + 4 * cy});
  client_w = std::min(client_w, max_w);
  int buttons_y = body_bottom + margin;
  int client_h = std::min(buttons_y + bh + margin, max_h);

  DialogTemplate t;
  t.style = style;
  t.cx = static_cast<int16_t>(client_w);
  t.cy = static_cast<int16_t>(client_h);
  t.caption = caption;
  auto add = [&](uint16_t cls, uint32_t style, int x, int y, int w, int h,
                 uint16_t id, const char* title) {
    TemplateItem item;
    item.style = style | WS_CHILD | WS_VISIBLE;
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
  add(0x82, SS_LEFT | SS_NOPREFIX | WS_GROUP, text_x, text_y, text_w, text_h,
      0xFFFE, text);
  int bx = (client_w - (n * bw + (n - 1) * gap)) / 2;
  for (int i = 0; i < n; ++i) {
    const BoxButton& b = info.buttons[i];
    uint32_t style =
        WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
        (b.id == info.default_id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    add(0x80, style, bx + i * (bw + gap), buttons_y, bw, bh, b.id, b.label);
  }

  std::vector<HWND> also;
  bool task_modal = (type & (MB_TASKMODAL | MB_SYSTEMMODAL)) != 0;
  if (task_modal) {
    for (HWND w = GetTopWindow(HWND()); w && also.size() < 4096;
         w = GetWindow(w, GW_HWNDNEXT))
      also.push_back(w);
  }
  HWND top = owner ? TopLevelOf(owner) : HWND();
  g_opening.push_back(&info);
  HWND dlg =
      CreateDialogWindow(HINSTANCE(), t, top, BoxProc,
                         static_cast<LPARAM>(g_opening.size() - 1), true, font);
  g_opening.pop_back();
  int result = 0;
  if (dlg) result = RunModal(dlg, top, also, "");
  if (result < 0) result = 0;
  plat::trace::Line("messagebox-end").Num("result", result);
  return result;
}
