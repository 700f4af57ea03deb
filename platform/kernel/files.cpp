// File calls: OpenFile and the _l/_h read, write, seek and close calls over
// host file descriptors, each open file reached by its handle and counted.
//
// Names are code page 1252 text; the host sees them as UTF-8.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/cp1252.h"
#include "core/handle_table.h"
#include "kernel/internal.h"
#include "kernel/testing.h"

namespace plat::kernel {
namespace {

struct OpenHostFile {
  int fd = -1;
  ~OpenHostFile() {
    if (fd >= 0) close(fd);
  }
};

// Handles from 5 on, after the numbers of the standard DOS devices.
HandleTable<OpenHostFile> g_files(5);

testing::FileCallCounts g_calls;

// The DOS error code of a host error, for OFSTRUCT.nErrCode.
UINT DosError(int err) {
  switch (err) {
    case ENOENT:
      return 2;  // file not found
    case ENOTDIR:
      return 3;  // path not found
    case EMFILE:
    case ENFILE:
      return 4;  // too many open files
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return 5;  // access denied
    default:
      return 31;  // general failure
  }
}

// Fills OFSTRUCT.szPathName with the full path of a name (code page 1252).
// A path that does not fit the field with its NUL is refused rather than
// cut: a cut path would name another file. False then, the field empty.
bool FillPath(OFSTRUCT* of, const std::string& host_name) {
  std::string full = host_name;
  if (!full.empty() && full[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return false;
    full = std::string(cwd) + "/" + full;
  }
  std::string ansi = cp1252::FromUtf8(full);
  if (ansi.size() >= OFS_MAXPATHNAME) return false;
  std::memcpy(of->szPathName, ansi.data(), ansi.size() + 1);
  return true;
}

int FdOf(HFILE file) {
  if (file <= 0 || file > 0xFFFF) return -1;
  OpenHostFile* f = g_files.Get(static_cast<uint16_t>(file));
  return f ? f->fd : -1;
}

// Reads or writes the whole count, as far as the file allows.
long long Transfer(int fd, void* buffer, size_t bytes, bool write_it) {
  size_t done = 0;
  while (done < bytes) {
    ssize_t n =
        write_it ? ::write(fd, static_cast<char*>(buffer) + done, bytes - done)
                 : ::read(fd, static_cast<char*>(buffer) + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done ? static_cast<long long>(done) : -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long long>(done);
}

// A write of no bytes sets the end of the file at the current position.
long long WriteCall(HFILE file, const void* buffer, long long bytes) {
  int fd = FdOf(file);
  if (fd < 0 || bytes < 0) return -1;
  if (bytes == 0) {
    off_t here = lseek(fd, 0, SEEK_CUR);
    if (here < 0 || ftruncate(fd, here) != 0) return -1;
    return 0;
  }
  if (!buffer) return -1;
  return Transfer(fd, const_cast<void*>(buffer), static_cast<size_t>(bytes),
                  true);
}

long long ReadCall(HFILE file, void* buffer, long long bytes) {
  int fd = FdOf(file);
  if (fd < 0 || bytes < 0) return -1;
  if (bytes == 0) return 0;
  if (!buffer) return -1;
  return Transfer(fd, buffer, static_cast<size_t>(bytes), false);
}

}  // namespace

namespace detail {
void StartFiles() {
  g_files.Clear();
  g_calls = {};
}
void StopFiles() { g_files.Clear(); }
void AddFileCounts(LiveCounts& counts) {
  counts.files += static_cast<long>(g_files.Count());
}
}  // namespace detail

testing::FileCallCounts testing::FileCalls() { return g_calls; }
}  // namespace plat::kernel

namespace pk = plat::kernel;

HFILE OpenFile(LPCSTR name, OFSTRUCT FAR* of, UINT mode) {
  ++pk::g_calls.open;
  OFSTRUCT scratch;
  if (!of) of = &scratch;
  std::memset(of, 0, sizeof *of);
  of->cBytes = sizeof(OFSTRUCT);
  of->fFixedDisk = 1;
  if (!name || !*name) {
    of->nErrCode = 2;
    return HFILE_ERROR;
  }
  std::string host = plat::cp1252::ToUtf8(name);
  if (!pk::FillPath(of, host)) {
    of->nErrCode = 3;  // path not found
    return HFILE_ERROR;
  }
  if (mode & OF_PARSE) return 0;
  if (mode & OF_DELETE) {
    if (unlink(host.c_str()) != 0) {
      of->nErrCode = pk::DosError(errno);
      return HFILE_ERROR;
    }
    return 1;
  }
  int flags = O_CLOEXEC;
  switch (mode & 3) {
    case OF_WRITE:
      flags |= O_WRONLY;
      break;
    case OF_READWRITE:
      flags |= O_RDWR;
      break;
    default:
      flags |= O_RDONLY;
      break;
  }
  if (mode & OF_CREATE) {
    flags |= O_CREAT | O_TRUNC;
    if ((mode & 3) == OF_READ) flags = (flags & ~O_ACCMODE) | O_RDWR;
  }
  if (mode & OF_EXIST) flags = O_RDONLY | O_CLOEXEC | (flags & O_CREAT);
  int fd = open(host.c_str(), flags, 0666);
  if (fd < 0) {
    of->nErrCode = pk::DosError(errno);
    return HFILE_ERROR;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    of->nErrCode = 5;
    return HFILE_ERROR;
  }
  auto file = std::make_unique<pk::OpenHostFile>();
  file->fd = fd;
  uint16_t h = pk::g_files.Add(std::move(file));
  if (!h) {
    of->nErrCode = 4;
    return HFILE_ERROR;
  }
  // OF_EXIST only asks whether the file is there: it is closed again.
  if (mode & OF_EXIST) pk::g_files.Remove(h);
  return h;
}

UINT _lread(HFILE file, void FAR* buffer, UINT bytes) {
  ++pk::g_calls.lread;
  long long n = pk::ReadCall(file, buffer, bytes);
  return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

UINT _lwrite(HFILE file, const void FAR* buffer, UINT bytes) {
  ++pk::g_calls.lwrite;
  long long n = pk::WriteCall(file, buffer, bytes);
  return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

LONG _hread(HFILE file, void FAR* buffer, LONG bytes) {
  ++pk::g_calls.hread;
  long long n = pk::ReadCall(file, buffer, bytes);
  return n < 0 ? HFILE_ERROR : static_cast<LONG>(n);
}

LONG _hwrite(HFILE file, const void FAR* buffer, LONG bytes) {
  ++pk::g_calls.hwrite;
  long long n = pk::WriteCall(file, buffer, bytes);
  return n < 0 ? HFILE_ERROR : static_cast<LONG>(n);
}

LONG _llseek(HFILE file, LONG offset, int origin) {
  ++pk::g_calls.llseek;
  int fd = pk::FdOf(file);
  if (fd < 0 || origin < 0 || origin > 2) return HFILE_ERROR;
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t at = lseek(fd, offset, kWhence[origin]);
  if (at < 0 || at > 0x7FFFFFFF) return HFILE_ERROR;
  return static_cast<LONG>(at);
}

HFILE _lclose(HFILE file) {
  ++pk::g_calls.lclose;
  if (pk::FdOf(file) < 0) return HFILE_ERROR;
  pk::g_files.Remove(static_cast<uint16_t>(file));
  return 0;
}
