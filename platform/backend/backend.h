// The seam to the host: one small interface, and the table of the backends
// that implement it (backends.cpp; the headless one in headless.cpp, SDL's
// in sdl.cpp and the sdl_*.cpp beside it). Windows, drawing and dialogs are the
// platform's own and the same on every backend; a backend only shows the
// screen, brings input, plays sound and keeps the clock.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Screen;
struct RuntimeOptions;

enum class InputKind : uint8_t {
  KeyDown,
  KeyUp,
  MouseMove,
  ButtonDown,
  ButtonUp,
  CloseRequest,  // the host asks to close the top-level window
  FocusLost,     // another program of the host took the focus
  FocusGained,
  EndRequest,  // the host ends the program (a signal, its window gone): the
               // top-level window is closed as if it had closed itself
  HostMoved,   // the host (its window manager) moved or sized a top-level
               // window's host window: `window` is now at x, y, width x height
  HostActivated,  // the host gave the focus to `window`'s host window
};

enum class MouseButton : uint8_t { Left, Right, Middle };

struct InputEvent {
  InputKind kind = InputKind::MouseMove;
  uint16_t vk = 0;  // keys: the platform's virtual-key code
  uint8_t ch = 0;   // key downs: the code page 1252 character typed, or 0
  MouseButton button = MouseButton::Left;
  int x = 0, y = 0;  // pointer position on the screen (moves and buttons)
  int width = 0, height = 0;  // HostMoved: the window's new size
  uint16_t window = 0;        // HostMoved, HostActivated: the window's handle
};

// Implemented by USER: puts one host event into the platform's queue.
void DeliverInput(const InputEvent& event);

// PCM samples of one sound, already checked against their RIFF image.
struct SoundClip {
  uint32_t samples_per_second = 0;
  uint16_t channels = 1;
  uint16_t bits_per_sample = 8;
  std::span<const uint8_t> data;
  uint32_t DurationMs() const;
};

// One visible top-level window of the platform, as a backend that gives
// each its own host window shows it.
struct TopWindow {
  uint16_t id = 0;                               // the window's handle value
  uint16_t owner = 0;                            // its owner's, 0 for none
  int left = 0, top = 0, right = 0, bottom = 0;  // on the screen
  bool active = false;
  std::string caption;      // code page 1252
  bool popup_menu = false;  // a menu that the platform opened over it
  bool operator==(const TopWindow&) const = default;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;

  // Platform time in milliseconds since the run started.
  virtual uint32_t Now() = 0;

  // Shows what changed on the screen since the last call.
  virtual void Present(Screen& screen) = 0;

  // Delivers pending host input without waiting.
  virtual void Poll() = 0;

  // Waits until platform time `deadline` or until input arrives, delivering
  // it. UINT32_MAX: nothing is due, wait for input alone.
  virtual void Wait(uint32_t deadline) = 0;

  // Plays a sound and returns when it has ended; host input that arrives
  // meanwhile is queued, not dispatched.
  virtual void PlaySound(const SoundClip& clip) = 0;

  // True once the run's input has ended for good and the module should
  // quit: GetMessage then answers WM_QUIT instead of waiting (the headless
  // backend in tests, when its script has run out).
  virtual bool Finished() { return false; }

  // Optional host services.
  virtual void WarpPointer(int /*x*/, int /*y*/) {}
  virtual void ShowPointer(bool /*visible*/) {}
  // The module's top-level window changed: its screen rectangle and caption
  // (code page 1252). A windowed backend may follow it.
  virtual void TopLevelChanged(int /*l*/, int /*t*/, int /*r*/, int /*b*/,
                               const std::string& /*caption*/) {}
  // The visible top-level windows changed (places, stacking, captions, the
  // active one): all of them, topmost first.
  virtual void TopWindowsChanged(const std::vector<TopWindow>& /*windows*/) {}
};

// A backend the platform can run on (the table is in backends.cpp).
struct BackendEntry {
  const char* name;  // as QUIB_BACKEND names it
  // The backend on this host; nullptr when the host cannot carry it.
  std::unique_ptr<Backend> (*make)(const RuntimeOptions& options);
  // Taken only when named, or when no other starts: a run that named no
  // backend and gets this one has no display.
  bool named_only;
};

// Every backend, in the order tried when none is named; the last one
// starts on every host.
std::span<const BackendEntry> Backends();
// The backend called `name`, nullptr for none.
const BackendEntry* FindBackend(std::string_view name);

}  // namespace plat
