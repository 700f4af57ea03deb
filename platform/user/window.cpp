// Classes and windows: registration, creation and destruction, the window
// tree and z-order, geometry, window words and longs, text.
#include <algorithm>
#include <cstring>

#include "backend/backend.h"
#include "core/handle_table.h"
#include "core/runtime.h"
#include "core/trace.h"
#include "user/user_internal.h"

namespace plat::user {
namespace {

// Keeps the window classes and the window tree, and carries out creation, showing, moving and
// destruction on them. Handles lead to Window records in one table; top-level windows are ordered
// in g_top and children in their parent's list, topmost first. Each window points at its class, so
// a class must outlive its windows. Changes of place or visibility update the record, mark areas
// for repaint and send messages. Those messages run program code that may destroy the window, so
// code after them looks the handle up again. StartWindows must run before windows are created.
std::vector<std::unique_ptr<WndClass>> g_classes;
HandleTable<Window>* g_windows = nullptr;
std::vector<HWND> g_top;  // top-level windows, topmost first
ATOM g_next_class_atom = 0xC000;

// Upper case for one byte of code page 1252. Accented letters from 0xE0 lie 32 above their
// capitals, except 0xF7, which is a division sign; 0x9A, 0x9C and 0x9E lie 16 above, and 0xFF
// pairs with 0x9F.
uint8_t Upper(uint8_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0x9A || c == 0x9C || c == 0x9E) return c - 16;
  if (c == 0xFF) return 0x9F;
  return c;
}

// An integer name such as 5 becomes the text #5. The view then points into scratch, which must
// live as long as the result is used.
std::string_view NameOf(LPCSTR name, std::string& scratch) {
  if (!name) return {};
  if (IS_INTRESOURCE(name)) {
    scratch = "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return scratch;
  }
  return name;
}

void CopyOut(const std::string& s, LPSTR out, int size) {
  if (!out || size <= 0) return;
  // One byte is kept for the terminator: size 4 and the text hello give hel.
  size_t n = std::min<size_t>(s.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

// Owned windows stay above their owners; a window owned by a topmost
// window belongs to the topmost band.
bool InTopmostBand(const Window& w) {
  const Window* p = &w;
  // The guard bounds the walk up the owners in case they form a ring.
  for (int guard = 0; p && guard < 64; ++guard) {
    if (p->exstyle & WS_EX_TOPMOST) return true;
    p = Get(p->owner);
  }
  return false;
}

bool OwnedBy(const Window& w, HWND owner) {
  // Starts at the owner, so a window does not count as owned by itself, but owners at one or more
  // removes do count.
  const Window* p = Get(w.owner);
  for (int guard = 0; p && guard < 64; ++guard) {
    if (p->hwnd == owner) return true;
    p = Get(p->owner);
  }
  return false;
}

// Puts a top-level window at the top of its band, with the windows it owns
// (in their order) above it.
void RaiseTop(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) return;
  std::vector<HWND> moved;
  for (HWND h : g_top) {
    Window* o = Get(h);
    if (o && OwnedBy(*o, hwnd)) moved.push_back(h);
  }
  // The window goes last, below what it owns. With T topmost, P owned by B and the order T, A, P,
  // B, raising B moves P, B behind T and gives T, P, B, A.
  moved.push_back(hwnd);
  std::erase_if(g_top, [&](HWND h) {
    return std::find(moved.begin(), moved.end(), h) != moved.end();
  });
  bool topmost = InTopmostBand(*w);
  size_t at = 0;
  // A normal window must stay below the topmost band, so the insertion point moves past it.
  if (!topmost) {
    while (at < g_top.size() && Get(g_top[at]) &&
           InTopmostBand(*Get(g_top[at])))
      ++at;
  }
  g_top.insert(g_top.begin() + static_cast<long>(at), moved.begin(),
               moved.end());
}

void LowerBottom(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) return;
  std::erase(g_top, hwnd);
  bool topmost = InTopmostBand(*w);
  size_t at = g_top.size();
  // The bottom for a topmost window is the end of its own band, not the end of the list.
  if (topmost) {
    at = 0;
    while (at < g_top.size() && Get(g_top[at]) &&
           InTopmostBand(*Get(g_top[at])))
      ++at;
  }
  g_top.insert(g_top.begin() + static_cast<long>(at), hwnd);
}

void Unlink(Window& w) {
  // The style decides which list holds the window: the parent's children or the top-level list.
  if (Window* p = Get(w.parent); p && (w.style & WS_CHILD)) {
    std::erase(p->children, w.hwnd);
  } else {
    std::erase(g_top, w.hwnd);
  }
}

void Traverse(HWND h, std::vector<HWND>& out) {
  Window* w = Get(h);
  if (!w) return;
  out.push_back(h);
  for (HWND c : w->children) Traverse(c, out);
}

void TraceRect(trace::Line& line, const Rect& r) {
  line.Raw("rect", std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                       std::to_string(r.right) + "," +
                       std::to_string(r.bottom));
}

void FreeWindow(HWND hwnd) {
  // Messages, timers, menus and DCs are released while the handle still leads to the record; the
  // table entry goes last.
  ForgetWindow(hwnd);
  ForgetMenus(hwnd);
  ReleaseWindowDCs(hwnd);
  if (g_windows) g_windows->Remove(hwnd.value);
}

// The destruction of one window and its children, after it was hidden:
// WM_DESTROY to the window, then the children are destroyed, then
// WM_NCDESTROY, and the handle is freed.
void DestroyTree(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) return;
  // The mark makes a DestroyWindow call from one of the messages below return at once instead of
  // starting over.
  w->destroying = true;
  WindowGone(hwnd);
  Call(hwnd, WM_DESTROY, 0, 0);
  w = Get(hwnd);
  if (!w) return;
  // A copy, because each child unlinks itself from the parent's list as it goes.
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) {
    Window* cw = Get(c);
    // A child already marked is being destroyed by a call further out, which will finish the job.
    if (cw && !cw->destroying) DestroyTree(c);
  }
  w = Get(hwnd);
  if (!w) return;
  Call(hwnd, WM_NCDESTROY, 0, 0);
  trace::Line("window-destroy").Num("hwnd", hwnd.value);
  w = Get(hwnd);
  if (!w) return;
  // Unlinked only now, so during WM_DESTROY and WM_NCDESTROY the window can still be found in the
  // tree.
  Unlink(*w);
  FreeWindow(hwnd);
}

}  // namespace

