#include "dialog_template.h"

#include "core/cp1252.h"
#include "kernel/resources.h"
#include "user/dialog_internal.h"

namespace plat::dialogs {
namespace {

// Reads little-endian fields from a byte span; any read past the end marks
// the reader as failed and answers 0.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool Failed() const { return failed_; }
  size_t Pos() const { return pos_; }

  uint16_t Word() {
    if (!Need(2)) return 0;
    uint16_t v = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint32_t Dword() {
    uint32_t lo = Word();
    uint32_t hi = Word();
    return lo | (hi << 16);
  }
  int16_t Short() { return static_cast<int16_t>(Word()); }
  uint8_t Byte() {
    if (!Need(1)) return 0;
    return bytes_[pos_++];
  }

  // A NUL-terminated UTF-16 string, as code page 1252.
  std::string String() {
    std::u32string units;
    for (;;) {
      uint16_t u = Word();
      if (failed_) return {};
      if (u == 0) break;
      char32_t cp = u;
      if (u >= 0xD800 && u <= 0xDBFF) {
        uint16_t lo = Word();
        if (failed_) return {};
        cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
             (lo >= 0xDC00 && lo <= 0xDFFF ? lo - 0xDC00 : 0);
      }
      units.push_back(cp);
    }
    std::string out;
    out.reserve(units.size());
    for (char32_t cp : units) {
      uint8_t b = cp1252::FromUnicode(cp);
      out += static_cast<char>(b ? b : '?');
    }
    return out;
  }

  // An ordinal (0xFFFF, then the number) or a string.
  TemplateName Name() {
    TemplateName n;
    if (!Need(2)) return n;
    uint16_t first =
        static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    if (first == 0xFFFF) {
      pos_ += 2;
      n.is_ordinal = true;
      n.ordinal = Word();
      return n;
    }
    n.text = String();
    return n;
  }

  void AlignDword() {
    size_t aligned = (pos_ + 3) & ~static_cast<size_t>(3);
    // Padding at the very end of the data is allowed to be missing.
    pos_ = aligned <= bytes_.size() ? aligned : bytes_.size();
  }

  void Skip(size_t n) {
    if (Need(n)) pos_ += n;
  }
  std::vector<uint8_t> Bytes(size_t n) {
    if (!Need(n)) return {};
    std::vector<uint8_t> v(bytes_.begin() + pos_, bytes_.begin() + pos_ + n);
    pos_ += n;
    return v;
  }

 private:
  bool Need(size_t n) {
    if (failed_ || bytes_.size() - pos_ < n || pos_ > bytes_.size()) {
      failed_ = true;
      return false;
    }
    return true;
  }

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// The styles of a template or an item: the extended form puts a help id
// and the extended style first.
void ReadStyles(Reader& r, bool extended, uint32_t* style, uint32_t* ex_style) {
  if (extended) {
    r.Dword();  // help id
    *ex_style = r.Dword();
    *style = r.Dword();
  } else {
    *style = r.Dword();
    *ex_style = r.Dword();
  }
}

// The font fields are there only with DS_SETFONT (the shell font style
// includes it); DS_FIXEDSYS alone brings none.
constexpr uint32_t kSetFont = 0x40;
constexpr size_t kMaxItems = 255;  // the platform's limit per dialog

}  // namespace

const char* BuiltinClassName(uint16_t ordinal) {
  switch (ordinal) {
    case 0x80:
      return "BUTTON";
    case 0x81:
      return "EDIT";
    case 0x82:
      return "STATIC";
    case 0x83:
      return "LISTBOX";
    case 0x84:
      return "SCROLLBAR";
    case 0x85:
      return "COMBOBOX";
    default:
      return "";
  }
}

std::optional<DialogTemplate> ParseDialogTemplate(
    std::span<const uint8_t> bytes) {
  Reader r(bytes);
  DialogTemplate t;
  uint16_t count = 0;
  if (bytes.size() >= 4 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF &&
      bytes[3] == 0xFF) {
    t.extended = true;
    r.Skip(4);
  }
  ReadStyles(r, t.extended, &t.style, &t.ex_style);
  count = r.Word();
  t.x = r.Short();
  t.y = r.Short();
  t.cx = r.Short();
  t.cy = r.Short();
  t.menu = r.Name();
  t.window_class = r.Name();
  t.caption = r.String();
  if (t.style & kSetFont) {
    t.has_font = true;
    t.point_size = r.Word();
    if (t.extended) {
      t.weight = r.Word();
      t.italic = r.Byte() != 0;
      r.Byte();  // character set
    }
    t.face = r.String();
  }
  if (r.Failed() || count > kMaxItems) return std::nullopt;

  for (uint16_t i = 0; i < count; ++i) {
    r.AlignDword();
    TemplateItem item;
    ReadStyles(r, t.extended, &item.style, &item.ex_style);
    item.x = r.Short();
    item.y = r.Short();
    item.cx = r.Short();
    item.cy = r.Short();
    item.id = t.extended ? static_cast<uint16_t>(r.Dword()) : r.Word();
    item.window_class = r.Name();
    item.title = r.Name();
    uint16_t extra = r.Word();
    if (extra) {
      if (!t.extended && extra >= 2) {
        // The plain template counts the size word itself.
        item.creation_data = r.Bytes(extra - 2u);
      } else {
        item.creation_data = r.Bytes(extra);
      }
    }
    if (r.Failed()) return std::nullopt;
    t.items.push_back(std::move(item));
  }
  return t;
}

std::optional<DialogTemplate> LoadDialogTemplate(LPCSTR name) {
  std::span<const uint8_t> bytes =
      plat::kernel::FindResourceBytes(RT_DIALOG, name);
  if (bytes.empty()) return std::nullopt;
  return ParseDialogTemplate(bytes);
}

}  // namespace plat::dialogs
