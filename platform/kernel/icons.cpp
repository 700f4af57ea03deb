// LoadIcon and LoadCursor. The system icons are drawn here as 32 x 32
// pixel art in the manner of the platform's own; the module's icons are
// read from its RT_GROUP_ICON and RT_ICON resources. Icons and cursors are
// shared by everyone who loads them and are never freed by the caller, so
// they are not counted as live objects.
#include "kernel/icons.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "core/dib_row.h"
#include "kernel/internal.h"
#include "kernel/resources.h"

namespace plat::kernel {
namespace {

constexpr int N = IconImage::kSize;
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000,
                   kYellow = 0xFFFF00, kBlue = 0x0000FF, kGrey = 0xC0C0C0,
                   kNavy = 0x000080;

// System icons: handle values 1 to 5 in the order of their ids (32512 on);
// the module's icons follow from kFirstModuleIcon.
constexpr uint16_t kFirstModuleIcon = 0x10;
constexpr int kSystemIcons = 5;

std::unique_ptr<IconImage> g_system[kSystemIcons];
struct ModuleIcon {
  WORD id;
  std::unique_ptr<IconImage> image;
};
std::vector<ModuleIcon> g_module_icons;

void Put(IconImage& im, int x, int y, uint32_t c) {
  if (x < 0 || y < 0 || x >= N || y >= N) return;
  im.pixels[y * N + x] = c;
  im.opaque[y * N + x] = 1;
}

// Draws a glyph given as rows of '#' with its top left at x, y.
void Glyph(IconImage& im, int x, int y, std::initializer_list<const char*> rows,
           uint32_t c) {
  int r = 0;
  for (const char* row : rows) {
    for (int i = 0; row[i]; ++i)
      if (row[i] == '#') Put(im, x + i, y + r, c);
    ++r;
  }
}

// Fills the pixels inside a shape with `fill` and rims it in black: a
// pixel inside with a neighbour outside belongs to the rim.
template <class Inside>
void Shape(IconImage& im, Inside inside, uint32_t fill) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      if (!inside(x, y)) continue;
      bool rim = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
                 !inside(x, y + 1);
      Put(im, x, y, rim ? kBlack : fill);
    }
}

// A filled disc with a black rim, centred in the icon.
void Disc(IconImage& im, double radius, uint32_t fill) {
  Shape(
      im,
      [&](int x, int y) { return std::hypot(x - 15.5, y - 15.5) <= radius; },
      fill);
}

// A speech balloon: white, black rim, a tail at the bottom left.
void Balloon(IconImage& im) {
  Shape(
      im,
      [](int x, int y) {
        if (x < 0 || y < 0 || x >= N || y >= N) return false;
        double dx = (x - 15.5) / 15.0, dy = (y - 11.5) / 11.0;
        if (dx * dx + dy * dy <= 1.0) return true;
        if (y < 19 || y > 29) return false;  // the tail
        double t = (y - 19) / 10.0;
        return x >= 9 - 5 * t && x <= 15 - 10 * t;
      },
      kWhite);
}

std::unique_ptr<IconImage> DrawSystemIcon(int which) {
  auto im = std::make_unique<IconImage>();
  std::memset(im.get(), 0, sizeof(IconImage));
  switch (which) {
    case 0:  // application: a small window
      for (int y = 3; y < 29; ++y)
        for (int x = 2; x < 30; ++x) {
          bool rim = x == 2 || x == 29 || y == 3 || y == 28;
          Put(*im, x, y, rim ? kBlack : (y < 9 ? kNavy : kWhite));
        }
      for (int x = 3; x < 29; ++x) Put(*im, x, 9, kBlack);
      for (int y = 4; y < 9; ++y)
        for (int x = 3; x < 8; ++x) Put(*im, x, y, kGrey);
      break;
    case 1:  // hand: a red stop disc with a white cross
      Disc(*im, 15.0, kRed);
      for (int t = -2; t <= 2; ++t)
        for (int i = 8; i <= 23; ++i) {
          Put(*im, i + t / 2, i - (t - t / 2), kWhite);
          Put(*im, i + t / 2, 31 - i - (t - t / 2), kWhite);
        }
      break;
    case 2:  // question: a balloon with a blue question mark
      Balloon(*im);
      Glyph(*im, 11, 4,
            {"..######..", ".########.", "###....###", "###....###",
             ".......###", "......###.", ".....###..", "....###...",
             "....###...", "..........", "....###...", "....###..."},
            kBlue);
      break;
    case 3:  // exclamation: a yellow triangle with a black "!"
      Shape(
          *im,
          [](int x, int y) {
            return y >= 1 && y <= 29 &&
                   std::fabs(x - 15.5) <= (y - 1) * 15.0 / 28.0 + 0.6;
          },
          kYellow);
      Glyph(*im, 14, 11,
            {"####", "####", "####", "####", "####", ".##.", ".##.", ".##.",
             "....", ".##.", "####", ".##."},
            kBlack);
      break;
    case 4:  // asterisk: a balloon with a blue "i"
      Balloon(*im);
      Glyph(*im, 13, 3,
            {".###.", ".###.", ".....", "####.", ".###.", ".###.", ".###.",
             ".###.", ".###.", ".###.", ".###.", "#####", "#####"},
            kBlue);
      break;
  }
  return im;
}

