// Draws Quib's advertising poster, 465 x 600, in 24 bits, reduces it to 256
// colours by a median cut with error diffusion, and writes it as an 8-bit
// Windows BMP (40-byte header, 5906 pixels per metre, full colour table).
//
//   make_zel [OUT.bmp]     (default resources/zel.bmp)
//
// Everything is drawn from distance fields: the name's letters, the lettering
// of a 5 x 7 cell font, the badge, the bubbles. Rerun after a change and
// commit the picture with the program.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The buffers and loops take their size from these two, but the places inside Draw are mostly
// fixed pixel numbers, so a new size also means moving the shapes.
constexpr int kWidth = 465;
constexpr int kHeight = 600;
constexpr double kPi = 3.14159265358979323846;

// Channels run from 0 to 1. Nothing here enforces that; main clamps each channel when it turns the
// picture into bytes.
struct Rgb {
  double r, g, b;
};

// t is not clamped: 0 gives a, 1 gives b, and a value outside that range would overshoot. Callers
// build it from Cover, Clamp01 or a damped factor.
Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Hsv(double h, double s, double v) {
  // Hue is counted in turns, and the double fmod wraps any value, negative ones too, into one
  // turn. A hue of 1.3 becomes 0.3, times six is 1.8, so sector 1 with f = 0.8.
  h = std::fmod(std::fmod(h, 1.0) + 1.0, 1.0) * 6.0;
  int i = static_cast<int>(h);
  double f = h - i;
  double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0:
      return {v, t, p};
    case 1:
      return {q, v, p};
    case 2:
      return {p, v, t};
    case 3:
      return {p, q, v};
    case 4:
      return {t, p, v};
    default:
      return {v, p, q};
  }
}

double Clamp01(double x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }
// Coverage of a shape at signed distance d (negative inside), one pixel of
// smoothing.
double Cover(double d) { return Clamp01(0.5 - d); }

// ---- distance fields ----
double Segment(double px, double py, double ax, double ay, double bx, double by,
               double r) {
  double dx = bx - ax, dy = by - ay;
  // t is where the point's projection falls between the two ends, 0 at a and 1 at b. The tiny
  // addend keeps a segment of no length from dividing by zero.
  double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy + 1e-9);
  // Clamping makes points past an end measure to that end itself, which gives the stroke round
  // caps reaching r beyond each end point.
  t = Clamp01(t);
  return std::hypot(px - ax - t * dx, py - ay - t * dy) - r;
}

// A ring along an ellipse, `r` on either side of it; only where keep(x, y)
// holds in the ellipse's own frame, else far away.
double EllipseRing(double px, double py, double cx, double cy, double rx,
                   double ry, double r) {
  // The point is scaled so that the ellipse becomes the unit circle, where len is 1 on the centre
  // line. Multiplying by the shorter radius turns that back into pixels, exactly along the shorter
  // axis and too small along the longer one. With radii 38 and 58 and r = 17 the band is 17 to
  // either side across, but about 26 up and down.
  double nx = (px - cx) / rx, ny = (py - cy) / ry;
  double len = std::hypot(nx, ny);
  double k = std::min(rx, ry);
  return std::fabs((len - 1.0) * k) - r;
}

double Box(double px, double py, double x0, double y0, double x1, double y1,
           double round) {
  double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // The box is shrunk by the corner radius and the distance then reduced by it again, which rounds
  // the corners while the flat sides stay in place. The radius must not exceed half of the shorter
  // side.
  double hx = (x1 - x0) / 2 - round, hy = (y1 - y0) / 2 - round;
  double qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
  double out = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  // Outside, the first term is the distance to the shrunk box and the second is zero. Inside, the
  // first is zero and the second is the negative distance to the nearest side.
  return out + std::min(std::max(qx, qy), 0.0) - round;
}

