// Input: system keys through DefWindowProc, capture, the pointer at the
// screen edge, focus and activation order, a disabled owner, double-clicks,
// characters from key-downs.
#include <string>
#include <vector>

#include "backend/backend.h"
#include "core/runtime.h"
#include "user_fixture.h"

namespace usertest {
namespace {

using InputTest = UserTest;

std::string S(HWND h) { return std::to_string(h.value); }

struct CloseCase {
  const char* name;
  bool drop_in_proc;  // the window answers SC_CLOSE itself
  bool grey_in_menu;  // SC_CLOSE disabled in the system menu
  bool closes;
  bool sees_syscommand;
};

bool DropClose(HWND, UINT msg, WPARAM w, LPARAM, LRESULT* r) {
  if (msg == WM_SYSCOMMAND && w == SC_CLOSE) {
    *r = 0;
    return true;
  }
  return false;
}

TEST_F(InputTest, AltF4BecomesCloseUnlessDroppedOrGreyed) {
  const CloseCase cases[] = {
      {"plain", false, false, true, true},
      {"dropped", true, false, false, true},
      {"greyed", false, true, false, false},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    g_logged = {WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE};
    g_override = c.drop_in_proc ? DropClose : nullptr;
    HWND h =
        Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 200, 100);
    ASSERT_EQ(GetFocus(), h);
    if (c.grey_in_menu)
      EnableMenuItem(GetSystemMenu(h, FALSE), SC_CLOSE,
                     MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
    Feed("key alt+F4\n");
    Loop();
    std::vector<std::string> want = {"WM_SYSKEYDOWN:" + S(h),
                                     "WM_SYSKEYDOWN:" + S(h)};
    if (c.sees_syscommand) want.push_back("WM_SYSCOMMAND:" + S(h));
    if (c.closes) want.push_back("WM_CLOSE:" + S(h));
    EXPECT_EQ(Log(), want);
    EXPECT_EQ(IsWindow(h) != 0, !c.closes);
    if (IsWindow(h)) DestroyWindow(h);
  }
}

std::vector<UINT> g_commands;
bool RecordCommands(HWND, UINT msg, WPARAM w, LPARAM, LRESULT* r) {
  if (msg != WM_SYSCOMMAND) return false;
  g_commands.push_back(w);
  *r = 0;
  return true;
}

TEST_F(InputTest, SwitchAndTaskListKeysBecomeSystemCommands) {
  g_override = RecordCommands;
  g_commands.clear();
  Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 200, 100);
  Feed("key alt+TAB\nkey alt+shift+tab\nkey ctrl+ESCAPE\n");
  Loop();
  EXPECT_EQ(g_commands,
            (std::vector<UINT>{SC_NEXTWINDOW, SC_PREVWINDOW, SC_TASKLIST}));
}

std::vector<std::string> g_mouse;
bool RecordMouse(HWND h, UINT msg, WPARAM w, LPARAM l, LRESULT*) {
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST)
    g_mouse.push_back(Name(msg) + ":" + S(h) + "@" +
                      std::to_string(static_cast<int16_t>(LOWORD(l))) + "," +
                      std::to_string(static_cast<int16_t>(HIWORD(l))) +
                      ((w & MK_LBUTTON) ? "+L" : "") +
                      ((w & MK_SHIFT) ? "+S" : ""));
  return false;
}

TEST_F(InputTest, CaptureTakesThePointerFromTheWindowUnderIt) {
  g_override = RecordMouse;
  HWND a = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = Make(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  g_mouse.clear();
  EXPECT_EQ(SetCapture(a), HWND());
  EXPECT_EQ(GetCapture(), a);
  Feed("move 250 50\ndown left\n");
  Loop();
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), HWND());
  Feed("move 260 40\nup left\n");
  Loop();
  EXPECT_EQ(g_mouse,
            (std::vector<std::string>{"WM_MOUSEMOVE:" + S(a) + "@250,50",
                                      "WM_LBUTTONDOWN:" + S(a) + "@250,50+L",
                                      "WM_MOUSEMOVE:" + S(b) + "@60,40+L",
                                      "WM_LBUTTONUP:" + S(b) + "@60,40"}));
}

