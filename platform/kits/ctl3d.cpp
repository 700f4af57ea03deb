// The 3D-controls kit. Registration is counted per instance; an unregister
// of an instance that is not registered (one more than it registered) is
// accepted and changes nothing. Colours come from the system colours at
// each paint, so a colour change needs no state of its own.
#include "kits/ctl3d.h"

#include <map>

#include "user/dialog_internal.h"
#include "win.h"

namespace plat::kits {
namespace {

struct Registration {
  int count = 0;
  bool auto_subclass = false;
};

std::map<uint16_t, Registration> g_registered;

}  // namespace

bool Ctl3dDialogsSubclassed() {
  for (const auto& [inst, reg] : g_registered)
    if (reg.count > 0 && reg.auto_subclass) return true;
  return false;
}

void ResetCtl3d() { g_registered.clear(); }

}  // namespace plat::kits

BOOL Ctl3dRegister(HINSTANCE inst) {
  plat::dialogs::EnsureClasses();
  ++plat::kits::g_registered[inst.value].count;
  return TRUE;
}

BOOL Ctl3dAutoSubclass(HINSTANCE inst) {
  plat::dialogs::EnsureClasses();
  auto it = plat::kits::g_registered.find(inst.value);
  if (it == plat::kits::g_registered.end() || it->second.count <= 0)
    return FALSE;
  it->second.auto_subclass = true;
  return TRUE;
}

BOOL Ctl3dUnregister(HINSTANCE inst) {
  plat::dialogs::EnsureClasses();
  auto it = plat::kits::g_registered.find(inst.value);
  if (it == plat::kits::g_registered.end()) return TRUE;
  if (--it->second.count <= 0) plat::kits::g_registered.erase(it);
  return TRUE;
}

BOOL Ctl3dColorChange(void) {
  plat::dialogs::RepaintAllDialogs();
  return TRUE;
}
