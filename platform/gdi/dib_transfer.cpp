// DIB transfers: CreateDIBitmap, GetDIBits, SetDIBitsToDevice,
// StretchDIBits, and the "DIB" driver (a DC drawing into a packed DIB's own
// bits). Every header, colour table and bit array is checked against the
// block it lies in before anything is read or written; a transfer that
// would reach outside fails with 0 and leaves the target as it was.
#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>
#include <vector>

#include "gdi/dib_bitmap.h"
#include "gdi/dib_blocks.h"
#include "gdi/dib_codec.h"
#include "gdi/gdi_state.h"
#include "gdi/index_lookup.h"
#include "gdi/rle.h"
#include "gdi/testing.h"
#include "kernel/memory.h"

namespace plat::gdi {
namespace {

using dib::Format;
using dib::NearestColor;
using dib::PixelSource;

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
         uint32_t{p[3]} << 24;
}

void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// The bytes of a BITMAPINFO (header and colour table) that a transfer may
// read: the rest of its block, or for memory outside the global heap what
// its own header says it holds.
std::span<const uint8_t> InfoBytes(const void* info) {
  if (!info) return {};
  dib::Reach r = dib::ReachOf(info);
  if (r.in_block) return {static_cast<const uint8_t*>(info), r.size};
  const uint8_t* p = static_cast<const uint8_t*>(info);
  uint32_t size = Le32(p);
  if (size < 40 || size > 1024) return {p, 40};
  uint16_t bits = static_cast<uint16_t>(p[14] | p[15] << 8);
  uint32_t used = Le32(p + 32);
  uint32_t full = bits <= 8 ? 1u << bits : 0;
  uint32_t n = used ? std::min(used, full) : full;
  // A 40-byte header's bit fields follow it.
  size_t masks = Le32(p + 16) == dib::kBiBitfields && size < 52 ? 12 : 0;
  return {p, size + masks + 4 * size_t{n}};
}

// The bytes of pixel data a transfer may read from `bits`.
std::span<const uint8_t> BitsBytes(const void* bits, const Format& f,
                                   uint32_t rows) {
  size_t claimed =
      f.Compressed() ? f.size_image : static_cast<size_t>(f.RowsBytes(rows));
  return dib::Readable(bits, claimed);
}

// How far past the end of a header's block a bits pointer is taken as sent
// there by that header (a colour table or offset larger than the block).
constexpr size_t kPastBlockSlack = size_t{1} << 20;

// True when `bits` is a pointer that the header at `info` sent past the
// end of its own block: just beyond it, or where the packed layout (header,
// then `entries` colours, as the toolkit counts them) would put the bits.
bool SentPastBlock(const void* bits, const void* info, uint32_t header_size,
                   uint32_t entries) {
  if (dib::PastBlockOf(bits, info, kPastBlockSlack)) return true;
  const uint64_t table = 4ull * (entries & 0xFFFF);
  return dib::PackedPastBlockOf(bits, info, header_size + table) ||
         dib::PackedPastBlockOf(bits, info, 40 + table);
}

bool IsDefaultPalette(HPALETTE p) {
  return p == HPALETTE(State().stock[DEFAULT_PALETTE]);
}

// True when an indexed target holds indices of the source's bit count over
// the source's own colour table (as the "DIB" driver's surface of a copy
// of its header does).
bool SameTable(const Format& f, const Surface& s) {
  if (!f.Indexed() || !s.Indexed() || FormatBits(s.Format()) != f.bit_count)
    return false;
  const size_t n = std::max<uint32_t>(f.color_count, 1);
  return s.colors.size() == n &&
         std::equal(s.colors.begin(), s.colors.end(), f.colors.begin());
}

// The colour match of a table, kept for the next transfers with the same
// table (a match learns as it goes); the few used last are kept. A
// reference stays good until four other tables have been matched.
NearestColor& MatchFor(std::span<const uint32_t> table) {
  auto& kept = State().matches;
  // The table as a match holds it: at most 256 entries, black for none.
  std::vector<uint32_t> used(
      table.begin(), table.begin() + std::min<size_t>(table.size(), 256));
  if (used.empty()) used.push_back(0);
  for (uint32_t& c : used) c &= 0xFFFFFF;
  auto same = [&](const std::unique_ptr<NearestColor>& m) {
    return m->Table() == used;
  };
  auto it = std::find_if(kept.begin(), kept.end(), same);
  if (it == kept.end()) {
    if (kept.size() >= 4) kept.pop_back();
    kept.insert(kept.begin(), std::make_unique<NearestColor>(table));
  } else {
    std::rotate(kept.begin(), it, it + 1);  // to the front
  }
  return *kept.front();
}

// Turns a source's pixels into the values a target surface stores: their
// colours as they are for true-colour targets (a selected palette changes
// nothing there: the screen has no palette), the nearest entry of the
// target's own table for indexed ones.
class ValueMapper {
 public:
  ValueMapper(const PixelSource& src, const Surface& target) : src_(src) {
    if (target.Indexed()) target_ = &MatchFor(target.colors);
    // Over the same colour table an index stays itself, also one past the
    // table's end.
    const bool same = SameTable(src.format(), target);
    if (src.format().Indexed())
      for (size_t i = 0; i < 256; ++i)
        lut_[i] = same ? (i & target.index_mask) : Map(src.format().colors[i]);
  }

