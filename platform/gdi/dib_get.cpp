// GetDIBits: a device bitmap's picture as a DIB in the caller's header,
// colour table and bits, uncompressed or run-length encoded. Every part is
// checked against the block it lies in before anything is written, and a
// refused call leaves the caller's header as it was.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gdi/dib_blocks.h"
#include "gdi/dib_codec.h"
#include "gdi/gdi_state.h"
#include "gdi/le_bytes.h"
#include "gdi/rle.h"
#include "gdi/testing.h"

namespace plat::gdi {
namespace {

// What the caller's header asks for, and the bitmap's size.
struct Request {
  std::span<uint8_t> info;  // the caller's BITMAPINFO, as far as it reaches
  uint32_t header_size = 0;
  int bit_count = 0;
  uint32_t compression = BI_RGB;
  uint32_t clr_used = 0;
  uint32_t size_image = 0;  // biSizeImage as the caller gave it
  int width = 0, height = 0;
  uint32_t stride = 0;
  std::vector<uint32_t> table;  // the colour table handed out

  uint32_t ImageBytes() const {
    return static_cast<uint32_t>(uint64_t{stride} *
                                 static_cast<uint32_t>(height));
  }
};

// Reads the caller's header: a bit count (0: the bitmap's own) and a
// compression that GetDIBits can give, for the bitmap's size.
bool ReadRequest(void* info, const BitmapRecord& b, Request& q) {
  q.info = dib::Writable(info, 40);
  dib::StoredHeader h;
  if (!dib::ReadStoredHeader(q.info, h) || h.size > q.info.size()) return false;
  q.header_size = h.size;
  q.bit_count = h.bit_count ? h.bit_count : b.planes * b.bits_pixel;
  if (!dib::UsableBitCount(q.bit_count)) return false;
  q.compression = h.compression;
  if (q.compression > BI_RLE4 ||
      (q.compression == BI_RLE8 && q.bit_count != 8) ||
      (q.compression == BI_RLE4 && q.bit_count != 4))
    return false;
  q.clr_used = h.clr_used;
  q.size_image = h.size_image;
  q.width = b.Width();
  q.height = b.Height();
  q.stride = dib::StrideFor(q.width, q.bit_count);
  return q.stride != 0;
}

bool IsDefaultPalette(HPALETTE p) {
  return p == HPALETTE(State().stock[DEFAULT_PALETTE]);
}

// The colour table handed out for a bit count: the first entries of the
// palette the DC has selected (black past its end), or with the default
// palette the fixed tables of 1 and 4 bits, an 8-bit bitmap's own table,
// the system layout.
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

// The colour table of an indexed request (biClrUsed entries, or the full
// table), after the header; it must fit the info's block. Outside the
// global heap the caller promises room for it.
bool TakeTable(const DcRecord& dc, const BitmapRecord& b, const void* info,
               Request& q) {
  if (q.bit_count > 8) return true;
  const uint32_t full = 1u << q.bit_count;
  const uint32_t entries = q.clr_used ? std::min(q.clr_used, full) : full;
  if (dib::ReachOf(info).in_block &&
      uint64_t{q.header_size} + 4ull * entries > q.info.size())
    return false;
  q.table = TableFor(q.bit_count, dc, b);
  q.table.resize(entries);
  return true;
}

// Where the bits go: scan lines [first, first + rows), and room for them
// (run-length output, always the whole picture, biSizeImage bytes).
struct Target {
  uint32_t first = 0, rows = 0;
  std::span<uint8_t> out;
};

bool TakeBits(void* bits, const void* info, UINT start_scan, UINT num_scans,
              const Request& q, Target& t) {
  const uint32_t height = static_cast<uint32_t>(q.height);
  if (start_scan >= height) return false;
  t.first = start_scan;
  t.rows = std::min<uint32_t>(num_scans, height - t.first);
  if (t.rows == 0) return false;
  const size_t rows_bytes = size_t{q.stride} * t.rows;
  const uint32_t entries =
      q.clr_used ? q.clr_used : (q.bit_count <= 8 ? 1u << q.bit_count : 0);
  if (dib::SentPastBlock(bits, info, q.header_size, entries)) return false;
  t.out =
      dib::Writable(bits, q.compression == BI_RGB ? rows_bytes : q.size_image);
  return q.compression != BI_RGB || t.out.size() >= rows_bytes;
}

// The bitmap's rows as colours and as indices of the request's table, DIB
// row 0 the bottom one.
class BitmapRows {
 public:
  BitmapRows(const Surface& s, const Request& q)
      : s_(s),
        width_(q.width),
        height_(q.height),
        nearest_(q.bit_count <= 8 ? &MatchFor(q.table) : nullptr) {}

  const uint32_t* Colors(uint32_t dib_row) {
    const int sy = height_ - 1 - static_cast<int>(dib_row);
    if (s_.Format() == PixelFormat::kXrgb32) return s_.Row32(sy);
    rgb_.resize(static_cast<size_t>(width_));
    for (int x = 0; x < width_; ++x)
      rgb_[static_cast<size_t>(x)] = s_.GetColor(x, sy);
    return rgb_.data();
  }
  void Indices(uint32_t dib_row, uint8_t* out) {
    nearest_->Indices(Colors(dib_row), width_, out);
  }
  // Whether colour rows are the surface's own words, so that two rows can
  // be compared in place.
  bool InPlace() const { return s_.Format() == PixelFormat::kXrgb32; }

