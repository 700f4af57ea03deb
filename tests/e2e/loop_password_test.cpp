// The whole loop a user makes: switch protection on and choose a password
// in the configuration dialog, start the saver, move the mouse and type the
// password. control.ini keeps every other line through all of it.
#include <gtest/gtest.h>

#include <string>

#include "password/other_savers.h"
#include "support/dialog_driver.h"
#include "support/e2e.h"
#include "support/platform_test.h"

namespace {

using quibtest::kOtherSaverLines;

class Loop : public quibtest::IniRunTest {
 protected:
  void SetUp() override {
    IniRunTest::SetUp();
    WriteIni(kOtherSaverLines);
  }

  void ExpectOtherLinesKept() {
    EXPECT_TRUE(quibtest::LinesKept(Ini(), kOtherSaverLines));
  }

  // Switches protection on and stores "Sommer" as the password.
  void Configure() {
    quibtest::QuibResult r = Run(
        {"/c"},
        "key TAB\n"        // Cancel
        "key TAB\n"        // the protection box
        "key SPACE\n"      // on: the set-password button comes alive
        "key shift+TAB\n"  // the set-password button
        "key SPACE\n"
        "wait 200\n"
        "type Sommer\n"
        "key TAB\n"
        "type SOMMER\n"
        "key RETURN\n"  // stored
        "wait 200\n"
        "key RETURN\n");  // OK of the configuration: the focus is back on it
    ASSERT_EQ(r.exit_code, 1) << r.stderr_text;
    auto ends = r.Events("dialog-end");
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0], "dialog-end id=2000 result=1");
    EXPECT_EQ(ends[1], "dialog-end id=2003 result=0");
    // The password is stored scrambled, and the trace never shows it.
    std::string ini = Ini();
    EXPECT_EQ(ini.find("Sommer"), std::string::npos);
    EXPECT_EQ(ini.find("SOMMER"), std::string::npos);
    EXPECT_NE(ini.find("Password="), std::string::npos);
    EXPECT_NE(ini.find("PWProtected=1"), std::string::npos);
    for (const auto& line : r.trace) {
      EXPECT_EQ(line.find("ommer"), std::string::npos) << line;
      EXPECT_EQ(line.find("OMMER"), std::string::npos) << line;
    }
    ExpectOtherLinesKept();
  }
};

// The first move after the start is the baseline; the next one, more than
// 3 pixels away, asks for the password.
const char kWakeUp[] =
    "wait 300\nmove 320 240\nwait 100\nmove 340 260\nwait 300\n";

TEST_F(Loop, PasswordInAnotherCaseEndsTheSaver) {
  Configure();
  std::string before = Ini();
  quibtest::QuibResult r =
      Run({"/s"}, std::string(kWakeUp) + "type sOMMER\nkey RETURN\n");
  EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
  auto shown = r.Events("dialog-shown");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(quibtest::QuibResult::Field(shown[0], "id"), "2001");
  EXPECT_TRUE(r.Has("dialog-end id=2001 result=1"));
  EXPECT_TRUE(r.Has("exit code=0"));
  EXPECT_EQ(Ini(), before);  // the saver writes nothing
}

TEST_F(Loop, AWrongPasswordShowsTheNoticeAndTheSaverGoesOn) {
  Configure();
  quibtest::QuibResult r =
      Run({"/s"}, std::string(kWakeUp) +
                      "type Winter\nkey RETURN\n"  // the notice
                      "wait 200\nkey RETURN\n"     // dismissed: the saver stays
                      "wait 1000\n"
                      "move 300 200\nwait 100\nmove 280 180\nwait 300\n"
                      "type sommer\nkey RETURN\n");
  EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
  std::vector<std::string> ids;
  for (const auto& line : r.Events("dialog-shown"))
    ids.push_back(quibtest::QuibResult::Field(line, "id"));
  EXPECT_EQ(ids, (std::vector<std::string>{"2001", "2002", "2001"}));
  auto ends = r.Events("dialog-end");
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_EQ(ends[0], "dialog-end id=2002 result=1");
  EXPECT_EQ(ends[1], "dialog-end id=2001 result=0");
  EXPECT_EQ(ends[2], "dialog-end id=2001 result=1");
  ExpectOtherLinesKept();
}

TEST_F(Loop, ChangingThePasswordNeedsTheOldOne) {
  Configure();
  // A wrong old password, then the right one in another case and a new one.
  quibtest::QuibResult r = Run(
      {"/c"},
      "key TAB\nkey TAB\nkey SPACE\nwait 200\n"  // the set-password button
      "type Winter\nkey RETURN\nwait 200\n"      // 1006
      "key RETURN\nwait 200\n"
      "type sommer\nkey TAB\ntype Herbst\nkey TAB\ntype herbst\nkey RETURN\n"
      "wait 200\nkey ESCAPE\n");  // Cancel keeps the new password
  EXPECT_EQ(r.exit_code, 1);
  auto boxes = r.Events("messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  // The trace is UTF-8, this source's literals code page 1252.
  const char8_t caption[] = u8"Kennwortänderung";
  EXPECT_EQ(quibtest::QuibResult::Field(boxes[0], "caption"),
            reinterpret_cast<const char*>(caption));
  EXPECT_TRUE(r.Has("dialog-end id=2000 result=1"));

  quibtest::QuibResult s =
      Run({"/s"}, std::string(kWakeUp) + "type HERBST\nkey RETURN\n");
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_FALSE(s.Has("dialog-shown id=2002"));
  ExpectOtherLinesKept();
}

}  // namespace
