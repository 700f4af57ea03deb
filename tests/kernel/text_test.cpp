#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "win.h"

namespace {

// The expected upper case of every byte of code page 1252, written out by
// ranges so it does not restate the code.
int ExpectedUpper(int c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
    return c - 32;  // not the division sign
  if (c == 0x9A || c == 0x9C || c == 0x9E) return c - 0x10;  // š œ ž
  if (c == 0xFF) return 0x9F;                                // ÿ
  return c;
}

TEST(AnsiText, UpperLowerAndCompareOverAllBytes) {
  for (int c = 1; c < 256; ++c) {
    char s[2] = {static_cast<char>(c), 0};
    AnsiUpper(s);
    int up = ExpectedUpper(c);
    EXPECT_EQ(static_cast<uint8_t>(s[0]), up) << "upper of " << c;

    char t[2] = {static_cast<char>(up), 0};
    AnsiLower(t);
    bool has_pair = up != c;
    int lower_of_up = static_cast<uint8_t>(t[0]);
    if (has_pair) {
      EXPECT_EQ(lower_of_up, c) << "lower of " << up;
    }

    char a[2] = {static_cast<char>(c), 0};
    char b[2] = {static_cast<char>(up), 0};
    EXPECT_EQ(lstrcmpi(a, b), 0) << c;
    EXPECT_EQ(lstrcmp(a, b) == 0, !has_pair) << c;
  }
  // Letters without an upper case here, and the signs between the pairs.
  const char* alone[] = {"ß", "µ", "÷", "×", "ª", "º"};
  for (const char* s : alone) {
    char buf[4];
    std::strcpy(buf, s);
    EXPECT_STREQ(AnsiUpper(buf), s);
    EXPECT_STREQ(AnsiLower(buf), s);
  }
  char word[] = "Kennwortänderung ŒUVRE ÿ";
  EXPECT_STREQ(AnsiUpper(word), "KENNWORTÄNDERUNG ŒUVRE Ÿ");
  EXPECT_STREQ(AnsiLower(word), "kennwortänderung œuvre ÿ");
  EXPECT_EQ(lstrcmpi("Ä", "ä"), 0);
  EXPECT_EQ(lstrcmpi("/S", "/s"), 0);
  EXPECT_NE(lstrcmpi("/s ", "/s"), 0);
  EXPECT_LT(lstrcmpi("abc", "ABD"), 0);
  EXPECT_GT(lstrcmpi("abcd", "ABC"), 0);
  // A character in the low word instead of a pointer.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(
                reinterpret_cast<LPSTR>(static_cast<uintptr_t>(0xE4)))),
            0xC4u);
}

TEST(AnsiText, CopyConcatLength) {
  char buf[32];
  EXPECT_EQ(lstrcpy(buf, "Quib"), buf);
  EXPECT_EQ(lstrcat(buf, " ä"), buf);
  EXPECT_STREQ(buf, "Quib ä");
  EXPECT_EQ(lstrlen(buf), 6);
  EXPECT_EQ(lstrlen(nullptr), 0);
  EXPECT_EQ(lstrcpy(nullptr, "x"), nullptr);
  EXPECT_EQ(lstrcpy(buf, nullptr), nullptr);
  EXPECT_EQ(lstrcmp("a", "a"), 0);
  EXPECT_LT(lstrcmp("a", "b"), 0);
  EXPECT_GT(lstrcmp("b", ""), 0);
}

std::string Format(const char* f, ...) {
  char out[1100];
  std::memset(out, 'Z', sizeof out);
  va_list a;
  va_start(a, f);
  int n = wvsprintf(out, f, a);
  va_end(a);
  EXPECT_EQ(n, static_cast<int>(std::strlen(out)));
  return out;
}

TEST(AnsiText, Wsprintf) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {Format("%u", 1), "1"},
      {Format("%d|%5d|%-5d|%05d", -12, 34, 56, -7), "-12|   34|56   |-0007"},
      {Format("%d", 70000), "4464"},  // a 16-bit int on the platform
      {Format("%u", -1), "65535"},
      {Format("%x %X %04x", 0xBEEF, 0xbeef, 0xA), "beef BEEF 000a"},
      {Format("%#x", 255), "0xff"},
      {Format("%ld %lu", LONG{-70000}, DWORD{4000000000u}),
       "-70000 4000000000"},
      {Format("%lx %lX", DWORD{0xDEADBEEF}, DWORD{0x1234abcd}),
       "deadbeef 1234ABCD"},
      {Format("%ld", LONG{-2147483647 - 1}), "-2147483648"},
      {Format("[%s][%6s][%-6s][%.2s]", "ab", "ab", "ab", "abc"),
       "[ab][    ab][ab    ][ab]"},
      {Format("%c%c%3c", 'a', 0xE4, 'b'), "aä  b"},
      {Format("100%% %s", static_cast<const char*>(nullptr)), "100% (null)"},
      {Format("%q|%"), "q|%"},
      {Format("Fehler %d", 4), "Fehler 4"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);

  // Output stops at 1024 bytes, the NUL included.
  std::string big(2000, 'x');
  std::string got = Format("%s!", big.c_str());
  EXPECT_EQ(got.size(), 1023u);
  char small[50];
  EXPECT_EQ(wsprintf(small, "%u", 1), 1);
  EXPECT_STREQ(small, "1");
}

}  // namespace
