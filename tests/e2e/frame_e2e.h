// What every end-to-end run of the saver frame and the unlock prompt checks,
// and the small readings of the trace those tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <filesystem>

#include "support/e2e.h"

namespace frame_e2e {

using quibtest::QuibResult;
using quibtest::QuibRun;

// The run ended by itself with `code`, and left nothing allocated: every
// count of the `live` line is 0.
inline void ExpectCleanEnd(const QuibResult& r, int code) {
  EXPECT_EQ(r.exit_code, code) << r.stderr_text;
  EXPECT_FALSE(r.Has("limit"));
  auto live = r.Events("live");
  ASSERT_EQ(live.size(), 1u) << r.stderr_text;
  std::istringstream words(live[0]);
  std::string w;
  words >> w;  // "live"
  int fields = 0;
  while (words >> w) {
    size_t eq = w.find('=');
    ASSERT_NE(eq, std::string::npos) << live[0];
    EXPECT_EQ(w.substr(eq + 1), "0") << live[0];
    ++fields;
  }
  EXPECT_GE(fields, 8) << live[0];
}

// Index of the first trace line at or after `from` starting with `prefix`;
// -1 when none.
inline int Find(const QuibResult& r, const std::string& prefix, int from = 0) {
  for (size_t i = from < 0 ? 0 : size_t(from); i < r.trace.size(); ++i)
    if (r.trace[i].rfind(prefix, 0) == 0) return int(i);
  return -1;
}

inline std::vector<std::string> SaverWindows(const QuibResult& r) {
  std::vector<std::string> out;
  for (const auto& l : r.Events("window-create"))
    if (QuibResult::Field(l, "class") == "WindowsScreenSaverClass")
      out.push_back(l);
  return out;
}

// The time of the saver window's destruction; -1 when it never went.
inline long SaverDestroyedAt(const QuibResult& r) {
  auto made = SaverWindows(r);
  if (made.empty()) return -1;
  std::string id = QuibResult::Field(made[0], "hwnd");
  for (size_t i = 0; i < r.trace.size(); ++i)
    if (r.trace[i].rfind("window-destroy ", 0) == 0 &&
        QuibResult::Field(r.trace[i], "hwnd") == id)
      return r.times[i];
  return -1;
}

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
inline Rect ParseRect(const std::string& s) {
  Rect r;
  std::sscanf(s.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
  return r;
}

// A fresh empty directory of the test's own.
inline std::string TempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "quibframe-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return "";
  return pattern;
}
inline void RemoveTree(const std::string& dir) {
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

// A settings directory of the test's own with a control.ini of these bytes.
inline std::string WinDirWith(const std::string& ini) {
  std::string dir = TempDir();
  std::ofstream(dir + "/control.ini", std::ios::binary) << ini;
  return dir;
}

// Copies a snapshot of the run into e2e-snapshots/ of the test's working
// directory (the build tree), as `as`, so that it can be looked at after
// the run's own directory is gone.
inline void KeepSnapshot(const QuibResult& r, const std::string& snap,
                         const std::string& as) {
  std::error_code ec;
  std::filesystem::create_directories("e2e-snapshots", ec);
  std::filesystem::copy_file(
      r.dir + "/" + snap, std::filesystem::path("e2e-snapshots") / as,
      std::filesystem::copy_options::overwrite_existing, ec);
}

}  // namespace frame_e2e
