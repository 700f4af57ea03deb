// Helpers of the dialog tests: a driver that runs steps from inside the
// modal loops of dialogs and message boxes, scripted input, and a fixture
// that runs the real quib against a settings directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e.h"
#include "win.h"

namespace quibtest {

// ---- in-process: steps run while the dialogs wait for input ----
//
// A hidden window of the test holds a timer. Timer messages come only when
// no input waits, so each step sees the dialogs after they have handled the
// input of the step before. The modal loops of dialogs and message boxes
// dispatch the timer too, so steps go on while they are open. A dialog
// still open well after the last step is cancelled, so a failing test never
// hangs; the driver fails the test then, and when steps are left undone.
class DialogDriver {
 public:
  explicit DialogDriver(std::vector<std::function<void()>> steps);
  ~DialogDriver();
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

 private:
  HWND hwnd_;
};

// Input goes through the headless backend's script, as in a scripted run:
// the commands run as soon as the module is idle, before the next step.
void Feed(const std::string& commands);
void Key(const std::string& name);
void Type(const std::string& text);  // nothing for ""
void Click(HWND hwnd);               // the middle of the window

// ---- files ----
std::string ReadFile(const std::string& path);

// Each line of `lines` is still in `text`, in the same order.
::testing::AssertionResult LinesKept(const std::string& text,
                                     const std::string& lines);

// ---- end to end: the real quib with a control.ini of the test ----
class IniRunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void WriteIni(const std::string& text);
  std::string Ini() const;
  // Runs quib with `args` and `script` on the fixture's settings directory.
  QuibResult Run(std::vector<std::string> args, const std::string& script);

  std::string windir_;
  std::vector<std::string> dirs_;
};

}  // namespace quibtest
