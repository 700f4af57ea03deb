// Fonts and text: metrics of the dialog font, extents, mnemonics, word
// wrap, measuring and alignment in DrawText, background modes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gdi/text_layout.h"
#include "gdi_fixture.h"

namespace {

using gditest::GdiTest;
using gditest::kBlack;
using gditest::kWhite;
namespace layout = plat::gdi::text;

class Text : public GdiTest {
 protected:
  // A white 24-bit bitmap with black text on it.
  HDC Page(int w, int h) {
    HDC dc = Mem(w, h);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
    SetTextColor(dc, kBlack);
    SetBkColor(dc, kWhite);
    return dc;
  }
  int Width(HDC dc, const char* s) {
    return LOWORD(GetTextExtent(dc, s, static_cast<int>(strlen(s))));
  }
  // Bounding box of pixels that differ from `bg`.
  static RECT Ink(HDC dc, int w, int h, COLORREF bg) {
    RECT r{32767, 32767, -1, -1};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (GetPixel(dc, x, y) != bg) {
          r.left = std::min<int16_t>(r.left, x);
          r.top = std::min<int16_t>(r.top, y);
          r.right = std::max<int16_t>(r.right, x + 1);
          r.bottom = std::max<int16_t>(r.bottom, y + 1);
        }
    return r;
  }
};

HFONT DialogFont(const char* face, int weight = FW_NORMAL) {
  return CreateFont(-11, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                    VARIABLE_PITCH | FF_SWISS, face);
}

// A process may end with the platform still started and fonts still made:
// the faces close before the font library, so the exit is clean.
TEST_F(Text, ExitWithFontsStillMadeIsClean) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HDC dc = Page(80, 20);
    HFONT font = CreateFont(-15, 0, 0, 0, FW_BOLD, TRUE, 0, 0, ANSI_CHARSET, 0,
                            0, 0, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    SelectObject(dc, HGDIOBJ(font));
    TextOut(dc, 0, 0, "Quib", 4);
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(Text, DialogFontHasThePlatformsMetrics) {
  HDC dc = Page(10, 10);
  for (const char* face : {"MS Sans Serif", "Helv"}) {
    SCOPED_TRACE(face);
    HFONT f = DialogFont(face);
    ASSERT_TRUE(f);
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(f));
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);  // the 8-point em
    EXPECT_GE(tm.tmAveCharWidth, 5);
    EXPECT_LE(tm.tmAveCharWidth, 7);
    EXPECT_GT(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    // Dialog base units are measured on the letters.
    const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    EXPECT_NEAR((Width(dc, abc) + 26) / 52, 6, 0);
    SelectObject(dc, old);
    DeleteObject(HGDIOBJ(f));
  }
  // The system font measures as the dialog font does.
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  EXPECT_EQ(tm.tmHeight, 13);
}

TEST_F(Text, ExtentsAddUpAndBoldIsHeavier) {
  HDC dc = Page(100, 20);
  HFONT normal = DialogFont("MS Sans Serif");
  HFONT bold = DialogFont("MS Sans Serif", FW_BOLD);
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(normal));
  DWORD e = GetTextExtent(dc, "Kennwort:", 9);
  EXPECT_EQ(HIWORD(e), 13);
  EXPECT_GE(LOWORD(e), 40);
  EXPECT_LE(LOWORD(e), 60);
  EXPECT_EQ(Width(dc, "Kenn") + Width(dc, "wort:"), LOWORD(e));
  EXPECT_EQ(LOWORD(GetTextExtent(dc, "", 0)), 0);
  EXPECT_GT(Width(dc, "W"), Width(dc, "i"));
  // Code page 1252: umlauts and the euro sign have glyphs of their own.
  EXPECT_EQ(Width(dc, "\xC4"), Width(dc, "A"));
  EXPECT_GT(Width(dc, "\x80"), 0);
  // Bold draws heavier strokes in about the same width, so dialogs laid
  // out in units of the average width fit in both.
  auto ink = [&](HFONT f) {
    PatBlt(dc, 0, 0, 100, 20, WHITENESS);
    SelectObject(dc, HGDIOBJ(f));
    TextOut(dc, 0, 0, "Kennwort", 8);
    long sum = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 100; ++x) sum += 255 - GetRValue(GetPixel(dc, x, y));
    return sum;
  };
  long light = ink(normal), heavy = ink(bold);
  EXPECT_GT(heavy, light * 13 / 10);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  EXPECT_EQ(tm.tmHeight, 13);
  EXPECT_NEAR(tm.tmAveCharWidth, 6, 1);
  SelectObject(dc, old);
  DeleteObject(HGDIOBJ(normal));
  DeleteObject(HGDIOBJ(bold));
}

