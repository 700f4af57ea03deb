// Modules and procedure instances: MakeProcInstance hands back the
// procedure itself and counts the live instances; GetModuleHandle and
// GetProcAddress know the module and the stand-in modules that tests (or
// QUIB_PENWINDOWS=1) install.
#include "kernel/modules.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/trace.h"
#include "kernel/internal.h"
#include "kernel/resources.h"
#include "kernel/testing.h"
#include "kernel/text.h"

namespace plat::kernel {
namespace {

struct Module {
  std::string name;
  std::vector<testing::ModuleEntry> entries;
};

// Stand-in modules get handles from 0x40 on; the module itself is 1.
constexpr uint16_t kFirstStandIn = 0x40;
std::vector<Module> g_modules;
uint16_t g_pen_windows = 0;
std::map<FARPROC, long> g_instances;  // live instances of each procedure

// The built-in Pen Windows stand-in: traces each registration.
void BuiltInRegisterPenApp(WORD flags, BOOL reg) {
  trace::Line("pen-register").Num("flags", flags).Num("register", reg);
}

const Module* ModuleOf(HMODULE m) {
  if (m.value < kFirstStandIn) return nullptr;
  size_t i = m.value - kFirstStandIn;
  return i < g_modules.size() ? &g_modules[i] : nullptr;
}

}  // namespace

HMODULE PenWindowsModule() { return HMODULE(g_pen_windows); }

namespace detail {

void StartModules() {
  g_modules.clear();
  g_pen_windows = 0;
  g_instances.clear();
  const char* pen = std::getenv("QUIB_PENWINDOWS");
  if (pen && std::string(pen) == "1") {
    testing::InstallPenWindows(
        {{"RegisterPenApp",
          reinterpret_cast<FARPROC>(
              reinterpret_cast<void (*)()>(&BuiltInRegisterPenApp))}});
  }
}

void StopModules() {
  g_modules.clear();
  g_pen_windows = 0;
  g_instances.clear();
}

void AddModuleCounts(LiveCounts& counts) {
  for (const auto& [proc, n] : g_instances) counts.procs += n;
}

}  // namespace detail

namespace testing {

HMODULE InstallModule(const std::string& name,
                      std::vector<ModuleEntry> entries) {
  if (name.empty() || AnsiCompareNoCase(name, "QUIB") == 0) return nullptr;
  for (const Module& m : g_modules)
    if (AnsiCompareNoCase(m.name, name) == 0) return nullptr;
  if (g_modules.size() >= 0x100) return nullptr;
  g_modules.push_back({name, std::move(entries)});
  return HMODULE(kFirstStandIn + g_modules.size() - 1);
}

HMODULE InstallPenWindows(std::vector<ModuleEntry> entries) {
  HMODULE m = InstallModule("PENWIN", std::move(entries));
  if (m) g_pen_windows = m.value;
  return m;
}

}  // namespace testing
}  // namespace plat::kernel

namespace pk = plat::kernel;

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) {
  if (!proc) return nullptr;
  ++pk::g_instances[proc];
  return proc;
}

// Frees one instance of the procedure; one that was never made is ignored.
void FreeProcInstance(FARPROC proc) {
  auto it = pk::g_instances.find(proc);
  if (it == pk::g_instances.end()) return;
  if (--it->second == 0) pk::g_instances.erase(it);
}

// The module answers to its name "QUIB" (also with ".EXE"); stand-ins to
// theirs. A NULL name answers the module.
HMODULE GetModuleHandle(LPCSTR name) {
  if (!name) return pk::ModuleInstance();
  if (IS_INTRESOURCE(name)) return nullptr;
  std::string n = name;
  if (n.size() > 4 &&
      pk::AnsiCompareNoCase(n.substr(n.size() - 4), ".EXE") == 0)
    n.resize(n.size() - 4);
  if (pk::AnsiCompareNoCase(n, "QUIB") == 0) return pk::ModuleInstance();
  for (size_t i = 0; i < pk::g_modules.size(); ++i)
    if (pk::AnsiCompareNoCase(pk::g_modules[i].name, name) == 0)
      return HMODULE(pk::kFirstStandIn + i);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  const pk::Module* m = pk::ModuleOf(module);
  if (!m || !name || IS_INTRESOURCE(name)) return nullptr;
  for (const auto& e : m->entries)
    if (pk::AnsiCompareNoCase(e.name, name) == 0) return e.proc;
  return nullptr;
}

DWORD GetTickCount(void) { return plat::NowMs(); }