  // The value of each index of an indexed source.
  const std::array<uint32_t, 256>* Table() const {
    return src_.format().Indexed() ? &lut_ : nullptr;
  }
  // Whether a true-colour source's colours are the values themselves.
  bool Direct() const { return !src_.format().Indexed() && !target_; }

  // Values of source pixels [x, x + n) of DIB row y.
  void Row(int y, int x, int n, uint32_t* out) {
    if (src_.format().Indexed()) {
      idx_.resize(static_cast<size_t>(n));
      src_.Indices(y, x, n, idx_.data());
      for (int i = 0; i < n; ++i) out[i] = lut_[idx_[static_cast<size_t>(i)]];
      return;
    }
    src_.Xrgb(y, x, n, out);
    if (!target_) return;
    for (int i = 0; i < n; ++i) out[i] = Map(out[i]);
  }

 private:
  uint32_t Map(uint32_t rgb) { return target_ ? target_->Index(rgb) : rgb; }

  const PixelSource& src_;
  NearestColor* target_ = nullptr;
  std::array<uint32_t, 256> lut_{};
  std::vector<uint8_t> idx_;
};

// Combines a source value with the target's under a raster operation;
// `mask` is the width of a stored value.
struct Rop {
  DWORD code = SRCCOPY;
  uint32_t mask = 0xFFFFFF;
  uint32_t black = 0, white = 0xFFFFFF;
  uint32_t operator()(uint32_t d, uint32_t s) const {
    switch (code) {
      case SRCCOPY:
        return s;
      case SRCPAINT:
        return d | s;
      case SRCAND:
        return d & s;
      case SRCINVERT:
        return (d ^ s) & mask;
      case SRCERASE:
        return s & ~d & mask;
      case NOTSRCCOPY:
        return ~s & mask;
      case NOTSRCERASE:
        return ~(d | s) & mask;
      case DSTINVERT:
        return ~d & mask;
      case BLACKNESS:
        return black;
      case WHITENESS:
        return white;
    }
    return s;
  }
  static bool Known(DWORD code) {
    switch (code) {
      case SRCCOPY:
      case SRCPAINT:
      case SRCAND:
      case SRCINVERT:
      case SRCERASE:
      case NOTSRCCOPY:
      case NOTSRCERASE:
      case DSTINVERT:
      case BLACKNESS:
      case WHITENESS:
        return true;
    }
    return false;
  }
};

Rop MakeRop(DWORD code, const Surface& s) {
  Rop r;
  r.code = code;
  if (s.Indexed()) {
    uint32_t bits = static_cast<uint32_t>(FormatBits(s.Format()));
    r.mask = bits >= 8 ? s.index_mask : ((1u << bits) - 1) & s.index_mask;
    r.black = s.ValueForColor(0x000000);
    r.white = s.ValueForColor(0xFFFFFF);
  }
  return r;
}

// Writes values[i] to surface pixel (x0 + i, y) for i in [a, b), within
// the clip rectangles.
void WriteSpan(Surface& s, std::span<const PixelRect> clip, int y, int x0,
               int a, int b, const uint32_t* values, const Rop& rop) {
  for (const PixelRect& c : clip) {
    if (y < c.top || y >= c.bottom) continue;
    int lo = std::max(x0 + a, c.left), hi = std::min(x0 + b, c.right);
    if (lo >= hi) continue;
    const uint32_t* v = values + (lo - x0);
    switch (s.Format()) {
      case PixelFormat::kXrgb32: {
        uint32_t* row = s.Row32(y);
        if (rop.code == SRCCOPY)
          std::copy(v, v + (hi - lo), row + lo);
        else
          for (int x = lo; x < hi; ++x) row[x] = rop(row[x], v[x - lo]);
        break;
      }
      case PixelFormat::kIndex8: {
        uint8_t* row = s.Row(y);
        for (int x = lo; x < hi; ++x)
          row[x] = static_cast<uint8_t>(rop(row[x], v[x - lo]));
        break;
      }
      default:
        for (int x = lo; x < hi; ++x)
          s.SetValue(x, y, rop(s.GetValue(x, y), v[x - lo]));
        break;
    }
  }
}

// Where a transfer draws: a surface, its clip in surface pixels and the
// surface pixel of device (0, 0).
struct Dest {
  Surface* surface = nullptr;
  std::span<const PixelRect> clip;
  int origin_x = 0, origin_y = 0;
};

// The source pixels [first, first + count) that target pixel t of a span
// of dn pixels stands for, when sn source pixels from s0 shrink onto it.
struct Span {
  long long first = 0, count = 0;
};
Span ShrunkSpan(long long t, long long s0, long long sn, long long dn) {
  long long k0 = t * sn / dn, k1 = std::max(k0 + 1, (t + 1) * sn / dn);
  return {s0 + k0, k1 - k0};
}

// A shrink in the BLACKONWHITE (AND) or WHITEONBLACK (OR) mode: each
// target pixel combines the source pixels it stands for (those the source
// holds); the rest as Copy.
PixelRect ShrinkCombining(const Dest& d, const PixelSource& src,
                          const PixelRect& box, const PixelRect& cut,
                          bool mirror_x, bool mirror_y, int sx, int sy, int sw,
                          int sh, const Rop& rop, bool use_and);

// The 1:1 copy of 8-bit indices over the same colour table: the part of
// `cut` (surface pixels; `box` is the whole device rectangle, showing the
// source rectangle from column sx and rows up to sy + sh) that the source
// reaches, row by row, or run-length data decoded straight into the
// surface, so pixels the runs skip keep what the target held.
void CopyIndices(const Dest& d, const PixelSource& src, const PixelRect& box,
                 const PixelRect& cut, int sx, int sy, int sh) {
  Surface& s = *d.surface;
  const Format& f = src.format();
  // Surface column X shows source column sx + X - box.left; surface row Y
  // shows DIB row sy + sh - 1 - (Y - box.top).
  const int col0 = box.left - sx, row0 = box.top + sy + sh - 1;
  const int row_lo = static_cast<int>(src.FirstRow()),
            row_hi = static_cast<int>(src.FirstRow() + src.Rows());
  for (const PixelRect& c : d.clip) {
    PixelRect r = Intersect(cut, c);
    r.left = std::max(r.left, col0);
    r.right = std::min(r.right, col0 + f.width);
    r.top = std::max(r.top, row0 - (row_hi - 1));
    r.bottom = std::min(r.bottom, row0 - row_lo + 1);
    if (r.Empty()) continue;
    if (src.RunLength()) {
      rle::Window w;
      w.left = r.left - col0;
      w.right = r.right - col0;
      w.bottom = row0 - (r.bottom - 1);
      w.top = row0 - r.top + 1;
      w.at = s.Row(r.bottom - 1) + r.left;
      w.pitch = -s.Stride();
      rle::Decode8(src.Runs(), w);
      continue;
    }
    for (int y = r.top; y < r.bottom; ++y)
      std::memcpy(s.Row(y) + r.left, src.Row8(row0 - y) + (r.left - col0),
                  static_cast<size_t>(r.right - r.left));
  }
}

// Copies the source rectangle (sx, sy, sw, sh), rows counted from the
// bottom of the picture, onto the device rectangle (dx, dy, dw, dh) with
// nearest-pixel stretching (whole rows and columns are kept or dropped, as
// COLORONCOLOR does), or combining them when a shrink is asked for in
// another stretch mode (ShrinkCombining). Negative dw or dh mirror, the
// target then covering dx + dw + 1 ... dx (and rows alike). Source
// pixels outside the rows the source holds, and pixels that run-length data
// skips, leave the target alone. Answers the surface rectangle touched, or
// nothing when the runs are too large to expand.
std::optional<PixelRect> Copy(const Dest& d, PixelSource& src, int dx, int dy,
                              int dw, int dh, int sx, int sy, int sw, int sh,
                              DWORD rop_code, int stretch_mode = COLORONCOLOR) {
  PixelRect none{};
  if (dw == 0 || dh == 0 || sw <= 0 || sh <= 0 || !d.surface ||
      d.surface->Empty())
    return none;
  bool mirror_x = dw < 0, mirror_y = dh < 0;
  if (mirror_x) dx += dw + 1, dw = -dw;
  if (mirror_y) dy += dh + 1, dh = -dh;
  Surface& s = *d.surface;
  // The device rectangle in surface pixels, cut to the surface.
  PixelRect box{dx + d.origin_x, dy + d.origin_y, dx + d.origin_x + dw,
                dy + d.origin_y + dh};
  PixelRect cut = Intersect(box, Bounds(s));
  if (cut.Empty()) return none;

  const Format& f = src.format();
  if (rop_code == SRCCOPY && !mirror_x && !mirror_y && dw == sw && dh == sh &&
      s.Format() == PixelFormat::kIndex8 && f.bit_count == 8 &&
      SameTable(f, s)) {
    CopyIndices(d, src, box, cut, sx, sy, sh);
    return cut;
  }
  if (!src.Expand()) return std::nullopt;
  Rop rop = MakeRop(rop_code, s);
  if (stretch_mode != COLORONCOLOR && (sw > dw || sh > dh))
    return ShrinkCombining(d, src, box, cut, mirror_x, mirror_y, sx, sy, sw, sh,
                           rop, stretch_mode == BLACKONWHITE);
  const long long src_w = f.width;
  const long long row_lo = src.FirstRow(),
                  row_hi = src.FirstRow() + static_cast<long long>(src.Rows());

  ValueMapper mapper(src, s);
  // An uncompressed 8-bit or true-colour source copied 1:1 onto true
  // colour: each row goes straight into the target, through the colour
  // table or unpacked.
  if (rop_code == SRCCOPY && !mirror_x && !mirror_y && dw == sw && dh == sh &&
      s.Format() == PixelFormat::kXrgb32 && !src.RunLength() &&
      ((f.bit_count == 8 && mapper.Table()) || mapper.Direct())) {
    const int col0 = box.left - sx, row0 = box.top + sy + sh - 1;
    // No column of the source in the cut: nothing touched.
    if (col0 >= cut.right || col0 + src_w <= cut.left) return none;
    std::optional<IndexLookup> lookup;
    if (mapper.Table()) lookup.emplace(*mapper.Table());
    for (const PixelRect& c : d.clip) {
      PixelRect r = Intersect(cut, c);
      r.left = std::max(r.left, col0);
      r.right = std::min<long long>(r.right, col0 + src_w);
      r.top = std::max<long long>(r.top, row0 - (row_hi - 1));
      r.bottom = std::min<long long>(r.bottom, row0 - row_lo + 1);
      r.top = std::max<long long>(r.top, row0 - (f.height - 1));
      for (int y = r.top; y < r.bottom && r.left < r.right; ++y) {
        if (lookup)
          lookup->Row(src.Row8(row0 - y) + (r.left - col0), r.right - r.left,
                      s.Row32(y) + r.left);
        else
          src.Xrgb(row0 - y, r.left - col0, r.right - r.left,
                   s.Row32(y) + r.left);
      }
    }
    return cut;
  }

  // Source column of each target column in the cut (or -1: none).
  int cols = cut.right - cut.left;
  std::vector<int> col(static_cast<size_t>(cols));
  int cmin = std::numeric_limits<int>::max(), cmax = -1;
  for (int i = 0; i < cols; ++i) {
    long long t = cut.left + i - box.left;
    if (mirror_x) t = dw - 1 - t;
    long long c = sx + (2 * t + 1) * sw / (2LL * dw);
    if (c < 0 || c >= src_w) {
      col[static_cast<size_t>(i)] = -1;
      continue;
    }
    col[static_cast<size_t>(i)] = static_cast<int>(c);
    cmin = std::min(cmin, static_cast<int>(c));
    cmax = std::max(cmax, static_cast<int>(c));
  }
  if (cmax < 0) return none;

  // The runs of target columns that have a source column.
  std::vector<std::pair<int, int>> runs;
  for (int i = 0; i < cols;) {
    while (i < cols && col[static_cast<size_t>(i)] < 0) ++i;
    int a = i;
    while (i < cols && col[static_cast<size_t>(i)] >= 0) ++i;
    if (a < i) runs.emplace_back(a, i);
  }

  std::vector<uint32_t> srcrow(static_cast<size_t>(cmax - cmin + 1));
  std::vector<uint32_t> out(static_cast<size_t>(cols));
  long long last_row = -1;
  bool gathered = false;  // out holds the values of last_row
  for (int y = cut.top; y < cut.bottom; ++y) {
    long long t = y - box.top;
    if (mirror_y) t = dh - 1 - t;
    // Top of the target shows the top of the source rectangle.
    long long from_top = (2 * t + 1) * sh / (2LL * dh);
    long long row = sy + sh - 1 - from_top;
    if (row < row_lo || row >= row_hi || row >= f.height) continue;
    if (row != last_row) {
      mapper.Row(static_cast<int>(row), cmin, cmax - cmin + 1, srcrow.data());
      last_row = row;
      gathered = false;
    }
    const uint8_t* marks = src.Marks(static_cast<int>(row));
    if (!marks) {
      // A row that repeats the one above writes the same values again.
      if (!gathered) {
        const uint32_t* v = srcrow.data();
        const int* c = col.data();
        uint32_t* o = out.data();
        for (const auto& [a, b] : runs)
          for (int i = a; i < b; ++i) o[i] = v[c[i] - cmin];
        gathered = true;
      }
      for (const auto& [a, b] : runs)
        WriteSpan(s, d.clip, y, cut.left, a, b, out.data(), rop);
      continue;
    }
    // Runs of target columns that have a source pixel.
    auto has = [&](int i) {
      int c = col[static_cast<size_t>(i)];
      return c >= 0 && (!marks || marks[c]);
    };
    int i = 0;
    while (i < cols) {
      while (i < cols && !has(i)) ++i;
      int a = i;
      while (i < cols && has(i)) {
        out[static_cast<size_t>(i)] =
            srcrow[static_cast<size_t>(col[static_cast<size_t>(i)] - cmin)];
        ++i;
      }
      if (a < i) WriteSpan(s, d.clip, y, cut.left, a, i, out.data(), rop);
    }
  }
  return cut;
}

PixelRect ShrinkCombining(const Dest& d, const PixelSource& src,
                          const PixelRect& box, const PixelRect& cut,
                          bool mirror_x, bool mirror_y, int sx, int sy, int sw,
                          int sh, const Rop& rop, bool use_and) {
  const Format& f = src.format();
  const int dw = box.right - box.left, dh = box.bottom - box.top;
  const long long row_lo = std::max<long long>(src.FirstRow(), 0),
                  row_hi = std::min<long long>(
                      src.FirstRow() + static_cast<long long>(src.Rows()),
                      f.height);
  // The source columns of each target column, cut to the picture; a
  // growing axis keeps its nearest pixel.
  const int cols = cut.right - cut.left;
  std::vector<Span> col(static_cast<size_t>(cols));
  long long cmin = std::numeric_limits<long long>::max(), cmax = -1;
  for (int i = 0; i < cols; ++i) {
    long long t = cut.left + i - box.left;
    if (mirror_x) t = dw - 1 - t;
    Span c = sw > dw ? ShrunkSpan(t, sx, sw, dw)
                     : Span{sx + (2 * t + 1) * sw / (2LL * dw), 1};
    long long a = std::max(c.first, 0LL),
              b = std::min(c.first + c.count, static_cast<long long>(f.width));
    col[static_cast<size_t>(i)] = {a, std::max(b - a, 0LL)};
    if (a < b) cmin = std::min(cmin, a), cmax = std::max(cmax, b - 1);
  }
  if (cmax < 0) return {};
  ValueMapper mapper(src, *d.surface);
  const int n = static_cast<int>(cmax - cmin + 1);
  std::vector<uint32_t> srcrow(static_cast<size_t>(n)), acc(cols);
  std::vector<uint8_t> held(cols);  // a source pixel took part
  for (int y = cut.top; y < cut.bottom; ++y) {
    long long t = y - box.top;
    if (mirror_y) t = dh - 1 - t;
    // Rows counted from the top of the source rectangle, then from the
    // bottom of the picture.
    Span r = sh > dh ? ShrunkSpan(t, 0, sh, dh)
                     : Span{(2 * t + 1) * sh / (2LL * dh), 1};
    long long r1 = std::min(sy + sh - r.first, row_hi),
              r0 = std::max(sy + sh - r.first - r.count, row_lo);
    if (r0 >= r1) continue;
    std::fill(acc.begin(), acc.end(), use_and ? ~0u : 0u);
    std::fill(held.begin(), held.end(), 0);
    for (long long row = r0; row < r1; ++row) {
      mapper.Row(static_cast<int>(row), static_cast<int>(cmin), n,
                 srcrow.data());
      // Pixels that run-length data skips take no part.
      const uint8_t* marks = src.Marks(static_cast<int>(row));
      for (int i = 0; i < cols; ++i) {
        const Span& c = col[static_cast<size_t>(i)];
        uint32_t& v = acc[static_cast<size_t>(i)];
        for (long long k = c.first; k < c.first + c.count; ++k) {
          if (marks && !marks[k]) continue;
          const uint32_t p = srcrow[static_cast<size_t>(k - cmin)];
          v = use_and ? v & p : v | p;
          held[static_cast<size_t>(i)] = 1;
        }
      }
    }
    for (int i = 0; i < cols;) {
      while (i < cols && !held[static_cast<size_t>(i)]) ++i;
      int a = i;
      while (i < cols && held[static_cast<size_t>(i)]) ++i;
      if (a < i)
        WriteSpan(*d.surface, d.clip, y, cut.left, a, i, acc.data(), rop);
    }
  }
  return cut;
}

Dest DestOf(DcRecord& dc) {
  Dest d;
  d.surface = &dc.Target();
  d.clip = dc.state.clip;
  d.origin_x = dc.origin_x;
  d.origin_y = dc.origin_y;
  return d;
}

// Reads the header, table and bits of a transfer; false when any of it
// would reach outside its block or is no DIB we draw.
bool LoadSource(const BITMAPINFO* info, const void* bits, UINT usage,
                uint32_t first_row, uint32_t rows, PixelSource& src) {
  if (!info || !bits || usage != DIB_RGB_COLORS) return false;
  Format f;
  if (!dib::ParseInfo(InfoBytes(info), f)) return false;
  if (SentPastBlock(bits, info, f.TableOffset(), f.table_entries)) return false;
  if (f.Compressed() && f.size_image == 0 && !dib::ReachOf(bits).in_block)
    return false;  // run-length data of unknown length
  uint32_t avail = f.Compressed() ? static_cast<uint32_t>(f.height) : rows;
  return src.Load(f, BitsBytes(bits, f, std::min<uint32_t>(avail, f.height)),
                  first_row, rows);
}

// Draws a DIB into a whole device bitmap, the DIB's lower left corner at
// the bitmap's: the rows the source holds are copied, the others kept.
bool DrawIntoBitmap(BitmapRecord& b, PixelSource& src) {
  const Format& sf = src.format();
  std::vector<PixelRect> clip{Bounds(b.surface)};
  Dest d;
  d.surface = &b.surface;
  d.clip = clip;
  return Copy(d, src, 0, b.Height() - sf.height, sf.width, sf.height, 0, 0,
              sf.width, sf.height, SRCCOPY)
      .has_value();
}

// Coordinates a 16-bit caller can give (with room for the map mode's
// scaling); anything far beyond is refused before any sum can overflow.
bool Reasonable(std::initializer_list<int> values) {
  for (int v : values)
    if (v < -(1 << 20) || v > (1 << 20)) return false;
  return true;
}

// The colour table GetDIBits hands out for a bit count: the first entries
// of the palette the DC has selected (black past its end), or with the
// default palette the fixed tables of 1 and 4 bits, an 8-bit bitmap's own
// table, the system layout.
std::vector<uint32_t> TableFor(int bits, const DcRecord& dc,
                               const BitmapRecord& bmp) {
  std::vector<uint32_t> t;
  if (!IsDefaultPalette(dc.state.palette)) {
    if (PaletteRecord* p = GetPalette(dc.state.palette)) t = p->Colors();
  } else if (bits == 1) {
    t = {0x000000, 0xFFFFFF};
  } else if (bits == 4) {
    auto s = SixteenColors();
    t.assign(s.begin(), s.end());
  } else if (bmp.bits_pixel == 8 && bmp.surface.colors.size() == 256) {
    t = bmp.surface.colors;
  } else {
    t = SystemColors();
  }
  t.resize(size_t{1} << bits, 0);
  return t;
}

}  // namespace

