// The unlock gate: when it asks, what the prompt and the notice look like,
// which entries open it, and what the two dialog procedures answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/runtime.h"
#include "frame/frame.h"
#include "password/password.h"
#include "prompt_driver.h"
#include "support/platform_test.h"

namespace {

namespace pd = prompt_driver;

class Unlock : public quibtest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    hMainInstance = HINSTANCE(1);
    LoadString(hMainInstance, 1007, szSaverSection, sizeof(szSaverSection));
    LoadSaverStrings();
    fNoticeOpen = FALSE;
    fNoticeEnding = FALSE;
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = hMainInstance;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = "UnlockTestSaver";
    ASSERT_TRUE(RegisterClass(&wc));
    saver_ = CreateWindowEx(
        WS_EX_TOPMOST, "UnlockTestSaver", "", WS_POPUP | WS_VISIBLE, 0, 0,
        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), NULL,
        NULL, hMainInstance, NULL);
    ASSERT_TRUE(saver_);
    hMainWindow = saver_;
  }
  void TearDown() override {
    pd::Stop();
    DestroyWindow(saver_);
    UnregisterClass("UnlockTestSaver", hMainInstance);
    hMainWindow = NULL;
    EXPECT_EQ(plat::CountLive().Total(), 0);
    PlatformTest::TearDown();
  }

  void Protect(const char* value = "1") {
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.Quib", "PWProtected",
                                          value, "control.ini"));
  }
  void StorePassword(const char* plain) {
    char buf[MAX_PASSWORD + 1] = {};
    std::strncpy(buf, plain, MAX_PASSWORD);
    ScramblePassword(buf);
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver", "Password", buf,
                                          "control.ini"));
  }
  int Ask(std::deque<pd::Step> steps) {
    pd::Start(saver_, std::move(steps));
    int r = AskUnlockPassword(saver_);
    return r;
  }
  size_t Dialogs() { return pd::S().dialogs_seen.size(); }

  static std::string Caption(HWND h) {
    char buf[64] = {};
    GetWindowText(h, buf, sizeof(buf));
    return buf;
  }
  static std::string Field(HWND dlg) {
    char buf[64] = {};
    GetDlgItemText(dlg, IDC_UNLOCK_PASSWORD, buf, sizeof(buf));
    return buf;
  }

  HWND saver_;
};

TEST_F(Unlock, ProtectionOffSaysYesWithoutAWindow) {
  long windows = plat::CountLive().windows;
  EXPECT_EQ(AskUnlockPassword(saver_), 1);  // no settings file at all
  Protect("0");
  StorePassword("geheim");
  EXPECT_EQ(AskUnlockPassword(saver_), 1);
  Protect("x1");  // no leading digits: the default, off
  EXPECT_EQ(AskUnlockPassword(saver_), 1);
  EXPECT_EQ(plat::CountLive().windows, windows);
  EXPECT_EQ(Trace().find("dialog-shown"), std::string::npos);
}

TEST_F(Unlock, AnyNonzeroValueProtects) {
  Protect("7");
  EXPECT_EQ(Ask({pd::Press(IDCANCEL)}), 0);
  EXPECT_EQ(Dialogs(), 1u) << Trace();
}

TEST_F(Unlock, ThePromptAsItOpens) {
  Protect();
  HWND prompt = NULL;
  EXPECT_EQ(Ask({pd::Look([&](HWND dlg) {
                   prompt = dlg;
                   EXPECT_EQ(Caption(dlg), "Quib");
                   EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_UNLOCK_PASSWORD));
                   EXPECT_EQ(Field(dlg), "");
                   EXPECT_EQ(HICON(WORD(SendDlgItemMessage(dlg, IDC_UNLOCK_ICON,
                                                           STM_GETICON, 0, 0))),
                             LoadIcon(NULL, IDI_EXCLAMATION));
                   UINT state = GetMenuState(GetSystemMenu(dlg, FALSE),
                                             SC_CLOSE, MF_BYCOMMAND);
                   EXPECT_TRUE(state & MF_GRAYED);
                   EXPECT_TRUE(state & MF_DISABLED);
                   EXPECT_FALSE(IsWindowEnabled(saver_));
                   EXPECT_EQ(HWND(GetWindowWord(dlg, GWW_HWNDPARENT)),
                             saver_);  // owned by the saver
                 }),
                 pd::Press(IDCANCEL)}),
            0);
  EXPECT_TRUE(prompt);
  EXPECT_FALSE(IsWindow(prompt));
  EXPECT_TRUE(IsWindowEnabled(saver_));
}

