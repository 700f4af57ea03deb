// Registered messages: names compared case-insensitively, numbered from
// 0xC000 in the order they were first registered.
#include <string_view>

#include "kernel/text.h"
#include "user/user_state.h"

using namespace plat::user;

UINT RegisterWindowMessage(LPCSTR name) {
  if (!Running() || !name || IS_INTRESOURCE(name) || !*name) return 0;
  std::string_view n = name;
  auto& reg = State().registered;
  for (size_t i = 0; i < reg.size(); ++i)
    if (plat::kernel::AnsiCompareNoCase(reg[i], n) == 0)
      return static_cast<UINT>(0xC000 + i);
  if (reg.size() >= 0x3FFF) return 0;
  reg.emplace_back(n);
  return static_cast<UINT>(0xC000 + reg.size() - 1);
}
