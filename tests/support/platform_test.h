// A fixture that starts the platform fresh for each test: headless backend,
// a 640 x 480 screen, a settings directory of the test's own, the resources
// linked into the test executable, and the trace captured in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/runtime.h"

namespace quibtest {

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Override to change the options before the platform starts.
  virtual void Configure(plat::RuntimeOptions& /*options*/) {}

  // The trace lines written so far.
  std::string Trace() const;
  // The settings directory of this test (removed after it).
  const std::string& WinDir() const { return windir_; }

  plat::RuntimeOptions options_;

 private:
  std::string windir_;
};

// The platform's MulDiv: a * b / c rounded to the nearest integer, halves
// away from zero; -1 when c is 0. Dialog units become pixels this way.
inline int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = 1LL * a * b, d = std::llabs(c);
  long long q = (std::llabs(p) + d / 2) / d;
  return static_cast<int>((p < 0) != (c < 0) ? -q : q);
}

// A fresh empty directory under the system's temporary directory.
std::string MakeTempDir();
void RemoveTree(const std::string& path);

}  // namespace quibtest