void RaiseTopLevel(HWND hwnd) { RaiseTop(hwnd); }

// Tells the backend where the module's top-level windows are: the union of
// the visible ones and the caption of the topmost window without an owner.
Rect g_told_rect;  // what the backend was told last
std::string g_told_caption;

void NotifyTopLevel() {
  Rect& last_rect = g_told_rect;
  std::string& last_caption = g_told_caption;
  Rect all;
  std::string caption;
  bool named = false;
  for (HWND h : g_top) {
    Window* w = Get(h);
    if (!w || !(w->style & WS_VISIBLE) || w->destroying) continue;
    all = all.Union(ScreenRect(*w));
    // The first visible window without an owner names the module, since g_top runs from the top
    // down.
    if (!named && !w->owner) {
      caption = w->text;
      named = true;
    }
  }
  // With nothing visible the backend is not told, and the last report stands.
  if (all.Empty()) return;
  if (all.left == last_rect.left && all.top == last_rect.top &&
      all.right == last_rect.right && all.bottom == last_rect.bottom &&
      caption == last_caption)
    return;
  last_rect = all;
  last_caption = caption;
  TheBackend().TopLevelChanged(all.left, all.top, all.right, all.bottom,
                               caption);
}

Rect Rect::Intersect(const Rect& o) const {
  Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
         std::min(bottom, o.bottom)};
  // Every empty result becomes all zeros, so stray coordinates of a non-overlap do not travel on.
  if (r.Empty()) return {};
  return r;
}

Rect Rect::Union(const Rect& o) const {
  if (Empty()) return o;
  if (o.Empty()) return *this;
  return {std::min(left, o.left), std::min(top, o.top),
          std::max(right, o.right), std::max(bottom, o.bottom)};
}

