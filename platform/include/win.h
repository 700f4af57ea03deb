// win.h — the one header the module includes: our own subset of the 16-bit
// Windows API (KERNEL, USER, GDI, MMSYSTEM and the kits), with the widths,
// layouts and values of the 16-bit platform.
//
// The resource compiler includes this file too; it sees only the constants.
#ifndef QUIB_WIN_H
#define QUIB_WIN_H

#include "win/constants.h"

#ifndef RC_INVOKED
#include "win/base.h"
#include "win/kernel.h"
#include "win/user.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/mm.h"
#include "win/kits.h"
#endif

#endif
