// The saver's own display: the scene, the lens and the bounce sound.
#include "frame/frame.h"
#include "password/password.h"
#include "reveal/reveal.h"

WORD wSoundSwitch = 0;
WORD wProtectSwitch = 0;

/* Sets the two switches from the saver's section of the settings file. */
void ReadSaverSettings(void) {
  wSoundSwitch = GetPrivateProfileInt(szSaverSection, "Sound", 0, szIniFile);
  wProtectSwitch =
      GetPrivateProfileInt(szSaverSection, szPWProtectedKey, 0, szIniFile);
}

void LensTick(HWND hwnd) { (void)hwnd; }

LRESULT CALLBACK SCREENSAVERPROC(HWND hwnd, UINT msg, WPARAM wParam,
                                 LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      LoadSaverStrings();
      ReadSaverSettings();
      break;
  }
  return DefaultSaverProc(hwnd, msg, wParam, lParam);
}
