// The configuration dialog: the music and protection switches, the
// set-password button, and the writing of the switches to control.ini.
#include "frame/frame.h"
#include "password/password.h"
#include "resources/resource.h"
#include "reveal/reveal.h"

static const char szDisplayName[] = "Quib";

static HWND hwndSetPassword; /* enabled while protection is on */
static HWND hwndOkButton;

int ShowSaverConfigDialog(HINSTANCE hInst) {
  DLGPROC lpfnConfig;

  Ctl3dRegister(hInst);
  Ctl3dAutoSubclass(hInst);

  lpfnConfig =
      (DLGPROC)MakeProcInstance((FARPROC)SCREENSAVERCONFIGUREDIALOG, hInst);
  if (lpfnConfig == NULL) {
    Ctl3dUnregister(hInst);
    return 0;
  }
  DialogBox(hInst, MAKEINTRESOURCE(IDD_CONFIGURE), hMainWindow, lpfnConfig);
  FreeProcInstance((FARPROC)lpfnConfig);
  Ctl3dUnregister(hInst);
  return 0;
}

static BOOL InitConfigDialog(HWND hDlg) {
  LoadSaverStrings();
  ReadSaverSettings();
  fPasswordNotStored = FALSE;

  /* Any nonzero stored value means on; held as 1, so that a click on the
     check box always turns protection off and what OK writes is 0 or 1. */
  wSoundSwitch = wSoundSwitch != 0;
  wProtectSwitch = wProtectSwitch != 0;

  SendDlgItemMessage(hDlg, IDC_SOUND, BM_SETCHECK, wSoundSwitch, 0L);
  SendDlgItemMessage(hDlg, IDC_PROTECT, BM_SETCHECK, wProtectSwitch, 0L);

  hwndSetPassword = GetDlgItem(hDlg, IDC_SETPASSWORD);
  EnableWindow(hwndSetPassword, wProtectSwitch);
  hwndOkButton = GetDlgItem(hDlg, IDOK);
  return TRUE; /* the focus goes to the first tab stop, OK */
}

/* Writes both switches; FALSE, after the box, when they are not stored.
   Protection is never switched on while the password last set in this
   dialog is not the one stored. */
static BOOL SaveSwitches(HWND hDlg) {
  if (wProtectSwitch && fPasswordNotStored) {
    ShowWriteFailure(hDlg, IDS_PASSWORDNOTSAVED, szDisplayName);
    return FALSE;
  }
  if (!WriteSaverSetting(szSaverSection, "Sound", wSoundSwitch) ||
      !WriteSaverSetting(szSaverSection, szPWProtectedKey, wProtectSwitch)) {
    ShowWriteFailure(hDlg, IDS_SETTINGSNOTSAVED, szDisplayName);
    return FALSE;
  }
  return TRUE;
}

static void ChangePassword(HWND hDlg) {
  HINSTANCE hInst = (HINSTANCE)GetWindowWord(hDlg, GWW_HINSTANCE);
  DLGPROC lpfnChange;

  lpfnChange = (DLGPROC)MakeProcInstance((FARPROC)DLGCHANGEPASSWORD, hInst);
  if (lpfnChange == NULL) return;
  DialogBox(hInst, MAKEINTRESOURCE(IDD_CHANGEPASSWORD), hDlg, lpfnChange);
  FreeProcInstance((FARPROC)lpfnChange);
  SendMessage(hDlg, WM_NEXTDLGCTL, (WPARAM)hwndOkButton, 1L);
}

BOOL CALLBACK SCREENSAVERCONFIGUREDIALOG(HWND hDlg, UINT msg, WPARAM wParam,
                                         LPARAM lParam) {
  (void)lParam;

  switch (msg) {
    case WM_INITDIALOG:
      return InitConfigDialog(hDlg);

    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          wProtectSwitch = IsDlgButtonChecked(hDlg, IDC_PROTECT) != 0;
          wSoundSwitch = IsDlgButtonChecked(hDlg, IDC_SOUND) != 0;
          /* Not stored: the dialog stays open as it is. */
          if (!SaveSwitches(hDlg)) return TRUE;
          EndDialog(hDlg, 0);
          return TRUE;
        case IDCANCEL:
          EndDialog(hDlg, 0);
          return TRUE;
        case IDC_PROTECT:
          wProtectSwitch ^= 1;
          CheckDlgButton(hDlg, IDC_PROTECT, wProtectSwitch);
          EnableWindow(hwndSetPassword, wProtectSwitch);
          return FALSE;
        case IDC_SETPASSWORD:
          ChangePassword(hDlg);
          return FALSE;
      }
      return FALSE;

    case WM_SYSCOLORCHANGE:
      Ctl3dColorChange();
      return FALSE;

    case WM_NCDESTROY:
      Ctl3dUnregister(hMainInstance);
      return FALSE;
  }
  return FALSE;
}

/* Writes one switch as an unsigned decimal; FALSE when it was not
   written. */
BOOL WriteSaverSetting(LPCSTR section, LPCSTR key, WORD value) {
  char szValue[50];

  wsprintf(szValue, "%u", (UINT)value);
  return WritePrivateProfileString(section, key, szValue, szIniFile);
}
