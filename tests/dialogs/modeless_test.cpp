// Modeless dialogs (CreateDialog): made and shown without a loop of their
// own, their owner left enabled, their static lines repainted at every
// change of text while no message is taken, ended by DestroyWindow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/headless.h"
#include "dialog_support.h"

namespace {

using dlgtest::DialogTest;
using dlgtest::Grab;
using dlgtest::Picture;

struct Seen {
  int inits = 0;
  LPARAM init = 0;
  std::vector<WORD> commands;
};
Seen g_seen;

BOOL ModelessProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      ++g_seen.inits;
      g_seen.init = lParam;
      return TRUE;
    case WM_COMMAND:
      g_seen.commands.push_back(wParam);
      if (wParam == IDCANCEL) DestroyWindow(dlg);
      return TRUE;
    default:
      return FALSE;
  }
}

class ModelessTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    g_seen = Seen();
  }

  HWND MakeOwner() {
    HWND owner = CreateWindow("STATIC", "Besitzer", WS_POPUP | WS_VISIBLE, 300,
                              200, 200, 100, HWND(), HMENU(), Inst(), nullptr);
    EXPECT_TRUE(owner);
    return owner;
  }

  static RECT ScreenRect(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return r;
  }
};

TEST_F(ModelessTest, ShownAtOnceBesideAnEnabledOwner) {
  HWND owner = MakeOwner();
  HWND dlg = CreateDialogParam(Inst(), MAKEINTRESOURCE(600), owner,
                               ModelessProc, 1234);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(g_seen.inits, 1);
  EXPECT_EQ(g_seen.init, 1234);
  EXPECT_TRUE(IsWindowVisible(dlg));
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetWindow(dlg, GW_OWNER), owner);
  EXPECT_EQ(GetActiveWindow(), dlg);
  // Painted already: nothing waits for a WM_PAINT.
  EXPECT_FALSE(GetUpdateRect(dlg, nullptr, FALSE));
  EXPECT_FALSE(GetUpdateRect(GetDlgItem(dlg, 102), nullptr, FALSE));

  DestroyWindow(dlg);
  EXPECT_FALSE(IsWindow(dlg));
  DestroyWindow(owner);
  EXPECT_EQ(plat::CountLive().Total(), 0) << "the dialog's font is freed";
}

// A long computation sets the line between its steps and takes no message:
// every value reaches the screen when it is set.
TEST_F(ModelessTest, StaticLineRepaintsAtEveryChange) {
  HWND dlg = CreateDialog(Inst(), MAKEINTRESOURCE(600), HWND(), ModelessProc);
  ASSERT_TRUE(dlg);
  HWND line = GetDlgItem(dlg, 102);
  ASSERT_TRUE(line);
  RECT r = ScreenRect(line);

  std::vector<Picture> shown;
  for (UINT value : {1u, 50u, 100u, 65000u}) {
    SetDlgItemInt(dlg, 102, value, FALSE);
    EXPECT_FALSE(GetUpdateRect(line, nullptr, FALSE)) << value;
    shown.push_back(Grab(r));
  }
  SetDlgItemInt(dlg, 102, UINT(-12 & 0xFFFF), TRUE);
  shown.push_back(Grab(r));
  char text[16] = "";
  GetDlgItemText(dlg, 102, text, sizeof text);
  EXPECT_STREQ(text, "-12");
  for (size_t i = 1; i < shown.size(); i++)
    EXPECT_GT(dlgtest::Difference(shown[i - 1], shown[i], 0), 0.0) << i;

  // What was shown is what a full repaint shows.
  SetDlgItemInt(dlg, 102, 50, FALSE);
  Picture at_once = Grab(r);
  InvalidateRect(dlg, nullptr, TRUE);
  InvalidateRect(line, nullptr, TRUE);
  UpdateWindow(dlg);
  UpdateWindow(line);
  EXPECT_EQ(dlgtest::Difference(at_once, Grab(r), 0), 0.0);
  EXPECT_EQ(dlgtest::Difference(at_once, shown[1], 0), 0.0);
  DestroyWindow(dlg);
}

TEST_F(ModelessTest, HiddenTemplateStaysHiddenAndPaintsNothing) {
  HWND dlg = CreateDialog(Inst(), MAKEINTRESOURCE(601), HWND(), ModelessProc);
  ASSERT_TRUE(dlg);
  EXPECT_FALSE(IsWindowVisible(dlg));
  RECT r = ScreenRect(GetDlgItem(dlg, 102));
  Picture before = Grab(r);
  SetDlgItemInt(dlg, 102, 77, FALSE);
  EXPECT_EQ(dlgtest::Difference(before, Grab(r), 0), 0.0);
  DestroyWindow(dlg);
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

// The caller's own loop hands the messages to IsDialogMessage: Escape
// becomes IDCANCEL, and the procedure ends the dialog with DestroyWindow.
TEST_F(ModelessTest, CallersLoopDrivesItThroughIsDialogMessage) {
  HWND owner = MakeOwner();
  HWND dlg = CreateDialog(Inst(), MAKEINTRESOURCE(601), owner, ModelessProc);
  ASSERT_TRUE(dlg);
  ShowWindow(dlg, SW_SHOWNORMAL);
  std::string error;
  ASSERT_TRUE(plat::headless::Feed("key ESCAPE\n", &error)) << error;
  MSG msg;
  while (IsWindow(dlg) && GetMessage(&msg, HWND(), 0, 0)) {
    if (!IsDialogMessage(dlg, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  EXPECT_FALSE(IsWindow(dlg));
  EXPECT_EQ(g_seen.commands, std::vector<WORD>{IDCANCEL});
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
  EXPECT_FALSE(plat::headless::LimitReached());
}

TEST_F(ModelessTest, MissingTemplateOrFailedInitGivesNoWindow) {
  EXPECT_FALSE(
      CreateDialog(Inst(), MAKEINTRESOURCE(9999), HWND(), ModelessProc));
  EXPECT_FALSE(CreateDialog(Inst(), MAKEINTRESOURCE(300), HWND(), ModelessProc))
      << "a control of an unknown class";
  EXPECT_EQ(g_seen.inits, 0);
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

}  // namespace
