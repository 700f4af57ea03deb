// The F1 message-filter hook: what it passes on, what it stops, and where
// it sends the help message.
#include <gtest/gtest.h>

#include <vector>

#include "frame/frame.h"
#include "password/module_fixture.h"

namespace {

// The message is held by value because the hook gets only a pointer to the caller's MSG, a local
// in these tests that may be gone when the record is checked.
struct Seen {
  int code;
  WPARAM wParam;
  MSG msg;
};
std::vector<Seen> g_seen;  // what the hook below ours received
LRESULT g_answer;          // and what it answers

// Ends the chain: it records the call and returns g_answer without calling a further hook. A null
// lParam leaves the recorded message zeroed.
LRESULT CALLBACK RecordingHook(int code, WPARAM wParam, LPARAM lParam) {
  Seen s{code, wParam, {}};
  if (auto* m = static_cast<MSG*>(LParamToPtr(lParam))) s.msg = *m;
  g_seen.push_back(s);
  return g_answer;
}

class HelpHook : public quibtest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    g_seen.clear();
    // A nonzero value unlike the 0 and 1 our hook itself returns, so a test can tell an answer
    // handed back from the chain from one of the hook's own.
    g_answer = 0x1234;
    hMainInstance = HINSTANCE(1);
    wHelpMessage = RegisterWindowMessage("ScreenSaver.Quib");
    ASSERT_NE(wHelpMessage, 0);
    // A hook of someone else's first, then ours above it.
    SetWindowsHook(WH_MSGFILTER, RecordingHook);
    InstallHelpHook(hMainInstance);
    ASSERT_TRUE(lpfnHelpHook);
    ASSERT_EQ(lpfnNextHelpHook, RecordingHook);

    ASSERT_TRUE(quibtest::RegisterTestClass("HelpHookTest", DefWindowProc,
                                            hMainInstance));
    // Three levels, dialog_ > group_ > edit_. Only dialog_ lacks WS_CHILD, so a climb from edit_
    // has to pass group_ before it reaches a window that is not a child.
    dialog_ = Make(WS_POPUP | WS_VISIBLE | WS_CAPTION, NULL);
    group_ = Make(WS_CHILD | WS_VISIBLE, dialog_);
    edit_ = Make(WS_CHILD | WS_VISIBLE, group_);
  }
  void TearDown() override {
    // Destroying the popup takes group_ and edit_ with it. The hooks then come off in the reverse
    // order of their installation.
    DestroyWindow(dialog_);
    RemoveHelpHook();
    UnhookWindowsHook(WH_MSGFILTER, RecordingHook);
    UnregisterClass("HelpHookTest", hMainInstance);
    PlatformTest::TearDown();
  }

  HWND Make(DWORD style, HWND parent) {
    return CreateWindow("HelpHookTest", "", style, 10, 10, 100, 100, parent,
                        NULL, hMainInstance, NULL);
  }

  // Calls the hook directly, without the platform's hook chain. The wParam given here is the
  // message's (the key); the hook's own wParam is 0.
  LRESULT Filter(int code, HWND hwnd, UINT message, WPARAM wParam) {
    MSG m = {};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    return HELPMESSAGEFILTERHOOKFUNCTION(code, 0, PtrToLParam(&m));
  }

  // The windows that got the help message, in order.
  std::vector<HWND> HelpPosted() {
    std::vector<HWND> out;
    MSG m;
    // WM_PAINT keeps coming back until the window is validated, so paints are dispatched, and the
    // guard ends the loop after 1000 messages at the latest.
    for (int guard = 0; guard < 1000 && PeekMessage(&m, NULL, 0, 0, PM_REMOVE);
         ++guard) {
      if (m.message == WM_PAINT) DispatchMessage(&m);
      if (m.message == wHelpMessage) {
        EXPECT_EQ(m.wParam, 0);
        EXPECT_EQ(LPARAM(m.lParam), 0);  // a copy: the field is packed
        out.push_back(m.hwnd);
      }
    }
    return out;
  }

  HWND dialog_, group_, edit_;
};

