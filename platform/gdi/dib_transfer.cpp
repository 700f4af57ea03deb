// DIB transfers into a device: SetDIBitsToDevice, StretchDIBits,
// CreateDIBitmap, SetDIBits, and device bitmaps of a DIB's pixels for
// LoadImage. Every header, colour table and bit array is checked against
// the block it lies in before anything is read; a transfer that would
// reach outside fails with 0 and leaves the target as it was.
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

namespace plat::gdi {
namespace {

using dib::Format;
using dib::NearestColor;
using dib::PixelSource;

// The bytes of pixel data a transfer may read from `bits`.
std::span<const uint8_t> BitsBytes(const void* bits, const Format& f,
                                   uint32_t rows) {
  size_t claimed =
      f.Compressed() ? f.size_image : static_cast<size_t>(f.RowsBytes(rows));
  return dib::Readable(bits, claimed);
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
  if (!dib::ParseInfo(dib::InfoBytes(info), f)) return false;
  if (dib::SentPastBlock(bits, info, f.TableOffset(), f.table_entries))
    return false;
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

}  // namespace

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
  if (!dib::ReadHeaderFields(dib::InfoBytes(header), f)) return HBITMAP();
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
