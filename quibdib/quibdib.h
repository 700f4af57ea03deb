// quibdib: the DIB toolkit as a command-line tool and a picture viewer.
// Shared declarations of its commands, its console and its warning echo.
#ifndef QUIBDIB_H
#define QUIBDIB_H

#include "dib/dib.h"

/* Exit codes: the command did its work, a toolkit operation failed, the
   command line was not understood. */
#define EXIT_DONE 0
#define EXIT_FAILED 1
#define EXIT_USAGE 2

#define MAX_ARGS 16

extern HINSTANCE hQuibdibInstance;

/* A command: its name, its usage line, the arguments it takes (the flag
   it knows among them), whether it opens a window and so needs a display,
   and its procedure. A command is added to the table in usage.cpp. */
typedef int (*COMMANDPROC)(int nArgs, LPSTR FAR* lpArgs);
typedef struct tagCOMMAND {
  LPCSTR lpszName;
  LPCSTR lpszArgs;
  LPCSTR lpszHelp;
  int nMinArgs;
  int nMaxArgs;
  LPCSTR lpszFlag; /* the one "--" argument it takes, or NULL */
  BOOL fWindow;
  COMMANDPROC lpfnRun;
} COMMAND;

/* cmdline.cpp */
int SplitCommandLine(LPCSTR lpszLine, LPSTR lpszBuffer, int cbBuffer,
                     LPSTR FAR* lpArgs, int nMaxArgs);
BOOL ParseNumber(LPCSTR lpszText, DWORD dwMin, DWORD dwMax, DWORD FAR* lpdw);

/* console.cpp: the host's standard streams, in UTF-8. */
void ConsoleOut(LPCSTR lpszText);
void ConsoleError(LPCSTR lpszText);
void ConsoleWarning(LPCSTR lpszText);
void ConsoleProgress(UINT wPercent);
void ConsoleProgressEnd(void);
LPCSTR HostFileError(LPCSTR lpszFile);
BOOL OutputTarget(LPCSTR lpszOut, LPSTR lpszTarget, int cbTarget);
BOOL MakeTempName(LPCSTR lpszTarget, LPSTR lpszTemp, int cbTemp);
LPCSTR CommitOutput(LPCSTR lpszTemp, LPCSTR lpszTarget);
LPCSTR CreateError(LPCSTR lpszTemp);
void DiscardOutput(LPCSTR lpszTemp);

/* usage.cpp */
void PrintUsage(BOOL fToError);
void PrintCommandUsage(const COMMAND FAR* lpCommand);
const COMMAND FAR* FindCommand(LPCSTR lpszName);

/* winmain.cpp: a usage error's line (after the usage it breaks), exit 2;
   a failure's line, naming the file and the cause, exit 1. */
int UsageFailed(LPCSTR lpszText);
int FileFailed(LPCSTR lpszFile, LPCSTR lpszCause);
int OperationFailed(LPCSTR lpszFile, LPCSTR lpszOperation, UINT nWarnings);

/* input.cpp: a BMP file's headers and colours as the input stage reads
   them, and the picture in a form every command takes. */
typedef struct tagPICTUREHEAD {
  BITMAPINFOHEADER bi; /* the file's, in the 40-byte layout; biSize its own */
  DWORD dwOffBits;
  WORD nColors; /* entries read into aColors: 8 bits or fewer only */
  RGBQUAD aColors[256];
  BOOL fToolkit; /* a form that ReadDIB and the operations take */
} PICTUREHEAD;
BOOL ReadPictureHead(LPCSTR lpszFile, PICTUREHEAD FAR* lpHead);
WORD PlainBitCount(const BITMAPINFOHEADER FAR* lpbi);
DWORD PlainSize(const BITMAPINFOHEADER FAR* lpbi, WORD wBits);
/* fPlain: run-length bits expanded, for the operations that take rows. */
HGLOBAL ReadPicture(LPCSTR lpszFile, BOOL fPlain);

/* warnings.cpp: every warning box, echoed on standard error; answered at
   once when no one is there to see it. */
void InstallWarningEcho(HINSTANCE hInst, BOOL fAnswer);
void AnswerWarnings(BOOL fAnswer);
UINT WarningsEchoed(void);
void RemoveWarningEcho(void);

/* output.cpp: writes a packed DIB through a temporary file beside OUT's
   target; a PNG file likewise. */
int WriteResult(HGLOBAL hDIB, LPCSTR lpszOut);
int WritePNGResult(HBITMAP hbm, LPCSTR lpszOut);

/* picture.cpp: a packed DIB drawn onto a 24-bit bitmap, and a 24-bit
   device bitmap written as a PNG file. */
HBITMAP RenderDIB(HGLOBAL hDIB);
BOOL WriteBitmapPNG(HBITMAP hbm, LPCSTR lpszFile);

/* reduce.cpp: a 24-bit packed DIB to 8 bits of at most wColors colours. */
HGLOBAL ReduceDIB(HGLOBAL hDIB, WORD wColors, BOOL fDither);

/* commands.cpp: through a device bitmap to another bit count. */
HGLOBAL ConvertDIB(HGLOBAL hDIB, WORD wBits, WORD wCompression);

/* The commands. */
int CmdInfo(int nArgs, LPSTR FAR* lpArgs);
int CmdCopy(int nArgs, LPSTR FAR* lpArgs);
int CmdExpand(int nArgs, LPSTR FAR* lpArgs);
int CmdCrop(int nArgs, LPSTR FAR* lpArgs);
int CmdGrey(int nArgs, LPSTR FAR* lpArgs);
int CmdConvert(int nArgs, LPSTR FAR* lpArgs);
int CmdReduce(int nArgs, LPSTR FAR* lpArgs);
int CmdPng(int nArgs, LPSTR FAR* lpArgs);
int CmdShow(int nArgs, LPSTR FAR* lpArgs);

#endif
