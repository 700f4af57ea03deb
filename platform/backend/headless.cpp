// The headless backend: the screen in memory, a virtual clock that jumps to
// what is due next, input from a script, snapshots to PNG or BMP files.
#include "backend/headless.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "backend/backend.h"
#include "core/cp1252.h"
#include "core/runtime.h"
#include "core/screen.h"
#include "core/trace.h"
#include "core/words.h"
#include "win.h"

namespace plat {
namespace {

// Script text is parsed into a list of steps, which the backend class consumes in order from Wait,
// or from PlaySound while a sound holds the module. A step starts a wait, delivers a group of
// events, or writes the screen to a file. Feed appends to the same list through g_current, so a
// script can grow while the backend lives. Constructing the backend resets the shared run-out
// mode, exit flag and script error, so SetRunOut and SetExitAtLimit must be called after it or
// their values are lost. Reaching the time limit ends a run for good, while a run that ended for
// lack of steps goes on after Feed.
enum class Op { kWait, kInput, kSnap };

// One step of the script: a wait, a group of input events delivered at once
// (a key press with its modifiers, a click), or a snapshot.
struct Step {
  Op op = Op::kInput;
  uint32_t ms = 0;
  std::vector<InputEvent> events;
  std::string file;
  int line = 0;
};

std::string Lower(std::string_view s) {
  std::string o(s);
  for (char& c : o)
    c = static_cast<char>(std::tolower(static_cast<uint8_t>(c)));
  return o;
}

// Script text is UTF-8; text that is not (code page 1252 bytes straight
// from a test's source) is taken as it is.
bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<uint8_t>(s[i]);
    // The lead byte gives the number of continuation bytes: 0xC3 >> 5 is 6, so one follows. A
    // stray continuation byte or 0xFF matches no pattern and gives -1.
    int n = c < 0x80         ? 0
            : (c >> 5) == 6  ? 1
            : (c >> 4) == 14 ? 2
            : (c >> 3) == 30 ? 3
                             : -1;
    // The last byte of the sequence sits at i + n, so a sequence cut off by the end of the text is
    // refused before the loop below reads it.
    if (n < 0 || i + n >= s.size()) return false;
    for (int k = 1; k <= n; ++k)
      if ((static_cast<uint8_t>(s[i + k]) >> 6) != 2) return false;
    i += n + 1;
  }
  return true;
}

// A decimal of at most 9 characters, a minus sign among them.
bool ParseInt(std::string_view s, long& out) {
  bool negative = !s.empty() && s[0] == '-';
  uint64_t v = 0;
  if (!ParseUnsigned(s.substr(negative), 9 - negative, v)) return false;
  out = negative ? -static_cast<long>(v) : static_cast<long>(v);
  return true;
}

struct KeyName {
  const char* name;
  uint16_t vk;
  // The character that travels with the key press; 0 for keys that type none.
  uint8_t ch;
};

constexpr KeyName kKeys[] = {
    {"return", VK_RETURN, '\r'}, {"enter", VK_RETURN, '\r'},
    {"escape", VK_ESCAPE, 0x1B}, {"esc", VK_ESCAPE, 0x1B},
    {"tab", VK_TAB, '\t'},       {"space", VK_SPACE, ' '},
    {"back", VK_BACK, 0x08},     {"backspace", VK_BACK, 0x08},
    {"delete", VK_DELETE, 0},    {"del", VK_DELETE, 0},
    {"insert", VK_INSERT, 0},    {"home", VK_HOME, 0},
    {"end", VK_END, 0},          {"prior", VK_PRIOR, 0},
    {"pgup", VK_PRIOR, 0},       {"next", VK_NEXT, 0},
    {"pgdn", VK_NEXT, 0},        {"left", VK_LEFT, 0},
    {"right", VK_RIGHT, 0},      {"up", VK_UP, 0},
    {"down", VK_DOWN, 0},        {"shift", VK_SHIFT, 0},
    {"ctrl", VK_CONTROL, 0},     {"control", VK_CONTROL, 0},
    {"alt", VK_MENU, 0},         {"menu", VK_MENU, 0},
};

InputEvent Key(bool down, uint16_t vk, uint8_t ch = 0) {
  InputEvent e;
  e.kind = down ? InputKind::KeyDown : InputKind::KeyUp;
  e.vk = vk;
  // Only the press carries a character; a release has 0 even when the caller passes one.
  e.ch = down ? ch : 0;
  return e;
}

