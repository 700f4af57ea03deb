// The message queue of the task: posted messages, input, paint and timer
// messages made when asked for, the quit flag; sending and dispatching;
// timers; message-filter hooks; registered messages; far pointers.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "backend/backend.h"
#include "core/runtime.h"
#include "kernel/text.h"
#include "user/user_internal.h"

namespace plat::user {
namespace {

constexpr size_t kMaxPosted = 4096;

struct Timer {
  HWND hwnd;
  UINT id = 0;
  UINT elapse = 0;
  uint32_t due = 0;
  TIMERPROC proc = nullptr;
};

struct Queue {
  std::deque<MSG> posted;
  std::deque<QueuedInput> input;
  bool quit = false;
  int quit_code = 0;
  std::vector<Timer> timers;
  UINT next_free_timer = 1;
  MSG current{};
  // The last key down taken, and the character it types.
  MSG last_key{};
  uint8_t last_key_char = 0;
  bool last_key_valid = false;
  std::vector<HOOKPROC> msgfilter;  // the chain, newest first
  std::vector<std::pair<int, HOOKPROC>> other_hooks;
  // Where a removed hook passed on to, so a hook that still names it
  // reaches the rest of the chain.
  std::unordered_map<void*, HOOKPROC> forwards;
  std::vector<std::string> registered;  // RegisterWindowMessage names
};

Queue* g_q = nullptr;
uint32_t g_tick = 55;

uint32_t Align(uint64_t t) {
  uint64_t a = (t + g_tick - 1) / g_tick * g_tick;
  return a > 0xFFFFFFF0u ? 0xFFFFFFF0u : static_cast<uint32_t>(a);
}

bool MatchesWindow(HWND msg_hwnd, HWND filter) {
  if (!filter) return true;
  return msg_hwnd == filter || IsChild(filter, msg_hwnd);
}

bool MatchesRange(UINT msg, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  return msg >= first && msg <= last;
}

void* HookKey(HOOKPROC p) { return reinterpret_cast<void*>(p); }

// The character a key types without a record of its own.
uint8_t CharOfKey(WPARAM vk, bool shift, bool ctrl) {
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return static_cast<uint8_t>(vk - 'A' + 1);
    return static_cast<uint8_t>(shift ? vk : vk + 32);
  }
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
  return 0;
}

}  // namespace

void StartQueue(uint32_t tick_ms) {
  delete g_q;
  g_q = new Queue;
  g_tick = tick_ms ? tick_ms : 1;
}

void StopQueue() {
  delete g_q;
  g_q = nullptr;
}

long LiveHooks() {
  if (!g_q) return 0;
  return static_cast<long>(g_q->msgfilter.size() + g_q->other_hooks.size());
}

void QueueInput(const QueuedInput& in) {
  if (!g_q) return;
  // Pointer moves merge: only the newest position waits.
  if (in.msg.message == WM_MOUSEMOVE && !g_q->input.empty() &&
      g_q->input.back().msg.message == WM_MOUSEMOVE) {
    g_q->input.back() = in;
    return;
  }
  if (g_q->input.size() >= kMaxPosted) return;
  g_q->input.push_back(in);
}

void ForgetWindow(HWND hwnd) {
  if (!g_q || !hwnd) return;
  std::erase_if(g_q->posted, [&](const MSG& m) { return m.hwnd == hwnd; });
  std::erase_if(g_q->timers, [&](const Timer& t) { return t.hwnd == hwnd; });
  for (auto& in : g_q->input)
    if (in.msg.hwnd == hwnd) in.msg.hwnd = HWND();
}

const MSG& CurrentMessage() {
  static MSG none{};
  return g_q ? g_q->current : none;
}

LRESULT Call(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Get(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, msg, wParam, lParam);
}

