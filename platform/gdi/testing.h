// Hooks for tests of any layer that draws: platform behaviours that differ
// between display drivers. Every setting here is reset when the platform
// starts.
#pragma once

#include <cstdint>

namespace plat::gdi::testing {

// GetDIBits without a bits buffer leaves biSizeImage 0 for BI_RLE8 and
// BI_RLE4, as a driver that cannot tell the size of run-length output
// before making it does. Off by default: the size is answered.
void GiveNoCompressedSize(bool on);

// Bitmaps, decoded pictures and rendered lines of text of more than
// `pixels` pixels are refused, as when the host has no memory for them: a fuzz
// run keeps each input cheap while huge declared sizes still reach every check
// before the allocation. 0 switches it off.
void LimitPixels(uint64_t pixels);

}  // namespace plat::gdi::testing
