// Window words and longs (styles, procedure, parent, id, extra bytes) and
// the window text with DefWindowProc's text messages.
#include <algorithm>
#include <cstring>

#include "user/window_internal.h"

namespace plat::user {

void CopyOut(const std::string& s, LPSTR out, int size) {
  if (!out || size <= 0) return;
  size_t n = std::min<size_t>(s.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;

LONG GetWindowLong(HWND hwnd, int index) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE:
      return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exstyle);
    case GWL_WNDPROC:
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
          w->parent_word_cleared = true;
        } else if (HWND(value) != w->parent) {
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

void SetWindowText(HWND hwnd, LPCSTR text) {
  if (!Get(hwnd)) return;
  SendMessage(hwnd, WM_SETTEXT, 0, PtrToLParam(text ? text : ""));
}

int GetWindowText(HWND hwnd, LPSTR out, int size) {
  if (!Get(hwnd) || !out || size <= 0) return 0;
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
      if (IsTopLevel(w) && (w.style & WS_CAPTION) == WS_CAPTION &&
          ReallyVisible(w))
        DrawFrame(w);
      if (IsTopLevel(w)) NotifyTopLevel();
      return TRUE;
    }
    case WM_GETTEXT: {
      char* out = static_cast<char*>(LParamToPtr(lParam));
      if (!out || wParam == 0) return 0;
      CopyOut(w.text, out, wParam);
      return static_cast<LRESULT>(std::strlen(out));
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w.text.size());
  }
  return 0;
}
}  // namespace plat::user