// A press and release with modifiers held around it.
void Press(std::vector<InputEvent>& out, const std::vector<uint16_t>& mods,
           uint16_t vk, uint8_t ch) {
  for (uint16_t m : mods) out.push_back(Key(true, m));
  out.push_back(Key(true, vk, ch));
  out.push_back(Key(false, vk));
  // Modifiers come up in the reverse of the order they went down: shift+tab gives Shift down, Tab
  // down, Tab up, Shift up.
  for (auto it = mods.rbegin(); it != mods.rend(); ++it)
    out.push_back(Key(false, *it));
}

// Peels modifiers off the front up to each '+', then resolves what is left as a letter, digit,
// function key or name from kKeys. Events are appended only once the whole chord is known, so a
// failure leaves out untouched and sets why.
bool ParseKey(std::string_view chord, std::vector<InputEvent>& out,
              std::string& why) {
  std::vector<uint16_t> mods;
  bool shift = false, ctrl = false, alt = false;
  std::string s = Lower(chord);
  size_t at;
  // A '+' at the very end is not taken as a separator, so "ctrl+" is looked up as a key name and
  // refused as unknown.
  while ((at = s.find('+')) != std::string::npos && at + 1 < s.size()) {
    std::string m = s.substr(0, at);
    if (m == "shift") {
      mods.push_back(VK_SHIFT);
      shift = true;
    } else if (m == "ctrl" || m == "control") {
      mods.push_back(VK_CONTROL);
      ctrl = true;
    } else if (m == "alt") {
      mods.push_back(VK_MENU);
      alt = true;
    } else {
      why = "unknown modifier '" + m + "'";
      return false;
    }
    s = s.substr(at + 1);
  }
  uint16_t vk = 0;
  uint8_t ch = 0;
  if (s.size() == 1 && s[0] >= 'a' && s[0] <= 'z') {
    // The virtual key of a letter is its upper-case code whatever the modifiers; only the
    // character depends on Shift.
    vk = static_cast<uint16_t>(s[0] - 'a' + 'A');
    ch = static_cast<uint8_t>(shift ? vk : s[0]);
    // Ctrl wins over Shift and gives the control character: for ctrl+c, 'C' - 'A' + 1 is 3.
    if (ctrl) ch = static_cast<uint8_t>(vk - 'A' + 1);
  } else if (s.size() == 1 && s[0] >= '0' && s[0] <= '9') {
    vk = static_cast<uint16_t>(s[0]);
    // Indexed by the digit, as on a US keyboard: shift+2 picks '@' at index 2.
    static const char kShifted[] = ")!@#$%^&*(";
    ch = static_cast<uint8_t>(shift ? kShifted[s[0] - '0'] : s[0]);
    if (ctrl) ch = 0;
  } else if (s.size() >= 2 && s[0] == 'f' &&
             s.find_first_not_of("0123456789", 1) == std::string::npos) {
    long n = 0;
    // A lone "f" was already taken as a letter above. "f5" gives n = 5 and VK_F1 + 4, which is
    // VK_F5; "f0" and "f13" are refused.
    if (!ParseInt(std::string_view(s).substr(1), n) || n < 1 || n > 12) {
      why = "unknown key '" + std::string(chord) + "'";
      return false;
    }
    vk = static_cast<uint16_t>(VK_F1 + n - 1);
  } else {
    for (const KeyName& k : kKeys)
      if (s == k.name) {
        vk = k.vk;
        ch = k.ch;
      }
    // No entry of kKeys has the key code 0, so 0 here means that no name matched.
    if (!vk) {
      why = "unknown key '" + std::string(chord) + "'";
      return false;
    }
    if (ctrl && vk == VK_RETURN) ch = '\n';
  }
  (void)alt;
  Press(out, mods, vk, ch);
  return true;
}

bool ParseButton(std::string_view word, MouseButton& b) {
  std::string w = Lower(word);
  if (w == "left") {
    b = MouseButton::Left;
  } else if (w == "right") {
    b = MouseButton::Right;
  } else if (w == "middle") {
    b = MouseButton::Middle;
  } else {
    return false;
  }
  return true;
}

