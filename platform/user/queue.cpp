// The message queue of the task: posted messages, input, paint and timer
// messages made when asked for, the quit flag; sending, translating and
// dispatching.
#include <algorithm>

#include "backend/backend.h"
#include "core/runtime.h"
#include "user/user_state.h"

namespace plat::user {
namespace {

// Holds the message queue of the task and hands its messages out one at a time. Posted messages
// and raw input wait in lists of their own, while quit, paint and timer messages are built when a
// caller asks. GetMessage and PeekMessage share one loop that tries these sources in a fixed order
// and, if told to wait, waits in the backend between tries; DispatchMessage then runs the window
// or timer procedure. StartQueue must come first: without a queue, posting, timers and hooks fail.
// The far pointer table is separate and is not reset with the queue.
constexpr size_t kMaxPosted = 4096;

Queue& Q() { return State().queue; }

// Two zeros mean no range at all; otherwise both ends are included.
bool MatchesRange(UINT msg, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  return msg >= first && msg <= last;
}

// The character a key types without a record of its own.
uint8_t CharOfKey(WPARAM vk, bool shift, bool ctrl) {
  if (vk >= 'A' && vk <= 'Z') {
    // Control turns a letter into its place in the alphabet, so C gives 3.
    if (ctrl) return static_cast<uint8_t>(vk - 'A' + 1);
    return static_cast<uint8_t>(shift ? vk : vk + 32);
  }
  // A digit with Control held falls through to the 0 at the end, as it types nothing.
  if (vk >= '0' && vk <= '9' && !ctrl) return static_cast<uint8_t>(vk);
  switch (vk) {
    case VK_RETURN:
      return '\r';
    case VK_ESCAPE:
      return 0x1B;
    case VK_TAB:
      return ctrl ? 0 : '\t';
    case VK_BACK:
      return 0x08;
    case VK_SPACE:
      return ' ';
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
    return static_cast<uint8_t>('0' + vk - VK_NUMPAD0);
  // Zero means the key types no character, and TranslateMessage then posts nothing.
  return 0;
}

}  // namespace

bool MatchesWindow(HWND msg_hwnd, HWND filter) {
  if (!filter) return true;
  return msg_hwnd == filter || IsChild(filter, msg_hwnd);
}

void QueueInput(const QueuedInput& in) {
  if (!Running()) return;
  // Pointer moves merge: only the newest position waits.
  if (in.msg.message == WM_MOUSEMOVE && !Q().input.empty() &&
      Q().input.back().msg.message == WM_MOUSEMOVE) {
    Q().input.back() = in;
    return;
  }
  if (Q().input.size() >= kMaxPosted) return;
  Q().input.push_back(in);
}

void ForgetWindow(HWND hwnd) {
  if (!Running() || !hwnd) return;
  std::erase_if(Q().posted, [&](const MSG& m) { return m.hwnd == hwnd; });
  std::erase_if(State().timers.all,
                [&](const Timer& t) { return t.hwnd == hwnd; });
  for (auto& in : Q().input)
    if (in.msg.hwnd == hwnd) in.msg.hwnd = HWND();
}

const MSG& CurrentMessage() {
  static MSG none{};
  return Running() ? Q().current : none;
}

LRESULT Call(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The procedure is looked up at the time of the call, so a subclassed window gets its new one.
  // The procedure may destroy the window, which is why callers fetch their Window pointer again or
  // check the handle afterwards.
  Window* w = Get(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, msg, wParam, lParam);
}

void Stamp(MSG& m) {
  m.time = NowMs();
  m.pt.x = static_cast<int16_t>(S().cursor_x);
  m.pt.y = static_cast<int16_t>(S().cursor_y);
}

namespace {

struct Filter {
  HWND hwnd;
  UINT first = 0, last = 0;
  bool Passes(HWND msg_hwnd, UINT msg) const {
    return MatchesWindow(msg_hwnd, hwnd) && MatchesRange(msg, first, last);
  }
};

bool TakePosted(MSG* out, const Filter& f, bool remove) {
  Queue& q = Q();
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!f.Passes(it->hwnd, it->message)) continue;
    *out = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
  return false;
}

// The quit flag, once the posted messages are gone.
bool TakeQuit(MSG* out, const Filter& f, bool remove) {
  Queue& q = Q();
  if (!q.quit || !MatchesRange(WM_QUIT, f.first, f.last)) return false;
  MSG m{};
  m.message = WM_QUIT;
  m.wParam = static_cast<WPARAM>(q.quit_code);
  Stamp(m);
  *out = m;
  if (remove) q.quit = false;
  return true;
}

// The key state follows a key message taken, or one nobody takes.
void FollowKey(const MSG& m) {
  bool up = (m.lParam & 0x80000000) != 0;
  SetKeyDown(m.wParam, !up);
}

// Input, routed as it reaches the head of the queue. Routing sends messages
// (WM_NCHITTEST, WM_SETCURSOR, activation); the entry is out of the queue
// meanwhile, so a loop run from one of them takes the input behind it and
// never this entry a second time.
bool TakeInput(MSG* out, const Filter& f, bool remove) {
  Queue& q = Q();
  while (!q.input.empty()) {
    if (!q.input.front().msg.hwnd) {
      QueuedInput in = q.input.front();
      q.input.pop_front();
      if (!RouteInput(in) || !Get(in.msg.hwnd)) {
        if (in.key) FollowKey(in.msg);  // nobody takes it
        continue;
      }
      q.input.push_front(in);
    }
    QueuedInput& head = q.input.front();
    if (!f.Passes(head.msg.hwnd, head.msg.message)) return false;
    *out = head.msg;
    if (remove) {
      if (head.key) {
        FollowKey(head.msg);
        if (!(head.msg.lParam & 0x80000000)) {
          q.last_key = head.msg;
          q.last_key_char = head.ch;
          q.last_key_valid = true;
        }
      }
      q.input.pop_front();
    }
    return true;
  }
  return false;
}

bool TakePaint(MSG* out, const Filter& f) {
  if (!MatchesRange(WM_PAINT, f.first, f.last)) return false;
  HWND p = NextPaintWindow(f.hwnd);
  if (!p) return false;
  MSG m{};
  m.hwnd = p;
  m.message = WM_PAINT;
  Stamp(m);
  *out = m;
  return true;
}

// One attempt to take a message, in the queue's order; false when nothing
// matches now.
bool TakeOnce(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  Filter f{filter, first, last};
  return TakePosted(out, f, remove) || TakeQuit(out, f, remove) ||
         TakeInput(out, f, remove) || TakePaint(out, f) ||
         (MatchesRange(WM_TIMER, first, last) &&
          TakeTimer(out, filter, remove));
}

// When the next timer that the caller could take is due.
uint32_t NextDue(HWND filter, UINT first, UINT last) {
  if (!MatchesRange(WM_TIMER, first, last)) return UINT32_MAX;
  return NextTimerDue(filter);
}

bool Take(MSG* out, HWND filter, UINT first, UINT last, bool remove,
          bool wait) {
  if (!Running()) return false;
  Backend& b = TheBackend();
  b.Poll();
  for (;;) {
    if (TakeOnce(out, filter, first, last, remove)) {
      if (remove) Q().current = *out;
      return true;
    }
    if (!wait) return false;
    if (b.Finished()) {
      MSG m{};
      m.message = WM_QUIT;
      m.wParam = 0;
      Stamp(m);
      *out = m;
      Q().current = m;
      return true;
    }
    b.Wait(NextDue(filter, first, last));
  }
}

}  // namespace

bool WaitForInput() {
  if (!Running()) return false;
  Backend& b = TheBackend();
  b.Poll();
  MSG m;
  for (;;) {
    if (TakeOnce(&m, HWND(), 0, 0, false)) return true;
    if (b.Finished()) return false;
    b.Wait(NextDue(HWND(), 0, 0));
  }
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;

/* ---- messages ---- */

BOOL GetMessage(MSG FAR* msg, HWND hwnd, UINT first, UINT last) {
  MSG m{};
  Take(&m, hwnd, first, last, true, true);
  if (msg) *msg = m;
  return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG FAR* msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  MSG m{};
  if (!Take(&m, hwnd, first, last, (flags & PM_REMOVE) != 0, false))
    return FALSE;
  // When nothing was found the caller's structure has been left untouched.
  if (msg) *msg = m;
  return TRUE;
}

void WaitMessage(void) { WaitForInput(); }

BOOL InSendMessage(void) { return FALSE; }

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Running()) return FALSE;
  if (hwnd.value == 0xFFFF) {
    for (HWND h : TopLevel()) PostMessage(h, msg, wParam, lParam);
    return TRUE;
  }
  if (hwnd && !Get(hwnd)) return FALSE;
  if (Q().posted.size() >= kMaxPosted) return FALSE;
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  Stamp(m);
  Q().posted.push_back(m);
  return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd.value == 0xFFFF) {
    // A copy, because the procedures called may create, destroy or reorder top-level windows while
    // the loop runs.
    std::vector<HWND> all = TopLevel();
    for (HWND h : all) Call(h, msg, wParam, lParam);
    return 0;
  }
  return Call(hwnd, msg, wParam, lParam);
}

