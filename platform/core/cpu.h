// Whether code may use the processor's instructions beyond the x86-64
// baseline (SSSE3, AVX-512) where it has them. QUIB_CPU=baseline turns them
// off, so that the plain paths are tested on any machine.
#pragma once

namespace plat {

bool ExtendedInstructionsAllowed();

}  // namespace plat