// ---- the name: Q U I B, each in its own box, stroke half-width kStroke ----
constexpr double kStroke = 17;
// Height of the box the letters are drawn in, with y running down from 0. Name slants about its
// middle, and the gradient in Draw repeats the 150 as a plain number, so change both together.
constexpr double kLetterH = 150;

// Taking the minimum of two distances joins the shapes. The ring's centre line is pulled in by
// kStroke, so its left edge touches x = 0: 55 - 38 - 17.
double LetterQ(double x, double y) {
  double ring = EllipseRing(x, y, 55, 75, 55 - kStroke, 75 - kStroke, kStroke);
  double tail = Segment(x, y, 66, 108, 106, 150, kStroke * 0.85);
  return std::min(ring, tail);
}
double LetterU(double x, double y) {
  // The legs' centre lines lie at x = 17 and 83, where the ellipse of radius 33 around x = 50
  // crosses the height of the bend, so bow and legs meet without a step.
  const double w = 100, top = 0, bend = 85;
  double d = std::min(
      Segment(x, y, kStroke, top + kStroke, kStroke, bend, kStroke),
      Segment(x, y, w - kStroke, top + kStroke, w - kStroke, bend, kStroke));
  // Only the lower half of the ellipse may count. Without this test its upper half would arch
  // across between the legs.
  if (y >= bend) {
    double bow = EllipseRing(x, y, w / 2, bend, w / 2 - kStroke,
                             kLetterH - kStroke - bend, kStroke);
    d = std::min(d, bow);
  }
  return d;
}
double LetterI(double x, double y) {
  // The end points are set in by kStroke so that the round caps finish at 0 and 150.
  double d = Segment(x, y, 30, kStroke, 30, kLetterH - kStroke, kStroke);
  return d;
}
double LetterB(double x, double y) {
  const double w = 100;
  double d =
      Segment(x, y, kStroke, kStroke, kStroke, kLetterH - kStroke, kStroke);
  // upper bowl
  double t0 = kStroke, t1 = 72;
  // Each bowl is the right half of an ellipse whose ends meet two horizontal bars. The bar at t1
  // serves both bowls, since b0 equals t1, so only three bars are drawn.
  double cx1 = 52, cy1 = (t0 + t1) / 2;
  d = std::min(d, Segment(x, y, kStroke, t0, cx1, t0, kStroke));
  d = std::min(d, Segment(x, y, kStroke, t1, cx1, t1, kStroke));
  if (x >= cx1)
    d = std::min(d, EllipseRing(x, y, cx1, cy1, w - 6 - kStroke - cx1,
                                (t1 - t0) / 2, kStroke));
  // lower bowl, a little wider
  double b0 = t1, b1 = kLetterH - kStroke;
  double cx2 = 48, cy2 = (b0 + b1) / 2;
  d = std::min(d, Segment(x, y, kStroke, b1, cx2, b1, kStroke));
  if (x >= cx2)
    d = std::min(d, EllipseRing(x, y, cx2, cy2, w - kStroke - cx2,
                                (b1 - b0) / 2, kStroke));
  return d;
}

// A letter's distance function and the top left corner of its box in the picture.
struct Placed {
  std::function<double(double, double)> field;
  double x, y;
};

// The name, leaning forward a little.
double Name(double px, double py) {
  // Static, so the table with its function objects is built on the first call and not again for
  // every pixel that Name is asked about.
  static const Placed letters[] = {{LetterQ, 22, 62},
                                   {LetterU, 150, 62},
                                   {LetterI, 264, 62},
                                   {LetterB, 326, 62}};
  double d = 1e9;
  for (const Placed& l : letters) {
    double ly = py - l.y;
    // The shear is zero at mid-height. At the top the term is -75 * 0.16 = -12, so the letter
    // appears 12 pixels further right there, and 12 further left at the foot.
    double lx = px - l.x + (ly - kLetterH / 2) * 0.16;
    d = std::min(d, l.field(lx, ly));
  }
  return d;
}

