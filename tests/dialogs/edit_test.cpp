// The single-line edit: keys, selection, the limit, the field's width and
// the password field that shows nothing of what is typed.
#include <gtest/gtest.h>

#include "dialog_support.h"

namespace {

using dlgtest::DialogTest;

// Both ends of the selection come back in one value, the start in the low word and the end in the
// high word, so a test compares them with a single MAKELONG(start, end). Equal halves, such as (1,
// 1), mean a bare caret.
DWORD Sel(HWND edit) {
  return static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0));
}

// Adds up the recorded WM_COMMAND pairs that match both the control id and the notification code;
// a true comparison counts as 1.
int Count(const dlgtest::Record& r, WORD id, WORD code) {
  int n = 0;
  for (auto [i, c] : r.commands) n += i == id && c == code;
  return n;
}

TEST_F(DialogTest, EditKeysAndSelection) {
  HWND edit;
  Run(100,
      {{"type abcdef\nkey HOME\nkey shift+RIGHT\nkey shift+RIGHT\n",
        [&] {
          // Kept for the sender check after Run, when Escape has already closed the dialog.
          edit = Item(102);
          EXPECT_EQ(Text(102), "abcdef");
          EXPECT_EQ(Sel(Item(102)), DWORD(MAKELONG(0, 2)));
        }},
       {"key DELETE\n", [&] { EXPECT_EQ(Text(102), "cdef"); }},
       {"key END\nkey BACK\n", [&] { EXPECT_EQ(Text(102), "cde"); }},
       {"key LEFT\nkey LEFT\ntype X\n", [&] { EXPECT_EQ(Text(102), "cXde"); }},
       {"key shift+HOME\ntype Y\n",
        [&] {
          // The caret stood behind the X of "cXde", so shift+HOME selects "cX" and the Y replaces
          // both letters, leaving the caret at 1.
          EXPECT_EQ(Text(102), "Yde");
          EXPECT_EQ(Sel(Item(102)), DWORD(MAKELONG(1, 1)));
        }},
       // Tabbing away and back selects the whole text; typing replaces it.
       {"key TAB\nkey shift+TAB\n",
        [&] { EXPECT_EQ(Sel(Item(102)), DWORD(MAKELONG(0, 3))); }},
       {"type Z\n", [&] { EXPECT_EQ(Text(102), "Z"); }},
       {"key ESCAPE\n", nullptr}});
  // Each change is announced, EN_UPDATE before EN_CHANGE.
  EXPECT_EQ(Count(record_, 102, EN_CHANGE), 6 + 5);
  // The eleven changes are the six letters of "abcdef", then Delete, Backspace, X, Y and Z. Moving
  // the caret or the selection adds none.
  EXPECT_EQ(Count(record_, 102, EN_UPDATE), Count(record_, 102, EN_CHANGE));
  // Cleared again after every EN_CHANGE, so one early EN_UPDATE cannot vouch for two changes.
  // Equal totals alone would not show the order.
  bool update_first = false;
  for (auto [id, code] : record_.commands) {
    if (id != 102) continue;
    if (code == EN_UPDATE) update_first = true;
    if (code == EN_CHANGE) {
      EXPECT_TRUE(update_first);
      update_first = false;
    }
  }
  // The field gains the focus at the start and again on shift+TAB, and loses it on TAB. These are
  // lower bounds, so further focus changes do not fail the test.
  EXPECT_GE(Count(record_, 102, EN_SETFOCUS), 2);
  EXPECT_GE(Count(record_, 102, EN_KILLFOCUS), 1);
  // The platform's layout: wParam the id, lParam MAKELONG(field, code).
  for (size_t i = 0; i < record_.commands.size(); ++i)
    if (record_.commands[i].first == 102) {
      // The senders list runs parallel to the commands list, so the same index names the window
      // that sent the notification.
      EXPECT_EQ(record_.senders[i], edit) << i;
    }
}

// The letter has to be narrow: a wide one would reach the field's width before the limit, and that
// refusal raises EN_MAXTEXT as well.
TEST_F(DialogTest, LimitTextRefusesTheTwentyFirstCharacter) {
  on_init_ = [](HWND dlg) {
    SendDlgItemMessage(dlg, 102, EM_LIMITTEXT, 20, 0);
    return TRUE;
  };
  Run(100, {{"type iiiiiiiiiiiiiiiiiiiiiiiii\n",
             [&] {
               EXPECT_EQ(Text(102), std::string(20, 'i'));
               EXPECT_TRUE(Saw(102, EN_MAXTEXT));
             }},
            // Room again after a deletion: one more goes in, then no more.
            {"key BACK\ntype jk\n",
             [&] { EXPECT_EQ(Text(102), std::string(19, 'i') + "j"); }},
            {"key ESCAPE\n", nullptr}});
}

