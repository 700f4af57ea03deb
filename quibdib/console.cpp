// The host's side of the tool: its standard streams in UTF-8, the progress
// bar on a terminal, and output files that appear only when complete.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "quibdib/quibdib.h"

namespace {

// Code page 1252's characters 0x80 to 0x9F; the five it leaves undefined
// become U+FFFD.
const char16_t kHigh[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

std::string Utf8(const char* text) {
  std::string out;
  for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
    char32_t c = *p < 0x80 ? *p : *p < 0xA0 ? kHigh[*p - 0x80] : *p;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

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