// ---- the 5 x 7 cell font ----
const char* Glyph(char c) {
  switch (c) {
    case 'A':
      return ".###.#...##...#######...##...##...#";
    case 'B':
      return "####.#...##...#####.#...##...#####.";
    case 'C':
      return ".###.#...##....#....#....#...#.###.";
    case 'D':
      return "####.#...##...##...##...##...#####.";
    case 'E':
      return "######....#....####.#....#....#####";
    case 'F':
      return "######....#....####.#....#....#....";
    case 'G':
      return ".###.#...##....#.####...##...#.####";
    case 'H':
      return "#...##...##...#######...##...##...#";
    case 'I':
      return ".###...#....#....#....#....#...###.";
    case 'J':
      return "..###...#....#....#....#.#..#..##..";
    case 'K':
      return "#...##..#.#.#..##...#.#..#..#.#...#";
    case 'L':
      return "#....#....#....#....#....#....#####";
    case 'M':
      return "#...###.###.#.##.#.##...##...##...#";
    case 'N':
      return "#...##...###..##.#.##..###...##...#";
    case 'O':
      return ".###.#...##...##...##...##...#.###.";
    case 'P':
      return "####.#...##...#####.#....#....#....";
    case 'Q':
      return ".###.#...##...##...##.#.##..#..##.#";
    case 'R':
      return "####.#...##...#####.#.#..#..#.#...#";
    case 'S':
      return ".#####....#.....###.....#....#####.";
    case 'T':
      return "#####..#....#....#....#....#....#..";
    case 'U':
      return "#...##...##...##...##...##...#.###.";
    case 'V':
      return "#...##...##...##...##...#.#.#...#..";
    case 'W':
      return "#...##...##...##.#.##.#.##.#.#.#.#.";
    case 'X':
      return "#...##...#.#.#...#...#.#.#...##...#";
    case 'Y':
      return "#...##...#.#.#...#....#....#....#..";
    case 'Z':
      return "#####....#...#...#...#...#....#####";
    case '!':
      return "..#....#....#....#....#.........#..";
    case '-':
      return "................###................";
    default:
      return nullptr;
  }
}

// A distance buffer over the whole picture, filled shape by shape.
struct Field {
  // 1e9 means no shape near: Cover and the shadow ramp both turn it into zero.
  std::vector<double> d = std::vector<double>(kWidth * kHeight, 1e9);
  // Samples f at pixel centres within the rectangle, clipped to the picture, and keeps the smaller
  // distance, so repeated calls form a union. Pixels outside the rectangle keep 1e9, so it must
  // leave room for the outline and for the shadow, which reaches 4 pixels beyond the outline.
  void Put(int x0, int y0, int x1, int y1,
           const std::function<double(double, double)>& f) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, kWidth), y1 = std::min(y1, kHeight);
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) {
        double v = f(x + 0.5, y + 0.5);
        double& slot = d[y * kWidth + x];
        if (v < slot) slot = v;
      }
  }
  double At(int x, int y) const { return d[y * kWidth + x]; }
};

// Lays text out in rounded cells of `cell` pixels, centred on cx.
void PutText(Field& f, const std::string& text, double cx, double top,
             double cell) {
  // Five cells of glyph and one of gap. The gap after the last letter is left out when centring:
  // "NEU!" with cells of 4 is 4 * 24 - 4 = 92 wide and starts 46 left of cx.
  double advance = cell * 6;
  double left = cx - (advance * text.size() - cell) / 2;
  for (size_t i = 0; i < text.size(); i++) {
    const char* g = Glyph(text[i]);
    // The position comes from i, so a skipped character still leaves a gap one advance wide.
    if (!g) continue;
    for (int r = 0; r < 7; r++)
      for (int c = 0; c < 5; c++) {
        if (g[r * 5 + c] != '#') continue;
        double x0 = left + i * advance + c * cell, y0 = top + r * cell;
        double round = cell * 0.3;
        // The margin of 8 pixels is what an outline of 4 plus its shadow needs. A wider outline in
        // Paint calls for a larger margin here, or it would be cut off square.
        f.Put(int(x0) - 8, int(y0) - 8, int(x0 + cell) + 9, int(y0 + cell) + 9,
              [=](double x, double y) {
                // Each cell grows by half a pixel on every side, so neighbours overlap by one
                // pixel and merge into a stroke without a seam.
                return Box(x, y, x0 - 0.5, y0 - 0.5, x0 + cell + 0.5,
                           y0 + cell + 0.5, round);
              });
      }
  }
}

