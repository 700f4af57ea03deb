// Far pointers: host pointers carried in 32-bit lParams and window longs.
// The table keeps the most recent million distinct pointers; the same
// pointer always gets the same value.
#include <unordered_map>
#include <vector>

#include "win.h"

namespace {

constexpr uint32_t kFarBase = 0x40000000u;
constexpr uint32_t kFarSlots = 1u << 20;

struct FarTable {
  std::vector<const void*> slots;
  std::unordered_map<const void*, uint32_t> index;
  uint32_t next = 0;
};

FarTable& Far() {
  static FarTable t;
  return t;
}

}  // namespace

LPARAM PtrToLParam(const void FAR* p) {
  if (!p) return 0;
  FarTable& t = Far();
  auto it = t.index.find(p);
  if (it != t.index.end()) return static_cast<LPARAM>(kFarBase + it->second);
  uint32_t slot = t.next++ % kFarSlots;
  if (slot < t.slots.size()) {
    t.index.erase(t.slots[slot]);
    t.slots[slot] = p;
  } else {
    t.slots.push_back(p);
  }
  t.index[p] = slot;
  return static_cast<LPARAM>(kFarBase + slot);
}

void FAR* LParamToPtr(LPARAM l) {
  uint32_t v = static_cast<uint32_t>(l);
  if (v < kFarBase) return nullptr;
  uint32_t slot = v - kFarBase;
  FarTable& t = Far();
  if (slot >= t.slots.size()) return nullptr;
  return const_cast<void*>(t.slots[slot]);
}

LONG WndProcToLong(WNDPROC proc) {
  return PtrToLParam(reinterpret_cast<const void*>(proc));
}

WNDPROC LongToWndProc(LONG l) {
  return reinterpret_cast<WNDPROC>(LParamToPtr(l));
}
