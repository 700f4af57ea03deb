// The dialog template parser on the resource compiler's own output.
#include <gtest/gtest.h>

#include "kernel/resources.h"
#include "platform_test.h"
#include "user/dialog_template.h"

namespace {

using plat::dialogs::ParseDialogTemplate;

// Adds nothing to the platform fixture; it gives these tests a suite name of their own.
class TemplateTest : public quibtest::PlatformTest {};

TEST_F(TemplateTest, ReadsWhatTheResourceCompilerWrote) {
  auto bytes = plat::kernel::FindResourceBytes(RT_DIALOG_ID, 100);
  ASSERT_FALSE(bytes.empty());
  auto t = ParseDialogTemplate(bytes);
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->extended);
  // The high word is compared as a whole, so a stray window style fails the test; the dialog's own
  // DS_ flags are in the low word.
  EXPECT_EQ(t->style & 0xFFFF0000u,
            static_cast<uint32_t>(WS_POPUP | WS_CAPTION | WS_SYSMENU));
  EXPECT_TRUE(t->style & DS_MODALFRAME);
  EXPECT_EQ(t->x, 10);
  EXPECT_EQ(t->y, 20);
  EXPECT_EQ(t->cx, 160);
  EXPECT_EQ(t->cy, 100);
  EXPECT_EQ(t->caption, "Prüfung");  // code page 1252, as the source is
  ASSERT_TRUE(t->has_font);
  EXPECT_EQ(t->point_size, 8);
  EXPECT_EQ(t->face, "MS Sans Serif");
  ASSERT_EQ(t->items.size(), 10u);
  const auto& edit = t->items[1];
  EXPECT_EQ(edit.id, 102);
  EXPECT_EQ(edit.x, 48);
  EXPECT_EQ(edit.y, 4);
  EXPECT_EQ(edit.cx, 80);
  EXPECT_EQ(edit.cy, 12);
  EXPECT_TRUE(edit.style & WS_TABSTOP);
  EXPECT_EQ(t->items[0].title.text, "&Name:");
  EXPECT_TRUE(t->items[9].style & SS_ICON);
  EXPECT_EQ(t->items[5].title.text, "Gruppe");
}

// Lengths run from 0 up to five bytes short of the full template, so 0 to 95 for one of 100 bytes.
// Adding 4 to n, rather than taking 4 from the size, avoids an unsigned wrap on a very small
// block.
TEST_F(TemplateTest, EveryTruncationIsRefusedWithoutReadingBeyond) {
  auto bytes = plat::kernel::FindResourceBytes(RT_DIALOG_ID, 100);
  ASSERT_FALSE(bytes.empty());
  // A copy of exactly the given length, so that ASan sees any overread.
  for (size_t n = 0; n + 4 < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
    EXPECT_FALSE(ParseDialogTemplate(cut)) << "length " << n;
  }
}

// An extended template by hand, with one push button of 32-bit id 0x10007;
// the font fields (9 points, bold, italic, "H") only with DS_SETFONT.
std::vector<uint8_t> ExtendedTemplate(uint32_t style) {
  // Words are stored low byte first, and a double word as its low word followed by its high word.
  std::vector<uint8_t> b;
  auto w = [&](uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
  };
  auto d = [&](uint32_t v) {
    w(v & 0xFFFF);
    w(v >> 16);
  };
  // The words 1 and 0xFFFF are the version and signature that mark an extended template; the last
  // word on this line is the number of controls.
  w(1), w(0xFFFF), d(0), d(0), d(style), w(1);
  w(1), w(2), w(30), w(40);
  w(0), w(0), w('Q'), w(0);  // no menu, no class, caption "Q"
  // The commas join the font fields into one statement, so the if governs them all without braces.
  if (style & DS_SETFONT)
    w(9), w(FW_BOLD), b.push_back(1), b.push_back(0), w('H'), w(0);
  while (b.size() % 4) b.push_back(0);
  // An item has to begin on a four-byte boundary, hence the padding before it.
  d(0), d(0), d(WS_CHILD | BS_PUSHBUTTON), w(2), w(3), w(20), w(10);
  // 0xFFFF announces a class given by number, and 0x80 is the button class. The final zero says
  // that no creation data follows.
  d(0x10007), w(0xFFFF), w(0x80), w('O'), w('K'), w(0), w(0);
  return b;
}

TEST_F(TemplateTest, ExtendedTemplateWithWeightAndLongIds) {
  auto t = ParseDialogTemplate(ExtendedTemplate(WS_POPUP | DS_SETFONT));
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->extended);
  EXPECT_EQ(t->caption, "Q");
  EXPECT_EQ(t->point_size, 9);
  EXPECT_EQ(t->weight, FW_BOLD);
  EXPECT_TRUE(t->italic);
  EXPECT_EQ(t->face, "H");
  ASSERT_EQ(t->items.size(), 1u);
  // Of the 32-bit id 0x10007 the low 16 bits remain, which is 7.
  EXPECT_EQ(t->items[0].id, 7);
  EXPECT_TRUE(t->items[0].window_class.is_ordinal);
  EXPECT_EQ(t->items[0].window_class.ordinal, 0x80);
  EXPECT_EQ(t->items[0].title.text, "OK");
}

// The template holds no font fields here. A parser that expected them would take the start of the
// button for a font, and the button's id and title would come out wrong.
TEST_F(TemplateTest, FixedSystemStyleAloneBringsNoFontFields) {
  constexpr uint32_t kFixedSys = 0x0008;
  auto t = ParseDialogTemplate(ExtendedTemplate(WS_POPUP | kFixedSys));
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->has_font);
  ASSERT_EQ(t->items.size(), 1u);
  EXPECT_EQ(t->items[0].id, 7);
  EXPECT_EQ(t->items[0].title.text, "OK");
}

}  // namespace
