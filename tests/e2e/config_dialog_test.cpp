// The configuration dialog of the real quib, driven by scripted keys: what
// OK and Cancel write, the set-password button, and the help of the
// change-password dialog.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "password/other_savers.h"
#include "support/dialog_driver.h"
#include "support/e2e.h"
#include "support/platform_test.h"

namespace {

// Beside the lines of other savers, one that shares the password's section.
const std::string kOtherLines = std::string(quibtest::kOtherSaverLines) +
                                "\r\n[ScreenSaver]\r\nOther=keep me\r\n";

// A settings directory holding a control.ini, removed with the fixture.
class ConfigRun : public quibtest::IniRunTest {
 protected:
  // Each line of `lines` is still in control.ini, in the same order.
  void ExpectLinesKept(const std::string& lines) {
    EXPECT_TRUE(quibtest::LinesKept(Ini(), lines));
  }
};

std::string Profile(const std::string& section, const std::string& key,
                    const std::string& value) {
  return "profile-write file=\"control.ini\" section=\"" + section +
         "\" key=\"" + key + "\" value=\"" + value + "\"";
}

TEST_F(ConfigRun, OkWithNothingChangedWritesBothSwitches) {
  for (auto args :
       {std::vector<std::string>{"/c"}, std::vector<std::string>{}}) {
    WriteIni(kOtherLines);
    quibtest::QuibResult r = Run(args, "key RETURN\n");
    EXPECT_EQ(r.exit_code, 1) << r.stderr_text;
    auto shown = r.Events("dialog-shown");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(quibtest::QuibResult::Field(shown[0], "id"), "2003");
    EXPECT_EQ(quibtest::QuibResult::Field(shown[0], "caption"), "Quib");
    EXPECT_EQ(quibtest::QuibResult::Field(shown[0], "focus"), "1");
    EXPECT_TRUE(r.Has(Profile("ScreenSaver.Quib", "Sound", "0")));
    EXPECT_TRUE(r.Has(Profile("ScreenSaver.Quib", "PWProtected", "0")));
    ExpectLinesKept(kOtherLines);
    EXPECT_NE(Ini().find("[ScreenSaver.Quib]"), std::string::npos);
  }
}

// A last line that ends in a lone CR (another program's editor) is ended
// before OK adds the missing switch, which therefore reads back.
TEST_F(ConfigRun, OkEndsALastLineWithoutItsLineEndBeforeAddingToIt) {
  WriteIni("[Other]\r\nx=1\r\n[ScreenSaver.Quib]\r\nPWProtected=0\r");
  quibtest::QuibResult r = Run({"/c"}, "key RETURN\n");
  EXPECT_EQ(r.exit_code, 1) << r.stderr_text;
  EXPECT_EQ(Ini(),
            "[Other]\r\nx=1\r\n[ScreenSaver.Quib]\r\nPWProtected=0\r\n"
            "Sound=0\r\n");
}

TEST_F(ConfigRun, CancelAfterTickingProtectionWritesNothing) {
  WriteIni(kOtherLines);
  // OK has the focus; Tab goes to Cancel, then past the disabled
  // set-password button to the protection box.
  quibtest::QuibResult r =
      Run({"/c"}, "key TAB\nkey TAB\nkey SPACE\nkey ESCAPE\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.Events("profile-write").empty());
  EXPECT_EQ(Ini(), kOtherLines);
}

TEST_F(ConfigRun, SetPasswordButtonIsSkippedUntilProtectionIsOn) {
  WriteIni(kOtherLines);
  // Protection off: back from the box, Shift+Tab lands on Cancel, whose
  // Space ends the dialog.
  quibtest::QuibResult off =
      Run({"/c"}, "key TAB\nkey TAB\nkey shift+TAB\nkey SPACE\nwait 200\n");
  EXPECT_EQ(off.exit_code, 1);
  EXPECT_EQ(off.Events("dialog-shown").size(), 1u);
  EXPECT_TRUE(off.Events("profile-write").empty());

  // Ticked, the same keys reach the set-password button.
  quibtest::QuibResult on =
      Run({"/c"},
          "key TAB\nkey TAB\nkey SPACE\nkey shift+TAB\nkey SPACE\nwait 200\n"
          "key ESCAPE\nwait 200\nkey ESCAPE\n");
  EXPECT_EQ(on.exit_code, 1);
  auto shown = on.Events("dialog-shown");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(quibtest::QuibResult::Field(shown[1], "id"), "2000");
  EXPECT_EQ(quibtest::QuibResult::Field(shown[1], "focus"), "105");
  // No help was asked for: no help call at all.
  EXPECT_TRUE(on.Events("help").empty());
  EXPECT_EQ(Ini(), kOtherLines);
}

TEST_F(ConfigRun, StoredSevenCountsAsOn) {
  WriteIni(kOtherLines + "[ScreenSaver.Quib]\r\nSound=7\r\nPWProtected=7\r\n");
  // The set-password button is reachable, so protection shows as on.
  quibtest::QuibResult r =
      Run({"/c"},
          "key TAB\nkey TAB\nkey SPACE\nwait 200\nkey ESCAPE\nwait 200\n"
          "key RETURN\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.Events("dialog-shown").size(), 2u);
  EXPECT_TRUE(r.Has(Profile("ScreenSaver.Quib", "Sound", "1")));
  EXPECT_TRUE(r.Has(Profile("ScreenSaver.Quib", "PWProtected", "1")));
  ExpectLinesKept(kOtherLines);
}

TEST_F(ConfigRun, F1InTheChangeDialogOpensHelpAndCancelQuitsIt) {
  WriteIni(kOtherLines);
  quibtest::QuibResult r =
      Run({"/c"},
          "key TAB\nkey TAB\nkey SPACE\nkey shift+TAB\nkey SPACE\nwait 200\n"
          "key F1\nwait 200\n"
          "type x\n"  // the keys still go to the dialog
          "key ESCAPE\nwait 200\n"
          "key ESCAPE\n");
  EXPECT_EQ(r.exit_code, 1);
  auto help = r.Events("help");
  ASSERT_EQ(help.size(), 2u);
  EXPECT_EQ(help[0], "help command=HELP_CONTEXT data=9000 result=1");
  EXPECT_EQ(help[1], "help command=HELP_QUIT data=0 result=1");
  auto ends = r.Events("dialog-end");
  ASSERT_GE(ends.size(), 1u);
  EXPECT_EQ(ends[0], "dialog-end id=2000 result=0");
  EXPECT_EQ(Ini(), kOtherLines);  // nothing stored, nothing written
  auto live = r.Events("live");
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(quibtest::QuibResult::Field(live[0], "windows"), "0");
}

// With the settings directory read-only, setting a password and switching
// protection on show the failure box at each step; the dialogs stay open
// until cancelled, and afterwards protection is still off: the saver ends
// without a prompt. As root the run goes without the capabilities that
// pass over file permissions, so the directory is read-only to it too.
TEST_F(ConfigRun, AReadOnlySettingsDirectoryNeverLeavesProtectionOn) {
  const std::string lines = "[ScreenSaver.Quib]\r\nSound=0\r\n";
  WriteIni(lines);
  quibtest::QuibRun run;
  run.windir = windir_;
  run.args = {"/c"};
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0)
      GTEST_SKIP() << "no setpriv to run without root's file access";
    run.exe = "/usr/bin/setpriv";
    run.args = {"--bounding-set=-dac_override,-dac_read_search,-fowner", "--",
                QUIB_EXE, "/c"};
  }
  // Protection ticked, a password set (refused), the change-password
  // dialog cancelled, OK (refused: the password is not stored); then
  // protection unticked and OK (refused: nothing can be written), Cancel.
  run.script =
      "key alt+w\nkey alt+k\nwait 100\ntype geheim\nkey TAB\ntype geheim\n"
      "key RETURN\nwait 100\nkey RETURN\nwait 100\nkey ESCAPE\nwait 100\n"
      "key RETURN\nwait 100\nkey RETURN\nwait 100\nkey alt+w\nkey RETURN\n"
      "wait 100\nkey RETURN\nwait 100\nkey ESCAPE\n";
  ASSERT_EQ(chmod(windir_.c_str(), 0555), 0);
  quibtest::QuibResult r = quibtest::RunQuib(run);
  dirs_.push_back(r.dir);
  chmod(windir_.c_str(), 0755);
  EXPECT_EQ(r.exit_code, 1) << r.stderr_text;

  std::vector<std::string> boxes;
  for (const auto& l : r.Events("messagebox")) {
    std::string text = quibtest::QuibResult::Field(l, "text");
    boxes.push_back(quibtest::QuibResult::Field(l, "caption") + ": " +
                    text.substr(0, text.find('.')));
  }
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Kennwort\xC3\xA4nderung: Das Kennwort konnte nicht "
                       "gespeichert werden",
                       "Quib: Das Kennwort konnte nicht gespeichert werden",
                       "Quib: Die Einstellungen konnten nicht gespeichert "
                       "werden"}));
  EXPECT_TRUE(r.Has("dialog-end id=2000 result=0"));
  EXPECT_EQ(Ini(), lines);

  // Protection is off: a key ends the saver at once.
  quibtest::QuibResult saver = Run({"/s"}, "wait 100\nkey SPACE\n");
  EXPECT_EQ(saver.exit_code, 0);
  EXPECT_TRUE(saver.Events("dialog-shown").empty());
}

}  // namespace
