#include "gdi/font_raster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

#include "core/cp1252.h"
#include "gdi/surface.h"

namespace plat::gdi::font {
namespace {

// The free faces the platform's names stand for.
constexpr const char* kSansFamily = "DejaVu Sans";
constexpr const char* kMonoFamily = "DejaVu Sans Mono";
constexpr const char* kSansFallbackFile =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kSansBoldFallbackFile =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int kMinEm = 2;
constexpr int kMaxEm = 512;
// The free face is wider than the platform's sans face: drawn narrower,
// the 8-point dialog font keeps the platform's average width (6 pixels) at
// its height (13 pixels), normal and bold alike (dialogs are laid out in
// units of that width), so layouts fit as designed.
constexpr double kWidthScale = 0.9;
constexpr double kBoldWidthScale = 0.8;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Fixed-pitch names go to the mono face, everything else to the sans face:
// the module's dialogs name "MS Sans Serif" and "Helv", the system font has
// no name, and no other face is promised.
const char* FamilyFor(std::string_view face) {
  std::string f = Lower(face);
  if (f == "courier" || f == "courier new" || f == "fixedsys" ||
      f == "terminal" || f == "system fixed")
    return kMonoFamily;
  return kSansFamily;
}

// Faces by file, em, weight and slant; and the answers to requests by
// family, height, boldness and slant.
using Key = std::tuple<std::string, int, int, bool>;
using RequestKey = std::tuple<std::string, int, bool, bool>;

// FreeType and fontconfig, given back when the last face opened with them
// has gone: every face holds a share, so fonts that outlive the cache (a
// process ending with the platform still started) close their faces first.
struct LibraryHandle {
  FT_Library lib = nullptr;
  bool fc_ok = false;
  LibraryHandle() {
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    fc_ok = FcInit() == FcTrue;
  }
  ~LibraryHandle() {
    if (lib) FT_Done_FreeType(lib);
    // Gives back fontconfig's configuration, so a leak check at exit sees
    // nothing of ours.
    if (fc_ok) FcFini();
  }
};

// The library and the faces opened with it.
struct FreeTypeLibrary {
  std::shared_ptr<LibraryHandle> handle = std::make_shared<LibraryHandle>();
  FT_Library lib = handle->lib;
  bool fc_ok = handle->fc_ok;
  std::map<Key, std::shared_ptr<Sized>> cache;
  std::map<RequestKey, std::shared_ptr<Sized>> asked;
};

FreeTypeLibrary& Library() {
  static FreeTypeLibrary library;
  return library;
}

// The file fontconfig gives for a family and style, or "" when none.
std::string FindFile(const char* family, bool bold) {
  if (!Library().fc_ok) return "";
  FcPattern* pat = FcPatternCreate();
  if (!pat) return "";
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pat, FC_WEIGHT,
                      bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  // Upright faces only: slanted text is sheared from them, so it looks the
  // same whether or not a machine has the slanted faces installed.
  FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  std::string file;
  if (match) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return file;
}

// One face file opened at one em size.
class FreeTypeSized final : public Sized {
 public:
  FreeTypeSized(FT_Face face, std::shared_ptr<LibraryHandle> library, int em,
                int weight, bool italic)
      : face_(face), library_(std::move(library)) {
    double narrow = weight >= 600 ? kBoldWidthScale : kWidthScale;
    int x_em = std::max(1, static_cast<int>(std::lround(em * narrow)));
    FT_Set_Pixel_Sizes(face_, static_cast<FT_UInt>(x_em),
                       static_cast<FT_UInt>(em));
    double scale = static_cast<double>(em) / face_->units_per_EM;
    int asc = static_cast<int>(std::lround(face_->ascender * scale));
    int desc = static_cast<int>(std::lround(-face_->descender * scale));
    if (asc < 1) asc = 1;
    if (desc < 0) desc = 0;
    m_.ascent = asc;
    m_.descent = desc;
    m_.height = asc + desc;
    m_.internal_leading = std::max(0, m_.height - em);
    m_.external_leading = 0;
    m_.weight = weight;
    m_.italic = italic;
    if (italic) {
      FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};  // x += 0.22 y
      FT_Set_Transform(face_, &shear, nullptr);
    }
    // The average over the letters, as dialog base units are measured.
    // Advances only: the glyphs are rendered when first drawn.
    int sum = 0, widest = 0;
    std::array<int, 256> advance{};
    for (int c = 0x20; c < 0x100; ++c) {
      advance[c] = LoadAdvance(static_cast<uint8_t>(c));
      widest = std::max(widest, advance[c]);
    }
    for (int c = 'A'; c <= 'Z'; ++c) sum += advance[c];
    for (int c = 'a'; c <= 'z'; ++c) sum += advance[c];
    m_.ave_char_width = (sum + 26) / 52;
    m_.max_char_width = widest;
  }
  ~FreeTypeSized() override { FT_Done_Face(face_); }

  const Metrics& metrics() const override { return m_; }

  const Glyph& GlyphOf(uint8_t ch) override {
    auto& slot = glyphs_[ch];
    if (!slot) slot = Load(ch);
    return *slot;
  }

