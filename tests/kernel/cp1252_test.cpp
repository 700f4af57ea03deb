#include <gtest/gtest.h>

#include "core/cp1252.h"

namespace {

TEST(Cp1252, EveryByteRoundTripsThroughUtf8) {
  for (int b = 1; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(plat::cp1252::FromUtf8(plat::cp1252::ToUtf8(one)), one) << b;
  }
}

TEST(Cp1252, GermanTextBecomesUtf8) {
  // The source is compiled to code page 1252, so this literal is 1252 bytes.
  EXPECT_EQ(plat::cp1252::ToUtf8("Kennwortänderung"),
            "Kennwort\xC3\xA4nderung");
  EXPECT_EQ(plat::cp1252::ToUtf8("\x80"), "\xE2\x82\xAC");  // the euro sign
}

}  // namespace
