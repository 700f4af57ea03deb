// The window tree and z-order: the window table, the top-level order in
// bands (topmost, owned above owners), parents, owners, siblings, enabling.
#include <algorithm>

#include "user/user_state.h"
#include "user/window_internal.h"

namespace plat::user {
namespace {

// Owned windows stay above their owners; a window owned by a topmost
// window belongs to the topmost band.
bool InTopmostBand(const Window& w) {
  const Window* p = &w;
  for (int guard = 0; p && guard < 64; ++guard) {
    if (p->exstyle & WS_EX_TOPMOST) return true;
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
  for (HWND h : State().top) {
    Window* o = Get(h);
    if (o && OwnedBy(*o, hwnd)) moved.push_back(h);
  }
  moved.push_back(hwnd);
  std::erase_if(State().top, [&](HWND h) {
    return std::find(moved.begin(), moved.end(), h) != moved.end();
  });
  bool topmost = InTopmostBand(*w);
  size_t at = 0;
  if (!topmost) {
    while (at < State().top.size() && Get(State().top[at]) &&
           InTopmostBand(*Get(State().top[at])))
      ++at;
  }
  State().top.insert(State().top.begin() + static_cast<long>(at), moved.begin(),
                     moved.end());
}

void LowerBottom(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) return;
  std::erase(State().top, hwnd);
  bool topmost = InTopmostBand(*w);
  size_t at = State().top.size();
  if (topmost) {
    at = 0;
    while (at < State().top.size() && Get(State().top[at]) &&
           InTopmostBand(*Get(State().top[at])))
      ++at;
  }
  State().top.insert(State().top.begin() + static_cast<long>(at), hwnd);
}

void Traverse(HWND h, std::vector<HWND>& out) {
  Window* w = Get(h);
  if (!w) return;
  out.push_back(h);
  for (HWND c : w->children) Traverse(c, out);
}

}  // namespace

HandleTable<Window>* WindowTable() {
  return Running() ? &State().windows : nullptr;
}

bool OwnedBy(const Window& w, HWND owner) {
  const Window* p = Get(w.owner);
  for (int guard = 0; p && guard < 64; ++guard) {
    if (p->hwnd == owner) return true;
    p = Get(p->owner);
  }
  return false;
}

void Link(Window& w) {
  if (w.style & WS_CHILD) {
    Get(w.parent)->children.push_back(w.hwnd);
  } else {
    State().top.push_back(w.hwnd);
    RaiseTop(w.hwnd);
  }
}

void Unlink(Window& w) {
  if (Window* p = Get(w.parent); p && (w.style & WS_CHILD)) {
    std::erase(p->children, w.hwnd);
  } else {
    std::erase(State().top, w.hwnd);
  }
}

void Restack(Window& window, HWND after) {
  Window* w = &window;
  HWND hwnd = w->hwnd;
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
      std::erase(State().top, hwnd);
      auto it = std::find(State().top.begin(), State().top.end(), after);
      State().top.insert(it == State().top.end() ? it : it + 1, hwnd);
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

bool ClassInUse(const WndClass* c) {
  bool used = false;
  if (Running())
    State().windows.ForEach([&](uint16_t, Window& w) { used |= w.cls == c; });
  return used;
}

void RaiseTopLevel(HWND hwnd) { RaiseTop(hwnd); }

Window* Get(HWND hwnd) {
  return Running() && hwnd.value ? State().windows.Get(hwnd.value) : nullptr;
}

bool IsTopLevel(const Window& w) { return !(w.style & WS_CHILD); }

const std::vector<HWND>& TopLevel() {
  static const std::vector<HWND> none;
  return Running() ? State().top : none;
}

std::vector<HWND> AllWindows() {
  std::vector<HWND> out;
  for (HWND h : State().top) Traverse(h, out);
  return out;
}

HWND TopLevelOf(HWND hwnd) {
  Window* w = Get(hwnd);
  for (int guard = 0; w && (w->style & WS_CHILD) && guard < 256; ++guard) {
    Window* p = Get(w->parent);
    if (!p) break;
    w = p;
  }
  return w ? w->hwnd : HWND();
}

void DestroyAllWindows() {
  // At stop: windows still alive are dropped without messages.
  if (!Running()) return;
  std::vector<uint16_t> all;
  State().windows.ForEach([&](uint16_t v, Window&) { all.push_back(v); });
  for (uint16_t v : all) FreeWindow(HWND(v));
  State().top.clear();
}

long LiveWindows() {
  return Running() ? static_cast<long>(State().windows.Count()) : 0;
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;

HWND GetParent(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) return HWND();
  if (w->style & WS_CHILD) return w->parent_word_cleared ? HWND() : w->parent;
  return w->owner;
}

HWND SetParent(HWND hwnd, HWND parent) {
  Window* w = Get(hwnd);
  if (!w || !(w->style & WS_CHILD) || !Get(parent) || parent == hwnd ||
      IsChild(hwnd, parent))
    return HWND();
  HWND old = w->parent;
  PixelRect sr = ScreenRect(*w);
  Unlink(*w);
  w->parent = parent;
  Get(parent)->children.insert(Get(parent)->children.begin(), hwnd);
  PixelRect pc = ClientScreenRect(*Get(parent));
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
  const std::vector<HWND>* sibs = &State().top;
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
  if (!hwnd) return TopLevel().empty() ? HWND() : TopLevel().front();
  return GetWindow(hwnd, GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = Get(hwnd);
  for (int guard = 0; w && (w->style & WS_CHILD) && guard < 256; ++guard) {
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
  if (enable && was_disabled) {
    w->style &= ~static_cast<DWORD>(WS_DISABLED);
    Call(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !was_disabled) {
    w->style |= WS_DISABLED;
    // A press held inside the window ends: its holder hears of it, and
    // no input reaches it any more.
    HWND c = S().capture;
    if (c && (c == hwnd || IsChild(hwnd, c))) {
      ReleaseCapture();
      Call(c, WM_CANCELMODE, 0, 0);
    }
    HWND f = S().focus;
    if (f && (f == hwnd || IsChild(hwnd, f))) SetFocus(HWND());
    Call(hwnd, WM_ENABLE, FALSE, 0);
  }
  return was_disabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Get(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}
