// Timers: due on the system tick, one tick waiting at the most, with or
// without a window, with or without a procedure.
#include <algorithm>

#include "core/runtime.h"
#include "user/user_state.h"

namespace plat::user {

// Keeps the timers as records whose due time is rounded up to the system tick, and makes a
// WM_TIMER message only when one is asked for. SetTimer adds or replaces a record, TakeTimer turns
// the one longest due into a message and sets its next due time, and KillTimer drops it. All share
// the list in State(), so the platform must be running.
uint32_t AlignToTick(uint64_t t) {
  uint32_t tick = State().tick_ms;
  // With a tick of 55, 100 becomes 110 and 110 stays 110. The sum is made in 64 bits, so it can't
  // wrap near the end of the 32-bit clock.
  uint64_t a = (t + tick - 1) / tick * tick;
  // The cap stays below UINT32_MAX, which NextTimerDue uses for no timer.
  return a > 0xFFFFFFF0u ? 0xFFFFFFF0u : static_cast<uint32_t>(a);
}

bool TakeTimer(MSG* out, HWND filter, bool remove) {
  uint32_t now = NowMs();
  Timer* best = nullptr;
  for (auto& t : State().timers.all) {
    if (t.due > now) continue;
    if (filter && !MatchesWindow(t.hwnd, filter)) continue;
    // The strict comparison lets the earlier list entry win when two are due at the same time.
    if (!best || t.due < best->due) best = &t;
  }
  if (!best) return false;
  MSG m{};
  m.hwnd = best->hwnd;
  m.message = WM_TIMER;
  m.wParam = static_cast<WPARAM>(best->id);
  m.lParam = best->proc ? PtrToLParam(reinterpret_cast<void*>(best->proc)) : 0;
  Stamp(m);
  *out = m;
  // The next due time counts from now, not from the old due time, so missed ticks collapse into
  // one: with a tick of 55 and an elapse of 100, a timer taken at 400 is next due at 550. A mere
  // peek leaves it due.
  if (remove)
    best->due = AlignToTick(static_cast<uint64_t>(now) + best->elapse);
  return true;
}

uint32_t NextTimerDue(HWND filter) {
  uint32_t next = UINT32_MAX;
  for (auto& t : State().timers.all)
    if (!filter || MatchesWindow(t.hwnd, filter)) next = std::min(next, t.due);
  return next;
}

bool TimerExists(HWND hwnd, UINT id, TIMERPROC proc) {
  if (!Running()) return false;
  for (auto& t : State().timers.all)
    if (t.hwnd == hwnd && t.id == id && t.proc == proc) return true;
  return false;
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
  if (!Running()) return 0;
  if (hwnd && !Get(hwnd)) return 0;
  if (!hwnd) {
    // Timers without a window get an id of their own.
    bool used = true;
    for (int guard = 0; used && guard < 0x10000; ++guard) {
      id = State().timers.next_free++;
      // The counter can wrap to 0, which is skipped because SetTimer returns 0 for failure.
      if (!id) id = State().timers.next_free++;
      used = false;
      for (auto& t : State().timers.all) used |= !t.hwnd && t.id == id;
    }
  }
  uint32_t due = AlignToTick(static_cast<uint64_t>(NowMs()) + elapse);
  for (auto& t : State().timers.all) {
    // A match is replaced in place, before the limit of 256 is checked, so resetting a timer works
    // even when the list is full.
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = due;
      return hwnd ? 1 : id;
    }
  }
  if (State().timers.all.size() >= 256) return 0;
  Timer t;
  t.hwnd = hwnd;
  t.id = id;
  t.elapse = elapse;
  t.due = due;
  t.proc = proc;
  State().timers.all.push_back(t);
  // A window's timer may have the id 0, so success is reported as 1 there; without a window the
  // caller needs the new id for KillTimer.
  return hwnd ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
  if (!Running()) return FALSE;
  auto it = std::find_if(
      State().timers.all.begin(), State().timers.all.end(),
      [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == State().timers.all.end()) return FALSE;
  State().timers.all.erase(it);
  // A tick already made for it is taken back too.
  std::erase_if(State().queue.posted, [&](const MSG& m) {
    return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id;
  });
  return TRUE;
}