struct Image {
  std::vector<Rgb> px = std::vector<Rgb>(kWidth * kHeight);
  Rgb& At(int x, int y) { return px[y * kWidth + x]; }
};

// Paints `fill` where the field is inside, `ink` in an outline band of
// `outline` pixels around it, and a soft shadow offset by (sx, sy).
void Paint(Image& img, const Field& f, double outline, Rgb ink, int sx, int sy,
           double shadow, const std::function<Rgb(int, int)>& fill) {
  // Shadow, outline and fill are laid down in this order, each covering the one before. fill is
  // called for every pixel of the picture, even where its coverage is zero, so it must cope with
  // any position.
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) {
      Rgb& p = img.At(x, y);
      int ox = x - sx, oy = y - sy;
      if (shadow > 0 && ox >= 0 && oy >= 0 && ox < kWidth && oy < kHeight) {
        // The shadow fades over 8 pixels: none at 4 beyond the outline's edge, half on the edge,
        // full 4 inside it.
        double s = Clamp01((outline + 4 - f.At(ox, oy)) / 8.0);
        p = Mix(p, {0.08, 0.02, 0.18}, s * shadow);
      }
      double d = f.At(x, y);
      // Subtracting the outline width moves the edge outward by that many pixels. The ink also
      // lies under the fill, so the fill's soft edge blends into ink and not into the background.
      p = Mix(p, ink, Cover(d - outline));
      p = Mix(p, fill(x, y), Cover(d));
    }
}

