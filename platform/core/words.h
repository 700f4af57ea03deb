// Reading the platform's own text inputs (scripts, command lines, the
// environment, help files): words and unsigned numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace plat {

// The words of a line, parted by blanks and tabs.
std::vector<std::string_view> Words(std::string_view line);

// True when text is one to max_digits digits of base (10 or 16, either
// case) and nothing else; out is their value.
bool ParseUnsigned(std::string_view text, size_t max_digits, uint64_t& out,
                   int base = 10);

}  // namespace plat
