// The built-in control classes: one row a class. A new control adds its
// file here beside the others, its procedure in dialog_internal.h and its
// row below; the dialog manager registers every row and gives template
// items of these classes their canonical names.
#include "user/dialog_internal.h"

namespace plat::dialogs {
namespace {

const BuiltinControl kBuiltinControls[] = {
    {"STATIC", StaticProc, 0, IDC_ARROW},
    {"BUTTON", ButtonProc, CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
    {"EDIT", EditProc, 0, IDC_IBEAM},
};

}  // namespace

std::span<const BuiltinControl> BuiltinControls() { return kBuiltinControls; }

}  // namespace plat::dialogs
