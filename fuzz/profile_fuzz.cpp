// The profile reader and writer on a fuzzed control.ini: the sections and
// the first keys are read, then one write is made (a changed value, a new
// key, a new section or a deleted key, by the file's length), checked
// against the file before it: the written key reads back, the other keys
// read as before, and no byte outside the written line has changed.
#include <dirent.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

constexpr size_t kMaxInput = 4096;
// Keys read every way, and compared before and after each write: each read
// parses the file, so a file of many keys would cost its square.
constexpr size_t kMaxRead = 2;
constexpr size_t kMaxCompared = 3;
constexpr char kFile[] = "control.ini";

std::string Path() {
  return quibfuzz::Platform::Options().windir + "/" + kFile;
}

std::string ReadFile() {
  std::ifstream in(Path(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The names of a list answer: NUL-separated, ending with two NULs.
std::vector<std::string> Names(const char* section) {
  static char buf[kMaxInput + 2];
  int n = GetPrivateProfileString(section, nullptr, "", buf, sizeof buf, kFile);
  FUZZ_CHECK(n >= 0 && n < static_cast<int>(sizeof buf) - 1);
  FUZZ_CHECK(buf[n] == '\0');
  std::vector<std::string> names;
  for (int at = 0; at < n;) {
    size_t len = std::strlen(buf + at);
    names.emplace_back(buf + at, len);
    at += static_cast<int>(len) + 1;
  }
  return names;
}

std::string Value(const std::string& sec, const std::string& key) {
  static char buf[kMaxInput + 1];
  int n = GetPrivateProfileString(sec.c_str(), key.c_str(), "\x01", buf,
                                  sizeof buf, kFile);
  FUZZ_CHECK(n == static_cast<int>(std::strlen(buf)));
  return std::string(buf, static_cast<size_t>(n));
}

// A key already read whole, read the other ways: cut by a small buffer and
// as a number.
void ReadOtherWays(const std::string& sec, const std::string& key,
                   const std::string& whole) {
  // A small buffer cuts the same text.
  char small[5];
  int m = GetPrivateProfileString(sec.c_str(), key.c_str(), "\x01", small,
                                  sizeof small, kFile);
  FUZZ_CHECK(m == static_cast<int>(std::strlen(small)) && m <= 4);
  FUZZ_CHECK(whole.compare(0, static_cast<size_t>(m), small) == 0);
  GetPrivateProfileInt(sec.c_str(), key.c_str(), 7, kFile);
}

// The first keys of the file, in its order, with their values.
struct Key {
  std::string section, name, value;
};
using Keys = std::vector<Key>;

Keys ReadFirstKeys(const std::vector<std::string>& sections) {
  Keys all;
  for (size_t i = 0; i < sections.size() && i < kMaxCompared; ++i)
    for (const std::string& key : Names(sections[i].c_str())) {
      if (all.size() >= kMaxCompared) return all;
      all.push_back({sections[i], key, Value(sections[i], key)});
    }
  return all;
}

// A name as the writer takes it: without blanks around it (nor a CR at its
// end).
std::string Trim(const std::string& s) {
  size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  size_t last = s.find_last_not_of(" \t\r");
  return last < first ? "" : s.substr(first, last - first + 1);
}

// Names compare as the profile calls compare them: trimmed, in any case.
bool SameName(const std::string& a, const std::string& b) {
  return lstrcmpi(Trim(a).c_str(), Trim(b).c_str()) == 0;
}

// Only the settings file and the lock are left in the directory.
void NothingBeside() {
  DIR* d = opendir(quibfuzz::Platform::Options().windir.c_str());
  FUZZ_CHECK(d != nullptr);
  while (const dirent* e = readdir(d)) {
    std::string n = e->d_name;
    FUZZ_CHECK(n == "." || n == ".." || n == kFile || n == "quib-profile.lock");
  }
  closedir(d);
}

// The bytes that changed lie within one line: the old file's changed part
// holds no line end but its own, and the new part is made only of the
// written line, a section header and line ends.
void OnlyTheWrittenLine(const std::string& before, const std::string& after,
                        const std::string& sec, const std::string& entry) {
  size_t p = 0;
  while (p < before.size() && p < after.size() && before[p] == after[p]) ++p;
  size_t s = 0;
  while (s < before.size() - p && s < after.size() - p &&
         before[before.size() - 1 - s] == after[after.size() - 1 - s])
    ++s;
  std::string old_part = before.substr(p, before.size() - p - s);
  std::string new_part = after.substr(p, after.size() - p - s);
  // A deleted line may show rotated ("1\nx=" for "x=1\n"): one line end.
  size_t nl = old_part.find('\n');
  FUZZ_CHECK(nl == std::string::npos ||
             old_part.find('\n', nl + 1) == std::string::npos);
  std::string header = "[" + Trim(sec) + "]";
  size_t at = 0;
  while (at < new_part.size()) {
    size_t end = new_part.find('\n', at);
    if (end == std::string::npos) end = new_part.size();
    std::string piece = new_part.substr(at, end - at);
    while (!piece.empty() && piece.back() == '\r') piece.pop_back();
    while (!piece.empty() && piece.front() == '\r') piece.erase(0, 1);
    FUZZ_CHECK(piece.empty() || header.find(piece) != std::string::npos ||
               entry.find(piece) != std::string::npos);
    at = end + 1;
  }
}

// One write into the file `before`, whose first keys are `keys`, checked:
// a refused write changes nothing; a made one changes only its own line,
// and every key reads as before but the written one.
void CheckedWrite(const std::string& before, const Keys& keys,
                  const std::string& sec, const std::string& key,
                  const char* value) {
  BOOL ok = WritePrivateProfileString(sec.c_str(), key.c_str(), value, kFile);
  std::string after = ReadFile();
  NothingBeside();
  if (!ok) {
    FUZZ_CHECK(after == before);
    return;
  }
  // A deleted key may uncover a later one of the same name.
  if (value) FUZZ_CHECK(Value(sec, key) == value);
  for (const Key& old : keys) {
    if (SameName(old.section, sec) && SameName(old.name, key)) continue;
    FUZZ_CHECK(Value(old.section, old.name) == old.value);
  }
  OnlyTheWrittenLine(before, after, sec,
                     Trim(key) + "=" + (value ? value : ""));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  quibfuzz::Platform platform;
  {
    std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data),
              static_cast<std::streamsize>(size));
    out.close();
    FUZZ_CHECK(out);
  }
  const std::string before(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> sections = Names(nullptr);
  std::string first = sections.empty() ? "Quib" : sections.front();
  std::string last = sections.empty() ? "Quib" : sections.back();
  std::vector<std::string> keys = Names(first.c_str());
  // The keys of the first sections (a file of empty sections would cost a
  // list for each), the first of them read every way.
  Keys known = ReadFirstKeys(sections);
  for (size_t i = 0; i < known.size() && i < kMaxRead; ++i)
    ReadOtherWays(known[i].section, known[i].name, known[i].value);
  // One write an input (each costs a new file, flushed and renamed), its
  // kind chosen by the file's length.
  switch (size % 4) {
    case 0:
      CheckedWrite(before, known, first, keys.empty() ? "Sound" : keys.front(),
                   "1");
      break;
    case 1:
      CheckedWrite(before, known, last, "FuzzNeu", "ja");
      break;
    case 2:
      CheckedWrite(before, known, "Fuzz.Section", "Password", "XYZ");
      break;
    default:
      if (!keys.empty())
        CheckedWrite(before, known, first, keys.back(), nullptr);
      break;
  }
  return 0;
}
