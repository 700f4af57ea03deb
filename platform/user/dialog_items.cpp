// The dialog item calls: controls by id, their texts, numbers and checks,
// and messages to them.
#include "user/dialog_manager.h"

using namespace plat::dialogs;

HWND GetDlgItem(HWND dlg, int id) {
  if (!dlg) return HWND();
  WORD want = static_cast<WORD>(id);
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (GetWindowWord(c, GWW_ID) == want) return c;
  return HWND();
}

int GetDlgCtrlID(HWND hwnd) {
  return static_cast<int16_t>(GetWindowWord(hwnd, GWW_ID));
}

void SetDlgItemText(HWND dlg, int id, LPCSTR text) {
  HWND c = GetDlgItem(dlg, id);
  if (c) SetWindowText(c, text ? text : "");
}

int GetDlgItemText(HWND dlg, int id, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  HWND c = GetDlgItem(dlg, id);
  return c ? GetWindowText(c, out, size) : 0;
}

void SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
  char buf[16];
  if (isSigned) {
    wsprintf(buf, "%d", static_cast<int>(static_cast<int16_t>(value)));
  } else {
    wsprintf(buf, "%u", static_cast<unsigned>(value));
  }
  SetDlgItemText(dlg, id, buf);
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL FAR* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  char buf[64];
  if (!GetDlgItemText(dlg, id, buf, sizeof buf) && !GetDlgItem(dlg, id))
    return 0;
  const char* p = buf;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (isSigned && *p == '-') {
    negative = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return 0;
  long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    if (v > 65535) return 0;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return 0;
  if (negative) v = -v;
  if (isSigned ? (v < -32768 || v > 32767) : v > 65535) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v & 0xFFFF);
}

void CheckDlgButton(HWND dlg, int id, UINT check) {
  SendDlgItemMessage(dlg, id, BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  return static_cast<UINT>(SendDlgItemMessage(dlg, id, BM_GETCHECK, 0, 0));
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam,
                           LPARAM lParam) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SendMessage(c, msg, wParam, lParam) : 0;
}
