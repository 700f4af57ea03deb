// Window classes: registration, lookup by name (case-insensitive in code
// page 1252, local before global), the class words and longs.
#include <algorithm>
#include <cstring>

#include "user/user_state.h"
#include "user/window_internal.h"

namespace plat::user {
namespace {

// Keeps the registered window classes in the running state's list and reads or changes them
// through a window's handle. Registration and lookup fold names with the same case rule, so a name
// that one finds equal the other does too. Each record is held by its own unique_ptr, so the
// pointers that windows keep stay valid as the list grows. Windows share their class record, so a
// changed class word shows for all of them.
uint8_t Upper(uint8_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // 0xF7 is the division sign, which sits among the lower-case letters but has no upper case.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  // These three pairs lie 16 apart: 0x9A folds to 0x8A.
  if (c == 0x9A || c == 0x9C || c == 0x9E) return c - 16;
  // Taking 32 off 0xFF would give 0xDF, a different letter, so its capital is named outright.
  if (c == 0xFF) return 0x9F;
  return c;
}

}  // namespace

// The view points into scratch or into the caller's string, so both must outlive it. An integer
// name of 32770 becomes "#32770"; null gives an empty view.
std::string_view NameOf(LPCSTR name, std::string& scratch) {
  if (!name) return {};
  if (IS_INTRESOURCE(name)) {
    scratch = "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return scratch;
  }
  return name;
}

WndClass* FindClass(std::string_view name, HINSTANCE inst) {
  if (!Running()) return nullptr;
  auto same = [&](const WndClass& c) {
    if (c.name.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
      if (Upper(static_cast<uint8_t>(c.name[i])) !=
          Upper(static_cast<uint8_t>(name[i])))
        return false;
    return true;
  };
  // The passes run from the narrowest match to the widest, so an instance's own class hides a
  // global one of the same name.
  for (auto& c : State().classes)
    if (!c->global && c->inst == inst && same(*c)) return c.get();
  for (auto& c : State().classes)
    if (c->global && same(*c)) return c.get();
  // A local class of another instance of the module (one module here).
  for (auto& c : State().classes)
    if (same(*c)) return c.get();
  return nullptr;
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;

ATOM RegisterClass(const WNDCLASS FAR* wc) {
  if (!Running() || !wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  if (IS_INTRESOURCE(wc->lpszClassName)) return 0;
  std::string_view name = wc->lpszClassName;
  if (name.empty() || name.size() > 255) return 0;
  bool global = (wc->style & CS_GLOBALCLASS) != 0;
  for (auto& c : State().classes) {
    if (c->name.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i)
      same = Upper(static_cast<uint8_t>(c->name[i])) ==
             Upper(static_cast<uint8_t>(name[i]));
    // Local classes of different instances may share a name; a global class shares its name with
    // none, whichever was registered first.
    if (same && (c->global || global || c->inst == wc->hInstance)) return 0;
  }
  // Negative sizes must be refused here, since they are later cast to size_t for the extra bytes.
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
  // Only a menu given by string is recorded; an integer resource leaves menu_name empty.
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName))
    c->menu_name = wc->lpszMenuName;
  c->global = global;
  c->atom = State().next_class_atom++;
  c->extra.assign(static_cast<size_t>(c->cls_extra), 0);
  // Read before the move below, which leaves c null.
  ATOM atom = c->atom;
  State().classes.push_back(std::move(c));
  return atom;
}

BOOL UnregisterClass(LPCSTR name, HINSTANCE inst) {
  std::string scratch;
  std::string_view n = NameOf(name, scratch);
  if (n.empty()) return FALSE;
  WndClass* c = FindClass(n, inst);
  if (!c) return FALSE;
  // FindClass can fall back to another instance's local class, which this caller may use but not
  // remove.
  if (!c->global && c->inst != inst) return FALSE;
  // A class with windows still alive stays registered.
  if (ClassInUse(c)) return FALSE;
  std::erase_if(State().classes, [&](const auto& p) { return p.get() == c; });
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR out, int size) {
  Window* w = Get(hwnd);
  if (!w || !out || size <= 0) return 0;
  CopyOut(w->cls->name, out, size);
  // The length is measured in the buffer, so it describes the copied text rather than the full
  // class name.
  return static_cast<int>(std::strlen(out));
}

WORD GetClassWord(HWND hwnd, int index) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  switch (index) {
    case GCW_HBRBACKGROUND:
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
      // Starts at 0 so that an index ReadExtra can't fill answers 0.
      WORD v = 0;
      ReadExtra(w->cls->extra, index, v);
      return v;
    }
  }
}

WORD SetClassWord(HWND hwnd, int index, WORD value) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  // Taken before the switch overwrites it, since the caller gets the previous value. A failed
  // write to the extra bytes returns 0 instead.
  WORD old = GetClassWord(hwnd, index);
  switch (index) {
    case GCW_HBRBACKGROUND:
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
  // This is the class's procedure; each window got its own copy when it was created.
  if (index == GCL_WNDPROC) return WndProcToLong(w->cls->proc);
  LONG v = 0;
  ReadExtra(w->cls->extra, index, v);
  return v;
}