HBITMAP BitmapFromDib(PixelSource& src, int width, int height) {
  const Format& f = src.format();
  // An uncompressed picture of every row at 1:1 draws every pixel.
  const bool whole = !f.Compressed() && src.FirstRow() == 0 &&
                     src.Rows() >= static_cast<uint32_t>(f.height) &&
                     width == f.width && height == f.height;
  auto bmp = MakeBitmap(width, height, 1, 24,
                        whole ? FirstPixels::kUncleared : FirstPixels::kZero);
  if (!bmp) return HBITMAP();
  std::vector<PixelRect> clip{Bounds(bmp->surface)};
  Dest d;
  d.surface = &bmp->surface;
  d.clip = clip;
  if (!Copy(d, src, 0, 0, width, height, 0, 0, f.width, f.height, SRCCOPY))
    return HBITMAP();
  return AddBitmap(std::move(bmp));
}

HBITMAP BitmapFromBands(const Format& f, const ReadRows& read) {
  // Bands of about 256 KB: well inside the cache next to their output.
  constexpr size_t kBandBytes = size_t{256} << 10;
  if (f.Compressed() || f.top_down || f.stride == 0) return HBITMAP();
  const uint32_t band =
      static_cast<uint32_t>(std::max<size_t>(1, kBandBytes / f.stride));
  // Every row is drawn before the bitmap is handed out.
  auto bmp = MakeBitmap(f.width, f.height, 1, 24, FirstPixels::kUncleared);
  if (!bmp) return HBITMAP();
  std::vector<uint8_t> rows(size_t{f.stride} * band);
  std::vector<PixelRect> clip{Bounds(bmp->surface)};
  Dest d;
  d.surface = &bmp->surface;
  d.clip = clip;
  const uint32_t height = static_cast<uint32_t>(f.height);
  for (uint32_t first = 0; first < height; first += band) {
    const uint32_t n = std::min(band, height - first);
    PixelSource src;
    if (!read(first, n, rows.data()) ||
        !src.Load(f, {rows.data(), size_t{f.stride} * n}, first, n) ||
        !Copy(d, src, 0, 0, f.width, f.height, 0, 0, f.width, f.height,
              SRCCOPY))
      return HBITMAP();
  }
  return AddBitmap(std::move(bmp));
}

