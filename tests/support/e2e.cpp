#include "e2e.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "bytes.h"
#include "files.h"
#include "platform_test.h"

#ifndef QUIB_EXE
#define QUIB_EXE "quib"
#endif

namespace quibtest {
namespace {

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace

// Matches the whole first word: "paint" finds "paint" and "paint x=1" but not "painted", which Has
// would accept.
std::vector<std::string> QuibResult::Events(const std::string& event) const {
  std::vector<std::string> out;
  for (const auto& l : trace)
    if (l == event || l.rfind(event + " ", 0) == 0) out.push_back(l);
  return out;
}

bool QuibResult::Has(const std::string& prefix) const {
  for (const auto& l : trace)
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

std::string QuibResult::Field(const std::string& line, const std::string& key) {
  // The leading space keeps key "x" from matching inside "max=3".
  std::string needle = " " + key + "=";
  size_t at = line.find(needle);
  if (at == std::string::npos) return "";
  at += needle.size();
  if (at < line.size() && line[at] == '"') {
    std::string v;
    for (size_t i = at + 1; i < line.size(); ++i) {
      // A backslash takes the next character literally, except that \n becomes a newline, so an
      // escaped quote does not end the value.
      if (line[i] == '\\' && i + 1 < line.size()) {
        char n = line[++i];
        v += n == 'n' ? '\n' : n;
      } else if (line[i] == '"') {
        break;
      } else {
        v += line[i];
      }
    }
    return v;
  }
  size_t end = line.find(' ', at);
  return line.substr(at, end == std::string::npos ? end : end - at);
}

QuibResult RunQuib(const QuibRun& run) {
  QuibResult r;
  r.dir = MakeTempDir();
  r.windir = run.windir.empty() ? r.dir + "/windir" : run.windir;
  std::string script = r.dir + "/script.txt";
  std::string trace = r.dir + "/trace.txt";
  std::string err = r.dir + "/stderr.txt";
  std::string out = r.dir + "/stdout.txt";
  WriteFile(script, run.script);

  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(r.dir.c_str()) != 0) _exit(126);
    int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) dup2(fd, 2);
    int fd_out = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd_out >= 0) dup2(fd_out, 1);
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    setenv("QUIB_BACKEND", "headless", 1);
    setenv("QUIB_SCRIPT", script.c_str(), 1);
    setenv("QUIB_TRACE", trace.c_str(), 1);
    setenv("QUIB_WINDIR", r.windir.c_str(), 1);
    setenv("QUIB_SCREEN", run.screen.c_str(), 1);
    setenv("QUIB_LIMIT_MS", std::to_string(run.limit_ms).c_str(), 1);
    for (const auto& [k, v] : run.env) setenv(k.c_str(), v.c_str(), 1);
    const char* exe = run.exe.empty() ? QUIB_EXE : run.exe.c_str();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe));
    for (const auto& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.peak_rss_kb = usage.ru_maxrss;
  r.exit_code =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.stderr_text = ReadFile(err);
  r.stdout_text = ReadFile(out);
  std::istringstream lines(ReadFile(trace));
  for (std::string line; std::getline(lines, line);) {
    size_t sp = line.find(' ');
    r.times.push_back(std::strtol(line.c_str(), nullptr, 10));
    r.trace.push_back(sp == std::string::npos ? line : line.substr(sp + 1));
  }
  return r;
}

Picture ReadBmpSnapshot(const std::string& path) {
  Picture p;
  std::string s = ReadFile(path);
  if (s.size() < 54 || s[0] != 'B' || s[1] != 'M') return p;
  uint32_t off = Le32(s, 10);
  int32_t w = int32_t(Le32(s, 18)), h = int32_t(Le32(s, 22));
  uint16_t bits = uint16_t(uint8_t(s[28]) | uint8_t(s[29]) << 8);
  if (bits != 24 || w <= 0 || h == 0) return p;
  bool top_down = h < 0;
  if (top_down) h = -h;
  // Rows are padded to a multiple of four bytes: width 5 needs 15 and takes 16.
  size_t row = (size_t(w) * 3 + 3) / 4 * 4;
  if (off + row * size_t(h) > s.size()) return p;
  p.width = w;
  p.height = h;
  p.pixels.resize(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    // A positive height means the bottom row is stored first, so with h = 3 the top row is read
    // from stored row 2.
    size_t src = off + row * size_t(top_down ? y : h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const uint8_t* px =
          reinterpret_cast<const uint8_t*>(s.data() + src + 3 * x);
      p.pixels[size_t(y) * w + x] =
          uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
    }
  }
  return p;
}

}  // namespace quibtest
