// Message boxes: owned by a dialog or task-modal without an owner, their
// buttons and keys, and the trace; nested modal loops that keep another
// window's timer ticking; the F1 message-filter hook inside a dialog.
#include <gtest/gtest.h>

#include "core/cp1252.h"
#include "dialog_support.h"
#include "user/testing.h"

namespace {

using dlgtest::DialogTest;

// Makes a visible top-level window with no owner. Every call registers the class again and ignores
// the result, since the name only has to exist by the time CreateWindow runs.
HWND MakeWindow(HINSTANCE inst, int x) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = inst;
  wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "MsgBoxTestWindow";
  RegisterClass(&wc);
  return CreateWindow("MsgBoxTestWindow", "Fenster",
                      WS_POPUP | WS_CAPTION | WS_VISIBLE, x, 10, 200, 100,
                      HWND(), HMENU(), inst, nullptr);
}

// The trace is searched as UTF-8, so an expected text with an umlaut must be converted from the
// ANSI bytes that MessageBox was given.
std::string Utf8(const char* ansi) { return plat::cp1252::ToUtf8(ansi); }

// A modal window over `owner` ended with OK: it is gone, and the owner is
// enabled and active again.
void ExpectEndedWithOk(int result, HWND gone, HWND owner) {
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(IsWindow(gone));
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(DialogTest, MessageBoxOwnedByADialog) {
  // -5 is no button's id, so a MessageBox call that never returned cannot pass for an answer.
  int result = -5;
  HWND box;
  // Each step pairs input with a check to run after it. The first step blocks inside MessageBox,
  // so the second runs from the box's own modal loop, and `result` is set only once RETURN has
  // closed the box.
  int r = Run(
      100,
      {{"",
        [&] {
          result = MessageBox(record_.dlg, "Falsches Kennwort.",
                              "Kennwortänderung", MB_OK | MB_ICONHAND);
        }},
       {"",
        [&] {
          box = GetActiveWindow();
          EXPECT_NE(box, record_.dlg);
          EXPECT_FALSE(IsWindowEnabled(record_.dlg));
          // For a window that is not a child, this word holds the owner.
          EXPECT_EQ(HWND(GetWindowWord(box, GWW_HWNDPARENT)), record_.dlg);
          char label[32] = "";
          GetDlgItemText(box, IDOK, label, sizeof label);
          EXPECT_STREQ(label, "OK");
          // Centred on the screen.
          RECT rc;
          GetWindowRect(box, &rc);
          int sw = GetSystemMetrics(SM_CXSCREEN);
          int sh = GetSystemMetrics(SM_CYSCREEN);
          // Equal margins on both sides mean centred. An odd remainder cannot be halved, hence the
          // tolerance: on a 640 wide screen a box of 201 has 219 on the left and 220 on the right.
          EXPECT_NEAR(rc.left, sw - rc.right, 1);
          EXPECT_NEAR(rc.top, sh - rc.bottom, 1);
        }},
       {"key RETURN\n", [&] { ExpectEndedWithOk(result, box, record_.dlg); }},
       {"key ESCAPE\n", nullptr}});
  // RETURN ended only the box; the ESCAPE after it reached the dialog, which is enabled again by
  // then.
  EXPECT_EQ(r, IDCANCEL);
  std::string owner = std::to_string(record_.dlg.value);
  // type is the flag word as passed: MB_OK (0) | MB_ICONHAND (0x10).
  EXPECT_NE(Trace().find("messagebox owner=" + owner + " caption=\"" +
                         Utf8("Kennwortänderung") +
                         "\" text=\"Falsches Kennwort.\" type=0x0010\n"),
            std::string::npos)
      << Trace();
  EXPECT_NE(Trace().find("messagebox-end result=1\n"), std::string::npos);
}

TEST_F(DialogTest, TaskModalBoxWithoutOwnerDisablesEveryWindowOfTheTask) {
  HWND a = MakeWindow(Inst(), 10), b = MakeWindow(Inst(), 300);
  ASSERT_TRUE(a && b);
  int result = -5;
  // Here the last argument makes the blocking call, and the steps run while its box is open.
  Drive({{"",
          [&] {
            EXPECT_FALSE(IsWindowEnabled(a));
            EXPECT_FALSE(IsWindowEnabled(b));
            HWND box = GetActiveWindow();
            EXPECT_NE(box, a);
            // Task-modal does not make one of the disabled windows the owner; the box has none.
            EXPECT_EQ(HWND(GetWindowWord(box, GWW_HWNDPARENT)), HWND());
          }},
         {"key RETURN\n", nullptr}},
        [&] {
          result = MessageBox(HWND(), "DDBtoDIB: Keine DDB vorhanden!",
                              "Warnung", MB_TASKMODAL | MB_ICONWARNING);
        });
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(IsWindowEnabled(a));
  EXPECT_TRUE(IsWindowEnabled(b));
  // 0x2030 is MB_TASKMODAL (0x2000) | MB_ICONWARNING (0x30).
  EXPECT_NE(Trace().find("messagebox owner=0 caption=\"Warnung\" "
                         "text=\"DDBtoDIB: Keine DDB vorhanden!\" "
                         "type=0x2030\n"),
            std::string::npos)
      << Trace();
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(DialogTest, MessageBoxButtonsAndKeys) {
  struct Case {
    UINT type;
    // ESCAPE answers only where the box has a Cancel button, or OK alone. Yes/No and
    // Abort/Retry/Ignore ignore it, so their rows go on with more keys: for MB_YESNO, TAB moves
    // from Ja to Nein and RETURN then gives IDNO.
    const char* keys;
    int result;
    // Only the buttons worth checking; an empty list checks no label.
    std::vector<std::pair<int, const char*>> labels;
  } cases[] = {
      {MB_OK, "key ESCAPE\n", IDOK, {{IDOK, "OK"}}},
      {MB_OKCANCEL, "key ESCAPE\n", IDCANCEL, {{IDCANCEL, "Abbrechen"}}},
      {MB_OKCANCEL | MB_DEFBUTTON2, "key RETURN\n", IDCANCEL, {}},
      {MB_YESNO,
       "key ESCAPE\nkey TAB\nkey RETURN\n",
       IDNO,
       {{IDYES, "Ja"}, {IDNO, "Nein"}}},
      {MB_YESNOCANCEL | MB_ICONQUESTION, "key ESCAPE\n", IDCANCEL, {}},
      {MB_RETRYCANCEL, "key RETURN\n", IDRETRY, {{IDRETRY, "Wiederholen"}}},
      {MB_ABORTRETRYIGNORE,
       "key ESCAPE\nkey RETURN\n",
       IDABORT,
       {{IDABORT, "Abbrechen"}, {IDIGNORE, "Ignorieren"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    int result = -5;
    Drive({{"",
            [&] {
              HWND box = GetActiveWindow();
              for (auto [id, label] : c.labels) {
                char buf[32] = "";
                GetDlgItemText(box, id, buf, sizeof buf);
                EXPECT_STREQ(buf, label);
              }
            }},
           {c.keys, nullptr}},
          [&] { result = MessageBox(HWND(), "Text", "Titel", c.type); });
    EXPECT_EQ(result, c.result);
  }
}

TEST_F(DialogTest, MessageBoxIcons) {
  struct {
    UINT type;
    // Null means that the box must show no icon at all.
    LPCSTR icon;
  } cases[] = {
      {MB_ICONHAND, IDI_HAND},           {MB_ICONEXCLAMATION, IDI_EXCLAMATION},
      {MB_ICONWARNING, IDI_EXCLAMATION}, {MB_ICONASTERISK, IDI_ASTERISK},
      {MB_ICONQUESTION, IDI_QUESTION},   {MB_OK, nullptr}};
  for (auto c : cases) {
    SCOPED_TRACE(c.type);
    HICON want = c.icon ? LoadIcon(HINSTANCE(), c.icon) : HICON();
    HICON shown;
    Drive({{"",
            [&] {
              HWND box = GetActiveWindow();
              // The icon's static control has the id -1; a box without an icon has no such
              // control, and `shown` then stays a null handle.
              HWND ic = GetDlgItem(box, -1);
              shown = ic ? HICON(WORD(SendMessage(ic, STM_GETICON, 0, 0)))
                         : HICON();
            }},
           {"key RETURN\n", nullptr}},
          [&] { MessageBox(HWND(), "Text", "Titel", c.type); });
    EXPECT_EQ(shown, want);
  }
}

TEST_F(DialogTest, LongTextWrapsInsideTheScreen) {
  std::string text;
  // 300 characters with spaces, so the text can break between words.
  for (int i = 0; i < 60; ++i) text += "Wort ";
  Drive({{"",
          [&] {
            RECT rc;
            GetWindowRect(GetActiveWindow(), &rc);
            EXPECT_GE(rc.left, 0);
            EXPECT_LE(rc.right, GetSystemMetrics(SM_CXSCREEN));
            EXPECT_GT(rc.bottom - rc.top, 80);  // several lines
          }},
         {"key RETURN\n", nullptr}},
        [&] { MessageBox(HWND(), text.c_str(), nullptr, MB_OK); });
  // A null caption is replaced by the default title "Fehler".
  EXPECT_NE(Trace().find("caption=\"Fehler\""), std::string::npos);
  // Far more text than the screen holds, in one word: the box still fits.
  std::string huge(20000, 'x');
  Drive({{"",
          [&] {
            RECT rc;
            GetWindowRect(GetActiveWindow(), &rc);
            EXPECT_LE(rc.right - rc.left, GetSystemMetrics(SM_CXSCREEN));
            EXPECT_LE(rc.bottom - rc.top, GetSystemMetrics(SM_CYSCREEN));
          }},
         {"key RETURN\n", nullptr}},
        [&] { EXPECT_EQ(MessageBox(HWND(), huge.c_str(), "", MB_OK), IDOK); });
  // More lines than the screen holds: the text is cut, the buttons stay in
  // sight.
  std::string tall;
  for (int i = 0; i < 200; ++i) tall += "Zeile\n";
  Drive({{"",
          [&] {
            HWND box = GetActiveWindow();
            RECT rc, ok;
            GetWindowRect(box, &rc);
            // Both rectangles are in screen coordinates, so the button can be compared with the
            // box directly.
            GetWindowRect(GetDlgItem(box, IDOK), &ok);
            EXPECT_GE(rc.top, 0);
            EXPECT_LE(rc.bottom, GetSystemMetrics(SM_CYSCREEN));
            EXPECT_GE(ok.top, rc.top);
            EXPECT_LE(ok.bottom, rc.bottom);
          }},
         {"key RETURN\n", nullptr}},
        [&] { EXPECT_EQ(MessageBox(HWND(), tall.c_str(), "", MB_OK), IDOK); });
}

// ---- nested modal loops ----

int g_ticks = 0;
// Runs only when some message loop dispatches the timer's message, so a rising count shows that
// the modal loop on top also serves windows other than its own.
void CountTick(HWND, UINT, UINT, DWORD) { ++g_ticks; }

// Any command ends the dialog with the wParam as its result; for the OK button that is 1, the
// value the trace is searched for below.
BOOL NoticeProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND) {
    EndDialog(dlg, wParam);
    return TRUE;
  }
  return msg == WM_INITDIALOG;
}

TEST_F(DialogTest, NestedDialogsKeepTheWindowBehindTicking) {
  HWND saver = MakeWindow(Inst(), 0);
  g_ticks = 0;
  // The period asked for is 1 ms, but the checks below want far less: 8 ticks in 550 ms is one in
  // about 69 ms, which leaves room for a coarse timer.
  SetTimer(saver, 9, 1, CountTick);
  HWND notice;
  int inner = -5, ticks_before = 0;
  int outer =
      Run(100,
          {{"",
            [&] {
              // Blocks until the notice ends, so the steps that follow run two modal loops deep,
              // and `inner` is set only after RETURN.
              inner = DialogBox(Inst(), MAKEINTRESOURCE(200), record_.dlg,
                                NoticeProc);
            }},
           {"",
            [&] {
              notice = GetActiveWindow();
              EXPECT_NE(notice, record_.dlg);
              EXPECT_FALSE(IsWindowEnabled(record_.dlg));
              EXPECT_FALSE(IsWindowEnabled(saver));
              ticks_before = g_ticks;
            }},
           {"wait 550\n", [&] { EXPECT_GE(g_ticks - ticks_before, 8); }},
           {"key RETURN\n",
            [&] {
              ExpectEndedWithOk(inner, notice, record_.dlg);
              // Ending the inner dialog enables its own owner only; the saver window waits for the
              // outer one to end.
              EXPECT_FALSE(IsWindowEnabled(saver));
              ticks_before = g_ticks;
            }},
           {"wait 220\n", [&] { EXPECT_GE(g_ticks - ticks_before, 3); }},
           {"key ESCAPE\n", nullptr}},
          saver);
  EXPECT_EQ(outer, IDCANCEL);
  EXPECT_TRUE(IsWindowEnabled(saver));
  EXPECT_EQ(GetActiveWindow(), saver);
  std::string t = Trace();
  size_t s100 = t.find("dialog-shown id=100"),
         s200 = t.find("dialog-shown id=200");
  size_t e200 = t.find("dialog-end id=200 result=1"),
         e100 = t.find("dialog-end id=100 result=2");
  // Checking the last position is enough: npos is the largest size_t, so if any earlier search had
  // failed, one of the strict comparisons below would fail too.
  ASSERT_NE(e100, std::string::npos) << t;
  EXPECT_LT(s100, s200);
  EXPECT_LT(s200, e200);
  EXPECT_LT(e200, e100);
  KillTimer(saver, 9);
  DestroyWindow(saver);
}

// ---- the message-filter hook ----

HOOKPROC g_next_hook;
int g_f1 = 0, g_passed = 0;
int g_codes_seen = 0;
constexpr UINT kHelpMessage = WM_USER + 77;

// Sees messages that a modal loop has fetched before the loop handles them. Returning 1 drops the
// message; everything else goes down the hook chain.
LRESULT FilterF1(int code, WPARAM wParam, LPARAM lParam) {
  // A negative code must be passed on without looking at the message.
  if (code < 0) return DefHookProc(code, wParam, lParam, &g_next_hook);
  if (code == MSGF_DIALOGBOX) ++g_codes_seen;
  MSG* m = static_cast<MSG*>(LParamToPtr(lParam));
  if (code == MSGF_DIALOGBOX && m && m->message == WM_KEYDOWN &&
      m->wParam == VK_F1) {
    ++g_f1;
    HWND target = m->hwnd;
    // The key is addressed to the control with the focus, so climb past the child windows to the
    // dialog itself.
    while (target && (GetWindowLong(target, GWL_STYLE) & WS_CHILD))
      target = GetParent(target);
    // Posted, not sent: the dialog gets it from its loop after this hook has returned.
    PostMessage(target, kHelpMessage, 0, 0);
    return 1;
  }
  if (m && m->message == WM_KEYDOWN) ++g_passed;
  return DefHookProc(code, wParam, lParam, &g_next_hook);
}

// What reaches the field itself.
WNDPROC g_edit_proc;
int g_edit_f1 = 0, g_edit_keys = 0;
LRESULT EditSpy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The conditional yields the counter itself, so the increment changes whichever of the two was
  // chosen.
  if (msg == WM_KEYDOWN) ++(wParam == VK_F1 ? g_edit_f1 : g_edit_keys);
  return CallWindowProc(g_edit_proc, hwnd, msg, wParam, lParam);
}

TEST_F(DialogTest, MessageFilterHookSwallowsF1InsideTheDialog) {
  // The counters are globals because the hook and the window procedure are plain functions, so
  // they have to be cleared for each run.
  g_f1 = g_passed = g_codes_seen = g_edit_f1 = g_edit_keys = 0;
  g_next_hook = SetWindowsHook(WH_MSGFILTER, FilterF1);
  on_init_ = [](HWND dlg) {
    // SetWindowLong returns the procedure it replaces; EditSpy needs it to hand every message on
    // to the real field.
    g_edit_proc = LongToWndProc(SetWindowLong(GetDlgItem(dlg, 102), GWL_WNDPROC,
                                              WndProcToLong(EditSpy)));
    return TRUE;
  };
  int r = Run(100, {{"type ab\nkey F1\n",
                     [&] {
                       EXPECT_EQ(g_f1, 1);
                       EXPECT_EQ(Text(102), "ab");
                       int helps = 0;
                       for (UINT m : record_.user_messages)
                         helps += m == kHelpMessage;
                       EXPECT_EQ(helps, 1);
                     }},
                    {"key ESCAPE\n", nullptr}});
  UnhookWindowsHook(WH_MSGFILTER, FilterF1);
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_GE(g_passed, 3);  // a, b and Escape went on to the dialog
  EXPECT_GT(g_codes_seen, 0);
  EXPECT_EQ(g_edit_f1, 0);  // the field never saw the F1 key
  // a and b only: the dialog takes ESCAPE for itself as a cancel, so the field does not see it.
  EXPECT_EQ(g_edit_keys, 2);
}

// A test may have each box answered at once: its default button, its two
// trace lines, no window made.
TEST_F(DialogTest, BoxesAnsweredAtOnceMakeNoWindow) {
  // The switch outlasts a single call, so it must be turned off again at the end, or later tests
  // would get no windows for their boxes.
  plat::user::testing::AnswerMessageBoxes(true);
  long windows = plat::CountLive().windows;
  // MB_DEFBUTTON2 makes No the default of Yes/No, and IDNO is the 7 searched for in the trace.
  EXPECT_EQ(MessageBox(HWND(), "Frage?", "Quib", MB_YESNO | MB_DEFBUTTON2),
            IDNO);
  EXPECT_EQ(MessageBox(HWND(), "Fehler", "Quib", MB_OK | MB_ICONHAND), IDOK);
  EXPECT_EQ(plat::CountLive().windows, windows);
  EXPECT_NE(Trace().find("messagebox-end result=7\n"), std::string::npos)
      << Trace();
  plat::user::testing::AnswerMessageBoxes(false);
}

}  // namespace
