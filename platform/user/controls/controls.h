// The control classes' shared bits: per-window state tables and the text
// that travels by pointer in lParam (WM_SETTEXT, WM_GETTEXT, EM_REPLACESEL).
#pragma once

#include <string>

#include "user/dialog_internal.h"
#include "win.h"

namespace plat::dialogs {

void ForgetStatics();
void ForgetButtons();
void ForgetEdits();

// The text a WM_SETTEXT or EM_REPLACESEL carries (never null: "" instead).
const char* TextOfLParam(LPARAM lParam);
// The buffer of a WM_GETTEXT (null when there is none).
char* BufferOfLParam(LPARAM lParam);

// Passes a mouse message of a control that is transparent to the mouse
// (a static, a group box) on to the sibling beneath the pointer, as if the
// control were not there. Answers whether a sibling took it.
bool ForwardMouseBeneath(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The whole text of a window, through WM_GETTEXT.
std::string WindowText(HWND hwnd);

// The background colour under a control: its dialog's, or the window
// colour outside dialogs.
COLORREF ControlBackground(HWND hwnd);

}  // namespace plat::dialogs
