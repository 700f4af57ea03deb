// Device bitmaps made from a DIB's pixels, for the calls that load
// pictures from elsewhere than a caller's DIB (LoadImage).
#pragma once

#include "gdi/dib_codec.h"
#include "win.h"

namespace plat::gdi {

// A new device bitmap in the screen's format, `width` × `height`, showing
// the whole picture of `src` stretched onto it by nearest pixels (as
// COLORONCOLOR does); null when it cannot be made.
HBITMAP BitmapFromDib(dib::PixelSource& src, int width, int height);

}  // namespace plat::gdi
