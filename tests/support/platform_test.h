// A fixture that starts the platform fresh for each test: headless backend,
// a 640 x 480 screen, a settings directory of the test's own, the resources
// linked into the test executable, and the trace captured in memory.
#pragma once

#include <gtest/gtest.h>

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

// A platform test with a fresh directory of its own for the files it
// makes, removed after it.
class TempDirTest : public PlatformTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

// A fresh empty directory under the system's temporary directory.
std::string MakeTempDir();
void RemoveTree(const std::string& path);

}  // namespace quibtest
