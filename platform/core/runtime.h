// The platform's run: options from the environment, the backend, the clock,
// the start and stop of each layer, and the live-object counts.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace plat {

class Backend;
struct BackendEntry;

struct RuntimeOptions {
  std::string backend;  // a name of Backends(), or "" (the first that starts)
  int screen_width = 640, screen_height = 480;
  bool screen_given = false;  // QUIB_SCREEN was set
  bool saver_mode = false;    // the command line asks for the saver
  // The saver runs in a window another program owns (an XScreenSaver
  // hack): its X window, 0 for the root window.
  bool hosted = false;
  uint32_t host_window = 0;
  std::string script_path;             // QUIB_SCRIPT
  std::string trace_path;              // QUIB_TRACE
  std::string windir;                  // the settings directory
  uint32_t tick_ms = 55;               // QUIB_TICK_MS
  uint32_t limit_ms = 60000;           // QUIB_LIMIT_MS
  std::string command_line;            // as WinMain gets it (code page 1252)
  std::span<const uint8_t> resources;  // the module's compiled .res image
  // The run is the executable's own: reaching the limit ends the process
  // with exit code 124 (in-process tests get WM_QUIT instead).
  bool exit_at_limit = false;
};

// Reads QUIB_* and XDG variables; the settings directory is QUIB_WINDIR,
// else $XDG_CONFIG_HOME/quib, else ~/.config/quib.
RuntimeOptions OptionsFromEnvironment();

// Starts every layer on a fresh state (tests call it once per test), and
// stops them. StopRuntime does not write the `live` line.
void StartRuntime(const RuntimeOptions& options);
void StopRuntime();
const RuntimeOptions& Options();
Backend& TheBackend();
// The entry of the backend that StartRuntime chose.
const BackendEntry& ChosenBackend();

// Platform time in milliseconds.
uint32_t NowMs();

struct LiveCounts {
  long windows = 0, dcs = 0, gdi = 0, global = 0, local = 0, resources = 0,
       procs = 0, files = 0, hooks = 0;
  long Total() const {
    return windows + dcs + gdi + global + local + resources + procs + files +
           hooks;
  }
};
// What the module still holds (platform-owned objects, such as stock
// objects, are not counted).
LiveCounts CountLive();
// Writes "live objects=N windows=N ..." to the trace.
void TraceLive();

// Each layer's part of the run.
namespace kernel {
void Start(const RuntimeOptions& options);
void Stop();
void AddLiveCounts(LiveCounts& counts);
}  // namespace kernel
namespace gdi {
void Start(const RuntimeOptions& options);
void Stop();
void AddLiveCounts(LiveCounts& counts);
}  // namespace gdi
namespace user {
void Start(const RuntimeOptions& options);
void Stop();
void AddLiveCounts(LiveCounts& counts);
}  // namespace user

}  // namespace plat