TEST_F(HelpHook, F1InADialogGoesToTheDialogAndIsConsumed) {
  EXPECT_EQ(Filter(MSGF_DIALOGBOX, edit_, WM_KEYDOWN, VK_F1), 1);
  EXPECT_EQ(Filter(MSGF_DIALOGBOX, dialog_, WM_KEYDOWN, VK_F1), 1);
  EXPECT_EQ(HelpPosted(), (std::vector<HWND>{dialog_, dialog_}));
  EXPECT_TRUE(g_seen.empty());
}

TEST_F(HelpHook, AChildWithoutParentIsItsOwnTarget) {
  // A chain of children that ends in a child whose parent word is 0.
  SetWindowWord(group_, GWW_HWNDPARENT, 0);
  ASSERT_EQ(GetWindowWord(group_, GWW_HWNDPARENT), 0);
  // The climb starts at edit_ and stops at group_: it still has WS_CHILD, but there is no parent
  // to go on to, so the message is posted to group_ and not to dialog_.
  EXPECT_EQ(Filter(MSGF_DIALOGBOX, edit_, WM_KEYDOWN, VK_F1), 1);
  EXPECT_EQ(HelpPosted(), (std::vector<HWND>{group_}));
  SetWindowWord(group_, GWW_HWNDPARENT, WORD(dialog_.value));
}

TEST_F(HelpHook, F1WithoutAWindowIsConsumedAndPostsNothing) {
  EXPECT_EQ(Filter(MSGF_DIALOGBOX, NULL, WM_KEYDOWN, VK_F1), 1);
  EXPECT_TRUE(HelpPosted().empty());
  EXPECT_TRUE(g_seen.empty());
}

// A negative code must be handed on whatever the message is, so even F1 with code -1 reaches the
// recorder and posts nothing.
TEST_F(HelpHook, OtherDialogMessagesAndNegativeCodesPassOnUnchanged) {
  struct Case {
    int code;
    UINT message;
    WPARAM wParam;
  } cases[] = {
      {MSGF_DIALOGBOX, WM_KEYDOWN, VK_F2},
      {MSGF_DIALOGBOX, WM_KEYUP, VK_F1},
      {MSGF_DIALOGBOX, WM_SYSKEYDOWN, VK_F1},
      {MSGF_DIALOGBOX, WM_CHAR, 'p'},
      {-1, WM_KEYDOWN, VK_F1},
      {-2, WM_LBUTTONDOWN, MK_LBUTTON},
  };
  for (const auto& c : cases) {
    g_seen.clear();
    MSG m = {};
    m.hwnd = edit_;
    m.message = c.message;
    m.wParam = c.wParam;
    m.lParam = 0x00050006;
    // 77 is the hook's own wParam and differs from each message's wParam, so mixing up the two
    // would show.
    EXPECT_EQ(HELPMESSAGEFILTERHOOKFUNCTION(c.code, 77, PtrToLParam(&m)),
              g_answer)
        << c.code << " " << c.message;
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].code, c.code);
    EXPECT_EQ(g_seen[0].wParam, 77);
    EXPECT_EQ(g_seen[0].msg.hwnd, edit_);
    EXPECT_EQ(g_seen[0].msg.message, c.message);
    EXPECT_EQ(g_seen[0].msg.wParam, c.wParam);
    EXPECT_EQ(LPARAM(g_seen[0].msg.lParam), 0x00050006);
  }
  EXPECT_TRUE(HelpPosted().empty());
}

// The 0 comes from our hook itself: the recorder would have answered 0x1234, and it is never
// called.
TEST_F(HelpHook, OtherFilterContextsGetZeroAndGoNoFurther) {
  for (int code : {MSGF_MESSAGEBOX, MSGF_MENU, MSGF_MOVE, MSGF_SIZE,
                   MSGF_SCROLLBAR, MSGF_NEXTWINDOW}) {
    EXPECT_EQ(Filter(code, edit_, WM_KEYDOWN, VK_F1), 0) << code;
    EXPECT_EQ(Filter(code, edit_, WM_KEYDOWN, 'A'), 0) << code;
  }
  EXPECT_TRUE(g_seen.empty());
  EXPECT_TRUE(HelpPosted().empty());
}

