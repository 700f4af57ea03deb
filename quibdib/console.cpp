// The host's side of the tool: its standard streams in UTF-8, the progress
// bar on a terminal, and output files that appear only when complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/cp1252.h"
#include "quibdib/quibdib.h"

namespace {

std::string Utf8(const char* text) { return plat::cp1252::ToUtf8(text); }

bool g_bar_shown = false;
UINT g_bar_percent = 0;  // what the bar shows while it is shown

// The host's text for an error number, kept until the next call.
LPCSTR ErrorText(int error) {
  static std::string text;
  text = std::strerror(error);
  return text.c_str();
}

}  // namespace

void ConsoleOut(LPCSTR lpszText) {
  std::fputs(Utf8(lpszText).c_str(), stdout);
  std::fputc('\n', stdout);
}

void ConsoleError(LPCSTR lpszText) {
  ConsoleProgressEnd();
  std::fprintf(stderr, "quibdib: %s\n", Utf8(lpszText).c_str());
}

void ConsoleWarning(LPCSTR lpszText) {
  ConsoleProgressEnd();
  std::fprintf(stderr, "Warnung: %s\n", Utf8(lpszText).c_str());
}

/* A one-line bar, redrawn in place when what it shows changes; only on a
   terminal, never in a pipe. */
void ConsoleProgress(UINT wPercent) {
  if (!isatty(STDERR_FILENO)) return;
  if (wPercent > 100) wPercent = 100;
  if (g_bar_shown && wPercent == g_bar_percent) return;
  g_bar_percent = wPercent;
  char bar[41];
  UINT filled = wPercent * 40 / 100;
  for (UINT i = 0; i < 40; ++i) bar[i] = i < filled ? '#' : '.';
  bar[40] = '\0';
  std::fprintf(stderr, "\r[%s] %3u %%", bar, wPercent);
  std::fflush(stderr);
  g_bar_shown = true;
}

void ConsoleProgressEnd(void) {
  if (!g_bar_shown) return;
  std::fputc('\n', stderr);
  g_bar_shown = false;
}

/* Why an input file cannot be read, in the host's words; NULL when it can
   be opened for reading and is no directory. */
LPCSTR HostFileError(LPCSTR lpszFile) {
  int fd = open(Utf8(lpszFile).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrorText(errno);
  struct stat st;
  bool directory = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  close(fd);
  return directory ? ErrorText(EISDIR) : NULL;
}

/* The file an output named OUT replaces: OUT itself, or, when OUT is a
   symbolic link, the file at the end of its links (which need not exist
   yet), so that the link stays and its target gets the picture. */
BOOL OutputTarget(LPCSTR lpszOut, LPSTR lpszTarget, int cbTarget) {
  std::string path = Utf8(lpszOut);
  char link[4096];
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    ssize_t n = readlink(path.c_str(), link, sizeof(link) - 1);
    if (n <= 0) break;
    link[n] = '\0';
    size_t slash = path.rfind('/');
    path = link[0] == '/' || slash == std::string::npos
               ? std::string(link)
               : path.substr(0, slash + 1) + link;
  }
  std::string target = plat::cp1252::FromUtf8(path);
  if (target.size() + 1 > static_cast<size_t>(cbTarget)) return FALSE;
  std::memcpy(lpszTarget, target.c_str(), target.size() + 1);
  return TRUE;
}

/* The target with a suffix that names this process, in the same directory,
   so the rename that completes the output stays within one file system. */
BOOL MakeTempName(LPCSTR lpszTarget, LPSTR lpszTemp, int cbTemp) {
  int cb =
      std::snprintf(lpszTemp, cbTemp, "%s.%ld.tmp", lpszTarget, (long)getpid());
  return cb > 0 && cb < cbTemp;
}

/* Puts the finished file in place of the target, with the mode of the
   file it replaces; NULL when done, else why not (the temporary file is
   gone either way). */
LPCSTR CommitOutput(LPCSTR lpszTemp, LPCSTR lpszTarget) {
  std::string temp = Utf8(lpszTemp), target = Utf8(lpszTarget);
  struct stat st;
  if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    chmod(temp.c_str(), st.st_mode & 07777);
  if (std::rename(temp.c_str(), target.c_str()) == 0) return NULL;
  int error = errno;
  std::remove(temp.c_str());
  return ErrorText(error);
}

/* Why the temporary file could not be made or written, after the toolkit
   failed to write it. */
LPCSTR CreateError(LPCSTR lpszTemp) {
  std::string temp = Utf8(lpszTemp);
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return ErrorText(errno);
  close(fd);
  std::remove(temp.c_str());
  return "it could not be written";
}

void DiscardOutput(LPCSTR lpszTemp) { std::remove(Utf8(lpszTemp).c_str()); }

/* Host file names for the PNG writer, which opens its file itself. */
std::string HostFileName(LPCSTR lpszFile) { return Utf8(lpszFile); }