TEST_F(Text, MnemonicIsUnderlinedAndDoubleAmpersandIsLiteral) {
  HDC dc = Page(100, 20);
  HFONT f = DialogFont("MS Sans Serif");
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(f));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  RECT r{0, 0, 100, 20};
  DrawText(dc, "&Kennwort:", -1, &r, DT_LEFT | DT_SINGLELINE);
  int k = Width(dc, "K"), all = Width(dc, "Kennwort:");
  // The row below the baseline: under the K only ("ennwort:" has no
  // descenders).
  int row = tm.tmAscent + 1;
  int under_k = 0, under_rest = 0;
  for (int x = 0; x < k; ++x) under_k += GetPixel(dc, x, row) == kBlack;
  for (int x = k + 1; x < all; ++x)
    under_rest += GetPixel(dc, x, row) != kWhite;
  EXPECT_GE(under_k, k - 1);
  EXPECT_EQ(under_rest, 0);
  EXPECT_EQ(Ink(dc, 100, 20, kWhite).right, all);  // no "&" drawn

  // DT_NOPREFIX shows the "&" and underlines nothing.
  PatBlt(dc, 0, 0, 100, 20, WHITENESS);
  DrawText(dc, "&Kennwort:", -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  int marks = 0;
  for (int x = 0; x < 100; ++x) marks += GetPixel(dc, x, row) != kWhite;
  EXPECT_EQ(marks, 0);
  EXPECT_GT(Ink(dc, 100, 20, kWhite).right, all);

  RECT m{0, 0, 0, 0};
  DrawText(dc, "a&&b", -1, &m, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(m.right, Width(dc, "a&b"));
  SelectObject(dc, old);
  DeleteObject(HGDIOBJ(f));
}

TEST(TextLayout, WordBreakWrapsAtBlanks) {
  auto six = [](uint8_t) { return 6; };
  layout::LayoutOptions o;
  o.word_break = true;
  o.wrap_width = 60;
  auto texts = [](const std::vector<layout::Line>& lines) {
    std::vector<std::string> v;
    for (const auto& l : lines) v.push_back(l.text);
    return v;
  };
  auto lines = layout::Layout("Das ist ein Test", o, six);
  EXPECT_EQ(texts(lines), (std::vector<std::string>{"Das ist", "ein Test"}));
  EXPECT_EQ(lines[0].width, 42);
  // A word wider than the line stands alone; line ends always break.
  o.wrap_width = 30;
  EXPECT_EQ(texts(layout::Layout("Passwortbestätigung ok", o, six)),
            (std::vector<std::string>{"Passwortbestätigung", "ok"}));
  EXPECT_EQ(texts(layout::Layout("a\r\nb\nc\rd", o, six)),
            (std::vector<std::string>{"a", "b", "c", "d"}));
  // The mnemonic follows its character onto the next line.
  o.wrap_width = 24;
  lines = layout::Layout("Das &ist", o, six);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].underline, -1);
  EXPECT_EQ(lines[1].text, "ist");
  EXPECT_EQ(lines[1].underline, 0);
  // Without word break a long line stays whole; single line ignores breaks.
  o.word_break = false;
  EXPECT_EQ(texts(layout::Layout("Das ist ein Test", o, six)).size(), 1u);
  o.single_line = true;
  EXPECT_EQ(texts(layout::Layout("a\r\nb", o, six)),
            (std::vector<std::string>{"ab"}));
}

