// The password scramble: its pinned outputs, the bytes it may produce, and
// its indifference to letter case.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "password/password.h"

namespace {

std::string Scrambled(const std::string& text) {
  char buf[64] = {};
  std::memcpy(buf, text.data(), text.size());
  ScramblePassword(buf);
  return std::string(buf);
}

std::string Hex(const std::string& s) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

bool Acceptable(unsigned char b) {
  if (b >= 0x21 && b <= 0x7E) return b != '=' && b != '[' && b != ']';
  return b == 0x91 || b == 0x92 || b >= 0xA0;
}

// Stored passwords depend on these forms: they must never change.
TEST(Scramble, PinnedForms) {
  struct Case {
    const char* text;
    const char* hex;
  } cases[] = {
      {"A", "a5"},  // forward pass only
      {"Z", "bf"},
      {"AB", "41e5"},  // both passes
      {"GEHEIM", "ed4faea54ae9"},
      {"PASSWORT", "49fcf658a7be5ae1"},
      {"KENNWORT", "4de3fc58b8a15afe"},
      {"12345678901234567890", "26f2f622c0cc2aeaec2cc0d438f8f82cd4dc25e0"},
      {"ÄÖÜß", "2129daf0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Hex(Scrambled(c.text)), c.hex) << c.text;
}

TEST(Scramble, KeepsLengthAndChangesBytesOnlyToSafeOnes) {
  const char* texts[] = {
      "a",
      "Z",
      "ab",
      "Q!",
      "geheim",
      "GeHeIm",
      "abcdefghijklmnopqrst",
      "ABCDEFGHIJKLMNOPQRST",
      "01234567890123456789",
      "~~~~~~~~~~~~~~~~~~~~",
      "äöüßÄÖÜéèçñ",
      "\xA0\xFF\x80\x91\x92\x9F",
      "a=b[c]d e",
      "[[[[[[[[[[]]]]]]]]]]",
  };
  for (const char* t : texts) {
    std::string before(t);
    std::string upper = before;
    AnsiUpper(upper.data());
    std::string after = Scrambled(before);
    ASSERT_EQ(after.size(), before.size()) << t;
    for (size_t i = 0; i < after.size(); ++i) {
      unsigned char b = static_cast<unsigned char>(after[i]);
      if (b == static_cast<unsigned char>(upper[i])) continue;
      EXPECT_TRUE(Acceptable(b))
          << t << " byte " << i << " is 0x" << std::hex << int(b);
    }
  }
}

TEST(Scramble, IgnoresLetterCase) {
  const char* pairs[][2] = {
      {"geheim", "GEHEIM"},
      {"GeHeIm", "gEhEiM"},
      {"x", "X"},
      {"äöü", "ÄÖÜ"},
      {"abcdefghijklmnopqrst", "ABCDEFGHIJKLMNOPQRST"},
  };
  for (const auto& p : pairs)
    EXPECT_EQ(Scrambled(p[0]), Scrambled(p[1])) << p[0];
  EXPECT_NE(Scrambled("GEHEIM"), Scrambled("GEHEIN"));
}

TEST(Scramble, StringLeavesCaseAloneAndEmptyOrNullText) {
  char lower[] = "geheim";
  char upper[] = "GEHEIM";
  ScrambleString(lower);
  ScrambleString(upper);
  EXPECT_NE(std::string(lower), std::string(upper));

  char empty[4] = {0, 'x', 'y', 0};
  ScrambleString(empty);
  ScramblePassword(empty);
  EXPECT_EQ(0, std::memcmp(empty, "\0xy", 4));
  ScrambleString(nullptr);
  ScramblePassword(nullptr);
}

// Every byte and key: the step is taken exactly when its result is one a
// settings value can hold; the key's high byte does not count.
TEST(ScrambleByte, AcceptsExactlyTheSafeResults) {
  for (int b = 0; b < 256; ++b) {
    for (int k = 0; k < 256; ++k) {
      BYTE byte = static_cast<BYTE>(b);
      unsigned char t = static_cast<unsigned char>(b ^ k);
      BOOL changed = ScrambleByte(&byte, static_cast<WORD>(0x3700 | k));
      ASSERT_EQ(changed != 0, Acceptable(t)) << b << " ^ " << k;
      ASSERT_EQ(byte, changed ? t : b) << b << " ^ " << k;
    }
  }
}

}  // namespace
