// The modal loop and the default dialog procedure: running a dialog until
// EndDialog (with its dialog-shown and dialog-end lines), and what
// DefDlgProc answers for the dialog procedure.
#include <cstdint>

#include "core/trace.h"
#include "user/dialog_manager.h"

namespace plat::dialogs {
namespace {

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
      if (cancel && !IsWindowEnabled(cancel)) return 0;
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
    case WM_SETFOCUS:
      RestoreFocus(dlg);
      return 0;
    case WM_SHOWWINDOW:
      if (!wParam) SaveFocus(dlg);
      break;
    case WM_NEXTDLGCTL: {
      HWND target;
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
    case WM_NCDESTROY:
      ForgetDialog(dlg);
      return DefWindowProc(dlg, msg, wParam, lParam);
    default:
      break;
  }
  return DefWindowProc(dlg, msg, wParam, lParam);
}

}  // namespace

HWND TopLevelOf(HWND hwnd) {
  for (int guard = 0; hwnd && guard < 256; ++guard) {
    if (!(Style(hwnd) & WS_CHILD)) return hwnd;
    HWND p = GetParent(hwnd);
    if (!p) return hwnd;
    hwnd = p;
  }
  return hwnd;
}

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
    if (w && w != dlg && IsWindow(w) && IsWindowEnabled(w)) {
      EnableWindow(w, FALSE);
      disabled.push_back(w);
    }
  };
  HWND top = owner ? TopLevelOf(owner) : HWND();
  disable(top);
  for (HWND w : also_disable) disable(w);

  if (!frame.ended && !frame.destroyed) {
    if (!IsWindowVisible(dlg)) ShowWindow(dlg, SW_SHOWNORMAL);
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
      PostQuitMessage(msg.wParam);
      frame.result = -1;
      break;
    }
    if (CallMsgFilter(&msg, MSGF_DIALOGBOX)) continue;
    if (!IsDialogMessage(dlg, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  int result = frame.destroyed && !frame.ended ? -1 : frame.result;
  if (!trace_id.empty()) {
    trace::Line("dialog-end").Raw("id", trace_id).Num("result", result);
  }
  for (HWND w : disabled)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  if (!frame.destroyed) {
    if (top && IsWindow(top) && GetActiveWindow() == dlg) SetActiveWindow(top);
    if (DialogState* st = Find(dlg)) st->frame = nullptr;
    ShowWindow(dlg, SW_HIDE);
    DestroyWindow(dlg);
  } else if (top && IsWindow(top)) {
    SetActiveWindow(top);
  }
  return result;
}

}  // namespace plat::dialogs

using namespace plat::dialogs;

LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogState* s = Find(dlg);
  if (s && s->proc) {
    BOOL handled = s->proc(dlg, msg, wParam, lParam);
    if (handled) {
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
    if (msg == WM_INITDIALOG) return 0;
  }
  return DefaultHandling(dlg, msg, wParam, lParam);
}

int DialogBoxParam(HINSTANCE inst, LPCSTR tmpl, HWND owner, DLGPROC proc,
                   LPARAM init) {
  std::optional<DialogTemplate> parsed = LoadDialogTemplate(tmpl);
  if (!parsed) return -1;

  // A named template appears quoted, with nothing in its name that could
  // break the trace line.
  std::string id;
  if (IS_INTRESOURCE(tmpl)) {
    id = std::to_string(reinterpret_cast<uintptr_t>(tmpl));
  } else {
    id = "\"";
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
  s->ended = true;
  s->result = result;
  if (s->frame) {
    s->frame->ended = true;
    s->frame->result = result;
  }
}