TEST_F(Text, CalcRectMeasuresWithoutDrawing) {
  HDC dc = Page(200, 60);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  RECT r{10, 5, 10, 5};
  EXPECT_EQ(DrawText(dc, "Kennwort:", -1, &r, DT_CALCRECT | DT_SINGLELINE),
            tm.tmHeight);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 10 + Width(dc, "Kennwort:"));
  EXPECT_EQ(r.bottom, 5 + tm.tmHeight);

  int limit = Width(dc, "Das alte Kennwort") + 2;
  RECT w{0, 0, static_cast<int16_t>(limit), 0};
  EXPECT_EQ(DrawText(dc, "Das alte Kennwort ist falsch", -1, &w,
                     DT_CALCRECT | DT_WORDBREAK),
            2 * tm.tmHeight);
  EXPECT_EQ(w.right, Width(dc, "Das alte Kennwort"));
  EXPECT_EQ(w.bottom, 2 * tm.tmHeight);
  EXPECT_EQ(Ink(dc, 200, 60, kWhite).right, -1);  // nothing drawn
}

TEST_F(Text, AlignmentAndClipping) {
  HDC dc = Page(100, 40);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  int w = Width(dc, "Quib");
  RECT r{0, 0, 100, 40};
  DrawText(dc, "Quib", -1, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  RECT ink = Ink(dc, 100, 40, kWhite);
  EXPECT_LE(ink.right, 100);
  EXPECT_GE(ink.left, 100 - w);
  EXPECT_GE(ink.top, (40 - tm.tmHeight) / 2);
  EXPECT_LE(ink.bottom, (40 - tm.tmHeight) / 2 + tm.tmHeight);

  PatBlt(dc, 0, 0, 100, 40, WHITENESS);
  DrawText(dc, "Quib", -1, &r, DT_CENTER | DT_SINGLELINE);
  ink = Ink(dc, 100, 40, kWhite);
  EXPECT_NEAR((ink.left + ink.right) / 2, 50, 3);
  EXPECT_LT(ink.top, tm.tmHeight);

  // Text is clipped to the rectangle.
  PatBlt(dc, 0, 0, 100, 40, WHITENESS);
  RECT small{0, 0, 10, 40};
  DrawText(dc, "Quib Quib Quib", -1, &small, DT_LEFT | DT_SINGLELINE);
  EXPECT_LE(Ink(dc, 100, 40, kWhite).right, 10);
}

TEST_F(Text, OpaqueFillsTheCellTransparentDoesNot) {
  HDC dc = Mem(60, 30);
  PatBlt(dc, 0, 0, 60, 30, BLACKNESS);
  SetTextColor(dc, kWhite);
  SetBkColor(dc, RGB(255, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 5, 5, "Ab", 2);
  int red = 0, lit = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      red += GetPixel(dc, x, y) == RGB(255, 0, 0);
      lit += GetPixel(dc, x, y) != kBlack;
    }
  EXPECT_EQ(red, 0);
  EXPECT_GT(lit, 10);

  PatBlt(dc, 0, 0, 60, 30, BLACKNESS);
  SetBkMode(dc, OPAQUE);
  TextOut(dc, 5, 5, "Ab", 2);
  int w = Width(dc, "Ab");
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 5 + w - 1, 5 + tm.tmHeight - 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 5 + w, 5), kBlack);
  EXPECT_EQ(GetPixel(dc, 5, 5 + tm.tmHeight), kBlack);
  EXPECT_EQ(GetPixel(dc, 4, 5), kBlack);
}

}  // namespace
