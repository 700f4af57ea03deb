// The system menu and the move loop through DefWindowProc: which items a
// window's styles and menu state let through, the keys of the menu, and
// moving a window by its caption or from the menu.
#include <string>
#include <vector>

#include "user_fixture.h"

namespace usertest {
namespace {

using SysMenuTest = UserTest;

std::vector<UINT> g_chosen;

// Records the commands the menu sends; opening the menu is left to
// DefWindowProc, the chosen commands are answered here.
bool RecordChosen(HWND, UINT msg, WPARAM w, LPARAM, LRESULT* r) {
  if (msg != WM_SYSCOMMAND) return false;
  UINT cmd = w & 0xFFF0;
  if (cmd == SC_KEYMENU || cmd == SC_MOUSEMENU) return false;
  g_chosen.push_back(w);
  *r = 0;
  return true;
}

struct ItemsCase {
  const char* name;
  DWORD style;
  bool grey_close;
  std::vector<UINT> want;
};

TEST_F(SysMenuTest, OnlyTheItemsTheStylesAllowAreChosen) {
  const DWORD dialog = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  const ItemsCase cases[] = {
      {"dialog", dialog, false, {SC_MOVE, SC_CLOSE}},
      {"close greyed", dialog, true, {SC_MOVE}},
      {"sizing with boxes",
       dialog | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
       false,
       {SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE}},
  };
  for (const ItemsCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_override = RecordChosen;
    g_chosen.clear();
    HWND h = Make(c.style | WS_VISIBLE, 40, 30, 300, 200);
    if (c.grey_close)
      EnableMenuItem(GetSystemMenu(h, FALSE), SC_CLOSE,
                     MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
    // Each mnemonic in a menu of its own; Escape closes a menu whose item
    // was refused (and goes to the window otherwise).
    std::string script;
    for (const char* m : {"W", "V", "G", "N", "X", "S"})
      script += std::string("key alt+SPACE\nkey ") + m + "\nkey ESCAPE\n";
    Feed(script);
    Loop();
    EXPECT_EQ(g_chosen, c.want);
    EXPECT_TRUE(IsWindow(h));
    DestroyWindow(h);
  }
}

TEST_F(SysMenuTest, ArrowsAndEnterChooseEscapeAndAltCancel) {
  g_override = RecordChosen;
  g_chosen.clear();
  Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 30, 300, 200);
  // The first item is highlighted: Up wraps to Close; Down from the first
  // item reaches Move; a refused item (Size) does nothing on Enter.
  Feed(
      "key alt+SPACE\nkey UP\nkey RETURN\n"
      "key alt+SPACE\nkey DOWN\nkey RETURN\n"
      "key alt+SPACE\nkey DOWN\nkey DOWN\nkey RETURN\nkey ESCAPE\n"
      "key alt+SPACE\nkey ESCAPE\n"
      "key alt+SPACE\nkey alt+S\n");
  Loop();
  EXPECT_EQ(g_chosen, (std::vector<UINT>{SC_CLOSE, SC_MOVE}));
}

HWND g_menu_seen;
RECT g_menu_rect;
char g_menu_class[32];

// A timer of the window fires inside the menu's loop: the menu is the
// topmost window then.
bool SpyMenu(HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* r) {
  if (msg != WM_TIMER) return false;
  HWND top = GetTopWindow(HWND());
  if (top != hwnd && !g_menu_seen) {
    g_menu_seen = top;
    GetWindowRect(top, &g_menu_rect);
    GetClassName(top, g_menu_class, sizeof g_menu_class);
  }
  KillTimer(hwnd, 1);
  *r = 0;
  return true;
}

TEST_F(SysMenuTest, AClickOpensAMenuBelowTheBoxThatGoesAgain) {
  HWND h =
      Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 30, 300, 200);
  g_menu_seen = HWND();
  g_override = SpyMenu;
  SetTimer(h, 1, 100, nullptr);
  Feed("move 50 40\nclick left\nwait 300\nkey ESCAPE\n");
  Loop();
  ASSERT_TRUE(g_menu_seen);
  EXPECT_STREQ(g_menu_class, "#32768");
  POINT o{0, 0};
  ClientToScreen(h, &o);
  EXPECT_EQ(g_menu_rect.left, o.x);
  EXPECT_EQ(g_menu_rect.top, o.y);
  EXPECT_FALSE(IsWindow(g_menu_seen));
  EXPECT_TRUE(IsWindow(h));
  EXPECT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetCapture(), HWND());
}

TEST_F(SysMenuTest, DoubleClickOnTheBoxCloses) {
  g_logged = {WM_CLOSE};
  HWND h =
      Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 30, 300, 200);
  Feed("move 50 40\nclick left\nclick left\n");
  Loop();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"WM_CLOSE:" + std::to_string(h.value)}));
}

TEST_F(SysMenuTest, CaptionDragAndMoveKeysMoveTheWindow) {
  HWND h =
      Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 200, 100);
  RECT r;
  // A drag of the caption: the window follows the pointer.
  Feed("move 150 110\ndown left\nmove 170 120\nmove 190 140\nup left\n");
  Loop();
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.top, 130);
  EXPECT_EQ(GetCapture(), HWND());
  // Move from the menu: arrows by 8 pixels, Enter keeps, Escape puts back.
  Feed("key alt+SPACE\nkey V\nkey RIGHT\nkey RIGHT\nkey DOWN\nkey RETURN\n");
  Loop();
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 156);
  EXPECT_EQ(r.top, 138);
  Feed("key alt+SPACE\nkey V\nkey LEFT\nkey UP\nkey ESCAPE\n");
  Loop();
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 156);
  EXPECT_EQ(r.top, 138);
}

}  // namespace
}  // namespace usertest
