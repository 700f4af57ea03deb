// Classes and windows: registration, creation results, destruction order,
// geometry, words and longs, subclassing, z-order.
#include <cstring>

#include "core/runtime.h"
#include "user_fixture.h"

namespace usertest {
namespace {

using WindowTest = UserTest;

TEST_F(WindowTest, ClassesRegisterOnceAndGlobalOnesAreFoundEverywhere) {
  WNDCLASS wc{};
  wc.lpfnWndProc = RecProc;
  wc.hInstance = inst_;
  wc.lpszClassName = "REC";  // names ignore case
  EXPECT_FALSE(RegisterClass(&wc));
  wc.lpszClassName = "Shared";
  wc.style = CS_GLOBALCLASS;
  wc.hInstance = HINSTANCE(9);
  EXPECT_TRUE(RegisterClass(&wc));
  HWND h = CreateWindow("shared", "x", WS_POPUP, 0, 0, 5, 5, HWND(), HMENU(),
                        inst_, nullptr);
  EXPECT_TRUE(h);
  char name[32];
  EXPECT_EQ(GetClassName(h, name, sizeof name), 6);
  EXPECT_STREQ(name, "Shared");
  EXPECT_FALSE(UnregisterClass("Shared", HINSTANCE(9)));  // still in use
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClass("Shared", HINSTANCE(9)));
  EXPECT_FALSE(CreateWindow("Shared", "", WS_POPUP, 0, 0, 5, 5, HWND(), HMENU(),
                            inst_, nullptr));
  WNDCLASS none{};
  EXPECT_FALSE(RegisterClass(&none));
  EXPECT_FALSE(RegisterClass(nullptr));
}

int g_create_answer = 0;
CREATESTRUCT g_seen_cs;
std::string g_seen_name;
bool CreateOverride(HWND, UINT msg, WPARAM, LPARAM l, LRESULT* r) {
  if (msg != WM_CREATE) return false;
  auto* cs = static_cast<CREATESTRUCT*>(LParamToPtr(l));
  if (cs) {
    g_seen_cs = *cs;
    g_seen_name = cs->lpszName ? cs->lpszName : "";
  }
  *r = g_create_answer;
  return true;
}

TEST_F(WindowTest, CreateHandsOverTheCreateStructAndHonoursItsAnswer) {
  g_logged = {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY};
  g_override = CreateOverride;
  int param = 42;
  HWND owner = Make(WS_POPUP, 0, 0, 10, 10);
  Log().clear();
  g_create_answer = 0;
  HWND h = CreateWindowEx(WS_EX_TOPMOST, "Rec", "Titel", WS_POPUP, 5, 6, 70, 80,
                          owner, HMENU(), inst_, &param);
  ASSERT_TRUE(h);
  EXPECT_EQ(g_seen_cs.lpCreateParams, &param);
  EXPECT_EQ(g_seen_cs.hwndParent, owner);
  EXPECT_EQ(g_seen_cs.x, 5);
  EXPECT_EQ(g_seen_cs.cy, 80);
  EXPECT_EQ(g_seen_cs.dwExStyle, static_cast<DWORD>(WS_EX_TOPMOST));
  EXPECT_EQ(g_seen_name, "Titel");
  EXPECT_EQ(GetParent(h), owner);  // a popup's parent word is its owner
  EXPECT_EQ(GetWindow(h, GW_OWNER), owner);
  std::string h_s = std::to_string(h.value);
  EXPECT_EQ(Log(), (std::vector<std::string>{"WM_NCCREATE:" + h_s,
                                             "WM_CREATE:" + h_s}));
  // -1 from WM_CREATE: no window, and the trace says it went.
  Log().clear();
  g_create_answer = -1;
  HWND refused = Make(WS_POPUP, 0, 0, 10, 10);
  EXPECT_FALSE(refused);
  ASSERT_EQ(Log().size(), 4u);
  EXPECT_EQ(Log()[2].rfind("WM_DESTROY:", 0), 0u);
  EXPECT_EQ(Log()[3].rfind("WM_NCDESTROY:", 0), 0u);
  EXPECT_EQ(plat::CountLive().windows, 2);
}

TEST_F(WindowTest, DestroyGoesDownTheTreeAndTakesOwnedPopups) {
  g_logged = {WM_DESTROY, WM_NCDESTROY};
  HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, 0, 5);
  HWND grand = Make(WS_CHILD | WS_VISIBLE, 1, 1, 5, 5, child, 0, 6);
  HWND popup = Make(WS_POPUP | WS_VISIBLE, 50, 50, 20, 20, top);
  auto n = [](HWND h) { return std::to_string(h.value); };
  EXPECT_TRUE(DestroyWindow(top));
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "WM_DESTROY:" + n(popup), "WM_NCDESTROY:" + n(popup),
                       "WM_DESTROY:" + n(top), "WM_DESTROY:" + n(child),
                       "WM_DESTROY:" + n(grand), "WM_NCDESTROY:" + n(grand),
                       "WM_NCDESTROY:" + n(child), "WM_NCDESTROY:" + n(top)}));
  for (HWND h : {top, child, grand, popup}) EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(DestroyWindow(top));
  EXPECT_EQ(plat::CountLive().windows, 0);
  std::string t = Trace();
  EXPECT_NE(t.find("window-destroy hwnd=" + n(grand) + "\n"),
            std::string::npos);
}

