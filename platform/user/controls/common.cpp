#include <vector>

#include "user/controls/controls.h"

namespace plat::dialogs {

void ForgetControls() {
  ForgetStatics();
  ForgetButtons();
  ForgetEdits();
}

const char* TextOfLParam(LPARAM lParam) {
  const char* p = static_cast<const char*>(LParamToPtr(lParam));
  return p ? p : "";
}

char* BufferOfLParam(LPARAM lParam) {
  return static_cast<char*>(LParamToPtr(lParam));
}

std::string WindowText(HWND hwnd) {
  int len = GetWindowTextLength(hwnd);
  if (len <= 0) return {};
  std::vector<char> buf(static_cast<size_t>(len) + 1, 0);
  int got = GetWindowText(hwnd, buf.data(), len + 1);
  if (got < 0) got = 0;
  return std::string(buf.data(), static_cast<size_t>(got));
}

COLORREF ControlBackground(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (parent && IsDialogWindow(parent))
    return DialogBackground(ThreeDLook(parent));
  return GetSysColor(COLOR_WINDOW);
}

void NotifyParent(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  SendMessage(parent, WM_COMMAND, GetWindowWord(control, GWW_ID),
              MAKELONG(control, code));
}

}  // namespace plat::dialogs