 private:
  // The face's glyph of a code page 1252 byte: control bytes and the code
  // page's holes show the missing-glyph box.
  FT_UInt IndexOf(uint8_t ch) const {
    char32_t cp = cp1252::ToUnicode(ch);
    return (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
               ? 0
               : FT_Get_Char_Index(face_, cp);
  }

  // The advance of a glyph, loaded but not rendered.
  int LoadAdvance(uint8_t ch) {
    if (FT_Load_Glyph(face_, IndexOf(ch),
                      FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0)
      return 0;
    return static_cast<int>((face_->glyph->advance.x + 32) >> 6);
  }

  Glyph Load(uint8_t ch) {
    Glyph g;
    if (FT_Load_Glyph(face_, IndexOf(ch),
                      FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0)
      return g;
    FT_GlyphSlot slot = face_->glyph;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bm = slot->bitmap;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.coverage.assign(static_cast<size_t>(g.width) * g.rows, 0);
    int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    for (int y = 0; y < g.rows; ++y) {
      const uint8_t* src = bm.buffer + static_cast<size_t>(y) * pitch;
      uint8_t* dst = g.coverage.data() + static_cast<size_t>(y) * g.width;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        for (int x = 0; x < g.width; ++x)
          dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        int levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
        for (int x = 0; x < g.width; ++x)
          dst[x] = static_cast<uint8_t>(src[x] * 255 / levels);
      }
    }
    return g;
  }

  FT_Face face_;
  std::shared_ptr<LibraryHandle> library_;  // outlives the face
  Metrics m_;
  std::array<std::optional<Glyph>, 256> glyphs_;
};

// Without any face file: measures like the default font, draws nothing.
class NullSized final : public Sized {
 public:
  explicit NullSized(int em) {
    m_.height = em + em / 5 + 1;
    m_.ascent = em;
    m_.descent = m_.height - em;
    m_.internal_leading = m_.height - em;
    m_.ave_char_width = std::max(1, em * 6 / 11);
    m_.max_char_width = m_.ave_char_width * 2;
    blank_.advance = m_.ave_char_width;
  }
  const Metrics& metrics() const override { return m_; }
  const Glyph& GlyphOf(uint8_t) override { return blank_; }

 private:
  Metrics m_;
  Glyph blank_;
};

// The em for a request's height on a face (see Request::height).
int EmFor(FT_Face face, int height) {
  if (height == 0) return kDefaultEm;
  if (height < 0) return std::clamp(-height, kMinEm, kMaxEm);
  double cell = static_cast<double>(face->ascender - face->descender);
  if (cell <= 0) return std::clamp(height, kMinEm, kMaxEm);
  int em = static_cast<int>(std::lround(height * face->units_per_EM / cell));
  return std::clamp(em, kMinEm, kMaxEm);
}

std::shared_ptr<Sized> OpenUncached(const char* family, const Request& request,
                                    bool bold) {
  std::string file = FindFile(family, bold);
  FT_Library lib = Library().lib;
  FT_Face face = nullptr;
  auto try_open = [&](const std::string& path) {
    if (!lib || path.empty() || face) return;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) face = nullptr;
    if (face && !FT_IS_SCALABLE(face)) {
      FT_Done_Face(face);
      face = nullptr;
    }
    if (face) file = path;
  };
  try_open(file);
  try_open(bold ? kSansBoldFallbackFile : kSansFallbackFile);
  try_open(kSansFallbackFile);
  if (!face) {
    int em = request.height < 0 ? std::clamp(-request.height, kMinEm, kMaxEm)
             : request.height > 0
                 ? std::clamp(request.height * 5 / 6, kMinEm, kMaxEm)
                 : kDefaultEm;
    return std::make_shared<NullSized>(em);
  }
  int em = EmFor(face, request.height);
  int weight = bold ? 700 : 400;
  Key key{file, em, weight, request.italic};
  auto& cache = Library().cache;
  auto it = cache.find(key);
  if (it != cache.end()) {
    FT_Done_Face(face);
    return it->second;
  }
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  auto sized = std::make_shared<FreeTypeSized>(face, Library().handle, em,
                                               weight, request.italic);
  // Few sizes are ever asked for; keep the cache from growing without end.
  if (cache.size() >= 64) cache.clear();
  cache.emplace(key, sized);
  return sized;
}

}  // namespace

int Sized::Extent(std::string_view text) {
  int w = 0;
  for (char c : text) w += Advance(static_cast<uint8_t>(c));
  return w;
}

std::shared_ptr<Sized> Open(const Request& request) {
  bool bold = request.weight >= 600;
  const char* family = FamilyFor(request.face);
  // Requests seen before skip fontconfig and the face file.
  RequestKey rkey{family, request.height, bold, request.italic};
  auto& asked = Library().asked;
  if (auto it = asked.find(rkey); it != asked.end()) return it->second;
  auto sized = OpenUncached(family, request, bold);
  if (asked.size() >= 256) asked.clear();
  asked.emplace(rkey, sized);
  return sized;
}

Coverage Render(Sized& font, std::string_view text) {
  Coverage out;
  const Metrics& m = font.metrics();
  out.width = font.Extent(text);
  out.height = m.height;
  out.baseline = m.ascent;
  if (out.width <= 0 || out.height <= 0) {
    out.width = std::max(out.width, 0);
    return out;
  }
  // Over a test's pixel limit the line is not drawn, as without memory.
  if (!PixelsAllowed(uint64_t{static_cast<uint32_t>(out.width)} *
                     static_cast<uint32_t>(out.height))) {
    out.height = 0;
    return out;
  }
  out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
  int pen = 0;
  for (char c : text) {
    const Glyph& g = font.GlyphOf(static_cast<uint8_t>(c));
    int gx = pen + g.left;
    int gy = out.baseline - g.top;
    for (int y = 0; y < g.rows; ++y) {
      int ty = gy + y;
      if (ty < 0 || ty >= out.height) continue;
      const uint8_t* src = g.coverage.data() + static_cast<size_t>(y) * g.width;
      uint8_t* dst = out.alpha.data() + static_cast<size_t>(ty) * out.width;
      for (int x = 0; x < g.width; ++x) {
        int tx = gx + x;
        if (tx < 0 || tx >= out.width) continue;
        dst[tx] = std::max(dst[tx], src[x]);
      }
    }
    pen += g.advance;
  }
  return out;
}

}  // namespace plat::gdi::font
