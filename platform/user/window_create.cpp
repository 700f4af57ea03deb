// Creation and destruction of windows: CreateWindowEx with its messages
// and trace line, DestroyWindow (owned popups first, children, then the
// window), and the end of every window at stop.
#include <algorithm>

#include "core/runtime.h"
#include "user/dialog_internal.h"
#include "user/window_internal.h"

namespace plat::user {

// Builds windows and takes them down around the messages their procedures must see. CreateWindowEx
// makes and links the record, sends the creation messages and the first size and position, then
// shows the window; DestroyWindow hides it, then destroys its tree. A procedure may destroy its
// window during a message, so code here looks the handle up again through Get before going on.
// FreeWindow is the last step of both a refused creation and a destruction, and removes the record
// only after the other parts have let go of the handle.
void FreeWindow(HWND hwnd) {
  dialogs::ForgetDialog(hwnd);
  ForgetWindow(hwnd);
  ForgetMenus(hwnd);
  ReleaseWindowDCs(hwnd);
  if (HandleTable<Window>* table = WindowTable()) table->Remove(hwnd.value);
}

namespace {

// The destruction of one window and its children, after it was hidden:
// WM_DESTROY to the window, then the children are destroyed, then
// WM_NCDESTROY, and the handle is freed.
void DestroyTree(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) return;
  // Makes a DestroyWindow call from within the messages below return at once, and makes a parent's
  // loop skip this window.
  w->destroying = true;
  WindowGone(hwnd);
  Call(hwnd, WM_DESTROY, 0, 0);
  w = Get(hwnd);
  if (!w) return;
  // A copy, because each destroyed child is unlinked from the tree while the loop runs.
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) {
    Window* cw = Get(c);
    if (cw && !cw->destroying) DestroyTree(c);
  }
  w = Get(hwnd);
  if (!w) return;
  Call(hwnd, WM_NCDESTROY, 0, 0);
  trace::Line("window-destroy").Num("hwnd", hwnd.value);
  w = Get(hwnd);
  if (!w) return;
  Unlink(*w);
  FreeWindow(hwnd);
}

// The record of a new window as `cs` describes it, linked into the tree;
// null when the table is full.
Window* NewWindow(HandleTable<Window>& table, WndClass* cls,
                  const CREATESTRUCT& cs, HWND parent, HWND owner) {
  auto wp = std::make_unique<Window>();
  // The table takes ownership on the next line, so the plain pointer is kept to fill in the
  // record.
  Window* w = wp.get();
  uint16_t value = table.Add(std::move(wp));
  if (!value) return nullptr;
  DWORD style = static_cast<DWORD>(cs.style);
  w->hwnd = HWND(value);
  w->cls = cls;
  w->proc = cls->proc;
  // WS_VISIBLE is held back until creation has succeeded; CreateWindowEx then shows the window
  // through ShowWindow.
  w->style = style & ~static_cast<DWORD>(WS_VISIBLE);
  w->exstyle = cs.dwExStyle;
  w->parent = parent;
  w->owner = owner;
  w->inst = cs.hInstance;
  // The menu argument has two meanings: a child gets its control id from it, other windows a menu
  // handle.
  if (style & WS_CHILD) {
    w->id = cs.hMenu.value;
  } else {
    w->menu = cs.hMenu;
  }
  // Position and size become edges: x 10 with cx 100 gives left 10 and right 110.
  w->rect = {cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
  w->text = cs.lpszName ? cs.lpszName : "";
  w->extra.assign(static_cast<size_t>(cls->wnd_extra), 0);
  Link(*w);
  return w;
}

// WM_NCCREATE, the window's trace line, WM_CREATE; false when the window
// refused or is gone.
bool SendCreation(HWND hwnd, const CREATESTRUCT& cs) {
  LPARAM lcs = PtrToLParam(&cs);
  // A refusal here frees the window without WM_DESTROY or WM_NCDESTROY, and its trace shows a
  // destroy line with no create line before it.
  if (!Call(hwnd, WM_NCCREATE, 0, lcs)) {
    if (Get(hwnd)) {
      trace::Line("window-destroy").Num("hwnd", hwnd.value);
      Unlink(*Get(hwnd));
      FreeWindow(hwnd);
    }
    return false;
  }
  Window* w = Get(hwnd);
  if (!w) return false;
  {
    trace::Line line("window-create");
    line.Num("hwnd", hwnd.value)
        .Text("class", w->cls->name)
        .Text("caption", w->text)
        .Hex("style", static_cast<DWORD>(cs.style), 8)
        .Hex("exstyle", cs.dwExStyle, 8);
    TraceRect(line, ScreenRect(*w));
  }
  // By now the window counts as made, so a refusal goes through DestroyTree, and the window and
  // any children get their destruction messages.
  if (Call(hwnd, WM_CREATE, 0, lcs) == -1) {
    if (Get(hwnd)) DestroyTree(hwnd);
    return false;
  }
  return Get(hwnd) != nullptr;
}

// WM_SIZE and WM_MOVE of the window's first place; false when it is gone.
bool SendFirstPlace(HWND hwnd) {
  Window* w = Get(hwnd);
  PixelRect cr = ClientScreenRect(*w);
  Call(hwnd, WM_SIZE, 0,
       MAKELONG(static_cast<WORD>(cr.right - cr.left),
                static_cast<WORD>(cr.bottom - cr.top)));
  if (!Get(hwnd)) return false;
  // A child's position is relative to its parent's client area: a client corner at (110, 95) in a
  // parent whose client area starts at (100, 80) gives (10, 15). For other windows the zero
  // rectangle leaves screen coordinates.
  PixelRect pc = (w->style & WS_CHILD) && Get(w->parent)
                     ? ClientScreenRect(*Get(w->parent))
                     : PixelRect{};
  Call(hwnd, WM_MOVE, 0,
       MAKELONG(static_cast<WORD>(cr.left - pc.left),
                static_cast<WORD>(cr.top - pc.top)));
  return Get(hwnd) != nullptr;
}

}  // namespace
}  // namespace plat::user

