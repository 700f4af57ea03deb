// The dialog manager's insides shared by its files: the dialog windows'
// state, the control classes, the look (plain or 3D) and drawing helpers.
// Built on the public API of win.h only.
#pragma once

#include <span>

#include <optional>
#include <string>
#include <vector>

#include "user/dialog_template.h"
#include "win.h"

namespace plat::dialogs {

// Start registers the dialog class and the built-in control classes;
// Stop forgets what the kits kept of the dialogs.
void Start();
void Stop();
// Registers those classes. Safe to call again: a class that is already
// registered stays as it is. Called before a dialog or a message box is
// created.
void EnsureClasses();

// The kind of a static in its style (SS_LEFT ... SS_LEFTNOWORDWRAP).
inline constexpr DWORD kStaticKindMask = 0x0F;

// The class name of dialog windows.
inline constexpr const char* kDialogClass = "#32770";

// A private message every control of ours answers: clicks the control as
// the mouse would (buttons), used by mnemonics.
inline constexpr UINT kMsgClick = 0x00F5;

// ---- dialogs ----

// The module's dialog template `name`, read; nullopt when there is none
// or it is not well formed.
std::optional<DialogTemplate> LoadDialogTemplate(LPCSTR name);

// Creates a dialog window from a template (units are dialog units unless
// `pixel_units`), with its controls, and sends WM_INITDIALOG. Answers the
// window, or 0 when the window or a control cannot be made.
HWND CreateDialogWindow(HINSTANCE inst, const DialogTemplate& tmpl, HWND owner,
                        DLGPROC proc, LPARAM init, bool pixel_units,
                        HFONT font_override);

// Runs a dialog modally: disables `owner` and `also_disable`, shows the
// dialog, runs the modal loop until EndDialog, enables them again and
// destroys the dialog. `trace_id` "" writes no dialog-shown/dialog-end.
int RunModal(HWND dlg, HWND owner, const std::vector<HWND>& also_disable,
             const std::string& trace_id);

// The window is going, whatever its class (a template may name one that
// never calls the dialog procedure): its dialog state and font go with it,
// and a modal loop running it ends.
void ForgetDialog(HWND hwnd);

// True when `hwnd` is a dialog window of ours.
bool IsDialogWindow(HWND hwnd);
// The 3D look for a dialog or one of its controls.
bool ThreeDLook(HWND hwnd);
// Asks every dialog to repaint (a system colour change).
void RepaintAllDialogs();

// A control tells its dialog that the focus moved (push buttons follow it
// with the default border).
void ControlFocusChanged(HWND control, HWND new_focus);

// The top-level window of a window (itself when it is one).
HWND TopLevelOf(HWND hwnd);

// ---- controls ----
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// A built-in control class (global): its name, procedure, class style and
// cursor (controls/builtin.cpp).
struct BuiltinControl {
  const char* name;
  WNDPROC proc;
  UINT style;
  LPCSTR cursor;
};
std::span<const BuiltinControl> BuiltinControls();

// Sends WM_COMMAND in the platform's layout: wParam the id, lParam
// MAKELONG(control, code).
void NotifyParent(HWND control, WORD code);

// ---- drawing helpers ----
void FillSolid(HDC dc, int l, int t, int r, int b, COLORREF color);
// A 1-pixel frame, the top-left and the bottom-right edges in two colours.
void Frame2(HDC dc, int l, int t, int r, int b, COLORREF top_left,
            COLORREF bottom_right);
// The dotted focus rectangle.
void FocusDots(HDC dc, const RECT& r);
// The background colour of a dialog (white plain, grey 3D).
COLORREF DialogBackground(bool three_d);
HFONT FontOrSystem(HFONT font);

}  // namespace plat::dialogs
