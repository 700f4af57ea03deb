// KERNEL: memory, text in the ANSI set, profile files, file calls,
// resources, modules and procedure instances.
#ifndef QUIB_WIN_KERNEL_H
#define QUIB_WIN_KERNEL_H

#include <cstdarg>

#include "base.h"

/* ---- global memory ---- */
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

/* Blocks are zero-filled on allocation and growth, with or without
   GMEM_ZEROINIT. GlobalReAlloc keeps the handle and the lock count but
   always moves the bytes: lock the block again afterwards. */
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
void FAR* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
DWORD GlobalSize(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);
UINT GlobalFlags(HGLOBAL mem); /* low byte: lock count */
void hmemcpy(void FAR* dest, const void FAR* src, LONG bytes);

/* ---- local memory ---- */
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

HLOCAL LocalAlloc(UINT flags, UINT bytes);
HLOCAL LocalFree(HLOCAL mem);
void NEAR* LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
UINT LocalSize(HLOCAL mem);

/* ---- text in the Windows ANSI set (code page 1252) ---- */
int lstrlen(LPCSTR s);
LPSTR lstrcpy(LPSTR dest, LPCSTR src);
LPSTR lstrcat(LPSTR dest, LPCSTR src);
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);
LPSTR AnsiUpper(LPSTR s);
LPSTR AnsiLower(LPSTR s);
/* wsprintf: %d %i %u %x %X %c %s %% with the flags "-" (left), "0" (zero
   padding) and "#" (0x before hex), a width, a precision for %s, and "l"
   for 32-bit values (%ld %lu %lx %lX). At most 1024 bytes are written, the
   NUL included; the answer is the length without the NUL.
   Arguments: on the platform %d, %u, %x and %c take a 16-bit int. In C++
   varargs an int arrives, so those read an int and keep its low 16 bits
   (%d of 70000 prints 4464). The "l" forms read a 32-bit value: pass LONG,
   DWORD, int32_t or uint32_t (which are int and unsigned on the host), never
   a host long. %s of a NULL pointer prints "(null)". */
int wsprintf(LPSTR out, LPCSTR format, ...);
int wvsprintf(LPSTR out, LPCSTR format, va_list args);

/* ---- profile files ----
   `file` is a bare name ("control.ini") in the settings directory; a name
   with a path separator or ".." is refused (the default, or FALSE). A NULL
   section or key lists the sections or the section's keys, each ending in
   NUL, then one more NUL. Writing a NULL value deletes the key, a NULL key
   the section; a name or value holding a line break is refused. */
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file);
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out,
                            int size, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value,
                               LPCSTR file);

/* ---- file calls ---- */
#define OFS_MAXPATHNAME 128
typedef struct tagOFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  UINT nErrCode;
  BYTE reserved[4];
  char szPathName[OFS_MAXPATHNAME];
} OFSTRUCT, *LPOFSTRUCT;
static_assert(sizeof(OFSTRUCT) == 136, "the platform's OFSTRUCT layout");

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

#define HFILE_ERROR (-1)

HFILE OpenFile(LPCSTR name, OFSTRUCT FAR* of, UINT mode);
UINT _lread(HFILE file, void FAR* buffer, UINT bytes);
UINT _lwrite(HFILE file, const void FAR* buffer, UINT bytes);
LONG _hread(HFILE file, void FAR* buffer, LONG bytes);
LONG _hwrite(HFILE file, const void FAR* buffer, LONG bytes);
LONG _llseek(HFILE file, LONG offset, int origin); /* 0 start, 1 here, 2 end */
HFILE _lclose(HFILE file);

/* ---- resources ---- */
#define RT_CURSOR MAKEINTRESOURCE(RT_CURSOR_ID)
#define RT_BITMAP MAKEINTRESOURCE(RT_BITMAP_ID)
#define RT_ICON MAKEINTRESOURCE(RT_ICON_ID)
#define RT_MENU MAKEINTRESOURCE(RT_MENU_ID)
#define RT_DIALOG MAKEINTRESOURCE(RT_DIALOG_ID)
#define RT_STRING MAKEINTRESOURCE(RT_STRING_ID)
#define RT_RCDATA MAKEINTRESOURCE(RT_RCDATA_ID)
#define RT_GROUP_ICON MAKEINTRESOURCE(RT_GROUP_ICON_ID)

HRSRC FindResource(HINSTANCE inst, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HINSTANCE inst, HRSRC res);
void FAR* LockResource(HGLOBAL res);
BOOL FreeResource(HGLOBAL res); /* nonzero while a load count remains */
DWORD SizeofResource(HINSTANCE inst, HRSRC res);
int LoadString(HINSTANCE inst, UINT id, LPSTR out, int size);

/* ---- modules and procedure instances ---- */
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE inst);
void FreeProcInstance(FARPROC proc);
HMODULE GetModuleHandle(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
DWORD GetTickCount(void);

#endif
