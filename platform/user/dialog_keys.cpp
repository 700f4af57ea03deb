// Keyboard navigation of a dialog: the controls' order, Tab and the arrow
// keys in groups, mnemonics, Enter and Escape, and the default push button.
#include <algorithm>

#include "user/dialog_manager.h"

namespace plat::dialogs {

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
  for (HWND c = GetWindow(dlg, GW_CHILD); c && zorder.size() < 4096;
       c = GetWindow(c, GW_HWNDNEXT))
    zorder.push_back(c);
  DialogState* s = Find(dlg);
  if (!s || s->order.empty()) return zorder;
  std::vector<HWND> kids;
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

void DlgSetFocus(HWND ctl) {
  if (!ctl) return;
  SetFocus(ctl);
  if (DlgCode(ctl) & DLGC_HASSETSEL)
    SendMessage(ctl, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
}

void UpdateDefaultLook(HWND dlg, HWND focus) {
  DialogState* s = Find(dlg);
  if (!s) return;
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
    if (want_def != is_def)
      SendMessage(c, BM_SETSTYLE, want_def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                  TRUE);
  }
}

void RestoreFocus(HWND dlg) {
  DialogState* s = Find(dlg);
  if (!s) return;
  HWND c = s->saved_focus;
  if (!(c && IsWindow(c) && IsChild(dlg, c) && Focusable(c)))
    c = GetNextDlgTabItem(dlg, HWND(), FALSE);
  if (c) SetFocus(c);
}

void SaveFocus(HWND dlg) {
  DialogState* s = Find(dlg);
  HWND f = FocusIn(dlg);
  if (s && f) s->saved_focus = f;
}

namespace {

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
  WORD id = HIWORD(d) == DC_HASDEFID ? LOWORD(d) : WORD(IDOK);
  HWND c = GetDlgItem(dlg, static_cast<int16_t>(id));
  if (c && !IsWindowEnabled(c)) return;
  SendMessage(dlg, WM_COMMAND, id, MAKELONG(c, BN_CLICKED));
}

// The mnemonic of a control text: the character after a single '&'.
char MnemonicOf(const char* text) {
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
  int start = IndexOf(kids, FocusIn(dlg));
  for (int k = 1; k <= n; ++k) {
    HWND c = kids[((start + k) % n + n) % n];
    if (!Focusable(c)) continue;
    UINT code = DlgCode(c);
    if (!(code & (DLGC_STATIC | DLGC_BUTTON))) continue;
    LONG st = Style(c);
    if ((code & DLGC_STATIC) &&
        ((st & SS_NOPREFIX) || (st & kStaticKindMask) == SS_ICON))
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
    if (!c || c == f) return;
    UINT code = DlgCode(c);
    if (code & DLGC_STATIC) continue;
    DlgSetFocus(c);
    if (code & DLGC_RADIOBUTTON) SendMessage(c, kMsgClick, 0, 0);
    return;
  }
}

}  // namespace

void ControlFocusChanged(HWND control, HWND new_focus) {
  HWND dlg = GetParent(control);
  if (dlg && Find(dlg)) UpdateDefaultLook(dlg, new_focus);
}

}  // namespace plat::dialogs

using namespace plat::dialogs;

BOOL IsDialogMessage(HWND dlg, MSG FAR* msg) {
  if (!msg || !dlg || !IsWindow(dlg)) return FALSE;
  HWND h = msg->hwnd;
  if (!h || !(h == dlg || IsChild(dlg, h))) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN: {
      UINT code = DlgCode(h);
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
      if (static_cast<uint8_t>(ch) <= ' ') break;
      if (Mnemonic(dlg, ch)) return TRUE;
      break;
    }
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

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> kids = Children(dlg);
  int n = static_cast<int>(kids.size());
  if (n == 0) return HWND();
  int i = IndexOf(kids, ctl);
  for (int k = 1; k <= n; ++k) {
    int j;
    if (i < 0) {
      j = previous ? n - k : k - 1;
    } else {
      j = previous ? ((i - k) % n + n) % n : (i + k) % n;
    }
    HWND c = kids[j];
    if ((Style(c) & WS_TABSTOP) && Focusable(c)) return c;
  }
  return ctl;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> kids = Children(dlg);
  int n = static_cast<int>(kids.size());
  int i = IndexOf(kids, ctl);
  if (i < 0) return HWND();
  int first = 0;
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
    int j = previous ? first + ((off - k) % size + size) % size
                     : first + (off + k) % size;
    if (Focusable(kids[j])) return kids[j];
  }
  return ctl;
}