TEST_F(InputTest, PointerIsClampedToTheScreen) {
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 320);  // it starts at the centre
  EXPECT_EQ(p.y, 240);
  SetCursorPos(700, -3);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 639);
  EXPECT_EQ(p.y, 0);
  SetCursorPos(p.x + 1, p.y + 1);  // right edge: it cannot move right
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 639);
  EXPECT_EQ(p.y, 1);
  Feed("move -50 5000\n");
  Loop();
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 479);
}

TEST_F(InputTest, ActivationAndFocusMessagesComeInThePlatformsOrder) {
  g_logged = {WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS,
              WM_KILLFOCUS};
  HWND a = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "WM_ACTIVATEAPP:" + S(a), "WM_NCACTIVATE:" + S(a),
                       "WM_ACTIVATE:" + S(a), "WM_SETFOCUS:" + S(a)}));
  Log().clear();
  HWND b = Make(WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "WM_NCACTIVATE:" + S(a), "WM_ACTIVATE:" + S(a),
                       "WM_NCACTIVATE:" + S(b), "WM_ACTIVATE:" + S(b),
                       "WM_KILLFOCUS:" + S(a), "WM_SETFOCUS:" + S(b)}));
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), b);
  HWND c = Make(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a, 0, 3);
  Log().clear();
  SetFocus(c);  // focus in another window activates it first
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), c);
  EXPECT_EQ(Log().back(), "WM_SETFOCUS:" + S(c));
}

bool g_refuse = false;
bool RefuseDeactivation(HWND, UINT msg, WPARAM w, LPARAM, LRESULT* r) {
  if (msg == WM_NCACTIVATE && !w && g_refuse) {
    *r = 0;
    return true;
  }
  return false;
}