const IconImage* SystemIcon(int which) {
  if (!g_system[which]) g_system[which] = DrawSystemIcon(which);
  return g_system[which].get();
}

uint32_t Le(std::span<const uint8_t> b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

// Decodes one icon image (a DIB of twice the height: colour rows, then the
// 1-bit mask) into 32 x 32, scaling by nearest pixel; nullptr when the data
// is not such an image or does not fit in its resource.
std::unique_ptr<IconImage> DecodeIcon(std::span<const uint8_t> b) {
  if (b.size() < 40 || Le(b, 0, 4) < 40 || Le(b, 0, 4) > b.size())
    return nullptr;
  int32_t w = static_cast<int32_t>(Le(b, 4, 4));
  int32_t h2 = static_cast<int32_t>(Le(b, 8, 4));
  unsigned bpp = Le(b, 14, 2);
  uint32_t compression = Le(b, 16, 4);
  uint32_t used = Le(b, 32, 4);
  if (w <= 0 || w > 256 || h2 <= 0 || h2 > 512 || compression != 0)
    return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
    return nullptr;
  int h = h2 / 2;
  if (h <= 0) return nullptr;
  size_t colours =
      bpp <= 8 ? (used && used <= (1u << bpp) ? used : 1u << bpp) : 0;
  size_t table = Le(b, 0, 4);
  size_t bits = table + colours * 4;
  size_t stride =
      DibRowBytes(static_cast<uint64_t>(w), static_cast<unsigned>(bpp));
  size_t mstride = DibRowBytes(static_cast<uint64_t>(w), 1);
  size_t mask = bits + stride * h;
  if (mask + mstride * h > b.size()) return nullptr;
  auto im = std::make_unique<IconImage>();
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      int sx = x * w / N, sy = h - 1 - y * h / N;  // rows are bottom-up
      size_t row = bits + stride * sy;
      uint32_t c = 0;
      if (bpp <= 8) {
        size_t bit = static_cast<size_t>(sx) * bpp;
        unsigned idx =
            (b[row + bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        if (idx < colours) c = Le(b, table + idx * 4, 3);
      } else {
        c = Le(b, row + static_cast<size_t>(sx) * (bpp / 8), 3);
      }
      bool transparent = (b[mask + mstride * sy + sx / 8] >> (7 - sx % 8)) & 1;
      im->pixels[y * N + x] = transparent ? 0 : (c & 0xFFFFFF);
      im->opaque[y * N + x] = transparent ? 0 : 1;
    }
  return im;
}

// The module's icon of that id: its group, the member closest to 32 x 32
// with the most colours, decoded.
std::unique_ptr<IconImage> LoadModuleIcon(WORD id) {
  auto group = FindResourceBytes(RT_GROUP_ICON_ID, id);
  if (group.size() < 6) return nullptr;
  size_t count = Le(group, 4, 2);
  if (count == 0 || group.size() < 6 + count * 14) return nullptr;
  size_t best = 0;
  int best_score = -1;
  for (size_t i = 0; i < count; ++i) {
    size_t e = 6 + i * 14;
    int size = group[e] ? group[e] : 256;
    int score = (size == 32 ? 1000 : 0) + static_cast<int>(Le(group, e + 6, 2));
    if (score > best_score) best_score = score, best = e;
  }
  return DecodeIcon(FindResourceBytes(RT_ICON_ID, Le(group, best + 12, 2)));
}

}  // namespace

const IconImage* GetIconImage(HICON icon) {
  if (icon.value >= 1 && icon.value <= kSystemIcons)
    return SystemIcon(icon.value - 1);
  if (icon.value >= kFirstModuleIcon &&
      static_cast<size_t>(icon.value - kFirstModuleIcon) <
          g_module_icons.size())
    return g_module_icons[icon.value - kFirstModuleIcon].image.get();
  return nullptr;
}

namespace detail {
void StartIcons() { g_module_icons.clear(); }
void StopIcons() { g_module_icons.clear(); }
}  // namespace detail
}  // namespace plat::kernel

namespace pk = plat::kernel;

HICON LoadIcon(HINSTANCE inst, LPCSTR name) {
  if (!name || !IS_INTRESOURCE(name)) return nullptr;
  WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
  if (!inst) {  // the platform's own icons
    if (id >= 32512 && id < 32512 + pk::kSystemIcons) return HICON(id - 32511);
    return nullptr;
  }
  if (inst.value != pk::kModuleInstanceValue) return nullptr;
  for (size_t i = 0; i < pk::g_module_icons.size(); ++i)
    if (pk::g_module_icons[i].id == id) return HICON(pk::kFirstModuleIcon + i);
  auto image = pk::LoadModuleIcon(id);
  if (!image || pk::g_module_icons.size() >= 0x100) return nullptr;
  pk::g_module_icons.push_back({id, std::move(image)});
  return HICON(pk::kFirstModuleIcon + pk::g_module_icons.size() - 1);
}

// The platform's cursors (IDC_ARROW and the others from 32512 on) each have
// a handle of their own; the module has no cursors.
HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name) {
  if (inst || !name || !IS_INTRESOURCE(name)) return nullptr;
  WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
  if (id < 32512 || id > 32660) return nullptr;
  return HCURSOR(id - 32511);
}
