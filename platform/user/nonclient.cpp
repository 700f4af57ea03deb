// The non-client area: the frame of a style, the window rectangle for a
// client rectangle, the frame drawn (borders, caption, system menu box)
// and where a point falls in it.
#include "user/user_internal.h"

namespace plat::user {

// Works out how thick a window's frame is, paints that frame and tells which part of it a point
// hits. FrameInsets is the measure that AdjustWindowRectEx adds to a client rectangle, and
// DrawFrame uses it to skip windows without a frame. The painting works inwards in screen
// coordinates: DrawBorders returns the rectangle left inside the borders, and DrawCaption fills
// the top of that. The widths painted have to add up to the insets, so a change to one needs the
// same change in the other.
PixelRect FrameInsets(DWORD style, DWORD exstyle) {
  int side = 0, top = 0;
  bool caption = (style & WS_CAPTION) == WS_CAPTION;
  bool dlgframe =
      (exstyle & WS_EX_DLGMODALFRAME) || (style & WS_CAPTION) == WS_DLGFRAME;
  if (dlgframe) {
    side = GetSystemMetrics(SM_CXDLGFRAME);
  } else if (style & WS_THICKFRAME) {
    side = GetSystemMetrics(SM_CXFRAME);
  }
  top = side;
  if (style & WS_BORDER) {
    side += 1;
    top += 1;
  }
  // WS_CAPTION includes WS_BORDER, whose pixel is already in top, hence the minus one. With a
  // caption metric of 20 and a dialog frame of 4, the sides are 5 and the top is 5 + 19 = 24.
  if (caption) top += GetSystemMetrics(SM_CYCAPTION) - 1;
  return {side, top, side, side};
}

namespace {

// A band `width` pixels wide along the inside of `outer`.
void Band(const std::vector<PixelRect>& vis, PixelRect outer, int width,
          COLORREF color) {
  FillScreen(vis, {outer.left, outer.top, outer.right, outer.top + width},
             color);
  FillScreen(vis, {outer.left, outer.bottom - width, outer.right, outer.bottom},
             color);
  FillScreen(vis, {outer.left, outer.top, outer.left + width, outer.bottom},
             color);
  FillScreen(vis, {outer.right - width, outer.top, outer.right, outer.bottom},
             color);
}

// The dialog or thick frame and the border; gives what lies inside them.
PixelRect DrawBorders(const Window& w, const std::vector<PixelRect>& vis,
                      bool active) {
  COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  PixelRect r = ScreenRect(w);
  bool dlgframe = (w.exstyle & WS_EX_DLGMODALFRAME) ||
                  (w.style & WS_CAPTION) == WS_DLGFRAME;
  // The same choice as in FrameInsets: a dialog frame wins over a thick one when both are set.
  if (dlgframe || (w.style & WS_THICKFRAME)) {
    int d = dlgframe ? GetSystemMetrics(SM_CXDLGFRAME)
                     : GetSystemMetrics(SM_CXFRAME);
    Band(vis, r, 1, frame);
    COLORREF fill =
        dlgframe
            ? GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION)
            : GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    PixelRect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    // The outer line has taken one of the d pixels, so the fill gets the rest: for d = 4, one line
    // and three pixels of colour.
    if (d > 1) Band(vis, inner, d - 1, fill);
    r = {r.left + d, r.top + d, r.right - d, r.bottom - d};
  }
  if (w.style & WS_BORDER) {
    Band(vis, r, 1, frame);
    r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  return r;
}

// The system menu box at the left of the caption bar: a bar on grey, a
// line to its right; gives the box.
PixelRect DrawSysMenuBox(const std::vector<PixelRect>& vis,
                         const PixelRect& bar) {
  COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  int bar_h = bar.bottom - bar.top;
  PixelRect box{bar.left, bar.top, bar.left + bar_h, bar.bottom};
  FillScreen(vis, box, GetSysColor(COLOR_BTNFACE));
  FillScreen(vis, {box.right, box.top, box.right + 1, box.bottom}, frame);
  // Centres a bar of 12 by 3 pixels, its outline lying one pixel outside it. In a box 18 high, bx
  // is 3 and by is 8 from the corner.
  int bx = box.left + (bar_h - 12) / 2, by = box.top + bar_h / 2 - 1;
  FillScreen(vis, {bx + 1, by + 1, bx + 13, by + 4},
             GetSysColor(COLOR_BTNSHADOW));
  FillScreen(vis, {bx, by, bx + 12, by + 3}, GetSysColor(COLOR_BTNHIGHLIGHT));
  FillScreen(vis, {bx - 1, by - 1, bx + 13, by}, frame);
  FillScreen(vis, {bx - 1, by + 3, bx + 13, by + 4}, frame);
  FillScreen(vis, {bx - 1, by, bx, by + 3}, frame);
  FillScreen(vis, {bx + 12, by, bx + 13, by + 3}, frame);
  return box;
}

// The caption bar at the top of `r`, its line below, the system menu box
// and the caption's text centred.
void DrawCaption(const Window& w, const std::vector<PixelRect>& vis,
                 const PixelRect& r, bool active) {
  // Bar and line together are one less than SM_CYCAPTION, just what FrameInsets adds for a
  // caption: for 20, a bar of 18 and a line of 1.
  int bar_h = GetSystemMetrics(SM_CYCAPTION) - 2;
  PixelRect bar{r.left, r.top, r.right, r.top + bar_h};
  FillScreen(vis, {r.left, bar.bottom, r.right, bar.bottom + 1},
             GetSysColor(COLOR_WINDOWFRAME));
  FillScreen(vis, bar,
             GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  PixelRect text = bar;
  // The extra pixel steps over the line that DrawSysMenuBox paints to the right of its box.
  if (w.style & WS_SYSMENU) text.left = DrawSysMenuBox(vis, bar).right + 1;
  if (w.text.empty()) return;
  // Clipping to the text's own area keeps a long caption from running over the system menu box.
  std::vector<PixelRect> tvis = Clip(vis, text);
  if (tvis.empty()) return;
  HDC dc = MakeDC(HWND(), text.left, text.top, tvis);
  if (!dc) return;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(
      dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  // Starts at zero because the DC was made with its origin at the text area's corner.
  RECT tr = ToRECT({0, 0, text.right - text.left, text.bottom - text.top});
  ::DrawText(dc, w.text.c_str(), static_cast<int>(w.text.size()), &tr,
             DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  FreeDC(dc);
}

}  // namespace

void DrawFrame(Window& w) {
  // Cleared before the early returns, so a window with no frame or out of sight does not stay
  // marked for painting.
  w.ncpaint = false;
  PixelRect in = FrameInsets(w.style, w.exstyle);
  if (!in.left && !in.top && !in.right && !in.bottom) return;
  if (!ReallyVisible(w)) return;
  std::vector<PixelRect> vis = VisibleParts(w, ScreenRect(w));
  // The frame only: the client area is the window's own.
  Subtract(vis, ClientScreenRect(w));
  if (vis.empty()) return;
  // The active colours need both the window's own flag and the focus of the host.
  bool active = w.nc_active && S().host_focus;
  PixelRect inside = DrawBorders(w, vis, active);
  if ((w.style & WS_CAPTION) == WS_CAPTION) DrawCaption(w, vis, inside, active);
}

LRESULT NonClientHitTest(Window& w, int x, int y) {
  PixelRect wr = ScreenRect(w);
  if (!wr.Contains(x, y)) return HTNOWHERE;
  PixelRect c = ClientScreenRect(w);
  if (c.Contains(x, y)) return HTCLIENT;
  // Only the columns of the client area count as caption; the strips to the left and right of
  // them, and below, fall through to HTBORDER.
  if ((w.style & WS_CAPTION) == WS_CAPTION && y < c.top && x >= c.left &&
      x < c.right) {
    // The same width as the box DrawSysMenuBox paints, so the two must change together.
    if ((w.style & WS_SYSMENU) &&
        x < c.left + GetSystemMetrics(SM_CYCAPTION) - 2)
      return HTSYSMENU;
    return HTCAPTION;
  }
  return HTBORDER;
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;

BOOL AdjustWindowRectEx(RECT FAR* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  PixelRect in = FrameInsets(style, exStyle);
  int m = menu ? GetSystemMetrics(SM_CYMENU) : 0;
  // The fields are cut to 16 bits, so a sum beyond that range wraps. An empty rectangle gives the
  // bare frame: sides of 5 and a top of 24 make -5, -24, 5, 5.
  rect->left = static_cast<int16_t>(rect->left - in.left);
  rect->top = static_cast<int16_t>(rect->top - in.top - m);
  rect->right = static_cast<int16_t>(rect->right + in.right);
  rect->bottom = static_cast<int16_t>(rect->bottom + in.bottom);
  return TRUE;
}

BOOL AdjustWindowRect(RECT FAR* rect, DWORD style, BOOL menu) {
  // Without extended styles, a WS_EX_DLGMODALFRAME frame is not counted; such windows need
  // AdjustWindowRectEx.
  return AdjustWindowRectEx(rect, style, menu, 0);
}