using namespace plat;
using namespace plat::user;

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style,
                    int x, int y, int width, int height, HWND parent,
                    HMENU menu, HINSTANCE inst, void FAR* param) {
  HandleTable<Window>* table = WindowTable();
  if (!table || !className) return HWND();
  std::string scratch;
  WndClass* cls = FindClass(NameOf(className, scratch), inst);
  if (!cls) return HWND();
  HWND owner;
  if (style & WS_CHILD) {
    if (!Get(parent)) return HWND();
  } else {
    if (parent && !Get(parent)) return HWND();
    // Without WS_CHILD the parent argument names an owner. A child given there is replaced by its
    // top-level window, and the new window has no parent.
    owner = TopLevelOf(parent);
    parent = HWND();
  }
  // A default x discards y too, and a default width discards the height. On a 640 by 480 screen
  // the default size is 480 by 360.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = TheScreen().Width() * 3 / 4;
    height = TheScreen().Height() * 3 / 4;
  }
  // Coordinates live in 16 bits, as on the platform.
  CREATESTRUCT cs{};
  cs.lpCreateParams = param;
  cs.hInstance = inst;
  cs.hMenu = menu;
  cs.hwndParent = (style & WS_CHILD) ? parent : owner;
  // Clamping before the cast keeps large values from changing sign: an x of 40000 becomes 32767,
  // where the cast alone would give -25536. Negative sizes become 0.
  cs.cy = static_cast<int16_t>(std::clamp(height, 0, 0x7FFF));
  cs.cx = static_cast<int16_t>(std::clamp(width, 0, 0x7FFF));
  cs.y = static_cast<int16_t>(std::clamp(y, -0x8000, 0x7FFF));
  cs.x = static_cast<int16_t>(std::clamp(x, -0x8000, 0x7FFF));
  cs.style = static_cast<LONG>(style);
  cs.lpszName = title;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  Window* w = NewWindow(*table, cls, cs, parent, owner);
  if (!w) return HWND();
  HWND hwnd = w->hwnd;
  if (!SendCreation(hwnd, cs)) return HWND();
  // SendCreation returns true only for a window that still exists, so this lookup can't be null.
  Get(hwnd)->created = true;
  if (!SendFirstPlace(hwnd)) return HWND();
  if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY))
    Call(parent, WM_PARENTNOTIFY, WM_CREATE,
         MAKELONG(Get(hwnd)->id, hwnd.value));
  if (!Get(hwnd)) return HWND();
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOWNORMAL);
  // Showing the window can end its life as well, so the handle is checked once more before it is
  // returned.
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
  // A nested call, say from a WM_DESTROY handler, reports success and leaves the work to the outer
  // call.
  if (w->destroying) return TRUE;
  w->destroying = true;
  // Owned popups go first.
  std::vector<HWND> owned;
  // The handles are gathered first because destroying a popup changes the top-level list. The
  // recursion also takes popups owned by those popups.
  for (HWND h : TopLevel()) {
    Window* o = Get(h);
    if (o && o->owner == hwnd) owned.push_back(h);
  }
  for (HWND h : owned) DestroyWindow(h);
  w = Get(hwnd);
  if (!w) return TRUE;
  if ((w->style & WS_CHILD) && !(w->exstyle & WS_EX_NOPARENTNOTIFY))
    Call(w->parent, WM_PARENTNOTIFY, WM_DESTROY, MAKELONG(w->id, hwnd.value));
  w = Get(hwnd);
  if (!w) return TRUE;
  if (w->style & WS_VISIBLE) {
    PixelRect old = ScreenRect(*w);
    // The rectangle and visibility must be read before WS_VISIBLE is cleared, or the window would
    // count as hidden and the area it covered would not be exposed.
    bool was_visible = ReallyVisible(*w);
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    WindowGone(hwnd);
    if (was_visible) Expose(old);
  }
  DestroyTree(hwnd);
  // Done once after the whole tree is gone, so the window DCs and the backend see the final
  // layout.
  LayoutChanged();
  NotifyTopLevel();
  return TRUE;
}
