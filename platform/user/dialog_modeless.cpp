// Modeless dialogs: a dialog from a template that runs beside its owner,
// with no loop of its own. The caller's message loop hands its messages to
// IsDialogMessage; DestroyWindow ends it.
#include <optional>

#include "user/dialog_internal.h"

using namespace plat::dialogs;

HWND CreateDialogParam(HINSTANCE inst, LPCSTR tmpl, HWND owner, DLGPROC proc,
                       LPARAM init) {
  std::optional<DialogTemplate> parsed = LoadDialogTemplate(tmpl);
  if (!parsed) return HWND();

  // The owner stays enabled. The dialog is shown once WM_INITDIALOG has
  // been answered, and painted at once, when its template asks for it.
  HWND top = owner ? TopLevelOf(owner) : HWND();
  HWND dlg = CreateDialogWindow(inst, *parsed, top, proc, init, false, HFONT());
  if (!dlg) return HWND();
  if (parsed->style & WS_VISIBLE) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    if (IsWindow(dlg)) UpdateWindow(dlg);
  }
  return IsWindow(dlg) ? dlg : HWND();
}

HWND CreateDialog(HINSTANCE inst, LPCSTR tmpl, HWND owner, DLGPROC proc) {
  return CreateDialogParam(inst, tmpl, owner, proc, 0);
}
