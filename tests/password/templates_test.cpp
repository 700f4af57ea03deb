// The templates of the change-password dialog (2000), the unlock prompt
// (2001), the wrong-password notice (2002) and the configuration dialog
// (2003), item by item as the resource compiler wrote them.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "kernel/resources.h"
#include "support/platform_test.h"
#include "user/dialog_template.h"
#include "win.h"

namespace {

// Finds each dialog template among the resources by its number, parses the bytes and compares the
// result field by field with a table of expected values. A Dialog record holds the frame and its
// vector of Item holds the controls; the parameterized test runs once for each record in kDialogs.
// Controls are matched by position, so a table must keep the template's order, which is also the
// dialog's tab order. The test works on parsed data alone and opens no dialog.
struct Item {
  int id;
  const char* cls;
  const char* text;
  int x, y, cx, cy;
  uint32_t style;  // beyond WS_CHILD | WS_VISIBLE
};

// Positions and sizes are in dialog units, which scale with the dialog's font, not in pixels.
struct Box {
  int x, y, cx, cy;
};

// The style all four templates share, beyond what 2003 adds.
constexpr uint32_t kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// The style here must leave out DS_SETFONT, because the test masks that bit off before it
// compares. The items are held by value: kDialogs copies the item tables while it is initialized,
// so those tables have to be defined above it.
struct Dialog {
  int id;
  Box box;
  uint32_t style;
  const char* caption;
  const char* face;
  std::vector<Item> items;
};

// A template names a control's class either by a number or by a string. Both forms are turned into
// upper-case text, so that one spelling in the tables, such as "BUTTON", matches either.
std::string ClassOf(const plat::dialogs::TemplateName& n) {
  std::string s =
      n.is_ordinal ? plat::dialogs::BuiltinClassName(n.ordinal) : n.text;
  for (char& c : s) c = static_cast<char>(std::toupper(c));
  return s;
}

// Each label stands directly before its edit field, because the mnemonic of a static text moves
// the focus to the next control that can take it: Alt+A reaches field 104 through label 100.
const std::vector<Item> kChangePasswordItems = {
    {100, "STATIC", "&Altes Kennwort", 4, 3, 80, 14, SS_LEFT | WS_GROUP},
    {104, "EDIT", "", 84, 3, 80, 14, WS_BORDER | WS_TABSTOP | ES_PASSWORD},
    {101, "STATIC", "&Neues Kennwort", 4, 21, 80, 14, SS_LEFT | WS_GROUP},
    {105, "EDIT", "", 84, 21, 80, 14, WS_BORDER | WS_TABSTOP | ES_PASSWORD},
    {102, "STATIC", "&Kennwort check", 4, 39, 80, 14, SS_LEFT | WS_GROUP},
    {106, "EDIT", "", 84, 39, 80, 14, WS_BORDER | WS_TABSTOP | ES_PASSWORD},
    {1, "BUTTON", "OK", 4, 59, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {109, "BUTTON", "&Hilfe", 64, 59, 40, 14, WS_TABSTOP},
    {2, "BUTTON", "Abbrechen", 121, 59, 43, 14, WS_TABSTOP},
};

// 0xFFFF is -1 in 16 bits, the usual id for a control that no code addresses. The icon, 108, has
// no text here.
const std::vector<Item> kUnlockItems = {
    {0xFFFF, "STATIC",
     "Der Bildschirmschoner, den Sie benutzen, ist kennwortgeschützt. Sie "
     "müssen nun Ihr Kennwort eingeben, um den Bildschirmschoner zu "
     "deaktivieren.",
     30, 3, 140, 40, SS_LEFT | WS_GROUP},
    {103, "STATIC", "&Kennwort:", 31, 45, 40, 14, SS_LEFT | WS_GROUP},
    {107, "EDIT", "", 71, 45, 80, 14, WS_BORDER | WS_TABSTOP | ES_PASSWORD},
    {1, "BUTTON", "OK", 31, 66, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {2, "BUTTON", "Abbrechen", 105, 66, 46, 14, WS_TABSTOP},
    {108, "STATIC", "", 3, 3, 32, 32, SS_ICON},
};

// The icon may be 0 by 0, since an SS_ICON control takes its size from the icon it shows.
const std::vector<Item> kNoticeItems = {
    {108, "STATIC", "", 3, 3, 0, 0, SS_ICON},
    {0xFFFF, "STATIC",
     "Falsches Kennwort;\n\nÜberprüfen Sie Ihr Kennwort und versuchen Sie "
     "es nochmal.",
     40, 3, 130, 40, SS_LEFT | WS_GROUP},
    {1, "BUTTON", "OK", 70, 50, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};

// The order OK, Cancel, set-password button matters: two presses of TAB from OK land on 119, as
// the group box between them is no tab stop. A null text marks a line whose wording is left open.
const std::vector<Item> kConfigureItems = {
    {1, "BUTTON", "OK", 106, 70, 81, 12,
     BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
    {2, "BUTTON", "Abbrechen", 106, 86, 81, 12, WS_TABSTOP},
    {0xFFFF, "BUTTON", "Kennworteinstellungen", 6, 100, 190, 30, BS_GROUPBOX},
    {119, "BUTTON", "&Kennwort einstellen...", 106, 111, 81, 13, WS_TABSTOP},
    {118, "BUTTON", "Kenn&wortschutz", 15, 113, 73, 10,
     BS_AUTOCHECKBOX | WS_TABSTOP},
    {2006, "STATIC", "Werbe-Bildschirmschoner", 12, 16, 154, 8,
     SS_LEFT | WS_GROUP},
    {2008, "BUTTON", "Info", 5, 3, 190, 57, BS_GROUPBOX},
    {2010, "BUTTON", "&Musik", 14, 76, 72, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {2007, "STATIC", nullptr, 12, 29, 143, 8, SS_LEFT | WS_GROUP},
    {2009, "STATIC", nullptr, 12, 43, 124, 8, SS_LEFT | WS_GROUP},
};

// clang-format off
const Dialog kDialogs[] = {
    {2000, {118, 37, 174, 79}, kModal, "Änderung des Kennwortes", "MS Sans Serif", kChangePasswordItems},
    {2001, {91, 50, 170, 96}, kModal, "Graphics", "MS Sans Serif", kUnlockItems},
    {2002, {69, 31, 174, 79}, kModal, "Graphics", "MS Sans Serif", kNoticeItems},
    {2003, {95, 28, 201, 137}, kModal | WS_VISIBLE, "Quib", "Helv", kConfigureItems},
};
// clang-format on

class Templates : public quibtest::PlatformTest,
                  public ::testing::WithParamInterface<Dialog> {};

TEST_P(Templates, AreAsDesigned) {
  const Dialog& want = GetParam();
  auto bytes = plat::kernel::FindResourceBytes(RT_DIALOG_ID, want.id);
  auto got = plat::dialogs::ParseDialogTemplate(bytes);
  // Has to stop the test on failure, since everything below dereferences the result.
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->x, want.box.x);
  EXPECT_EQ(got->y, want.box.y);
  EXPECT_EQ(got->cx, want.box.cx);
  EXPECT_EQ(got->cy, want.box.cy);
  EXPECT_EQ(got->style & ~DS_SETFONT, want.style);
  EXPECT_EQ(got->caption, want.caption);
  EXPECT_TRUE(got->has_font);
  EXPECT_EQ(got->point_size, 8);
  EXPECT_EQ(got->face, want.face);
  // Also has to stop the test: the loop uses the expected index on both lists, and a shorter
  // parsed list would be read past its end.
  ASSERT_EQ(got->items.size(), want.items.size());
  for (size_t i = 0; i < want.items.size(); ++i) {
    const Item& w = want.items[i];
    const auto& g = got->items[i];
    SCOPED_TRACE("item " + std::to_string(w.id));
    EXPECT_EQ(g.id, w.id);
    EXPECT_EQ(ClassOf(g.window_class), w.cls);
    // A null text asks only for a title that is not empty.
    if (w.text) {
      EXPECT_EQ(g.title.text, w.text);
    } else {
      EXPECT_FALSE(g.title.text.empty());  // a line of our own words
    }
    EXPECT_EQ(g.x, w.x);
    EXPECT_EQ(g.y, w.y);
    EXPECT_EQ(g.cx, w.cx);
    EXPECT_EQ(g.cy, w.cy);
    // Compared for equality, so an extra bit fails as well as a missing one. Plain push buttons
    // such as 109 list only WS_TABSTOP because BS_PUSHBUTTON is zero.
    EXPECT_EQ(g.style, WS_CHILD | WS_VISIBLE | w.style);
  }
}

INSTANTIATE_TEST_SUITE_P(AllFour, Templates, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<Dialog>& info) {
                           // The number becomes the last part of the test's name, so it must be
                           // unique among the records.
                           return std::to_string(info.param.id);
                         });

}  // namespace
