// Hooks: the message-filter chain (newest first, a removed hook's place
// remembered so that a hook still naming it reaches the rest), and the
// other kinds kept and counted.
#include <algorithm>

#include "user/user_state.h"

namespace plat::user {
namespace {

void* HookKey(HOOKPROC p) { return reinterpret_cast<void*>(p); }

}  // namespace

long LiveHooks() {
  if (!Running()) return 0;
  const Hooks& h = State().hooks;
  return static_cast<long>(h.msgfilter.size() + h.other.size());
}

}  // namespace plat::user

using namespace plat;
using namespace plat::user;

HOOKPROC SetWindowsHook(int kind, HOOKPROC proc) {
  if (!Running() || !proc) return nullptr;
  State().hooks.forwards.erase(HookKey(proc));
  if (kind != WH_MSGFILTER) {
    HOOKPROC prev = nullptr;
    for (auto it = State().hooks.other.rbegin();
         it != State().hooks.other.rend(); ++it)
      if (it->first == kind) {
        prev = it->second;
        break;
      }
    State().hooks.other.emplace_back(kind, proc);
    return prev;
  }
  HOOKPROC prev = State().hooks.msgfilter.empty()
                      ? nullptr
                      : State().hooks.msgfilter.front();
  State().hooks.msgfilter.insert(State().hooks.msgfilter.begin(), proc);
  return prev;
}

BOOL UnhookWindowsHook(int kind, HOOKPROC proc) {
  if (!Running() || !proc) return FALSE;
  if (kind != WH_MSGFILTER) {
    auto it = std::find(State().hooks.other.begin(), State().hooks.other.end(),
                        std::make_pair(kind, proc));
    if (it == State().hooks.other.end()) return FALSE;
    State().hooks.other.erase(it);
    return TRUE;
  }
  auto& chain = State().hooks.msgfilter;
  auto it = std::find(chain.begin(), chain.end(), proc);
  if (it == chain.end()) return FALSE;
  HOOKPROC next = (it + 1) == chain.end() ? nullptr : *(it + 1);
  chain.erase(it);
  State().hooks.forwards[HookKey(proc)] = next;
  return TRUE;
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam,
                    HOOKPROC FAR* next) {
  if (!Running() || !next) return 0;
  HOOKPROC n = *next;
  auto& chain = State().hooks.msgfilter;
  for (int guard = 0; n && guard < 256; ++guard) {
    if (std::find(chain.begin(), chain.end(), n) != chain.end()) break;
    auto f = State().hooks.forwards.find(HookKey(n));
    n = f == State().hooks.forwards.end() ? nullptr : f->second;
  }
  if (n && std::find(chain.begin(), chain.end(), n) == chain.end()) n = nullptr;
  *next = n;
  if (!n) return 0;
  return n(code, wParam, lParam);
}

BOOL CallMsgFilter(MSG FAR* msg, int code) {
  if (!Running() || !msg || State().hooks.msgfilter.empty()) return FALSE;
  HOOKPROC top = State().hooks.msgfilter.front();
  return top(code, 0, PtrToLParam(msg)) ? TRUE : FALSE;
}
