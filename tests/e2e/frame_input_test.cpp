// The saver ends on real input only: a key, a click, or pointer movement of
// more than 3 pixels from where the pointer first moved.
#include "frame_e2e.h"

namespace {

using namespace frame_e2e;

// The pointer starts at the centre of the screen (320, 240); the saver
// window, shown beneath it, hears of it there and takes its baseline.
TEST(FrameInput, EndsOnRealInputOnly) {
  struct Case {
    const char* name;
    const char* script;
    long earliest, latest;  // when the saver window goes
  } cases[] = {
      {"jitter of 3 is ignored",
       "move 320 240\nwait 100\nmove 322 241\nwait 100\nmove 321 238\n"
       "wait 1000\nkey SPACE\n",
       1200, 1300},
      {"a sum of 4 ends it",
       "move 320 240\nwait 100\nmove 322 242\nwait 1000\nkey SPACE\n", 100,
       199},
      {"four 1-pixel moves end it on the fourth",
       "move 320 240\nwait 100\nmove 321 240\nwait 100\nmove 322 240\n"
       "wait 100\nmove 323 240\nwait 100\nmove 324 240\nwait 1000\n"
       "key SPACE\n",
       400, 499},
      {"the first move of a still pointer ends it",
       "wait 100\nmove 560 240\nwait 1000\nkey SPACE\n", 100, 199},
      {"a key ends it", "wait 300\nkey A\nwait 1000\nkey SPACE\n", 300, 399},
      {"Alt with a key ends it", "wait 300\nkey alt+X\nwait 1000\nkey SPACE\n",
       300, 399},
      {"a click ends it", "wait 300\nclick left\nwait 1000\nkey SPACE\n", 300,
       399},
      {"a right click ends it", "wait 300\nclick right\nwait 1000\nkey SPACE\n",
       300, 399},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QuibRun run;
    run.args = {"/s"};
    run.script = c.script;
    QuibResult r = RunQuib(run);
    long at = SaverDestroyedAt(r);
    EXPECT_GE(at, c.earliest);
    EXPECT_LE(at, c.latest);
    ExpectCleanEnd(r, 0);
  }
}

// With protection on, that first move asks for the password: the prompt
// opens at once, and the saver ends when it is answered.
TEST(FrameInput, TheFirstMoveOfAStillPointerOpensThePrompt) {
  QuibRun run;
  run.args = {"/s"};
  run.windir = WinDirWith("[ScreenSaver.Quib]\r\nPWProtected=1\r\n");
  run.script = "wait 100\nmove 560 240\nwait 500\nkey RETURN\n";
  QuibResult r = RunQuib(run);
  RemoveTree(run.windir);
  int shown = Find(r, "dialog-shown id=2001");
  ASSERT_GE(shown, 0);
  EXPECT_EQ(r.times[size_t(shown)], 100);
  int ended = Find(r, "dialog-end id=2001 result=1", shown);
  ASSERT_GE(ended, 0);
  EXPECT_GE(SaverDestroyedAt(r), r.times[size_t(ended)]);
  ExpectCleanEnd(r, 0);
}

}  // namespace
