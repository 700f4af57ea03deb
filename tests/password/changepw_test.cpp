// The change-password dialog, driven through its real template by keys and
// clicks: the enabling rules, the checks on OK, Cancel, and help on F1 and
// on the Help button.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "kernel/testing.h"
#include "password/module_fixture.h"

namespace {

using quibtest::Click;
using quibtest::Key;
using quibtest::Scrambled;
using quibtest::Type;

// ---- the fixture ----

constexpr int kOld = 104, kNew = 105, kCheck = 106, kHelp = 109;
constexpr int kOldLabel = 100, kNewLabel = 101, kCheckLabel = 102;

// Text as the trace shows it: UTF-8, with \n and quotes escaped.
std::string TraceText(const std::string& ansi) {
  std::string out;
  for (char c : plat::cp1252::ToUtf8(ansi)) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1))
    ++n;
  return n;
}

class ChangePassword : public quibtest::ModuleDialogTest {
 protected:
  void SetUp() override {
    ModuleDialogTest::SetUp();
    LoadSaverStrings();
  }

  // Stores `plain` as the password, among lines of other savers.
  void StorePassword(const char* plain) {
    WriteIni(
        "; settings of the savers\r\n[ScreenSaver.Other]\r\nSpeed=3\r\n"
        "[ScreenSaver]\r\nPassword=" +
        Scrambled(plain) + "\r\n[Other]\r\nKey=Value\r\n");
  }
  std::string StoredPassword() const {
    return Value("ScreenSaver", "Password");
  }

  int RunDialog(std::vector<std::function<void()>> steps) {
    quibtest::DialogDriver driver(std::move(steps));
    return DialogBox(hMainInstance, MAKEINTRESOURCE(2000), HWND(),
                     DLGCHANGEPASSWORD);
  }
};

HWND Dialog() { return GetActiveWindow(); }
HWND Item(int id) { return GetDlgItem(Dialog(), id); }
bool Enabled(int id) { return IsWindowEnabled(Item(id)) != 0; }
int DefaultId() { return LOWORD(SendMessage(Dialog(), DM_GETDEFID, 0, 0L)); }
std::string ItemText(int id) {
  char buf[64] = {};
  GetDlgItemText(Dialog(), id, buf, sizeof(buf));
  return buf;
}

// ---- no password stored ----

