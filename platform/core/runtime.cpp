#include "runtime.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "backend/backend.h"
#include "screen.h"
#include "trace.h"
#include "words.h"

namespace plat {
namespace {

RuntimeOptions g_options;
std::unique_ptr<Backend> g_backend;
const BackendEntry* g_chosen = nullptr;  // g_backend's entry

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The user's home: $HOME, else the password database's entry.
std::string HomeDir() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "";
}

// A setting that cannot be read is named on stderr; the run goes on with
// the default.
void Unreadable(const char* name, const std::string& value,
                const char* wanted) {
  std::fprintf(stderr, "quib: %s=\"%s\" is not %s; the default is used\n", name,
               value.c_str(), wanted);
}

// A decimal number of at most 9 digits (no sign, no blanks).
uint32_t EnvNumber(const char* name, uint32_t fallback) {
  std::string v = Env(name);
  if (v.empty()) return fallback;
  uint64_t n = 0;
  if (!ParseUnsigned(v, 9, n)) {
    Unreadable(name, v, "a number of milliseconds");
    return fallback;
  }
  return static_cast<uint32_t>(n);
}

}  // namespace

RuntimeOptions OptionsFromEnvironment() {
  RuntimeOptions o;
  o.backend = Env("QUIB_BACKEND");
  if (!o.backend.empty() && !FindBackend(o.backend)) {
    std::string names;
    for (const BackendEntry& b : Backends())
      names += (names.empty() ? "" : " or ") + std::string(b.name);
    Unreadable("QUIB_BACKEND", o.backend, names.c_str());
    o.backend.clear();  // chosen as when unset
  }
  std::string screen = Env("QUIB_SCREEN");
  int w = 0, h = 0;
  char x = 0;
  char rest = 0;
  if (!screen.empty()) {
    if (std::sscanf(screen.c_str(), "%d%c%d%c", &w, &x, &h, &rest) == 3 &&
        (x == 'x' || x == 'X') && w > 0 && h > 0 && w <= 16384 && h <= 16384) {
      o.screen_width = w;
      o.screen_height = h;
      o.screen_given = true;
    } else {
      Unreadable("QUIB_SCREEN", screen, "WxH (1 to 16384 each)");
    }
  }
  o.script_path = Env("QUIB_SCRIPT");
  o.trace_path = Env("QUIB_TRACE");
  o.tick_ms = EnvNumber("QUIB_TICK_MS", 55);
  if (o.tick_ms == 0) o.tick_ms = 1;
  o.limit_ms = EnvNumber("QUIB_LIMIT_MS", 60000);
  o.windir = Env("QUIB_WINDIR");
  if (o.windir.empty()) {
    std::string xdg = Env("XDG_CONFIG_HOME");
    if (!xdg.empty()) {
      o.windir = xdg + "/quib";
    } else {
      o.windir = HomeDir() + "/.config/quib";
    }
  }
  return o;
}

void StartRuntime(const RuntimeOptions& options) {
  g_options = options;
  g_backend.reset();
  TheScreen().Resize(g_options.screen_width, g_options.screen_height);
  g_chosen = nullptr;
  for (const BackendEntry& b : Backends()) {
    bool asked =
        g_options.backend.empty() ? !b.named_only : g_options.backend == b.name;
    if (asked && (g_backend = b.make(g_options))) {
      g_chosen = &b;
      break;
    }
  }
  if (!g_backend) {
    g_chosen = &Backends().back();
    g_backend = g_chosen->make(g_options);
  }
  kernel::Start(g_options);
  gdi::Start(g_options);
  user::Start(g_options);
}

void StopRuntime() {
  user::Stop();
  gdi::Stop();
  kernel::Stop();
  g_backend.reset();
}

const RuntimeOptions& Options() { return g_options; }

Backend& TheBackend() { return *g_backend; }

const BackendEntry& ChosenBackend() { return *g_chosen; }

uint32_t NowMs() { return g_backend ? g_backend->Now() : 0; }

LiveCounts CountLive() {
  LiveCounts c;
  kernel::AddLiveCounts(c);
  gdi::AddLiveCounts(c);
  user::AddLiveCounts(c);
  return c;
}

void TraceLive() {
  LiveCounts c = CountLive();
  trace::Line("live")
      .Num("objects", c.Total())
      .Num("windows", c.windows)
      .Num("dcs", c.dcs)
      .Num("gdi", c.gdi)
      .Num("global", c.global)
      .Num("local", c.local)
      .Num("resources", c.resources)
      .Num("procs", c.procs)
      .Num("files", c.files)
      .Num("hooks", c.hooks);
}

}  // namespace plat
