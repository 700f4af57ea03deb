#include "gdi/text_layout.h"

namespace plat::gdi::text {
namespace {

// A character of the text as shown, with the mark of the mnemonic.
struct Shown {
  char c;
  bool underline;
};

// The text without its prefix marks: "&x" shows x underlined (the last such
// mark wins, as the platform underlines one character), "&&" shows one "&",
// a lone "&" at the end shows nothing.
std::vector<Shown> ShownChars(std::string_view in, bool no_prefix) {
  std::vector<Shown> out;
  out.reserve(in.size());
  int underline = -1;
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '&' && !no_prefix) {
      if (i + 1 >= in.size()) break;  // a lone mark at the end
      ++i;
      if (in[i] != '&' && in[i] != '\r' && in[i] != '\n')
        underline = static_cast<int>(out.size());
      out.push_back({in[i], false});
      continue;
    }
    out.push_back({c, false});
  }
  if (underline >= 0) out[static_cast<size_t>(underline)].underline = true;
  return out;
}

Line MakeLine(const std::vector<Shown>& s, size_t b, size_t e,
              const AdvanceFn& advance) {
  Line line;
  for (size_t i = b; i < e; ++i) {
    if (s[i].underline) line.underline = static_cast<int>(line.text.size());
    line.text += s[i].c;
    line.width += advance(static_cast<uint8_t>(s[i].c));
  }
  return line;
}

bool IsBlank(char c) { return c == ' '; }

// Wraps one paragraph [b, e) into lines no wider than `width`.
void Wrap(const std::vector<Shown>& s, size_t b, size_t e, int width,
          const AdvanceFn& advance, std::vector<Line>& out) {
  if (b == e) {
    out.push_back(Line{});
    return;
  }
  size_t start = b;
  while (start < e) {
    // Take words while they fit; the first word always stays.
    size_t end = start;  // end of the last word that fits
    int w = 0;           // width up to `end`
    size_t i = start;
    bool first = true;
    while (i < e) {
      size_t j = i;
      int blanks = 0;
      while (j < e && IsBlank(s[j].c)) blanks += advance(' '), ++j;
      size_t k = j;
      int word = 0;
      while (k < e && !IsBlank(s[k].c))
        word += advance(static_cast<uint8_t>(s[k].c)), ++k;
      if (k == j) {
        // Only blanks remain: the line ends without them.
        i = e;
        break;
      }
      if (!first && w + blanks + word > width) break;
      w += blanks + word;
      end = k;
      i = k;
      first = false;
    }
    out.push_back(MakeLine(s, start, end, advance));
    // The next line starts at the next word; blanks at the break vanish.
    start = end;
    while (start < e && IsBlank(s[start].c)) ++start;
    if (i >= e && start >= e) break;
  }
}

}  // namespace

std::vector<Line> Layout(std::string_view text, const LayoutOptions& options,
                         const AdvanceFn& advance) {
  std::vector<Shown> s = ShownChars(text, options.no_prefix);
  if (options.expand_tabs) {
    std::vector<Shown> t;
    int column = 0;
    int per_tab = 8;
    for (const Shown& c : s) {
      if (c.c == '\t') {
        int n = per_tab - column % per_tab;
        for (int i = 0; i < n; ++i) t.push_back({' ', false});
        column += n;
        continue;
      }
      column = (c.c == '\r' || c.c == '\n') ? 0 : column + 1;
      t.push_back(c);
    }
    s.swap(t);
  }
  std::vector<Line> lines;
  if (options.single_line) {
    // Line ends are not shown as characters on a single line.
    std::vector<Shown> t;
    for (const Shown& c : s)
      if (c.c != '\r' && c.c != '\n') t.push_back(c);
    lines.push_back(MakeLine(t, 0, t.size(), advance));
    return lines;
  }
  size_t b = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    bool end = i == s.size();
    if (!end && s[i].c != '\r' && s[i].c != '\n') continue;
    if (options.word_break)
      Wrap(s, b, i, options.wrap_width, advance, lines);
    else
      lines.push_back(MakeLine(s, b, i, advance));
    if (end) break;
    if (s[i].c == '\r' && i + 1 < s.size() && s[i + 1].c == '\n') ++i;
    b = i + 1;
  }
  return lines;
}

}  // namespace plat::gdi::text
