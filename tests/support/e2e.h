// Runs the real quib executable headless with a script and reads what it
// left: its exit code, its trace and its snapshots.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quibtest {

struct QuibRun {
  std::string exe;                // the program; empty: quib (QUIB_EXE)
  std::vector<std::string> args;  // the command line, e.g. {"/s"}
  std::string script;             // the QUIB_SCRIPT text
  std::string screen = "640x480";
  std::string windir;  // settings directory; made when empty
  uint32_t limit_ms = 60000;
  std::map<std::string, std::string> env;  // further variables
};

struct QuibResult {
  int exit_code = -1;
  std::string dir;  // the run's working directory: snapshots land here
  std::string windir;
  std::vector<std::string> trace;  // the lines, without their time stamps
  std::vector<long> times;         // the time stamp of each line
  std::string stderr_text;
  long peak_rss_kb = 0;  // the run's peak resident memory
  std::string stdout_text;

  // Lines whose event (first word) is `event`.
  std::vector<std::string> Events(const std::string& event) const;
  bool Has(const std::string& line_prefix) const;
  // The value of key=value in a line (quotes removed), "" when absent.
  static std::string Field(const std::string& line, const std::string& key);
};

// Runs quib (or run.exe) in a fresh directory with QUIB_BACKEND=headless.
QuibResult RunQuib(const QuibRun& run);

// A snapshot written as .bmp by the run: 24-bit pixels as 0x00RRGGBB,
// rows top-down. Empty when the file cannot be read.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};
Picture ReadBmpSnapshot(const std::string& path);

}  // namespace quibtest
