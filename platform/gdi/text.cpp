// Fonts and text output: CreateFont, the system font, TextOut,
// GetTextExtent, GetTextMetrics and DrawText. Glyphs come from
// font_raster; the pixels go through the DC's coverage primitive, so text
// is the same on every backend.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "gdi/dc_state.h"
#include "gdi/font_raster.h"
#include "gdi/objects.h"
#include "gdi/text_layout.h"
#include "gdi/text_paint.h"

namespace plat::gdi {
namespace {

// A font object: the LOGFONT as asked for, and the face opened at the
// pixel size a DC needs (kept for the last size asked).
struct TextFont final : FontObject {
  LOGFONT lf{};
  int open_height = 0x7FFFFFFF;
  std::shared_ptr<font::Sized> sized;

  int GetObjectData(int size, void* out) const override {
    if (!out) return static_cast<int>(sizeof(LOGFONT));
    int n = std::clamp(size, 0, static_cast<int>(sizeof(LOGFONT)));
    std::memcpy(out, &lf, static_cast<size_t>(n));
    return n;
  }

  // The face for a height in device pixels (same sign rules as lfHeight).
  font::Sized& At(int device_height) {
    if (!sized || device_height != open_height) {
      font::Request r;
      r.face.assign(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
      r.height = device_height;
      r.weight = lf.lfWeight;
      r.italic = lf.lfItalic != 0;
      sized = font::Open(r);
      open_height = device_height;
    }
    return *sized;
  }
};

std::unique_ptr<TextFont> NewFont(const LOGFONT& lf) {
  auto f = std::make_unique<TextFont>();
  f->lf = lf;
  f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  return f;
}

// The face drawn into `dc`: its selected font at the DC's scale, or the
// system font when the selection is none of ours.
struct DcFont {
  font::Sized* sized = nullptr;
  bool underline = false, strike = false;
};

TextFont& SystemTextFont() {
  // A stand-in when the stock slot does not hold a text font.
  static TextFont fallback = [] {
    TextFont f;
    f.lf.lfHeight = -font::kDefaultEm;
    f.lf.lfWeight = FW_NORMAL;
    return f;
  }();
  return fallback;
}

DcFont FontOf(DcRecord& dc) {
  TextFont* tf = dynamic_cast<TextFont*>(GetFont(dc.state.font));
  if (!tf) tf = &SystemTextFont();
  int h = tf->lf.lfHeight;
  if (h != 0) {
    int device = dc.ScaleY(h < 0 ? -h : h);
    if (device == 0) device = 1;
    h = h < 0 ? -device : device;
  }
  DcFont f;
  f.sized = &tf->At(h);
  f.underline = tf->lf.lfUnderline != 0;
  f.strike = tf->lf.lfStrikeOut != 0;
  return f;
}

// Device lengths back to logical ones (the scale of the map mode).
int LogicalX(const DcRecord& dc, int device) {
  int x0 = 0, y0 = 0, x1 = device, y1 = 0;
  dc.DpToLp(x0, y0);
  dc.DpToLp(x1, y1);
  return std::abs(x1 - x0);
}
int LogicalY(const DcRecord& dc, int device) {
  int x0 = 0, y0 = 0, x1 = 0, y1 = device;
  dc.DpToLp(x0, y0);
  dc.DpToLp(x1, y1);
  return std::abs(y1 - y0);
}

// Draws one line with its cell's top left at device pixel (x, y).
// `underline` is the position of a character to underline (-1: none).
void DrawLine(HDC h, DcRecord& dc, const DcFont& f, int x, int y,
              std::string_view text, int underline) {
  font::Coverage cov = font::Render(*f.sized, text);
  if (cov.width <= 0 || cov.height <= 0) return;
  const font::Metrics& m = f.sized->metrics();
  // Underline one pixel below the baseline, as thick as the strokes of the
  // dialog font; strikeout through the middle of the lower-case letters.
  auto rule = [&](int row, int x0, int x1) {
    if (row < 0 || row >= cov.height) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, cov.width);
    for (int i = x0; i < x1; ++i)
      cov.alpha[static_cast<size_t>(row) * cov.width + i] = 255;
  };
  int under_row = std::min(cov.baseline + 1, cov.height - 1);
  if (f.underline) rule(under_row, 0, cov.width);
  if (f.strike)
    rule(cov.baseline - (m.ascent - m.internal_leading) / 3, 0, cov.width);
  if (underline >= 0 && static_cast<size_t>(underline) < text.size()) {
    int x0 = f.sized->Extent(text.substr(0, static_cast<size_t>(underline)));
    int w = f.sized->Advance(static_cast<uint8_t>(text[underline]));
    rule(under_row, x0, x0 + w);
  }
  if (dc.state.bk_mode == OPAQUE) {
    PixelRect cell{x + dc.origin_x, y + dc.origin_y,
                   x + dc.origin_x + cov.width, y + dc.origin_y + cov.height};
    FillRectClipped(dc, cell, ColorToValue(dc, dc.state.bk_color));
  }
  DrawCoverage(h, x, y, cov.width, cov.height, cov.alpha.data(), cov.width,
               dc.state.text_color);
}

}  // namespace

std::unique_ptr<FontObject> MakeSystemFont() {
  LOGFONT lf{};
  lf.lfHeight = -font::kDefaultEm;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::strcpy(lf.lfFaceName, "System");
  return NewFont(lf);
}

}  // namespace plat::gdi