 private:
  const Surface& s_;
  const int width_, height_;
  dib::NearestColor* nearest_;
  std::vector<uint32_t> rgb_;
};

// Run-length data of the whole picture.
std::vector<uint8_t> EncodeRuns(BitmapRows& pixels, const Request& q) {
  const int w = q.width, h = q.height;
  std::vector<uint8_t> plane(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    pixels.Indices(static_cast<uint32_t>(y), plane.data() + size_t{1} * y * w);
  return q.compression == BI_RLE8 ? rle::Encode8(plane, w, h)
                                  : rle::Encode4(plane, w, h);
}

// Fills the header and the table, once nothing can fail any more.
void FillHeader(const Request& q, uint32_t size_image) {
  uint8_t* h = q.info.data();
  Put32(h + 4, static_cast<uint32_t>(q.width));
  Put32(h + 8, static_cast<uint32_t>(q.height));
  h[12] = 1;
  h[13] = 0;
  h[14] = static_cast<uint8_t>(q.bit_count);
  h[15] = 0;
  Put32(h + 20, size_image);
  for (size_t i = 0; i < q.table.size(); ++i) {
    uint8_t* e = h + q.header_size + 4 * i;
    e[0] = static_cast<uint8_t>(q.table[i]);
    e[1] = static_cast<uint8_t>(q.table[i] >> 8);
    e[2] = static_cast<uint8_t>(q.table[i] >> 16);
    e[3] = 0;
  }
}

// Only the header: run-length output is sized by making it, unless a test
// asks for a platform that cannot tell the size in advance.
int GiveHeader(BitmapRows& pixels, const Request& q) {
  if (q.compression == BI_RGB)
    FillHeader(q, q.ImageBytes());
  else
    FillHeader(q, State().no_compressed_size
                      ? 0
                      : static_cast<uint32_t>(EncodeRuns(pixels, q).size()));
  return q.height;
}

// Uncompressed rows, packed to the bit count asked for.
int GiveRows(BitmapRows& pixels, const Request& q, const Target& t) {
  FillHeader(q, q.ImageBytes());
  const int w = q.width;
  const uint32_t stride = q.stride;
  std::vector<uint8_t> idx(static_cast<size_t>(w));
  // A row of indices made once serves every next row of the same colours
  // (common on a screen: plain areas, stretched pictures); the colours are
  // compared in place, so only where the surface holds them as words.
  const bool reuse_rows = q.bit_count <= 8 && pixels.InPlace();
  for (uint32_t i = 0; i < t.rows; ++i) {
    const uint32_t y = t.first + i;
    uint8_t* row = t.out.data() + size_t{stride} * i;
    if (reuse_rows && i > 0 &&
        std::memcmp(pixels.Colors(y), pixels.Colors(y - 1),
                    sizeof(uint32_t) * static_cast<size_t>(w)) == 0) {
      std::memcpy(row, row - stride, stride);
    } else if (q.bit_count == 24) {
      dib::PackXrgb24(pixels.Colors(y), w, row, stride);
    } else if (q.bit_count == 16) {
      dib::PackRgb555(pixels.Colors(y), w, row, stride);
    } else if (q.bit_count == 32) {
      dib::PackXrgb32(pixels.Colors(y), w, row, stride);
    } else if (q.bit_count == 8) {
      pixels.Indices(y, row);
      std::memset(row + w, 0, stride - static_cast<size_t>(w));
    } else {
      pixels.Indices(y, idx.data());
      dib::PackIndices(q.bit_count, idx.data(), w, row, stride);
    }
  }
  return static_cast<int>(t.rows);
}

// Run-length output, which always holds the whole picture.
int GiveRuns(BitmapRows& pixels, const Request& q, const Target& t) {
  std::vector<uint8_t> runs = EncodeRuns(pixels, q);
  if (runs.size() > t.out.size()) return 0;
  FillHeader(q, static_cast<uint32_t>(runs.size()));
  std::copy(runs.begin(), runs.end(), t.out.begin());
  return q.height;
}

}  // namespace

namespace testing {

void GiveNoCompressedSize(bool on) {
  if (Running()) State().no_compressed_size = on;
}

}  // namespace testing

}  // namespace plat::gdi

using namespace plat::gdi;

int GetDIBits(HDC dc, HBITMAP bmp, UINT startScan, UINT numScans,
              void FAR* bits, BITMAPINFO FAR* info, UINT usage) {
  DcRecord* r = GetDc(dc);
  BitmapRecord* b = GetBitmap(bmp);
  if (!r || !b || !info || usage != DIB_RGB_COLORS) return 0;
  Request q;
  if (!ReadRequest(info, *b, q) || !TakeTable(*r, *b, info, q)) return 0;
  if (!bits) {
    BitmapRows pixels(b->surface, q);
    return GiveHeader(pixels, q);
  }
  Target t;
  if (!TakeBits(bits, info, startScan, numScans, q, t)) return 0;
  BitmapRows pixels(b->surface, q);
  return q.compression == BI_RGB ? GiveRows(pixels, q, t)
                                 : GiveRuns(pixels, q, t);
}
