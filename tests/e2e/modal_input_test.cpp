// A window under a modal dialog takes no input: streams of clicks on the
// unlock prompt behind the wrong-password notice, and on the settings
// dialog behind the change-password dialog, reach none of their controls.
#include <string>

#include "frame_e2e.h"

namespace {

using namespace frame_e2e;

// "GEHEIM" as it is stored.
const char kGeheim[] =
    "[ScreenSaver.Quib]\r\nPWProtected=1\r\n"
    "[ScreenSaver]\r\nPassword=\xED\x4F\xAE\xA5\x4A\xE9\r\n";

std::string Repeat(const std::string& lines, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += lines;
  return out;
}

int Count(const QuibResult& r, const std::string& prefix) {
  int n = 0;
  for (const auto& l : r.trace)
    if (l.rfind(prefix, 0) == 0) ++n;
  return n;
}

bool Inside(const Rect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// On 640 x 480 the prompt lies at 188,148 - 453,333: its OK button is
// centred at 269,290, Cancel at 384,290, the password field at 359,256.
// The notice, owned by the prompt, covers the right part of it (Cancel and
// the field among it), so clicks there meet the notice. Further clicks land on the prompt's caption, its system-menu
// box and its text, and on the saver window around them.
TEST(ModalInput, ClicksAndKeysBehindTheNoticeReachNoControlOfThePrompt) {
  const std::string clicks =
      "move 269 290\nclick left\nmove 384 290\nclick left\n"
      "move 359 256\nclick left\nmove 300 155\nclick left\n"
      "move 196 156\nclick left\nmove 230 190\nclick left\n"
      "move 20 20\nclick left\nmove 269 290\nclick right\n";
  const std::string keys =
      "type geheim\nkey alt+k\nkey TAB\nkey shift+TAB\nkey UP\nkey alt+o\n";
  QuibRun run;
  run.args = {"/s"};
  run.windir = WinDirWith(kGeheim);
  run.script = "move 320 240\nwait 100\nkey SPACE\ntype abc\nkey RETURN\n" +
               Repeat(clicks, 500) + "move 269 290\n" +
               Repeat("down left\nup left\n", 1500) + Repeat(keys, 50) +
               "wait 500\n"
               // Back where the saver took its baseline, Enter ends the
               // notice and the prompt; the right password then opens the
               // saver.
               "move 320 240\nkey RETURN\nwait 200\nkey SPACE\n"
               "type geheim\nkey RETURN\n";
  QuibResult r = RunQuib(run);
  RemoveTree(run.windir);

  int prompt = Find(r, "dialog-shown id=2001");
  int notice = Find(r, "dialog-shown id=2002");
  ASSERT_GE(prompt, 0);
  ASSERT_GE(notice, 0);
  Rect pr = ParseRect(QuibResult::Field(r.trace[size_t(prompt)], "rect"));
  Rect nr = ParseRect(QuibResult::Field(r.trace[size_t(notice)], "rect"));
  ASSERT_TRUE(Inside(pr, 269, 290) && !Inside(nr, 269, 290))
      << "the prompt's OK is not where the script clicks";

  EXPECT_EQ(Count(r, "dialog-shown id=2002"), 1);
  EXPECT_EQ(Count(r, "dialog-shown id=2001"), 2);
  // Nor did the prompt's system-menu box open its menu.
  for (const auto& l : r.Events("window-create"))
    EXPECT_NE(QuibResult::Field(l, "class"), "#32768") << l;
  EXPECT_EQ(Count(r, "dialog-end id=2001 result=0"), 1);
  EXPECT_EQ(Count(r, "dialog-end id=2001 result=1"), 1);
  // The saver lived through the stream and went only after the password.
  int opened = Find(r, "dialog-end id=2001 result=1");
  ASSERT_GE(opened, 0);
  EXPECT_GE(SaverDestroyedAt(r), r.times[size_t(opened)]);
  ExpectCleanEnd(r, 0);
}

// The settings dialog at 137,21 - 448,272 has its set-password button at
// 301,225 - 422,246; the change-password dialog (314,81 - 585,238) leaves
// its left end and its bottom rows free (307,240 and 361,243), and the
// check boxes "Musik" at 200,176 and
// "Kennwortschutz" at 200,236 free; its OK and Cancel lie under the
// change-password dialog.
TEST(ModalInput, ClicksBehindTheChangePasswordDialogOpenNoSecondOne) {
  QuibRun run;
  run.args = {"/c"};
  run.windir = WinDirWith("[ScreenSaver.Quib]\r\nPWProtected=1\r\n");
  run.script =
      "wait 100\nmove 361 235\nclick left\nwait 100\n"
      "move 307 240\n" +
      Repeat("click left\n", 2000) +
      Repeat(
          "move 200 176\nclick left\nmove 200 236\nclick left\n"
          "move 361 243\nclick left\nmove 307 230\nclick left\n",
          300) +
      Repeat("key alt+k\nkey alt+w\nkey alt+m\n", 50) +
      // Escape ends the change-password dialog; Enter is OK of the
      // settings dialog, which writes the switches as they are.
      "wait 200\nkey ESCAPE\nwait 200\nkey RETURN\n";
  QuibResult r = RunQuib(run);
  RemoveTree(run.windir);

  int change = Find(r, "dialog-shown id=2000");
  ASSERT_GE(change, 0);
  Rect cr = ParseRect(QuibResult::Field(r.trace[size_t(change)], "rect"));
  ASSERT_FALSE(Inside(cr, 307, 240) || Inside(cr, 361, 243))
      << "the button is covered";
  EXPECT_EQ(Count(r, "dialog-shown id=2000"), 1);
  EXPECT_EQ(Count(r, "dialog-shown id=2003"), 1);
  // No click changed a check box, and none reached OK before the end.
  auto writes = r.Events("profile-write");
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(QuibResult::Field(writes[0], "key"), "Sound");
  EXPECT_EQ(QuibResult::Field(writes[0], "value"), "0");
  EXPECT_EQ(QuibResult::Field(writes[1], "key"), "PWProtected");
  EXPECT_EQ(QuibResult::Field(writes[1], "value"), "1");
  ExpectCleanEnd(r, 1);
}

}  // namespace
