// The headless backend's controls for scripted runs and in-process tests.
//
// Input comes from script text, one command a line (`#` starts a comment):
//   wait MS          MS milliseconds of platform time pass (timers fire)
//   move X Y         the pointer to screen X, Y; always a pointer move
//   down|up|click BUTTON    left, right or middle, at the pointer
//   key NAME         press and release: F1..F12, RETURN, ESCAPE, TAB, SPACE,
//                    BACK, DELETE, INSERT, HOME, END, PRIOR, NEXT, LEFT,
//                    RIGHT, UP, DOWN, a letter or digit; modifiers as in
//                    shift+TAB, ctrl+ESCAPE, alt+F4 (names ignore case)
//   type TEXT        the characters of TEXT (UTF-8), one key each
//   snap FILE        the screen to FILE (.png or .bmp): a relative path
//                    without "..", so a script writes only below the run's
//                    working directory
//
// Commands run when the module is idle: when GetMessage finds nothing to
// take (no posted message, input, paint or due timer). Each input command
// (one key of `type` at a time) is delivered, then the module runs until it
// is idle again; `wait` lets time pass to the next timer or to its end,
// whichever comes first; `snap` shows what the module has drawn so far.
// The virtual clock moves only while the module waits (and while a
// synchronous sound plays), jumping straight to the next timer or the end
// of a wait, so a minute of platform time takes a few milliseconds. A wait
// that ends while a synchronous sound holds the module lets the commands
// after it run at their time: their input waits in the queue until the
// sound has ended, a snapshot shows the screen as it is then.
//
// When the script has run out, what happens depends on RunOut:
//   kRunToLimit   time runs on (timers keep firing) until the limit; this is
//                 the real executable: at QUIB_LIMIT_MS it writes `limit`
//                 and ends the process with exit code 124.
//   kQuit         (the default in-process) the next time the module waits,
//                 GetMessage answers WM_QUIT (FALSE), and keeps answering
//                 it, so every loop under test ends instead of hanging.
// In-process, reaching the limit writes `limit` and then behaves as kQuit;
// only the executable (SetExitAtLimit) ends the process.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "backend/backend.h"

namespace plat::headless {

// Appends commands to the input; a run that had quit because its script
// ran out goes on with them (unless the limit has passed). A bad line adds
// nothing of the text and answers false with a message naming the line ("line
// 3: unknown command 'jump'") in *error.
bool Feed(std::string_view script, std::string* error = nullptr);

enum class RunOut { kQuit, kRunToLimit };
void SetRunOut(RunOut mode);

// The process ends with exit code 124 at the limit (the host sets it).
void SetExitAtLimit(bool on);

// Every command fed so far has run (a running `wait` counts as not run).
bool ScriptDone();
// The limit was reached (in-process runs only; the executable has ended).
bool LimitReached();

// The message of a QUIB_SCRIPT file that could not be read or parsed at
// start ("" when it was fine); the host stops the run with exit code 2.
const std::string& ScriptError();

// What the platform last told the backend of its visible top-level
// windows (TopWindowsChanged), topmost first.
const std::vector<TopWindow>& TopWindows();

// Writes the screen as it is now to a .png or .bmp file; false when the
// name or the write fails.
bool WriteSnapshot(const std::string& path, std::string* error = nullptr);

}  // namespace plat::headless
