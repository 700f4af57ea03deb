// The spin arrow in a real dialog: the demo program run headless with
// scripts, its WM_VSCROLL lines and its snapshots read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "run_demo.h"
#include "support/e2e.h"
#include "support/platform_test.h"

namespace {

struct Scroll {
  unsigned long t;
  unsigned code;
  int value;
  unsigned status;
};

std::vector<Scroll> Scrolls(const spintest::DemoResult& r) {
  std::vector<Scroll> out;
  for (const std::string& l : r.lines) {
    Scroll s;
    unsigned id;
    if (std::sscanf(l.c_str(), "vscroll t=%lu code=%u id=%u value=%d status=%u",
                    &s.t, &s.code, &id, &s.value, &s.status) == 5) {
      EXPECT_EQ(id, 102u);
      out.push_back(s);
    }
  }
  return out;
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

class SpinArrowDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    // A first run shows where the dialog puts the arrow.
    spintest::DemoResult probe = spintest::RunDemo("key ESCAPE\n");
    quibtest::RemoveTree(probe.dir);
    ASSERT_EQ(probe.exit_code, 0);
    ASSERT_FALSE(probe.lines.empty());
    ASSERT_EQ(std::sscanf(probe.lines[0].c_str(), "arrow %d %d %d %d", &left_,
                          &top_, &right_, &bottom_),
              4)
        << probe.lines[0];
  }
  std::string At(int x, int y) const {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
  }
  int Mid() const { return (top_ + bottom_) / 2; }
  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

TEST_F(SpinArrowDemo, TheDialogMakesTheArrowOdd) {
  EXPECT_EQ(right_ - left_, 17);  // placed 16 wide
  EXPECT_EQ(bottom_ - top_, 23);
}

TEST_F(SpinArrowDemo, HoldingAndReleasingStepsTheField) {
  int cx = (left_ + right_) / 2;
  std::string script = At(cx, top_ + 3) + "down left\nwait 280\nup left\n" +
                       At(cx, bottom_ - 3) + "click right\n" +
                       "down left\nsnap pressed.bmp\nup left\nsnap idle.bmp\n" +
                       "key ESCAPE\n";
  spintest::DemoResult r = spintest::RunDemo(script);
  EXPECT_EQ(r.exit_code, 0);
  std::vector<Scroll> s = Scrolls(r);
  ASSERT_EQ(s.size(), 8u);
  // Held 280 ms on the upper half: at once, after 200 and after 250 ms.
  EXPECT_EQ(s[0].code, 0u);
  EXPECT_EQ(s[0].value, 11);
  EXPECT_EQ(s[1].code, 0u);
  EXPECT_EQ(s[1].t - s[0].t, 200u);
  EXPECT_EQ(s[2].code, 0u);
  EXPECT_EQ(s[2].t - s[0].t, 250u);
  EXPECT_EQ(s[3].code, 8u);
  EXPECT_EQ(s[3].value, 13);
  // A right click on the lower half pages down.
  EXPECT_EQ(s[4].code, 3u);
  EXPECT_EQ(s[4].value, 8);
  EXPECT_EQ(s[5].code, 8u);
  EXPECT_EQ(s[6].code, 1u);
  EXPECT_EQ(s[6].value, 7);
  EXPECT_EQ(s[7].code, 8u);
  EXPECT_TRUE(Has(r.lines, "end value=7"));
  EXPECT_TRUE(Has(r.trace, " live objects=0 "));

  // The pressed lower half is inverted, the upper is not; released, both
  // show the face.
  quibtest::Picture pressed = quibtest::ReadBmpSnapshot(r.dir + "/pressed.bmp");
  quibtest::Picture idle = quibtest::ReadBmpSnapshot(r.dir + "/idle.bmp");
  ASSERT_GT(pressed.width, 0);
  ASSERT_GT(idle.width, 0);
  EXPECT_EQ(pressed.At(left_ + 1, bottom_ - 2), 0x3F3F3Fu);
  EXPECT_EQ(pressed.At(left_ + 1, top_ + 1), 0xC0C0C0u);
  EXPECT_EQ(pressed.At(left_ + 1, Mid()), idle.At(left_ + 1, Mid()));
  EXPECT_EQ(idle.At(left_ + 1, bottom_ - 2), 0xC0C0C0u);
  quibtest::RemoveTree(r.dir);
}

TEST_F(SpinArrowDemo, TheFieldStaysWithinItsLimits) {
  int cx = (left_ + right_) / 2;
  // Held on the upper half for a second: the steps stop at 20.
  spintest::DemoResult r = spintest::RunDemo(
      At(cx, top_ + 3) + "down left\nwait 1000\nup left\nkey ESCAPE\n");
  std::vector<Scroll> s = Scrolls(r);
  ASSERT_GE(s.size(), 12u);
  EXPECT_EQ(s[9].value, 20);
  EXPECT_EQ(s[9].status, 0u);
  EXPECT_EQ(s[10].value, 20);
  EXPECT_EQ(s[10].status, 2u);
  EXPECT_EQ(s.back().code, 8u);
  EXPECT_TRUE(Has(r.lines, "end value=20"));
  quibtest::RemoveTree(r.dir);
}

}  // namespace
