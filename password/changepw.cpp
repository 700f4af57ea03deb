// The change-password dialog: sets, changes or clears the password that the
// unlock prompt checks, and offers help on its button and on F1.
#include "frame/frame.h"
#include "password/password.h"

/* The help file the dialog names to the help engine, and the context of
   its topic on the saver password. */
static char szHelpFile[16] = "QUIB.HLP";
#define HELP_CONTEXT_PASSWORD 9000L

/* The text of the box shown when help cannot be started. */
static char szHelpFailText[255];

/* The "Password" value read when the dialog opens; non-empty: a password
   exists, and the old one must be given before it can be changed. */
static char szStoredPassword[MAX_PASSWORD + 1];

BOOL fPasswordNotStored;

static HWND hwndOldEdit;
static HWND hwndNewEdit;
static HWND hwndCheckEdit;
static HWND hwndOkButton;
static HWND hwndOldLabel;
static HWND hwndNewLabel;
static HWND hwndCheckLabel;

/* Result of the last help request: nonzero while help may be open. It is
   kept across openings of the dialog, so a later Cancel or OK still tells
   help to quit. */
static BOOL bHelpStarted = FALSE;

/* The new-password and confirmation rows, enabled or disabled together. */
static void EnableNewRows(BOOL enable) {
  EnableWindow(hwndNewEdit, enable);
  EnableWindow(hwndNewLabel, enable);
  EnableWindow(hwndCheckEdit, enable);
  EnableWindow(hwndCheckLabel, enable);
}

static BOOL InitChangeDialog(HWND hDlg) {
  hwndOldEdit = GetDlgItem(hDlg, IDC_OLDEDIT);
  hwndNewEdit = GetDlgItem(hDlg, IDC_NEWEDIT);
  hwndCheckEdit = GetDlgItem(hDlg, IDC_CHECKEDIT);
  hwndOkButton = GetDlgItem(hDlg, IDOK);
  hwndOldLabel = GetDlgItem(hDlg, IDC_OLDLABEL);
  hwndNewLabel = GetDlgItem(hDlg, IDC_NEWLABEL);
  hwndCheckLabel = GetDlgItem(hDlg, IDC_CHECKLABEL);

  PostMessage(hwndOldEdit, EM_LIMITTEXT, MAX_PASSWORD, 0L);
  PostMessage(hwndNewEdit, EM_LIMITTEXT, MAX_PASSWORD, 0L);
  PostMessage(hwndCheckEdit, EM_LIMITTEXT, MAX_PASSWORD, 0L);

  GetPrivateProfileString(szPasswordSection, szPasswordKey, "",
                          szStoredPassword, sizeof(szStoredPassword),
                          szIniFile);

  if (szStoredPassword[0] != '\0') {
    EnableNewRows(FALSE);
    SetFocus(hwndOldEdit);
  } else {
    EnableWindow(hwndOldEdit, FALSE);
    EnableWindow(hwndOldLabel, FALSE);
    SendMessage(hDlg, DM_SETDEFID, IDCANCEL, 0L);
    EnableWindow(hwndOkButton, FALSE);
    SetFocus(hwndNewEdit);
  }
  return FALSE; /* the focus is set */
}

/* Any notification of the old-password field: the new rows follow whether
   it holds text. */
static void OldPasswordChanged(void) {
  char szText[MAX_PASSWORD + 1];
  BOOL bHasText;

  GetWindowText(hwndOldEdit, szText, sizeof(szText));
  bHasText = szText[0] != '\0';
  ClearPasswordText(szText, sizeof(szText));
  EnableNewRows(bHasText);
}

/* Any notification of the new-password field: with no password stored, OK
   is enabled and the default only while the field holds text. */
static void NewPasswordChanged(HWND hDlg) {
  char szText[MAX_PASSWORD + 1];
  BOOL bHasText;

  GetWindowText(hwndNewEdit, szText, sizeof(szText));
  bHasText = szText[0] != '\0';
  ClearPasswordText(szText, sizeof(szText));
  if (szStoredPassword[0] != '\0') {
    EnableWindow(hwndOkButton, TRUE);
    return;
  }
  SendMessage(hDlg, DM_SETDEFID, bHasText ? IDOK : IDCANCEL, 0L);
  EnableWindow(hwndOkButton, bHasText);
}

