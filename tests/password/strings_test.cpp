// The settings names and change-password messages come from the string
// table, byte for byte in the ANSI set.
#include <gtest/gtest.h>

#include <string>

#include "frame/frame.h"
#include "password/password.h"
#include "support/platform_test.h"

namespace {

class SaverStrings : public quibtest::PlatformTest {};

TEST_F(SaverStrings, LoadsTheNamesAndMessages) {
  hMainInstance = HINSTANCE(1);
  LoadSaverStrings();
  EXPECT_STREQ(szPWProtectedKey, "PWProtected");
  EXPECT_STREQ(szIniFile, "control.ini");
  EXPECT_STREQ(szPasswordSection, "ScreenSaver");
  EXPECT_STREQ(szPasswordKey, "Password");
  EXPECT_STREQ(szChangeCaption, "Kennwortänderung");
  EXPECT_STREQ(szMismatchText,
               "Die Einträge für Neues Kennwort und Kennwort neu eingeben "
               "stimmen nicht überein.\n\nVersuchen Sie es erneut.");
  EXPECT_STREQ(szBadOldText,
               "Der Eintrag für Ihr altes Kennwort ist ungültig.\n\nÜberprüfen "
               "Sie Ihr Kennwort und Versuchen Sie es erneut.");
  EXPECT_EQ(static_cast<unsigned char>(szChangeCaption[8]), 0xE4);
}

// The two strings loaded elsewhere: the saver section (start-up) and the
// help-failure text (the change-password dialog's help).
TEST_F(SaverStrings, TheSectionAndTheHelpFailureText) {
  char text[255] = {};
  EXPECT_EQ(LoadString(HINSTANCE(1), 1007, text, sizeof(text)), 16);
  EXPECT_STREQ(text, "ScreenSaver.Quib");
  LoadString(HINSTANCE(1), 1008, text, sizeof(text));
  EXPECT_STREQ(text,
               "Nicht genügend Speicherkapazität vorhanden, um Hilfe zu "
               "starten.\n\nSchließen Sie eine oder mehrere Applikationen und "
               "versuchen Sie es erneut.");
}

}  // namespace