// Accepts a relative name with a .png or .bmp ending in any case and no ".." component.
// WriteSnapshot relies on the length check made here when it looks at the last four characters.
bool SafeSnapName(const std::string& f, std::string& why) {
  std::string l = Lower(f);
  bool png = l.size() > 4 && l.compare(l.size() - 4, 4, ".png") == 0;
  bool bmp = l.size() > 4 && l.compare(l.size() - 4, 4, ".bmp") == 0;
  if (!png && !bmp) {
    why = "snapshot '" + f + "' must end in .png or .bmp";
    return false;
  }
  if (f[0] == '/') {
    why = "snapshot '" + f + "' must be a relative path";
    return false;
  }
  std::stringstream parts(f);
  for (std::string p; std::getline(parts, p, '/');)
    if (p == "..") {
      why = "snapshot '" + f + "' must not climb out with '..'";
      return false;
    }
  return true;
}

// One command line of a script: its number, its command (lower case), what
// follows the command and the words of that.
struct ScriptLine {
  int number = 0;
  std::string command;
  std::string_view rest;
  std::vector<std::string_view> args;
};

Step StepOf(const ScriptLine& l, Op op = Op::kInput) {
  Step st;
  st.op = op;
  st.line = l.number;
  return st;
}

bool Refuse(std::string& why, std::string text) {
  why = std::move(text);
  return false;
}

// type TEXT: one press a character, shifted for capitals.
bool ParseType(const ScriptLine& l, std::vector<Step>& steps, std::string&) {
  std::string ansi =
      ValidUtf8(l.rest) ? cp1252::FromUtf8(l.rest) : std::string(l.rest);
  for (char c8 : ansi) {
    auto c = static_cast<uint8_t>(c8);
    Step st = StepOf(l);
    std::vector<uint16_t> mods;
    uint16_t vk = 0;
    if (c >= 'a' && c <= 'z') {
      vk = static_cast<uint16_t>(c - 32);
    } else if (c >= 'A' && c <= 'Z') {
      vk = c;
      mods.push_back(VK_SHIFT);
    } else if (c >= '0' && c <= '9') {
      vk = c;
    } else if (c == ' ') {
      vk = VK_SPACE;
    }
    Press(st.events, mods, vk, c);
    steps.push_back(std::move(st));
  }
  return true;
}

bool ParseWait(const ScriptLine& l, std::vector<Step>& steps,
               std::string& why) {
  long ms = 0;
  if (l.args.size() != 1 || !ParseInt(l.args[0], ms) || ms < 0)
    return Refuse(why, "wait needs one count of milliseconds");
  Step st = StepOf(l, Op::kWait);
  st.ms = static_cast<uint32_t>(ms);
  steps.push_back(std::move(st));
  return true;
}

bool ParseMove(const ScriptLine& l, std::vector<Step>& steps,
               std::string& why) {
  long x = 0, y = 0;
  if (l.args.size() != 2 || !ParseInt(l.args[0], x) || !ParseInt(l.args[1], y))
    return Refuse(why, "move needs X and Y");
  InputEvent e;
  e.kind = InputKind::MouseMove;
  e.x = static_cast<int>(x);
  e.y = static_cast<int>(y);
  Step st = StepOf(l);
  st.events.push_back(e);
  steps.push_back(std::move(st));
  return true;
}

// down, up and click: the button's press, release or both, at the pointer.
bool ParseButtonCommand(const ScriptLine& l, std::vector<Step>& steps,
                        std::string& why) {
  MouseButton b;
  if (l.args.size() != 1 || !ParseButton(l.args[0], b))
    return Refuse(why, l.command + " needs left, right or middle");
  InputEvent e;
  e.button = b;
  e.x = e.y = -1;  // at the pointer
  Step st = StepOf(l);
  if (l.command != "up") {
    e.kind = InputKind::ButtonDown;
    st.events.push_back(e);
  }
  if (l.command != "down") {
    e.kind = InputKind::ButtonUp;
    st.events.push_back(e);
  }
  steps.push_back(std::move(st));
  return true;
}

bool ParseKeyCommand(const ScriptLine& l, std::vector<Step>& steps,
                     std::string& why) {
  if (l.args.size() != 1) return Refuse(why, "key needs one key name");
  Step st = StepOf(l);
  if (!ParseKey(l.args[0], st.events, why)) return false;
  steps.push_back(std::move(st));
  return true;
}

