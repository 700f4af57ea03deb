#include "platform_test.h"

#include <filesystem>
#include <random>

#include "core/linked_resources.h"
#include "core/trace.h"

namespace quibtest {

std::string MakeTempDir() {
  std::random_device rd;
  for (;;) {
    auto p = std::filesystem::temp_directory_path() /
             ("quibtest-" + std::to_string(rd()));
    std::error_code ec;
    if (std::filesystem::create_directory(p, ec)) return p.string();
  }
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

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

}  // namespace quibtest
