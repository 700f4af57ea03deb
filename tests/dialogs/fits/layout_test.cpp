// The module's dialogs (2000 to 2003) as the dialog manager lays them out:
// every control at MulDiv of its template rectangle by the dialog font's
// base units, the controls in the template's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/headless.h"
#include "dialog_units.h"
#include "platform_test.h"
#include "win.h"

namespace {

using quibtest::MulDiv;

// One control of a template: its id and rectangle in dialog units.
struct Item {
  int id, x, y, cx, cy;
};

struct Template {
  int id, cx, cy;  // the client area in dialog units
  std::vector<Item> items;
};

// As the resource scripts write them.
const Template kTemplates[] = {
    {2000,
     174,
     79,
     {{100, 4, 3, 80, 14},
      {104, 84, 3, 80, 14},
      {101, 4, 21, 80, 14},
      {105, 84, 21, 80, 14},
      {102, 4, 39, 80, 14},
      {106, 84, 39, 80, 14},
      {1, 4, 59, 40, 14},
      {109, 64, 59, 40, 14},
      {2, 121, 59, 43, 14}}},
    {2001,
     170,
     96,
     {{-1, 30, 3, 140, 40},
      {103, 31, 45, 40, 14},
      {107, 71, 45, 80, 14},
      {1, 31, 66, 40, 14},
      {2, 105, 66, 46, 14},
      {108, 3, 3, 32, 32}}},
    {2002,
     174,
     79,
     {{108, 3, 3, 0, 0}, {-1, 40, 3, 130, 40}, {1, 70, 50, 40, 14}}},
    {2003,
     201,
     137,
     {{1, 106, 70, 81, 12},
      {2, 106, 86, 81, 12},
      {-1, 6, 100, 190, 30},
      {119, 106, 111, 81, 13},
      {118, 15, 113, 73, 10},
      {2006, 12, 16, 154, 8},
      {2008, 5, 3, 190, 57},
      {2010, 14, 76, 72, 10},
      {2007, 12, 29, 143, 8},
      {2009, 12, 43, 124, 8}}},
};

const Template* g_template;

BOOL CALLBACK Check(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  const Template& t = *g_template;
  SCOPED_TRACE("dialog " + std::to_string(t.id));
  int cx = 0, cy = 0;
  quibtest::DialogFontUnits(
      HFONT(static_cast<WORD>(SendMessage(dlg, WM_GETFONT, 0, 0))), &cx, &cy);
  EXPECT_GT(cx, 3);
  EXPECT_GT(cy, 8);
  RECT client;
  GetClientRect(dlg, &client);
  EXPECT_EQ(client.right, MulDiv(t.cx, cx, 4));
  EXPECT_EQ(client.bottom, MulDiv(t.cy, cy, 8));
  HWND c = GetWindow(dlg, GW_CHILD);
  for (const Item& it : t.items) {
    SCOPED_TRACE("control " + std::to_string(it.id));
    if (!c) {
      ADD_FAILURE() << "missing";
      break;
    }
    EXPECT_EQ(static_cast<int16_t>(GetDlgCtrlID(c)), it.id);
    RECT r;
    GetWindowRect(c, &r);
    POINT lt{r.left, r.top}, rb{r.right, r.bottom};
    ScreenToClient(dlg, &lt);
    ScreenToClient(dlg, &rb);
    r = {lt.x, lt.y, rb.x, rb.y};
    int left = MulDiv(it.x, cx, 4), top = MulDiv(it.y, cy, 8);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    char cls[16] = "";
    GetClassName(c, cls, sizeof cls);
    // An icon takes the icon's size.
    bool icon = lstrcmpi(cls, "STATIC") == 0 &&
                (GetWindowLong(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
    if (!icon) {
      EXPECT_EQ(r.right, left + MulDiv(it.cx, cx, 4));
      EXPECT_EQ(r.bottom, top + MulDiv(it.cy, cy, 8));
    }
    c = GetWindow(c, GW_HWNDNEXT);
  }
  EXPECT_FALSE(c) << "more controls than the template";
  EndDialog(dlg, 1);
  return TRUE;
}

class Layout : public quibtest::PlatformTest {
 protected:
  void Configure(plat::RuntimeOptions& options) override {
    options.limit_ms = 10000;
  }
  void SetUp() override {
    PlatformTest::SetUp();
    plat::headless::SetRunOut(plat::headless::RunOut::kRunToLimit);
  }
};

TEST_F(Layout, EveryControlOfTheModulesDialogsInTemplateOrder) {
  for (const Template& t : kTemplates) {
    g_template = &t;
    EXPECT_EQ(DialogBox(HINSTANCE(1), MAKEINTRESOURCE(t.id), HWND(), Check), 1)
        << t.id;
  }
}

}  // namespace