using namespace plat::gdi;
using plat::PixelRect;

HFONT CreateFontIndirect(const LOGFONT FAR* lf) {
  if (!lf) return HFONT();
  return AddFont(NewFont(*lf));
}

HFONT CreateFont(int height, int width, int escapement, int orientation,
                 int weight, BYTE italic, BYTE underline, BYTE strikeOut,
                 BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                 BYTE quality, BYTE pitchAndFamily, LPCSTR face) {
  LOGFONT lf{};
  lf.lfHeight = static_cast<int16_t>(height);
  lf.lfWidth = static_cast<int16_t>(width);
  lf.lfEscapement = static_cast<int16_t>(escapement);
  lf.lfOrientation = static_cast<int16_t>(orientation);
  lf.lfWeight = static_cast<int16_t>(weight);
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeOut;
  lf.lfCharSet = charSet;
  lf.lfOutPrecision = outPrecision;
  lf.lfClipPrecision = clipPrecision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitchAndFamily;
  if (face) {
    size_t n = strnlen(face, LF_FACESIZE - 1);
    std::memcpy(lf.lfFaceName, face, n);
  }
  return CreateFontIndirect(&lf);
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
  DcRecord* r = GetDc(dc);
  // Counts and positions beyond what a 16-bit caller can pass are refused.
  if (!r || count < 0 || count > 0x7FFF || (count > 0 && !text)) return FALSE;
  if (x < -0x8000 || x > 0x7FFF || y < -0x8000 || y > 0x7FFF) return FALSE;
  if (count == 0) return TRUE;
  DcFont f = FontOf(*r);
  r->LpToDp(x, y);
  DrawLine(dc, *r, f, x, y, std::string_view(text, static_cast<size_t>(count)),
           -1);
  return TRUE;
}

