// The instance lock and the settings directory.
#include "kernel/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
  if (dir.empty()) return false;
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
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

bool AcquireInstanceLock() {
  if (g_lock_fd >= 0) return true;
  const std::string& dir = Options().windir;
  if (!detail::EnsureSettingsDir(dir)) return false;
  std::string path = dir + "/quib.lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  g_lock_fd = fd;
  return true;
}

}  // namespace plat::kernel