// ---- the poster ----
void Draw(Image& img) {
  // A rainbow sunburst around the name, brightening to white at its heart.
  const double cx = 232, cy = 150;
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      double angle = std::atan2(dy, dx);
      double r = std::hypot(dx, dy);
      // a goes from 0 to 1 around the centre and jumps at the left. The jump does not show,
      // because the hue wraps there and the sine below makes 14 whole turns. A fractional ray
      // count would leave a visible seam.
      double a = (angle + kPi) / (2 * kPi);
      // The term in r shifts the phase with distance, which bends the rays into a slight spiral.
      double ray = std::sin(a * 2 * kPi * 14 + r * 0.012);
      double hue = a + y / 900.0;
      Rgb c = Hsv(hue, 0.78, 1.0);
      // The factor 4 makes the sine nearly a square wave: beyond 0.125 to either side of zero the
      // clamp is already full, so the rays have only narrow soft edges.
      c = Mix(c, Hsv(hue + 0.08, 0.95, 0.78), Clamp01(0.5 + ray * 4) * 0.55);
      c = Mix(c, {1, 1, 0.92}, std::exp(-r / 70.0) * 0.9);
      img.At(x, y) = c;
    }

  // Bubbles with a highlight, scattered over the lower half.
  struct Bubble {
    double x, y, r, hue;
  };
  const Bubble bubbles[] = {
      {40, 330, 30, 0.55},  {110, 395, 20, 0.9},  {420, 320, 34, 0.15},
      {355, 400, 18, 0.75}, {60, 470, 24, 0.3},   {230, 430, 16, 0.05},
      {150, 330, 12, 0.45}, {300, 335, 14, 0.62}, {410, 475, 26, 0.5},
      {185, 465, 10, 0.2},  {280, 480, 12, 0.85}, {20, 560, 16, 0.1},
      {445, 565, 14, 0.35}, {100, 20, 14, 0.6},   {370, 20, 18, 0.25},
      {20, 130, 12, 0.8},   {450, 170, 12, 0.05}};
  for (const Bubble& b : bubbles) {
    for (int y = int(b.y - b.r - 3); y < int(b.y + b.r + 4); y++)
      for (int x = int(b.x - b.r - 3); x < int(b.x + b.r + 4); x++) {
        // Some bubbles reach past the picture once the margin is added, such as the one at y = 20
        // with radius 18, and Image::At does not check its arguments.
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
        double dx = x + 0.5 - b.x, dy = y + 0.5 - b.y;
        double d = std::hypot(dx, dy) - b.r;
        Rgb& p = img.At(x, y);
        p = Mix(p, {1, 1, 1}, Cover(d + 0.5) * 0.9);  // rim
        // The highlight is centred up and to the left by 0.35 of the radius. White runs into the
        // bubble's own colour over 1.3 radii.
        double t =
            Clamp01(std::hypot(dx + b.r * 0.35, dy + b.r * 0.35) / (b.r * 1.3));
        Rgb body = Mix({1, 1, 1}, Hsv(b.hue, 0.85, 0.95), t);
        // The body is drawn 2 pixels smaller than the white disc beneath it, and what remains of
        // the disc is the rim.
        p = Mix(p, body, Cover(d + 2.5));
      }
  }

  // The ribbon under the name.
  const double ribbonTop = 262, ribbonBottom = 306;
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) {
      // One full sine period across the width, 6 pixels up and down.
      double wave = std::sin((x + 0.5) / kWidth * kPi * 2) * 6;
      double top = ribbonTop + wave, bottom = ribbonBottom + wave;
      double d = std::max(top - (y + 0.5), (y + 0.5) - bottom);
      Rgb& p = img.At(x, y);
      p = Mix(p, {0.35, 0.0, 0.12}, Cover(d - 3));
      // The 44 is the ribbon's height, 306 - 262. The shade rises from 0.85 at either edge to 1 in
      // the middle and has to follow any change of the two limits.
      double shade = 0.85 + 0.15 * std::sin((y + 0.5 - top) / 44 * kPi);
      p = Mix(p, {0.86 * shade, 0.06, 0.2 * shade}, Cover(d));
    }

  // The badge: a sixteen-pointed star with "NEU!" on it.
  const double bx = 385, by = 405, br = 62;
  Field badge;
  badge.Put(int(bx - br - 12), int(by - br - 12), int(bx + br + 12),
            int(by + br + 12), [=](double x, double y) {
              double a = std::atan2(y - by, x - bx);
              // The radius swings between 53 and 62. The cosine makes a whole number of turns, so
              // the outline closes where atan2 jumps.
              double edge = br - 9 * (0.5 + 0.5 * std::cos(a * 16));
              return std::hypot(x - bx, y - by) - edge;
            });
  Paint(img, badge, 4, {0.45, 0.05, 0.0}, 5, 6, 0.6, [=](int x, int y) {
    double t = Clamp01(std::hypot(x - bx + 15, y - by + 15) / (br * 1.2));
    return Mix({1.0, 1.0, 0.55}, {1.0, 0.6, 0.0}, t);
  });
  Field neu;
  // Seven rows of 4 pixels are 28 high, so starting 14 above the badge's centre puts the word in
  // its middle.
  PutText(neu, "NEU!", bx, by - 14, 4);
  Paint(img, neu, 2.5, {1, 1, 1}, 0, 0, 0, [](int, int) {
    return Rgb{0.85, 0.0, 0.1};
  });

  // Rainbow waves along the foot.
  for (int y = 540; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) {
      double edge = 548 + std::sin((x + 0.5) / 38.0) * 7;
      double d = edge - (y + 0.5);
      // The same sine as in the edge is added again, so the stripes sway with the crest and
      // somewhat beyond it. The hue runs on smoothly, one full turn in 7 * 9 = 63 pixels.
      double band = (y + 0.5 - edge) / 9.0 + std::sin((x + 0.5) / 38.0) * 0.4;
      Rgb c = Hsv(band / 7.0 + 0.6, 0.8, 0.98);
      Rgb& p = img.At(x, y);
      p = Mix(p, {1, 1, 1}, Cover(d - 3));
      p = Mix(p, c, Cover(d));
    }

  // The name: a golden fill running to orange, a dark outline and a shadow.
  Field name;
  // The rows from 30 to 250 hold the letters together with the 6 pixel outline and the reach of
  // the shadow. The offset of the shadow needs no room here, as Paint shifts the lookup instead.
  name.Put(0, 30, kWidth, 250, Name);
  Paint(img, name, 6, {0.1, 0.02, 0.25}, 9, 9, 0.75, [](int x, int y) {
    // 62 is the letters' top and 150 their height, so t runs over the name from top to foot. At y
    // = 137 it is 0.5, which is exactly mid.
    double t = Clamp01((y - 62) / 150.0);
    Rgb top = {1.0, 1.0, 0.7}, mid = {1.0, 0.82, 0.1}, low = {1.0, 0.38, 0.0};
    Rgb c = t < 0.5 ? Mix(top, mid, t * 2) : Mix(mid, low, (t - 0.5) * 2);
    // a glint across the letters
    double g = std::exp(-std::pow((x * 0.6 + y - 170) / 9.0, 2));
    return Mix(c, {1, 1, 1}, g * 0.7);
  });

  // The lettering.
  Field line1;
  // The text is 21 pixels high, from 274 to 295. It stays level while the ribbon waves, and still
  // fits: the ribbon's top comes down to 268 at most and its bottom up to 300.
  PutText(line1, "DER BILDSCHIRMSCHONER", kWidth / 2.0, 274, 3);
  Paint(img, line1, 1.5, {0.3, 0.0, 0.08}, 0, 0, 0, [](int, int) {
    return Rgb{1, 1, 1};
  });

  Field line2;
  PutText(line2, "JETZT", 200, 338, 6);
  Paint(img, line2, 4, {1, 1, 1}, 5, 5, 0.6,
        [](int x, int) { return Hsv(0.7 + x / 900.0, 0.9, 0.75); });
  Field line3;
  PutText(line3, "MIT MUSIK!", kWidth / 2.0, 480, 6);
  Paint(img, line3, 4, {0.1, 0.02, 0.25}, 5, 5, 0.6, [](int x, int y) {
    return Hsv(0.95 + x / 700.0 + y / 2000.0, 0.7, 1.0);
  });
}

