// The kits the module calls beside the platform: the 3D-controls kit and
// the screen-saver kit.
// (The help engine, WinHelp, is declared with USER, as on the platform.)
#ifndef QUIB_WIN_KITS_H
#define QUIB_WIN_KITS_H

#include "base.h"

BOOL Ctl3dRegister(HINSTANCE inst);
BOOL Ctl3dAutoSubclass(HINSTANCE inst);
BOOL Ctl3dUnregister(HINSTANCE inst);
BOOL Ctl3dColorChange(void);

/* The screen-saver kit: the mode the host started the saver in, from the
   whole command line. SSM_SAVER: "/s", "-s" or "s" in any letter case, the
   saver on its own screen. SSM_HOSTED: the saver in a window that another
   program owns and guards (-root, -window-id ID, --preview, or the saver's
   forms with XSCREENSAVER_WINDOW set). SSM_CONFIGURE: anything else. */
#define SSM_CONFIGURE 0
#define SSM_SAVER 1
#define SSM_HOSTED 2
UINT ScreenSaverMode(LPCSTR lpszCmdLine);

#endif
