#include "user_fixture.h"

#include <algorithm>

namespace usertest {

Override g_override = nullptr;
std::vector<UINT> g_logged;

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

std::string Name(UINT msg) {
  switch (msg) {
    case WM_CREATE:
      return "WM_CREATE";
    case WM_NCCREATE:
      return "WM_NCCREATE";
    case WM_DESTROY:
      return "WM_DESTROY";
    case WM_NCDESTROY:
      return "WM_NCDESTROY";
    case WM_ACTIVATE:
      return "WM_ACTIVATE";
    case WM_ACTIVATEAPP:
      return "WM_ACTIVATEAPP";
    case WM_NCACTIVATE:
      return "WM_NCACTIVATE";
    case WM_SETFOCUS:
      return "WM_SETFOCUS";
    case WM_KILLFOCUS:
      return "WM_KILLFOCUS";
    case WM_CLOSE:
      return "WM_CLOSE";
    case WM_SYSCOMMAND:
      return "WM_SYSCOMMAND";
    case WM_SYSKEYDOWN:
      return "WM_SYSKEYDOWN";
    case WM_KEYDOWN:
      return "WM_KEYDOWN";
    case WM_CHAR:
      return "WM_CHAR";
    case WM_TIMER:
      return "WM_TIMER";
    case WM_PAINT:
      return "WM_PAINT";
    case WM_MOUSEMOVE:
      return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN:
      return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
      return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK:
      return "WM_LBUTTONDBLCLK";
    case WM_ENABLE:
      return "WM_ENABLE";
  }
  return "0x" + std::to_string(msg);
}

LRESULT CALLBACK RecProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (std::find(g_logged.begin(), g_logged.end(), msg) != g_logged.end())
    Log().push_back(Name(msg) + ":" + std::to_string(hwnd.value));
  LRESULT r = 0;
  if (g_override && g_override(hwnd, msg, wParam, lParam, &r)) return r;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void UserTest::SetUp() {
  PlatformTest::SetUp();
  Log().clear();
  g_override = nullptr;
  g_logged.clear();
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = RecProc;
  wc.hInstance = inst_;
  wc.lpszClassName = "Rec";
  ASSERT_TRUE(RegisterClass(&wc));
}

void UserTest::TearDown() {
  g_override = nullptr;
  PlatformTest::TearDown();
}

HWND UserTest::Make(DWORD style, int x, int y, int w, int h, HWND parent,
                    DWORD ex, WORD id) {
  return CreateWindowEx(ex, "Rec", "", style, x, y, w, h, parent, HMENU(id),
                        inst_, nullptr);
}

int UserTest::Loop() {
  MSG msg;
  while (GetMessage(&msg, HWND(), 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return msg.wParam;
}

void UserTest::Feed(const std::string& script) {
  std::string err;
  ASSERT_TRUE(plat::headless::Feed(script, &err)) << err;
}

}  // namespace usertest
