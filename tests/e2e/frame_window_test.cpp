// The saver window as the trace and the screen show it: one black, topmost,
// captionless popup over the whole screen.
#include "frame_e2e.h"

namespace {

using namespace frame_e2e;

TEST(FrameWindow, CoversTheScreenTopmostAndBlack) {
  for (const char* screen : {"640x480", "800x600", "641x479"}) {
    SCOPED_TRACE(screen);
    int w = 0, h = 0;
    std::sscanf(screen, "%dx%d", &w, &h);
    QuibRun run;
    run.args = {"/s"};
    run.screen = screen;
    run.script = "wait 110\nsnap shot.bmp\nkey SPACE\n";
    QuibResult r = RunQuib(run);
    auto made = SaverWindows(r);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(QuibResult::Field(made[0], "caption"), "");
    EXPECT_EQ(std::stoul(QuibResult::Field(made[0], "style"), nullptr, 16),
              0x90000000ul);  // WS_POPUP | WS_VISIBLE
    EXPECT_EQ(std::stoul(QuibResult::Field(made[0], "exstyle"), nullptr, 16),
              0x8ul);  // WS_EX_TOPMOST
    Rect rc = ParseRect(QuibResult::Field(made[0], "rect"));
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(rc.right, w);
    EXPECT_EQ(rc.bottom, h);

    // Black wherever the lens has not been yet (it starts in the top-left
    // corner and moves 3 pixels a tick), pointer hidden.
    quibtest::Picture p = quibtest::ReadBmpSnapshot(r.dir + "/shot.bmp");
    ASSERT_EQ(p.width, w);
    ASSERT_EQ(p.height, h);
    int lit = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((x >= w / 2 || y >= h / 2) && p.At(x, y) != 0) ++lit;
    EXPECT_EQ(lit, 0);
    KeepSnapshot(r, "shot.bmp", std::string("saver-") + screen + ".bmp");
    ExpectCleanEnd(r, 0);
  }
}

}  // namespace
