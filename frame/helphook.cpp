// The F1 message-filter hook: F1 pressed in any dialog of the task becomes
// the help message, posted to the dialog that holds the focus control.
#include "frame/frame.h"

HOOKPROC lpfnHelpHook;     /* our procedure instance, while installed */
HOOKPROC lpfnNextHelpHook; /* what the hook chain held before us */

void InstallHelpHook(HINSTANCE hInst) {
  lpfnHelpHook =
      (HOOKPROC)MakeProcInstance((FARPROC)HELPMESSAGEFILTERHOOKFUNCTION, hInst);
  if (!lpfnHelpHook) return;
  lpfnNextHelpHook = SetWindowsHook(WH_MSGFILTER, lpfnHelpHook);
}

void RemoveHelpHook(void) {
  if (!lpfnHelpHook) return;
  UnhookWindowsHook(WH_MSGFILTER, lpfnHelpHook);
  FreeProcInstance((FARPROC)lpfnHelpHook);
  lpfnHelpHook = NULL;
  lpfnNextHelpHook = NULL;
}

/* The outermost window of a chain of child windows: the dialog itself
   when the walk starts at one of its controls. */
static HWND FindHelpTarget(HWND hwnd) {
  HWND hwndParent;

  for (;;) {
    if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) return hwnd;
    hwndParent = (HWND)GetWindowWord(hwnd, GWW_HWNDPARENT);
    if (!hwndParent) return hwnd;
    hwnd = hwndParent;
  }
}

LRESULT CALLBACK HELPMESSAGEFILTERHOOKFUNCTION(int nCode, WPARAM wParam,
                                               LPARAM lParam) {
  LPMSG lpMsg = (LPMSG)LParamToPtr(lParam);

  if (nCode < 0) return DefHookProc(nCode, wParam, lParam, &lpfnNextHelpHook);
  if (nCode != MSGF_DIALOGBOX) return 0;
  if (!lpMsg || lpMsg->message != WM_KEYDOWN || lpMsg->wParam != VK_F1)
    return DefHookProc(nCode, wParam, lParam, &lpfnNextHelpHook);

  /* F1 without a window has nobody to help; it is still consumed. */
  if (lpMsg->hwnd)
    PostMessage(FindHelpTarget(lpMsg->hwnd), wHelpMessage, 0, 0L);
  return 1;
}
