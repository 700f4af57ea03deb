// Shapes: Ellipse, Rectangle, Polygon and lines. Everything is drawn as
// spans of one scanline each, so the cost follows the area painted: a wide
// pen's ellipse is the ring between two ellipses, filled row by row.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gdi/gdi_state.h"

namespace plat::gdi {
namespace {

constexpr double kEps = 1e-9;

// Collects spans into a DC's target, clipped, and marks what was touched.
class SpanPainter {
 public:
  explicit SpanPainter(DcRecord& dc) : dc_(dc), s_(dc.Target()) {}
  ~SpanPainter() {
    if (!box_.Empty()) MarkDirty(dc_, box_);
  }
  // Paints pixels x0 .. x1 inclusive of row y.
  void Span(int y, int x0, int x1, uint32_t v) {
    if (x1 < x0) return;
    FillSpanClipped(dc_, s_, y, x0, x1 + 1, v);
    Grow({x0, y, x1 + 1, y + 1});
  }

 private:
  void Grow(const PixelRect& r) {
    if (box_.Empty()) {
      box_ = r;
      return;
    }
    box_ = {std::min(box_.left, r.left), std::min(box_.top, r.top),
            std::max(box_.right, r.right), std::max(box_.bottom, r.bottom)};
  }
  DcRecord& dc_;
  Surface& s_;
  PixelRect box_;
};

struct PenInfo {
  bool none = true;     // the null pen
  int width = 1;        // in device pixels
  bool inside = false;  // PS_INSIDEFRAME
  uint32_t value = 0;
};

PenInfo PenOf(DcRecord& dc) {
  PenInfo p;
  PenRecord* pen = GetPen(dc.state.pen);
  if (!pen || pen->style == PS_NULL) return p;
  p.none = false;
  p.width = std::max(1, dc.ScaleX(pen->width));
  p.inside = pen->style == PS_INSIDEFRAME;
  p.value = ColorToValue(dc, pen->color);
  return p;
}

bool BrushOf(DcRecord& dc, uint32_t& value) {
  BrushRecord* b = GetBrush(dc.state.brush);
  if (!b || b->null) return false;
  value = ColorToValue(dc, b->color);
  return true;
}

// Pixels of row y whose centres lie inside the ellipse of centre (cx, cy)
// and semi-axes (a, b): [x0, x1], empty when x1 < x0. `strict` leaves out
// centres on the boundary.
// Inlined, so that a / b and b * b are worked out once per shape, not per row.
[[gnu::always_inline]] inline bool EllipseRow(double cx, double cy, double a,
                                              double b, int y, bool strict,
                                              int& x0, int& x1) {
  if (a <= 0 || b <= 0) return false;
  double dy = y + 0.5 - cy;
  double q = b * b - dy * dy;
  if (q < 0 || (strict && q <= 0)) return false;
  double hw = a / b * std::sqrt(q);
  if (strict) {
    x0 = static_cast<int>(std::floor(cx - hw - 0.5 + kEps)) + 1;
    x1 = static_cast<int>(std::ceil(cx + hw - 0.5 - kEps)) - 1;
  } else {
    x0 = static_cast<int>(std::ceil(cx - hw - 0.5 - kEps));
    x1 = static_cast<int>(std::floor(cx + hw - 0.5 + kEps));
  }
  return x0 <= x1;
}

// Rows worth visiting: those of the box, within the target.
void RowRange(const Surface& s, double top, double bottom, int& y0, int& y1) {
  y0 = std::max(0, static_cast<int>(std::floor(top)) - 1);
  y1 = std::min(s.Height() - 1, static_cast<int>(std::ceil(bottom)) + 1);
}

/* ---- polygons ---- */

struct Pt {
  double x, y;  // pixel-centre coordinates: pixel (i, j) is at (i, j)
};

// Fills a polygon by the even-odd rule, pixel centres sampled: a pixel is
// inside when its centre is, left and top edges included.
void FillPolygon(SpanPainter& out, const Surface& s, const std::vector<Pt>& p,
                 uint32_t v) {
  if (p.size() < 3) return;
  double ymin = p[0].y, ymax = p[0].y;
  for (const Pt& q : p) {
    ymin = std::min(ymin, q.y);
    ymax = std::max(ymax, q.y);
  }
  int y0 = std::max(0, static_cast<int>(std::ceil(ymin - kEps)));
  int y1 =
      std::min(s.Height() - 1, static_cast<int>(std::ceil(ymax - kEps)) - 1);
  std::vector<double> xs;
  for (int y = y0; y <= y1; ++y) {
    xs.clear();
    for (size_t i = 0; i < p.size(); ++i) {
      const Pt& a = p[i];
      const Pt& b = p[(i + 1) % p.size()];
      bool down = a.y <= y && y < b.y, upw = b.y <= y && y < a.y;
      if (!down && !upw) continue;
      xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      int xa = static_cast<int>(std::ceil(xs[i] - kEps));
      int xb = static_cast<int>(std::ceil(xs[i + 1] - kEps)) - 1;
      out.Span(y, xa, xb, v);
    }
  }
}

// A filled disk of diameter w centred on pixel (cx, cy).
void Disk(SpanPainter& out, const Surface& s, double cx, double cy, int w,
          uint32_t v) {
  double r = w / 2.0;
  int y0, y1;
  RowRange(s, cy - r, cy + r + 1, y0, y1);
  for (int y = y0; y <= y1; ++y) {
    int x0, x1;
    // Centres (in pixel-centre terms) within r of (cx, cy).
    if (EllipseRow(cx + 0.5, cy + 0.5, r, r, y, false, x0, x1))
      out.Span(y, x0, x1, v);
  }
}

// The steps i of [0, n] at which v0 + step * i lies within [0, limit).
void StepRange(long long v0, int step, int n, int limit, int& lo, int& hi) {
  long long a, b;  // v0 + step * i in [0, limit - 1]
  if (step > 0) {
    a = -v0;
    b = limit - 1 - v0;
  } else {
    a = v0 - (limit - 1);
    b = v0;
  }
  lo = static_cast<int>(std::clamp<long long>(a, 0, n + 1LL));
  hi = static_cast<int>(std::clamp<long long>(b, -1, n));
}

// A one-pixel line from (x0, y0) to (x1, y1), the last pixel included or
// not. Only the steps inside the target are walked, so a line far longer
// than the surface costs no more than one across it.
void ThinLine(SpanPainter& out, const Surface& s, int x0, int y0, int x1,
              int y1, bool last, uint32_t v) {
  long long dx = std::llabs(1LL * x1 - x0), dy = std::llabs(1LL * y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  bool xmajor = dx >= dy;
  int n = static_cast<int>(xmajor ? dx : dy);
  if (n == 0) return;  // a line to its own start draws nothing
  int lo, hi;
  if (xmajor)
    StepRange(x0, sx, n, s.Width(), lo, hi);
  else
    StepRange(y0, sy, n, s.Height(), lo, hi);
  if (!last) hi = std::min(hi, n - 1);
  for (int i = lo; i <= hi; ++i) {
    if (xmajor) {
      int y = y0 + sy * static_cast<int>((2 * i * dy + dx) / (2 * dx));
      if (y < 0 || y >= s.Height()) continue;
      out.Span(y, x0 + sx * i, x0 + sx * i, v);
    } else {
      int x = x0 + sx * static_cast<int>((2 * i * dx + dy) / (2 * dy));
      if (x < 0 || x >= s.Width()) continue;
      out.Span(y0 + sy * i, x, x, v);
    }
  }
}

// A geometric line of width w with round ends.
void WideLine(SpanPainter& out, const Surface& s, int x0, int y0, int x1,
              int y1, int w, uint32_t v) {
  double dx = x1 - x0, dy = y1 - y0;
  double len = std::sqrt(dx * dx + dy * dy);
  if (len > 0) {
    double nx = -dy / len * w / 2.0, ny = dx / len * w / 2.0;
    std::vector<Pt> quad = {{x0 + nx, y0 + ny},
                            {x1 + nx, y1 + ny},
                            {x1 - nx, y1 - ny},
                            {x0 - nx, y0 - ny}};
    FillPolygon(out, s, quad, v);
  }
  Disk(out, s, x0, y0, w, v);
  Disk(out, s, x1, y1, w, v);
}

void Line(SpanPainter& out, const Surface& s, const PenInfo& pen, int x0,
          int y0, int x1, int y1, bool last) {
  if (pen.none) return;
  if (pen.width <= 1)
    ThinLine(out, s, x0, y0, x1, y1, last, pen.value);
  else
    WideLine(out, s, x0, y0, x1, y1, pen.width, pen.value);
}

}  // namespace
}  // namespace plat::gdi

using namespace plat::gdi;
using plat::PixelRect;

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  DcRecord* r = GetDc(dc);
  if (!r) return FALSE;
  PixelRect box = LogicalToSurface(*r, left, top, right, bottom);
  if (box.right - box.left < 1 || box.bottom - box.top < 1) return TRUE;
  Surface& s = r->Target();
  if (s.Empty()) return TRUE;
  PenInfo pen = PenOf(*r);
  uint32_t brush = 0;
  bool fill = BrushOf(*r, brush);
  // The outline runs through the centres of the box's outer pixels; a
  // geometric pen is centred on it (inside the box for PS_INSIDEFRAME).
  double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  double a = (box.right - box.left - 1) / 2.0;
  double b = (box.bottom - box.top - 1) / 2.0;
  double half = pen.none ? 0.0 : pen.width / 2.0;
  if (!pen.none && pen.inside) {
    a = std::max(0.0, (box.right - box.left) / 2.0 - half);
    b = std::max(0.0, (box.bottom - box.top) / 2.0 - half);
  }
  double ao = pen.none ? a + 0.5 : a + half, bo = pen.none ? b + 0.5 : b + half;
  double ai = pen.none ? ao : a - half, bi = pen.none ? bo : b - half;
  int y0, y1;
  RowRange(s, cy - bo, cy + bo, y0, y1);
  // The rows' bounds first, in a loop of their own: each row's arithmetic
  // is independent of the others', so the rows overlap in the processor
  // instead of waiting on the painting between them.
  struct RowBounds {
    int o0, o1, i0, i1;
    bool outer, hole;
  };
  // Kept between calls (the platform draws on one thread) with what they
  // were worked out for: the lens, drawn at every tick, is the same ellipse
  // each time, and neither allocates nor takes a square root here.
  struct Shape {
    double cx, cy, ao, bo, ai, bi;
    int y0, y1;
    bool strict;
    bool operator==(const Shape&) const = default;
  };
  static std::vector<RowBounds> rows;
  static Shape last{};
  const Shape shape{cx, cy, ao, bo, ai, bi, y0, y1, !pen.none};
  if (!(shape == last) || rows.empty()) {
    rows.resize(y1 >= y0 ? y1 - y0 + 1 : 0);
    for (int y = y0; y <= y1; ++y) {
      RowBounds& b = rows[y - y0];
      b.outer = EllipseRow(cx, cy, ao, bo, y, false, b.o0, b.o1);
      b.hole = EllipseRow(cx, cy, ai, bi, y, !pen.none, b.i0, b.i1);
    }
    last = shape;
  }
  SpanPainter out(*r);
  for (int y = y0; y <= y1; ++y) {
    const RowBounds& b = rows[y - y0];
    if (!b.outer) continue;
    if (pen.none) {
      if (fill) out.Span(y, b.o0, b.o1, brush);
      continue;
    }
    if (!b.hole) {
      out.Span(y, b.o0, b.o1, pen.value);
      continue;
    }
    out.Span(y, b.o0, b.i0 - 1, pen.value);
    out.Span(y, b.i1 + 1, b.o1, pen.value);
    if (fill) out.Span(y, b.i0, b.i1, brush);
  }
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  DcRecord* r = GetDc(dc);
  if (!r) return FALSE;
  PixelRect box = LogicalToSurface(*r, left, top, right, bottom);
  if (box.right - box.left < 1 || box.bottom - box.top < 1) return TRUE;
  PenInfo pen = PenOf(*r);
  uint32_t brush = 0;
  bool fill = BrushOf(*r, brush);
  SpanPainter out(*r);
  auto band = [&](int x0, int y0, int x1, int y1, uint32_t v) {
    for (int y = std::max(y0, 0); y < y1 && y < r->Target().Height(); ++y)
      out.Span(y, x0, x1 - 1, v);
  };
  if (pen.none) {
    // Without a pen the inside reaches one pixel short of right and bottom.
    if (fill) band(box.left, box.top, box.right - 1, box.bottom - 1, brush);
    return TRUE;
  }
  int w = pen.width;
  // Outer edge of the stroke: centred on the outer pixels, or inside.
  int lo = pen.inside ? 0 : (w - 1) / 2;
  int ol = box.left - lo, ot = box.top - lo;
  int orr = box.right - 1 - lo + w, ob = box.bottom - 1 - lo + w;
  if (pen.inside) {
    orr = box.right;
    ob = box.bottom;
  }
  int il = ol + w, it = ot + w, ir = orr - w, ib = ob - w;
  if (il >= ir || it >= ib) {
    band(ol, ot, orr, ob, pen.value);
    return TRUE;
  }
  band(ol, ot, orr, it, pen.value);
  band(ol, ib, orr, ob, pen.value);
  band(ol, it, il, ib, pen.value);
  band(ir, it, orr, ib, pen.value);
  if (fill) band(il, it, ir, ib, brush);
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT FAR* points, int count) {
  DcRecord* r = GetDc(dc);
  if (!r || !points || count < 2) return FALSE;
  Surface& s = r->Target();
  std::vector<Pt> pts;
  std::vector<std::pair<int, int>> dev;
  pts.reserve(count);
  for (int i = 0; i < count; ++i) {
    int x = points[i].x, y = points[i].y;
    r->LpToDp(x, y);
    x += r->origin_x;
    y += r->origin_y;
    dev.emplace_back(x, y);
    pts.push_back({static_cast<double>(x), static_cast<double>(y)});
  }
  SpanPainter out(*r);
  uint32_t brush = 0;
  if (BrushOf(*r, brush)) FillPolygon(out, s, pts, brush);
  PenInfo pen = PenOf(*r);
  for (int i = 0; i < count; ++i) {
    auto [x0, y0] = dev[i];
    auto [x1, y1] = dev[(i + 1) % count];
    Line(out, s, pen, x0, y0, x1, y1, false);
  }
  return TRUE;
}

DWORD MoveTo(HDC dc, int x, int y) {
  DcRecord* r = GetDc(dc);
  if (!r) return 0;
  DWORD old = static_cast<DWORD>(MAKELONG(static_cast<WORD>(r->state.cur_x),
                                          static_cast<WORD>(r->state.cur_y)));
  r->state.cur_x = x;
  r->state.cur_y = y;
  return old;
}

BOOL LineTo(HDC dc, int x, int y) {
  DcRecord* r = GetDc(dc);
  if (!r) return FALSE;
  int x0 = r->state.cur_x, y0 = r->state.cur_y, x1 = x, y1 = y;
  r->state.cur_x = x;
  r->state.cur_y = y;
  r->LpToDp(x0, y0);
  r->LpToDp(x1, y1);
  Surface& s = r->Target();
  SpanPainter out(*r);
  Line(out, s, PenOf(*r), x0 + r->origin_x, y0 + r->origin_y, x1 + r->origin_x,
       y1 + r->origin_y, false);
  return TRUE;
}
