// The Windows ANSI character set (code page 1252) and its Unicode mapping.
// Used where text leaves the platform: glyph rendering and the trace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::cp1252 {

// The Unicode code point of a byte; bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to themselves, as the platform does.
char32_t ToUnicode(uint8_t byte);

// The byte of a code point, or 0 when the code page has none.
uint8_t FromUnicode(char32_t cp);

// A code page 1252 string as UTF-8.
std::string ToUtf8(std::string_view ansi);

// A UTF-8 string as code page 1252; characters it cannot hold become '?'.
std::string FromUtf8(std::string_view utf8);

}  // namespace plat::cp1252