bool ParseSnap(const ScriptLine& l, std::vector<Step>& steps,
               std::string& why) {
  std::string file(l.rest);
  while (!file.empty() && (file.back() == ' ' || file.back() == '\t'))
    file.pop_back();
  if (file.empty()) return Refuse(why, "snap needs a file name");
  if (!SafeSnapName(file, why)) return false;
  Step st = StepOf(l, Op::kSnap);
  st.file = file;
  steps.push_back(std::move(st));
  return true;
}

// The script's commands. A command that takes text has the whole rest of
// its line; the others may end in a comment.
struct ScriptCommand {
  const char* name;
  bool (*parse)(const ScriptLine& line, std::vector<Step>& steps,
                std::string& why);
  bool takes_text;
};

constexpr ScriptCommand kCommands[] = {
    {"type", ParseType, true},         {"wait", ParseWait, false},
    {"move", ParseMove, false},        {"down", ParseButtonCommand, false},
    {"up", ParseButtonCommand, false}, {"click", ParseButtonCommand, false},
    {"key", ParseKeyCommand, false},   {"snap", ParseSnap, false},
};

// One line with its command (blanks before it already gone) into steps.
bool ParseLine(std::string_view text, int number, std::vector<Step>& steps,
               std::string& why) {
  ScriptLine l;
  l.number = number;
  size_t sp = text.find_first_of(" \t");
  l.command = Lower(text.substr(0, sp));
  l.rest =
      sp == std::string_view::npos ? std::string_view() : text.substr(sp + 1);
  for (const ScriptCommand& c : kCommands) {
    if (l.command != c.name) continue;
    if (!c.takes_text) {
      if (size_t hash = l.rest.find(" #"); hash != std::string_view::npos)
        l.rest = l.rest.substr(0, hash);
      if (size_t hash = l.rest.find("\t#"); hash != std::string_view::npos)
        l.rest = l.rest.substr(0, hash);
    }
    l.args = Words(l.rest);
    return c.parse(l, steps, why);
  }
  return Refuse(why, "unknown command '" + l.command + "'");
}

// Parses script text into steps; false names the first bad line.
bool Parse(std::string_view text, std::vector<Step>& out, std::string& error) {
  std::vector<Step> steps;
  int number = 0;
  for (size_t pos = 0; pos <= text.size();) {
    size_t nl = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    line = line.substr(first);
    std::string why;
    if (!ParseLine(line, number, steps, why)) {
      error = "line " + std::to_string(number) + ": " + why + ": \"" +
              std::string(line) + "\"";
      return false;
    }
  }
  for (auto& s : steps) out.push_back(std::move(s));
  return true;
}

// The script file's text; false with the reason when it cannot be read
// whole (a directory, a read error, a file too large to be a script).
bool ReadScript(const std::string& path, std::string& text, std::string& why) {
  constexpr size_t kMaxScript = size_t{64} << 20;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    why = "cannot be read: it is a directory";
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) why = std::string("cannot be read: ") + std::strerror(errno);
    if (n > 0 && text.size() + static_cast<size_t>(n) > kMaxScript)
      why = "is too large for a script";
    if (n <= 0 || !why.empty()) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return why.empty();
}

