// The names of the settings file, its sections and keys, and the messages
// of the change-password dialog, loaded from the string table.
#include "frame/frame.h"
#include "password/password.h"
#include "resources/resource.h"

char szPWProtectedKey[22];
char szIniFile[13];
char szPasswordSection[22];
char szPasswordKey[16];
char szMismatchText[255];
char szChangeCaption[30];
char szBadOldText[255];

/* The box of a failed write of the settings file, owned by the dialog,
   with its text from the string table (loaded when it is needed). */
void ShowWriteFailure(HWND hDlg, UINT idText, LPCSTR lpCaption) {
  char szText[255];

  if (LoadString(hMainInstance, idText, szText, sizeof(szText)) == 0)
    szText[0] = '\0';
  MessageBox(hDlg, szText, lpCaption, MB_OK | MB_ICONHAND);
}

void LoadSaverStrings(void) {
  LoadString(hMainInstance, IDS_PWPROTECTED, szPWProtectedKey,
             sizeof(szPWProtectedKey));
  LoadString(hMainInstance, IDS_INIFILE, szIniFile, sizeof(szIniFile));
  LoadString(hMainInstance, IDS_PASSWORDSECTION, szPasswordSection,
             sizeof(szPasswordSection));
  LoadString(hMainInstance, IDS_PASSWORDKEY, szPasswordKey,
             sizeof(szPasswordKey));
  LoadString(hMainInstance, IDS_MISMATCH, szMismatchText,
             sizeof(szMismatchText));
  LoadString(hMainInstance, IDS_CHANGECAPTION, szChangeCaption,
             sizeof(szChangeCaption));
  LoadString(hMainInstance, IDS_BADOLD, szBadOldText, sizeof(szBadOldText));
}
