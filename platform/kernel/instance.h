// The instance lock: one saver at a time per settings directory.
#pragma once

#include <string>

namespace plat::kernel {

enum class InstanceLock {
  kHeld,      // this process holds it (also when it already did)
  kOther,     // another process holds it: this one is a second instance
  kUnusable,  // the directory or the lock cannot be made (permissions, a
              // read-only or full disk, no locks there)
};

// Takes the instance lock: a file lock (non-blocking) on "quib.lock" in the
// settings directory, which is created (mode 0700) when needed. For
// kUnusable, `why` (when given) gets one line naming the directory and the
// cause. Released when the platform stops.
InstanceLock AcquireInstanceLock(std::string* why = nullptr);

}  // namespace plat::kernel
