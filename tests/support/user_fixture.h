// Shared pieces of the USER tests: a fixture that registers a recording
// window class, and the log it writes.
#pragma once

#include <string>
#include <vector>

#include "backend/headless.h"
#include "platform_test.h"
#include "win.h"

namespace usertest {

// Every message a "Rec" window receives, as "name:hwnd" lines; procedures
// may also write their own lines.
std::vector<std::string>& Log();
std::string Name(UINT msg);

// A hook a test sets to answer some messages itself; returning true means
// `*result` is the answer and DefWindowProc is skipped.
using Override = bool (*)(HWND, UINT, WPARAM, LPARAM, LRESULT* result);
extern Override g_override;
// Messages worth logging (others are not written, to keep logs readable).
extern std::vector<UINT> g_logged;

LRESULT CALLBACK RecProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

class UserTest : public quibtest::PlatformTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A window of the "Rec" class.
  HWND Make(DWORD style, int x, int y, int w, int h, HWND parent = HWND(),
            DWORD ex = 0, WORD id = 0);
  // Runs the usual loop until WM_QUIT (the script running out ends it).
  int Loop();
  void Feed(const std::string& script);
  HINSTANCE inst_ = HINSTANCE(1);
};

}  // namespace usertest
