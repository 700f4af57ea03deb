// The "EDIT" class, single line: typing, the caret, Backspace, Delete,
// Home, End and the arrows, selection by Shift, by the mouse and by
// EM_SETSEL; ES_PASSWORD shows one '*' a character; EM_LIMITTEXT; without
// ES_AUTOHSCROLL the text never scrolls, so a character that would not fit
// in the field is refused; with it the text scrolls to keep the caret in
// view. Notifies EN_SETFOCUS, EN_KILLFOCUS, EN_UPDATE,
// EN_CHANGE and EN_MAXTEXT. The text lives here only: it is never handed
// to the window manager, so a password reaches no trace.
#include <algorithm>

#include "user/controls/controls.h"

namespace plat::dialogs {
namespace {

// Holds until EM_LIMITTEXT sets another. It binds ReplaceSelection; SetText has a cap of its own.
constexpr size_t kDefaultLimit = 30000;

struct EditState final : ControlState {
  std::string text;
  size_t limit = kDefaultLimit;
  // The caret is the end that moves and the anchor the one that stays, so either may be the
  // greater; equal means no selection. Both must stay within text.size(), as substr in
  // ReplaceSelection throws for a start beyond it.
  size_t anchor = 0, caret = 0;  // the selection runs between them
  bool focused = false;
  bool tracking = false;
  // Paint works it out and stores it, and PositionAt reads it so that a click matches what was
  // last drawn.
  size_t first = 0;  // the first character shown (ES_AUTOHSCROLL only)

  size_t SelMin() const { return std::min(anchor, caret); }
  size_t SelMax() const { return std::max(anchor, caret); }
  void Paint(HWND hwnd, HDC dc) override;