// ---- the reduction to 256 colours ----
struct Colour {
  uint8_t r, g, b;
};

struct Box3 {
  std::vector<uint32_t> items;  // indices into the histogram
};

// Median cut over a 5-5-5 histogram: the box with the most pixels times its
// widest side is split at the median of that side until there are 256.
std::vector<Colour> MedianCut(const std::vector<Colour>& pixels) {
  std::vector<uint32_t> count(32768, 0);
  // Sums of the full 8-bit values per histogram cell, so that a palette entry is the true mean of
  // its pixels and not the middle of a coarse cell.
  std::vector<double> sr(32768, 0), sg(32768, 0), sb(32768, 0);
  for (const Colour& c : pixels) {
    // Five bits each, red highest. The colour (255, 128, 8) gives 31, 16 and 1, hence key 31744 +
    // 512 + 1 = 32257.
    uint32_t k = (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3);
    count[k]++;
    sr[k] += c.r, sg[k] += c.g, sb[k] += c.b;
  }
  std::vector<std::vector<uint32_t>> boxes(1);
  // Only occupied cells enter the first box. Every key in a box therefore has a count above zero,
  // which the division for the means relies on; the pixel list must not be empty.
  for (uint32_t k = 0; k < 32768; k++)
    if (count[k]) boxes[0].push_back(k);
  auto channel = [](uint32_t k, int ch) {
    return int((k >> (10 - 5 * ch)) & 31);
  };
  while (boxes.size() < 256) {
    double best = -1;
    size_t pick = 0;
    int axis = 0;
    for (size_t i = 0; i < boxes.size(); i++) {
      // A box with a single key cannot be split any further.
      if (boxes[i].size() < 2) continue;
      uint64_t n = 0;
      int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
      for (uint32_t k : boxes[i]) {
        n += count[k];
        for (int ch = 0; ch < 3; ch++) {
          lo[ch] = std::min(lo[ch], channel(k, ch));
          hi[ch] = std::max(hi[ch], channel(k, ch));
        }
      }
      int a = 0;
      for (int ch = 1; ch < 3; ch++)
        if (hi[ch] - lo[ch] > hi[a] - lo[a]) a = ch;
      // The root damps the pixel count, so that large even areas do not take all the splits. 10000
      // pixels with side 4 score 400, while 400 pixels with side 25 score 500 and go first.
      double score = std::sqrt(double(n)) * (hi[a] - lo[a]);
      if (score > best) best = score, pick = i, axis = a;
    }
    // Two different keys differ in at least one channel, so this is reached only when every box is
    // down to one key. The palette is then filled up with black below.
    if (best <= 0) break;
    std::vector<uint32_t>& box = boxes[pick];
    std::sort(box.begin(), box.end(), [&](uint32_t a, uint32_t b) {
      return channel(a, axis) < channel(b, axis);
    });
    uint64_t total = 0, run = 0;
    for (uint32_t k : box) total += count[k];
    // The cut stays between 1 and size - 1, so neither half is ever empty. With counts 5, 1, 1, 1
    // the first key already holds half of the 8 pixels, and the cut comes after it.
    size_t cut = 1;
    for (size_t i = 0; i + 1 < box.size(); i++) {
      run += count[box[i]];
      cut = i + 1;
      if (run * 2 >= total) break;
    }
    // The upper half is copied out and the box shortened before push_back, which may move the
    // boxes in memory and leave the reference box dangling.
    std::vector<uint32_t> upper(box.begin() + cut, box.end());
    box.resize(cut);
    boxes.push_back(std::move(upper));
  }
  std::vector<Colour> palette;
  for (const auto& box : boxes) {
    double n = 0, r = 0, g = 0, b = 0;
    for (uint32_t k : box) n += count[k], r += sr[k], g += sg[k], b += sb[k];
    palette.push_back({uint8_t(std::lround(r / n)), uint8_t(std::lround(g / n)),
                       uint8_t(std::lround(b / n))});
  }
  while (palette.size() < 256) palette.push_back({0, 0, 0});
  return palette;
}

