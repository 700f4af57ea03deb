#include "platform_test.h"

#include "core/linked_resources.h"
#include "core/trace.h"

namespace quibtest {

void PlatformTest::SetUp() {
  windir_ = MakeTempDir();
  options_ = plat::RuntimeOptions{};
  options_.backend = "headless";
  options_.windir = windir_;
  options_.limit_ms = 0xFFFFFFFFu;
  options_.resources = plat::LinkedResourceImage();
  Configure(options_);
  plat::trace::CaptureForTests(true);
  plat::StartRuntime(options_);
}

void PlatformTest::TearDown() {
  plat::StopRuntime();
  plat::trace::CaptureForTests(false);
  RemoveTree(windir_);
}

std::string PlatformTest::Trace() const {
  return plat::trace::CapturedForTests();
}

void TempDirTest::SetUp() {
  PlatformTest::SetUp();
  dir_ = MakeTempDir();
}

void TempDirTest::TearDown() {
  RemoveTree(dir_);
  PlatformTest::TearDown();
}

}  // namespace quibtest
