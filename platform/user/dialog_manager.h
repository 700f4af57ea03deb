// What the dialog manager's files share: each dialog's record, the
// controls in their dialog order, and the focus and default-button moves.
#pragma once

#include <vector>

#include "user/dialog_internal.h"

namespace plat::dialogs {

struct ModalFrame {
  bool ended = false;
  int result = 0;
  bool destroyed = false;
};

struct DialogState {
  DLGPROC proc = nullptr;
  HFONT font;
  bool own_font = false;
  int cx_char = 8, cy_char = 16;  // base units of the dialog's font
  WORD def_id = 0;
  HWND saved_focus;
  bool three_d = false;
  bool ended = false;
  int result = 0;
  ModalFrame* frame = nullptr;
  // The controls in template order: the order of Tab, groups and
  // mnemonics, whatever the drawing order of the windows.
  std::vector<HWND> order;
};

/* ---- the dialogs' records (dialog_create.cpp) ---- */
DialogState* Find(HWND h);       // nullptr when `h` is no dialog of ours
DialogState& AddDialog(HWND h);  // a fresh record for `h`
std::vector<HWND> AllDialogs();

/* ---- controls and focus (dialog_keys.cpp) ---- */
LONG Style(HWND h);
UINT DlgCode(HWND h);
// Visible and enabled: can take the focus.
bool Focusable(HWND h);
// The dialog's controls in template order (then any others, in z-order).
std::vector<HWND> Children(HWND dlg);
int IndexOf(const std::vector<HWND>& kids, HWND h);
// The focus when it is inside the dialog, else null.
HWND FocusIn(HWND dlg);
// Moves the focus as the dialog manager does: an edit gets all its text
// selected.
void DlgSetFocus(HWND ctl);
// The push button that shows the default border: the focused push button,
// else the default button of the dialog.
void UpdateDefaultLook(HWND dlg, HWND focus);
// Gives the focus back to the control that had it (else the first tab
// stop), or remembers the control that has it.
void RestoreFocus(HWND dlg);
void SaveFocus(HWND dlg);

/* ---- painting (dialog_paint.cpp) ---- */
// The sunken frames around the edit fields of a 3D dialog.
void PaintThreeDFrames(HWND dlg, HDC dc);

}  // namespace plat::dialogs
