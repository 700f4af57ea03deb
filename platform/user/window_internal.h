// What the window files share among themselves: the window table, the
// linking of windows into the tree, and the byte access of window and class
// extra bytes.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/handle_table.h"
#include "core/trace.h"
#include "user/user_internal.h"

namespace plat::user {

/* ---- the window tree (window_tree.cpp) ---- */
// The table behind window handles; null while the platform is stopped.
HandleTable<Window>* WindowTable();
// True when `owner` owns `w`, directly or through its owners.
bool OwnedBy(const Window& w, HWND owner);
// Puts a new window into the tree: a child at the bottom of its siblings,
// a top-level window at the top of its band.
void Link(Window& w);
// Takes a window out of its parent's children or the top-level order.
void Unlink(Window& w);
// Moves a window in the z-order as SetWindowPos's `after` says.
void Restack(Window& w, HWND after);
// True when a live window is of class `c`.
bool ClassInUse(const WndClass* c);

/* ---- classes (window_class.cpp) ---- */
// A class name argument as text ("#n" for an integer name).
std::string_view NameOf(LPCSTR name, std::string& scratch);

/* ---- creation and destruction (window_create.cpp) ---- */
// Drops a window's queue entries, menus and DCs, and frees its handle.
void FreeWindow(HWND hwnd);

/* ---- positions (window_pos.cpp) ---- */
void TraceRect(trace::Line& line, const PixelRect& r);

/* ---- words (window_words.cpp) ---- */
// Copies a string into a caller's buffer of `size` bytes, terminated.
void CopyOut(const std::string& s, LPSTR out, int size);

// Reads or writes a value at a byte offset of extra bytes; false when it
// does not lie wholly inside them.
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

}  // namespace plat::user
