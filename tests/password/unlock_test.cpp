// The unlock gate: when it asks, what the prompt and the notice look like,
// which entries open it, and what the two dialog procedures answer.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "core/runtime.h"
#include "frame/frame.h"
#include "password/module_fixture.h"
#include "password/password.h"

namespace {

namespace pd = quibtest;

class Unlock : public quibtest::SaverWindowTest {
 protected:
  Unlock() : SaverWindowTest("UnlockTestSaver", DefWindowProc, 0) {}
  void SetUp() override {
    SaverWindowTest::SetUp();
    fNoticeOpen = FALSE;
    fNoticeEnding = FALSE;
  }
  void TearDown() override {
    driver_.reset();
    SaverWindowTest::TearDown();
  }

  void StorePassword(const char* plain) {
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver", "Password",
                                          quibtest::Scrambled(plain).c_str(),
                                          "control.ini"));
  }
  int Ask(std::vector<pd::DialogDriver::DialogStep> steps) {
    driver_.emplace(saver_, std::move(steps));
    int r = AskUnlockPassword(saver_);
    return r;
  }
  size_t Dialogs() { return driver_->DialogsSeen().size(); }

  std::optional<pd::DialogDriver> driver_;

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
  EXPECT_EQ(Ask({pd::TypeEntry("gEHEIM")}), 1);
  EXPECT_EQ(Dialogs(), 1u);
  EXPECT_EQ(Ask({pd::TypeEntry("GEHEIM")}), 1);
  // The trace never shows the entry nor the stored form.
  char stored[MAX_PASSWORD + 1] = "GEHEIM";
  ScramblePassword(stored);
  EXPECT_EQ(Trace().find("EHEIM"), std::string::npos);
  EXPECT_EQ(Trace().find("eheim"), std::string::npos);
  EXPECT_EQ(Trace().find(stored), std::string::npos);
}

// Each stored password opens with itself in any letter case, and with no
// other entry, also not one whose stored form differs only in case.
TEST_F(Unlock, APasswordOpensWithItselfInAnyCaseAndWithNoOther) {
  auto twins = quibtest::CaseTwins();
  ASSERT_FALSE(twins.empty());
  struct Case {
    std::string stored, entry;
    int opens;
  };
  std::vector<Case> cases = {
      {"Geheim", "gEHEIM", 1},
      {"Geheim", "GEHEIM", 1},
      {"a", "A", 1},
      {"x7y", "X7Y", 1},
      {"\xE4\xF6\xFC\xDF", "\xC4\xD6\xDC\xDF", 1},  // äöüß, ÄÖÜß
      {"abcdefghijklmnopqrst", "ABCDEFGHIJKLMNOPQRST", 1},
      {"Geheim", "Geheimx", 0},
      {"Geheim", "", 0},
  };
  for (size_t i = 0; i < twins.size() && i < 4; ++i) {
    auto [one, other] = twins[i];
    std::string lower = one;
    AnsiLower(lower.data());
    cases.push_back({one, lower, 1});
    cases.push_back({one, other, 0});
    cases.push_back({other, one, 0});
  }
  Protect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " / " + c.entry);
    StorePassword(c.stored.c_str());
    std::vector<pd::DialogDriver::DialogStep> steps = {pd::TypeEntry(c.entry)};
    if (!c.opens) steps.push_back(pd::Press(IDOK));  // the notice
    EXPECT_EQ(Ask(steps), c.opens);
    EXPECT_EQ(Dialogs(), c.opens ? 1u : 2u);
  }
}

TEST_F(Unlock, NoPasswordStoredTakesOnlyTheEmptyEntry) {
  Protect();
  EXPECT_EQ(Ask({pd::TypeEntry("")}), 1);
  EXPECT_EQ(Ask({pd::TypeEntry("x"), pd::Press(IDOK)}), 0);
  EXPECT_EQ(Dialogs(), 2u);  // prompt, then notice
}

