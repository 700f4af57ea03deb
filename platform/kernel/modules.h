// Modules for other layers of the platform.
#pragma once

#include "win.h"

namespace plat::kernel {

// The Pen Windows module, or 0 when none is present. USER answers it for
// GetSystemMetrics(SM_PENWINDOWS). A stand-in is present when a test
// installs one (testing.h) or when the process runs with QUIB_PENWINDOWS=1;
// the built-in stand-in's "RegisterPenApp"(WORD flags, BOOL reg) writes the
// trace line "pen-register flags=N register=N".
HMODULE PenWindowsModule();

}  // namespace plat::kernel
