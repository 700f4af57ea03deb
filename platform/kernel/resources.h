// The module's resources for other layers of the platform: the instance
// handle of the module and the raw bytes of a resource by type and name.
#pragma once

#include <cstdint>
#include <span>

#include "win.h"

namespace plat::kernel {

// The instance (and module) handle value of the one module. The host passes
// ModuleInstance() to WinMain.
inline constexpr uint16_t kModuleInstanceValue = 1;
inline HINSTANCE ModuleInstance() { return HINSTANCE(kModuleInstanceValue); }

// The bytes of a resource of the module, as the resource compiler wrote
// them (a dialog template in its Win32 DLGTEMPLATE form, a bitmap without
// its file header, ...). `type` and `name` are MAKEINTRESOURCE numbers or
// names, compared without regard to case; "#123" means the number 123.
// Empty when there is no such resource. The bytes stay valid until the
// platform stops.
std::span<const uint8_t> FindResourceBytes(LPCSTR type, LPCSTR name);

// The same by numbers (RT_DIALOG_ID and a dialog id, for instance).
std::span<const uint8_t> FindResourceBytes(WORD type, WORD name);

}  // namespace plat::kernel