void PostQuitMessage(int code) {
  if (!Running()) return;
  Q().quit = true;
  Q().quit_code = code;
}

BOOL TranslateMessage(const MSG FAR* msg) {
  if (!msg || !Running()) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  uint8_t ch = 0;
  const MSG& k = Q().last_key;
  if (Q().last_key_valid && k.hwnd == msg->hwnd && k.message == msg->message &&
      k.wParam == msg->wParam && k.lParam == msg->lParam &&
      k.time == msg->time) {
    ch = Q().last_key_char;
  } else {
    ch = CharOfKey(msg->wParam, GetKeyState(VK_SHIFT) < 0,
                   GetKeyState(VK_CONTROL) < 0);
  }
  if (!ch) return FALSE;
  MSG c = *msg;
  c.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  c.wParam = ch;
  Q().posted.push_front(c);
  return TRUE;
}

LONG DispatchMessage(const MSG FAR* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(LParamToPtr(msg->lParam));
    if (!proc) return 0;
    // Only a timer that still exists calls its procedure.
    if (!TimerExists(msg->hwnd, static_cast<UINT>(msg->wParam), proc)) return 0;
    proc(msg->hwnd, WM_TIMER, msg->wParam, NowMs());
    return 0;
  }
  Window* w = Get(msg->hwnd);
  if (!w) return 0;
  uint32_t before = w->begin_paints;
  LRESULT r = Call(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) {
    // A procedure that never calls BeginPaint must not be asked again and
    // again: what it left unpainted counts as painted.
    Window* after = Get(msg->hwnd);
    if (after && after->begin_paints == before) {
      after->update = {};
      after->erase = false;
      after->ncpaint = false;
    }
  }
  return r;
}

DWORD GetMessagePos(void) {
  const MSG& m = CurrentMessage();
  return static_cast<DWORD>(
      MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
}

LONG GetMessageTime(void) { return static_cast<LONG>(CurrentMessage().time); }
