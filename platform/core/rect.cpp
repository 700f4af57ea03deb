#include "core/rect.h"

namespace plat {

void Subtract(std::vector<PixelRect>& parts, const PixelRect& cut) {
  if (cut.Empty()) return;
  std::vector<PixelRect> out;
  for (const PixelRect& r : parts) {
    PixelRect i = Intersect(r, cut);
    if (i.Empty()) {
      out.push_back(r);
      continue;
    }
    if (r.top < i.top) out.push_back({r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom)
      out.push_back({r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back({r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back({i.right, i.top, r.right, i.bottom});
  }
  parts.swap(out);
}

}  // namespace plat