void Subtract(std::vector<PixelRect>& parts, const Rect& cut) {
  if (cut.Empty()) return;
  std::vector<PixelRect> out;
  for (const PixelRect& p : parts) {
    Rect r{p.left, p.top, p.right, p.bottom};
    Rect i = r.Intersect(cut);
    if (i.Empty()) {
      out.push_back(p);
      continue;
    }
    // What is left splits into at most four pieces: full-width bands above and below, then sides
    // only as high as the overlap, so none overlap. Cutting 3,4,6,8 out of 0,0,10,10 leaves
    // 0,0,10,4 and 0,8,10,10, then 0,4,3,8 and 6,4,10,8.
    if (r.top < i.top) out.push_back({r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom)
      out.push_back({r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back({r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back({i.right, i.top, r.right, i.bottom});
  }
  parts.swap(out);
}

Window* Get(HWND hwnd) {
  // The result is a plain pointer into the table and must not be kept across a call that can
  // destroy the window.
  return g_windows && hwnd.value ? g_windows->Get(hwnd.value) : nullptr;
}

bool IsTopLevel(const Window& w) { return !(w.style & WS_CHILD); }

const std::vector<HWND>& TopLevel() { return g_top; }

std::vector<HWND> AllWindows() {
  std::vector<HWND> out;
  for (HWND h : g_top) Traverse(h, out);
  return out;
}

HWND TopLevelOf(HWND hwnd) {
  Window* w = Get(hwnd);
  for (int guard = 0; w && (w->style & WS_CHILD) && guard < 256; ++guard) {
    Window* p = Get(w->parent);
    // A child whose parent is gone ends the climb and is itself the answer.
    if (!p) break;
    w = p;
  }
  return w ? w->hwnd : HWND();
}

Rect FrameInsets(DWORD style, DWORD exstyle) {
  int side = 0, top = 0;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the whole mask is compared; WS_DLGFRAME
  // without WS_BORDER asks for a dialog frame instead.
  bool caption = (style & WS_CAPTION) == WS_CAPTION;
  bool dlgframe =
      (exstyle & WS_EX_DLGMODALFRAME) || (style & WS_CAPTION) == WS_DLGFRAME;
  if (dlgframe) {
    side = GetSystemMetrics(SM_CXDLGFRAME);
  } else if (style & WS_THICKFRAME) {
    side = GetSystemMetrics(SM_CXFRAME);
  }
  top = side;
  if (style & WS_BORDER) {
    side += 1;
    top += 1;
  }
  // A caption includes WS_BORDER, whose pixel was added just above, so one is taken off. With a
  // frame of 4 and a caption metric of 20, the sides are 5 and the top is 5 + 19 = 24.
  if (caption) top += GetSystemMetrics(SM_CYCAPTION) - 1;
  return {side, top, side, side};
}

Rect ScreenRect(const Window& w) {
  Rect r = w.rect;
  if (w.style & WS_CHILD) {
    if (Window* p = Get(w.parent)) {
      // This and ClientScreenRect call each other up the parents until a top-level window ends the
      // climb. A child at 10,20 in a client area that starts at 105,124 lies at 115,144.
      Rect pc = ClientScreenRect(*p);
      r = r.Offset(pc.left, pc.top);
    }
  }
  return r;
}

Rect ClientScreenRect(const Window& w) {
  Rect r = ScreenRect(w);
  Rect in = FrameInsets(w.style, w.exstyle);
  Rect c{r.left + in.left, r.top + in.top, r.right - in.right,
         r.bottom - in.bottom};
  // A window smaller than its frame gets an empty client area, never one with a negative size.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

bool ReallyVisible(const Window& w) {
  const Window* p = &w;
  for (int guard = 0; p && guard < 256; ++guard) {
    if (!(p->style & WS_VISIBLE)) return false;
    if (!(p->style & WS_CHILD)) return true;
    p = Get(p->parent);
  }
  // Reached when a child's parent is missing: a window cut off from the tree is not visible.
  return false;
}

std::vector<PixelRect> VisibleParts(const Window& w, const Rect& screen_rect) {
  std::vector<PixelRect> parts;
  if (!ReallyVisible(w)) return parts;
  Rect r = screen_rect;
  // Clip to the ancestors' client areas.
  const Window* c = &w;
  for (int guard = 0; (c->style & WS_CHILD) && guard < 256; ++guard) {
    const Window* p = Get(c->parent);
    if (!p) break;
    r = r.Intersect(ClientScreenRect(*p));
    c = p;
  }
  // Parts outside the screen are dropped before the costlier subtraction starts.
  r = r.Intersect({0, 0, TheScreen().Width(), TheScreen().Height()});
  if (r.Empty()) return parts;
  parts.push_back(r.Pixel());
  // Remove what lies above: siblings above each window of the chain, and
  // the top-level windows above its top-level window.
  c = &w;
  // Climbs from the window to its top-level window. At each level only the windows above the
  // current one can cover it, and what they cover is taken away.
  for (int guard = 0; guard < 256; ++guard) {
    const std::vector<HWND>* sibs = &g_top;
    const Window* p = nullptr;
    if (c->style & WS_CHILD) {
      p = Get(c->parent);
      if (!p) break;
      sibs = &p->children;
    }
    for (HWND s : *sibs) {
      // The lists run from the top down, so reaching the window itself means nothing further on
      // can cover it.
      if (s == c->hwnd) break;
      const Window* sw = Get(s);
      if (sw && (sw->style & WS_VISIBLE)) Subtract(parts, ScreenRect(*sw));
    }
    if (!p) break;
    c = p;
  }
  return parts;
}

HWND WindowAt(int x, int y) {
  for (HWND h : g_top) {
    Window* w = Get(h);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    if (!ScreenRect(*w).Contains(x, y)) continue;
    // Descend into the children under the point.
    for (int guard = 0; guard < 256; ++guard) {
      Rect cr = ClientScreenRect(*w);
      // A point on the frame belongs to this window, not to a child.
      if (!cr.Contains(x, y)) break;
      Window* hit = nullptr;
      // The first visible child that holds the point is the topmost one there.
      for (HWND c : w->children) {
        Window* cw = Get(c);
        if (cw && (cw->style & WS_VISIBLE) && ScreenRect(*cw).Contains(x, y)) {
          hit = cw;
          break;
        }
      }
      // A disabled child stops the descent, and its parent answers for the point.
      if (!hit || (hit->style & WS_DISABLED)) break;
      w = hit;
    }
    return w->hwnd;
  }
  return HWND();
}

WndClass* FindClass(std::string_view name, HINSTANCE inst) {
  auto same = [&](const WndClass& c) {
    if (c.name.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
      if (Upper(static_cast<uint8_t>(c.name[i])) !=
          Upper(static_cast<uint8_t>(name[i])))
        return false;
    return true;
  };
  // A local class of the asking instance comes before a global one of the same name, whatever the
  // order of registration.
  for (auto& c : g_classes)
    if (!c->global && c->inst == inst && same(*c)) return c.get();
  for (auto& c : g_classes)
    if (c->global && same(*c)) return c.get();
  // A local class of another instance of the module (one module here).
  for (auto& c : g_classes)
    if (same(*c)) return c.get();
  return nullptr;
}

void StartWindows() {
  g_classes.clear();
  delete g_windows;
  g_windows = new HandleTable<Window>(0x20);
  g_top.clear();
  g_next_class_atom = 0xC000;
  g_told_rect = {};
  // Forgetting the last report makes the first visible window of a new run count as a change.
  g_told_caption.clear();
}

void DestroyAllWindows() {
  // At stop: windows still alive are dropped without messages.
  if (!g_windows) return;
  std::vector<uint16_t> all;
  // Handles are collected first, since freeing a window changes the table that is being walked.
  g_windows->ForEach([&](uint16_t v, Window&) { all.push_back(v); });
  for (uint16_t v : all) FreeWindow(HWND(v));
  g_top.clear();
}

void StopWindows() {
  // Windows go before the classes they point at.
  DestroyAllWindows();
  delete g_windows;
  g_windows = nullptr;
  g_classes.clear();
}

long LiveWindows() {
  return g_windows ? static_cast<long>(g_windows->Count()) : 0;
}

long LiveClasses() {
  long n = 0;
  for (auto& c : g_classes)
    if (!c->system) ++n;
  return n;
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;
using plat::trace::Line;

/* ---- classes ---- */

ATOM RegisterClass(const WNDCLASS FAR* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  // A name given as a number is refused here, although lookups turn such names into text.
  if (IS_INTRESOURCE(wc->lpszClassName)) return 0;
  std::string_view name = wc->lpszClassName;
  if (name.empty() || name.size() > 255) return 0;
  bool global = (wc->style & CS_GLOBALCLASS) != 0;
  for (auto& c : g_classes) {
    if (c->name.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i)
      same = Upper(static_cast<uint8_t>(c->name[i])) ==
             Upper(static_cast<uint8_t>(name[i]));
    // Two local classes of different instances may share a name; a global one on either side makes
    // it a clash.
    if (same && (c->global || global || c->inst == wc->hInstance)) return 0;
  }
  if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 4096 ||
      wc->cbWndExtra > 4096)
    return 0;
  auto c = std::make_unique<WndClass>();
  c->name = std::string(name);
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->cls_extra = wc->cbClsExtra;
  c->wnd_extra = wc->cbWndExtra;
  c->inst = wc->hInstance;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  // Only a menu name given as text is stored; for a number the field stays empty.
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName))
    c->menu_name = wc->lpszMenuName;
  c->global = global;
  c->atom = g_next_class_atom++;
  c->extra.assign(static_cast<size_t>(c->cls_extra), 0);
  ATOM atom = c->atom;
  g_classes.push_back(std::move(c));
  return atom;
}

BOOL UnregisterClass(LPCSTR name, HINSTANCE inst) {
  std::string scratch;
  std::string_view n = NameOf(name, scratch);
  if (n.empty()) return FALSE;
  WndClass* c = FindClass(n, inst);
  if (!c) return FALSE;
  // FindClass may fall back to another instance's local class, which this caller must not remove.
  if (!c->global && c->inst != inst) return FALSE;
  // A class with windows still alive stays registered.
  bool used = false;
  // Erasing a class in use would leave its windows with a dangling pointer.
  if (g_windows)
    g_windows->ForEach([&](uint16_t, Window& w) { used |= w.cls == c; });
  if (used) return FALSE;
  std::erase_if(g_classes, [&](const auto& p) { return p.get() == c; });
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR out, int size) {
  Window* w = Get(hwnd);
  if (!w || !out || size <= 0) return 0;
  CopyOut(w->cls->name, out, size);
  // The length of what was copied, which is shorter than the name if the buffer was too small.
  return static_cast<int>(std::strlen(out));
}

/* ---- creation and destruction ---- */

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style,
                    int x, int y, int width, int height, HWND parent,
                    HMENU menu, HINSTANCE inst, void FAR* param) {
  if (!g_windows || !className) return HWND();
  std::string scratch;
  WndClass* cls = FindClass(NameOf(className, scratch), inst);
  if (!cls) return HWND();
  HWND owner;
  if (style & WS_CHILD) {
    // A child cannot exist without a live parent, while a top-level window may have none.
    if (!Get(parent)) return HWND();
  } else {
    if (parent && !Get(parent)) return HWND();
    // A child passed as the parent of a top-level window is replaced by its own top-level window,
    // so owners are top-level. The parent field is then cleared, since only children use it.
    owner = TopLevelOf(parent);
    parent = HWND();
  }
  // A default x puts both coordinates at 0, and the y passed in is ignored.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    // The default is three quarters of the screen, so 640 by 480 gives 480 by 360; the height
    // passed in is ignored.
    width = TheScreen().Width() * 3 / 4;
    height = TheScreen().Height() * 3 / 4;
  }
  // Coordinates live in 16 bits, as on the platform.
  x = std::clamp(x, -0x8000, 0x7FFF);
  y = std::clamp(y, -0x8000, 0x7FFF);
  width = std::clamp(width, 0, 0x7FFF);
  height = std::clamp(height, 0, 0x7FFF);

  auto wp = std::make_unique<Window>();
  Window* w = wp.get();
  // The table owns the record from here on; w stays usable while the handle is live.
  uint16_t value = g_windows->Add(std::move(wp));
  if (!value) return HWND();
  HWND hwnd(value);
  w->hwnd = hwnd;
  w->cls = cls;
  w->proc = cls->proc;
  // WS_VISIBLE is held back until ShowWindow at the end, so the window is not painted or hit
  // before its WM_CREATE has run.
  w->style = style & ~static_cast<DWORD>(WS_VISIBLE);
  w->exstyle = exStyle;
  w->parent = parent;
  w->owner = owner;
  w->inst = inst;
  if (style & WS_CHILD) {
    // For a child the menu argument carries the control id.
    w->id = menu.value;
  } else {
    w->menu = menu;
  }
  w->rect = {x, y, x + width, y + height};
  w->text = title ? title : "";
  w->extra.assign(static_cast<size_t>(cls->wnd_extra), 0);
  if (style & WS_CHILD) {
    // A new child goes to the end of the list, below its older siblings, while a new top-level
    // window goes to the top of its band.
    Get(parent)->children.push_back(hwnd);
  } else {
    g_top.push_back(hwnd);
    RaiseTop(hwnd);
  }

  CREATESTRUCT cs{};
  cs.lpCreateParams = param;
  cs.hInstance = inst;
  cs.hMenu = menu;
  cs.hwndParent = (style & WS_CHILD) ? parent : owner;
  cs.cy = static_cast<int16_t>(height);
  cs.cx = static_cast<int16_t>(width);
  cs.y = static_cast<int16_t>(y);
  cs.x = static_cast<int16_t>(x);
  cs.style = static_cast<LONG>(style);
  cs.lpszName = title;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // The structure lives on this stack frame, so a procedure must copy what it wants to keep.
  LPARAM lcs = PtrToLParam(&cs);

  // A refusal here frees the window without WM_DESTROY; a refusal of WM_CREATE below goes through
  // DestroyTree and does send it.
  if (!Call(hwnd, WM_NCCREATE, 0, lcs)) {
    if (Get(hwnd)) {
      trace::Line("window-destroy").Num("hwnd", hwnd.value);
      Unlink(*Get(hwnd));
      FreeWindow(hwnd);
    }
    return HWND();
  }
  if (!Get(hwnd)) return HWND();
  {
    Line line("window-create");
    line.Num("hwnd", hwnd.value)
        .Text("class", cls->name)
        .Text("caption", w->text)
        .Hex("style", style, 8)
        .Hex("exstyle", exStyle, 8);
    TraceRect(line, ScreenRect(*w));
  }
  if (Call(hwnd, WM_CREATE, 0, lcs) == -1) {
    if (Get(hwnd)) {
      DestroyTree(hwnd);
    }
    return HWND();
  }
  w = Get(hwnd);
  if (!w) return HWND();
  w->created = true;
  Rect cr = ClientScreenRect(*w);
  // The first size and position are reported for the client area, the position relative to the
  // parent's client area or to the screen.
  Call(hwnd, WM_SIZE, 0,
       MAKELONG(static_cast<WORD>(cr.right - cr.left),
                static_cast<WORD>(cr.bottom - cr.top)));
  // The handle is tested after each message; while it is live, the pointer fetched before still
  // holds.
  if (!Get(hwnd)) return HWND();
  {
    Rect pc = (w->style & WS_CHILD) && Get(w->parent)
                  ? ClientScreenRect(*Get(w->parent))
                  : Rect{};
    Call(hwnd, WM_MOVE, 0,
         MAKELONG(static_cast<WORD>(cr.left - pc.left),
                  static_cast<WORD>(cr.top - pc.top)));
  }
  if (!Get(hwnd)) return HWND();
  if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY))
    Call(parent, WM_PARENTNOTIFY, WM_CREATE, MAKELONG(w->id, hwnd.value));
  if (!Get(hwnd)) return HWND();
  // Showing comes last, when the window is fully set up and its parent has been told.
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOWNORMAL);
  return Get(hwnd) ? hwnd : HWND();
}

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menu,
                  HINSTANCE inst, void FAR* param) {
  return CreateWindowEx(0, className, title, style, x, y, width, height, parent,
                        menu, inst, param);
}

