// The help engine behind the change-password dialog's help: the viewer it
// opens for a context of the module's help text, and the answers it gives
// when there is nothing to show.
#include <gtest/gtest.h>

#include <string>

#include "core/cp1252.h"
#include "kernel/resources.h"
#include "support/platform_test.h"
#include "win.h"

namespace {

class Help : public quibtest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = plat::kernel::ModuleInstance();
    wc.lpszClassName = "HelpTestOwner";
    RegisterClass(&wc);
    owner_ =
        CreateWindow("HelpTestOwner", "Besitzer",
                     WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 200, 150,
                     HWND(), HMENU(), plat::kernel::ModuleInstance(), nullptr);
    ASSERT_TRUE(owner_);
  }
  void TearDown() override {
    if (IsWindow(owner_)) DestroyWindow(owner_);
    PlatformTest::TearDown();
  }

  // The viewer the last HELP_CONTEXT opened, from its window-create line.
  HWND Viewer() const {
    std::string t = Trace();
    size_t at = t.rfind("class=\"QuibHelpViewer\"");
    if (at == std::string::npos) return HWND();
    size_t line = t.rfind('\n', at);
    size_t h = t.find("hwnd=", line == std::string::npos ? 0 : line);
    return HWND(std::stoi(t.substr(h + 5)));
  }

  HWND owner_;
};

TEST_F(Help, ContextOpensTheTopicBesideItsOwnerWithoutTakingTheKeys) {
  SetActiveWindow(owner_);
  EXPECT_TRUE(WinHelp(owner_, "QUIB.HLP", HELP_CONTEXT, 9000));
  HWND viewer = Viewer();
  ASSERT_TRUE(IsWindow(viewer));
  EXPECT_TRUE(IsWindowVisible(viewer));
  EXPECT_EQ(GetWindow(viewer, GW_OWNER), owner_);
  EXPECT_EQ(GetActiveWindow(), owner_);
  char caption[80] = {};
  GetWindowText(viewer, caption, sizeof(caption));
  EXPECT_STREQ(caption, "Hilfe: Kennwort des Bildschirmschoners");
  EXPECT_NE(Trace().find("help command=HELP_CONTEXT data=9000 result=1"),
            std::string::npos);

  // Asked again, the same viewer shows the topic.
  long windows = plat::CountLive().windows;
  EXPECT_TRUE(WinHelp(owner_, "quib.hlp", HELP_CONTEXT, 9000));
  EXPECT_EQ(plat::CountLive().windows, windows);
  EXPECT_TRUE(IsWindow(viewer));

  EXPECT_TRUE(WinHelp(owner_, "QUIB.HLP", HELP_QUIT, 0));
  EXPECT_FALSE(IsWindow(viewer));
  EXPECT_NE(Trace().find("help command=HELP_QUIT data=0 result=1"),
            std::string::npos);
  // Nothing open: quitting again is fine.
  EXPECT_TRUE(WinHelp(owner_, "QUIB.HLP", HELP_QUIT, 0));
}

TEST_F(Help, ThePasswordTopicTellsTheRules) {
  HRSRC res = FindResource(plat::kernel::ModuleInstance(), "QUIB", "HELPTEXT");
  ASSERT_TRUE(res);
  HGLOBAL mem = LoadResource(plat::kernel::ModuleInstance(), res);
  const char* data = static_cast<const char*>(LockResource(mem));
  ASSERT_NE(data, nullptr);
  std::string text(data, SizeofResource(plat::kernel::ModuleInstance(), res));
  GlobalUnlock(mem);
  FreeResource(mem);
  std::string topic = text.substr(text.find("@9000"));
  for (const char* rule :
       {"höchstens 20 Zeichen", "Groß- und Kleinschreibung", "control.ini",
        "Einstellungsverzeichnis", "verschleierter Form",
        "nur diesen Bildschirmschoner", "Kennwort entfernen",
        "Kennwort ändern"}) {
    // The source is compiled to code page 1252; the help text is UTF-8.
    EXPECT_NE(topic.find(plat::cp1252::ToUtf8(rule)), std::string::npos)
        << rule;
  }
}

struct NoTopic {
  const char* file;
  DWORD context;
};

class HelpWithNothingToShow : public Help,
                              public ::testing::WithParamInterface<NoTopic> {};

TEST_P(HelpWithNothingToShow, AnswersZeroAndOpensNothing) {
  long windows = plat::CountLive().windows;
  EXPECT_FALSE(
      WinHelp(owner_, GetParam().file, HELP_CONTEXT, GetParam().context));
  EXPECT_EQ(plat::CountLive().windows, windows);
  EXPECT_NE(Trace().find("help command=HELP_CONTEXT data=" +
                         std::to_string(GetParam().context) + " result=0"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(UnknownContextOrFile, HelpWithNothingToShow,
                         ::testing::Values(NoTopic{"QUIB.HLP", 1234},
                                           NoTopic{"QUIB.HLP", 0},
                                           NoTopic{"", 9000},
                                           NoTopic{nullptr, 9000},
                                           NoTopic{"NOHELP.HLP", 9000},
                                           NoTopic{"../../etc/passwd", 9000},
                                           NoTopic{"QU IB.HLP", 9000}));

TEST_F(Help, AFolderInTheFileNameIsIgnored) {
  EXPECT_TRUE(WinHelp(owner_, "C:\\WINDOWS\\QUIB.HLP", HELP_CONTEXT, 9000));
  EXPECT_TRUE(WinHelp(owner_, "QUIB.HLP", HELP_QUIT, 0));
}

TEST_F(Help, AStaleOwnerGetsNoViewer) {
  HWND gone = owner_;
  DestroyWindow(owner_);
  EXPECT_FALSE(WinHelp(gone, "QUIB.HLP", HELP_CONTEXT, 9000));
  EXPECT_EQ(plat::CountLive().windows, 0);
}

TEST_F(Help, TheViewerGoesWithItsOwner) {
  EXPECT_TRUE(WinHelp(owner_, "QUIB.HLP", HELP_CONTEXT, 9000));
  HWND viewer = Viewer();
  DestroyWindow(owner_);
  EXPECT_FALSE(IsWindow(viewer));
  EXPECT_EQ(plat::CountLive().windows, 0);
  EXPECT_TRUE(WinHelp(HWND(), "QUIB.HLP", HELP_QUIT, 0));
}

}  // namespace
