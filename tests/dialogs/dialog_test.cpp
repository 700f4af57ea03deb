// DialogBox, the modal loop and the dialog keys, driven by scripted input
// through the headless backend.
#include <gtest/gtest.h>

#include "backend/headless.h"
#include "core/cp1252.h"
#include "dialog_support.h"
#include "dialog_units.h"

namespace {

using dlgtest::DialogTest;

// Each rectangle of the template in pixels, MulDiv of its dialog units by
// the base units (rounded), and the controls in the template's order.
TEST_F(DialogTest, TemplateBecomesControlsAtTheirPixelRectangles) {
  using quibtest::MulDiv;
  int r =
      Run(100, {{"",
                 [&] {
                   HWND dlg = record_.dlg;
                   HFONT font = HFONT(WORD(SendMessage(dlg, WM_GETFONT, 0, 0)));
                   ASSERT_TRUE(font);
                   int cx = 0, cy = 0;
                   quibtest::DialogFontUnits(font, &cx, &cy);
                   ASSERT_GT(cx, 3);
                   ASSERT_GT(cy, 8);
                   RECT client;
                   GetClientRect(dlg, &client);
                   EXPECT_EQ(client.right, MulDiv(160, cx, 4));
                   EXPECT_EQ(client.bottom, MulDiv(100, cy, 8));
                   struct {
                     int id, x, y, w, h;
                   } cases[] = {{101, 4, 6, 40, 10},   {102, 48, 4, 80, 12},
                                {103, 4, 22, 40, 10},  {104, 48, 20, 80, 12},
                                {105, 48, 36, 80, 12}, {107, 2, 50, 156, 24},
                                {106, 8, 60, 60, 10},  {1, 20, 80, 40, 14},
                                {2, 90, 80, 46, 14},   {108, 134, 2, 20, 20}};
                   HWND c = GetWindow(dlg, GW_CHILD);
                   for (auto k : cases) {
                     ASSERT_TRUE(c) << k.id;
                     EXPECT_EQ(GetDlgCtrlID(c), k.id);  // the template's order
                     c = GetWindow(c, GW_HWNDNEXT);
                     if (k.id == 108) continue;  // an icon takes its own size
                     RECT rc = RectInDialog(Item(k.id));
                     int left = MulDiv(k.x, cx, 4), top = MulDiv(k.y, cy, 8);
                     EXPECT_EQ(rc.left, left) << k.id;
                     EXPECT_EQ(rc.top, top) << k.id;
                     EXPECT_EQ(rc.right, left + MulDiv(k.w, cx, 4)) << k.id;
                     EXPECT_EQ(rc.bottom, top + MulDiv(k.h, cy, 8)) << k.id;
                   }
                   EXPECT_FALSE(c);
                   // The client area sits at the template position.
                   POINT origin{0, 0};
                   ClientToScreen(dlg, &origin);
                   EXPECT_EQ(origin.x, MulDiv(10, cx, 4));
                   EXPECT_EQ(origin.y, MulDiv(20, cy, 8));
                   char cls[32];
                   GetClassName(Item(102), cls, sizeof cls);
                   EXPECT_STREQ(cls, "EDIT");
                   RECT mapped{4, 6, 44, 17};
                   MapDialogRect(dlg, &mapped);
                   EXPECT_EQ(mapped.left, MulDiv(4, cx, 4));
                   EXPECT_EQ(mapped.top, MulDiv(6, cy, 8));
                   EXPECT_EQ(mapped.right, MulDiv(44, cx, 4));
                   EXPECT_EQ(mapped.bottom, MulDiv(17, cy, 8));
                 }},
                {"key ESCAPE\n", nullptr}});
  EXPECT_EQ(r, IDCANCEL);
}

// A group box lies above the check box it frames (the template's order)
// and repaints only its frame and caption: the check box stays as it was.
TEST_F(DialogTest, AGroupBoxRepaintsWithoutCoveringWhatItFrames) {
  Run(100, {{"",
             [&] {
               HWND group = Item(107), box = Item(106);
               HWND above = GetWindow(box, GW_HWNDPREV);
               EXPECT_EQ(above, group);
               CheckDlgButton(record_.dlg, 106, 1);
               UpdateWindow(box);
               RECT r;
               GetWindowRect(box, &r);
               dlgtest::Picture before = dlgtest::Grab(r);
               ASSERT_FALSE(before.pixels.empty());
               InvalidateRect(group, nullptr, TRUE);
               UpdateWindow(group);
               EXPECT_EQ(dlgtest::Difference(before, dlgtest::Grab(r), 0), 0);
             }},
            {"key ESCAPE\n", nullptr}});
}

// The base units without a dialog are the system font's average character
// width and height, and MapDialogRect of no dialog uses them.
TEST_F(DialogTest, BaseUnitsOfTheSystemFont) {
  HDC dc = GetDC(HWND());
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  SelectObject(dc, old);
  ReleaseDC(HWND(), dc);
  LONG units = GetDialogBaseUnits();
  EXPECT_EQ(LOWORD(units), tm.tmAveCharWidth);
  EXPECT_EQ(HIWORD(units), tm.tmHeight);
  RECT r{-3, 5, 7, 9};
  MapDialogRect(HWND(), &r);
  EXPECT_EQ(r.left, quibtest::MulDiv(-3, tm.tmAveCharWidth, 4));
  EXPECT_EQ(r.top, quibtest::MulDiv(5, tm.tmHeight, 8));
  EXPECT_EQ(r.right, quibtest::MulDiv(7, tm.tmAveCharWidth, 4));
  EXPECT_EQ(r.bottom, quibtest::MulDiv(9, tm.tmHeight, 8));
}

TEST_F(DialogTest, ShownAndEndLinesInTheTrace) {
  int r = Run(100, {{"key RETURN\n", nullptr}});
  EXPECT_EQ(r, IDOK);
  std::string t = Trace();
  size_t shown = t.find("dialog-shown id=100 hwnd=");
  ASSERT_NE(shown, std::string::npos) << t;
  std::string line = t.substr(shown, t.find('\n', shown) - shown);
  EXPECT_NE(line.find("caption=\"" + plat::cp1252::ToUtf8("Prüfung") + "\""),
            std::string::npos)
      << line;
  EXPECT_NE(line.find(" focus=102"), std::string::npos) << line;
  EXPECT_NE(line.find(" rect="), std::string::npos) << line;
  EXPECT_NE(t.find("dialog-end id=100 result=1"), std::string::npos) << t;
}

TEST_F(DialogTest, TabOrderSkipsTheDisabledFieldBothWays) {
  std::vector<int> seen;
  auto note = [&] { seen.push_back(FocusId()); };
  int r = Run(100, {{"", note},
                    {"key TAB\n", note},
                    {"key TAB\n", note},  // 105 is disabled
                    {"key TAB\n", note},
                    {"key TAB\n", note},
                    {"key TAB\n", note},  // round to the first again
                    {"key shift+TAB\n", note},
                    {"key shift+TAB\n", note},
                    {"key ESCAPE\n", nullptr}});
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(seen, (std::vector<int>{102, 104, 106, 1, 2, 102, 2, 1}));
}

// Enter presses the default button; what the default is and whether it
// can be pressed decide the outcome.
TEST_F(DialogTest, EnterPressesTheDefaultButton) {
  struct Case {
    const char* name;
    std::function<void(HWND)> setup;
    const char* keys;
    int result;
  } cases[] = {
      {"OK from the template", nullptr, "key RETURN\n", IDOK},
      {"Cancel after DM_SETDEFID 2",
       [](HWND dlg) { SendMessage(dlg, DM_SETDEFID, IDCANCEL, 0); },
       "key RETURN\n", IDCANCEL},
      {"nothing while the default is disabled",
       [](HWND dlg) { EnableWindow(GetDlgItem(dlg, IDOK), FALSE); },
       "key RETURN\nkey ESCAPE\n", IDCANCEL},
      {"OK when the dialog has no default",
       [](HWND dlg) { SendMessage(dlg, DM_SETDEFID, 0, 0); }, "key RETURN\n",
       IDOK},
      {"the focused push button", nullptr,
       "key TAB\nkey TAB\nkey TAB\nkey TAB\nkey RETURN\n", IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record_ = {};
    on_init_ = [&](HWND dlg) {
      if (c.setup) c.setup(dlg);
      return TRUE;
    };
    EXPECT_EQ(Run(100, {{c.keys, nullptr}}), c.result);
    int oks = 0;
    for (auto [id, code] : record_.commands) oks += id == IDOK;
    EXPECT_EQ(oks, c.result == IDOK ? 1 : 0);
  }
}

TEST_F(DialogTest, SetDefIdMovesTheHeavyBorder) {
  auto style = [&](int id) {
    return GetWindowLong(Item(id), GWL_STYLE) & BS_TYPEMASK;
  };
  Run(100, {{"",
             [&] {
               EXPECT_EQ(style(1), BS_DEFPUSHBUTTON);
               EXPECT_EQ(style(2), BS_PUSHBUTTON);
               SendMessage(record_.dlg, DM_SETDEFID, 2, 0);
               EXPECT_EQ(SendMessage(record_.dlg, DM_GETDEFID, 0, 0),
                         MAKELONG(2, DC_HASDEFID));
               EXPECT_EQ(style(1), BS_PUSHBUTTON);
               EXPECT_EQ(style(2), BS_DEFPUSHBUTTON);
             }},
            // Focus on OK: it shows the border while it has the focus.
            {"key TAB\nkey TAB\nkey TAB\n",
             [&] {
               EXPECT_EQ(FocusId(), 1);
               EXPECT_EQ(style(1), BS_DEFPUSHBUTTON);
               EXPECT_EQ(style(2), BS_PUSHBUTTON);
             }},
            {"key shift+TAB\n",
             [&] {
               EXPECT_EQ(style(1), BS_PUSHBUTTON);
               EXPECT_EQ(style(2), BS_DEFPUSHBUTTON);
             }},
            {"key ESCAPE\n", nullptr}});
}

TEST_F(DialogTest, MnemonicsClickTheCheckBoxAndLabelsPassToTheirField) {
  auto checked = [&] { return IsDlgButtonChecked(record_.dlg, 106); };
  int r =
      Run(100, {{"key alt+M\n",
                 [&] {
                   EXPECT_EQ(checked(), 1u);
                   EXPECT_EQ(FocusId(), 106);
                   EXPECT_TRUE(Saw(106, BN_CLICKED));
                 }},
                // A letter alone inside an edit is typed, not a mnemonic.
                {"key alt+N\nkey M\n",
                 [&] {
                   EXPECT_EQ(FocusId(), 102);
                   EXPECT_EQ(Text(102), "m");
                   EXPECT_EQ(checked(), 1u);
                 }},
                // Outside an edit the letter alone is the mnemonic.
                {"key TAB\nkey TAB\nkey TAB\nkey M\n",
                 [&] { EXPECT_EQ(checked(), 0u); }},
                {"key alt+G\n", [&] { EXPECT_EQ(FocusId(), 104); }},
                {"key SPACE\n", [&] { EXPECT_EQ(checked(), 0u); }},
                {"key alt+M\nkey SPACE\n", [&] { EXPECT_EQ(checked(), 0u); }},
                {"key ESCAPE\n", nullptr}});
  EXPECT_EQ(r, IDCANCEL);
}

TEST_F(DialogTest, AButtonsMnemonicPressesIt) {
  for (const char* keys : {"key alt+O\n", "key O\n"}) {
    SCOPED_TRACE(keys);
    record_ = {};
    EXPECT_EQ(Run(200, {{keys, nullptr}}), IDOK);
    EXPECT_TRUE(Saw(IDOK, BN_CLICKED));
  }
}

TEST_F(DialogTest, InitDialogFalseKeepsTheFocusTheProcedureSet) {
  on_init_ = [](HWND dlg) {
    SetFocus(GetDlgItem(dlg, 104));
    return FALSE;
  };
  Run(100,
      {{"", [&] { EXPECT_EQ(FocusId(), 104); }}, {"key ESCAPE\n", nullptr}});
  EXPECT_NE(Trace().find("focus=104"), std::string::npos);
}

// WM_INITDIALOG runs before anything of the dialog is seen, even when its
// template says WS_VISIBLE (200); the focus the procedure sets holds, and
// the dialog shows, active, when its loop starts.
TEST_F(DialogTest, ADialogInitialisesHiddenAndShowsWhenItsLoopStarts) {
  for (int id : {100, 200}) {
    SCOPED_TRACE(id);
    record_ = {};
    int visible_at_init = -1;
    on_init_ = [&](HWND dlg) {
      visible_at_init = IsWindowVisible(dlg);
      SetFocus(GetDlgItem(dlg, IDOK));
      return FALSE;
    };
    Run(id, {{"",
              [&] {
                EXPECT_TRUE(IsWindowVisible(record_.dlg));
                EXPECT_EQ(GetActiveWindow(), record_.dlg);
                EXPECT_EQ(FocusId(), IDOK);
              }},
             {"key ESCAPE\n", nullptr}});
    EXPECT_EQ(visible_at_init, FALSE);
    EXPECT_NE(Trace().find("dialog-shown id=" + std::to_string(id)),
              std::string::npos);
  }
}

TEST_F(DialogTest, NextDlgCtlByHandleAndByDirection) {
  Run(100, {{"",
             [&] {
               SendMessage(record_.dlg, WM_NEXTDLGCTL, Item(2).value, 1);
               EXPECT_EQ(FocusId(), 2);
               SendMessage(record_.dlg, WM_NEXTDLGCTL, 0, 0);
               EXPECT_EQ(FocusId(), 102);
               SendMessage(record_.dlg, WM_NEXTDLGCTL, 1, 0);
               EXPECT_EQ(FocusId(), 2);
             }},
            {"key ESCAPE\n", nullptr}});
}

TEST_F(DialogTest, CloseFromTheSystemArrivesAsCancel) {
  int r = Run(100, {{"key alt+F4\n", nullptr}});
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_TRUE(Saw(IDCANCEL, BN_CLICKED));
}

TEST_F(DialogTest, MouseClicksPressButtonsOnlyWhenReleasedInside) {
  POINT ok{0, 0}, box{0, 0};
  Run(100, {{"",
             [&] {
               RECT r;
               GetWindowRect(Item(106), &r);
               box = {int16_t(r.left + 4), int16_t((r.top + r.bottom) / 2)};
               GetWindowRect(Item(1), &r);
               ok = {int16_t((r.left + r.right) / 2),
                     int16_t((r.top + r.bottom) / 2)};
             }},
            {"",
             [&] {
               std::string s = "move " + std::to_string(box.x) + " " +
                               std::to_string(box.y) + "\nclick left\n";
               // Down on OK, up outside it: no click.
               s += "move " + std::to_string(ok.x) + " " +
                    std::to_string(ok.y) + "\ndown left\nmove 2 2\nup left\n";
               plat::headless::Feed(s);
             }},
            {"",
             [&] {
               EXPECT_EQ(IsDlgButtonChecked(record_.dlg, 106), 1u);
               EXPECT_FALSE(Saw(IDOK, BN_CLICKED));
               plat::headless::Feed("move " + std::to_string(ok.x) + " " +
                                    std::to_string(ok.y) + "\nclick left\n");
             }},
            {"", nullptr}});
  EXPECT_TRUE(Saw(IDOK, BN_CLICKED));
}

TEST_F(DialogTest, DlgItemIntegers) {
  Run(100, {{"",
             [&] {
               HWND dlg = record_.dlg;
               struct {
                 const char* text;
                 BOOL is_signed;
                 UINT value;
                 BOOL ok;
               } cases[] = {{"42", FALSE, 42, TRUE},
                            {"  -7", TRUE, UINT(-7 & 0xFFFF), TRUE},
                            {"-7", FALSE, 0, FALSE},
                            {"65535", FALSE, 65535, TRUE},
                            {"65536", FALSE, 0, FALSE},
                            {"32768", TRUE, 0, FALSE},
                            {"12x", FALSE, 0, FALSE},
                            {"", FALSE, 0, FALSE}};
               for (auto c : cases) {
                 SetDlgItemText(dlg, 102, c.text);
                 BOOL ok = 2;
                 EXPECT_EQ(GetDlgItemInt(dlg, 102, &ok, c.is_signed), c.value)
                     << c.text;
                 EXPECT_EQ(ok, c.ok) << c.text;
               }
               SetDlgItemInt(dlg, 102, UINT(-12 & 0xFFFF), TRUE);
               EXPECT_EQ(Text(102), "-12");
               SetDlgItemInt(dlg, 102, 65000, FALSE);
               EXPECT_EQ(Text(102), "65000");
               BOOL ok = 2;
               EXPECT_EQ(GetDlgItemInt(dlg, 999, &ok, FALSE), 0u);
               EXPECT_EQ(ok, FALSE);
             }},
            {"key ESCAPE\n", nullptr}});
}

TEST_F(DialogTest, ArrowsMoveWithinTheGroup) {
  std::vector<int> seen;
  auto note = [&] { seen.push_back(FocusId()); };
  Run(100, {{"key TAB\nkey TAB\nkey TAB\n", note},  // OK starts a group
            {"key RIGHT\n", note},
            {"key DOWN\n", note},  // the icon is skipped: round to OK
            {"key LEFT\n", note},
            {"key ESCAPE\n", nullptr}});
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 2}));
}

