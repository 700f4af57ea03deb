// Laying out text for DrawText, apart from any device: mnemonic prefixes,
// line ends, tabs and word wrap, measured by a function of the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::gdi::text {

// One line as drawn: its characters, the position of the underlined
// mnemonic character in it (-1: none) and its width.
struct Line {
  std::string text;
  int underline = -1;
  int width = 0;
};

struct LayoutOptions {
  bool single_line = false;  // DT_SINGLELINE: line ends do not break
  bool word_break = false;   // DT_WORDBREAK: wrap at blanks to wrap_width
  bool no_prefix = false;    // DT_NOPREFIX: "&" is an ordinary character
  bool expand_tabs = false;  // DT_EXPANDTABS: tabs to stops of tab_width
  int wrap_width = 0;
  int tab_width = 48;
};

// Pixel width of one character (code page 1252 byte).
using AdvanceFn = std::function<int(uint8_t)>;

// The lines of `text`. Line ends are CR LF, LF or CR alone. Word wrap
// breaks after blanks and never inside a word: a word wider than the line
// stands alone on its line. Blanks where a line is broken are not drawn.
std::vector<Line> Layout(std::string_view text, const LayoutOptions& options,
                         const AdvanceFn& advance);

}  // namespace plat::gdi::text
