// The instance lock and the settings directory.
#include "kernel/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/runtime.h"
#include "kernel/internal.h"
#include "kernel/settings_dir.h"

namespace plat::kernel {
namespace {
int g_lock_fd = -1;
}  // namespace

namespace detail {

bool EnsureSettingsDir(const std::string& dir) {
  struct stat st;
  if (dir.empty()) {
    errno = ENOENT;
    return false;
  }
  if (stat(dir.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) errno = ENOTDIR;
    return S_ISDIR(st.st_mode);
  }
  // Make the parents first, one level at a time.
  size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 &&
      !EnsureSettingsDir(dir.substr(0, slash)))
    return false;
  if (mkdir(dir.c_str(), 0700) == 0) return true;
  return errno == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ReleaseInstanceLock() {
  if (g_lock_fd >= 0) close(g_lock_fd);  // closing releases the flock
  g_lock_fd = -1;
}

}  // namespace detail

InstanceLock AcquireInstanceLock(std::string* why) {
  if (g_lock_fd >= 0) return InstanceLock::kHeld;
  const std::string& dir = Options().windir;
  auto unusable = [&](const char* what, int error) {
    if (why)
      *why = "the settings directory \"" + dir + "\" " + what + " (" +
             std::strerror(error) + ")";
    return InstanceLock::kUnusable;
  };
  if (!detail::EnsureSettingsDir(dir)) return unusable("cannot be made", errno);
  std::string path = dir + "/quib.lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // A lock file already there locks as well when it can only be read (a
  // read-only disk).
  int error = errno;
  if (fd < 0 && (error == EROFS || error == EACCES))
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return unusable("takes no lock file", error);
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return InstanceLock::kOther;
    return unusable("cannot be locked", error);
  }
  g_lock_fd = fd;
  return InstanceLock::kHeld;
}

}  // namespace plat::kernel