TEST_F(ChangePassword, WithoutPasswordOnlyTheNewRowsAndCancelAsDefault) {
  int result = RunDialog({
      [] {
        EXPECT_FALSE(Enabled(kOld));
        EXPECT_FALSE(Enabled(kOldLabel));
        EXPECT_TRUE(Enabled(kNew));
        EXPECT_TRUE(Enabled(kNewLabel));
        EXPECT_TRUE(Enabled(kCheck));
        EXPECT_TRUE(Enabled(kCheckLabel));
        EXPECT_EQ(GetFocus(), Item(kNew));
        EXPECT_FALSE(Enabled(IDOK));
        EXPECT_EQ(DefaultId(), IDCANCEL);
        Key("RETURN");  // Enter acts as Cancel
      },
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Ini(), "");
  EXPECT_EQ(Trace().find("profile-write"), std::string::npos);
}

TEST_F(ChangePassword, OneCharacterEnablesOkAndMakesItDefaultDeletingReverses) {
  int result = RunDialog({
      [] { Type("a"); },
      [] {
        EXPECT_TRUE(Enabled(IDOK));
        EXPECT_EQ(DefaultId(), IDOK);
        Key("BACK");
      },
      [] {
        EXPECT_FALSE(Enabled(IDOK));
        EXPECT_EQ(DefaultId(), IDCANCEL);
        Key("ESCAPE");
      },
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Ini(), "");
}

TEST_F(ChangePassword, NewAndConfirmationDifferingInCaseStoreTheUpperForm) {
  int result = RunDialog({
      [] {
        Type("Geheim");
        Key("TAB");
        Type("gEHEIM");
        Key("RETURN");
      },
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(StoredPassword(), Scrambled("GEHEIM"));
  EXPECT_EQ(StoredPassword(), Scrambled("geheim"));
  // What was typed never shows in the trace.
  EXPECT_EQ(Trace().find("eheim"), std::string::npos);
  EXPECT_EQ(Trace().find("EHEIM"), std::string::npos);
}

TEST_F(ChangePassword, MismatchWithoutPasswordEmptiesBothAndRefocusesNew) {
  int result = RunDialog({
      [] {
        Type("eins");
        Key("TAB");
        Type("zwei");
        Key("RETURN");
      },
      [this] {
        EXPECT_NE(Trace().find("messagebox"), std::string::npos);
        EXPECT_NE(Trace().find(TraceText(szMismatchText)), std::string::npos);
        Key("RETURN");
      },
      [] {
        EXPECT_EQ(ItemText(kNew), "");
        EXPECT_EQ(ItemText(kCheck), "");
        EXPECT_EQ(GetFocus(), Item(kNew));
        Key("ESCAPE");
      },
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Ini(), "");
}

TEST_F(ChangePassword, AtMostTwentyCharactersAreTaken) {
  int result = RunDialog({
      [] {
        Type("abcdefghijklmnopqrstuvwxyz");
        Key("TAB");
        Type("ABCDEFGHIJKLMNOPQRST");
        Key("RETURN");
      },
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(StoredPassword(), Scrambled("ABCDEFGHIJKLMNOPQRST"));
}

// ---- a password stored ----

TEST_F(ChangePassword, WithPasswordTheNewRowsFollowTheOldField) {
  StorePassword("alt");
  std::string before = Ini();
  int result = RunDialog({
      [] {
        EXPECT_TRUE(Enabled(kOld));
        EXPECT_EQ(GetFocus(), Item(kOld));
        EXPECT_FALSE(Enabled(kNew));
        EXPECT_FALSE(Enabled(kNewLabel));
        EXPECT_FALSE(Enabled(kCheck));
        EXPECT_FALSE(Enabled(kCheckLabel));
        EXPECT_TRUE(Enabled(IDOK));
        EXPECT_EQ(DefaultId(), IDOK);
        Type("x");
      },
      [] {
        EXPECT_TRUE(Enabled(kNew));
        EXPECT_TRUE(Enabled(kNewLabel));
        EXPECT_TRUE(Enabled(kCheck));
        EXPECT_TRUE(Enabled(kCheckLabel));
        Key("BACK");
      },
      [] {
        EXPECT_FALSE(Enabled(kNew));
        EXPECT_FALSE(Enabled(kCheck));
        EXPECT_TRUE(Enabled(IDOK));
        Key("ESCAPE");
      },
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Ini(), before);  // Cancel writes nothing
}

// A wrong old password is reported whatever the new fields hold.
struct NewFields {
  const char* typed_new;
  const char* typed_check;
};

class WrongOldPassword : public ChangePassword,
                         public ::testing::WithParamInterface<NewFields> {};

TEST_P(WrongOldPassword, Shows1006AndEmptiesAllThree) {
  StorePassword("alt");
  std::string before = Ini();
  NewFields fields = GetParam();
  int result = RunDialog({
      [fields] {
        Type("falsch");
        Key("TAB");
        Type(fields.typed_new);
        Key("TAB");
        Type(fields.typed_check);
        Key("RETURN");
      },
      [this] {
        std::string box = "caption=\"" + TraceText(szChangeCaption) +
                          "\" text=\"" + TraceText(szBadOldText) +
                          "\" type=0x0010";
        EXPECT_NE(Trace().find(box), std::string::npos) << Trace();
        Key("RETURN");
      },
      [] {
        EXPECT_EQ(ItemText(kOld), "");
        EXPECT_EQ(ItemText(kNew), "");
        EXPECT_EQ(ItemText(kCheck), "");
        EXPECT_EQ(GetFocus(), Item(kOld));
        EXPECT_FALSE(Enabled(kNew));  // the emptied old field locks them
        Key("ESCAPE");
      },
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Ini(), before);
}

INSTANTIATE_TEST_SUITE_P(AnyNewFields, WrongOldPassword,
                         ::testing::Values(NewFields{"", ""},
                                           NewFields{"neu", "neu"},
                                           NewFields{"eins", "zwei"}));

// An old password whose stored form differs from the stored one only in
// the case of some byte is a wrong old password.
TEST_F(ChangePassword, AnOldPasswordWithACaseTwinOfTheStoredFormIsWrong) {
  auto twins = quibtest::CaseTwins();
  ASSERT_FALSE(twins.empty());
  auto [stored, other] = twins.front();
  StorePassword(stored.c_str());
  std::string before = Ini();
  static std::string typed;
  typed = other;
  int result = RunDialog({
      [] {
        Type(typed.c_str());
        Key("TAB");
        Type("neu");
        Key("TAB");
        Type("neu");
        Key("RETURN");
      },
      [this] {
        EXPECT_NE(Trace().find(TraceText(szBadOldText)), std::string::npos);
        Key("RETURN");
      },
      [] { Key("ESCAPE"); },
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Ini(), before);
}

TEST_F(ChangePassword, CorrectOldButMismatchShows1004AndKeepsTheOldField) {
  StorePassword("alt");
  int result = RunDialog({
      [] {
        Type("ALT");
        Key("TAB");
        Type("eins");
        Key("TAB");
        Type("zwei");
        Key("RETURN");
      },
      [this] {
        EXPECT_NE(Trace().find(TraceText(szMismatchText)), std::string::npos);
        Key("RETURN");
      },
      [] {
        EXPECT_EQ(ItemText(kOld), "ALT");
        EXPECT_EQ(ItemText(kNew), "");
        EXPECT_EQ(ItemText(kCheck), "");
        EXPECT_EQ(GetFocus(), Item(kNew));
        Type("drei");
        Key("TAB");
        Type("DREI");
        Key("RETURN");
      },
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(StoredPassword(), Scrambled("drei"));
}

// A password that cannot be written is reported in a box of the dialog,
// which stays open with its fields as they were; the next OK that can
// write stores it and ends the dialog.
TEST_F(ChangePassword, APasswordNotWrittenKeepsTheDialogOpen) {
  for (bool stored_before : {false, true}) {
    SCOPED_TRACE(stored_before);
    if (stored_before) StorePassword("alt");
    std::string before = Ini();
    int result = RunDialog({
        [stored_before] {
          if (stored_before) {
            Type("alt");
            Key("TAB");
          }
          Type("neu");
          Key("TAB");
          Type("neu");
          plat::kernel::testing::InterruptNextProfileWrite();
          Key("RETURN");
        },
        [stored_before, this] {
          std::string box = "caption=\"" + TraceText(szChangeCaption) +
                            "\" text=\"" +
                            TraceText(
                                "Das Kennwort konnte nicht gespeichert "
                                "werden.\n\nÜberprüfen Sie, ob die Datei "
                                "control.ini beschrieben werden kann, und "
                                "versuchen Sie es erneut.") +
                            "\" type=0x0010";
          EXPECT_EQ(Count(Trace(), box), stored_before ? 2u : 1u) << Trace();
          EXPECT_TRUE(fPasswordNotStored);
          Key("RETURN");
        },
        [stored_before, before, this] {
          EXPECT_EQ(Ini(), before);
          if (stored_before) {
            EXPECT_EQ(ItemText(kOld), "alt");
          }
          EXPECT_EQ(ItemText(kNew), "neu");
          EXPECT_EQ(ItemText(kCheck), "neu");
          Key("RETURN");
        },
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(StoredPassword(), Scrambled("neu"));
    EXPECT_FALSE(fPasswordNotStored);
    WriteIni("");
  }
}

TEST_F(ChangePassword, CorrectOldAndBothNewEmptyClearsThePassword) {
  StorePassword("alt");
  std::string before = Ini();
  int result = RunDialog({
      [] {
        Type("Alt");
        Key("RETURN");
      },
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(StoredPassword(), "");
  // Only the password line changed.
  std::string expected = before;
  std::string line = "Password=" + Scrambled("alt");
  expected.replace(expected.find(line), line.size(), "Password=");
  EXPECT_EQ(Ini(), expected);
}

// ---- help ----

std::string HelpLine(const char* command, long data, int result) {
  return "help command=" + std::string(command) +
         " data=" + std::to_string(data) + " result=" + std::to_string(result);
}

// F1 in each field of the dialog opens the password topic.
TEST_F(ChangePassword, F1InAnyFieldOpensTheHelpAt9000) {
  StorePassword("alt");
  int result = RunDialog({
      [] {
        Key("F1");  // in the old-password field
        Type("x");  // also unlocks the new rows
      },
      [] {
        EXPECT_EQ(ItemText(kOld), "x");  // F1 typed nothing
        Key("TAB");
        Key("F1");  // new password
        Key("TAB");
        Key("F1");  // confirmation
      },
      [] { Key("ESCAPE"); },
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Count(Trace(), HelpLine("HELP_CONTEXT", 9000, 1)), 3u) << Trace();
  EXPECT_EQ(Count(Trace(), HelpLine("HELP_QUIT", 0, 1)), 1u);
}

TEST_F(ChangePassword, HelpButtonOpensTheTopicAndOkQuitsIt) {
  int result = RunDialog({
      [] { Click(Item(kHelp)); },
      [this] {
        EXPECT_EQ(Count(Trace(), HelpLine("HELP_CONTEXT", 9000, 1)), 1u);
        EXPECT_EQ(Trace().find("HELP_QUIT"), std::string::npos);
        SetFocus(Item(kNew));
        Type("neu");
        Key("TAB");
        Type("neu");
        Key("RETURN");
      },
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Count(Trace(), HelpLine("HELP_QUIT", 0, 1)), 1u);
  EXPECT_EQ(plat::CountLive().windows, 0);  // the viewer is gone
}

// The flag of a successful request outlives the dialog: a later opening
// tells help to quit when it ends, even without a request of its own.
TEST_F(ChangePassword, HelpStartedInAnEarlierOpeningIsQuitLater) {
  EXPECT_EQ(RunDialog({[] { Key("F1"); }, [] { Key("ESCAPE"); }}), 0);
  EXPECT_EQ(Count(Trace(), HelpLine("HELP_QUIT", 0, 1)), 1u);
  EXPECT_EQ(RunDialog({[] { Key("ESCAPE"); }}), 0);
  EXPECT_EQ(Count(Trace(), HelpLine("HELP_QUIT", 0, 1)), 2u);
  EXPECT_EQ(Count(Trace(), "HELP_CONTEXT"), 1u);
}

// A module without the help text: the failure box shows string 1008 under
// "Quib", and as the last request failed, Cancel asks nothing of help.
class ChangePasswordWithoutHelpText : public ChangePassword {
 protected:
  void Configure(plat::RuntimeOptions& options) override {
    ChangePassword::Configure(options);
    image_.assign(options.resources.begin(), options.resources.end());
    const char16_t name[] = u"HELPTEXT";
    std::string pattern(reinterpret_cast<const char*>(name), 16);
    std::string bytes(image_.begin(), image_.end());
    size_t at = bytes.find(pattern);
    ASSERT_NE(at, std::string::npos);
    image_[at] = 'X';  // the help text's type is another now
    options.resources = image_;
  }
  std::vector<uint8_t> image_;
};

TEST_F(ChangePasswordWithoutHelpText, HelpFailureShowsString1008) {
  char text[255] = {};
  LoadString(hMainInstance, 1008, text, sizeof(text));
  ASSERT_NE(text[0], '\0');
  int result = RunDialog({
      [] { Key("F1"); },
      [&text, this] {
        std::string box =
            "caption=\"Quib\" text=\"" + TraceText(text) + "\" type=0x0000";
        EXPECT_NE(Trace().find(box), std::string::npos) << Trace();
        Key("RETURN");
      },
      [] {
        EXPECT_EQ(GetFocus(), Item(kNew));  // the dialog stays as it was
        Key("ESCAPE");
      },
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Count(Trace(), HelpLine("HELP_CONTEXT", 9000, 0)), 1u);
  EXPECT_EQ(Trace().find("HELP_QUIT"), std::string::npos);
}

}  // namespace
