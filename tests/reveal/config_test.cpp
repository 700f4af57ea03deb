// The configuration dialog, driven through its real template by keys and
// clicks: the switches, the set-password button, what OK and Cancel write,
// and the 3D-controls kit around it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "kernel/testing.h"
#include "kits/ctl3d.h"
#include "password/module_fixture.h"
#include "password/other_savers.h"
#include "reveal/reveal.h"

namespace {

using quibtest::Click;
using quibtest::Key;
using quibtest::kOtherSaverLines;
using quibtest::Scrambled;
using quibtest::Type;

// ---- the fixture ----

constexpr int kProtect = 118, kSetPassword = 119, kSound = 2010;

// Opens the configuration dialog and plays a list of steps against it, then looks at what was left
// in the settings file and the trace. Run() hands the steps to a driver before it calls
// ShowSaverConfigDialog(), which returns only when the dialog has ended, so the last step must
// close it. A step usually ends with a key or click and the next one checks the effect. The small
// helpers work on the active window, so the same ones serve the change-password dialog while that
// lies on top.
class ConfigDialog : public quibtest::ModuleDialogTest {
 protected:
  int Run(std::vector<std::function<void()>> steps) {
    quibtest::DialogDriver driver(std::move(steps));
    return ShowSaverConfigDialog(hMainInstance);
  }
};

HWND Dialog() { return GetActiveWindow(); }
HWND Item(int id) { return GetDlgItem(Dialog(), id); }
bool Enabled(int id) { return IsWindowEnabled(Item(id)) != 0; }
UINT Checked(int id) { return IsDlgButtonChecked(Dialog(), id); }
// Tells the two dialogs apart by caption alone. Anything other than "Quib" counts as 2000, an
// empty caption included.
int DialogId(HWND dlg) {
  char caption[64] = {};
  GetWindowText(dlg, caption, sizeof(caption));
  return std::string(caption) == "Quib" ? 2003 : 2000;
}

TEST_F(ConfigDialog, SetPasswordButtonFollowsEveryChangeOfProtection) {
  int result = Run({
      [] {
        EXPECT_EQ(GetFocus(), Item(IDOK));
        EXPECT_EQ(Checked(kProtect), 0u);
        EXPECT_FALSE(Enabled(kSetPassword));
        Key("alt+W");  // "Kenn&wortschutz"
      },
      [] {
        EXPECT_EQ(Checked(kProtect), 1u);
        EXPECT_TRUE(Enabled(kSetPassword));
        Key("alt+W");
      },
      [] {
        EXPECT_EQ(Checked(kProtect), 0u);
        EXPECT_FALSE(Enabled(kSetPassword));
        // The mnemonic has moved the focus to the check box, so SPACE toggles it a third time: 0,
        // 1, 0, 1.
        EXPECT_EQ(GetFocus(), Item(kProtect));
        Key("SPACE");
      },
      [] {
        EXPECT_EQ(Checked(kProtect), 1u);
        EXPECT_TRUE(Enabled(kSetPassword));
        // Cancels with the box ticked, so there is a change that must not reach the file.
        Key("ESCAPE");
      },
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Ini(), "");  // Cancel wrote nothing
  EXPECT_EQ(Trace().find("profile-write"), std::string::npos);
}

// The box lies inside its group box: a click goes through the frame to it.
TEST_F(ConfigDialog, AClickOnProtectionTicksItAndEnablesTheButton) {
  int result = Run({
      [] { Click(Item(kProtect)); },
      [] {
        EXPECT_EQ(Checked(kProtect), 1u);
        EXPECT_TRUE(Enabled(kSetPassword));
        Click(Item(kProtect));
      },
      [] {
        EXPECT_EQ(Checked(kProtect), 0u);
        EXPECT_FALSE(Enabled(kSetPassword));
        Key("ESCAPE");
      },
  });
  EXPECT_EQ(result, 0);
}

// OK writes both switches every time, as 0 or 1, whatever was stored.
struct Stored {
  // Appended to the other savers' lines to form the file the dialog starts from. The shown values
  // are what the boxes display at first, the written ones what OK leaves behind.
  const char* saver_lines;  // the saver's section, or ""
  UINT sound_shown, protect_shown;
  bool toggle_protect;
  const char* sound_written;
  const char* protect_written;
};

class ConfigOk : public ConfigDialog,
                 public ::testing::WithParamInterface<Stored> {};

TEST_P(ConfigOk, WritesSoundAndProtectionAsZeroOrOne) {
  Stored s = GetParam();
  WriteIni(std::string(kOtherSaverLines) + s.saver_lines);
  int result = Run({
      [s] {
        EXPECT_EQ(Checked(kSound), s.sound_shown);
        EXPECT_EQ(Checked(kProtect), s.protect_shown);
        // The button has to match the stored protection from the start, not only after a click.
        EXPECT_EQ(Enabled(kSetPassword), s.protect_shown != 0);
        if (s.toggle_protect) Key("alt+W");
      },
      [] { Click(Item(IDOK)); },
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Value("ScreenSaver.Quib", "Sound"), s.sound_written);
  EXPECT_EQ(Value("ScreenSaver.Quib", "PWProtected"), s.protect_written);
  // Searching backwards from position 0 can match only at the very start, so this demands that the
  // other savers' lines still open the file unchanged.
  EXPECT_EQ(Ini().rfind(kOtherSaverLines, 0), 0u) << Ini();
  // The file cannot show that a value was written again unchanged, as with Sound=1 staying "1";
  // the trace line does.
  EXPECT_NE(Trace().find("profile-write file=\"control.ini\" "
                         "section=\"ScreenSaver.Quib\" key=\"Sound\" value=\"" +
                         std::string(s.sound_written) + "\""),
            std::string::npos)
      << Trace();
}

// In the row with PWProtected=7 alone, the box shows 1 and one toggle writes "0". In the last row
// "x" and "-" hold no digits and read as 0, so the toggle writes protection as "1".
INSTANTIATE_TEST_SUITE_P(
    StoredValues, ConfigOk,
    ::testing::Values(
        Stored{"", 0, 0, false, "0", "0"},
        Stored{"[ScreenSaver.Quib]\r\nSound=1\r\nPWProtected=0\r\n", 1, 0,
               false, "1", "0"},
        Stored{"[ScreenSaver.Quib]\r\nSound=0\r\nPWProtected=1\r\n", 0, 1, true,
               "0", "0"},
        // Any nonzero value is on, and one click turns it off.
        Stored{"[ScreenSaver.Quib]\r\nSound=7\r\nPWProtected=7\r\n", 1, 1,
               false, "1", "1"},
        Stored{"[ScreenSaver.Quib]\r\nPWProtected=7\r\n", 0, 1, true, "0", "0"},
        Stored{"[ScreenSaver.Quib]\r\nSound=x\r\nPWProtected=-\r\n", 0, 0, true,
               "0", "1"}));

// The nested dialog stores the password itself when it is confirmed, so cancelling the outer
// dialog afterwards cannot take it back. The protection tick waits for the outer OK and is lost.
TEST_F(ConfigDialog, CancelKeepsThePasswordSetMeanwhileButNotTheSwitches) {
  WriteIni(kOtherSaverLines);
  int result = Run({
      [] { Key("alt+W"); },
      [] { Key("alt+K"); },  // "&Kennwort einstellen..."
      [] {
        EXPECT_EQ(DialogId(Dialog()), 2000);
        Type("abc");
        Key("TAB");
        // Differs from the first entry only in case and is still accepted as the same password.
        Type("ABC");
        Key("RETURN");
      },
      [] {
        EXPECT_EQ(DialogId(Dialog()), 2003);
        EXPECT_EQ(GetFocus(), Item(IDOK));
        Click(Item(IDCANCEL));
      },
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Value("ScreenSaver", "Password"), Scrambled("abc"));
  EXPECT_EQ(Value("ScreenSaver.Quib", "PWProtected"), "<none>");
  EXPECT_EQ(Ini().rfind(kOtherSaverLines, 0), 0u) << Ini();
}

// The message boxes shown so far whose text begins with `start`.
int Boxes(const std::string& trace, const std::string& start) {
  std::string line = "messagebox owner=";
  std::string text = "text=\"" + plat::cp1252::ToUtf8(start);
  int n = 0;
  for (size_t at = trace.find(line); at != std::string::npos;
       at = trace.find(line, at + 1)) {
    std::string l = trace.substr(at, trace.find('\n', at) - at);
    if (l.find(text) != std::string::npos &&
        l.find("caption=\"Quib\"") != std::string::npos &&
        l.find("type=0x0010") != std::string::npos)
      ++n;
  }
  return n;
}

// Switches that cannot be written are reported in a box of the dialog,
// which stays open as it was; an OK that can write then ends it.
TEST_F(ConfigDialog, SwitchesNotWrittenKeepTheDialogOpen) {
  WriteIni(kOtherSaverLines);
  int result = Run({
      [] {
        Key("alt+W");
        Key("alt+M");
        plat::kernel::testing::InterruptNextProfileWrite();
        Key("RETURN");
      },
      [this] {
        EXPECT_EQ(Boxes(Trace(), "Die Einstellungen konnten nicht"), 1);
        Key("RETURN");
      },
      [this] {
        EXPECT_EQ(Ini(), kOtherSaverLines);
        EXPECT_EQ(DialogId(Dialog()), 2003);
        EXPECT_EQ(Checked(kProtect), 1u);
        EXPECT_EQ(Checked(kSound), 1u);
        Key("RETURN");
      },
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Value("ScreenSaver.Quib", "Sound"), "1");
  EXPECT_EQ(Value("ScreenSaver.Quib", "PWProtected"), "1");
}

// A password set in the dialog that could not be written keeps protection
// from being switched on: OK reports it and writes nothing, until the
// password is stored or protection is off again.
TEST_F(ConfigDialog, ProtectionIsNotSwitchedOnWithAPasswordNotWritten) {
  auto set_password = [](bool fails) {
    return [fails] {
      EXPECT_EQ(DialogId(Dialog()), 2000);
      Type("abc");
      Key("TAB");
      Type("abc");
      if (fails) plat::kernel::testing::InterruptNextProfileWrite();
      Key("RETURN");
    };
  };
  for (bool untick : {true, false}) {
    SCOPED_TRACE(untick);
    WriteIni(kOtherSaverLines);
    int boxes = Boxes(Trace(), "Das Kennwort konnte nicht");
    std::vector<std::function<void()>> steps = {
        [] { Key("alt+W"); },
        [] { Key("alt+K"); },
        set_password(true),
        [] { Key("RETURN"); },  // the box of the change-password dialog
        [] { Key("ESCAPE"); },  // which then is cancelled
        [] {
          EXPECT_EQ(DialogId(Dialog()), 2003);
          Key("RETURN");
        },
        [this, boxes] {
          EXPECT_EQ(Boxes(Trace(), "Das Kennwort konnte nicht"), boxes + 1);
          Key("RETURN");
        },
        [this] {
          EXPECT_EQ(Ini(), kOtherSaverLines);
          EXPECT_EQ(DialogId(Dialog()), 2003);
        },
    };
    if (untick) {
      steps.push_back([] { Key("alt+W"); });
    } else {
      steps.push_back([] { Key("alt+K"); });  // once more, written this time
      steps.push_back(set_password(false));
    }
    steps.push_back([] { Key("RETURN"); });  // OK of the settings dialog
    EXPECT_EQ(Run(steps), 0);
    EXPECT_EQ(Value("ScreenSaver.Quib", "PWProtected"), untick ? "0" : "1");
    EXPECT_EQ(Value("ScreenSaver", "Password"),
              untick ? "<none>" : Scrambled("abc"));
  }
}

// However the change-password dialog ends, the focus comes back to OK.
class FocusAfterChange
    : public ConfigDialog,
      public ::testing::WithParamInterface<std::function<void()>> {};

TEST_P(FocusAfterChange, IsOnOk) {
  // Protection must be on from the start; otherwise the set-password button would be disabled and
  // TAB would pass it by.
  WriteIni("[ScreenSaver.Quib]\r\nPWProtected=1\r\n");
  std::function<void()> end_change = GetParam();
  int result = Run({
      [] {
        Key("TAB");
        Key("TAB");  // OK, Cancel, then the set-password button
      },
      [] {
        EXPECT_EQ(GetFocus(), Item(kSetPassword));
        Key("SPACE");
      },
      [end_change] {
        EXPECT_EQ(DialogId(Dialog()), 2000);
        end_change();
      },
      [] {
        EXPECT_EQ(DialogId(Dialog()), 2003);
        EXPECT_EQ(GetFocus(), Item(IDOK));
        // RETURN presses the push button that has the focus, so with the focus still on the
        // set-password button it would open the change dialog again instead of ending this one.
        Key("RETURN");  // OK, not the set-password button again
      },
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Value("ScreenSaver.Quib", "PWProtected"), "1");
}

// Two ways give the change up and the third completes it with matching entries, so both outcomes
// of the nested dialog are covered.
INSTANTIATE_TEST_SUITE_P(
    WaysToEnd, FocusAfterChange,
    ::testing::Values(std::function<void()>([] { Key("ESCAPE"); }),
                      std::function<void()>([] { Click(Item(IDCANCEL)); }),
                      std::function<void()>([] {
                        Type("neu");
                        Key("TAB");
                        Type("neu");
                        Key("RETURN");
                      })));

TEST_F(ConfigDialog,
       TheKitIsRegisteredWhileItRunsAndAcceptsTheSecondUnregister) {
  // Taken before the first round, so the check at the end allows for this one and finds only what
  // the dialog adds.
  long procs = plat::CountLive().procs;  // the F1 hook's
  // The second round shows that the kit can be registered again after it was fully released.
  for (int round = 0; round < 2; ++round) {
    int result = Run({
        [] {
          EXPECT_TRUE(plat::kits::Ctl3dDialogsSubclassed());
          Key("ESCAPE");
        },
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(plat::kits::Ctl3dDialogsSubclassed());
  }
  plat::LiveCounts live = plat::CountLive();
  EXPECT_EQ(live.windows, 0);
  EXPECT_EQ(live.procs, procs);
}

// The dialog's own unregister, at its last message, comes on top of the
// one after DialogBox: a registration made for the dialog alone ends with
// the dialog.
TEST_F(ConfigDialog, TheDialogUnregistersTheKitAtItsEnd) {
  Ctl3dRegister(hMainInstance);
  Ctl3dAutoSubclass(hMainInstance);
  // Without this the checks below would prove nothing, as the kit might never have been active.
  ASSERT_TRUE(plat::kits::Ctl3dDialogsSubclassed());
  // Hands the dialog procedure its last message directly, with no window, so that its own
  // unregister is seen apart from the one after DialogBox.
  EXPECT_FALSE(SCREENSAVERCONFIGUREDIALOG(HWND(), WM_NCDESTROY, 0, 0L));
  EXPECT_FALSE(plat::kits::Ctl3dDialogsSubclassed());
  Ctl3dUnregister(hMainInstance);  // the second one does no harm
  EXPECT_FALSE(plat::kits::Ctl3dDialogsSubclassed());
}

TEST_F(ConfigDialog, WriteSaverSettingWritesAnUnsignedDecimal) {
  LoadSaverStrings();
  WriteIni(kOtherSaverLines);
  // 65535 has all sixteen bits set: written as a signed 16-bit number it would come out as "-1".
  WriteSaverSetting("ScreenSaver.Quib", "Sound", 65535);
  EXPECT_EQ(Value("ScreenSaver.Quib", "Sound"), "65535");
  EXPECT_EQ(Ini().rfind(kOtherSaverLines, 0), 0u) << Ini();
}

}  // namespace
