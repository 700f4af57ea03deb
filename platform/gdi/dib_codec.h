// Device-independent bitmap rows: reading a BITMAPINFO out of the bytes it
// came in, unpacking rows of 1, 4, 8 and 24 bits (each row padded to 32
// bits; 16 and 32 bits in dib_fields.h) into colour-table indices or
// 0x00RRGGBB words, and packing them back. Every function works on spans and
// checks sizes first, so a header that claims more than its block holds is
// refused, never followed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "gdi/dib_fields.h"
#include "gdi/nearest_color.h"

namespace plat::gdi::dib {

// The largest width or height a transfer accepts. Rows and images above
// this would need more than the platform's 16-bit coordinates can reach.
constexpr int32_t kMaxDimension = 32767;
// The most pixels a transfer decodes into a buffer of its own (RLE input).
constexpr uint64_t kMaxDecodedPixels = 1u << 26;

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;

// A BITMAPINFO as read from its bytes.
struct Format {
  int32_t width = 0;       // pixels per row, > 0
  int32_t height = 0;      // rows, > 0
  bool top_down = false;   // a negative biHeight: the top row first
  uint16_t bit_count = 0;  // 1, 4, 8, 16, 24 or 32
  // kBiRgb, kBiRle8 (8 bits), kBiRle4 (4 bits), kBiBitfields (16, 32 bits)
  uint32_t compression = 0;
  uint32_t header_size = 0;  // biSize; the colour table starts there
  // Where red, green and blue lie in a 16- or 32-bit pixel: the fixed
  // 5-5-5 and 8-8-8 layouts of BI_RGB, or the masks of BI_BITFIELDS.
  std::array<uint32_t, 3> masks{};
  uint32_t table_entries = 0;  // biClrUsed, or the full table of the bits
  uint32_t size_image = 0;     // biSizeImage as given
  uint32_t stride = 0;         // bytes per uncompressed row
  uint64_t image_bytes = 0;    // stride × height (uncompressed form)
  // The colours that indices name, 0x00RRGGBB; entries past the table are
  // black, so a stray index never reaches outside.
  std::array<uint32_t, 256> colors{};
  uint32_t color_count = 0;  // entries actually read from the table

  bool Indexed() const { return bit_count <= 8; }
  // Run-length data (bit fields only say where the colours lie).
  bool Compressed() const {
    return compression == kBiRle8 || compression == kBiRle4;
  }
  // A 40-byte header's bit fields follow it, before any colour table.
  uint32_t TableOffset() const {
    return compression == kBiBitfields && header_size < 52 ? header_size + 12
                                                           : header_size;
  }
  // Bytes of pixel data the bits must hold: the rows for uncompressed
  // bits, biSizeImage (or what is there) for run-length data.
  uint64_t RowsBytes(uint32_t rows) const { return uint64_t{stride} * rows; }
};

// Bytes per row for a width and bit count, or 0 when it overflows 32 bits.
uint32_t StrideFor(int64_t width, int bit_count);

// Reads and checks the header, bit fields and colour table at the start of
// `info` (the bytes from the BITMAPINFO to the end of the block it lies
// in). Refuses a header that is not the 40-byte form or larger (52, 56,
// 108 and 124 bytes carry their bit fields inside), sizes that are zero,
// too large or overflow, bit counts other than 1, 4, 8, 16, 24 and 32,
// compressions that do not fit the bit count (run-length data top-down
// among them), bit fields that are not contiguous or do not fit the
// pixel, and bit fields or a colour table that would run past `info`.
bool ParseInfo(std::span<const uint8_t> info, Format& out);

// The header fields only (no bit fields, no table), for callers that fill
// a header or take only its size.
bool ReadHeaderFields(std::span<const uint8_t> info, Format& out);

// ---- unpacking rows ----

// Colour-table indices of pixels [x, x + n) of one packed row.
void UnpackIndices(const Format& f, const uint8_t* row, int x, int n,
                   uint8_t* out);
// 0x00RRGGBB of pixels [x, x + n) of one packed row of 1, 4, 8 or 24 bits
// (through the table for indexed formats).
void UnpackXrgb(const Format& f, const uint8_t* row, int x, int n,
                uint32_t* out);
// The 24-bit unpacking by the processor's path (AVX-512 VBMI where it has
// it) or with `plain` by the plain loop, for tests that compare them.
void Unpack24ForTest(const uint8_t* row, int n, uint32_t* out, bool plain);

// ---- packing rows ----

// Packs n indices (1, 4 or 8 bits) or n 0x00RRGGBB words (24 bits) into one
// row of `stride` bytes; the padding is zeroed.
void PackIndices(int bit_count, const uint8_t* in, int n, uint8_t* row,
                 uint32_t stride);
void PackXrgb24(const uint32_t* in, int n, uint8_t* row, uint32_t stride);

// ---- a source of pixels for a transfer ----

// The pixels of a DIB given as header and bits, ready to be read row by row
// whatever the encoding: uncompressed rows are read in place (bottom-up or
// top-down), run-length data is kept as it came and either decoded
// straight into a target (`Runs`) or expanded once into an index plane
// (`Expand`).
class PixelSource {
 public:
  // `bits` is what the bits pointer may reach (to the end of its block);
  // `rows` the number of rows present from scan line `first_row` on
  // (scan-line transfers pass part of a picture; scan lines count from the
  // bottom row, or from the top one of a top-down DIB). Answers false when
  // the bits do not hold those rows.
  bool Load(const Format& f, std::span<const uint8_t> bits, uint32_t first_row,
            uint32_t rows);

  const Format& format() const { return format_; }
  uint32_t FirstRow() const { return first_row_; }
  uint32_t Rows() const { return rows_; }

  // Run-length data: the bytes of the runs (biSizeImage of them when the
  // header gives it).
  bool RunLength() const { return format_.Compressed(); }
  std::span<const uint8_t> Runs() const { return runs_; }
  // Decodes the runs into a plane of the source's own, once, noting which
  // pixels they set; false when the picture is too large to expand.
  // Uncompressed sources need nothing and answer true.
  bool Expand();

  // Rows are counted from the bottom of the picture, however stored;
  // callers keep y within [FirstRow(), FirstRow() + Rows()) and
  // [x, x + n) within the width. Run-length sources are expanded first.
  void Indices(int y, int x, int n, uint8_t* out) const;
  void Xrgb(int y, int x, int n, uint32_t* out) const;
  // The 8-bit indices of row y, one a byte (8-bit sources only).
  const uint8_t* Row8(int y) const;
  // Which pixels of row y the runs set (1) or skipped (0); null when the
  // source sets every pixel.
  const uint8_t* Marks(int y) const;

 private:
  // The stored row that shows row y of an uncompressed source.
  const uint8_t* RowAt(int y) const;

  Format format_;
  FieldDecoder fields_;  // 16- and 32-bit rows
  const uint8_t* bits_ = nullptr;
  std::span<const uint8_t> runs_;
  std::vector<uint8_t> plane_;  // expanded run-length data, a byte a pixel
  std::vector<uint8_t> marks_;  // 1 where the runs set the pixel
  uint32_t first_row_ = 0, rows_ = 0;
};

}  // namespace plat::gdi::dib