TEST_F(DialogTest, TextBeyondTheFieldsWidthIsRefused) {
  Run(100,
      {{"type " + std::string(60, 'W') + "\n",
        [&] {
          std::string text = Text(102);
          ASSERT_FALSE(text.empty());
          // Together with the check for empty text this shows that some letters were taken and at
          // least one was refused.
          EXPECT_LT(text.size(), 60u);
          RECT client;
          GetClientRect(Item(102), &client);
          HDC dc = GetDC(Item(102));
          // A DC fresh from GetDC carries the default font. Without the field's own font selected,
          // the widths measured below would not be those of the text on screen.
          HGDIOBJ old = SelectObject(
              dc,
              HGDIOBJ(HFONT(WORD(SendMessage(Item(102), WM_GETFONT, 0, 0)))));
          // GetTextExtent packs the width into the low word and the height into the high word.
          int fits = LOWORD(GetTextExtent(dc, text.c_str(), int(text.size())));
          std::string more = text + "W";
          int over = LOWORD(GetTextExtent(dc, more.c_str(), int(more.size())));
          SelectObject(dc, old);
          ReleaseDC(Item(102), dc);
          // The two bounds bracket the refusal. In a client area 100 wide the accepted text may
          // take at most 96 pixels, and one more W must come to more than 94, so refusing too
          // early fails as well as refusing too late.
          EXPECT_LE(fits, client.right - 4);
          EXPECT_GT(over, client.right - 6);
          EXPECT_TRUE(Saw(102, EN_MAXTEXT));
        }},
       {"key ESCAPE\n", nullptr}});
}

// Seven stars typed into the plain field must look exactly like the seven letters of the password.
// The pictures are taken with the focus on 106, so neither field shows a caret or a selection.
TEST_F(DialogTest, PasswordFieldShowsOnlyStarsAndTheTraceNothing) {
  dlgtest::Picture plain, secret, empty_secret;
  Run(100, {{"key TAB\n",
             [&] {  // the empty password field, without focus after a Tab
             }},
            {"key TAB\n",
             [&] {
               // The second Tab has moved the focus on from 104, so this picture of the empty
               // field is comparable with the later one.
               RECT r;
               GetWindowRect(Item(104), &r);
               empty_secret = dlgtest::Grab(r);
             }},
            {"key shift+TAB\nkey shift+TAB\ntype *******\nkey TAB\ntype "
             "quib7pw\nkey TAB\n",
             [&] {
               EXPECT_EQ(Text(102), "*******");
               EXPECT_EQ(Text(104), "quib7pw");
               EXPECT_EQ(FocusId(), 106);
               RECT a, b;
               GetWindowRect(Item(102), &a);
               GetWindowRect(Item(104), &b);
               plain = dlgtest::Grab(a);
               secret = dlgtest::Grab(b);
             }},
            {"key ESCAPE\n", nullptr}});
  ASSERT_FALSE(secret.pixels.empty());
  EXPECT_EQ(dlgtest::Difference(plain, secret, 0), 0.0)
      << "the password field must look like a field holding stars";
  EXPECT_GT(dlgtest::Difference(empty_secret, secret, 0), 0.0)
      << "the stars are drawn";
  EXPECT_EQ(Trace().find("quib7pw"), std::string::npos);
  // The tail is searched for separately, to catch a trace that holds just a part of the password.
  EXPECT_EQ(Trace().find("7pw"), std::string::npos);
}

// With ES_AUTOHSCROLL the field takes text beyond its width and scrolls,
// so the end of the text stays in view.
TEST_F(DialogTest, AScrollingFieldTakesMoreThanItsWidth) {
  // Looks for a pixel whose low byte is below 0x40 in the left or right quarter of the field,
  // leaving out a two-pixel edge so that the border does not count as text. At a width of 100 the
  // right side covers x 75 to 97 and the left side 2 to 24.
  auto dark_near = [&](bool right) {
    RECT r;
    GetWindowRect(Item(401), &r);
    dlgtest::Picture p = dlgtest::Grab(r);
    int from = right ? p.width * 3 / 4 : 2,
        to = right ? p.width - 2 : p.width / 4;
    for (int y = 2; y < p.height - 2; ++y)
      for (int x = from; x < to; ++x)
        if ((p.pixels[size_t(y) * p.width + x] & 0xFF) < 0x40) return true;
    return false;
  };
  Run(400, {{"type " + std::string(40, 'W') + "\n",
             [&] {
               EXPECT_EQ(Text(401), std::string(40, 'W'));
               EXPECT_TRUE(dark_near(true));
             }},
            {"key HOME\n", [&] { EXPECT_TRUE(dark_near(false)); }},
            {"key RETURN\n", nullptr}});
}

}  // namespace
