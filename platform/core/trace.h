// The run's trace: one event a line, "MS EVENT key=value ...", written to the
// file named by QUIB_TRACE. Text values are code page 1252 inside the
// platform and appear quoted as UTF-8, with \n, \" and \\ escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::trace {

// Opens the trace file (empty path: no trace). Lines go out unbuffered so a
// run that is killed keeps every line written so far.
void Open(const std::string& path);
void Close();
bool Enabled();

// Builds one line and writes it when it goes out of scope.
class Line {
 public:
  explicit Line(std::string_view event);
  ~Line();
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  Line& Num(std::string_view key, long long value);
  Line& Hex(std::string_view key, unsigned long value, int digits = 0);
  Line& Text(std::string_view key, std::string_view ansi);  // quoted
  Line& Raw(std::string_view key, std::string_view value);  // as it is

 private:
  std::string text_;
};

// Tests read what was written without a file.
std::string& CapturedForTests();
void CaptureForTests(bool on);

}  // namespace plat::trace
