// The saver window as CreateSaverWindow makes it: its class record, the
// window over the whole screen, and nothing left once it is destroyed.
#include <gtest/gtest.h>

#include "core/runtime.h"
#include "frame/frame.h"
#include "reveal/reveal.h"
#include "support/platform_test.h"

namespace {

// Creates the saver window on an 801 by 599 screen, reads its class and window properties back
// through the Windows API, then tears both down and checks that the platform counts no live
// objects.
class SaverWindow : public quibtest::PlatformTest {
  void Configure(plat::RuntimeOptions& options) override {
    options.screen_width = 801;
    options.screen_height = 599;
  }
};

TEST_F(SaverWindow, ClassAndWindowAreAsRegistered) {
  hMainInstance = HINSTANCE(1);
  LoadString(hMainInstance, 1007, szSaverSection, sizeof(szSaverSection));
  ASSERT_TRUE(CreateSaverWindow(hMainInstance, HINSTANCE()));
  HWND hwnd = hMainWindow;
  ASSERT_TRUE(IsWindow(hwnd));

  // Saved bits, double clicks, redrawn when resized either way.
  EXPECT_EQ(GetClassWord(hwnd, GCW_STYLE), 0x080B);
  EXPECT_EQ(GetClassLong(hwnd, GCL_WNDPROC), WndProcToLong(SCREENSAVERPROC));
  EXPECT_EQ(GetClassWord(hwnd, GCW_CBCLSEXTRA), 0);
  EXPECT_EQ(GetClassWord(hwnd, GCW_CBWNDEXTRA), 0);
  EXPECT_EQ(GetClassWord(hwnd, GCW_HMODULE), hMainInstance.value);
  // Without this check, the next comparison would also pass if the class icon and the LoadIcon
  // result were both null.
  EXPECT_NE(GetClassWord(hwnd, GCW_HICON), 0);
  EXPECT_EQ(GetClassWord(hwnd, GCW_HICON),
            LoadIcon(hMainInstance, MAKEINTRESOURCE(100)).value);
  EXPECT_EQ(GetClassWord(hwnd, GCW_HCURSOR), 0);  // the pointer stays hidden
  EXPECT_EQ(GetClassWord(hwnd, GCW_HBRBACKGROUND),
            HBRUSH(GetStockObject(BLACK_BRUSH)).value);
  char name[40] = {};
  GetClassName(hwnd, name, sizeof(name));
  EXPECT_STREQ(name, "WindowsScreenSaverClass");

  // GetWindowLong returns a signed value and WS_POPUP is the top bit, so the cast keeps the
  // comparison unsigned: 0x90000000 rather than -1879048192.
  EXPECT_EQ(DWORD(GetWindowLong(hwnd, GWL_STYLE)), WS_POPUP | WS_VISIBLE);
  EXPECT_EQ(DWORD(GetWindowLong(hwnd, GWL_EXSTYLE)), WS_EX_TOPMOST);
  EXPECT_EQ(GetWindowTextLength(hwnd), 0);
  RECT rc;
  GetWindowRect(hwnd, &rc);
  EXPECT_EQ(rc.left, 0);
  EXPECT_EQ(rc.top, 0);
  EXPECT_EQ(rc.right, 801);
  EXPECT_EQ(rc.bottom, 599);
  EXPECT_FALSE(GetParent(hwnd));

  // The window has to go first, since UnregisterClass fails while a window of the class still
  // exists.
  DestroyWindow(hwnd);
  UnregisterClass("WindowsScreenSaverClass", hMainInstance);
  hMainWindow = HWND();
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

}  // namespace
