// Device bitmaps made from a DIB's pixels, for the calls that load
// pictures from elsewhere than a caller's DIB (LoadImage).
#pragma once

#include <cstdint>
#include <functional>

#include "gdi/dib_codec.h"
#include "win.h"

namespace plat::gdi {

// A new device bitmap in the screen's format, `width` × `height`, showing
// the whole picture of `src` stretched onto it by nearest pixels (as
// COLORONCOLOR does); null when it cannot be made.
HBITMAP BitmapFromDib(dib::PixelSource& src, int width, int height);

// Delivers `rows` stored rows of a picture from row `first` (counted from
// the bottom) at `to`; false when they cannot be had.
using ReadRows =
    std::function<bool(uint32_t first, uint32_t rows, uint8_t* to)>;

// The same at the picture's own size for an uncompressed bottom-up picture
// whose rows come from `read` a band at a time: each band is drawn while
// it is still in the processor's cache. Null when a band cannot be read.
HBITMAP BitmapFromBands(const dib::Format& f, const ReadRows& read);

}  // namespace plat::gdi
