#include "trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cp1252.h"
#include "runtime.h"

namespace plat::trace {
namespace {

FILE* g_file = nullptr;
std::string g_path;
bool g_capture = false;
std::string g_captured;

}  // namespace

void Open(const std::string& path) {
  Close();
  if (path.empty()) return;
  g_path = path;
  g_file = std::fopen(path.c_str(), "w");
  if (!g_file) {
    std::fprintf(stderr, "quib: the trace cannot be written to %s: %s\n",
                 path.c_str(), std::strerror(errno));
    return;
  }
  std::setvbuf(g_file, nullptr, _IONBF, 0);
}

void Close() {
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
}

bool Enabled() { return g_file != nullptr || g_capture; }

std::string& CapturedForTests() { return g_captured; }

void CaptureForTests(bool on) {
  g_capture = on;
  g_captured.clear();
}

Line::Line(std::string_view event) {
  if (!Enabled()) return;
  text_ = std::to_string(NowMs());
  text_ += ' ';
  text_ += event;
}

Line::~Line() {
  if (!Enabled()) return;
  text_ += '\n';
  // A trace that stops taking lines (a full disk) is named once; the run
  // goes on without it.
  if (g_file && std::fputs(text_.c_str(), g_file) == EOF) {
    std::fprintf(stderr, "quib: the trace cannot be written to %s: %s\n",
                 g_path.c_str(), std::strerror(errno));
    Close();
  }
  if (g_capture) g_captured += text_;
}

Line& Line::Num(std::string_view key, long long value) {
  return Raw(key, std::to_string(value));
}

Line& Line::Hex(std::string_view key, unsigned long value, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%0*lX", digits, value);
  return Raw(key, buf);
}

Line& Line::Text(std::string_view key, std::string_view ansi) {
  if (!Enabled()) return *this;
  std::string quoted = "\"";
  for (char c : cp1252::ToUtf8(ansi)) {
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '"') {
      quoted += "\\\"";
    } else if (c == '\\') {
      quoted += "\\\\";
    } else if (c == '\r') {
      quoted += "\\r";
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return Raw(key, quoted);
}

Line& Line::Raw(std::string_view key, std::string_view value) {
  if (!Enabled()) return *this;
  text_ += ' ';
  text_ += key;
  text_ += '=';
  text_ += value;
  return *this;
}

}  // namespace plat::trace