TEST_F(Unlock, RightPasswordInAnotherCaseOpens) {
  Protect();
  StorePassword("Geheim");
  EXPECT_EQ(Ask({pd::Type("gEHEIM")}), 1);
  EXPECT_EQ(Dialogs(), 1u);
  EXPECT_EQ(Ask({pd::Type("GEHEIM")}), 1);
  // The trace never shows the entry nor the stored form.
  char stored[MAX_PASSWORD + 1] = "GEHEIM";
  ScramblePassword(stored);
  EXPECT_EQ(Trace().find("EHEIM"), std::string::npos);
  EXPECT_EQ(Trace().find("eheim"), std::string::npos);
  EXPECT_EQ(Trace().find(stored), std::string::npos);
}

TEST_F(Unlock, NoPasswordStoredTakesOnlyTheEmptyEntry) {
  Protect();
  EXPECT_EQ(Ask({pd::Type("")}), 1);
  EXPECT_EQ(Ask({pd::Type("x"), pd::Press(IDOK)}), 0);
  EXPECT_EQ(Dialogs(), 2u);  // prompt, then notice
}

TEST_F(Unlock, WrongPasswordShowsTheNoticeThenAFreshPrompt) {
  Protect();
  StorePassword("geheim");
  HWND prompt = NULL, notice = NULL;
  EXPECT_EQ(Ask({pd::Look([&](HWND dlg) { prompt = dlg; }), pd::Type("falsch"),
                 pd::Look([&](HWND dlg) {
                   notice = dlg;
                   EXPECT_TRUE(fNoticeOpen);
                   EXPECT_EQ(Caption(dlg), "Quib");
                   EXPECT_EQ(HICON(WORD(SendDlgItemMessage(dlg, IDC_UNLOCK_ICON,
                                                           STM_GETICON, 0, 0))),
                             LoadIcon(NULL, IDI_HAND));
                   EXPECT_EQ(HWND(GetWindowWord(dlg, GWW_HWNDPARENT)),
                             prompt);  // owned by the prompt
                   EXPECT_TRUE(IsWindow(prompt));
                 }),
                 pd::Press(IDOK)}),
            0);
  EXPECT_TRUE(notice);
  EXPECT_NE(notice, prompt);
  EXPECT_FALSE(IsWindow(prompt));
  EXPECT_FALSE(fNoticeOpen);

  EXPECT_EQ(Ask({pd::Look([&](HWND dlg) { EXPECT_EQ(Field(dlg), ""); }),
                 pd::Type("GeHeIm")}),
            1);
}

