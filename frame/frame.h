// The saver frame: entry and mode dispatch, the saver window and its input
// watch, the spin arrow control.
#ifndef QUIB_FRAME_H
#define QUIB_FRAME_H

#include "win.h"

/* ---- start-up and mode dispatch ---- */
extern HINSTANCE hMainInstance; /* the module instance given to WinMain */
extern char szSaverSection[40]; /* string 1007, "ScreenSaver.Quib" */
extern UINT wHelpMessage;       /* registered under szSaverSection; 0: none */

LRESULT CALLBACK HELPMESSAGEFILTERHOOKFUNCTION(int code, WPARAM wParam,
                                               LPARAM lParam);
int ConfigureSaver(HINSTANCE hInst);

/* The F1 hook's procedure instance and the hook it passes messages on to;
   both null while the hook is not installed. */
extern HOOKPROC lpfnHelpHook;
extern HOOKPROC lpfnNextHelpHook;
void InstallHelpHook(HINSTANCE hInst);
void RemoveHelpHook(void);

/* ---- the saver window and its input watch ---- */
extern HWND hMainWindow; /* the saver window; 0 in configuration mode */
/* The input watch. */
extern BOOL fBaselineRecorded; /* a baseline pointer position is taken */
extern POINT ptBaseline;       /* where pointer movement is measured from */
extern BOOL fUnlockInProgress; /* the unlock gate runs, or has said yes */

BOOL CreateSaverWindow(HINSTANCE hInst, HINSTANCE hPrevInst);
LRESULT DefaultSaverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

/* ---- the spin arrow control "cpArrow" ---- */
typedef struct tagSpinRange {
  int16_t lineUpStep;
  int16_t lineDownStep;
  int16_t pageUpStep;
  int16_t pageDownStep;
  int16_t maximum;
  int16_t minimum;
  int16_t upPreset;
  int16_t downPreset;
  BYTE status; /* 0 within limits, 2 cut to maximum, 4 raised to minimum */
} SpinRange;

ATOM RegisterSpinArrowClass(HINSTANCE hInst);
LRESULT CALLBACK ARROWCONTROLPROC(HWND hwnd, UINT msg, WPARAM wParam,
                                  LPARAM lParam);
WORD MakeSpinArrowWidthOdd(HWND hwnd);
int16_t ApplySpinArrowCode(WORD code, int16_t value, SpinRange FAR* range);

#endif
