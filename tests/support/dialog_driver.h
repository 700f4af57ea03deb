// Helpers of the dialog tests: the driver that runs steps from inside the
// modal loops of dialogs and message boxes, scripted input, and a fixture
// that runs the real quib against a settings directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e.h"
#include "files.h"
#include "win.h"

namespace quibtest {

// ---- in-process: steps run while the dialogs wait for input ----
//
// A window's timer runs the steps, one a tick. Timer messages come only when
// no input waits, so each step sees the dialogs after they have handled the
// input of the step before. The modal loops of dialogs and message boxes
// dispatch the timer too, so steps go on while they are open, and a dialog
// still open well after the last step is cancelled, so a failing test
// never hangs.
class DialogDriver {
 public:
  using Step = std::function<void()>;
  using DialogStep = std::function<void(HWND dlg)>;

  // Steps on every tick of a hidden window of the driver's own. The driver
  // fails the test when a dialog is left open after the last step, and
  // when steps are left undone.
  explicit DialogDriver(std::vector<Step> steps);
  // Steps handed the dialog that holds the focus, on the ticks when one
  // does, from the timer of `window` (one of the test's that stays alive,
  // as the saver window under test). A long scripted wait keeps the
  // platform's clock running while the modal loops wait.
  DialogDriver(HWND window, std::vector<DialogStep> steps);
  ~DialogDriver();
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

  // Each dialog the steps were handed, once, in order.
  const std::vector<HWND>& DialogsSeen() const;

 private:
  HWND own_window_ = HWND();
  HWND timer_window_ = HWND();
};

// Steps of the dialog form: the text into the unlock prompt's entry and OK,
// a button pressed, a look at the dialog.
DialogDriver::DialogStep TypeEntry(std::string text);
DialogDriver::DialogStep Press(int id);
DialogDriver::DialogStep Look(std::function<void(HWND)> f);

// Input goes through the headless backend's script, as in a scripted run:
// the commands run as soon as the module is idle, before the next step.
void Feed(const std::string& commands);
void Key(const std::string& name);
void Type(const std::string& text);  // nothing for ""
void Click(HWND hwnd);               // the middle of the window

// ---- files ----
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
