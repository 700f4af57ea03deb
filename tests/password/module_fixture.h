// Fixtures of the module's unit tests: the names start-up and the dialogs
// load, a stand-in for the saver window, and the dialogs run in process
// with the F1 hook in place.
#pragma once

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "backend/headless.h"
#include "core/runtime.h"
#include "frame/frame.h"
#include "kernel/resources.h"
#include "password/password.h"
#include "support/dialog_driver.h"
#include "support/platform_test.h"

namespace quibtest {

// Registers a class of the test with no icon and no cursor.
inline ATOM RegisterTestClass(LPCSTR name, WNDPROC proc, HINSTANCE inst,
                              UINT style = 0, HBRUSH background = HBRUSH()) {
  WNDCLASS wc = {};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = inst;
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return RegisterClass(&wc);
}

inline std::string Scrambled(const char* text) {
  char buf[MAX_PASSWORD + 1] = {};
  std::snprintf(buf, sizeof(buf), "%s", text);
  ScramblePassword(buf);
  return buf;
}

// Three-character passwords of A-Z and 0-9 whose stored forms are
// different strings that differ only in the case of some byte.
inline std::vector<std::pair<std::string, std::string>> CaseTwins() {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::map<std::string, std::pair<std::string, std::string>> seen;
  std::vector<std::pair<std::string, std::string>> twins;
  for (char a : alphabet)
    for (char b : alphabet)
      for (char c : alphabet) {
        std::string plain = {a, b, c};
        std::string stored = Scrambled(plain.c_str());
        std::string folded = stored;
        AnsiUpper(folded.data());
        auto [it, fresh] = seen.try_emplace(folded, plain, stored);
        if (!fresh && it->second.second != stored)
          twins.emplace_back(it->second.first, plain);
      }
  return twins;
}

// A full-screen, topmost, black popup of a class of the test stands in for
// the saver window; the settings names are loaded as start-up and the
// saver window's creation load them.
class SaverWindowTest : public PlatformTest {
 protected:
  SaverWindowTest(LPCSTR class_name, WNDPROC proc, UINT class_style)
      : class_name_(class_name), proc_(proc), class_style_(class_style) {}

  void SetUp() override {
    PlatformTest::SetUp();
    hMainInstance = HINSTANCE(1);
    LoadString(hMainInstance, 1007, szSaverSection, sizeof(szSaverSection));
    LoadSaverStrings();
    ASSERT_TRUE(RegisterTestClass(class_name_, proc_, hMainInstance,
                                  class_style_,
                                  (HBRUSH)GetStockObject(BLACK_BRUSH)));
    saver_ = CreateWindowEx(
        WS_EX_TOPMOST, class_name_, "", WS_POPUP | WS_VISIBLE, 0, 0,
        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), NULL,
        NULL, hMainInstance, NULL);
    ASSERT_TRUE(saver_);
    hMainWindow = saver_;
  }
  void TearDown() override {
    if (IsWindow(saver_)) DestroyWindow(saver_);
    UnregisterClass(class_name_, hMainInstance);
    hMainWindow = NULL;
    EXPECT_EQ(plat::CountLive().Total(), 0);  // the test left nothing behind
    PlatformTest::TearDown();
  }

  // Protection on in the saver's section.
  void Protect(const char* value = "1") {
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.Quib", "PWProtected",
                                          value, "control.ini"));
  }

  HWND saver_ = HWND();

 private:
  LPCSTR class_name_;
  WNDPROC proc_;
  UINT class_style_;
};

// The change-password and configuration dialogs run in process, driven by
// steps (DialogDriver), with the help message registered and the F1 hook
// installed as start-up does; no saver window exists.
class ModuleDialogTest : public PlatformTest {
 protected:
  // Time runs on while the dialogs wait, so the driver's timer fires; a
  // dialog that never ends meets the limit instead of hanging the test.
  void Configure(plat::RuntimeOptions& options) override {
    options.limit_ms = 10 * 60 * 1000;
  }
  void SetUp() override {
    PlatformTest::SetUp();
    plat::headless::SetRunOut(plat::headless::RunOut::kRunToLimit);
    hMainInstance = plat::kernel::ModuleInstance();
    hMainWindow = HWND();
    LoadString(hMainInstance, 1007, szSaverSection, sizeof(szSaverSection));
    wHelpMessage = RegisterWindowMessage(szSaverSection);
    InstallHelpHook(hMainInstance);
  }
  void TearDown() override {
    RemoveHelpHook();
    PlatformTest::TearDown();
  }

  std::string IniPath() const { return WinDir() + "/control.ini"; }
  void WriteIni(const std::string& text) {
    std::ofstream(IniPath(), std::ios::binary) << text;
  }
  std::string Ini() const { return ReadFile(IniPath()); }
  // A value of control.ini; "<none>" when the key is absent.
  std::string Value(const char* section, const char* key) const {
    char buf[64] = {};
    GetPrivateProfileString(section, key, "<none>", buf, sizeof(buf),
                            "control.ini");
    return buf;
  }
};

}  // namespace quibtest
