// The configuration dialog as the user sees it: every control of the
// template is drawn when the dialog first shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frame_e2e.h"
#include "support/e2e.h"
#include "support/platform_test.h"

namespace {

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
};

Box RectOf(const std::string& line) {
  std::string r = quibtest::QuibResult::Field(line, "rect");
  Box b;
  std::sscanf(r.c_str(), "%d,%d,%d,%d", &b.left, &b.top, &b.right, &b.bottom);
  return b;
}

// How many pixels of the box differ from the colour at its top-left corner.
int InkIn(const quibtest::Picture& p, const Box& b) {
  int ink = 0;
  uint32_t ground = p.At(b.left, b.top);
  for (int y = b.top; y < b.bottom && y < p.height; ++y)
    for (int x = b.left; x < b.right && x < p.width; ++x)
      if (p.At(x, y) != ground) ++ink;
  return ink;
}

// Checks the controls created after the `first`-th dialog window of the
// run against a snapshot taken while that dialog is up.
int ExpectControlsDrawn(const quibtest::QuibResult& r, const char* snap,
                        int first) {
  quibtest::Picture p = quibtest::ReadBmpSnapshot(r.dir + "/" + snap);
  EXPECT_EQ(p.width, 640);
  if (p.width != 640) return 0;
  int dialogs = 0, controls = 0;
  for (const auto& line : r.Events("window-create")) {
    std::string cls = quibtest::QuibResult::Field(line, "class");
    if (cls == "#32770") ++dialogs;
    if (dialogs != first || cls == "#32770") continue;
    ++controls;
    EXPECT_GT(InkIn(p, RectOf(line)), 0)
        << snap << ": " << cls << " \""
        << quibtest::QuibResult::Field(line, "caption") << "\" is not drawn";
  }
  return controls;
}

TEST(ConfigLook, EveryControlIsDrawnAtFirstShow) {
  std::string windir = quibtest::MakeTempDir();
  quibtest::QuibRun run;
  run.args = {"/c"};
  run.windir = windir;
  run.script =
      "snap config.bmp\n"
      "key alt+W\nkey alt+K\nwait 200\n"  // the change-password dialog
      "snap change.bmp\n"
      "key ESCAPE\nwait 200\nkey ESCAPE\n";
  quibtest::QuibResult r = quibtest::RunQuib(run);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(ExpectControlsDrawn(r, "config.bmp", 1), 10);
  EXPECT_EQ(ExpectControlsDrawn(r, "change.bmp", 2), 9);
  frame_e2e::KeepSnapshot(r, "config.bmp", "config-dialog.bmp");
  frame_e2e::KeepSnapshot(r, "change.bmp", "change-password-dialog.bmp");
  quibtest::RemoveTree(r.dir);
  quibtest::RemoveTree(windir);
}

}  // namespace