// Closing from the system menu or Alt+F4 reaches the procedure as Cancel,
// unless it handles the command itself or Close is greyed.
TEST_F(DialogTest, CloseIsRefusedWhenGreyedOrHandled) {
  on_init_ = [](HWND dlg) {
    EnableMenuItem(GetSystemMenu(dlg, FALSE), SC_CLOSE,
                   MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
    return TRUE;
  };
  Run(100, {{"key alt+F4\n",
             [&] {
               EXPECT_TRUE(IsWindow(record_.dlg));
               EXPECT_FALSE(Saw(IDCANCEL, BN_CLICKED));
               SendMessage(record_.dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
               EXPECT_FALSE(Saw(IDCANCEL, BN_CLICKED));
             }},
            {"key ESCAPE\n", nullptr}});
}

TEST_F(DialogTest, BadHandlesAndMissingControlsAnswerQuietly) {
  HWND none(0x7777);
  EXPECT_FALSE(IsDialogMessage(none, nullptr));
  MSG m{};
  EXPECT_FALSE(IsDialogMessage(HWND(), &m));
  EndDialog(none, 3);
  EXPECT_FALSE(GetDlgItem(none, 1));
  char buf[8] = "x";
  EXPECT_EQ(GetDlgItemText(none, 1, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(GetDlgItemText(none, 1, nullptr, 5), 0);
  EXPECT_EQ(IsDlgButtonChecked(none, 1), 0u);
  EXPECT_EQ(SendDlgItemMessage(none, 1, BM_GETCHECK, 0, 0), 0);
  RECT r{1, 2, 3, 4};
  MapDialogRect(none, &r);  // the system font's units
  MapDialogRect(none, nullptr);
  EXPECT_GT(LOWORD(GetDialogBaseUnits()), 0);
  long windows = plat::CountLive().windows;
  EXPECT_EQ(DialogBox(Inst(), MAKEINTRESOURCE(300), HWND(), nullptr), -1);
  EXPECT_EQ(plat::CountLive().windows, windows);
  EXPECT_EQ(plat::CountLive().gdi, 0);  // its font is gone too
  // A message box with a stale owner is shown without one.
  Drive({{"key RETURN\n", nullptr}},
        [&] { EXPECT_EQ(MessageBox(none, "x", "y", MB_OK), IDOK); });
  EXPECT_NE(Trace().find("messagebox owner=0 "), std::string::npos);
}

// A template naming a class that never calls the dialog procedure: when
// its window goes (Alt+F4 here), the modal loop ends at once and the
// dialog's font and state go with it.
TEST_F(DialogTest, AForeignClassDialogEndsWhenItsWindowGoes) {
  plat::LiveCounts before = plat::CountLive();
  int result = 0;
  Drive({{"key alt+F4", nullptr}}, [&] {
    result = DialogBox(Inst(), MAKEINTRESOURCE(500), HWND(), nullptr);
  });
  EXPECT_EQ(result, -1);
  EXPECT_FALSE(plat::headless::LimitReached());
  plat::LiveCounts after = plat::CountLive();
  EXPECT_EQ(after.gdi, before.gdi);
  EXPECT_NE(Trace().find("dialog-end id=500 result=-1"), std::string::npos);
}

TEST_F(DialogTest, MissingTemplateFailsWithoutAWindow) {
  long windows = plat::CountLive().windows;
  EXPECT_EQ(DialogBox(Inst(), MAKEINTRESOURCE(999), HWND(), nullptr), -1);
  EXPECT_EQ(plat::CountLive().windows, windows);
}

}  // namespace
