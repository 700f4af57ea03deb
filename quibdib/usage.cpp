// The commands quibdib knows, and its usage text.
#include <cstdio>

#include "quibdib/quibdib.h"

static const COMMAND aCommands[] = {
    {"info", "FILE", "the header of a BMP file, one name=value a line", 1, 1,
     NULL, FALSE, CmdInfo},
    {"copy", "IN OUT", "read a BMP file and write it again", 2, 2, NULL, FALSE,
     CmdCopy},
    {"expand", "IN OUT", "a run-length encoded picture, uncompressed", 2, 2,
     NULL, FALSE, CmdExpand},
    {"crop", "IN OUT X Y CX CY",
     "CX x CY pixels from column X, row Y (rows counted from the bottom), "
     "clipped to the picture",
     6, 6, NULL, FALSE, CmdCrop},
    {"grey", "IN OUT", "the picture in grey levels", 2, 2, NULL, FALSE,
     CmdGrey},
    {"convert", "IN OUT BITS [rgb|rle8|rle4]",
     "through a device bitmap to BITS (1, 4, 8, 24) bits per pixel", 3, 4, NULL,
     FALSE, CmdConvert},
    {"reduce", "IN OUT [COLORS] [--dither]",
     "the picture to 8 bits of at most COLORS colours (default 256)", 2, 4,
     "--dither", FALSE, CmdReduce},
    {"png", "IN OUT.png", "the picture as a PNG file", 2, 2, NULL, FALSE,
     CmdPng},
    {"show", "FILE", "the picture in a window; Escape ends", 1, 1, NULL, TRUE,
     CmdShow},
};

const COMMAND FAR* FindCommand(LPCSTR lpszName) {
  for (const COMMAND& cmd : aCommands)
    if (lstrcmp(cmd.lpszName, lpszName) == 0) return &cmd;
  return NULL;
}

/* One command's usage line, on standard error. */
void PrintCommandUsage(const COMMAND FAR* lpCommand) {
  std::fprintf(stderr, "usage: quibdib %s %s\n", lpCommand->lpszName,
               lpCommand->lpszArgs);
}

void PrintUsage(BOOL fToError) {
  FILE* out = fToError ? stderr : stdout;
  std::fputs("usage: quibdib COMMAND ARGS...\n\n", out);
  for (const COMMAND& cmd : aCommands) {
    char szLine[64];
    std::snprintf(szLine, sizeof(szLine), "%s %s", cmd.lpszName, cmd.lpszArgs);
    std::fprintf(out, "  %-36s %s\n", szLine, cmd.lpszHelp);
  }
  std::fputs(
      "  help, --help                         this text\n\n"
      "Exit code 0 when done, 1 when the work failed (the toolkit's "
      "warnings and a line naming the file and the cause on standard "
      "error, no output file), 2 for a usage error.\n",
      out);
}
