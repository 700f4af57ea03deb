// The 3D-controls kit's state for the dialog manager: while the task is
// registered and has asked for automatic subclassing, dialogs created from
// then on (and their controls) are drawn in the kit's grey 3D look.
#pragma once

namespace plat::kits {

// True while at least one instance is registered with the kit and one of
// them asked for automatic subclassing of the task's dialogs.
bool Ctl3dDialogsSubclassed();

// Forgets every registration (a fresh platform).
void ResetCtl3d();

}  // namespace plat::kits
