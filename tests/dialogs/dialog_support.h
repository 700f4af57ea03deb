// Helpers of the dialog tests: a fixture that runs scripted input through
// the headless backend while a dialog's modal loop runs, with checks
// between the script's steps, and a recording dialog procedure.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform_test.h"
#include "win.h"

namespace dlgtest {

// One step: input for the headless backend, then a check that runs once
// that input has been handled and the module is idle again.
struct Step {
  std::string script;
  std::function<void()> check;
};

// What the recording procedure saw.
struct Record {
  HWND dlg;
  std::vector<std::pair<WORD, WORD>> commands;  // id, notification code
  std::vector<HWND> senders;  // the window in each command's lParam
  int init_calls = 0;
  std::vector<UINT> user_messages;  // WM_USER and above
};

class DialogTest : public quibtest::PlatformTest {
 protected:
  void Configure(plat::RuntimeOptions& options) override;
  void SetUp() override;
  void TearDown() override;

  // Runs dialog `id` of the test resources with the recording procedure,
  // feeding `steps` one after the other; answers DialogBox's result.
  int Run(int id, std::vector<Step> steps, HWND owner = HWND());
  // Feeds the steps and runs `body` (which runs a modal loop of its own).
  void Drive(std::vector<Step> steps, const std::function<void()>& body);

  HINSTANCE Inst() const;
  HWND Item(int id) const { return GetDlgItem(record_.dlg, id); }
  int FocusId() const;
  // A control's rectangle in its dialog's client coordinates.
  RECT RectInDialog(HWND control) const;
  std::string Text(int id) const;
  bool Saw(WORD id, WORD code) const;

 public:
  // Called at WM_INITDIALOG; its answer is the procedure's answer.
  std::function<BOOL(HWND)> on_init_;
  // Called at WM_COMMAND before the default reaction (IDOK/IDCANCEL end
  // the dialog); answering true skips that reaction.
  std::function<bool(WORD id, WORD code)> on_command_;
  Record record_;
};

// The picture of a screen rectangle, 0x00RRGGBB rows top-down.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};
Picture Grab(const RECT& screen_rect);
bool WriteBmp(const std::string& path, const Picture& p);
bool ReadBmp(const std::string& path, Picture* p);
// The share of pixels that differ by more than `tolerance` in a channel;
// 1 when the sizes differ.
double Difference(const Picture& a, const Picture& b, int tolerance);

}  // namespace dlgtest
