// BMP files: where a file keeps its picture, read from its first bytes so
// that a caller knows what to read before it reads it, and a device bitmap
// made of a file's bytes (what LoadImage reads from a file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "gdi/dib_codec.h"
#include "win.h"

namespace plat::gdi::bmp {

// The first bytes of a file that ReadLayout needs at most: the file
// header, the largest bitmap header, bit fields and a full colour table.
constexpr size_t kHeadBytes = 14 + 1024 + 12 + 1024;

struct Layout {
  dib::Format format;        // the picture (OS/2 headers as the 40-byte form)
  uint64_t bits_offset = 0;  // where the bits begin in the file
  uint64_t bits_bytes = 0;   // how many bytes of bits the picture reads
};

// Reads the layout from `head`, the first kHeadBytes of a file of
// `file_size` bytes (all of a shorter one). False for no BMP file, a header
// the transfers refuse, and bits that the file does not hold.
bool ReadLayout(std::span<const uint8_t> head, uint64_t file_size, Layout& out);

// A device bitmap of a file's picture, given the layout and the bytes of
// its bits, stretched to `width` × `height` (0 for the picture's own);
// null when refused.
HBITMAP BitmapFromBits(const Layout& layout, std::span<const uint8_t> bits,
                       int width, int height);

// The same from a whole file's bytes.
HBITMAP BitmapFromFile(std::span<const uint8_t> file, int width, int height);

}  // namespace plat::gdi::bmp
