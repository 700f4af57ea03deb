// What USER asks of GDI beyond the public calls: screen DCs on a window's
// part of the screen, and moving such a DC when its window moves.
#pragma once

#include <span>

#include "core/screen.h"
#include "win.h"

namespace plat::gdi {

// A DC on the screen with logical (0, 0) at screen pixel (origin_x,
// origin_y), clipped to the union of `visible` (screen pixels).
HDC CreateScreenDC(int origin_x, int origin_y,
                   std::span<const PixelRect> visible);
void DeleteScreenDC(HDC dc);

// A screen DC follows its window: when its clip is still its whole visible
// area (no clip of its own), both become `visible` and logical (0, 0) moves
// to the top-left of `client` (when given: the window still exists). A DC
// with a clip of its own stays as it is.
void FollowScreenDC(HDC dc, std::span<const PixelRect> visible,
                    const PixelRect* client);

}  // namespace plat::gdi