namespace testing {

void GiveNoCompressedSize(bool on) {
  if (Running()) State().no_compressed_size = on;
}

}  // namespace testing

HDC CreateDibDriverDC(const void* packed_dib) {
  if (!packed_dib) return HDC();
  dib::Reach reach = dib::ReachOf(packed_dib);
  std::span<const uint8_t> block =
      reach.in_block ? std::span<const uint8_t>(
                           static_cast<const uint8_t*>(packed_dib), reach.size)
                     : InfoBytes(packed_dib);
  Format f;
  // The driver draws into the index and 24-bit forms, stored bottom-up.
  if (!dib::ParseInfo(block, f) || f.Compressed() || f.top_down ||
      f.bit_count == 16 || f.bit_count == 32)
    return HDC();
  // The packed layout: the bits follow the colour table (biClrUsed, its
  // low word, or the full table of the bit count).
  uint32_t entries = f.table_entries;
  if (entries > 0xFFFF) entries &= 0xFFFF;
  uint64_t offset = uint64_t{f.header_size} + 4ull * entries;
  uint64_t need = offset + f.image_bytes;
  if (!reach.in_block) return HDC();  // a driver surface must be a block
  if (need > reach.size) return HDC();
  PixelFormat pf;
  switch (f.bit_count) {
    case 1:
      pf = PixelFormat::kIndex1;
      break;
    case 4:
      pf = PixelFormat::kIndex4;
      break;
    case 8:
      pf = PixelFormat::kIndex8;
      break;
    default:
      pf = PixelFormat::kBgr24;
      break;
  }
  auto surface = std::make_unique<Surface>();
  uint8_t* bits =
      const_cast<uint8_t*>(static_cast<const uint8_t*>(packed_dib)) + offset;
  // Bottom-up rows: the top row drawn is the last row in memory.
  uint8_t* top = bits + static_cast<size_t>(f.height - 1) * f.stride;
  surface->View(pf, f.width, f.height, top, -static_cast<ptrdiff_t>(f.stride));
  if (f.Indexed()) {
    uint32_t n = std::max<uint32_t>(f.color_count, 1);
    surface->colors.assign(f.colors.begin(), f.colors.begin() + n);
    surface->index_mask =
        static_cast<uint8_t>(f.bit_count == 8 ? 0xFF : (1u << f.bit_count) - 1);
  }
  HDC dc = CreateSurfaceDC(std::move(surface), nullptr);
  if (DcRecord* r = GetDc(dc)) {
    const uint8_t* begin = nullptr;
    size_t size = 0;
    if (kernel::FindGlobalBlock(packed_dib, &r->view_block, &begin, &size)) {
      r->view_begin = begin;
      r->view_need = static_cast<size_t>(
          static_cast<const uint8_t*>(packed_dib) - begin + need);
    }
  }
  return dc;
}

}  // namespace plat::gdi

