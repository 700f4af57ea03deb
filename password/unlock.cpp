// The unlock prompt that guards the end of the saver when password
// protection is on, and the notice shown after a wrong password.
#include "frame/frame.h"
#include "password/password.h"

BOOL fNoticeOpen;
BOOL fNoticeEnding;

static const char szDisplayName[] = "Quib";

int AskUnlockPassword(HWND hwndSaver) {
  HINSTANCE hInst;
  DLGPROC lpfnPrompt;
  int nResult;

  hInst = (HINSTANCE)GetWindowWord(hwndSaver, GWW_HINSTANCE);
  if (!GetPrivateProfileInt(szSaverSection, szPWProtectedKey, 0, szIniFile))
    return 1;

  lpfnPrompt = (DLGPROC)MakeProcInstance((FARPROC)DLGGETPASSWORD, hInst);
  if (!lpfnPrompt) return 0;
  nResult =
      DialogBox(hInst, MAKEINTRESOURCE(IDD_UNLOCK), hwndSaver, lpfnPrompt);
  FreeProcInstance((FARPROC)lpfnPrompt);
  return nResult == 1 ? 1 : 0;
}

/* Centres the dialog on the screen in 16-bit arithmetic, each halving
   truncated toward zero, keeping its size. Where the screen spans several
   displays, on the primary one. */
static void CentreDialog(HWND hDlg) {
  RECT rc, rcPrimary;
  int16_t x, y;

  GetWindowRect(hDlg, &rc);
  SetRect(&rcPrimary, 0, 0, GetSystemMetrics(SM_CXSCREEN),
          GetSystemMetrics(SM_CYSCREEN));
  SystemParametersInfo(SPI_GETWORKAREA, 0, &rcPrimary, 0);
  x = (int16_t)(rcPrimary.left + (rcPrimary.right - rcPrimary.left) / 2 +
                (int16_t)(rc.left - rc.right) / 2);
  y = (int16_t)(rcPrimary.top + (rcPrimary.bottom - rcPrimary.top) / 2 +
                (int16_t)(rc.top - rc.bottom) / 2);
  MoveWindow(hDlg, x, y, (int16_t)(rc.right - rc.left),
             (int16_t)(rc.bottom - rc.top), FALSE);
}

static BOOL InitUnlockPrompt(HWND hDlg) {
  HICON hIcon = LoadIcon(NULL, IDI_EXCLAMATION);

  SendDlgItemMessage(hDlg, IDC_UNLOCK_ICON, STM_SETICON, (WPARAM)hIcon, 0L);
  SetWindowText(hDlg, szDisplayName);
  CentreDialog(hDlg);
  PostMessage(GetDlgItem(hDlg, IDC_UNLOCK_PASSWORD), EM_LIMITTEXT, MAX_PASSWORD,
              0L);
  ShowWindow(hDlg, SW_SHOWNORMAL);
  EnableMenuItem(GetSystemMenu(hDlg, FALSE), SC_CLOSE,
                 MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
  return TRUE;
}

static BOOL EndUnlockPrompt(HWND hDlg) {
  GetSystemMenu(hDlg, TRUE);
  EndDialog(hDlg, 0);
  return FALSE;
}

static void ShowWrongPasswordNotice(HWND hDlg) {
  HINSTANCE hInst = (HINSTANCE)GetWindowWord(hDlg, GWW_HINSTANCE);
  DLGPROC lpfnNotice;

  fNoticeOpen = TRUE;
  lpfnNotice = (DLGPROC)MakeProcInstance((FARPROC)DLGINVALIDPASSWORD, hInst);
  if (lpfnNotice) {
    DialogBox(hInst, MAKEINTRESOURCE(IDD_BADPASSWORD), hDlg, lpfnNotice);
    FreeProcInstance((FARPROC)lpfnNotice);
  }
  fNoticeOpen = FALSE;
}

/* Compares the entry, scrambled, with the stored password. */
static BOOL CheckUnlockPassword(HWND hDlg) {
  char szEntry[MAX_PASSWORD + 1];
  char szStored[MAX_PASSWORD + 1];
  BOOL fMatch;

  szEntry[0] = 0;
  GetDlgItemText(hDlg, IDC_UNLOCK_PASSWORD, szEntry, sizeof(szEntry));
  GetPrivateProfileString(szPasswordSection, szPasswordKey, "", szStored,
                          sizeof(szStored), szIniFile);
  ScramblePassword(szEntry);
  fMatch = SamePassword(szStored, szEntry);
  ClearPasswordText(szEntry, sizeof(szEntry));
  ClearPasswordText(szStored, sizeof(szStored));

  if (fMatch) {
    EndDialog(hDlg, 1);
    return TRUE;
  }
  ShowWrongPasswordNotice(hDlg);
  return EndUnlockPrompt(hDlg);
}

BOOL CALLBACK DLGGETPASSWORD(HWND hDlg, UINT msg, WPARAM wParam,
                             LPARAM lParam) {
  (void)lParam;
  switch (msg) {
    case WM_INITDIALOG:
      return InitUnlockPrompt(hDlg);

    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
      /* Stay active over the saver, unless the notice takes over. */
      return !wParam && !fNoticeOpen;

    case WM_COMMAND:
      if (wParam == IDOK) return CheckUnlockPassword(hDlg);
      if (wParam == IDCANCEL) return EndUnlockPrompt(hDlg);
      return FALSE;

    case WM_SYSCOMMAND:
      switch (wParam) {
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
          return !fNoticeOpen;
        case SC_CLOSE:
        case SC_TASKLIST:
        case SC_HOTKEY:
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

BOOL CALLBACK DLGINVALIDPASSWORD(HWND hDlg, UINT msg, WPARAM wParam,
                                 LPARAM lParam) {
  (void)lParam;
  switch (msg) {
    case WM_INITDIALOG:
      fNoticeEnding = FALSE;
      SendDlgItemMessage(hDlg, IDC_UNLOCK_ICON, STM_SETICON,
                         (WPARAM)LoadIcon(NULL, IDI_HAND), 0L);
      ShowWindow(hDlg, SW_SHOWNORMAL);
      SetWindowText(hDlg, szDisplayName);
      return TRUE;

    case WM_COMMAND:
      /* OK, Enter, Escape or Close from the system menu. */
      fNoticeEnding = TRUE;
      EndDialog(hDlg, 1);
      return TRUE;

    case WM_NCACTIVATE:
      return !wParam && !fNoticeEnding;

    case WM_SYSCOMMAND:
      switch (wParam) {
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
        case SC_TASKLIST:
        case SC_HOTKEY:
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}