TEST_F(WindowTest, GeometryOfCaptionedAndChildWindows) {
  HWND top = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU, 40, 30, 300, 200);
  RECT r;
  GetWindowRect(top, &r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.bottom, 230);
  GetClientRect(top, &r);
  EXPECT_EQ(r.right, 300 - 2);
  EXPECT_EQ(r.bottom, 200 - 1 - GetSystemMetrics(SM_CYCAPTION));
  HWND child = Make(WS_CHILD, 10, 20, 30, 40, top, 0, 77);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 40 + 1 + 10);
  EXPECT_EQ(p.y, 30 + GetSystemMetrics(SM_CYCAPTION) + 20);
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  EXPECT_EQ(GetWindowWord(child, GWW_ID), 77);
  EXPECT_EQ(GetWindowWord(child, GWW_HWNDPARENT), top.value);
  EXPECT_EQ(GetWindowWord(child, GWW_HINSTANCE), inst_.value);
  EXPECT_EQ(GetParent(child), top);
  EXPECT_TRUE(IsChild(top, child));
  MoveWindow(child, 1, 2, 3, 4, FALSE);
  GetWindowRect(child, &r);
  EXPECT_EQ(r.right - r.left, 3);
  RECT a{0, 0, 100, 50};
  AdjustWindowRectEx(&a, WS_POPUP | WS_CAPTION, FALSE, WS_EX_DLGMODALFRAME);
  EXPECT_EQ(a.left, -5);
  EXPECT_EQ(a.top, -4 - GetSystemMetrics(SM_CYCAPTION));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
}

LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
WNDPROC g_old;
LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_USER) return 99;
  return CallWindowProc(g_old, hwnd, msg, w, l);
}

TEST_F(WindowTest, WordsLongsTextAndSubclassing) {
  WNDCLASS wc{};
  wc.lpfnWndProc = RecProc;
  wc.hInstance = inst_;
  wc.cbWndExtra = 6;
  wc.lpszClassName = "Extra";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND h = CreateWindow("Extra", "Hallo", WS_POPUP, 0, 0, 5, 5, HWND(), HMENU(),
                        inst_, nullptr);
  EXPECT_EQ(SetWindowLong(h, 0, 0x12345678), 0);
  EXPECT_EQ(GetWindowLong(h, 0), 0x12345678);
  EXPECT_EQ(SetWindowWord(h, 4, 0xBEEF), 0);
  EXPECT_EQ(GetWindowWord(h, 4), 0xBEEF);
  EXPECT_EQ(GetWindowWord(h, 0), 0x5678);
  EXPECT_EQ(GetWindowLong(h, 4), 0);  // would reach past the extra bytes
  EXPECT_EQ(SetWindowLong(h, 3, 1), 0);
  EXPECT_EQ(GetWindowLong(h, GWL_STYLE), static_cast<LONG>(WS_POPUP));
  char buf[8];
  EXPECT_EQ(GetWindowText(h, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "Hallo");
  SetWindowText(h, "Übergröße");
  EXPECT_EQ(GetWindowTextLength(h), 9);
  EXPECT_EQ(GetWindowText(h, buf, 4), 3);
  EXPECT_STREQ(buf, "Übe");
  g_old = LongToWndProc(SetWindowLong(h, GWL_WNDPROC, WndProcToLong(Subclass)));
  EXPECT_EQ(g_old, RecProc);
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 99);
  EXPECT_EQ(GetWindowTextLength(h), 9);  // the rest reaches the old one
  EXPECT_EQ(SendMessage(HWND(0x7777), WM_USER, 0, 0), 0);
}

TEST_F(WindowTest, TopmostWindowsStayAboveAndOwnedAboveOwners) {
  HWND saver =
      Make(WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, HWND(), WS_EX_TOPMOST);
  HWND plain = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND prompt = Make(WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, saver);
  EXPECT_EQ(GetTopWindow(HWND()), prompt);
  EXPECT_EQ(GetWindow(prompt, GW_HWNDNEXT), saver);
  EXPECT_EQ(GetWindow(saver, GW_HWNDNEXT), plain);
  BringWindowToTop(plain);
  EXPECT_EQ(GetWindow(saver, GW_HWNDNEXT), plain);  // still below
  POINT p{20, 20};
  EXPECT_EQ(WindowFromPoint(p), prompt);
  p = {90, 90};
  EXPECT_EQ(WindowFromPoint(p), saver);
}

TEST_F(WindowTest, EnableWindowReportsThePreviousState) {
  g_logged = {WM_ENABLE};
  HWND h = Make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  SetFocus(h);
  EXPECT_FALSE(EnableWindow(h, FALSE));
  EXPECT_FALSE(IsWindowEnabled(h));
  EXPECT_EQ(GetFocus(), HWND());
  EXPECT_TRUE(EnableWindow(h, FALSE));
  EXPECT_TRUE(EnableWindow(h, TRUE));
  EXPECT_TRUE(IsWindowEnabled(h));
  EXPECT_EQ(Log().size(), 2u);
}

TEST_F(WindowTest, SystemMenuStatesAndRevert) {
  HWND h = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 99, 99);
  HMENU m = GetSystemMenu(h, FALSE);
  ASSERT_TRUE(m);
  EXPECT_EQ(GetMenuState(m, SC_CLOSE, MF_BYCOMMAND), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(m, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED),
            MF_ENABLED);
  EXPECT_EQ(GetMenuState(m, SC_CLOSE, MF_BYCOMMAND),
            static_cast<UINT>(MF_GRAYED | MF_DISABLED));
  EXPECT_EQ(GetMenuState(m, 0x1234, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_FALSE(GetSystemMenu(h, TRUE));
  m = GetSystemMenu(h, FALSE);
  EXPECT_EQ(GetMenuState(m, SC_CLOSE, MF_BYCOMMAND), MF_ENABLED);
  EXPECT_EQ(GetMenuState(HMENU(0x4321), SC_CLOSE, MF_BYCOMMAND),
            static_cast<UINT>(-1));
}

}  // namespace
}  // namespace usertest