namespace {

void Stamp(MSG& m) {
  m.time = NowMs();
  m.pt.x = static_cast<int16_t>(S().cursor_x);
  m.pt.y = static_cast<int16_t>(S().cursor_y);
}

// One attempt to take a message; false when nothing matches now.
bool TakeOnce(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  Queue& q = *g_q;
  // Posted messages.
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!MatchesWindow(it->hwnd, filter) ||
        !MatchesRange(it->message, first, last))
      continue;
    *out = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
  // The quit flag, once the posted messages are gone.
  if (q.quit && (MatchesRange(WM_QUIT, first, last))) {
    MSG m{};
    m.message = WM_QUIT;
    m.wParam = static_cast<WPARAM>(q.quit_code);
    Stamp(m);
    *out = m;
    if (remove) q.quit = false;
    return true;
  }
  // Input, routed as it reaches the head of the queue. Routing sends
  // messages (WM_NCHITTEST, WM_SETCURSOR, activation); the entry is out of
  // the queue meanwhile, so a loop run from one of them takes the input
  // behind it and never this entry a second time.
  while (!q.input.empty()) {
    if (!q.input.front().msg.hwnd) {
      QueuedInput in = q.input.front();
      q.input.pop_front();
      if (!RouteInput(in) || !Get(in.msg.hwnd)) {
        // Nobody takes it: the key state still follows.
        if (in.key) {
          bool up = (in.msg.lParam & 0x80000000) != 0;
          SetKeyDown(in.msg.wParam, !up);
        }
        continue;
      }
      q.input.push_front(in);
    }
    QueuedInput& head = q.input.front();
    if (!MatchesWindow(head.msg.hwnd, filter) ||
        !MatchesRange(head.msg.message, first, last))
      break;
    *out = head.msg;
    if (remove) {
      if (head.key) {
        bool up = (head.msg.lParam & 0x80000000) != 0;
        SetKeyDown(head.msg.wParam, !up);
        if (!up) {
          q.last_key = head.msg;
          q.last_key_char = head.ch;
          q.last_key_valid = true;
        }
      }
      q.input.pop_front();
    }
    return true;
  }
  // Paint.
  if (MatchesRange(WM_PAINT, first, last)) {
    HWND p = NextPaintWindow(filter);
    if (p) {
      MSG m{};
      m.hwnd = p;
      m.message = WM_PAINT;
      Stamp(m);
      *out = m;
      return true;
    }
  }
  // Timers.
  if (MatchesRange(WM_TIMER, first, last)) {
    uint32_t now = NowMs();
    Timer* best = nullptr;
    for (auto& t : q.timers) {
      if (t.due > now) continue;
      if (filter && !MatchesWindow(t.hwnd, filter)) continue;
      if (!best || t.due < best->due) best = &t;
    }
    if (best) {
      MSG m{};
      m.hwnd = best->hwnd;
      m.message = WM_TIMER;
      m.wParam = static_cast<WPARAM>(best->id);
      m.lParam =
          best->proc ? PtrToLParam(reinterpret_cast<void*>(best->proc)) : 0;
      Stamp(m);
      *out = m;
      if (remove) best->due = Align(static_cast<uint64_t>(now) + best->elapse);
      return true;
    }
  }
  return false;
}

// When the next timer that the caller could take is due.
uint32_t NextDue(HWND filter, UINT first, UINT last) {
  uint32_t next = UINT32_MAX;
  if (!MatchesRange(WM_TIMER, first, last)) return next;
  for (auto& t : g_q->timers)
    if (!filter || MatchesWindow(t.hwnd, filter)) next = std::min(next, t.due);
  return next;
}

bool Take(MSG* out, HWND filter, UINT first, UINT last, bool remove,
          bool wait) {
  if (!g_q) return false;
  Backend& b = TheBackend();
  b.Poll();
  for (;;) {
    if (TakeOnce(out, filter, first, last, remove)) {
      if (remove) g_q->current = *out;
      return true;
    }
    if (!wait) return false;
    if (b.Finished()) {
      MSG m{};
      m.message = WM_QUIT;
      m.wParam = 0;
      Stamp(m);
      *out = m;
      g_q->current = m;
      return true;
    }
    b.Wait(NextDue(filter, first, last));
  }
}

}  // namespace

bool WaitForInput() {
  if (!g_q) return false;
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
  if (msg) *msg = m;
  return TRUE;
}

void WaitMessage(void) { WaitForInput(); }

BOOL InSendMessage(void) { return FALSE; }

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!g_q) return FALSE;
  if (hwnd.value == 0xFFFF) {
    for (HWND h : TopLevel()) PostMessage(h, msg, wParam, lParam);
    return TRUE;
  }
  if (hwnd && !Get(hwnd)) return FALSE;
  if (g_q->posted.size() >= kMaxPosted) return FALSE;
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  Stamp(m);
  g_q->posted.push_back(m);
  return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd.value == 0xFFFF) {
    std::vector<HWND> all = TopLevel();
    for (HWND h : all) Call(h, msg, wParam, lParam);
    return 0;
  }
  return Call(hwnd, msg, wParam, lParam);
}

void PostQuitMessage(int code) {
  if (!g_q) return;
  g_q->quit = true;
  g_q->quit_code = code;
}

BOOL TranslateMessage(const MSG FAR* msg) {
  if (!msg || !g_q) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  uint8_t ch = 0;
  const MSG& k = g_q->last_key;
  if (g_q->last_key_valid && k.hwnd == msg->hwnd && k.message == msg->message &&
      k.wParam == msg->wParam && k.lParam == msg->lParam &&
      k.time == msg->time) {
    ch = g_q->last_key_char;
  } else {
    ch = CharOfKey(msg->wParam, GetKeyState(VK_SHIFT) < 0,
                   GetKeyState(VK_CONTROL) < 0);
  }
  if (!ch) return FALSE;
  MSG c = *msg;
  c.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  c.wParam = ch;
  g_q->posted.push_front(c);
  return TRUE;
}