static void QuitHelpIfStarted(HWND hDlg) {
  if (bHelpStarted) WinHelp(hDlg, szHelpFile, HELP_QUIT, 0L);
}

/* Empties the three buffers of one OK, which held passwords. */
static void ClearEntries(LPSTR lpOld, LPSTR lpNew, LPSTR lpCheck) {
  ClearPasswordText(lpOld, MAX_PASSWORD + 1);
  ClearPasswordText(lpNew, MAX_PASSWORD + 1);
  ClearPasswordText(lpCheck, MAX_PASSWORD + 1);
}

static BOOL AcceptNewPassword(HWND hDlg) {
  char szOld[MAX_PASSWORD + 1];
  char szNew[MAX_PASSWORD + 1];
  char szCheck[MAX_PASSWORD + 1];

  GetWindowText(hwndOldEdit, szOld, sizeof(szOld));
  ScramblePassword(szOld);
  GetWindowText(hwndNewEdit, szNew, sizeof(szNew));
  GetWindowText(hwndCheckEdit, szCheck, sizeof(szCheck));

  if (szStoredPassword[0] != '\0' && !SamePassword(szOld, szStoredPassword)) {
    ClearEntries(szOld, szNew, szCheck);
    MessageBox(hDlg, szBadOldText, szChangeCaption, MB_OK | MB_ICONHAND);
    SetWindowText(hwndNewEdit, "");
    SetWindowText(hwndCheckEdit, "");
    SetWindowText(hwndOldEdit, "");
    SetFocus(hwndOldEdit);
    return FALSE;
  }
  if (lstrcmpi(szNew, szCheck) != 0) {
    ClearEntries(szOld, szNew, szCheck);
    MessageBox(hDlg, szMismatchText, szChangeCaption, MB_OK | MB_ICONHAND);
    SetWindowText(hwndNewEdit, "");
    SetWindowText(hwndCheckEdit, "");
    SetFocus(hwndNewEdit);
    return FALSE;
  }

  /* The dialog ends only once the password is stored; a write that fails
     is reported, and the fields stay as they are for another try. */
  ScramblePassword(szNew);
  if (!WritePrivateProfileString(szPasswordSection, szPasswordKey, szNew,
                                 szIniFile)) {
    ClearEntries(szOld, szNew, szCheck);
    fPasswordNotStored = TRUE;
    ShowWriteFailure(hDlg, IDS_PASSWORDNOTSAVED, szChangeCaption);
    return FALSE;
  }
  ClearEntries(szOld, szNew, szCheck);
  fPasswordNotStored = FALSE;
  EndDialog(hDlg, 1);
  QuitHelpIfStarted(hDlg);
  return TRUE;
}

static void ShowPasswordHelp(HWND hDlg) {
  HINSTANCE hInst;

  bHelpStarted = WinHelp(hDlg, szHelpFile, HELP_CONTEXT, HELP_CONTEXT_PASSWORD);
  if (bHelpStarted) return;
  hInst = (HINSTANCE)GetWindowWord(hDlg, GWW_HINSTANCE);
  if (LoadString(hInst, IDS_HELPFAILED, szHelpFailText,
                 sizeof(szHelpFailText)) == 0)
    szHelpFailText[0] = '\0';
  MessageBox(hDlg, szHelpFailText, "Quib", MB_OK);
}

BOOL CALLBACK DLGCHANGEPASSWORD(HWND hDlg, UINT msg, WPARAM wParam,
                                LPARAM lParam) {
  (void)lParam;

  switch (msg) {
    case WM_INITDIALOG:
      return InitChangeDialog(hDlg);

    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          return AcceptNewPassword(hDlg);
        case IDCANCEL:
          EndDialog(hDlg, 0);
          QuitHelpIfStarted(hDlg);
          return FALSE;
        case IDC_OLDEDIT:
          OldPasswordChanged();
          return FALSE;
        case IDC_NEWEDIT:
          NewPasswordChanged(hDlg);
          return FALSE;
        case IDC_HELPBUTTON:
          ShowPasswordHelp(hDlg);
          return FALSE;
      }
      return FALSE;

    default:
      /* F1 anywhere in the dialog arrives as the help message; a number of
         0 (not registered) is never matched. */
      if (wHelpMessage != 0 && msg == wHelpMessage) ShowPasswordHelp(hDlg);
      return FALSE;
  }
}
