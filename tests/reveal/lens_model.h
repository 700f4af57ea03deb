// What the saver's screen must show, worked out independently of the saver:
// the poster as its BMP file holds it, the lens path with its bounce rules,
// and a comparison of a screen with the one disc of picture on black that
// belongs at a lens position. Shared by the unit, end-to-end and benchmark
// programs of the lens.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "bytes.h"

#ifndef QUIB_SOURCE_DIR
#define QUIB_SOURCE_DIR "."
#endif

namespace lenstest {

// The poster, 0x00RRGGBB, rows top-down.
struct Poster {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

using quibtest::Le32;

// Reads resources/zel.bmp (8 bits, full table, bottom-up). Empty on failure.
inline Poster LoadPoster() {
  Poster p;
  std::ifstream in(QUIB_SOURCE_DIR "/resources/zel.bmp", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string f = ss.str();
  if (f.size() < 54 + 1024 || f[0] != 'B' || f[1] != 'M') return p;
  int w = int(Le32(f, 18)), h = int(Le32(f, 22));
  uint32_t off = Le32(f, 10);
  int stride = (w + 3) & ~3;
  if (w <= 0 || h <= 0 || off + uint64_t(stride) * h > f.size()) return p;
  p.width = w, p.height = h;
  p.pixels.resize(size_t(w) * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t i = uint8_t(f[off + size_t(h - 1 - y) * stride + x]);
      size_t q = 54 + 4 * size_t(i);
      p.pixels[size_t(y) * w + x] = uint32_t(uint8_t(f[q + 2])) << 16 |
                                    uint32_t(uint8_t(f[q + 1])) << 8 |
                                    uint8_t(f[q]);
    }
  return p;
}

// A third of the width and 10 more, but never more than the screen's
// height less two steps.
inline int LensSize(int cx, int cy) {
  int lens = cx / 3 + 10, most = cy - 6;
  return most > 0 && lens > most ? most : lens;
}

// The lens: its square's corner and directions, as the saver starts them.
struct LensState {
  int x = 0, y = 0;
  bool right = true, down = true;
  bool bounced = false;  // a bounce waits for its fanfare
};

// One tick: the bounce tests on the current position, then the move.
// Answers whether a bounce test fired.
inline bool Advance(LensState& s, int cx, int cy) {
  int16_t lens = int16_t(LensSize(cx, cy));
  bool bounced = false;
  if (s.x > int16_t(cx - lens)) s.right = false, bounced = true;
  if (s.x < 0) s.right = true, bounced = true;
  if (s.y > int16_t(cy - lens)) s.down = false, bounced = true;
  if (s.y < 0) s.down = true, bounced = true;
  if (bounced) s.bounced = true;
  s.x += s.right ? 3 : -3;
  s.y += s.down ? 3 : -3;
  return bounced;
}

// Where the poster's top-left corner lies on the scene: centred, each half
// truncated before the subtraction.
struct Origin {
  int x, y;
};
inline Origin PosterOrigin(const Poster& p, int cx, int cy) {
  return {cx / 2 - p.width / 2, cy / 2 - p.height / 2};
}

// The scene: the poster centred on black.
inline uint32_t SceneAt(const Poster& p, int cx, int cy, int x, int y) {
  Origin o = PosterOrigin(p, cx, cy);
  int px = x - o.x, py = y - o.y;
  if (px < 0 || py < 0 || px >= p.width || py >= p.height) return 0;
  return p.At(px, py);
}

struct Mismatch {
  long inside = 0;   // picture expected, something else found
  long outside = 0;  // black expected, something else found
  std::string first;
  bool Clean() const { return inside == 0 && outside == 0; }
};

// Compares the screen (0x00RRGGBB, top-down) within [x0, x1) x [y0, y1)
// with one disc at lens position (lx, ly). A band of 2 pixels on either side
// of the disc's edge is not judged: there the pen's outline decides.
inline Mismatch CompareDisc(const uint32_t* screen, int cx, int cy,
                            const Poster& p, int lx, int ly, int x0 = 0,
                            int y0 = 0, int x1 = 1 << 30, int y1 = 1 << 30) {
  Mismatch m;
  int lens = LensSize(cx, cy);
  int left = (-lens) / 2 + 4, right = lens / 2 + lens - 4;
  double centre = (left + right) / 2.0;
  double radius = (right - left) / 2.0 - lens / 2.0;
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, cx), y1 = std::min(y1, cy);
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) {
      uint32_t got = screen[size_t(y) * cx + x] & 0xFFFFFF;
      double d = std::hypot(x + 0.5 - lx - centre, y + 0.5 - ly - centre);
      uint32_t want;
      if (d < radius - 2) {
        want = SceneAt(p, cx, cy, x, y);
        if (got == want) continue;
        m.inside++;
      } else if (d > radius + 2) {
        want = 0;
        if (got == want) continue;
        m.outside++;
      } else {
        continue;
      }
      if (m.first.empty()) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "(%d,%d) is %06X, not %06X", x, y,
                      unsigned(got), unsigned(want));
        m.first = buf;
      }
    }
  return m;
}

}  // namespace lenstest
