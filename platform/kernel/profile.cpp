// Private profile files ("control.ini") in the settings directory.
//
// Only a bare file name is accepted: a name with a path separator or ".."
// is refused (reads answer the default, writes FALSE), so the module's
// settings stay in the settings directory whatever name reaches the call.
//
// Reading follows the platform: section and key names compare without
// regard to case, blanks around names and values are dropped, the first of
// duplicate sections or keys counts, and lines outside any section, comments
// (";") and lines without "=" are no keys. Any bytes read safely, also NULs
// and lines of any length.
//
// Writing changes only the line it must (or adds one) and keeps every other
// byte of the file. The new text goes to a temporary file beside the old
// one, is flushed to disk and renamed over it, so a failed write leaves the
// old file whole. New files are readable by their user only. A lock file in
// the directory (flock) serialises read-modify-write between processes;
// under it, a write first removes the temporary files of writes that were
// killed halfway.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp1252.h"
#include "core/runtime.h"
#include "core/trace.h"
#include "kernel/settings_dir.h"
#include "kernel/testing.h"
#include "kernel/text.h"
#include "win.h"

namespace plat::kernel {
namespace {

// Files larger than this are not profile files: reads answer the default,
// writes fail.
constexpr size_t kMaxProfileFile = size_t{16} << 20;

bool g_interrupt_next = false;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The host path of a profile file, or nothing when the name is refused.
std::optional<std::string> ProfilePath(LPCSTR file) {
  if (!file || !*file) return std::nullopt;
  std::string_view name(file);
  if (name.find('/') != name.npos || name.find('\\') != name.npos ||
      name.find("..") != name.npos || name == ".")
    return std::nullopt;
  for (char c : name)
    if (static_cast<uint8_t>(c) < 0x20) return std::nullopt;
  const std::string& dir = Options().windir;
  if (dir.empty()) return std::nullopt;
  return dir + "/" + cp1252::ToUtf8(name);
}

enum class ReadResult { kOk, kAbsent, kFailed };

ReadResult ReadWhole(const std::string& path, std::string& text) {
  text.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT ? ReadResult::kAbsent : ReadResult::kFailed;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<size_t>(st.st_size) > kMaxProfileFile) {
    close(fd);
    return ReadResult::kFailed;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || text.size() + static_cast<size_t>(n) > kMaxProfileFile) {
      close(fd);
      return ReadResult::kFailed;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return ReadResult::kOk;
}

// One line of the file: [begin, end) without its line end, next is where
// the following line begins.
struct Line {
  size_t begin, end, next;
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    size_t end = nl == text.npos ? text.size() : nl;
    size_t next = nl == text.npos ? text.size() : nl + 1;
    size_t content_end = end;
    if (content_end > at && text[content_end - 1] == '\r') --content_end;
    lines.push_back({at, content_end, next});
    at = next;
  }
  return lines;
}

// A parsed view of the file.
class Profile {
 public:
  explicit Profile(std::string_view text)
      : text_(text), lines_(SplitLines(text)) {}

  std::string_view LineText(size_t i) const {
    return text_.substr(lines_[i].begin, lines_[i].end - lines_[i].begin);
  }

  // The section name of a header line.
  std::optional<std::string_view> SectionOf(size_t i) const {
    std::string_view t = Trim(LineText(i));
    if (t.empty() || t[0] != '[') return std::nullopt;
    t.remove_prefix(1);
    size_t close = t.find(']');
    if (close != t.npos) t = t.substr(0, close);
    return Trim(t);
  }

  // The key of a key line.
  std::optional<std::string_view> KeyOf(size_t i) const {
    std::string_view t = LineText(i);
    std::string_view lead = Trim(t);
    if (lead.empty() || lead[0] == ';' || lead[0] == '[') return std::nullopt;
    size_t eq = t.find('=');
    if (eq == t.npos) return std::nullopt;
    return Trim(t.substr(0, eq));
  }