TEST_F(InputTest, AWindowAnsweringZeroKeepsTheActivation) {
  g_override = RefuseDeactivation;
  HWND a = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  g_refuse = true;
  HWND b = Make(WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
  EXPECT_EQ(GetActiveWindow(), a);
  g_refuse = false;
  SetActiveWindow(b);
  EXPECT_EQ(GetActiveWindow(), b);
  // A window that goes away gives the activation up whatever it answers.
  g_refuse = true;
  DestroyWindow(b);
  EXPECT_EQ(GetActiveWindow(), a);
  g_refuse = false;
}

TEST_F(InputTest, ADisabledOwnerGetsNoInputAndItsPopupStaysActive) {
  g_override = RecordMouse;
  HWND owner = Make(WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
  HWND popup = Make(WS_POPUP | WS_VISIBLE, 200, 200, 100, 100, owner);
  EnableWindow(owner, FALSE);
  EXPECT_EQ(GetActiveWindow(), popup);
  g_mouse.clear();
  Feed("move 10 10\nclick left\nkey RETURN\n");
  Loop();
  EXPECT_TRUE(g_mouse.empty());
  EXPECT_EQ(GetActiveWindow(), popup);
  EXPECT_EQ(GetFocus(), popup);
  // The popup gone and the owner enabled again, the owner is active.
  EnableWindow(owner, TRUE);
  DestroyWindow(popup);
  EXPECT_EQ(GetActiveWindow(), owner);
}

// What reaches the windows of a test: mouse and key messages by window.
std::vector<std::string> g_input;
bool RecordInput(HWND h, UINT msg, WPARAM, LPARAM, LRESULT*) {
  if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
      (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || msg == WM_CANCELMODE)
    g_input.push_back(std::to_string(msg) + ":" + S(h));
  return false;
}

// Nothing inside a disabled window takes input, whether it would come by
// the pointer, the capture or the focus; a disabled child gives the point
// to its parent.
TEST_F(InputTest, NoInputReachesAWindowInsideADisabledOne) {
  g_override = RecordInput;
  HWND owner = Make(WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
  HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 10, 100, 50, owner, 0, 1);
  HWND group = Make(WS_CHILD | WS_VISIBLE, 200, 0, 200, 200, owner, 0, 2);
  HWND inner = Make(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, group, 0, 3);

  // A disabled child: its enabled window inside gives the click to the
  // nearest enabled ancestor, and takes no keys while it has the focus.
  EnableWindow(group, FALSE);
  EXPECT_EQ(WindowFromPoint(POINT{220, 20}), owner);
  SetFocus(inner);
  ASSERT_EQ(GetFocus(), inner);
  g_input.clear();
  Feed("move 220 20\nclick left\ntype x\n");
  Loop();
  for (const auto& m : g_input) EXPECT_EQ(m.find(":" + S(inner)), m.npos) << m;
  EXPECT_EQ(g_input.front(), std::to_string(WM_MOUSEMOVE) + ":" + S(owner));
  EnableWindow(group, TRUE);

  // A press held in a child ends when its top-level window is disabled:
  // the child hears WM_CANCELMODE and loses the capture.
  SetCapture(child);
  g_input.clear();
  HWND popup = Make(WS_POPUP | WS_VISIBLE, 400, 300, 100, 100, owner);
  EnableWindow(owner, FALSE);
  EXPECT_EQ(g_input, (std::vector<std::string>{std::to_string(WM_CANCELMODE) +
                                               ":" + S(child)}));
  EXPECT_EQ(GetCapture(), HWND());

  // The disabled top-level window keeps the point: clicks on its
  // children, a capture taken afterwards and keys sent to a focus inside
  // it reach nobody there, and the popup comes forward.
  EXPECT_EQ(WindowFromPoint(POINT{20, 20}), owner);
  EXPECT_EQ(WindowFromPoint(POINT{220, 20}), owner);
  SetActiveWindow(HWND());
  g_input.clear();
  Feed("move 20 20\nclick left\nmove 220 20\nclick right\n");
  Loop();
  EXPECT_TRUE(g_input.empty()) << g_input.front();
  EXPECT_EQ(GetActiveWindow(), popup);
  SetCapture(child);
  Feed("move 30 30\ndown left\nup left\n");
  Loop();
  ReleaseCapture();
  EXPECT_TRUE(g_input.empty()) << g_input.front();
  DestroyWindow(popup);

  // Disabled while it is active, with no popup to take over: it stays
  // active, and neither a focus set inside it nor the window itself takes
  // keys.
  EnableWindow(owner, TRUE);
  SetActiveWindow(owner);
  EnableWindow(owner, FALSE);
  ASSERT_EQ(GetActiveWindow(), owner);
  ASSERT_EQ(GetFocus(), HWND());
  Feed("key A\nkey alt+x\n");
  Loop();
  SetFocus(child);
  ASSERT_EQ(GetFocus(), child);
  Feed("key A\nkey alt+x\n");
  Loop();
  EXPECT_TRUE(g_input.empty()) << g_input.front();
}

// A window that appears, moves or goes beneath the still pointer: the
// window under it then hears a pointer move, where the pointer is; changes
// elsewhere on the screen send none.
TEST_F(InputTest, WindowsChangingUnderTheStillPointerHearAMove) {
  g_override = RecordMouse;
  g_mouse.clear();
  auto moves = [this] {
    Loop();
    std::vector<std::string> out = g_mouse;
    g_mouse.clear();
    return out;
  };
  // The pointer rests at the centre, 320, 240.
  HWND a = Make(WS_POPUP | WS_VISIBLE, 300, 200, 100, 100);
  EXPECT_EQ(moves(),
            (std::vector<std::string>{"WM_MOUSEMOVE:" + S(a) + "@20,40"}));
  Make(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);  // elsewhere
  EXPECT_TRUE(moves().empty());
  SetWindowPos(a, HWND(), 310, 220, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(moves(),
            (std::vector<std::string>{"WM_MOUSEMOVE:" + S(a) + "@10,20"}));
  HWND b = Make(WS_POPUP | WS_VISIBLE, 250, 150, 200, 200);
  EXPECT_EQ(moves(),
            (std::vector<std::string>{"WM_MOUSEMOVE:" + S(b) + "@70,90"}));
  DestroyWindow(b);
  EXPECT_EQ(moves(),
            (std::vector<std::string>{"WM_MOUSEMOVE:" + S(a) + "@10,20"}));
  ShowWindow(a, SW_HIDE);  // nothing is under the pointer any more
  EXPECT_TRUE(moves().empty());
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskForThem) {
  g_override = RecordMouse;
  WNDCLASS wc{};
  wc.lpfnWndProc = RecProc;
  wc.hInstance = inst_;
  wc.lpszClassName = "NoDouble";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND dbl = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND plain = CreateWindow("NoDouble", "", WS_POPUP | WS_VISIBLE, 200, 0, 100,
                            100, HWND(), HMENU(), inst_, nullptr);
  g_mouse.clear();
  Feed(
      "move 10 10\nclick left\nclick left\nmove 210 10\nclick left\n"
      "click left\n");
  Loop();
  std::vector<std::string> downs;
  for (auto& m : g_mouse)
    if (m.find("DOWN") != std::string::npos ||
        m.find("DBL") != std::string::npos)
      downs.push_back(m.substr(0, m.find('@')));
  EXPECT_EQ(downs,
            (std::vector<std::string>{
                "WM_LBUTTONDOWN:" + S(dbl), "WM_LBUTTONDBLCLK:" + S(dbl),
                "WM_LBUTTONDOWN:" + S(plain), "WM_LBUTTONDOWN:" + S(plain)}));
}

std::string g_chars;
bool g_shift_seen = false;
bool RecordChars(HWND, UINT msg, WPARAM w, LPARAM, LRESULT*) {
  if (msg == WM_CHAR) g_chars += static_cast<char>(w);
  if (msg == WM_KEYDOWN && w == 'B') g_shift_seen = GetKeyState(VK_SHIFT) < 0;
  return false;
}

TEST_F(InputTest, KeyDownsTypeCharactersThroughTranslateMessage) {
  g_override = RecordChars;
  g_chars.clear();
  Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  Feed("type aB1 ä\nkey RETURN\nkey shift+x\n");
  Loop();
  EXPECT_EQ(g_chars, "aB1 \xE4\rX");
  EXPECT_TRUE(g_shift_seen);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

// The key messages a window gets for the key Q, and its characters.
std::string g_q_keys;
bool RecordQ(HWND, UINT msg, WPARAM w, LPARAM, LRESULT*) {
  if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && w == 'Q')
    g_q_keys += msg == WM_KEYDOWN ? "key " : "syskey ";
  if (msg == WM_CHAR) g_q_keys += "char " + std::string(1, char(w)) + " ";
  if (msg == WM_SYSCHAR) g_q_keys += "syschar ";
  return false;
}

// AltGr arrives as Ctrl and Alt held together: the key under it is an
// ordinary key, and its character reaches the focus as WM_CHAR. Alt alone
// makes a system key.
TEST_F(InputTest, CtrlWithAltTypesCharactersAltAloneMakesSystemKeys) {
  struct Case {
    std::vector<uint16_t> held;
    const char* seen;
  } const cases[] = {{{VK_CONTROL, VK_MENU}, "key char @ "},
                     {{VK_MENU}, "syskey syschar "}};
  g_override = RecordQ;
  HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  SetFocus(w);
  for (const Case& c : cases) {
    g_q_keys.clear();
    auto key = [](bool down, uint16_t vk, uint8_t ch) {
      plat::InputEvent e;
      e.kind = down ? plat::InputKind::KeyDown : plat::InputKind::KeyUp;
      e.vk = vk;
      e.ch = ch;
      plat::DeliverInput(e);
    };
    for (uint16_t vk : c.held) key(true, vk, 0);
    key(true, 'Q', '@');
    key(false, 'Q', 0);
    for (auto it = c.held.rbegin(); it != c.held.rend(); ++it)
      key(false, *it, 0);
    MSG msg;
    while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    EXPECT_EQ(g_q_keys, c.seen);
  }
}

}  // namespace
}  // namespace usertest

namespace usertest {
namespace {

TEST_F(InputTest, TheClassCursorIsSetOverTheClientArea) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = inst_;
  wc.hCursor = HCURSOR(0x55);
  wc.lpszClassName = "Pointed";
  ASSERT_TRUE(RegisterClass(&wc));
  wc.hCursor = HCURSOR();
  wc.lpszClassName = "Bare";
  ASSERT_TRUE(RegisterClass(&wc));
  CreateWindow("Pointed", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, HWND(),
               HMENU(), inst_, nullptr);
  CreateWindow("Bare", "", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, HWND(),
               HMENU(), inst_, nullptr);
  Feed("move 10 10\n");
  Loop();
  EXPECT_EQ(SetCursor(HCURSOR(0x66)), HCURSOR(0x55));
  Feed("move 210 10\n");
  Loop();
  EXPECT_EQ(SetCursor(HCURSOR()), HCURSOR());  // a class without a cursor
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
}

}  // namespace
}  // namespace usertest
