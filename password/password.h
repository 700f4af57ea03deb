// Password protection: the settings names, the unlock prompt, the password
// scramble and the change-password dialog.
#ifndef QUIB_PASSWORD_H
#define QUIB_PASSWORD_H

#include "resources/resource.h"
#include "win.h"

/* Names and messages from the string table, filled by LoadSaverStrings. */
extern char szPWProtectedKey[22];  /* "PWProtected" */
extern char szIniFile[13];         /* "control.ini" */
extern char szPasswordSection[22]; /* "ScreenSaver" */
extern char szPasswordKey[16];     /* "Password" */
extern char szMismatchText[255];   /* IDS_MISMATCH */
extern char szChangeCaption[30];   /* "Kennwortänderung" */
extern char szBadOldText[255];     /* IDS_BADOLD */

#define MAX_PASSWORD 20 /* characters; buffers hold 21 bytes */

void LoadSaverStrings(void);

/* Failures to write the settings file, shown by the dialog that wrote. */
void ShowWriteFailure(HWND hDlg, UINT idText, LPCSTR lpCaption);

/* ---- the unlock prompt ---- */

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
