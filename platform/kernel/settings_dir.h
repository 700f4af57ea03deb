// The settings directory for the kernel's files.
#pragma once

#include <string>

namespace plat::kernel::detail {

// Creates the settings directory (and its parents) with mode 0700 where
// missing; false when that fails or the path is no directory.
bool EnsureSettingsDir(const std::string& dir);

}  // namespace plat::kernel::detail
