// USER's own state: everything that lives from the platform's start to its
// stop, made in Start and dropped in Stop (for USER's files only).
#pragma once

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend/backend.h"
#include "core/handle_table.h"
#include "user/user_internal.h"

namespace plat::dialogs {
struct DialogState;
struct ControlState;
struct BoxInfo;
}  // namespace plat::dialogs

namespace plat::user {

struct Timer {
  HWND hwnd;
  UINT id = 0;
  UINT elapse = 0;
  uint32_t due = 0;
  TIMERPROC proc = nullptr;
};

// The task's queue: posted messages, input, the quit flag (queue.cpp).
struct Queue {
  std::deque<MSG> posted;
  std::deque<QueuedInput> input;
  bool quit = false;
  int quit_code = 0;
  MSG current{};
  // The last key down taken, and the character it types.
  MSG last_key{};
  uint8_t last_key_char = 0;
  bool last_key_valid = false;
};

// The timers and the id the next timer without a window gets (timers.cpp).
struct Timers {
  std::vector<Timer> all;
  UINT next_free = 1;
};

// The hook chains (hooks.cpp).
struct Hooks {
  std::vector<HOOKPROC> msgfilter;  // the chain, newest first
  std::vector<std::pair<int, HOOKPROC>> other;
  // Where a removed hook passed on to, so a hook that still names it
  // reaches the rest of the chain.
  std::unordered_map<void*, HOOKPROC> forwards;
};

struct LastClick {
  HWND hwnd;
  UINT message = 0;
  uint32_t time = 0;
  int x = 0, y = 0;
  bool was_double = false;
};

// The window under the pointer and its rectangle, as of the last change of
// the layout.
struct Beneath {
  HWND hwnd;
  PixelRect rect;
};

// The DCs USER handed out, with the window each belongs to; `follows` for
// GetDC of a window, whose visible area follows the window as it moves.
struct DcOwner {
  HWND hwnd;
  bool follows = false;
};

// The system menu while it is open (one at a time: it runs a loop of its
// own) (sysmenu.cpp).
inline constexpr int kSysMenuItems = 6;
struct OpenMenu {
  HWND owner;
  HWND popup;
  int selected = -1;
  bool enabled[kSysMenuItems] = {};
  int top[kSysMenuItems] = {};  // client y of each item
  int item_h = 0;
  int width = 0;
};

struct UserState {
  UserState();
  ~UserState();

  uint32_t tick_ms = 55;  // the system tick timers fire on
  // Classes and windows (window_class.cpp, window_tree.cpp).
  std::vector<std::unique_ptr<WndClass>> classes;
  ATOM next_class_atom = 0xC000;
  HandleTable<Window> windows{0x20};
  std::vector<HWND> top;  // top-level windows, topmost first
  // What the backend was told last (window_pos.cpp).
  PixelRect told_rect;
  std::string told_caption;
  std::vector<TopWindow> told_windows;
  // Messages (queue.cpp, timers.cpp, hooks.cpp, registered_messages.cpp).
  Queue queue;
  Timers timers;
  Hooks hooks;
  std::vector<std::string> registered;  // RegisterWindowMessage names
  // Input (input.cpp).
  InputState input;
  uint8_t async[256] = {};  // keys as the host holds them now
  LastClick last_click;
  Beneath beneath;
  // Painting (paint.cpp).
  std::map<uint16_t, DcOwner> dcs;
  // System menus: handle -> its window (defwnd.cpp); the open one.
  std::map<uint16_t, HWND> menus;
  uint16_t next_menu = 0x100;
  OpenMenu open_menu;
  // The dialog manager, its controls and message boxes.
  std::unordered_map<uint16_t, std::unique_ptr<dialogs::DialogState>> dialogs;
  std::unordered_map<uint16_t, std::unique_ptr<dialogs::ControlState>> controls;
  // The boxes being opened, by the index passed with WM_INITDIALOG, and the
  // open ones by window (msgbox.cpp).
  std::vector<dialogs::BoxInfo*> boxes_opening;
  std::unordered_map<uint16_t, dialogs::BoxInfo*> boxes_open;
  bool answer_boxes_at_once = false;  // testing::AnswerMessageBoxes
};

// The state of the running platform (made by Start, dropped by Stop).
UserState& State();
bool Running();

}  // namespace plat::user
