// Case rules of the Windows ANSI set (code page 1252) for other layers of
// the platform: the same rules as AnsiUpper, AnsiLower and lstrcmpi.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat::kernel {

// Upper and lower case of one byte: a-z, the accented letters 0xE0-0xFE
// (except the division sign), and the pairs s/z/oe caron and y diaeresis.
// Sharp s and micro have no upper case in this set.
uint8_t AnsiToUpper(uint8_t c);
uint8_t AnsiToLower(uint8_t c);

// Compares without regard to case: < 0, 0 or > 0 by the upper-case bytes.
int AnsiCompareNoCase(std::string_view a, std::string_view b);

}  // namespace plat::kernel
