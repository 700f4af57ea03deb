// Glyphs for the platform's fonts: faces found through fontconfig, rendered
// with FreeType (hinted, grey coverage), one byte of code page 1252 a
// glyph. The faces the platform knows by name ("MS Sans Serif", "Helv",
// "System" and the default) map to a free sans face, so text looks and
// measures the same on every machine that has it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat::gdi::font {

// What a caller asks for, in device pixels.
struct Request {
  std::string face;  // the face name as given (code page 1252)
  // Like lfHeight: negative = character height (the em), positive = cell
  // height (ascent + descent), 0 = the default size.
  int height = 0;
  int weight = 400;  // 700 and above draws the bold face
  bool italic = false;
};

// One rendered glyph: coverage 0..255, `left`/`top` from the pen position
// on the baseline (top counts up), `advance` the pen step in pixels.
struct Glyph {
  int width = 0, rows = 0, left = 0, top = 0, advance = 0;
  std::vector<uint8_t> coverage;  // rows × width
};

struct Metrics {
  int height = 13;  // ascent + descent
  int ascent = 11;
  int descent = 2;
  int internal_leading = 2;
  int external_leading = 0;
  int ave_char_width = 6;
  int max_char_width = 12;
  int weight = 400;
  bool italic = false;
};

// A face at one size. Shared between the fonts that ask for it.
class Sized {
 public:
  virtual ~Sized() = default;
  virtual const Metrics& metrics() const = 0;
  // The glyph of a code page 1252 byte (always a glyph: bytes the face
  // lacks get its missing-glyph box).
  virtual const Glyph& GlyphOf(uint8_t ch) = 0;
  int Advance(uint8_t ch) { return GlyphOf(ch).advance; }
  // Width of a run of text, the sum of its advances.
  int Extent(std::string_view text);
};

// The face and size for a request; never null (without any font file the
// answer measures like the default font and draws nothing).
std::shared_ptr<Sized> Open(const Request& request);

// The em size in pixels that a request's height gives, and the pixel
// height of the default font (the 8-point dialog font at 96 dpi).
constexpr int kDefaultEm = 11;

// A line of text rendered to coverage: `baseline` rows from the top.
struct Coverage {
  int width = 0, height = 0, baseline = 0;
  std::vector<uint8_t> alpha;  // height × width
};

// Renders `text` with the pen starting at x = 0 on the baseline; the result
// is the text cell: the advance width wide and the font's height tall.
Coverage Render(Sized& font, std::string_view text);

}  // namespace plat::gdi::font