DWORD GetTextExtent(HDC dc, LPCSTR text, int count) {
  DcRecord* r = GetDc(dc);
  if (!r || count < 0 || count > 0x7FFF || (count > 0 && !text)) return 0;
  DcFont f = FontOf(*r);
  int w =
      count > 0
          ? f.sized->Extent(std::string_view(text, static_cast<size_t>(count)))
          : 0;
  int hgt = f.sized->metrics().height;
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(LogicalX(*r, w)),
                                     static_cast<WORD>(LogicalY(*r, hgt))));
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC FAR* tm) {
  DcRecord* r = GetDc(dc);
  if (!r || !tm) return FALSE;
  DcFont f = FontOf(*r);
  const plat::gdi::font::Metrics& m = f.sized->metrics();
  TEXTMETRIC t{};
  t.tmHeight = static_cast<int16_t>(LogicalY(*r, m.height));
  t.tmAscent = static_cast<int16_t>(LogicalY(*r, m.ascent));
  t.tmDescent = static_cast<int16_t>(LogicalY(*r, m.descent));
  t.tmInternalLeading = static_cast<int16_t>(LogicalY(*r, m.internal_leading));
  t.tmExternalLeading = static_cast<int16_t>(LogicalY(*r, m.external_leading));
  t.tmAveCharWidth = static_cast<int16_t>(LogicalX(*r, m.ave_char_width));
  t.tmMaxCharWidth = static_cast<int16_t>(LogicalX(*r, m.max_char_width));
  t.tmWeight = static_cast<int16_t>(m.weight);
  t.tmItalic = m.italic ? 1 : 0;
  t.tmUnderlined = f.underline ? 1 : 0;
  t.tmStruckOut = f.strike ? 1 : 0;
  t.tmFirstChar = 0x20;
  t.tmLastChar = 0xFF;
  t.tmDefaultChar = 0x80;
  t.tmBreakChar = 0x20;
  // Low bit set: a variable-pitch font, as the platform reports it.
  t.tmPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  t.tmCharSet = ANSI_CHARSET;
  t.tmOverhang = 0;
  t.tmDigitizedAspectX = 96;
  t.tmDigitizedAspectY = 96;
  *tm = t;
  return TRUE;
}

int DrawText(HDC dc, LPCSTR text, int count, RECT FAR* rect, UINT format) {
  DcRecord* r = GetDc(dc);
  if (!r || !rect || !text) return 0;
  size_t n = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
  if (n > 0x7FFF) return 0;
  DcFont f = FontOf(*r);
  const plat::gdi::font::Metrics& m = f.sized->metrics();

  // The rectangle in device pixels.
  int left = rect->left, top = rect->top, right = rect->right,
      bottom = rect->bottom;
  r->LpToDp(left, top);
  r->LpToDp(right, bottom);

  plat::gdi::text::LayoutOptions o;
  o.single_line = (format & DT_SINGLELINE) != 0;
  o.word_break = (format & DT_WORDBREAK) != 0 && !o.single_line;
  o.no_prefix = (format & DT_NOPREFIX) != 0;
  o.expand_tabs = (format & DT_EXPANDTABS) != 0;
  o.wrap_width = right - left;
  plat::gdi::font::Sized* sized = f.sized;
  auto lines =
      plat::gdi::text::Layout(std::string_view(text, n), o,
                              [sized](uint8_t c) { return sized->Advance(c); });

  int line_h =
      m.height + ((format & DT_EXTERNALLEADING) ? m.external_leading : 0);
  int total_h = line_h * static_cast<int>(lines.size());

  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const auto& l : lines) widest = std::max(widest, l.width);
    // Back to logical units from the rectangle's top left.
    int x1 = left + widest, y1 = top + total_h;
    r->DpToLp(x1, y1);
    rect->right = static_cast<int16_t>(x1);
    rect->bottom = static_cast<int16_t>(y1);
    return LogicalY(*r, total_h);
  }

  int y = top;
  if (o.single_line) {
    if (format & DT_VCENTER)
      y = top + (bottom - top - line_h) / 2;
    else if (format & DT_BOTTOM)
      y = bottom - line_h;
  }

  // Clip to the rectangle unless told not to.
  std::vector<PixelRect> saved_clip = r->state.clip;
  if (!(format & DT_NOCLIP)) {
    PixelRect box{left + r->origin_x, top + r->origin_y, right + r->origin_x,
                  bottom + r->origin_y};
    std::vector<PixelRect> clip;
    for (const PixelRect& c : saved_clip) {
      PixelRect i{std::max(c.left, box.left), std::max(c.top, box.top),
                  std::min(c.right, box.right), std::min(c.bottom, box.bottom)};
      if (!i.Empty()) clip.push_back(i);
    }
    r->state.clip = std::move(clip);
  }
  for (const auto& l : lines) {
    int x = left;
    if (format & DT_CENTER)
      x = left + (right - left - l.width) / 2;
    else if (format & DT_RIGHT)
      x = right - l.width;
    if (!r->state.clip.empty() || (format & DT_NOCLIP))
      DrawLine(dc, *r, f, x, y, l.text, l.underline);
    y += line_h;
  }
  r->state.clip = std::move(saved_clip);
  return LogicalY(*r, total_h);
}