BOOL DestroyWindow(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  if (w->destroying) return TRUE;
  // Set before anything is sent, so that destroying the owned windows cannot lead back into a
  // second destruction of this one.
  w->destroying = true;
  // Owned popups go first.
  std::vector<HWND> owned;
  for (HWND h : g_top) {
    Window* o = Get(h);
    if (o && o->owner == hwnd) owned.push_back(h);
  }
  // Handles were gathered first because each call changes g_top.
  for (HWND h : owned) DestroyWindow(h);
  w = Get(hwnd);
  if (!w) return TRUE;
  if ((w->style & WS_CHILD) && !(w->exstyle & WS_EX_NOPARENTNOTIFY))
    Call(w->parent, WM_PARENTNOTIFY, WM_DESTROY, MAKELONG(w->id, hwnd.value));
  w = Get(hwnd);
  if (!w) return TRUE;
  if (w->style & WS_VISIBLE) {
    // Place and visibility are read before the style bit is cleared, as ReallyVisible would then
    // say no and the area beneath would not be repainted.
    Rect old = ScreenRect(*w);
    bool was_visible = ReallyVisible(*w);
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    WindowGone(hwnd);
    if (was_visible) Expose(old);
  }
  DestroyTree(hwnd);
  LayoutChanged();
  return TRUE;
}

