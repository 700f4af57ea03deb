// Password protection: the settings names, the unlock prompt, the password
// scramble and the change-password dialog.
#ifndef QUIB_PASSWORD_H
#define QUIB_PASSWORD_H

#include "win.h"

/* Names and messages from the string table, filled by LoadSaverStrings. */
extern char szPWProtectedKey[22];  /* 1000 "PWProtected" */
extern char szIniFile[13];         /* 1001 "control.ini" */
extern char szPasswordSection[22]; /* 1002 "ScreenSaver" */
extern char szPasswordKey[16];     /* 1003 "Password" */
extern char szMismatchText[255];   /* 1004 */
extern char szChangeCaption[30];   /* 1005 "Kennwortänderung" */
extern char szBadOldText[255];     /* 1006 */

#define MAX_PASSWORD 20 /* characters; buffers hold 21 bytes */

void LoadSaverStrings(void);

/* Failures to write the settings file, shown by the dialog that wrote. */
#define IDS_PASSWORDNOTSAVED 1009
#define IDS_SETTINGSNOTSAVED 1010
void ShowWriteFailure(HWND hDlg, UINT idText, LPCSTR lpCaption);

/* ---- the unlock prompt ---- */
#define IDD_UNLOCK 2001      /* the prompt */
#define IDD_BADPASSWORD 2002 /* the wrong-password notice */
#define IDC_UNLOCK_PASSWORD 107
#define IDC_UNLOCK_ICON 108 /* in both dialogs */

extern BOOL fNoticeOpen;   /* the wrong-password notice is on screen */
extern BOOL fNoticeEnding; /* the notice has received its command */

int AskUnlockPassword(HWND hwndSaver);
BOOL CALLBACK DLGGETPASSWORD(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK DLGINVALIDPASSWORD(HWND hDlg, UINT msg, WPARAM wParam,
                                 LPARAM lParam);

/* ---- the scramble ---- */
void ScramblePassword(LPSTR text);
void ScrambleString(LPSTR text);
BOOL ScrambleByte(LPBYTE byte, WORD key);
/* Compares two scrambled passwords exactly. */
BOOL SamePassword(LPCSTR one, LPCSTR other);
/* Overwrites a buffer that held a password, so that it does not linger. */
void ClearPasswordText(LPSTR text, int cb);

/* ---- the change-password dialog ---- */
/* The last password set could not be stored: protection must not be
   switched on with what the file holds instead. */
extern BOOL fPasswordNotStored;
BOOL CALLBACK DLGCHANGEPASSWORD(HWND hDlg, UINT msg, WPARAM wParam,
                                LPARAM lParam);

#endif
