// What text drawing shares with the rest of GDI: the system font for its
// stock slot, and blending of glyph coverage into a DC.
#pragma once

#include <cstdint>
#include <memory>

#include "gdi/objects.h"
#include "win.h"

namespace plat::gdi {

// The system font for the SYSTEM_FONT stock slot (text.cpp).
std::unique_ptr<FontObject> MakeSystemFont();

// Blends `color` over the DC's target by an 8-bit coverage mask (0 leaves
// the pixel, 255 paints it): w x h values, row y at alpha + y*alpha_stride,
// placed at device pixel (dev_x, dev_y). Clipped; marks the screen dirty.
// Indexed targets take the colour where coverage is at least half.
void DrawCoverage(HDC dc, int dev_x, int dev_y, int w, int h,
                  const uint8_t* alpha, int alpha_stride, COLORREF color);

}  // namespace plat::gdi
