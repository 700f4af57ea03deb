// The instance lock: one saver at a time per settings directory.
#pragma once

namespace plat::kernel {

// Takes the instance lock: a file lock (non-blocking) on "quib.lock" in the
// settings directory, which is created (mode 0700) when needed. Answers
// true when this process holds it (also when it already did), false when
// another process holds it or the lock cannot be made. Released when the
// platform stops.
bool AcquireInstanceLock();

}  // namespace plat::kernel
