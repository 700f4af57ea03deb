// What a backend with host windows of its own is told: every visible
// top-level window, topmost first, with its place, owner, caption and
// whether it is active, again whenever one of them changes.
#include <vector>

#include "backend/headless.h"
#include "user_fixture.h"

namespace usertest {
namespace {

using TopWindowsTest = UserTest;

struct Seen {
  HWND hwnd;
  HWND owner;
  RECT rect;
  bool active;
  std::string caption;
};

std::vector<Seen> Told() {
  std::vector<Seen> out;
  for (const plat::TopWindow& t : plat::headless::TopWindows())
    out.push_back(
        {HWND(t.id), HWND(t.owner),
         RECT{static_cast<int16_t>(t.left), static_cast<int16_t>(t.top),
              static_cast<int16_t>(t.right), static_cast<int16_t>(t.bottom)},
         t.active, t.caption});
  return out;
}

TEST_F(TopWindowsTest, VisibleTopLevelWindowsTopmostFirstAsTheyChange) {
  const DWORD dlg = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  HWND a = Make(dlg | WS_VISIBLE, 10, 20, 200, 100);
  Make(dlg, 300, 20, 50, 50);  // never shown: never told
  HWND b = Make(dlg | WS_VISIBLE, 40, 50, 120, 80, a);
  Make(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a);  // children are no hosts

  auto told = Told();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].hwnd, b);
  EXPECT_EQ(told[0].owner, a);
  EXPECT_TRUE(told[0].active);
  EXPECT_EQ(told[0].rect.left, 40);
  EXPECT_EQ(told[0].rect.bottom, 130);
  EXPECT_EQ(told[1].hwnd, a);
  EXPECT_EQ(told[1].owner, HWND());
  EXPECT_FALSE(told[1].active);

  // Activating the owner keeps what it owns above it.
  SetActiveWindow(a);
  told = Told();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].hwnd, b);
  EXPECT_FALSE(told[0].active);
  EXPECT_TRUE(told[1].active);

  // Places and captions follow.
  SetWindowPos(a, HWND(), 15, 25, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowText(a, "Neu");
  told = Told();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1].rect.left, 15);
  EXPECT_EQ(told[1].rect.right, 215);
  EXPECT_EQ(told[1].caption, "Neu");

  // Hidden and destroyed windows go.
  ShowWindow(b, SW_HIDE);
  told = Told();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].hwnd, a);
  DestroyWindow(a);
  EXPECT_TRUE(Told().empty());
}

}  // namespace
}  // namespace usertest