/* ---- showing, moving and z-order ---- */

BOOL ShowWindow(HWND hwnd, int cmd) {
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  bool was = (w->style & WS_VISIBLE) != 0;
  if (cmd == SW_HIDE) {
    if (!was) return FALSE;
    // The message goes out while the window is still visible; the procedure may destroy it, in
    // which case the earlier state is returned.
    Call(hwnd, WM_SHOWWINDOW, FALSE, 0);
    w = Get(hwnd);
    if (!w) return TRUE;
    Rect old = ScreenRect(*w);
    // Must come before the bit is cleared, or a window that was on screen would leave its picture
    // behind.
    bool seen = ReallyVisible(*w);
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (seen) Expose(old);
    LayoutChanged();
    WindowGone(hwnd);
    if (IsTopLevel(*w)) NotifyTopLevel();
    return TRUE;
  }
  if (!was) {
    Call(hwnd, WM_SHOWWINDOW, TRUE, 0);
    w = Get(hwnd);
    if (!w) return FALSE;
    // Set after WM_SHOWWINDOW, so the procedure still finds the window hidden when it is told.
    w->style |= WS_VISIBLE;
    if (IsTopLevel(*w)) {
      RaiseTop(hwnd);
      NotifyTopLevel();
    }
    InvalidateAll(*w, true);
    LayoutChanged();
  }
  bool activate = cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE &&
                  cmd != SW_SHOWMINNOACTIVE && cmd != SW_MINIMIZE;
  // Reached for a window that was already visible as well, so showing it again can activate it.
  if (activate && IsTopLevel(*w) && !(w->style & WS_DISABLED))
    ActivateWindow(hwnd, WA_ACTIVE);
  return was ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy,
                  UINT flags) {
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  // The old state is captured before any change, since the repaint below needs the place the
  // window is leaving.
  bool seen = ReallyVisible(*w);
  Rect old_screen = ScreenRect(*w);
  Rect old = w->rect;
  Rect nr = old;
  x = std::clamp(x, -0x8000, 0x7FFF);
  y = std::clamp(y, -0x8000, 0x7FFF);
  // Shifts by the difference, which keeps the size: from left 10 to x 50 all edges move by 40.
  if (!(flags & SWP_NOMOVE)) nr = nr.Offset(x - old.left, y - old.top);
  if (!(flags & SWP_NOSIZE)) {
    // Measured from the new corner, so a move and a resize in one call combine.
    nr.right = nr.left + std::clamp(cx, 0, 0x7FFF);
    nr.bottom = nr.top + std::clamp(cy, 0, 0x7FFF);
  }
  // The flags only permit a change; these tests find out whether one happened, and WM_SIZE and
  // WM_MOVE depend on them.
  bool moved = nr.left != old.left || nr.top != old.top;
  bool sized = (nr.right - nr.left) != (old.right - old.left) ||
               (nr.bottom - nr.top) != (old.bottom - old.top);
  w->rect = nr;
  bool zorder = false;
  if (!(flags & SWP_NOZORDER)) {
    zorder = true;
    if (IsTopLevel(*w)) {
      if (after == HWND_TOPMOST) {
        w->exstyle |= WS_EX_TOPMOST;
        RaiseTop(hwnd);
      } else if (after == HWND_NOTOPMOST) {
        w->exstyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
        RaiseTop(hwnd);
      } else if (after == HWND_BOTTOM) {
        LowerBottom(hwnd);
      } else if (!after) {
        RaiseTop(hwnd);
      } else if (Get(after) && after != hwnd) {
        std::erase(g_top, hwnd);
        auto it = std::find(g_top.begin(), g_top.end(), after);
        // Placing one position later in the list means directly below the other window; if that
        // window is not in the list, the end is used.
        g_top.insert(it == g_top.end() ? it : it + 1, hwnd);
      }
    } else if (Window* p = Get(w->parent)) {
      auto& sib = p->children;
      std::erase(sib, hwnd);
      if (after == HWND_BOTTOM) {
        sib.push_back(hwnd);
      } else if (!after || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        sib.insert(sib.begin(), hwnd);
      } else {
        auto it = std::find(sib.begin(), sib.end(), after);
        sib.insert(it == sib.end() ? it : it + 1, hwnd);
      }
    }
  }
  if (flags & SWP_HIDEWINDOW) {
    ShowWindow(hwnd, SW_HIDE);
  }
  w = Get(hwnd);
  if (!w) return TRUE;
  bool redraw = !(flags & SWP_NOREDRAW);
  if (seen && redraw && (moved || sized || zorder)) {
    // The area left behind is exposed for the windows beneath, then the window itself is painted
    // whole in its new place.
    Expose(old_screen);
    InvalidateAll(*w, true);
  } else if (seen && (moved || sized)) {
    InvalidateAll(*w, true);
  }
  if (moved || sized) {
    Rect cr = ClientScreenRect(*w);
    if (sized)
      Call(hwnd, WM_SIZE, 0,
           MAKELONG(static_cast<WORD>(cr.right - cr.left),
                    static_cast<WORD>(cr.bottom - cr.top)));
    // The handle is tested because WM_SIZE may have destroyed the window.
    if (moved && Get(hwnd)) {
      Window* p = (w->style & WS_CHILD) ? Get(w->parent) : nullptr;
      Rect pc = p ? ClientScreenRect(*p) : Rect{};
      Call(hwnd, WM_MOVE, 0,
           MAKELONG(static_cast<WORD>(cr.left - pc.left),
                    static_cast<WORD>(cr.top - pc.top)));
    }
  }
  w = Get(hwnd);
  if (!w) return TRUE;
  if (moved || sized || zorder) LayoutChanged();
  if (IsTopLevel(*w) && (moved || sized)) NotifyTopLevel();
  if (flags & SWP_SHOWWINDOW) {
    ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  } else if (!(flags & SWP_NOACTIVATE) && !(flags & SWP_HIDEWINDOW) &&
             IsTopLevel(*w) && (w->style & WS_VISIBLE) && zorder &&
             after != HWND_BOTTOM) {
    ActivateWindow(hwnd, WA_ACTIVE);
  }
  return TRUE;
}

