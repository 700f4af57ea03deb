// The control classes' shared bits: the per-window state of every control,
// the messages all of them answer alike, and the text that travels by
// pointer in lParam (WM_SETTEXT, WM_GETTEXT, EM_REPLACESEL).
#pragma once

#include <memory>
#include <string>

#include "user/dialog_internal.h"
#include "win.h"

namespace plat::dialogs {

// What every control keeps: the font it draws with. Each class adds its own
// state and draws the whole of its window at WM_PAINT.
struct ControlState {
  virtual ~ControlState() = default;
  virtual void Paint(HWND hwnd, HDC dc) = 0;
  HFONT font;
};

// Takes on a control's state at WM_NCCREATE; it is dropped after
// WM_NCDESTROY (DefControlProc) or when the platform stops.
void AdoptControlState(HWND hwnd, std::unique_ptr<ControlState> state);
ControlState* FindControlState(HWND hwnd);

// The state of a control of one class, or null (no state, or another class).
template <typename State>
State* StateOf(HWND hwnd) {
  return dynamic_cast<State*>(FindControlState(hwnd));
}

// The messages every control answers alike: WM_SETFONT and WM_GETFONT,
// WM_PAINT by the state's Paint and no background erasing before it, a
// repaint when the text or the enabled state changes, and the state dropped
// at WM_NCDESTROY. Everything else goes to DefWindowProc.
LRESULT DefControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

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