  ~EditState() override { std::fill(text.begin(), text.end(), '\0'); }
};

EditState* Find(HWND h) { return StateOf<EditState>(h); }

LONG Style(HWND h) { return GetWindowLong(h, GWL_STYLE); }

// The result has the same length as the text, so caret and selection positions index both. What is
// measured must be this string, or a password's widths would not match its stars.
std::string Shown(HWND hwnd, const EditState& s) {
  if (Style(hwnd) & ES_PASSWORD) return std::string(s.text.size(), '*');
  return s.text;
}

// The field's text area: inside the border (drawn here when the window
// manager did not take it off the client area) and a margin.
struct Layout {
  RECT client;
  bool own_border = false;
  int text_left = 0, text_right = 0, text_top = 0, line_height = 0;
};

// The DC must already have the field's font selected, because the line height comes from its
// metrics.
Layout LayoutOf(HWND hwnd, HDC dc) {
  Layout l;
  GetClientRect(hwnd, &l.client);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  // A client area as wide as the window means the border took no space from it, so Paint draws it.
  // A client area of 0 to 100 in a window 100 wide gives an inset of 1 and text from 3 to 97; with
  // a client area 98 wide the inset is 0.
  l.own_border = (Style(hwnd) & WS_BORDER) &&
                 (wr.right - wr.left) == (l.client.right - l.client.left);
  int inset = l.own_border ? 1 : 0;
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  l.line_height = tm.tmHeight > 0 ? tm.tmHeight : 16;
  l.text_left = l.client.left + inset + 2;
  l.text_right = l.client.right - inset - 2;
  // The text sits at the top of the field, as a label's does beside it, so
  // that a label and a field placed at the same height share a baseline.
  l.text_top = l.client.top + inset;
  return l;
}

int Width(HDC dc, const std::string& s, size_t n) {
  if (n == 0) return 0;
  return LOWORD(GetTextExtent(dc, s.c_str(), static_cast<int>(n)));
}

// A screen DC with the field's font selected, released on scope exit.
class FontDC {
 public:
  FontDC(HWND hwnd, HFONT font) : hwnd_(hwnd), dc_(GetDC(hwnd)) {
    if (dc_) old_ = SelectObject(dc_, HGDIOBJ(FontOrSystem(font)));
  }
  ~FontDC() {
    if (!dc_) return;
    if (old_) SelectObject(dc_, old_);
    ReleaseDC(hwnd_, dc_);
  }
  HDC dc() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
  HGDIOBJ old_;
};

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// Replaces the selection by `ins`, as far as the limit and the field's
// width allow. Answers whether the text changed.
bool ReplaceSelection(HWND hwnd, std::string ins) {
  // Typing, Backspace, Delete and EM_REPLACESEL all come through here; an empty ins just deletes
  // the selection. The new text is built in full beside the old one, trimmed, and put in place
  // only at the end.
  EditState* s = Find(hwnd);
  if (!s) return false;
  size_t lo = s->SelMin(), hi = s->SelMax();
  size_t kept = s->text.size() - (hi - lo);
  bool refused = false;
  if (kept + ins.size() > s->limit) {
    // With a limit of 10 and 8 characters kept, 5 new ones are cut to 2. The comparison guards the
    // unsigned subtraction when the text kept is already over the limit, as SetText can make it.
    ins.resize(s->limit > kept ? s->limit - kept : 0);
    refused = true;
  }
  std::string next = s->text.substr(0, lo) + ins + s->text.substr(hi);
  if (!(Style(hwnd) & ES_AUTOHSCROLL) && !ins.empty()) {
    FontDC fdc(hwnd, s->font);
    if (fdc.dc()) {
      Layout l = LayoutOf(hwnd, fdc.dc());
      int room = l.text_right - l.text_left;
      bool password = (Style(hwnd) & ES_PASSWORD) != 0;
      // Drops inserted characters from the end until the text fits. The old text is not cut, even
      // if it is too wide alone; the loop then ends with ins empty.
      while (!ins.empty()) {
        std::string shown = password ? std::string(next.size(), '*') : next;
        if (Width(fdc.dc(), shown, shown.size()) <= room) break;
        ins.pop_back();
        next = s->text.substr(0, lo) + ins + s->text.substr(hi);
        refused = true;
      }
    }
  }
  bool changed = next != s->text;
  if (changed) {
    std::fill(s->text.begin(), s->text.end(), '\0');
    s->text = std::move(next);
    s->anchor = s->caret = lo + ins.size();
    NotifyParent(hwnd, EN_UPDATE);
    // The parent may destroy the control in any notification, so the state is checked before each
    // further step and s is not used again.
    if (Find(hwnd)) Redraw(hwnd);
    if (Find(hwnd)) NotifyParent(hwnd, EN_CHANGE);
  }
  if (refused && Find(hwnd)) NotifyParent(hwnd, EN_MAXTEXT);
  return changed;
}

void SetText(HWND hwnd, EditState& s, const char* text) {
  std::fill(s.text.begin(), s.text.end(), '\0');
  s.text = text;
  if (s.text.size() > 0x7FFF) s.text.resize(0x7FFF);
  s.anchor = s.caret = 0;
  s.first = 0;
  NotifyParent(hwnd, EN_UPDATE);
  if (Find(hwnd)) Redraw(hwnd);
  if (Find(hwnd)) NotifyParent(hwnd, EN_CHANGE);
}

size_t PositionAt(HWND hwnd, EditState& s, int x) {
  FontDC fdc(hwnd, s.font);
  if (!fdc.dc()) return s.caret;
  Layout l = LayoutOf(hwnd, fdc.dc());
  std::string shown = Shown(hwnd, s);
  size_t first = std::min(s.first, shown.size());
  // Where character 0 would be drawn, left of the field when the text is scrolled; Paint reckons
  // it the same way.
  int origin = l.text_left - Width(fdc.dc(), shown, first);
  size_t best = 0;
  int prev = 0;
  for (size_t i = 1; i <= shown.size(); ++i) {
    int w = Width(fdc.dc(), shown, i);
    // The border between two positions is the middle of a character. With origin 3 and characters
    // 8 wide, x = 6 gives 0, since 3 + 4 is over 6, while x = 8 gives 1, since 3 + 12 is over 8.
    if (origin + (prev + w) / 2 > x) break;
    best = i;
    prev = w;
  }
  return best;
}

void EditState::Paint(HWND hwnd, HDC dc) {
  EditState& s = *this;
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(FontOrSystem(s.font)));
  Layout l = LayoutOf(hwnd, dc);
  const RECT& rc = l.client;
  LONG style = Style(hwnd);
  bool disabled = (style & WS_DISABLED) != 0;
  COLORREF window = GetSysColor(COLOR_WINDOW);
  FillSolid(dc, rc.left, rc.top, rc.right, rc.bottom, window);
  if (l.own_border) {
    COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    Frame2(dc, rc.left, rc.top, rc.right, rc.bottom, frame, frame);
  }
  std::string shown = Shown(hwnd, s);
  // A field that scrolls keeps the caret in view; the others never scroll.
  size_t first = 0;
  if (style & ES_AUTOHSCROLL) {
    // Steps back if the caret is left of the view, then forward until it fits. With characters 8
    // wide, a room of 80 and the caret at 15, first rises from 0 to 5, where 120 - 40 is no longer
    // over 80.
    first = std::min(s.first, s.caret);
    int room = l.text_right - l.text_left - 1;
    int caret_at = Width(dc, shown, s.caret);
    while (first < s.caret && caret_at - Width(dc, shown, first) > room)
      ++first;
  }
  s.first = first;
  int origin = l.text_left - Width(dc, shown, first);
  RECT clip;
  SetRect(&clip, l.text_left, rc.top + (l.own_border ? 1 : 0), l.text_right,
          rc.bottom - (l.own_border ? 1 : 0));
  int saved = SaveDC(dc);
  IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  if (!shown.empty())
    TextOut(dc, origin, l.text_top, shown.c_str(),
            static_cast<int>(shown.size()));
  bool show_sel = s.focused || (style & ES_NOHIDESEL);
  size_t lo = s.SelMin(), hi = s.SelMax();
  if (show_sel && hi > lo && !disabled) {
    int x0 = origin + Width(dc, shown, lo);
    int x1 = origin + Width(dc, shown, hi);
    FillSolid(dc, x0, l.text_top, x1, l.text_top + l.line_height,
              GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOut(dc, x0, l.text_top, shown.c_str() + lo, static_cast<int>(hi - lo));
  }
  RestoreDC(dc, saved);
  if (s.focused && !disabled) {
    int x = origin + Width(dc, shown, s.caret);
    // In a full field the caret can fall just past the text area; this pulls it back to the last
    // column.
    if (x >= l.text_right) x = l.text_right - 1;
    FillSolid(dc, x, l.text_top, x + 1, l.text_top + l.line_height,
              GetSysColor(COLOR_WINDOWTEXT));
  }
  if (old) SelectObject(dc, old);
}

void MoveCaret(HWND hwnd, EditState& s, size_t to, bool extend) {
  s.caret = std::min(to, s.text.size());
  if (!extend) s.anchor = s.caret;
  Redraw(hwnd);
}

LRESULT EditNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  auto fresh = std::make_unique<EditState>();
  if (auto* cs = static_cast<CREATESTRUCT*>(LParamToPtr(lParam));
      cs && cs->lpszName)
    fresh->text = cs->lpszName;
  AdoptControlState(hwnd, std::move(fresh));
  // The window manager keeps no copy of the text.
  DefWindowProc(hwnd, WM_NCCREATE, wParam, lParam);
  DefWindowProc(hwnd, WM_SETTEXT, 0, PtrToLParam(""));
  return TRUE;
}

LRESULT EditGetText(const EditState& s, WPARAM size, LPARAM lParam) {
  char* out = BufferOfLParam(lParam);
  if (!out || size == 0) return 0;
  // size counts the closing zero: a size of 5 takes 4 characters of a longer text. Size 0 had to
  // leave earlier, or size - 1 would wrap round.
  size_t n = std::min<size_t>(size - 1u, s.text.size());
  std::copy(s.text.begin(), s.text.begin() + n, out);
  out[n] = 0;
  return static_cast<LRESULT>(n);
}

void EditSetSel(HWND hwnd, EditState& s, LPARAM lParam) {
  // An end of 0xFFFF means the end of the text, so 0 and 0xFFFF select everything; a start of
  // 0xFFFF leaves no selection. In a 5-character text, 2 and 9 select from 2 to 5.
  WORD start = LOWORD(static_cast<DWORD>(lParam));
  WORD end = HIWORD(static_cast<DWORD>(lParam));
  size_t len = s.text.size();
  s.anchor = start == 0xFFFF ? s.caret : std::min<size_t>(start, len);
  s.caret = end == 0xFFFF ? len : std::min<size_t>(end, len);
  if (start == 0xFFFF) s.anchor = s.caret;
  Redraw(hwnd);
}

// The formatting rectangle: where the text line is drawn.
void EditGetRect(HWND hwnd, const EditState& s, LPARAM lParam) {
  RECT* out = static_cast<RECT*>(LParamToPtr(lParam));
  if (!out) return;
  FontDC fdc(hwnd, s.font);
  if (!fdc.dc()) {
    GetClientRect(hwnd, out);
    return;
  }
  Layout l = LayoutOf(hwnd, fdc.dc());
  SetRect(out, l.text_left, l.text_top, l.text_right,
          std::min<int>(l.text_top + l.line_height, l.client.bottom));
}

void EndTracking(HWND hwnd, EditState& s) {
  if (!s.tracking) return;
  s.tracking = false;
  if (GetCapture() == hwnd) ReleaseCapture();
}

void EditChar(HWND hwnd, EditState& s, WPARAM wParam) {
  uint8_t ch = static_cast<uint8_t>(wParam & 0xFF);
  if (Style(hwnd) & ES_READONLY) return;
  if (ch == VK_BACK) {
    if (s.SelMax() == s.SelMin()) {
      if (s.caret == 0) return;
      // Selects the character before the caret and lets ReplaceSelection delete it: in "abc" with
      // the caret at 2 the anchor becomes 1 and b goes.
      s.anchor = s.caret - 1;
    }
    ReplaceSelection(hwnd, "");
    return;
  }
  // ch is unsigned, so characters from 0x80 up pass this test.
  if (ch < 0x20 || ch == 0x7F) return;
  char b[2] = {static_cast<char>(ch), 0};
  if (Style(hwnd) & ES_UPPERCASE) {
    AnsiUpper(b);
  } else if (Style(hwnd) & ES_LOWERCASE) {
    AnsiLower(b);
  }
  ReplaceSelection(hwnd, std::string(1, b[0]));
}

// False for the keys an edit leaves to DefControlProc.
bool EditKeyDown(HWND hwnd, EditState& s, WPARAM vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool selection = s.SelMin() != s.SelMax();
  switch (vk) {
    case VK_LEFT:
      if (!shift && selection) {
        // Without Shift an arrow first drops the selection, leaving the caret at the end it points
        // to.
        MoveCaret(hwnd, s, s.SelMin(), false);
      } else {
        MoveCaret(hwnd, s, s.caret ? s.caret - 1 : 0, shift);
      }
      return true;
    case VK_RIGHT:
      if (!shift && selection) {
        MoveCaret(hwnd, s, s.SelMax(), false);
      } else {
        MoveCaret(hwnd, s, s.caret + 1, shift);
      }
      return true;
    case VK_HOME:
      MoveCaret(hwnd, s, 0, shift);
      return true;
    case VK_END:
      MoveCaret(hwnd, s, s.text.size(), shift);
      return true;
    case VK_DELETE:
      if (Style(hwnd) & ES_READONLY) return true;
      if (!selection) {
        if (s.caret >= s.text.size()) return true;
        s.anchor = s.caret + 1;
      }
      ReplaceSelection(hwnd, "");
      return true;
  }
  return false;
}

void EditLButtonDown(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  if (GetFocus() != hwnd) SetFocus(hwnd);
  EditState* s = Find(hwnd);  // the focus change may have destroyed it
  if (!s) return;
  POINT pt = MAKEPOINT(static_cast<DWORD>(lParam));
  size_t pos = PositionAt(hwnd, *s, pt.x);
  s->tracking = true;
  SetCapture(hwnd);
  // With Shift the anchor stays, so the click stretches the selection; a plain click sets both
  // ends, and EditMouseMove then drags the caret away from the anchor.
  MoveCaret(hwnd, *s, pos, (wParam & MK_SHIFT) != 0);
}

void EditMouseMove(HWND hwnd, EditState& s, LPARAM lParam) {
  if (!s.tracking) return;
  POINT pt = MAKEPOINT(static_cast<DWORD>(lParam));
  size_t pos = PositionAt(hwnd, s, pt.x);
  if (pos != s.caret) MoveCaret(hwnd, s, pos, true);
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) return EditNcCreate(hwnd, wParam, lParam);
  EditState* s = Find(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // The three text messages must be answered here: the text is in EditState and the window
    // manager has no copy, so passing them on would miss it.
    case WM_SETTEXT:
      SetText(hwnd, *s, TextOfLParam(lParam));
      return TRUE;
    case WM_GETTEXT:
      return EditGetText(*s, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(s->text.size());
    case EM_LIMITTEXT:
      // 0 stands for 65535. Text already longer is not cut.
      s->limit = wParam ? wParam : 0xFFFF;
      return 0;
    case EM_GETSEL:
      return MAKELONG(static_cast<WORD>(s->SelMin()),
                      static_cast<WORD>(s->SelMax()));
    case EM_SETSEL:
      EditSetSel(hwnd, *s, lParam);
      return 0;
    case EM_REPLACESEL:
      ReplaceSelection(hwnd, TextOfLParam(lParam));
      return 0;
    case EM_GETRECT:
      EditGetRect(hwnd, *s, lParam);
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      Redraw(hwnd);
      NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      EndTracking(hwnd, *s);
      Redraw(hwnd);
      // Sent last, as the parent may destroy the control while it handles it.
      NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_CHAR:
      EditChar(hwnd, *s, wParam);
      return 0;
    case WM_KEYDOWN:
      if (EditKeyDown(hwnd, *s, wParam)) return 0;
      break;
    case WM_LBUTTONDOWN:
      EditLButtonDown(hwnd, wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
      EditMouseMove(hwnd, *s, lParam);
      return 0;
    case WM_LBUTTONUP:
      EndTracking(hwnd, *s);
      return 0;
  }
  return DefControlProc(hwnd, msg, wParam, lParam);
}

}  // namespace plat::dialogs