using namespace plat::gdi;
using plat::PixelRect;

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER FAR* header, DWORD init,
                       const void FAR* bits, const BITMAPINFO FAR* info,
                       UINT usage) {
  if (!Running() || !header) return HBITMAP();
  DcRecord* r = dc ? GetDc(dc) : nullptr;
  if (dc && !r) return HBITMAP();
  dib::Format f;
  if (!dib::ReadHeaderFields(InfoBytes(header), f)) return HBITMAP();
  // The source is checked before anything is made for it.
  bool fill = (init & CBM_INIT) != 0;
  dib::PixelSource src;
  if (fill &&
      !LoadSource(info, bits, usage, 0, static_cast<uint32_t>(f.height), src))
    return HBITMAP();
  // A device bitmap in the screen's format.
  auto bmp = MakeBitmap(f.width, f.height, 1, 24);
  if (!bmp) return HBITMAP();
  // The header given first decides the size; the info's picture fills it
  // from its lower left corner.
  if (fill && !DrawIntoBitmap(*bmp, src)) return HBITMAP();
  return AddBitmap(std::move(bmp));
}

// Sets scan lines of a device bitmap from a DIB of its size: the DIB's
// lower left corner is the bitmap's, scan line 0 its bottom row.
int SetDIBits(HDC dc, HBITMAP bmp, UINT startScan, UINT numScans,
              const void FAR* bits, const BITMAPINFO FAR* info, UINT usage) {
  DcRecord* r = GetDc(dc);
  BitmapRecord* b = GetBitmap(bmp);
  if (!r || !b || numScans == 0) return 0;
  dib::PixelSource src;
  if (!LoadSource(info, bits, usage, startScan, numScans, src)) return 0;
  if (!DrawIntoBitmap(*b, src)) return 0;
  return static_cast<int>(src.Rows());
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, int width, int height,
                      int xSrc, int ySrc, UINT startScan, UINT numScans,
                      const void FAR* bits, const BITMAPINFO FAR* info,
                      UINT usage) {
  DcRecord* r = GetDc(dc);
  if (!r || width < 0 || height < 0 || numScans == 0) return 0;
  if (!Reasonable({xDest, yDest, width, height, xSrc, ySrc})) return 0;
  dib::PixelSource src;
  if (!LoadSource(info, bits, usage, startScan, numScans, src)) return 0;
  int x = xDest, y = yDest;
  r->LpToDp(x, y);
  std::optional<PixelRect> touched = Copy(DestOf(*r), src, x, y, width, height,
                                          xSrc, ySrc, width, height, SRCCOPY);
  if (!touched) return 0;
  MarkDirty(*r, *touched);
  return static_cast<int>(std::min<uint32_t>(
      numScans, static_cast<uint32_t>(src.format().height) - startScan));
}