// With the notice moved off the prompt, clicks on every control of the
// prompt, and keys, reach none of them: the prompt is disabled under it.
TEST_F(Unlock, NothingOfThePromptTakesInputWhileTheNoticeIsUp) {
  Protect();
  StorePassword("geheim");
  static HWND prompt;
  prompt = NULL;
  auto click_all = [](HWND notice) {
    ASSERT_NE(notice, prompt);
    RECT rc;
    GetWindowRect(notice, &rc);
    MoveWindow(notice, 0, 0, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    // Straight into the queue: the driver's script is waiting meanwhile.
    auto deliver = [](plat::InputKind kind, int x, int y, uint16_t vk = 0,
                      uint8_t ch = 0) {
      plat::InputEvent e;
      e.kind = kind;
      e.x = x;
      e.y = y;
      e.vk = vk;
      e.ch = ch;
      plat::DeliverInput(e);
    };
    for (int id : {IDOK, IDCANCEL, IDC_UNLOCK_PASSWORD}) {
      GetWindowRect(GetDlgItem(prompt, id), &rc);
      int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
      EXPECT_EQ(WindowFromPoint(POINT{int16_t(x), int16_t(y)}), prompt);
      for (int i = 0; i < 50; ++i) {
        deliver(plat::InputKind::ButtonDown, x, y);
        deliver(plat::InputKind::ButtonUp, x, y);
      }
    }
    for (char c : std::string("GEHEIM")) {
      deliver(plat::InputKind::KeyDown, 0, 0, uint16_t(c), uint8_t(c));
      deliver(plat::InputKind::KeyUp, 0, 0, uint16_t(c));
    }
  };
  EXPECT_EQ(
      Ask({pd::Look([](HWND dlg) { prompt = dlg; }), pd::TypeEntry("falsch"),
           pd::Look(click_all), pd::Look([](HWND notice) {
             EXPECT_NE(notice, prompt);
             EXPECT_TRUE(IsWindow(prompt));
             EXPECT_TRUE(fNoticeOpen);
             EXPECT_EQ(Field(prompt), "falsch");
             EXPECT_FALSE(IsWindowEnabled(prompt));
           }),
           pd::Press(IDOK)}),
      0);
  EXPECT_EQ(Dialogs(), 2u);  // the prompt and one notice
}

TEST_F(Unlock, WrongPasswordShowsTheNoticeThenAFreshPrompt) {
  Protect();
  StorePassword("geheim");
  HWND prompt = NULL, notice = NULL;
  EXPECT_EQ(Ask({pd::Look([&](HWND dlg) { prompt = dlg; }),
                 pd::TypeEntry("falsch"), pd::Look([&](HWND dlg) {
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
                 pd::TypeEntry("GeHeIm")}),
            1);
}

TEST_F(Unlock, TheNoticeEndsWhicheverWayItIsDismissed) {
  Protect();
  StorePassword("geheim");
  for (int id : {IDOK, IDCANCEL}) {
    EXPECT_EQ(Ask({pd::TypeEntry("nein"), pd::Press(id)}), 0) << id;
    EXPECT_EQ(Dialogs(), 2u);
  }
  // Close from the notice's system menu arrives as Cancel.
  EXPECT_EQ(Ask({pd::TypeEntry("nein"), pd::Look([](HWND dlg) {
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

// What the two procedures answer, message by message, without dialogs:
// each with its flag (prompt: notice open; notice: notice ending) clear and
// set. -1: not asked (the notice ends at any command).
TEST(UnlockProcedures, Answers) {
  struct Row {
    UINT msg;
    WPARAM wParam;
    int prompt[2];
    int notice[2];
  } rows[] = {
      {WM_SYSCOMMAND, SC_NEXTWINDOW, {1, 0}, {1, 1}},
      {WM_SYSCOMMAND, SC_PREVWINDOW, {1, 0}, {1, 1}},
      {WM_SYSCOMMAND, SC_CLOSE, {1, 1}, {0, 0}},
      {WM_SYSCOMMAND, SC_TASKLIST, {1, 1}, {1, 1}},
      {WM_SYSCOMMAND, SC_HOTKEY, {1, 1}, {1, 1}},
      {WM_SYSCOMMAND, SC_CLOSE + 1, {0, 0}, {0, 0}},
      {WM_SYSCOMMAND, SC_MOVE, {0, 0}, {0, 0}},
      {WM_SYSCOMMAND, SC_SCREENSAVE, {0, 0}, {0, 0}},
      {WM_ACTIVATE, 0, {1, 0}, {0, 0}},
      {WM_ACTIVATE, 1, {0, 0}, {0, 0}},
      {WM_ACTIVATEAPP, 0, {1, 0}, {0, 0}},
      {WM_ACTIVATEAPP, 1, {0, 0}, {0, 0}},
      {WM_NCACTIVATE, 0, {1, 0}, {1, 0}},
      {WM_NCACTIVATE, 1, {0, 0}, {0, 0}},
      {WM_COMMAND, 107, {0, 0}, {-1, -1}},
      {WM_PAINT, 0, {0, 0}, {0, 0}},
  };
  for (const Row& r : rows) {
    for (int set = 0; set < 2; ++set) {
      SCOPED_TRACE(::testing::Message()
                   << std::hex << r.msg << " " << r.wParam << " flag " << set);
      fNoticeOpen = BOOL(set);
      EXPECT_EQ(DLGGETPASSWORD(HWND(), r.msg, r.wParam, 0) != 0,
                r.prompt[set] != 0);
      fNoticeEnding = BOOL(set);
      if (r.notice[set] >= 0) {
        EXPECT_EQ(DLGINVALIDPASSWORD(HWND(), r.msg, r.wParam, 0) != 0,
                  r.notice[set] != 0);
      }
    }
  }
  fNoticeOpen = FALSE;
  fNoticeEnding = FALSE;
}

}  // namespace
