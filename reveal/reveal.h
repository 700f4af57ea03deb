// Picture reveal: the lens animation, the switches and the configuration
// dialog.
#ifndef QUIB_REVEAL_H
#define QUIB_REVEAL_H

#include "win.h"

extern WORD wSoundSwitch;   /* nonzero: play the sound at each bounce */
extern WORD wProtectSwitch; /* nonzero: ask for the password */

LRESULT CALLBACK SCREENSAVERPROC(HWND hwnd, UINT msg, WPARAM wParam,
                                 LPARAM lParam);
void LensTick(HWND hwnd);
void ReadSaverSettings(void);

int ShowSaverConfigDialog(HINSTANCE hInst);
BOOL CALLBACK SCREENSAVERCONFIGUREDIALOG(HWND hDlg, UINT msg, WPARAM wParam,
                                         LPARAM lParam);
BOOL WriteSaverSetting(LPCSTR section, LPCSTR key, WORD value);

#endif