void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // SWP_NOZORDER makes the null window passed as the neighbour meaningless.
  SetWindowPos(hwnd, HWND(), x, y, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

/* ---- geometry ---- */

void GetWindowRect(HWND hwnd, RECT FAR* rect) {
  if (!rect) return;
  Window* w = Get(hwnd);
  if (!w) {
    // A null handle stands for the whole screen; a stale one leaves the caller's rectangle as it
    // was.
    if (!hwnd)
      *rect = ToRECT({0, 0, TheScreen().Width(), TheScreen().Height()});
    return;
  }
  *rect = ToRECT(ScreenRect(*w));
}

void GetClientRect(HWND hwnd, RECT FAR* rect) {
  if (!rect) return;
  Window* w = Get(hwnd);
  if (!w) {
    if (!hwnd)
      *rect = ToRECT({0, 0, TheScreen().Width(), TheScreen().Height()});
    return;
  }
  // Client coordinates start at 0,0 by definition, so only the size carries information.
  Rect c = ClientScreenRect(*w);
  *rect = ToRECT({0, 0, c.right - c.left, c.bottom - c.top});
}

void ClientToScreen(HWND hwnd, POINT FAR* pt) {
  Window* w = Get(hwnd);
  if (!w || !pt) return;
  Rect c = ClientScreenRect(*w);
  pt->x = static_cast<int16_t>(pt->x + c.left);
  pt->y = static_cast<int16_t>(pt->y + c.top);
}

void ScreenToClient(HWND hwnd, POINT FAR* pt) {
  Window* w = Get(hwnd);
  if (!w || !pt) return;
  Rect c = ClientScreenRect(*w);
  pt->x = static_cast<int16_t>(pt->x - c.left);
  pt->y = static_cast<int16_t>(pt->y - c.top);
}

BOOL AdjustWindowRectEx(RECT FAR* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  Rect in = FrameInsets(style, exStyle);
  // The menu bar is not part of the frame insets and is added only at the top. A client area of
  // 0,0,100,50 with insets 5,24,5,5 and no menu becomes -5,-24,105,55.
  int m = menu ? GetSystemMetrics(SM_CYMENU) : 0;
  rect->left = static_cast<int16_t>(rect->left - in.left);
  rect->top = static_cast<int16_t>(rect->top - in.top - m);
  rect->right = static_cast<int16_t>(rect->right + in.right);
  rect->bottom = static_cast<int16_t>(rect->bottom + in.bottom);
  return TRUE;
}

BOOL AdjustWindowRect(RECT FAR* rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

HWND WindowFromPoint(POINT pt) { return WindowAt(pt.x, pt.y); }

/* ---- words and longs ---- */

namespace {

// The whole value must fit: in 4 extra bytes a 2-byte value can sit at index 2 but not at 3.
// Negative indexes that the callers do not know by name are refused here too. The copy goes by
// bytes, as the index need not be aligned.
template <class T>
bool ReadExtra(const std::vector<uint8_t>& bytes, int index, T& out) {
  if (index < 0 || static_cast<size_t>(index) + sizeof(T) > bytes.size())
    return false;
  std::memcpy(&out, bytes.data() + index, sizeof(T));
  return true;
}

template <class T>
bool WriteExtra(std::vector<uint8_t>& bytes, int index, T value) {
  if (index < 0 || static_cast<size_t>(index) + sizeof(T) > bytes.size())
    return false;
  std::memcpy(bytes.data() + index, &value, sizeof(T));
  return true;
}

}  // namespace

LONG GetWindowLong(HWND hwnd, int index) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE:
      return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exstyle);
    case GWL_WNDPROC:
      // The procedure goes out as a number from the far pointer table, which SetWindowLong and
      // LongToWndProc can turn back.
      return WndProcToLong(w->proc);
    default: {
      LONG v = 0;
      ReadExtra(w->extra, index, v);
      return v;
    }
  }
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  // Read before the change, so a subclassing program gets the former procedure to pass messages on
  // to.
  LONG old = GetWindowLong(hwnd, index);
  switch (index) {
    case GWL_STYLE:
      w->style = static_cast<DWORD>(value);
      break;
    case GWL_EXSTYLE:
      w->exstyle = static_cast<DWORD>(value);
      break;
    case GWL_WNDPROC: {
      WNDPROC p = LongToWndProc(value);
      // A number that leads to no procedure is refused, and the old one stays in place.
      if (!p) return 0;
      w->proc = p;
      break;
    }
    default:
      if (!WriteExtra(w->extra, index, value)) return 0;
  }
  return old;
}