int StretchDIBits(HDC dc, int xDest, int yDest, int widthDest, int heightDest,
                  int xSrc, int ySrc, int widthSrc, int heightSrc,
                  const void FAR* bits, const BITMAPINFO FAR* info, UINT usage,
                  DWORD rop) {
  DcRecord* r = GetDc(dc);
  if (!r || !Rop::Known(rop) || widthSrc <= 0 || heightSrc <= 0) return 0;
  if (!Reasonable({xDest, yDest, widthDest, heightDest, xSrc, ySrc, widthSrc,
                   heightSrc}))
    return 0;
  dib::PixelSource src;
  if (!LoadSource(info, bits, usage, 0, 0x7FFFFFFF, src)) return 0;
  int x0 = xDest, y0 = yDest, x1 = xDest + widthDest, y1 = yDest + heightDest;
  r->LpToDp(x0, y0);
  r->LpToDp(x1, y1);
  std::optional<PixelRect> touched =
      Copy(DestOf(*r), src, x0, y0, x1 - x0, y1 - y0, xSrc, ySrc, widthSrc,
           heightSrc, rop, r->state.stretch_mode);
  if (!touched) return 0;
  MarkDirty(*r, *touched);
  return heightSrc;
}

int GetDIBits(HDC dc, HBITMAP bmp, UINT startScan, UINT numScans,
              void FAR* bits, BITMAPINFO FAR* info, UINT usage) {
  DcRecord* r = GetDc(dc);
  BitmapRecord* b = GetBitmap(bmp);
  if (!r || !b || !info || usage != DIB_RGB_COLORS) return 0;
  std::span<uint8_t> ib = dib::Writable(info, 40);
  if (ib.size() < 40) return 0;
  uint8_t* h = ib.data();
  uint32_t hsize = Le32(h);
  if (hsize < 40 || hsize > 1024 || hsize > ib.size()) return 0;
  int bits_pixel = h[14] | h[15] << 8;
  if (bits_pixel == 0) bits_pixel = b->planes * b->bits_pixel;
  switch (bits_pixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return 0;
  }
  uint32_t compression = Le32(h + 16);
  if (compression > BI_RLE4 || (compression == BI_RLE8 && bits_pixel != 8) ||
      (compression == BI_RLE4 && bits_pixel != 4))
    return 0;
  const int w = b->Width(), ht = b->Height();
  uint32_t stride = dib::StrideFor(w, bits_pixel);
  if (stride == 0) return 0;
  uint64_t image = uint64_t{stride} * static_cast<uint32_t>(ht);

  // The colour table, after the header; it must fit the info's block.
  std::vector<uint32_t> table;
  uint32_t entries = 0;
  if (bits_pixel <= 8) {
    uint32_t used = Le32(h + 32);
    uint32_t full = 1u << bits_pixel;
    entries = used ? std::min(used, full) : full;
    // Outside the global heap the caller promises room for the table.
    if (dib::ReachOf(info).in_block &&
        uint64_t{hsize} + 4ull * entries > ib.size())
      return 0;
    table = TableFor(bits_pixel, *r, *b);
    table.resize(entries);
  }

  // The bits, when asked for: which rows, and room for them.
  uint32_t first = startScan;
  uint32_t rows = 0;
  std::span<uint8_t> out;
  if (bits) {
    if (first >= static_cast<uint32_t>(ht)) return 0;
    rows = std::min<uint32_t>(numScans, static_cast<uint32_t>(ht) - first);
    if (rows == 0) return 0;
    size_t claimed =
        compression == BI_RGB ? size_t{stride} * rows : Le32(h + 20);
    uint32_t used = Le32(h + 32);
    if (SentPastBlock(bits, info, hsize,
                      used ? used : (bits_pixel <= 8 ? 1u << bits_pixel : 0)))
      return 0;
    out = dib::Writable(bits, claimed);
    if (compression == BI_RGB && out.size() < size_t{stride} * rows) return 0;
  }

  // Colours and indices of the picture's rows, DIB row 0 the bottom one.
  const Surface& s = b->surface;
  std::vector<uint32_t> rgb;
  dib::NearestColor* nearest = bits_pixel <= 8 ? &MatchFor(table) : nullptr;
  auto colors_of = [&](uint32_t dib_row) -> const uint32_t* {
    const int sy = ht - 1 - static_cast<int>(dib_row);
    if (s.Format() == PixelFormat::kXrgb32) return s.Row32(sy);
    rgb.resize(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) rgb[static_cast<size_t>(x)] = s.GetColor(x, sy);
    return rgb.data();
  };
  auto indices_of = [&](uint32_t dib_row, uint8_t* out) {
    nearest->Indices(colors_of(dib_row), w, out);
  };
  // Run-length data of the whole picture.
  auto encode = [&] {
    std::vector<uint8_t> plane(static_cast<size_t>(w) * ht);
    for (int y = 0; y < ht; ++y)
      indices_of(static_cast<uint32_t>(y), plane.data() + size_t{1} * y * w);
    return compression == BI_RLE8 ? rle::Encode8(plane, w, ht)
                                  : rle::Encode4(plane, w, ht);
  };

  // Fills the header and the table, once nothing can fail any more (a
  // refused call leaves the caller's header as it was).
  auto fill_header = [&](uint32_t size_image) {
    Put32(h + 4, static_cast<uint32_t>(w));
    Put32(h + 8, static_cast<uint32_t>(ht));
    h[12] = 1;
    h[13] = 0;
    h[14] = static_cast<uint8_t>(bits_pixel);
    h[15] = 0;
    Put32(h + 20, size_image);
    for (uint32_t i = 0; i < entries; ++i) {
      uint8_t* q = h + hsize + 4 * i;
      q[0] = static_cast<uint8_t>(table[i]);
      q[1] = static_cast<uint8_t>(table[i] >> 8);
      q[2] = static_cast<uint8_t>(table[i] >> 16);
      q[3] = 0;
    }
  };
  if (!bits) {
    // Run-length output is sized by making it, unless a test asks for a
    // platform that cannot tell the size in advance.
    if (compression == BI_RGB)
      fill_header(static_cast<uint32_t>(image));
    else
      fill_header(State().no_compressed_size
                      ? 0
                      : static_cast<uint32_t>(encode().size()));
    return ht;
  }

  if (compression == BI_RGB) {
    fill_header(static_cast<uint32_t>(image));
    std::vector<uint8_t> idx(static_cast<size_t>(w));
    // A row of indices made once serves every next row of the same colours
    // (common on a screen: plain areas, stretched pictures); the colours are
    // compared in place, so only where the surface holds them as words.
    const bool reuse_rows =
        bits_pixel <= 8 && s.Format() == PixelFormat::kXrgb32;
    for (uint32_t i = 0; i < rows; ++i) {
      uint8_t* row = out.data() + size_t{stride} * i;
      if (reuse_rows && i > 0 &&
          std::memcmp(colors_of(first + i), colors_of(first + i - 1),
                      sizeof(uint32_t) * static_cast<size_t>(w)) == 0) {
        std::memcpy(row, row - stride, stride);
      } else if (bits_pixel == 24) {
        dib::PackXrgb24(colors_of(first + i), w, row, stride);
      } else if (bits_pixel == 16) {
        dib::PackRgb555(colors_of(first + i), w, row, stride);
      } else if (bits_pixel == 32) {
        dib::PackXrgb32(colors_of(first + i), w, row, stride);
      } else if (bits_pixel == 8) {
        indices_of(first + i, row);
        std::memset(row + w, 0, stride - static_cast<size_t>(w));
      } else {
        indices_of(first + i, idx.data());
        dib::PackIndices(bits_pixel, idx.data(), w, row, stride);
      }
    }
    return static_cast<int>(rows);
  }

  // Run-length output always holds the whole picture.
  std::vector<uint8_t> rle_data = encode();
  if (rle_data.size() > out.size()) return 0;
  fill_header(static_cast<uint32_t>(rle_data.size()));
  std::copy(rle_data.begin(), rle_data.end(), out.begin());
  return ht;
}