LONG DispatchMessage(const MSG FAR* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(LParamToPtr(msg->lParam));
    if (!proc) return 0;
    // Only a timer that still exists calls its procedure.
    bool live = false;
    if (g_q)
      for (auto& t : g_q->timers)
        live |= t.hwnd == msg->hwnd && t.id == msg->wParam && t.proc == proc;
    if (!live) return 0;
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

UINT RegisterWindowMessage(LPCSTR name) {
  if (!g_q || !name || IS_INTRESOURCE(name) || !*name) return 0;
  std::string_view n = name;
  auto& reg = g_q->registered;
  for (size_t i = 0; i < reg.size(); ++i)
    if (plat::kernel::AnsiCompareNoCase(reg[i], n) == 0)
      return static_cast<UINT>(0xC000 + i);
  if (reg.size() >= 0x3FFF) return 0;
  reg.emplace_back(n);
  return static_cast<UINT>(0xC000 + reg.size() - 1);
}

DWORD GetMessagePos(void) {
  const MSG& m = CurrentMessage();
  return static_cast<DWORD>(
      MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
}

LONG GetMessageTime(void) { return static_cast<LONG>(CurrentMessage().time); }

/* ---- timers ---- */

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
  if (!g_q) return 0;
  if (hwnd && !Get(hwnd)) return 0;
  if (!hwnd) {
    // Timers without a window get an id of their own.
    bool used = true;
    for (int guard = 0; used && guard < 0x10000; ++guard) {
      id = g_q->next_free_timer++;
      if (!id) id = g_q->next_free_timer++;
      used = false;
      for (auto& t : g_q->timers) used |= !t.hwnd && t.id == id;
    }
  }
  uint32_t due = Align(static_cast<uint64_t>(NowMs()) + elapse);
  for (auto& t : g_q->timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = due;
      return hwnd ? 1 : id;
    }
  }
  if (g_q->timers.size() >= 256) return 0;
  Timer t;
  t.hwnd = hwnd;
  t.id = id;
  t.elapse = elapse;
  t.due = due;
  t.proc = proc;
  g_q->timers.push_back(t);
  return hwnd ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
  if (!g_q) return FALSE;
  auto it = std::find_if(
      g_q->timers.begin(), g_q->timers.end(),
      [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == g_q->timers.end()) return FALSE;
  g_q->timers.erase(it);
  // A tick already made for it is taken back too.
  std::erase_if(g_q->posted, [&](const MSG& m) {
    return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id;
  });
  return TRUE;
}

/* ---- hooks ---- */

HOOKPROC SetWindowsHook(int kind, HOOKPROC proc) {
  if (!g_q || !proc) return nullptr;
  g_q->forwards.erase(HookKey(proc));
  if (kind != WH_MSGFILTER) {
    HOOKPROC prev = nullptr;
    for (auto it = g_q->other_hooks.rbegin(); it != g_q->other_hooks.rend();
         ++it)
      if (it->first == kind) {
        prev = it->second;
        break;
      }
    g_q->other_hooks.emplace_back(kind, proc);
    return prev;
  }
  HOOKPROC prev = g_q->msgfilter.empty() ? nullptr : g_q->msgfilter.front();
  g_q->msgfilter.insert(g_q->msgfilter.begin(), proc);
  return prev;
}

BOOL UnhookWindowsHook(int kind, HOOKPROC proc) {
  if (!g_q || !proc) return FALSE;
  if (kind != WH_MSGFILTER) {
    auto it = std::find(g_q->other_hooks.begin(), g_q->other_hooks.end(),
                        std::make_pair(kind, proc));
    if (it == g_q->other_hooks.end()) return FALSE;
    g_q->other_hooks.erase(it);
    return TRUE;
  }
  auto& chain = g_q->msgfilter;
  auto it = std::find(chain.begin(), chain.end(), proc);
  if (it == chain.end()) return FALSE;
  HOOKPROC next = (it + 1) == chain.end() ? nullptr : *(it + 1);
  chain.erase(it);
  g_q->forwards[HookKey(proc)] = next;
  return TRUE;
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam,
                    HOOKPROC FAR* next) {
  if (!g_q || !next) return 0;
  HOOKPROC n = *next;
  auto& chain = g_q->msgfilter;
  for (int guard = 0; n && guard < 256; ++guard) {
    if (std::find(chain.begin(), chain.end(), n) != chain.end()) break;
    auto f = g_q->forwards.find(HookKey(n));
    n = f == g_q->forwards.end() ? nullptr : f->second;
  }
  if (n && std::find(chain.begin(), chain.end(), n) == chain.end()) n = nullptr;
  *next = n;
  if (!n) return 0;
  return n(code, wParam, lParam);
}

BOOL CallMsgFilter(MSG FAR* msg, int code) {
  if (!g_q || !msg || g_q->msgfilter.empty()) return FALSE;
  HOOKPROC top = g_q->msgfilter.front();
  return top(code, 0, PtrToLParam(msg)) ? TRUE : FALSE;
}
