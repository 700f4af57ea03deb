// The unlock prompt in a real saver run: which entries end the saver, the
// wrong-password notice, the keys the prompt refuses, and its place on
// screens of every size.
#include "frame_e2e.h"

namespace {

using namespace frame_e2e;

const char kProtected[] = "[ScreenSaver.Quib]\r\nPWProtected=1\r\n";

QuibResult RunProtected(const std::string& ini, const std::string& script,
                        const std::string& screen = "640x480") {
  QuibRun run;
  run.args = {"/s"};
  run.windir = WinDirWith(ini);
  run.screen = screen;
  run.script = script;
  QuibResult r = RunQuib(run);
  RemoveTree(run.windir);
  return r;
}

// The dialog-shown and dialog-end lines, in order, shortened to
// "shown ID" and "end ID RESULT".
std::vector<std::string> DialogStory(const QuibResult& r) {
  std::vector<std::string> out;
  for (const auto& l : r.trace) {
    if (l.rfind("dialog-shown ", 0) == 0)
      out.push_back("shown " + QuibResult::Field(l, "id"));
    else if (l.rfind("dialog-end ", 0) == 0)
      out.push_back("end " + QuibResult::Field(l, "id") + " " +
                    QuibResult::Field(l, "result"));
  }
  return out;
}

TEST(UnlockPrompt, NoPasswordStoredTheEmptyEntryUnlocks) {
  QuibResult r = RunProtected(
      kProtected,
      "move 320 240\nwait 100\nkey SPACE\nsnap prompt.bmp\nkey RETURN\n");
  EXPECT_EQ(DialogStory(r),
            (std::vector<std::string>{"shown 2001", "end 2001 1"}));
  int shown = Find(r, "dialog-shown id=2001");
  ASSERT_GE(shown, 0);
  EXPECT_EQ(QuibResult::Field(r.trace[shown], "caption"), "Quib");
  EXPECT_EQ(QuibResult::Field(r.trace[shown], "focus"), "107");
  // The prompt shows the exclamation icon in its top-left corner.
  quibtest::Picture p = quibtest::ReadBmpSnapshot(r.dir + "/prompt.bmp");
  ASSERT_GT(p.width, 0);
  Rect rc = ParseRect(QuibResult::Field(r.trace[shown], "rect"));
  int yellow = 0;
  for (int y = rc.top; y < rc.top + 80 && y < p.height; ++y)
    for (int x = rc.left; x < rc.left + 60 && x < p.width; ++x) {
      uint32_t c = p.At(x, y);
      if ((c >> 16 & 0xFF) > 0xC0 && (c >> 8 & 0xFF) > 0xC0 &&
          (c & 0xFF) < 0x40)
        ++yellow;
    }
  EXPECT_GT(yellow, 20) << "no exclamation icon in the prompt";
  KeepSnapshot(r, "prompt.bmp", "unlock-prompt.bmp");
  EXPECT_GT(SaverDestroyedAt(r), 0);
  ExpectCleanEnd(r, 0);
}

// A key wakes the saver and a wrong entry is typed: the notice is up.
const char kWrongEntry[] =
    "move 320 240\nwait 100\nkey SPACE\ntype abc\nkey RETURN\n";

// The prompt refused the entry after the notice; a second one opened.
const std::vector<std::string> kRefusedThenOpened = {
    "shown 2001", "shown 2002", "end 2002 1",
    "end 2001 0", "shown 2001", "end 2001 1"};

TEST(UnlockPrompt, ATypedEntryShowsTheNoticeAndTheSaverGoesOn) {
  QuibResult r =
      RunProtected(kProtected, std::string(kWrongEntry) +
                                   "snap notice.bmp\nkey RETURN\nwait 1000\n"
                                   "move 400 400\nwait 100\nkey RETURN\n");
  EXPECT_EQ(DialogStory(r), kRefusedThenOpened);
  int notice = Find(r, "dialog-shown id=2002");
  ASSERT_GE(notice, 0);
  EXPECT_EQ(QuibResult::Field(r.trace[notice], "caption"), "Quib");
  // The saver outlived the refusal and went only after the second prompt.
  int refused = Find(r, "dialog-end id=2001 result=0");
  int second = Find(r, "dialog-shown id=2001", refused);
  ASSERT_GT(second, refused);
  EXPECT_GE(r.times[size_t(second)], r.times[size_t(refused)] + 1000);
  EXPECT_GT(SaverDestroyedAt(r), r.times[size_t(second)]);
  // The typed text never reaches the trace.
  for (const auto& l : r.trace)
    EXPECT_EQ(l.find("abc"), std::string::npos) << l;
  // The notice shows its icon: its top-left corner is not all dialog face.
  quibtest::Picture p = quibtest::ReadBmpSnapshot(r.dir + "/notice.bmp");
  ASSERT_GT(p.width, 0);
  Rect rc = ParseRect(QuibResult::Field(r.trace[notice], "rect"));
  int red = 0;
  for (int y = rc.top; y < rc.bottom && y < p.height; ++y)
    for (int x = rc.left; x < rc.left + 60 && x < p.width; ++x) {
      uint32_t c = p.At(x, y);
      if ((c >> 16 & 0xFF) > 0xC0 && (c >> 8 & 0xFF) < 0x40 &&
          (c & 0xFF) < 0x40)
        ++red;
    }
  EXPECT_GT(red, 20) << "no red hand in the notice";
  KeepSnapshot(r, "notice.bmp", "unlock-notice.bmp");
  ExpectCleanEnd(r, 0);
}

// Once the prompt and the notice are gone, nothing of them stays on the
// screen: it is black again wherever the lens has not been (after 20 ticks
// of 3 pixels its square lies within the top-left 300 x 300 pixels).
TEST(UnlockPrompt, AfterARefusalNothingOfTheDialogsRemains) {
  QuibResult r =
      RunProtected(kProtected, std::string(kWrongEntry) +
                                   "key RETURN\nwait 1000\nsnap after.bmp\n"
                                   "key SPACE\nkey RETURN\n");
  EXPECT_EQ(DialogStory(r), kRefusedThenOpened);
  quibtest::Picture p = quibtest::ReadBmpSnapshot(r.dir + "/after.bmp");
  ASSERT_EQ(p.width, 640);
  int lit = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if ((x >= 300 || y >= 300) && p.At(x, y) != 0 && lit++ == 0) {
        first_x = x;
        first_y = y;
      }
  EXPECT_EQ(lit, 0) << "first lit pixel at " << first_x << "," << first_y;
  KeepSnapshot(r, "after.bmp", "unlock-after-refusal.bmp");
  ExpectCleanEnd(r, 0);
}

TEST(UnlockPrompt, TheRightPasswordInAnyCaseUnlocks) {
  // "GEHEIM" as it is stored.
  std::string ini = std::string(kProtected) +
                    "[ScreenSaver]\r\nPassword=\xED\x4F\xAE\xA5\x4A\xE9\r\n";
  QuibResult r = RunProtected(
      ini,
      "move 320 240\nwait 100\nkey SPACE\ntype geheimx\nkey RETURN\n"
      "key RETURN\nwait 100\nkey SPACE\ntype GeHeIm\nkey RETURN\n");
  EXPECT_EQ(DialogStory(r), kRefusedThenOpened);
  for (const auto& l : r.trace)
    EXPECT_EQ(l.find("eHeI"), std::string::npos) << l;
  ExpectCleanEnd(r, 0);
}

// F1 only posts the help message, which the prompt ignores.
TEST(UnlockPrompt, CloseTaskListSwitchingAndHelpDoNothing) {
  QuibResult r = RunProtected(kProtected,
                              "move 320 240\nwait 100\nkey SPACE\n"
                              "wait 100\nkey alt+F4\nwait 100\n"
                              "key ctrl+ESCAPE\nwait 100\nkey alt+TAB\n"
                              "wait 100\nkey alt+shift+TAB\nwait 100\nkey F1\n"
                              "key ESCAPE\nwait 100\nkey SPACE\nkey RETURN\n");
  EXPECT_EQ(DialogStory(r),
            (std::vector<std::string>{"shown 2001", "end 2001 0", "shown 2001",
                                      "end 2001 1"}));
  int cancelled = Find(r, "dialog-end id=2001 result=0");
  ASSERT_GE(cancelled, 0);
  EXPECT_GE(r.times[size_t(cancelled)], 600);  // only the Escape ended it
  ExpectCleanEnd(r, 0);
}

TEST(UnlockPrompt, CentredOnEveryScreen) {
  for (const char* screen :
       {"640x480", "641x481", "639x479", "800x600", "1023x767", "320x200"}) {
    SCOPED_TRACE(screen);
    int w = 0, h = 0;
    std::sscanf(screen, "%dx%d", &w, &h);
    QuibResult r =
        RunProtected(kProtected, "wait 100\nkey SPACE\nkey RETURN\n", screen);
    int shown = Find(r, "dialog-shown id=2001");
    ASSERT_GE(shown, 0);
    Rect rc = ParseRect(QuibResult::Field(r.trace[shown], "rect"));
    // Halves truncated toward zero, as 16-bit integer division does.
    EXPECT_EQ(rc.left, w / 2 + (rc.left - rc.right) / 2);
    EXPECT_EQ(rc.top, h / 2 + (rc.top - rc.bottom) / 2);
    ExpectCleanEnd(r, 0);
  }
}

}  // namespace