  std::string_view ValueOf(size_t i) const {
    std::string_view t = LineText(i);
    return Trim(t.substr(t.find('=') + 1));
  }

  // The first section of that name: its header line, or nothing.
  std::optional<size_t> FindSection(std::string_view name) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
      auto s = SectionOf(i);
      if (s && AnsiCompareNoCase(*s, name) == 0) return i;
    }
    return std::nullopt;
  }

  // The line after the last line of the section that begins at `header`.
  size_t SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && !SectionOf(i)) ++i;
    return i;
  }

  std::optional<size_t> FindKey(size_t header, std::string_view key) const {
    for (size_t i = header + 1, e = SectionEnd(header); i < e; ++i) {
      auto k = KeyOf(i);
      if (k && AnsiCompareNoCase(*k, key) == 0) return i;
    }
    return std::nullopt;
  }

  const std::vector<Line>& lines() const { return lines_; }
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
  std::vector<Line> lines_;
};

// Copies `s` into out[size], cut to fit with its NUL; answers the length.
// A value holding a NUL byte (a damaged file) ends there: the caller gets
// the text it can see, and its length.
int CopyOut(std::string_view s, LPSTR out, int size) {
  s = s.substr(0, s.find('\0'));
  size_t n = s.size() < static_cast<size_t>(size - 1)
                 ? s.size()
                 : static_cast<size_t>(size - 1);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

// Copies a list of names, each ending with NUL and the list with one more;
// a list that does not fit is cut and still ends with two NULs.
int CopyList(const std::vector<std::string_view>& names, LPSTR out, int size) {
  std::string all;
  for (std::string_view n : names) {
    all.append(n);
    all += '\0';
  }
  if (all.size() + 1 <= static_cast<size_t>(size)) {
    std::memcpy(out, all.data(), all.size());
    out[all.size()] = '\0';
    return static_cast<int>(all.size());
  }
  if (size < 2) {
    out[0] = '\0';
    return 0;
  }
  std::memcpy(out, all.data(), static_cast<size_t>(size - 2));
  out[size - 2] = '\0';
  out[size - 1] = '\0';
  return size - 2;
}

// The value of section/key, or nothing when absent or unreadable.
std::optional<std::string> ReadValue(LPCSTR section, LPCSTR key, LPCSTR file) {
  auto path = ProfilePath(file);
  if (!path || !section || !key) return std::nullopt;
  std::string text;
  if (ReadWhole(*path, text) != ReadResult::kOk) return std::nullopt;
  Profile p(text);
  auto header = p.FindSection(Trim(section));
  if (!header) return std::nullopt;
  auto line = p.FindKey(*header, Trim(key));
  if (!line) return std::nullopt;
  return std::string(p.ValueOf(*line));
}

// The file's line end: that of its first line, "\r\n" for a new file.
std::string_view LineEndOf(std::string_view text) {
  size_t nl = text.find('\n');
  if (nl == text.npos) return "\r\n";
  return (nl > 0 && text[nl - 1] == '\r') ? "\r\n" : "\n";
}

// Ends the last line of `out` when it has no line end, before a line is
// added after it: a lone CR at the end becomes CR LF, anything else gets
// the file's line end.
void EndLastLine(std::string& out, std::string_view eol) {
  if (out.empty() || out.back() == '\n') return;
  out.append(out.back() == '\r' ? std::string_view("\n") : eol);
}

bool HasLineBreak(std::string_view s) {
  return s.find('\n') != s.npos || s.find('\r') != s.npos;
}

// The new text of the file, or nothing when it stays as it is.
std::optional<std::string> Edit(std::string_view text, std::string_view section,
                                std::optional<std::string_view> key,
                                std::optional<std::string_view> value) {
  Profile p(text);
  std::string_view eol = LineEndOf(text);
  const auto& lines = p.lines();
  auto header = p.FindSection(section);
  std::string out;
  if (!key) {  // delete the section
    if (!header) return std::nullopt;
    size_t end = p.SectionEnd(*header);
    size_t from = lines[*header].begin;
    size_t to = end < lines.size() ? lines[end].begin : text.size();
    out.append(text.substr(0, from));
    out.append(text.substr(to));
    return out;
  }
  std::string entry = std::string(*key) + "=" + std::string(value.value_or(""));
  if (!header) {
    if (!value) return std::nullopt;  // nothing to delete
    out.append(text);
    EndLastLine(out, eol);
    if (!lines.empty() && !Trim(p.LineText(lines.size() - 1)).empty())
      out.append(eol);  // a blank line before the new section
    out.append("[").append(section).append("]").append(eol);
    out.append(entry).append(eol);
    return out;
  }
  auto line = p.FindKey(*header, *key);
  if (line) {
    const Line& l = lines[*line];
    if (!value) {  // delete the key line
      out.append(text.substr(0, l.begin));
      out.append(text.substr(l.next));
      return out;
    }
    // Keep the line up to "=" and the blanks after it; replace the value.
    std::string_view t = p.LineText(*line);
    size_t keep = t.find('=') + 1;
    while (keep < t.size() && IsBlank(t[keep])) ++keep;
    out.append(text.substr(0, l.begin + keep));
    out.append(*value);
    out.append(text.substr(l.end));
    return out;
  }
  if (!value) return std::nullopt;
  // A new key goes after the last line of the section that is not blank.
  size_t after = *header;
  for (size_t i = *header + 1, e = p.SectionEnd(*header); i < e; ++i)
    if (!Trim(p.LineText(i)).empty()) after = i;
  const Line& l = lines[after];
  out.append(text.substr(0, l.next));
  EndLastLine(out, eol);  // the last line may have had no line end
  out.append(entry).append(eol);
  out.append(text.substr(l.next));
  return out;
}

// Holds the directory's profile lock while it lives.
class ProfileLock {
 public:
  explicit ProfileLock(const std::string& dir) {
    std::string path = dir + "/quib-profile.lock";
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~ProfileLock() {
    if (fd_ >= 0) close(fd_);
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

bool WriteAll(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t n = write(fd, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    s.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The name every temporary file of a write begins with.
constexpr std::string_view kTempPrefix = ".quib-profile-";

// Removes the temporary files that writes killed halfway left behind (they
// may hold a copy of the settings). Called under the directory's lock: no
// live write has a temporary file then, so every one there is stale.
void RemoveStaleTemporaries(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (const dirent* e = readdir(d)) {
    std::string_view name(e->d_name);
    if (name.size() > kTempPrefix.size() && name.starts_with(kTempPrefix))
      stale.emplace_back(name);
  }
  for (const std::string& name : stale) unlinkat(dirfd(d), name.c_str(), 0);
  closedir(d);
}

// Replaces the file at `path` by `text`: temporary file beside it, flushed,
// renamed over it. `mode` is that of the old file, 0600 for a new one.
bool ReplaceFile(const std::string& dir, const std::string& path,
                 std::string_view text, mode_t mode) {
  std::string tmp = dir + "/" + std::string(kTempPrefix) + "XXXXXX";
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fchmod(fd, mode) == 0;
  if (ok && g_interrupt_next) {  // a test: stop halfway
    g_interrupt_next = false;
    WriteAll(fd, text.substr(0, text.size() / 2));
    ok = false;
  }
  ok = ok && WriteAll(fd, text) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

void TraceWrite(LPCSTR file, std::string_view section, LPCSTR key,
                LPCSTR value) {
  trace::Line line("profile-write");
  line.Text("file", file).Text("section", section);
  if (key)
    line.Text("key", Trim(key));
  else
    line.Raw("key", "<none>");
  // The trace never shows a password.
  if (!value)
    line.Raw("value", "<none>");
  else if (key && AnsiCompareNoCase(Trim(key), "Password") == 0)
    line.Raw("value", "<hidden>");
  else
    line.Text("value", value);
}

}  // namespace

namespace testing {
void InterruptNextProfileWrite() { g_interrupt_next = true; }
}  // namespace testing

namespace detail {
void StartProfiles() { g_interrupt_next = false; }
}  // namespace detail
}  // namespace plat::kernel

namespace pk = plat::kernel;

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out,
                            int size, LPCSTR file) {
  if (!out || size <= 0) return 0;
  if (!def) def = "";
  if (!section || !key) {  // the list of sections, or of a section's keys
    std::vector<std::string_view> names;
    std::string text;
    auto path = pk::ProfilePath(file);
    if (path && pk::ReadWhole(*path, text) == pk::ReadResult::kOk) {
      pk::Profile p(text);
      if (!section) {
        for (size_t i = 0; i < p.lines().size(); ++i)
          if (auto s = p.SectionOf(i)) names.push_back(*s);
      } else if (auto h = p.FindSection(pk::Trim(section))) {
        for (size_t i = *h + 1, e = p.SectionEnd(*h); i < e; ++i)
          if (auto k = p.KeyOf(i)) names.push_back(*k);
      }
    }
    return pk::CopyList(names, out, size);
  }
  auto value = pk::ReadValue(section, key, file);
  return pk::CopyOut(value ? std::string_view(*value) : std::string_view(def),
                     out, size);
}

// The leading decimal digits of the value ("12x" is 12), held at 65535; a
// negative number is 0; no digits at all give the default.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
  auto value = pk::ReadValue(section, key, file);
  if (!value) return static_cast<UINT>(def);
  std::string_view v = *value;
  bool negative = !v.empty() && v[0] == '-';
  if (negative) v.remove_prefix(1);
  if (v.empty() || v[0] < '0' || v[0] > '9') return static_cast<UINT>(def);
  uint32_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') break;
    n = n * 10 + static_cast<uint32_t>(c - '0');
    if (n > 0xFFFF) n = 0xFFFF;
  }
  return negative ? 0 : static_cast<UINT>(n);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value,
                               LPCSTR file) {
  auto path = pk::ProfilePath(file);
  if (!path) return FALSE;
  if (!section) return (!key && !value) ? TRUE : FALSE;  // flush: nothing held
  std::string_view sec = pk::Trim(section);
  std::optional<std::string_view> k, v;
  if (key) k = pk::Trim(key);
  if (value) v = std::string_view(value);
  // Names and values that would break the file's lines are refused.
  if (sec.empty() || pk::HasLineBreak(sec) || sec.find(']') != sec.npos)
    return FALSE;
  if (k && (k->empty() || pk::HasLineBreak(*k) || k->find('=') != k->npos ||
            (*k)[0] == '[' || (*k)[0] == ';'))
    return FALSE;
  if (v && pk::HasLineBreak(*v)) return FALSE;

  const std::string& dir = plat::Options().windir;
  if (!pk::detail::EnsureSettingsDir(dir)) return FALSE;
  pk::ProfileLock lock(dir);
  if (!lock.held()) return FALSE;
  pk::RemoveStaleTemporaries(dir);
  std::string text;
  pk::ReadResult r = pk::ReadWhole(*path, text);
  if (r == pk::ReadResult::kFailed) return FALSE;
  mode_t mode = 0600;
  struct stat st;
  if (r == pk::ReadResult::kOk && stat(path->c_str(), &st) == 0)
    mode = st.st_mode & 07777;
  auto edited = pk::Edit(text, sec, k, v);
  if (edited) {
    if (edited->size() > pk::kMaxProfileFile) return FALSE;
    if (!pk::ReplaceFile(dir, *path, *edited, mode)) return FALSE;
  }
  pk::TraceWrite(file, sec, key, value);
  return TRUE;
}
