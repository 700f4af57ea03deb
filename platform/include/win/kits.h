// The kits the module calls beside the platform: the 3D-controls kit.
// (The help engine, WinHelp, is declared with USER, as on the platform.)
#ifndef QUIB_WIN_KITS_H
#define QUIB_WIN_KITS_H

#include "base.h"

BOOL Ctl3dRegister(HINSTANCE inst);
BOOL Ctl3dAutoSubclass(HINSTANCE inst);
BOOL Ctl3dUnregister(HINSTANCE inst);
BOOL Ctl3dColorChange(void);

#endif
