// Answers the unlock prompt and the wrong-password notice from inside their
// modal loops. A timer of a window that stays alive (the saver window under
// test) fires while the dialogs run; each firing hands the dialog that holds
// the focus to the next step. A dialog still up when the steps have run out
// is cancelled, so a failing test never hangs. A long scripted wait keeps
// the platform's clock running while the modal loops wait.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "backend/headless.h"
#include "win.h"

namespace prompt_driver {

using Step = std::function<void(HWND dlg)>;

struct State {
  HWND timer_window;
  std::deque<Step> steps;
  std::vector<HWND> dialogs_seen;  // each dialog once, in order
  int idle_ticks = 0;
};

inline State& S() {
  static State s;
  return s;
}

constexpr UINT kTimerId = 0x7A11;

// The top-level window of the focus, when it is a window other than the
// timer's: the dialog running its modal loop.
inline HWND ActiveDialog() {
  HWND h = GetFocus();
  if (!h) h = GetActiveWindow();
  if (!h) return nullptr;
  while (GetWindowLong(h, GWL_STYLE) & WS_CHILD) {
    HWND parent = GetParent(h);
    if (!parent) break;
    h = parent;
  }
  return h == S().timer_window ? HWND() : h;
}

inline void Tick(HWND, UINT, UINT, DWORD) {
  HWND dlg = ActiveDialog();
  if (!dlg) return;
  auto& seen = S().dialogs_seen;
  bool fresh = seen.empty() || seen.back() != dlg;
  if (fresh) seen.push_back(dlg);
  if (S().steps.empty()) {
    if (++S().idle_ticks > 20) PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  S().idle_ticks = 0;
  Step step = std::move(S().steps.front());
  S().steps.pop_front();
  step(dlg);
}

inline void Start(HWND timer_window, std::deque<Step> steps) {
  S() = State{};
  S().timer_window = timer_window;
  S().steps = std::move(steps);
  SetTimer(timer_window, kTimerId, 10, &Tick);
  plat::headless::Feed("wait 600000\n");
}

inline void Stop() {
  KillTimer(S().timer_window, kTimerId);
  S() = State{};
}

// Steps.
inline Step Type(std::string text) {
  return [text](HWND dlg) {
    SetDlgItemText(dlg, 107, text.c_str());
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  };
}
inline Step Press(int id) {
  return [id](HWND dlg) { PostMessage(dlg, WM_COMMAND, WPARAM(id), 0); };
}
inline Step Look(std::function<void(HWND)> f) { return f; }

}  // namespace prompt_driver