TEST_F(Unlock, TheNoticeEndsWhicheverWayItIsDismissed) {
  Protect();
  StorePassword("geheim");
  for (int id : {IDOK, IDCANCEL}) {
    EXPECT_EQ(Ask({pd::Type("nein"), pd::Press(id)}), 0) << id;
    EXPECT_EQ(Dialogs(), 2u);
  }
  // Close from the notice's system menu arrives as Cancel.
  EXPECT_EQ(Ask({pd::Type("nein"), pd::Look([](HWND dlg) {
                   PostMessage(dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
                 })}),
            0);
  EXPECT_EQ(Dialogs(), 2u);
}

TEST_F(Unlock, TheFieldTakesTwentyCharacters) {
  Protect();
  StorePassword("abcdefghijklmnopqrst");
  EXPECT_EQ(Ask({pd::Look([](HWND dlg) {
              HWND edit = GetDlgItem(dlg, IDC_UNLOCK_PASSWORD);
              for (char c : std::string("abcdefghijklmnopqrstuvwxy"))
                SendMessage(edit, WM_CHAR, WPARAM(BYTE(c)), 1);
              EXPECT_EQ(GetWindowTextLength(edit), 20);
              PostMessage(dlg, WM_COMMAND, IDOK, 0);
            })}),
            1);
}

TEST_F(Unlock, CloseTaskListAndWindowSwitchDoNothing) {
  Protect();
  HWND prompt = NULL;
  EXPECT_EQ(Ask({pd::Look([&](HWND dlg) {
                   prompt = dlg;
                   for (WPARAM sc : {SC_CLOSE, SC_TASKLIST, SC_HOTKEY,
                                     SC_NEXTWINDOW, SC_PREVWINDOW})
                     SendMessage(dlg, WM_SYSCOMMAND, sc, 0);
                 }),
                 pd::Look([&](HWND dlg) {
                   EXPECT_EQ(dlg, prompt);
                   EXPECT_TRUE(IsWindow(prompt));
                 }),
                 pd::Press(IDCANCEL)}),
            0);
}

class UnlockOddScreen : public Unlock {
  void Configure(plat::RuntimeOptions& o) override {
    o.screen_width = 641;
    o.screen_height = 481;
  }
};

TEST_F(UnlockOddScreen, ThePromptIsCentredWithTruncatedHalves) {
  Protect();
  EXPECT_EQ(Ask({pd::Look([](HWND dlg) {
                   RECT r;
                   GetWindowRect(dlg, &r);
                   int w = r.right - r.left, h = r.bottom - r.top;
                   EXPECT_EQ(r.left, 641 / 2 + (-w) / 2) << w;
                   EXPECT_EQ(r.top, 481 / 2 + (-h) / 2) << h;
                 }),
                 pd::Press(IDCANCEL)}),
            0);
}

// What the two procedures answer, message by message, without dialogs.
TEST(UnlockProcedures, Answers) {
  HWND none;
  struct Case {
    UINT msg;
    WPARAM wParam;
    BOOL notice_open;
    BOOL prompt_answer;
  } prompt_cases[] = {
      {WM_SYSCOMMAND, SC_NEXTWINDOW, 0, 1},
      {WM_SYSCOMMAND, SC_NEXTWINDOW, 1, 0},
      {WM_SYSCOMMAND, SC_PREVWINDOW, 0, 1},
      {WM_SYSCOMMAND, SC_PREVWINDOW, 1, 0},
      {WM_SYSCOMMAND, SC_CLOSE, 0, 1},
      {WM_SYSCOMMAND, SC_CLOSE, 1, 1},
      {WM_SYSCOMMAND, SC_TASKLIST, 1, 1},
      {WM_SYSCOMMAND, SC_HOTKEY, 0, 1},
      {WM_SYSCOMMAND, SC_CLOSE + 1, 0, 0},
      {WM_SYSCOMMAND, SC_MOVE, 0, 0},
      {WM_SYSCOMMAND, SC_SCREENSAVE, 0, 0},
      {WM_ACTIVATE, 0, 0, 1},
      {WM_ACTIVATE, 0, 1, 0},
      {WM_ACTIVATE, 1, 0, 0},
      {WM_ACTIVATEAPP, 0, 0, 1},
      {WM_ACTIVATEAPP, 0, 1, 0},
      {WM_NCACTIVATE, 0, 0, 1},
      {WM_NCACTIVATE, 0, 1, 0},
      {WM_NCACTIVATE, 1, 0, 0},
      {WM_COMMAND, 107, 0, 0},
      {WM_PAINT, 0, 0, 0},
  };
  for (const auto& c : prompt_cases) {
    fNoticeOpen = c.notice_open;
    EXPECT_EQ(DLGGETPASSWORD(none, c.msg, c.wParam, 0) != 0,
              c.prompt_answer != 0)
        << std::hex << c.msg << " " << c.wParam << " " << c.notice_open;
  }
  fNoticeOpen = FALSE;

  struct NoticeCase {
    UINT msg;
    WPARAM wParam;
    BOOL ending;
    BOOL answer;
  } notice_cases[] = {
      {WM_SYSCOMMAND, SC_NEXTWINDOW, 0, 1},
      {WM_SYSCOMMAND, SC_PREVWINDOW, 1, 1},
      {WM_SYSCOMMAND, SC_TASKLIST, 0, 1},
      {WM_SYSCOMMAND, SC_HOTKEY, 0, 1},
      {WM_SYSCOMMAND, SC_CLOSE, 0, 0},
      {WM_SYSCOMMAND, SC_MOVE, 0, 0},
      {WM_NCACTIVATE, 0, 0, 1},
      {WM_NCACTIVATE, 0, 1, 0},
      {WM_NCACTIVATE, 1, 0, 0},
      {WM_ACTIVATE, 0, 0, 0},
      {WM_ACTIVATEAPP, 0, 0, 0},
      {WM_PAINT, 0, 0, 0},
  };
  for (const auto& c : notice_cases) {
    fNoticeEnding = c.ending;
    EXPECT_EQ(DLGINVALIDPASSWORD(none, c.msg, c.wParam, 0) != 0, c.answer != 0)
        << std::hex << c.msg << " " << c.wParam << " " << c.ending;
  }
  fNoticeEnding = FALSE;
}

}  // namespace
