// The host's side of the tool: its standard streams in UTF-8, the progress
// bar on a terminal, and output files that appear only when complete.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/cp1252.h"
#include "quibdib/quibdib.h"

namespace {

std::string Utf8(const char* text) { return plat::cp1252::ToUtf8(text); }

bool g_bar_shown = false;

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

/* A one-line bar, redrawn in place; only on a terminal, never in a pipe. */
void ConsoleProgress(UINT wPercent) {
  if (!isatty(STDERR_FILENO)) return;
  if (wPercent > 100) wPercent = 100;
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

/* OUT with a suffix that names this process, in the same directory, so the
   rename that completes the output stays within one file system. */
BOOL MakeTempName(LPCSTR lpszOut, LPSTR lpszTemp, int cbTemp) {
  int cb =
      std::snprintf(lpszTemp, cbTemp, "%s.%ld.tmp", lpszOut, (long)getpid());
  return cb > 0 && cb < cbTemp;
}

BOOL CommitOutput(LPCSTR lpszTemp, LPCSTR lpszOut) {
  if (std::rename(Utf8(lpszTemp).c_str(), Utf8(lpszOut).c_str()) == 0)
    return TRUE;
  std::remove(Utf8(lpszTemp).c_str());
  return FALSE;
}

void DiscardOutput(LPCSTR lpszTemp) { std::remove(Utf8(lpszTemp).c_str()); }

/* Host file names for the PNG writer, which opens its file itself. */
std::string HostFileName(LPCSTR lpszFile) { return Utf8(lpszFile); }