// Tries every entry, weighting the squared differences by how strongly each channel adds to
// brightness. The palette must have 256 entries. On a tie the lower index wins, so the black
// filler loses to an equal colour before it.
int Nearest(const std::vector<Colour>& pal, double r, double g, double b) {
  int best = 0;
  double bestD = 1e18;
  for (int i = 0; i < 256; i++) {
    double dr = pal[i].r - r, dg = pal[i].g - g, db = pal[i].b - b;
    double d = dr * dr * 0.30 + dg * dg * 0.59 + db * db * 0.11;
    if (d < bestD) bestD = d, best = i;
  }
  return best;
}

// Low byte first, as BMP wants it, whatever the byte order of the machine.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF), out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF), Put16(out, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "resources/zel.bmp";
  Image img;
  Draw(img);

  std::vector<Colour> pixels(kWidth * kHeight);
  for (size_t i = 0; i < pixels.size(); i++) {
    const Rgb& p = img.px[i];
    // Clamping must come before the conversion, as a value outside 0 to 255 would wrap around in
    // uint8_t.
    pixels[i] = {uint8_t(std::lround(Clamp01(p.r) * 255)),
                 uint8_t(std::lround(Clamp01(p.g) * 255)),
                 uint8_t(std::lround(Clamp01(p.b) * 255))};
  }
  std::vector<Colour> pal = MedianCut(pixels);

  // Floyd-Steinberg error diffusion, gentle (half strength) so the flat
  // areas stay calm.
  const int stride = (kWidth + 3) & ~3;
  // Rows are padded to a multiple of four bytes, as BMP requires: 465 becomes 468, and the three
  // spare bytes stay zero.
  std::vector<uint8_t> bits(size_t(stride) * kHeight, 0);
  // Two rows of errors, three channels per pixel, with a spare column at each end. Pixel x is kept
  // in column x + 1, so its left and right neighbours always exist and the edges need no tests.
  std::vector<double> err((kWidth + 2) * 3 * 2, 0.0);
  for (int y = 0; y < kHeight; y++) {
    double* cur = &err[(y & 1) * (kWidth + 2) * 3];
    double* next = &err[((y + 1) & 1) * (kWidth + 2) * 3];
    // The two rows swap roles by the parity of y. The one now called next still holds the errors
    // used for the row above and must be emptied before it collects new ones.
    std::fill(next, next + (kWidth + 2) * 3, 0.0);
    for (int x = 0; x < kWidth; x++) {
      const Colour& c = pixels[y * kWidth + x];
      double want[3] = {c.r + cur[(x + 1) * 3], c.g + cur[(x + 1) * 3 + 1],
                        c.b + cur[(x + 1) * 3 + 2]};
      // Clamped before the search, so that error which no palette colour could make good does not
      // pile up and smear across the picture.
      for (double& w : want) w = std::clamp(w, 0.0, 255.0);
      int i = Nearest(pal, want[0], want[1], want[2]);
      double e[3] = {want[0] - pal[i].r, want[1] - pal[i].g,
                     want[2] - pal[i].b};
      for (int ch = 0; ch < 3; ch++) {
        // Half of the error is dropped and the rest shared in sixteenths, 7 + 3 + 5 + 1. An error
        // of 8 passes on 4: 1.75 to the right, 0.75 below left, 1.25 below and 0.25 below right.
        double q = e[ch] * 0.5;
        cur[(x + 2) * 3 + ch] += q * 7 / 16;
        next[x * 3 + ch] += q * 3 / 16;
        next[(x + 1) * 3 + ch] += q * 5 / 16;
        next[(x + 2) * 3 + ch] += q * 1 / 16;
      }
      // rows are stored bottom-up
      bits[size_t(kHeight - 1 - y) * stride + x] = uint8_t(i);
    }
  }

  std::vector<uint8_t> out;
  // File header, info header and four bytes for each colour: 1078 bytes before the first pixel.
  const uint32_t offBits = 14 + 40 + 256 * 4;
  out.push_back('B'), out.push_back('M');
  Put32(out, offBits + uint32_t(bits.size()));
  Put16(out, 0), Put16(out, 0);
  Put32(out, offBits);
  Put32(out, 40);
  Put32(out, kWidth);
  // A positive height tells readers that the bottom row comes first, which matches the order in
  // which bits was filled.
  Put32(out, kHeight);
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, 0);  // BI_RGB
  Put32(out, uint32_t(bits.size()));
  Put32(out, 5906);
  Put32(out, 5906);
  Put32(out, 0);  // all 256 colours
  Put32(out, 0);
  for (const Colour& c : pal) {
    // The colour table wants blue, green, red and a zero byte, the reverse of the order in Colour.
    out.push_back(c.b), out.push_back(c.g), out.push_back(c.r);
    out.push_back(0);
  }
  out.insert(out.end(), bits.begin(), bits.end());

  // The whole file is built in memory first, so a single write can be checked against the full
  // size. A failed open or a short write ends with exit code 1.
  FILE* f = std::fopen(path, "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size()) {
    std::perror(path);
    return 1;
  }
  std::fclose(f);
  std::printf("%s: %zu bytes, %d x %d, 256 colours\n", path, out.size(), kWidth,
              kHeight);
  return 0;
}