bool WriteBmp(const Screen& s, const std::string& path) {
  int w = s.Width(), h = s.Height();
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets (15 + 3)
  // / 4 * 4 = 16. The padding stays zero from the vector's fill.
  size_t row = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> out(54 + row * static_cast<size_t>(h), 0);
  // BMP header fields are little-endian; writing byte by byte keeps that so on any host.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  // The pixels start at 54, after the 14-byte file header and the 40-byte info header whose size
  // goes in next.
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  out[26] = 1;
  out[28] = 24;
  put32(34, static_cast<uint32_t>(row * h));
  put32(38, 2835);
  put32(42, 2835);
  for (int y = 0; y < h; ++y) {
    // A positive height in the header means the bottom row is stored first, so screen row 0 goes
    // to the end of the file.
    uint8_t* d = out.data() + 54 + row * static_cast<size_t>(h - 1 - y);
    const uint32_t* src = s.Row(y);
    for (int x = 0; x < w; ++x) {
      // Pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, and BMP wants blue
      // first: 0x112233 is stored as 33 22 11.
      d[3 * x] = static_cast<uint8_t>(src[x]);
      d[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
      d[3 * x + 2] = static_cast<uint8_t>(src[x] >> 16);
    }
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // The close comes first in the expression so that it runs even after a short write; it can also
  // fail itself when buffered data cannot be flushed.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

bool WritePng(const Screen& s, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(f);
    return false;
  }
  // Allocated before setjmp, so an error jump from libpng does not skip its construction or
  // destruction and the vector is released on either return.
  std::vector<uint8_t> row(static_cast<size_t>(s.Width()) * 3);
  // libpng reports errors in the calls below by jumping back here, with a nonzero result; this
  // branch then frees its structures and closes the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(s.Width()),
               static_cast<png_uint_32>(s.Height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < s.Height(); ++y) {
    const uint32_t* src = s.Row(y);
    for (int x = 0; x < s.Width(); ++x) {
      // PNG takes red first, the reverse of the order in WriteBmp.
      row[3 * x] = static_cast<uint8_t>(src[x] >> 16);
      row[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

class Headless;
// The backend that Feed, ScriptDone and LimitReached act on. It is not owned: the constructor sets
// it and the destructor clears it.
Headless* g_current = nullptr;
std::string g_script_error;
headless::RunOut g_run_out = headless::RunOut::kQuit;
bool g_exit_at_limit = false;

class Headless final : public Backend {
 public:
  explicit Headless(const RuntimeOptions& o) : limit_(o.limit_ms) {
    g_current = this;
    g_script_error.clear();
    g_run_out = o.exit_at_limit ? headless::RunOut::kRunToLimit
                                : headless::RunOut::kQuit;
    g_exit_at_limit = o.exit_at_limit;
    if (!o.script_path.empty()) {
      std::string text, err;
      if (!ReadScript(o.script_path, text, err) || !Parse(text, steps_, err))
        g_script_error = o.script_path + ": " + err;
    }
  }
  ~Headless() override {
    if (g_current == this) g_current = nullptr;
  }

  const char* Name() const override { return "headless"; }
  uint32_t Now() override { return now_; }
  void Present(Screen&) override {}
  void Poll() override {}
  bool Finished() override { return finished_; }
  void TopWindowsChanged(const std::vector<TopWindow>& windows) override {
    top_windows = windows;
  }
  std::vector<TopWindow> top_windows;

  // Moves the run on by one event: time advances to the deadline or the end of the script's wait,
  // input is delivered, or the run finishes. With the clock at 100, a script wait of 50 and a
  // deadline of 120, the first call stops at 120 for the timer; a later call with deadline 170
  // stops at 150, and the call after that takes the next step.
  void Wait(uint32_t deadline) override {
    if (finished_) return;
    for (int guard = 0; guard < 1000000; ++guard) {
      if (resume_ > now_) {
        Advance(std::min(deadline, resume_));
        return;
      }
      if (next_ < steps_.size()) {
        const Step& st = steps_[next_++];
        if (st.op == Op::kWait) {
          StartWait(st);
          // A wait of 0 moves no time but still hands control back to the caller before the next
          // step runs.
          if (st.ms == 0) return;
          continue;
        }
        // Input ends the call so that the module can handle it. A snapshot does not, so the loop
        // goes straight on to the next step.
        if (RunStep(st)) return;
        continue;
      }
      if (g_run_out == headless::RunOut::kQuit) {
        finished_ = true;
        return;
      }
      Advance(deadline);
      return;
    }
  }

  // The sound holds the module; the script's time runs on meanwhile: a
  // wait that ends during the sound lets the commands after it run at
  // their time (input waits in the queue, snapshots show the screen then).
  void PlaySound(const SoundClip& clip) override {
    // Added in 64 bits and capped, because a wrapped 32-bit sum would put the end of the sound
    // before its start.
    uint64_t end64 = static_cast<uint64_t>(now_) + clip.DurationMs();
    auto end = static_cast<uint32_t>(std::min<uint64_t>(end64, 0xFFFFFFFEu));
    // Steps run during the sound only if a script wait was already running. Otherwise they stay
    // for the next Wait.
    if (resume_ > now_) {
      // For a 1000 ms sound from time 0 with waits of 300, 200 and 900, the steps after the first
      // two run at 300 and 500. The third wait would end at 1400, so the loop stops, the clock
      // goes to 1000 and 400 ms of that wait are left.
      while (resume_ > now_ && resume_ <= end) {
        Advance(resume_);
        if (finished_) return;
        while (next_ < steps_.size() && steps_[next_].op != Op::kWait)
          RunStep(steps_[next_++]);
        if (next_ < steps_.size()) StartWait(steps_[next_++]);
      }
    }
    Advance(end);
  }

  void StartWait(const Step& st) {
    resume_ = static_cast<uint32_t>(
        std::min<uint64_t>(static_cast<uint64_t>(now_) + st.ms, 0xFFFFFFFEu));
  }

  // Runs a snapshot or delivers input; true when it delivered input.
  bool RunStep(const Step& st) {
    if (st.op == Op::kSnap) {
      std::string err;
      if (!headless::WriteSnapshot(st.file, &err))
        std::fprintf(stderr, "quib: %s\n", err.c_str());
      return false;
    }
    // Each event is copied, so filling in the pointer position leaves the stored step as it was.
    for (InputEvent e : st.events) {
      if ((e.kind == InputKind::ButtonDown || e.kind == InputKind::ButtonUp) &&
          e.x < 0) {
        // Asked for just before delivery, event by event, so that a button lands where the pointer
        // is at that moment.
        POINT p;
        GetCursorPos(&p);
        e.x = p.x;
        e.y = p.y;
      }
      DeliverInput(e);
    }
    return true;
  }

  bool Done() const { return next_ >= steps_.size() && resume_ <= now_; }
  // More input arrived: the run goes on (unless its limit has passed).
  void Resume() {
    if (!limit_reached) finished_ = false;
  }
  bool limit_reached = false;
  std::vector<Step> steps_;

 private:
  void Advance(uint32_t t) {
    if (t >= limit_) {
      now_ = std::max(now_, limit_);
      trace::Line("limit");
      limit_reached = true;
      finished_ = true;
      if (g_exit_at_limit) {
        TraceLive();  // what the run still held when it was ended
        trace::Close();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(124);
      }
      return;
    }
    if (t > now_) now_ = t;
  }

  uint32_t now_ = 0;
  uint32_t limit_ = 60000;
  // When the script's current wait ends; a wait is running while this is greater than now_.
  uint32_t resume_ = 0;
  // Index of the next step to run. Steps stay in the list once run, so the index remains right
  // when Feed appends more.
  size_t next_ = 0;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend(const RuntimeOptions& options) {
  return std::make_unique<Headless>(options);
}

namespace headless {

bool Feed(std::string_view script, std::string* error) {
  std::string err;
  if (!g_current) {
    if (error) *error = "the headless backend is not running";
    return false;
  }
  // Parses straight into the live list, which is sound only because Parse leaves it unchanged on
  // failure.
  if (!Parse(script, g_current->steps_, err)) {
    if (error) *error = err;
    return false;
  }
  g_current->Resume();
  return true;
}

void SetRunOut(RunOut mode) { g_run_out = mode; }
void SetExitAtLimit(bool on) { g_exit_at_limit = on; }
// With no backend there is nothing left to run, so this answers true, while LimitReached answers
// false.
bool ScriptDone() { return !g_current || g_current->Done(); }
bool LimitReached() { return g_current && g_current->limit_reached; }
const std::string& ScriptError() { return g_script_error; }

const std::vector<TopWindow>& TopWindows() {
  static const std::vector<TopWindow> kNone;
  return g_current ? g_current->top_windows : kNone;
}

bool WriteSnapshot(const std::string& path, std::string* error) {
  std::string why;
  if (path.empty() || !SafeSnapName(path, why)) {
    // SafeSnapName is not called for an empty path, so an empty why stands for exactly that case.
    if (error) *error = why.empty() ? "no snapshot name" : why;
    return false;
  }
  const Screen& s = TheScreen();
  std::string l = Lower(path);
  bool ok = l.compare(l.size() - 4, 4, ".png") == 0 ? WritePng(s, path)
                                                    : WriteBmp(s, path);
  if (!ok) {
    if (error) *error = "snapshot '" + path + "' could not be written";
    return false;
  }
  trace::Line("snap").Text("file", path);
  return true;
}

}  // namespace headless
}  // namespace plat
