// Painting: one WM_PAINT for any number of invalidations, the union as the
// paint rectangle, erase with the class brush, DCs clipped to what of the
// window shows, the frame of a captioned window.
#include "core/screen.h"
#include "user_fixture.h"

namespace usertest {
namespace {

using PaintTest = UserTest;

uint32_t Px(int x, int y) { return plat::TheScreen().Row(y)[x]; }

RECT g_paint_rect;
BOOL g_paint_erase;
int g_paints = 0;
bool PaintRecorder(HWND h, UINT msg, WPARAM, LPARAM, LRESULT* r) {
  if (msg != WM_PAINT) return false;
  PAINTSTRUCT ps;
  BeginPaint(h, &ps);
  g_paint_rect = ps.rcPaint;
  g_paint_erase = ps.fErase;
  ++g_paints;
  EndPaint(h, &ps);
  *r = 0;
  return true;
}

int CountPaints() {
  int n = 0;
  MSG m;
  while (PeekMessage(&m, HWND(), WM_PAINT, WM_PAINT, PM_REMOVE)) {
    DispatchMessage(&m);
    if (++n > 10) break;
  }
  return n;
}

TEST_F(PaintTest, InvalidationsMergeIntoOnePaint) {
  g_override = PaintRecorder;
  HWND h = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
  EXPECT_EQ(CountPaints(), 1);
  RECT a{10, 10, 20, 20}, b{50, 5, 60, 30};
  InvalidateRect(h, &a, FALSE);
  InvalidateRect(h, &b, FALSE);
  g_paints = 0;
  EXPECT_EQ(CountPaints(), 1);
  EXPECT_EQ(g_paint_rect.left, 10);
  EXPECT_EQ(g_paint_rect.top, 5);
  EXPECT_EQ(g_paint_rect.right, 60);
  EXPECT_EQ(g_paint_rect.bottom, 30);
  EXPECT_FALSE(g_paint_erase);  // no erase asked, none pending
  InvalidateRect(h, nullptr, TRUE);
  ValidateRect(h, nullptr);
  EXPECT_EQ(CountPaints(), 0);
  // A procedure that never paints is not asked forever.
  g_override = nullptr;
  InvalidateRect(h, nullptr, TRUE);
  EXPECT_EQ(CountPaints(), 1);
}

TEST_F(PaintTest, EraseFillsWithTheClassBrushAndDCsClipToWhatShows) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = inst_;
  wc.hbrBackground = HBRUSH(COLOR_HIGHLIGHT + 1);  // the system colour
  wc.lpszClassName = "Blue";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND below = CreateWindow("Blue", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                            HWND(), HMENU(), inst_, nullptr);
  HWND above = Make(WS_POPUP | WS_VISIBLE, 50, 50, 100, 100);
  UpdateWindow(below);
  EXPECT_EQ(Px(10, 10), 0x000080u);
  EXPECT_EQ(Px(60, 60), 0u);  // the window above keeps its part
  HDC dc = GetDC(below);
  ASSERT_TRUE(dc);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  RECT all{0, 0, 100, 100};
  FillRect(dc, &all, white);
  DeleteObject(white);
  EXPECT_EQ(ReleaseDC(below, dc), 1);
  EXPECT_EQ(ReleaseDC(below, dc), 0);
  EXPECT_EQ(Px(49, 49), 0xFFFFFFu);
  EXPECT_EQ(Px(60, 60), 0u);
  // Moving the upper window away exposes the lower one, which repaints.
  MoveWindow(above, 300, 300, 10, 10, TRUE);
  MSG m;
  while (PeekMessage(&m, HWND(), WM_PAINT, WM_PAINT, PM_REMOVE))
    DispatchMessage(&m);
  EXPECT_EQ(Px(60, 60), 0x000080u);
  EXPECT_EQ(Px(200, 200), 0u);  // the desktop where nothing is
}

// A child draws over the siblings above it unless it has WS_CLIPSIBLINGS;
// top-level windows always clip one another (above).
TEST_F(PaintTest, ChildrenClipTheirSiblingsOnlyWhenAsked) {
  HWND parent = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND upper = Make(WS_CHILD | WS_VISIBLE, 0, 0, 40, 40, parent);
  HWND lower = Make(WS_CHILD | WS_VISIBLE, 20, 20, 40, 40, parent);
  ASSERT_EQ(GetWindow(parent, GW_CHILD), upper);  // created first, on top
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  RECT all{0, 0, 40, 40};
  auto fill_lower = [&] {
    HDC dc = GetDC(lower);
    FillRect(dc, &all, white);
    ReleaseDC(lower, dc);
  };
  fill_lower();
  EXPECT_EQ(Px(25, 25), 0xFFFFFFu);  // inside the upper sibling too
  HDC dc = GetDC(upper);
  PatBlt(dc, 0, 0, 40, 40, BLACKNESS);
  ReleaseDC(upper, dc);
  SetWindowLong(lower, GWL_STYLE,
                GetWindowLong(lower, GWL_STYLE) | WS_CLIPSIBLINGS);
  fill_lower();
  EXPECT_EQ(Px(25, 25), 0u);  // the upper sibling's part is cut
  EXPECT_EQ(Px(45, 45), 0xFFFFFFu);
  DeleteObject(white);
}

TEST_F(PaintTest, AWindowDCFollowsItsWindow) {
  HWND h = Make(WS_POPUP, 0, 0, 100, 100);
  HDC dc = GetDC(h);  // taken while the window is hidden
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 100, 100};
  FillRect(dc, &all, red);
  EXPECT_EQ(Px(10, 10), 0u);
  ShowWindow(h, SW_SHOWNA);
  ValidateRect(h, nullptr);
  FillRect(dc, &all, red);
  EXPECT_EQ(Px(10, 10), 0xFF0000u);
  HWND above = Make(WS_POPUP | WS_VISIBLE, 50, 0, 100, 100);
  ValidateRect(above, nullptr);
  MoveWindow(h, 20, 20, 100, 100, FALSE);
  RECT dot{0, 0, 1, 1};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &dot, white);
  EXPECT_EQ(Px(20, 20), 0xFFFFFFu);  // the client origin moved with it
  FillRect(dc, &all, white);
  EXPECT_EQ(Px(60, 30), 0xFF0000u);  // under the window above: untouched
  ReleaseDC(h, dc);
  DeleteObject(red);
  DeleteObject(white);
}

TEST_F(PaintTest, CaptionedWindowsDrawTheirFrame) {
  HWND h =
      Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 200, 120);
  HWND other = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 400, 100, 100, 100);
  MSG m;
  while (PeekMessage(&m, HWND(), WM_PAINT, WM_PAINT, PM_REMOVE))
    DispatchMessage(&m);
  EXPECT_EQ(Px(100, 150), 0u);         // the border
  EXPECT_EQ(Px(250, 105), 0xFFFFFFu);  // inactive caption
  EXPECT_EQ(Px(470, 105), 0x000080u);  // the active one
  EXPECT_EQ(Px(105, 105), 0xC0C0C0u);  // the system menu box
  SetActiveWindow(h);
  EXPECT_EQ(Px(250, 105), 0x000080u);
  EXPECT_EQ(Px(470, 105), 0xFFFFFFu);
  (void)other;
}

}  // namespace
}  // namespace usertest
