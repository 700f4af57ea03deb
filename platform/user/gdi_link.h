// What USER draws through and asks of the other layers: GDI's screen DCs
// and public calls, the kernel's Pen Windows lookup.
#pragma once

#include "gdi/gdi_internal.h"
#include "kernel/modules.h"
#include "win.h"
