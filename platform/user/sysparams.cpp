// System colours (the Windows 3.x defaults), system metrics and the work
// area.
#include <iterator>

#include "core/screen.h"
#include "kernel/modules.h"
#include "win.h"

namespace {

// Answers the system queries for colours, the work area and metrics. Colours come from a fixed
// table indexed directly by the COLOR_ constant, so the order of its entries must match those
// constants. Screen sizes and the work area are read from the screen object at each call, while
// frame, icon and scroll bar sizes are constants. A query that isn't handled gets 0 or FALSE.
constexpr COLORREF kSysColors[] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(192, 192, 192),  // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};

}  // namespace

COLORREF GetSysColor(int index) {
  // The table has 21 entries, so 20 is the last valid index. Index 21 or -1 gives 0, which a
  // caller can't tell from black.
  if (index < 0 || index >= static_cast<int>(std::size(kSysColors))) return 0;
  return kSysColors[index];
}

BOOL SystemParametersInfo(UINT action, UINT, LPVOID param, UINT) {
  // Other actions fail without touching param, so the caller's buffer keeps its contents.
  if (action != SPI_GETWORKAREA || !param) return FALSE;
  plat::PixelRect p = plat::TheScreen().Primary();
  SetRect(static_cast<RECT*>(param), p.left, p.top, p.right, p.bottom);
  return TRUE;
}

int GetSystemMetrics(int index) {
  const plat::Screen& s = plat::TheScreen();
  switch (index) {
    case SM_CXSCREEN:
      return s.Width();
    case SM_CYSCREEN:
      return s.Height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 17;
    case SM_CYCAPTION:
      return 20;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 4;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CYMENU:
      return 18;
    case SM_CXFULLSCREEN:
      return s.Width();
    case SM_CYFULLSCREEN:
      // The 20 taken off is the SM_CYCAPTION height above; change both together. A screen 480 high
      // gives 460.
      return s.Height() - 20;
    case SM_MOUSEPRESENT:
      return 1;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_PENWINDOWS:
      return plat::kernel::PenWindowsModule().value;
  }
  return 0;
}
