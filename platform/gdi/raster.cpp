// Raster copies and fills: BitBlt, StretchBlt, PatBlt, FillRect, FrameRect,
// InvertRect, SetPixel/GetPixel and the coverage blend used by text.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/cpu.h"
#include "gdi/gdi_state.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace plat::gdi {
namespace {

// src, pat and dst say whether the result depends on that operand, so callers can skip the brush
// lookup, the source DC or the read of the destination.
struct RopInfo {
  uint8_t code;
  bool src, pat, dst;
};

// The operation code is bits 16 to 23, a truth table whose entry i stands for P = bit 2, S = bit 1
// and D = bit 0 of i. An operand matters when flipping its bit changes some entry, which the
// shifts by 2, 4 and 1 compare. For SRCCOPY the code is 0xCC: 0x33 ^ 0xCC meets the mask 0x33, so
// src is set, while 0x0C ^ 0xCC and 0x66 ^ 0xCC miss theirs, so pat and dst stay clear.
RopInfo Decode(DWORD rop) {
  uint8_t c = static_cast<uint8_t>((rop >> 16) & 0xFF);
  return {c, (((c >> 2) ^ c) & 0x33) != 0, (((c >> 4) ^ c) & 0x0F) != 0,
          (((c >> 1) ^ c) & 0x55) != 0};
}

// The ternary raster operation `code` on the bits of P, S and D.
inline uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  // The cases are shortcuts that give what the loop below would give. The complemented ones also
  // set bits above the pixel's width, so callers AND the result with ValueMask.
  switch (code) {
    case 0x00:
      return 0;
    case 0xFF:
      return ~0u;
    case 0xCC:
      return s;
    case 0x33:
      return ~s;
    case 0x66:
      return s ^ d;
    case 0x88:
      return s & d;
    case 0xEE:
      return s | d;
    case 0x44:
      return s & ~d;
    case 0x11:
      return ~(s | d);
    case 0xBB:
      return ~s | d;
    case 0xC0:
      return p & s;
    case 0xF0:
      return p;
    case 0x0F:
      return ~p;
    case 0x5A:
      return p ^ d;
    case 0x55:
      return ~d;
    case 0xAA:
      return d;
    case 0xFB:
      return p | ~s | d;
    default:
      break;
  }
  // Ors together one term for each set bit of the code. Code 0x60 has bits 5 and 6 set, giving (P
  // & ~S & D) | (P & S & ~D), which is P & (S ^ D).
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((code >> i) & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

uint32_t ValueMask(const Surface& s) {
  return s.Indexed() ? s.index_mask : 0xFFFFFFu;
}

// Widens n stored pixels to one uint32_t each. The direct cases do no bounds check, so the span
// must already be clipped to the surface. The top byte of a 32-bit pixel is dropped so that
// colours compare equal whatever it holds.
void ReadValues(const Surface& s, int y, int x0, int n, uint32_t* out) {
  switch (s.Format()) {
    case PixelFormat::kXrgb32: {
      const uint32_t* row = s.Row32(y) + x0;
      for (int i = 0; i < n; ++i) out[i] = row[i] & 0xFFFFFF;
      return;
    }
    case PixelFormat::kIndex8: {
      const uint8_t* row = s.Row(y) + x0;
      for (int i = 0; i < n; ++i) out[i] = row[i];
      return;
    }
    default:
      for (int i = 0; i < n; ++i) out[i] = s.GetValue(x0 + i, y);
  }
}

void WriteValues(Surface& s, int y, int x0, int n, const uint32_t* in) {
  switch (s.Format()) {
    case PixelFormat::kXrgb32: {
      uint32_t* row = s.Row32(y) + x0;
      for (int i = 0; i < n; ++i) row[i] = in[i] & 0xFFFFFF;
      return;
    }
    case PixelFormat::kIndex8: {
      uint8_t* row = s.Row(y) + x0;
      for (int i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(in[i]);
      return;
    }
    default:
      for (int i = 0; i < n; ++i) s.SetValue(x0 + i, y, in[i]);
  }
}

// Turns source values into destination values, as the platform converts
// between monochrome and colour: mono -> colour paints 0 bits in the
// destination's text colour and 1 bits in its background colour; colour ->
// mono gives 1 where the source shows its DC's background colour.
class Converter {
 public:
  // The mono tests come first, so a mono source or destination uses the DC colours even when the
  // other side is indexed. Only references to the surfaces are kept, so both must outlive the
  // converter.
  Converter(DcRecord& src_dc, const Surface& src, DcRecord& dst_dc,
            const Surface& dst)
      : src_(src), dst_(dst) {
    if (src.mono && dst.mono) {
      mode_ = kSame;
    } else if (src.mono) {
      mode_ = kMonoToColor;
      text_ = ColorToValue(dst_dc, dst_dc.state.text_color);
      bk_ = ColorToValue(dst_dc, dst_dc.state.bk_color);
    } else if (dst.mono) {
      mode_ = kColorToMono;
      src_bk_ = ColorToRgb(src_dc, src_dc.state.bk_color);
      // Rgb() can only yield colours from the source's table, so the background colour is first
      // replaced by the table entry chosen for it. Otherwise a background missing from the table
      // would match no pixel.
      if (src.Indexed() && !src.colors.empty())
        src_bk_ = src.colors[src.ValueForColor(src_bk_)];
    } else if (!src.Indexed() && !dst.Indexed()) {
      mode_ = kSame;
    } else if (src.Indexed() && dst.Indexed() && src.colors == dst.colors) {
      // With equal tables an index means the same colour on both sides and can be copied as it is.
      mode_ = kSame;
    } else {
      mode_ = kMatch;
      // ~0u marks an empty slot; no 24-bit colour equals it.
      cache_.assign(kCache, ~0u);
      cache_val_.assign(kCache, 0);
    }
  }

  // True means the values need no change, not that the pixel layouts agree: a 32-bit and a 24-bit
  // surface also count as the same. Code that copies raw bytes has to compare the formats too.
  bool Same() const { return mode_ == kSame; }

  void Convert(uint32_t* v, int n) {
    switch (mode_) {
      case kSame:
        return;
      case kMonoToColor:
        for (int i = 0; i < n; ++i) v[i] = (v[i] & 1) ? bk_ : text_;
        return;
      case kColorToMono:
        for (int i = 0; i < n; ++i) v[i] = Rgb(v[i]) == src_bk_ ? 1 : 0;
        return;
      case kMatch:
        for (int i = 0; i < n; ++i) v[i] = Match(Rgb(v[i]));
        return;
    }
  }

 private:
  enum Mode { kSame, kMonoToColor, kColorToMono, kMatch };
  uint32_t Rgb(uint32_t v) const {
    // Direct values are already colours. An index beyond the table reads as black.
    if (!src_.Indexed()) return v;
    return v < src_.colors.size() ? src_.colors[v] : 0;
  }
  uint32_t Match(uint32_t rgb) {
    if (!dst_.Indexed()) return rgb;
    // Each colour has one slot, and a new colour there replaces the old one, so a clash costs a
    // new lookup but never gives a wrong index. For example 0x000000 and 0x000400 both fall in
    // slot 0.
    size_t k = (rgb ^ (rgb >> 11) ^ (rgb >> 17)) & (kCache - 1);
    if (cache_[k] == rgb) return cache_val_[k];
    uint32_t v = dst_.ValueForColor(rgb);
    cache_[k] = rgb;
    cache_val_[k] = v;
    return v;
  }
  // Must stay a power of two, because Match() uses kCache - 1 as a bit mask.
  static constexpr size_t kCache = 1024;
  const Surface& src_;
  const Surface& dst_;
  Mode mode_ = kSame;
  uint32_t text_ = 0, bk_ = 0, src_bk_ = 0;
  std::vector<uint32_t> cache_, cache_val_;  // colour -> index, kMatch only
};

// The stored value of a DC's brush in its target; false for the null
// brush (nothing to paint).
bool BrushValue(DcRecord& dc, HBRUSH h, uint32_t& value) {
  BrushRecord* b = GetBrush(h);
  if (b) {
    if (b->null) return false;
    value = ColorToValue(dc, b->color);
    return true;
  }
  // A system colour given as COLOR_x + 1 in place of a brush.
  int index = static_cast<int>(h.value) - 1;
  // Zero is no brush at all. A handle value of 6 gives index 5 and so paints with GetSysColor(5).
  // When the answer is false, value has not been set.
  if (h.value == 0 || index >= 32) return false;
  value = ColorToValue(dc, GetSysColor(index));
  return true;
}

// Runs a raster operation with no source over a rectangle of surface
// pixels, within the clip.
void PatternOp(DcRecord& dc, PixelRect r, const RopInfo& rop, uint32_t pat) {
  Surface& s = dc.Target();
  r = Intersect(r, Bounds(s));
  if (r.Empty()) return;
  uint32_t mask = ValueMask(s);
  // When the result does not depend on the destination it is the same for every pixel, so it is
  // worked out once and laid down in spans.
  bool fill = !rop.dst;
  uint32_t fill_value = 0;
  if (fill) {
    // Black and white are looked up as colours, because on an indexed surface index 0 need not be
    // black nor the highest index white. The other codes work on the bits of the brush value, and
    // the zeros passed for S and D cannot affect them.
    if (rop.code == 0x00)
      fill_value = s.ValueForColor(0x000000);
    else if (rop.code == 0xFF)
      fill_value = s.ValueForColor(0xFFFFFF);
    else
      fill_value = Rop3(rop.code, pat, 0, 0) & mask;
  }
  std::vector<uint32_t> buf;
  DirtyBox dirty;
  for (const PixelRect& c : dc.state.clip) {
    PixelRect p = Intersect(r, c);
    if (p.Empty()) continue;
    dirty.Add(p);
    int n = p.right - p.left;
    for (int y = p.top; y < p.bottom; ++y) {
      if (fill) {
        s.FillSpan(y, p.left, p.right, fill_value);
        continue;
      }
      // 0xAA is the destination itself, so no row has to be rewritten.
      if (rop.code == 0xAA) break;
      buf.resize(n);
      ReadValues(s, y, p.left, n, buf.data());
      for (int i = 0; i < n; ++i)
        buf[i] = Rop3(rop.code, pat, 0, buf[i]) & mask;
      WriteValues(s, y, p.left, n, buf.data());
    }
  }
  MarkDirty(dc, dirty.box);
}

constexpr int kTileW = 32, kTileH = 8;

// Copies a row of n pixels and ORs into changed[t] whether tile column t
// (pixels 32 t .. 32 t + 31) changed, in one pass. Only pixels that differ
// are stored: memory that stays the same is not dirtied (and not written
// back), which is most of a moving lens.
void CopyRowNotingTiles(uint32_t* d, const uint32_t* s, int n,
                        uint8_t* changed) {
  for (int t = 0; t * kTileW < n; ++t) {
    bool differ = false;
    for (int i = t * kTileW; i < std::min(n, (t + 1) * kTileW); ++i)
      if (d[i] != s[i]) {
        d[i] = s[i];
        differ = true;
      }
    changed[t] |= differ;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same, 16 pixels a compare and a store masked to those that differ;
// the row's last pixels through a mask.
__attribute__((target("avx512f"))) void CopyRowNotingTiles512(
    uint32_t* d, const uint32_t* s, int n, uint8_t* changed) {
  static_assert(kTileW == 32);
  for (int i = 0; i < n; i += 16) {
    const __mmask16 m =
        static_cast<__mmask16>(n - i >= 16 ? 0xFFFF : (1u << (n - i)) - 1);
    const __m512i v = _mm512_maskz_loadu_epi32(m, s + i);
    const __mmask16 differ =
        _mm512_mask_cmpneq_epi32_mask(m, v, _mm512_maskz_loadu_epi32(m, d + i));
    _mm512_mask_storeu_epi32(d + i, differ, v);
    changed[i / kTileW] |= differ != 0;
  }
}
#endif

using CopyRowFn = void (*)(uint32_t*, const uint32_t*, int, uint8_t*);

CopyRowFn CopyRowForCpu() {
#if defined(__x86_64__) && defined(__GNUC__)
  if (Cpu().avx512f) return CopyRowNotingTiles512;
#endif
  return CopyRowNotingTiles;
}

// A copy of true-colour pixels onto the screen: each tile of 32 x 8 is
// compared with what it overwrites as it is written, and only the tiles
// that changed are recorded, as changed, so that showing the screen takes
// no comparison of its own (a moving lens changes its rim, not its whole
// square).
void CopyToScreen(Surface& ds, const Surface& ss, const PixelRect& p, int off_x,
                  int off_y) {
  static const CopyRowFn copy_row = CopyRowForCpu();
  const int n = p.right - p.left;
  std::vector<uint8_t> changed((n + kTileW - 1) / kTileW + 1);
  for (int top = p.top; top < p.bottom; top += kTileH) {
    const int bottom = std::min(top + kTileH, p.bottom);
    std::fill(changed.begin(), changed.end(), 0);
    for (int y = top; y < bottom; ++y)
      copy_row(ds.Row32(y) + p.left, ss.Row32(y + off_y) + p.left + off_x, n,
               changed.data());
    int run = -1;  // where the current run of changed tiles began
    for (int t = 0; t * kTileW < n; ++t) {
      const int left = p.left + t * kTileW;
      if (changed[t] && run < 0) run = left;
      if (!changed[t] && run >= 0) {
        TheScreen().MarkChanged({run, top, left, bottom});
        run = -1;
      }
    }
    if (run >= 0) TheScreen().MarkChanged({run, top, p.right, bottom});
  }
}

// Copies a source rectangle onto the destination with a raster
// operation. `d` is the destination rectangle in destination surface
// pixels; (sx, sy) the source's top-left in source surface pixels.
void Blit(DcRecord& dd, PixelRect d, DcRecord& sd, int sx, int sy,
          const RopInfo& rop, uint32_t pat) {
  Surface& ds = dd.Target();
  Surface& ss = sd.Target();
  const int off_x = sx - d.left, off_y = sy - d.top;  // source = dest + off
  PixelRect src_in_dst = {-off_x, -off_y, ss.Width() - off_x,
                          ss.Height() - off_y};
  d = Intersect(Intersect(d, src_in_dst), Bounds(ds));
  if (d.Empty()) return;
  Converter conv(sd, ss, dd, ds);
  const uint32_t mask = ValueMask(ds);
  const bool same_surface = &ds == &ss;
  const bool copy = rop.code == 0xCC && conv.Same() &&
                    ds.Format() == ss.Format() &&
                    (ds.Format() == PixelFormat::kXrgb32 ||
                     ds.Format() == PixelFormat::kIndex8 ||
                     ds.Format() == PixelFormat::kBgr24);
  const size_t bpp = ds.Format() == PixelFormat::kXrgb32  ? 4
                     : ds.Format() == PixelFormat::kBgr24 ? 3
                                                          : 1;
  // Rows run bottom-up when the source lies below on the same surface, so
  // an overlapping copy reads each row before it is overwritten.
  const bool up = same_surface && off_y < 0;
  std::vector<uint32_t> sbuf, dbuf;
  DirtyBox dirty;
  const bool to_screen = copy && ds.is_screen && !same_surface &&
                         ds.Format() == PixelFormat::kXrgb32 &&
                         TheScreen().NotesChanges();
  for (const PixelRect& c : dd.state.clip) {
    PixelRect p = Intersect(d, c);
    if (p.Empty()) continue;
    if (to_screen) {
      CopyToScreen(ds, ss, p, off_x, off_y);
      continue;
    }
    dirty.Add(p);
    const int n = p.right - p.left;
    for (int k = 0; k < p.bottom - p.top; ++k) {
      const int y = up ? p.bottom - 1 - k : p.top + k;
      const int srow = y + off_y, scol = p.left + off_x;
      if (copy) {
        std::memmove(ds.Row(y) + p.left * bpp, ss.Row(srow) + scol * bpp,
                     n * bpp);
        continue;
      }
      sbuf.resize(n);
      dbuf.resize(n);
      ReadValues(ss, srow, scol, n, sbuf.data());
      conv.Convert(sbuf.data(), n);
      if (rop.dst) ReadValues(ds, y, p.left, n, dbuf.data());
      for (int i = 0; i < n; ++i)
        dbuf[i] = Rop3(rop.code, pat, sbuf[i], dbuf[i]) & mask;
      WriteValues(ds, y, p.left, n, dbuf.data());
    }
  }
  MarkDirty(dd, dirty.box);
}

// One axis of a stretch: for each destination pixel of [0, dn) the source
// pixel it samples (nearest, mirrored when the signs differ), -1 outside
// [0, limit).
std::vector<int> SampleMap(int d0, int dn, int s0, int sn, int first, int count,
                           int limit) {
  // The destination runs over d0 .. d0 + dn (dn may be negative), the
  // source over s0 .. s0 + sn.
  std::vector<int> map(count, -1);
  int adn = dn < 0 ? -dn : dn, asn = sn < 0 ? -sn : sn;
  int dl = dn < 0 ? d0 + dn : d0;  // leftmost destination pixel
  int sl = sn < 0 ? s0 + sn : s0;
  bool mirror = (dn < 0) != (sn < 0);
  for (int i = 0; i < count; ++i) {
    long long t = first + i - dl;  // 0 .. adn-1
    if (t < 0 || t >= adn) continue;
    // Samples at the centre of the destination pixel. Shrinking 6 pixels to 2 picks source pixels
    // 1 (6 / 4) and 4 (18 / 4); stretching 2 to 4 picks 0, 0, 1, 1, or 1, 1, 0, 0 when mirrored.
    // As 2t + 1 is below 2 * adn, k stays below asn.
    long long k = ((2 * t + 1) * asn) / (2LL * adn);
    if (mirror) k = asn - 1 - k;
    long long s = sl + k;
    if (s >= 0 && s < limit) map[i] = static_cast<int>(s);
  }
  return map;
}

// For a shrinking stretch: the source pixels [first, first + count) that
// each destination pixel of [first_d, first_d + n) stands for, within
// [0, limit).
struct Run {
  // A count of 0 means that no source pixel lies behind this destination pixel, and Stretch leaves
  // it untouched.
  int first = 0, count = 0;
};
std::vector<Run> SampleRuns(int d0, int dn, int s0, int sn, int first_d, int n,
                            int limit) {
  std::vector<Run> runs(n);
  long long adn = dn < 0 ? -1LL * dn : dn, asn = sn < 0 ? -1LL * sn : sn;
  long long dl = dn < 0 ? 1LL * d0 + dn : d0;
  long long sl = sn < 0 ? 1LL * s0 + sn : s0;
  bool mirror = (dn < 0) != (sn < 0);
  for (int i = 0; i < n; ++i) {
    long long t = first_d + i - dl;
    if (t < 0 || t >= adn) continue;
    // Neighbouring ranges meet without a gap when shrinking: 10 pixels to 3 gives [0,3), [3,6) and
    // [6,10). The max keeps at least one pixel in each range, which is needed when this axis grows
    // while the other one shrinks.
    long long k0 = t * asn / adn, k1 = std::max(k0 + 1, (t + 1) * asn / adn);
    // Reflects the half-open range within the source extent, so [0,3) of 10 becomes [7,10).
    if (mirror) {
      long long m0 = asn - k1, m1 = asn - k0;
      k0 = m0;
      k1 = m1;
    }
    // A range partly outside the source keeps the part that is inside.
    long long a = std::max(sl + k0, 0LL), b = std::min(sl + k1, 1LL * limit);
    if (a < b) runs[i] = {static_cast<int>(a), static_cast<int>(b - a)};
  }
  return runs;
}

void Stretch(DcRecord& dd, int dx, int dy, int dw, int dh, DcRecord& sd, int sx,
             int sy, int sw, int sh, const RopInfo& rop, uint32_t pat) {
  Surface& ds = dd.Target();
  Surface& ss = sd.Target();
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
  // Puts the edges in order for clipping: dx = 10 with dw = -4 covers [6,10). The signed extents
  // still go to the sampling functions, which need the signs to detect mirroring.
  PixelRect d = {std::min(dx, dx + dw), std::min(dy, dy + dh),
                 std::max(dx, dx + dw), std::max(dy, dy + dh)};
  d = Intersect(d, Bounds(ds));
  if (d.Empty()) return;
  std::vector<int> xmap =
      SampleMap(dx, dw, sx, sw, d.left, d.right - d.left, ss.Width());
  std::vector<int> ymap =
      SampleMap(dy, dh, sy, sh, d.top, d.bottom - d.top, ss.Height());
  // A stretch reading and writing one surface goes through a copy.
  std::unique_ptr<Surface> copy_of_src;
  const Surface* src = &ss;
  // Scaling reads source pixels at places that no simple row order could protect from earlier
  // writes, hence the copy. If it cannot be allocated, nothing is drawn.
  if (&ds == &ss) {
    copy_of_src = std::make_unique<Surface>();
    if (!copy_of_src->Allocate(ss.Format(), ss.Width(), ss.Height())) return;
    for (int y = 0; y < ss.Height(); ++y)
      std::memcpy(copy_of_src->Row(y), ss.Row(y),
                  PaddedRowBytes(ss.Format(), ss.Width()));
    // The converter and the value lookups below work from the copy, so it needs the colour table,
    // the mono flag and the index mask as well as the pixels.
    copy_of_src->colors = ss.colors;
    copy_of_src->mono = ss.mono;
    copy_of_src->index_mask = ss.index_mask;
    src = copy_of_src.get();
  }
  Converter conv(sd, *src, dd, ds);
  const uint32_t mask = ValueMask(ds);
  const bool fast32 = rop.code == 0xCC && conv.Same() &&
                      ds.Format() == PixelFormat::kXrgb32 &&
                      src->Format() == PixelFormat::kXrgb32;
  std::vector<uint32_t> sbuf, dbuf;
  DirtyBox dirty;
  // Shrinking in the BLACKONWHITE (AND) and WHITEONBLACK (OR) modes keeps
  // what the dropped pixels had in common; COLORONCOLOR drops them.
  const int mode = dd.state.stretch_mode;
  // Shrinking along one axis is enough to take this path, even if the other axis grows. Any mode
  // other than COLORONCOLOR and BLACKONWHITE combines with OR.
  if (mode != COLORONCOLOR && (std::abs(1LL * sw) > std::abs(1LL * dw) ||
                               std::abs(1LL * sh) > std::abs(1LL * dh))) {
    const bool use_and = mode == BLACKONWHITE;
    std::vector<Run> xr =
        SampleRuns(dx, dw, sx, sw, d.left, d.right - d.left, src->Width());
    std::vector<Run> yr =
        SampleRuns(dy, dh, sy, sh, d.top, d.bottom - d.top, src->Height());
    for (const PixelRect& c : dd.state.clip) {
      PixelRect p = Intersect(d, c);
      if (p.Empty()) continue;
      dirty.Add(p);
      for (int y = p.top; y < p.bottom; ++y) {
        const Run& ry = yr[y - d.top];
        if (ry.count == 0) continue;
        for (int x = p.left; x < p.right; ++x) {
          const Run& rx = xr[x - d.left];
          if (rx.count == 0) continue;
          // Starts from the value that leaves the first pixel unchanged: all ones for AND, zero
          // for OR. The raw source values are combined before conversion, so on an indexed source
          // these are indices; for mono pixels 1 and 0, AND gives 0 and OR gives 1.
          uint32_t v = use_and ? ~0u : 0u;
          for (int j = ry.first; j < ry.first + ry.count; ++j)
            for (int i = rx.first; i < rx.first + rx.count; ++i)
              v = use_and ? (v & src->GetValue(i, j))
                          : (v | src->GetValue(i, j));
          conv.Convert(&v, 1);
          uint32_t dv = rop.dst ? ds.GetValue(x, y) : 0;
          ds.SetValue(x, y, Rop3(rop.code, pat, v, dv) & mask);
        }
      }
    }
    MarkDirty(dd, dirty.box);
    return;
  }
  for (const PixelRect& c : dd.state.clip) {
    PixelRect p = Intersect(d, c);
    if (p.Empty()) continue;
    dirty.Add(p);
    for (int y = p.top; y < p.bottom; ++y) {
      int srow = ymap[y - d.top];
      if (srow < 0) continue;
      int x = p.left;
      while (x < p.right) {
        // A run of columns that all sample inside the source.
        while (x < p.right && xmap[x - d.left] < 0) ++x;
        int x1 = x;
        while (x1 < p.right && xmap[x1 - d.left] >= 0) ++x1;
        int n = x1 - x;
        // No sampled column is left before the right edge. Stopping here leaves the remaining
        // columns unpainted.
        if (n <= 0) break;
        if (fast32) {
          const uint32_t* sr = src->Row32(srow);
          uint32_t* dr = ds.Row32(y);
          for (int i = 0; i < n; ++i) dr[x + i] = sr[xmap[x + i - d.left]];
        } else {
          sbuf.resize(n);
          dbuf.resize(n);
          for (int i = 0; i < n; ++i)
            sbuf[i] = src->GetValue(xmap[x + i - d.left], srow);
          conv.Convert(sbuf.data(), n);
          if (rop.dst) ReadValues(ds, y, x, n, dbuf.data());
          for (int i = 0; i < n; ++i)
            dbuf[i] = Rop3(rop.code, pat, sbuf[i], dbuf[i]) & mask;
          WriteValues(ds, y, x, n, dbuf.data());
        }
        x = x1;
      }
    }
  }
  MarkDirty(dd, dirty.box);
}

// The device rectangle of a logical one, kept in its orientation.
void ToDevice(const DcRecord& dc, int x, int y, int w, int h, int& dx, int& dy,
              int& dw, int& dh) {
  // The far corner is summed in 64 bits and held within 2^30 either way, so a huge extent cannot
  // overflow an int: 2000000000 + 2000000000 becomes 1073741824.
  auto clamp = [](long long v) {
    return static_cast<int>(std::clamp<long long>(v, -(1LL << 30), 1LL << 30));
  };
  int x1 = clamp(1LL * x + w), y1 = clamp(1LL * y + h);
  // Both corners are mapped, rather than the extents, so a mapping that flips an axis shows up as
  // a negative dw or dh. The origin moves only the position, since it cancels out of a difference.
  dc.LpToDp(x, y);
  dc.LpToDp(x1, y1);
  dx = x + dc.origin_x;
  dy = y + dc.origin_y;
  dw = x1 - x;
  dh = y1 - y;
}

// A stretch's rectangle of negative width covers x + w + 1 ... x, one that
// includes its starting column, not x + w ... x - 1 (rows alike): the
// rectangle moves one pixel towards the positive side.
void IncludeStart(int& x, int w, int& y, int h) {
  if (w < 0) ++x;
  if (h < 0) ++y;
}

BOOL RasterOp(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys,
              int ws, int hs, DWORD rop, bool stretch) {
  DcRecord* dd = GetDc(dest);
  if (!dd) return FALSE;
  RopInfo info = Decode(rop);
  uint32_t pat = 0;
  if (info.pat && !BrushValue(*dd, dd->state.brush, pat))
    return TRUE;  // the null brush paints nothing
  int dx, dy, dw, dh;
  ToDevice(*dd, x, y, w, h, dx, dy, dw, dh);
  if (stretch) IncludeStart(dx, dw, dy, dh);
  if (!info.src) {
    PixelRect r = {std::min(dx, dx + dw), std::min(dy, dy + dh),
                   std::max(dx, dx + dw), std::max(dy, dy + dh)};
    PatternOp(*dd, r, info, pat);
    return TRUE;
  }
  DcRecord* sd = GetDc(src);
  if (!sd) return FALSE;
  int sx, sy, sw, sh;
  if (stretch) {
    ToDevice(*sd, xs, ys, ws, hs, sx, sy, sw, sh);
    IncludeStart(sx, sw, sy, sh);
  } else {
    ToDevice(*sd, xs, ys, w, h, sx, sy, sw, sh);
  }
  if (dw == sw && dh == sh) {
    PixelRect r = {std::min(dx, dx + dw), std::min(dy, dy + dh),
                   std::max(dx, dx + dw), std::max(dy, dy + dh)};
    Blit(*dd, r, *sd, std::min(sx, sx + sw), std::min(sy, sy + sh), info, pat);
  } else {
    Stretch(*dd, dx, dy, dw, dh, *sd, sx, sy, sw, sh, info, pat);
  }
  return TRUE;
}

// The surface rectangle of a RECT given to FillRect, FrameRect or
// InvertRect; false when it is empty or inverted in device space (such a
// rectangle paints nothing).
bool RectOf(const DcRecord& dc, const RECT& rc, PixelRect& out) {
  int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
  dc.LpToDp(l, t);
  dc.LpToDp(r, b);
  if (r <= l || b <= t) return false;
  out = {l + dc.origin_x, t + dc.origin_y, r + dc.origin_x, b + dc.origin_y};
  return true;
}

// Turns a logical point into its surface pixel; false when that pixel is
// outside the target (which may have gone, as a freed DIB block) or the
// clip region.
bool VisiblePixel(DcRecord& dc, int& x, int& y) {
  // The caller's x and y are changed in place and end up as surface coordinates, even when the
  // answer is false.
  dc.LpToDp(x, y);
  x += dc.origin_x;
  y += dc.origin_y;
  const Surface& s = dc.Target();
  if (x < 0 || y < 0 || x >= s.Width() || y >= s.Height()) return false;
  for (const PixelRect& c : dc.state.clip)
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return true;
  return false;
}

void BrushFill(DcRecord& dc, const RECT& rc, HBRUSH brush) {
  uint32_t v;
  PixelRect r;
  // v and r are set only if both calls succeed, so the order of the tests guards their use below.
  if (!RectOf(dc, rc, r) || !BrushValue(dc, brush, v)) return;
  FillRectClipped(dc, r, v);
}

}  // namespace

void DrawCoverage(HDC h, int dev_x, int dev_y, int w, int ht,
                  const uint8_t* alpha, int alpha_stride, COLORREF color) {
  DcRecord* dc = GetDc(h);
  if (!dc || !alpha || w <= 0 || ht <= 0) return;
  Surface& s = dc->Target();
  // The unclipped box is kept beside r because the coverage rows and columns are counted from its
  // corner, not from the clipped one.
  PixelRect box = {dev_x + dc->origin_x, dev_y + dc->origin_y,
                   dev_x + dc->origin_x + w, dev_y + dc->origin_y + ht};
  PixelRect r = Intersect(box, Bounds(s));
  if (r.Empty()) return;
  uint32_t rgb = ColorToRgb(*dc, color);
  uint32_t value = ColorToValue(*dc, color);
  const uint32_t cr = (rgb >> 16) & 0xFF, cg = (rgb >> 8) & 0xFF,
                 cb = rgb & 0xFF;
  DirtyBox dirty;
  for (const PixelRect& c : dc->state.clip) {
    PixelRect p = Intersect(r, c);
    dirty.Add(p);
    for (int y = p.top; y < p.bottom; ++y) {
      // Shifted by box.left so that a[x] takes a surface column: with box.left = 30, x = 32 reads
      // coverage column 2.
      const uint8_t* a =
          alpha + static_cast<ptrdiff_t>(y - box.top) * alpha_stride - box.left;
      for (int x = p.left; x < p.right; ++x) {
        uint32_t k = a[x];
        if (k == 0) continue;
        // Indices cannot be blended, so coverage of 128 or more paints the whole pixel and
        // anything less leaves it.
        if (s.Indexed()) {
          if (k >= 128) s.SetValue(x, y, value);
          continue;
        }
        if (k == 255) {
          s.SetValue(x, y, rgb);
          continue;
        }
        uint32_t d = s.GetValue(x, y);
        uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
        // Adding 127 rounds to the nearest level. With k = 100, text 200 over 50 gives (20000 +
        // 7750 + 127) / 255 = 109, where plain truncation would give 108.
        uint32_t nr = (cr * k + dr * (255 - k) + 127) / 255;
        uint32_t ng = (cg * k + dg * (255 - k) + 127) / 255;
        uint32_t nb = (cb * k + db * (255 - k) + 127) / 255;
        s.SetValue(x, y, (nr << 16) | (ng << 8) | nb);
      }
    }
  }
  MarkDirty(*dc, dirty.box);
}

}  // namespace plat::gdi

using namespace plat::gdi;
using plat::PixelRect;

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc,
            int ySrc, DWORD rop) {
  // With stretch false the source extents passed here are not read; RasterOp maps width and height
  // through the source DC instead.
  return RasterOp(dest, x, y, width, height, src, xSrc, ySrc, width, height,
                  rop, false);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src,
                int xSrc, int ySrc, int widthSrc, int heightSrc, DWORD rop) {
  return RasterOp(dest, x, y, width, height, src, xSrc, ySrc, widthSrc,
                  heightSrc, rop, true);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  // There is no source DC to read from, so an operation that depends on S, such as SRCCOPY, is
  // refused.
  if (Decode(rop).src) return FALSE;
  return RasterOp(dc, x, y, width, height, HDC(), 0, 0, 0, 0, rop, false);
}

int FillRect(HDC dc, const RECT FAR* rect, HBRUSH brush) {
  DcRecord* r = GetDc(dc);
  if (!r || !rect) return 0;
  // An empty rectangle or a null brush paints nothing, yet the call still answers 1; 0 is kept for
  // a bad DC or a missing rectangle.
  BrushFill(*r, *rect, brush);
  return 1;
}

int FrameRect(HDC dc, const RECT FAR* rect, HBRUSH brush) {
  DcRecord* r = GetDc(dc);
  if (!r || !rect) return 0;
  uint32_t v;
  PixelRect b;
  if (!RectOf(*r, *rect, b) || !BrushValue(*r, brush, v)) return 1;
  // The edges are one device pixel thick whatever the mapping mode. Corners are painted twice,
  // which does no harm with a single solid value.
  FillRectClipped(*r, {b.left, b.top, b.right, b.top + 1}, v);
  FillRectClipped(*r, {b.left, b.bottom - 1, b.right, b.bottom}, v);
  FillRectClipped(*r, {b.left, b.top, b.left + 1, b.bottom}, v);
  FillRectClipped(*r, {b.right - 1, b.top, b.right, b.bottom}, v);
  return 1;
}

void InvertRect(HDC dc, const RECT FAR* rect) {
  DcRecord* r = GetDc(dc);
  if (!r || !rect) return;
  PixelRect b;
  // DSTINVERT depends only on D, so the pattern value 0 is ignored. On an indexed surface the
  // index is inverted, not the colour: with a mask of 0x0F, index 3 becomes 12.
  if (RectOf(*r, *rect, b)) PatternOp(*r, b, Decode(DSTINVERT), 0);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  DcRecord* r = GetDc(dc);
  if (!r || !VisiblePixel(*r, x, y)) return kClrInvalid;
  Surface& s = r->Target();
  s.SetValue(x, y, ColorToValue(*r, color));
  MarkDirty(*r, {x, y, x + 1, y + 1});
  // Reads the pixel back, so the caller gets the colour really stored, which on an indexed surface
  // can differ from the one asked for.
  return XrgbToRef(s.GetColor(x, y));
}

COLORREF GetPixel(HDC dc, int x, int y) {
  DcRecord* r = GetDc(dc);
  if (!r || !VisiblePixel(*r, x, y)) return kClrInvalid;
  // x and y are surface coordinates by now, as VisiblePixel has converted them.
  return XrgbToRef(r->Target().GetColor(x, y));
}
