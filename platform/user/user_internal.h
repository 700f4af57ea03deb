// The inside of USER, shared by its files and by the dialog manager and the
// controls built on it: the records behind window and class handles, the
// queue, and the few helpers other parts of the platform call.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/screen.h"
#include "win.h"

namespace plat::user {

struct WndClass {
  std::string name;  // code page 1252, compared case-insensitively
  UINT style = 0;
  WNDPROC proc = nullptr;
  int cls_extra = 0, wnd_extra = 0;
  HINSTANCE inst;
  HICON icon;
  HCURSOR cursor;
  HBRUSH background;
  std::string menu_name;
  ATOM atom = 0;
  bool global = false;  // CS_GLOBALCLASS: found from any instance
  std::vector<uint8_t> extra;
};

struct SysMenuItem {
  UINT id;
  UINT state;  // MF_GRAYED | MF_DISABLED | MF_CHECKED
};

struct Window {
  HWND hwnd;
  WndClass* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0, exstyle = 0;
  HWND parent;  // children: the parent window
  HWND owner;   // top-level windows: the owner
  HINSTANCE inst;
  WORD id = 0;  // children: the control id (the menu argument)
  HMENU menu;   // top-level windows: the menu handle (kept, not drawn)
  // The window rectangle, in the client coordinates of the parent (screen
  // coordinates for top-level windows).
  PixelRect rect;
  std::string text;
  std::vector<uint8_t> extra;  // cbWndExtra bytes
  std::vector<HWND> children;  // z-order, topmost first
  // Painting.
  PixelRect update;  // client coordinates; empty: nothing to paint
  bool erase = false;
  bool ncpaint = false;
  bool painting = false;
  uint32_t begin_paints = 0;  // BeginPaint calls so far
  // Life.
  bool created = false;     // WM_CREATE answered
  bool destroying = false;  // DestroyWindow under way
  HWND last_active_popup;
  std::vector<SysMenuItem> sysmenu;  // empty: the default menu
  HMENU sysmenu_handle;
  bool nc_active = false;  // the frame is drawn active
  // A child whose parent word was set to 0: it stays in its parent's
  // tree, but answers 0 as its parent, as the word says.
  bool parent_word_cleared = false;
};

/* ---- windows and classes (window_*.cpp) ---- */
Window* Get(HWND hwnd);  // nullptr for a stale or foreign handle
WndClass* FindClass(std::string_view name, HINSTANCE inst);
// Every live window, top-level windows first in z-order, then pre-order.
std::vector<HWND> AllWindows();
// The top-level windows in z-order, topmost first.
const std::vector<HWND>& TopLevel();
bool IsTopLevel(const Window& w);
// Window and client rectangles in screen coordinates.
PixelRect ScreenRect(const Window& w);
PixelRect ClientScreenRect(const Window& w);
// The visible parts of a screen rectangle of a window: clipped to its
// ancestors' client areas and without what windows above it cover.
std::vector<PixelRect> VisibleParts(const Window& w,
                                    const PixelRect& screen_rect);
// Visible and not hidden by an invisible ancestor.
bool ReallyVisible(const Window& w);
// The top-level window of a window (itself when it is one).
HWND TopLevelOf(HWND hwnd);
// The deepest enabled visible window under a screen point (disabled
// children give way to their parent; a disabled top-level window is hit
// itself, never what lies inside it); null when none.
HWND WindowAt(int x, int y);
void DestroyAllWindows();  // at stop: no messages
// Puts a top-level window at the top of its band, its owned windows above.
void RaiseTopLevel(HWND hwnd);
// Tells the backend where the visible top-level windows are, when it moved.
void NotifyTopLevel();
LRESULT DefText(Window& w, UINT msg, WPARAM wParam, LPARAM lParam);

/* ---- the queue (queue.cpp) ---- */
struct QueuedInput {
  MSG msg;         // message, wParam, lParam, time, pt; hwnd set on routing
  uint8_t ch = 0;  // key downs: the character the key types
  bool key = false;
};
// Input from the backend: routed when it is taken from the queue.
void QueueInput(const QueuedInput& in);
// Removes every message of a window from the queue and kills its timers.
void ForgetWindow(HWND hwnd);
// The last message taken by GetMessage/PeekMessage(PM_REMOVE).
const MSG& CurrentMessage();
// Calls the window's procedure (no hooks): SendMessage of the platform.
LRESULT Call(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Waits until a message can be taken; false when the run has ended.
bool WaitForInput();
// True when a message for msg_hwnd passes a GetMessage window filter (the
// window or one of its descendants; a null filter passes everything).
bool MatchesWindow(HWND msg_hwnd, HWND filter);
// Gives a message made now the time and the pointer position.
void Stamp(MSG& m);

/* ---- timers (timers.cpp) ---- */
// The first system tick at or after t.
uint32_t AlignToTick(uint64_t t);
// Takes the WM_TIMER of the timer due longest, if one is due.
bool TakeTimer(MSG* out, HWND filter, bool remove);
// When the next timer that passes the filter is due (UINT32_MAX: none).
uint32_t NextTimerDue(HWND filter);
bool TimerExists(HWND hwnd, UINT id, TIMERPROC proc);

/* ---- input, focus and activation (input.cpp) ---- */
// Key state: bit 15 down, bit 0 toggled (as GetKeyState answers).
void SetKeyDown(int vk, bool down);
// how is WA_ACTIVE or WA_CLICKACTIVE; a hidden window is activated only
// with hidden_too.
void ActivateWindow(HWND hwnd, int how, bool hidden_too = false);
// A window goes away or is hidden: focus, capture and activation leave it.
void WindowGone(HWND hwnd);
// Puts the pointer at the middle of the screen (at start).
void StartInput();
// Routes one input message taken from the queue; false drops it.
bool RouteInput(QueuedInput& in);
// Queues a pointer move at a screen point, merged as host moves are.
void QueuePointerMove(int x, int y);
// Windows were shown, moved, hidden or destroyed: when another window, or
// the same one elsewhere, now lies under the still pointer, a pointer move
// is queued for it, as the platform does.
void PointerLayoutChanged();

/* ---- painting (paint.cpp) ---- */
// Marks a screen rectangle exposed: windows under it repaint, uncovered
// desktop is filled.
void Expose(const PixelRect& screen_rect);
void InvalidateAll(Window& w, bool erase);  // window, frame and children
// Fills a screen rectangle, clipped to `clip`, straight into the screen.
void FillScreen(const std::vector<PixelRect>& clip, const PixelRect& r,
                COLORREF color);
// A screen DC at (ox, oy) showing `vis`, counted as the owner's; FreeDC
// gives it back (false for a DC USER did not hand out).
HDC MakeDC(HWND owner, int ox, int oy, const std::vector<PixelRect>& vis);
bool FreeDC(HDC dc);
// The parts of `parts` inside r.
std::vector<PixelRect> Clip(std::vector<PixelRect> parts, const PixelRect& r);
HWND NextPaintWindow(HWND filter);
void ReleaseWindowDCs(HWND hwnd);
void ReleaseAllDCs();  // at stop
// Windows moved, showed or went: the window DCs follow.
void LayoutChanged();

/* ---- the non-client area (nonclient.cpp) ---- */
// Non-client insets of a style (left, top, right, bottom of the frame).
PixelRect FrameInsets(DWORD style, DWORD exstyle);
void DrawFrame(Window& w);
// What part of a window a screen point is in (WM_NCHITTEST's answer).
LRESULT NonClientHitTest(Window& w, int x, int y);

/* ---- DefWindowProc and the system menu (defwnd.cpp) ---- */
bool SysCommandEnabled(const Window& w, UINT id);
void ForgetMenus(HWND hwnd);
// Opens the system menu of a top-level window and runs it until an item is
// chosen (its WM_SYSCOMMAND is posted) or it is cancelled (sysmenu.cpp).
void TrackSystemMenu(HWND hwnd, bool keyboard);
// Moves a top-level window with the pointer until the button is released,
// or with the arrow keys until Enter (Escape puts it back) (move.cpp).
void MoveLoop(HWND hwnd, bool by_mouse);
// Two clicks within this time are a double-click.
inline constexpr uint32_t kDoubleClickMs = 500;

/* ---- the input state (input.cpp; part of UserState) ---- */
struct InputState {
  HWND focus, active, capture;
  bool app_active = false;
  // False while another program of the host has the keyboard: no frame
  // is drawn active then, whatever its window answered.
  bool host_focus = true;
  int cursor_x = 0, cursor_y = 0;
  HCURSOR cursor;
  int cursor_count = 0;  // ShowCursor counter: visible while >= 0
  uint8_t keys[256] = {};
};
InputState& S();  // the running platform's

// Rectangle conversions at the API's surface (RECT is 16-bit).
inline RECT ToRECT(const PixelRect& r) {
  RECT o;
  o.left = static_cast<int16_t>(r.left);
  o.top = static_cast<int16_t>(r.top);
  o.right = static_cast<int16_t>(r.right);
  o.bottom = static_cast<int16_t>(r.bottom);
  return o;
}
inline PixelRect FromRECT(const RECT& r) {
  return {r.left, r.top, r.right, r.bottom};
}

long LiveWindows();
long LiveHooks();

}  // namespace plat::user