WORD GetWindowWord(HWND hwnd, int index) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWW_HINSTANCE:
      return w->inst.value;
    case GWW_HWNDPARENT:
      if (w->style & WS_CHILD)
        return w->parent_word_cleared ? 0 : w->parent.value;
      return w->owner.value;
    case GWW_ID:
      // One index serves two fields: the control id for children, the menu handle for top-level
      // windows.
      return (w->style & WS_CHILD) ? w->id : w->menu.value;
    default: {
      WORD v = 0;
      ReadExtra(w->extra, index, v);
      return v;
    }
  }
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  WORD old = GetWindowWord(hwnd, index);
  switch (index) {
    case GWW_HINSTANCE:
      w->inst = HINSTANCE(value);
      break;
    case GWW_HWNDPARENT:
      if (value && !Get(HWND(value))) return 0;
      if (w->style & WS_CHILD) {
        if (!value) {
          // Only the answer changes; the window stays linked, clipped and placed under its real
          // parent.
          w->parent_word_cleared = true;
        } else if (HWND(value) != w->parent) {
          // SetParent does the relinking and returns null when it refuses, for example because of
          // a ring.
          if (!SetParent(hwnd, HWND(value))) return 0;
          w->parent_word_cleared = false;
        } else {
          w->parent_word_cleared = false;
        }
        break;
      }
      // An owner never ends up owned by what it owns.
      if (value == hwnd.value || (value && OwnedBy(*Get(HWND(value)), hwnd)))
        return 0;
      w->owner = HWND(value);
      break;
    case GWW_ID:
      if (w->style & WS_CHILD) {
        w->id = value;
      } else {
        w->menu = HMENU(value);
      }
      break;
    default:
      if (!WriteExtra(w->extra, index, value)) return 0;
  }
  return old;
}

WORD GetClassWord(HWND hwnd, int index) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  switch (index) {
    case GCW_HBRBACKGROUND:
      // Class values live in the shared record, so the answer is the same for all windows of the
      // class.
      return w->cls->background.value;
    case GCW_HCURSOR:
      return w->cls->cursor.value;
    case GCW_HICON:
      return w->cls->icon.value;
    case GCW_STYLE:
      return static_cast<WORD>(w->cls->style);
    case GCW_CBWNDEXTRA:
      return static_cast<WORD>(w->cls->wnd_extra);
    case GCW_CBCLSEXTRA:
      return static_cast<WORD>(w->cls->cls_extra);
    case GCW_HMODULE:
      return w->cls->inst.value;
    default: {
      WORD v = 0;
      ReadExtra(w->cls->extra, index, v);
      return v;
    }
  }
}

WORD SetClassWord(HWND hwnd, int index, WORD value) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  WORD old = GetClassWord(hwnd, index);
  switch (index) {
    case GCW_HBRBACKGROUND:
      // Changes the record that all windows of this class share, not just the one named by the
      // handle.
      w->cls->background = HBRUSH(value);
      break;
    case GCW_HCURSOR:
      w->cls->cursor = HCURSOR(value);
      break;
    case GCW_HICON:
      w->cls->icon = HICON(value);
      break;
    case GCW_STYLE:
      w->cls->style = value;
      break;
    default:
      if (!WriteExtra(w->cls->extra, index, value)) return 0;
  }
  return old;
}

LONG GetClassLong(HWND hwnd, int index) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  // The procedure of the class, not of the window, so subclassing this window does not show here.
  if (index == GCL_WNDPROC) return WndProcToLong(w->cls->proc);
  LONG v = 0;
  ReadExtra(w->cls->extra, index, v);
  return v;
}