// Through the platform's own filter call, as a dialog's loop makes it.
TEST_F(HelpHook, ThePlatformsFilterCallReachesIt) {
  MSG m = {};
  m.hwnd = edit_;
  m.message = WM_KEYDOWN;
  m.wParam = VK_F1;
  EXPECT_TRUE(CallMsgFilter(&m, MSGF_DIALOGBOX));
  EXPECT_EQ(HelpPosted(), (std::vector<HWND>{dialog_}));
  m.wParam = VK_F3;
  g_answer = 0;
  EXPECT_FALSE(CallMsgFilter(&m, MSGF_DIALOGBOX));
  // Only F3 was recorded, because F1 was consumed before it got to the recorder. With g_answer at
  // 0, the F3 call comes back false.
  EXPECT_EQ(g_seen.size(), 1u);
}

TEST_F(HelpHook, RemovalLeavesTheChainAsItWas) {
  RemoveHelpHook();
  EXPECT_FALSE(lpfnHelpHook);
  MSG m = {};
  m.hwnd = edit_;
  m.message = WM_KEYDOWN;
  m.wParam = VK_F1;
  g_answer = 0;
  // With our hook gone, the same F1 that was consumed before reaches the recorder and no help
  // message is posted.
  CallMsgFilter(&m, MSGF_DIALOGBOX);
  EXPECT_EQ(g_seen.size(), 1u);
  EXPECT_TRUE(HelpPosted().empty());
  RemoveHelpHook();  // a second removal does nothing
}

}  // namespace

namespace {

// F1 typed into the password field of a real dialog: the dialog hears the
// help message, the field never sees the key.
HWND g_help_target;
int g_edit_f1_downs;
WNDPROC g_edit_proc;

// Counts F1 presses that get as far as the field, then passes every message to the field's former
// procedure so that it works as usual.
LRESULT CALLBACK EditSpy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN && wParam == VK_F1) ++g_edit_f1_downs;
  return CallWindowProc(g_edit_proc, hwnd, msg, wParam, lParam);
}

// The result tells how the dialog ended: 7 when the help message arrived, -5 when the timer ran
// out first. The test for msg != 0 keeps an unregistered help message, whose number would be 0,
// from matching WM_NULL.
BOOL CALLBACK F1Dialog(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == wHelpMessage && msg != 0) {
    g_help_target = hDlg;
    EndDialog(hDlg, 7);
    return TRUE;
  }
  switch (msg) {
    case WM_INITDIALOG: {
      HWND edit = GetDlgItem(hDlg, 107);
      g_edit_proc = LongToWndProc(
          SetWindowLong(edit, GWL_WNDPROC, WndProcToLong(EditSpy)));
      // Posted, not sent: the dialog's own loop must fetch the key for the message filter to see
      // it, while a sent message would go straight to EditSpy. The spy is already in place by
      // then.
      PostMessage(edit, WM_KEYDOWN, VK_F1, 0x003B0001);
      SetTimer(hDlg, 1, 2000, NULL);  // never hang
      return TRUE;
    }
    case WM_TIMER:
      EndDialog(hDlg, -5);
      return TRUE;
  }
  (void)wParam;
  return FALSE;
}

class HelpHookInDialog : public quibtest::PlatformTest {};

TEST_F(HelpHookInDialog, F1InTheFieldReachesTheDialogOnly) {
  hMainInstance = HINSTANCE(1);
  wHelpMessage = RegisterWindowMessage("ScreenSaver.Quib");
  InstallHelpHook(hMainInstance);
  g_help_target = NULL;
  g_edit_f1_downs = 0;
  int result = DialogBox(hMainInstance, MAKEINTRESOURCE(2001), NULL, F1Dialog);
  RemoveHelpHook();
  EXPECT_EQ(result, 7);
  EXPECT_TRUE(g_help_target);
  EXPECT_EQ(g_edit_f1_downs, 0);
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

}  // namespace