/* ---- relations ---- */

HWND GetParent(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) return HWND();
  // For a child this is the parent, for a top-level window the owner.
  if (w->style & WS_CHILD) return w->parent_word_cleared ? HWND() : w->parent;
  return w->owner;
}

HWND SetParent(HWND hwnd, HWND parent) {
  Window* w = Get(hwnd);
  // A window cannot be put under itself or its own descendants, which would tie the tree into a
  // ring.
  if (!w || !(w->style & WS_CHILD) || !Get(parent) || parent == hwnd ||
      IsChild(hwnd, parent))
    return HWND();
  HWND old = w->parent;
  // Taken under the old parent, so that the window can keep its place on the screen.
  Rect sr = ScreenRect(*w);
  Unlink(*w);
  w->parent = parent;
  Get(parent)->children.insert(Get(parent)->children.begin(), hwnd);
  Rect pc = ClientScreenRect(*Get(parent));
  // Back to parent coordinates: a window at 200,150 on screen under a client area that starts at
  // 120,100 is stored at 80,50.
  w->rect = sr.Offset(-pc.left, -pc.top);
  if (ReallyVisible(*w)) {
    Expose(sr);
    InvalidateAll(*w, true);
  }
  LayoutChanged();
  return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  Window* w = Get(hwnd);
  if (!w) return HWND();
  const std::vector<HWND>* sibs = &g_top;
  if (w->style & WS_CHILD) {
    Window* p = Get(w->parent);
    if (!p) return HWND();
    sibs = &p->children;
  }
  switch (cmd) {
    case GW_HWNDFIRST:
      return sibs->empty() ? HWND() : sibs->front();
    case GW_HWNDLAST:
      return sibs->empty() ? HWND() : sibs->back();
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
      auto it = std::find(sibs->begin(), sibs->end(), hwnd);
      if (it == sibs->end()) return HWND();
      // Next means one further down in the order, previous one further up; past either end the
      // answer is null.
      if (cmd == GW_HWNDNEXT) return it + 1 == sibs->end() ? HWND() : *(it + 1);
      return it == sibs->begin() ? HWND() : *(it - 1);
    }
    case GW_OWNER:
      return (w->style & WS_CHILD) ? HWND() : w->owner;
    case GW_CHILD:
      return w->children.empty() ? HWND() : w->children.front();
  }
  return HWND();
}

HWND GetTopWindow(HWND hwnd) {
  // Without a window the question is about the top-level list.
  if (!hwnd) return g_top.empty() ? HWND() : g_top.front();
  return GetWindow(hwnd, GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = Get(hwnd);
  for (int guard = 0; w && (w->style & WS_CHILD) && guard < 256; ++guard) {
    // Matches at any depth. A window is not its own child, and owned windows do not count, because
    // the walk goes on only through WS_CHILD windows.
    if (w->parent == parent) return TRUE;
    w = Get(w->parent);
  }
  return FALSE;
}

BOOL IsWindow(HWND hwnd) { return Get(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = Get(hwnd);
  return w && ReallyVisible(*w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND) { return FALSE; }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  bool was_disabled = (w->style & WS_DISABLED) != 0;
  // WM_ENABLE is sent only when the state really changes.
  if (enable && was_disabled) {
    w->style &= ~static_cast<DWORD>(WS_DISABLED);
    Call(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !was_disabled) {
    w->style |= WS_DISABLED;
    // Capture and focus are given up before WM_ENABLE, so a disabled window is not left with the
    // mouse or keyboard.
    if (S().capture == hwnd) ReleaseCapture();
    HWND f = S().focus;
    // Focus is also dropped when it sits in a descendant of the disabled window.
    if (f && (f == hwnd || IsChild(hwnd, f))) SetFocus(HWND());
    Call(hwnd, WM_ENABLE, FALSE, 0);
  }
  return was_disabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Get(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

/* ---- text ---- */

void SetWindowText(HWND hwnd, LPCSTR text) {
  if (!Get(hwnd)) return;
  // Sent as a message so a control can handle its own text; DefText stores it for the rest.
  SendMessage(hwnd, WM_SETTEXT, 0, PtrToLParam(text ? text : ""));
}

int GetWindowText(HWND hwnd, LPSTR out, int size) {
  if (!Get(hwnd) || !out || size <= 0) return 0;
  // Leaves a valid empty string if the procedure does not answer the message.
  out[0] = '\0';
  return static_cast<int>(
      SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(std::min(size, 0xFFFF)),
                  PtrToLParam(out)));
}

int GetWindowTextLength(HWND hwnd) {
  if (!Get(hwnd)) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

namespace plat::user {
// DefWindowProc's text messages.
LRESULT DefText(Window& w, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT: {
      const char* t = static_cast<const char*>(LParamToPtr(lParam));
      w.text = t ? t : "";
      // Only a visible title bar shows the text, so other windows need no redraw of their frame.
      if (IsTopLevel(w) && (w.style & WS_CAPTION) == WS_CAPTION &&
          ReallyVisible(w))
        DrawFrame(w);
      // The caption may be the one that was reported to the backend, which compares it before
      // telling.
      if (IsTopLevel(w)) NotifyTopLevel();
      return TRUE;
    }
    case WM_GETTEXT: {
      char* out = static_cast<char*>(LParamToPtr(lParam));
      if (!out || wParam == 0) return 0;
      // The count in wParam includes the terminator, while the length returned does not.
      CopyOut(w.text, out, wParam);
      return static_cast<LRESULT>(std::strlen(out));
    }
    case WM_GETTEXTLENGTH:
      // The full length without the terminator, so a buffer for WM_GETTEXT needs one byte more.
      return static_cast<LRESULT>(w.text.size());
  }
  return 0;
}
}  // namespace plat::user
